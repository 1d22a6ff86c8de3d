// The routing parameters of the router's passes and the command kinds
// through which every routing action runs.  The route phase, the attack
// level, the stop request and the default maze margin are the fields of
// route_attempt (router_state.h) that the maze search reads; the rest of the
// pass state is here.
#pragma once

#include <cstdint>

// The command kinds handed to run_pausable_command.
enum command_kind : int {
  kKindRoute = 0,
  kKindClean = 1,
  kKindFilter = 2,
  kKindBus = 3,
  kKindBreakout = 5,
  kKindUntangle = 6,
  kKindShove = 7,
  kKindPowervia = 8,
  kKindSeedvia = 9,
  kKindRecorner = 10,
  kKindMiter = 11,
  kKindUnmiter = 12,
  kKindCheck = 13,
  kKindReadWires = 14,
  kKindReadRoutes = 15,
  kKindWriteImage = 16,
  kKindFanout = 17,
  kKindCenter = 18,
  kKindEscape = 19,
  kKindWirebond = 20,
  kKindCrosstalk = 21,
  kKindTestpoint = 22,
  kKindBalloon = 23,
  kKindWirepairs = 24,
  kKindViasites = 25,
  kKindPipeline = 26,
  kKindOffViaGrid = 27,
  kKindReformConflicts = 28,
  kKindGlobalRoute = 29,
  kKindAreaRoute = 30,
  kKindNone = 31,
  kKindLocalDirection = 32,
  kKindCompaction = 33,
  kKindPowerRoute = 34,
  kKindLinepack = 35,
  kKindSpread = 36,
  kKindCriticize = 37,
  kKindShrinkWire = 38,
  kKindChangeWidthByRule = 39,
  kKindRotate = 40,
  kKindElongate = 41,
  kKindPpRoute = 42,
  kKindRecheck = 43,
  kKindShield = 44,
  kKindTroute = 45,
  kKindSpaceRoute = 46,
  kKindPinConstraints = 47,
  kKindPinAssignment = 48,
  kKindAreaEndCap = 49,
  kKindEndCap = 50,
};

// Route phases (route_attempt.phase).
enum route_phase : int {
  kPhaseNone = 0,
  kPhaseInitial = 1,
  kPhaseConverge = 2,
  kPhaseClean = 3,
};

// Stop requests (route_attempt.stop_request).
enum stop_request_code : int {
  kStopNone = 0,
  kStopRequested = 1,
  kStopComplete = 2,
};

struct routing_params {
  // Passes still to run in the current route command.
  int32_t route_passes = 0;
  // Initial-phase passes still to run; 0: the next route command starts its
  // initial phase from route_passes.
  int32_t pending_initial_passes = 0;
  int32_t clean_passes = 0;
  // -1 after "route (remove)": failing route passes lose their wiring.
  int32_t filter_passes = 0;
  int32_t fanout_passes = 0;
  int32_t groute_passes = 0;
  // The start pass of the last route command, -1 when it named none.
  int32_t start_pass = -1;
  // The pass shown as "route_pass".
  int32_t current_pass = 0;
  // Position in the cost schedule: 1-5 initial, 6-10 conflict reduction,
  // 11 and up filter and fanout passes.  Kept between commands.
  int32_t pass_stage = 1;
  // Connections without wiring at the last attack-level computation.
  int32_t unrouted_count = 0;
  // The "stub_viols_cost" setting (1 unset), in force only during route passes.
  int32_t stub_violation_cost = 1;
  int32_t fanout_stub_ignore = 0;
  // The "uncross" setting, -1 unset.
  int32_t uncross = -1;
  // The "ls_ignored_pass" setting (5 unset).
  int32_t layer_set_ignore_pass = 5;
  bool layer_set_cleanup_armed = false;
  bool layer_set_cleanup_done = false;
  bool prefanout_done = false;
  bool fanout_aborted = false;
  // 1 while the bus or the escape pass runs.
  int32_t bus_pass_mark = 0;
  // Set by "route (no_cross_mode)" for the command that set it: crossings
  // cost 2048.
  bool no_cross_mode = false;
  // Set while an area route narrows the routing boundary.
  bool area_routing = false;
  // Set while the ZAZudud clean-up passes run: their pass end criticizes
  // nothing.
  bool zazudud_cleanup = false;
};
extern routing_params route_params;

// The route drivers' flags that the conflict check and the rule checks read:
// route passes are running, and the first pass of the command runs.
extern bool route_passes_running;
extern bool route_first_pass;

// Executes one command kind (through run_pausable_command only); the result
// of its finishing step, or of the purge of deleted wires for kinds that
// change wiring.
int run_command_kind(int kind);
// The common preparation of a pass kind, then run_pass.
void prepare_route_kind(int kind);
// The per-kind work of a pass kind.
void run_pass(int kind);
// Opens a command kind: clears the stop request and the route status,
// shows "total_pass"; reads the global-route settings (groute_settings).
void update_total_pass();
void groute_settings();
// Closes a command kind: the time report, the summary, the pass record.
int finish_command_kind(int kind);
// Sets the three pass counts of the next command.
void set_route_pass_counts(int route, int filter, int clean);
// Back to the start of a run (a new design, tests): phase 0, stage 1, no
// pre-fanout, the cycle cost and the best score forgotten.
void reset_routing_params();
