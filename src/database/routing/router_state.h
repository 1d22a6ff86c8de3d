// Router state that the command step and the geometry kernel read.  Router
// control grows here.
#pragma once

#include <cstdint>

#include "database/routing/pass_stats.h"

struct net_typ;

// The smart-route abort state: 2 or 3 while an abort is pending.
extern int smart_route_abort_state;
// The net a wire attempt works on, for the drawing of its vias and tracks.
extern net_typ* router_current_net;
// Pauses the router's debug trace.
void rtr_debug_pause();
// Set while the router's power clean-up runs: path searches then take no
// shortcut through the power planes.
extern bool power_cleanup_active;
// The trace level and the two inspect values that the command "inspect"
// sets for tracing the router.
extern int router_trace_level;
extern int router_inspect_values[2];
// The router's current pass setting (0 outside routing passes).
extern int router_pass_setting;
// Non-zero while the router works in one of its special modes: 1 while a
// found maze path becomes wiring in the single-connection run, 2 while
// differential-pair wiring is built.
extern int router_special_state;
// The "special_rule_priorities" setting: connection order keys then weigh
// guide, pair and region counts.
extern bool special_rule_priorities;

// The router's state as the status block shows it ("initializing" until the
// router says otherwise) and the index of the wire it works on.
extern const char* router_status_text;
extern int router_current_wire;
// How often connections were rerouted, and how often the router ran.
extern int router_reroute_count;
extern int router_run_count;

// The kind of the pass running (5 and 6 ask for strict same-net junctions).
extern int router_pass_kind;
// Set while the router is inside a pass.
extern bool router_in_pass;
// Set while the router works on one connection: the elongation it asks for
// then leaves the zone index and the other wires of the sets alone, and
// lengthens a paired wire on its own.
extern bool connection_routing_mode;

class randomizer;

// The state of the routing pass and of the connection attempt in progress,
// as the maze search reads it.  The pass drivers and the attempt set it.
// The phase of the critic, in which METAL terminals no longer take away the
// wire copper they cover.
constexpr int kCriticRoutingPhase = 5;

struct route_attempt_state {
  // 0 none, 1 initial route, 2 conflict reduction, 3 clean, 5 the critic
  // (kCriticRoutingPhase).
  int phase = 0;
  int attack_level = 0;
  // Trunk flags of the attempt (bits 1, 2, 4 and 8; exactly 1 when an end
  // was replaced by a trunk).
  int trunk_mode = 0;
  // Passes and modes that change how ends are seeded and windows grow.
  // The bus search mode: 0 off, 1 seeds only along each layer's routing
  // direction, 2 bus search without that restriction.
  int bus_mode = 0;
  bool fanout_run = false;
  bool pair_routing = false;
  bool pin_width_mode = false;
  bool shield_attempt = false;
  // The connection follows a global path.
  bool global_path = false;
  // The attempt's jump level (0, 1 or 2) and its no-crossing mode, with
  // whether crossings are forbidden outright.
  int jump_level = 0;
  // How far the attempt may plow through other wiring (0 to 2).
  int plow_level = 0;
  bool no_crossing = false;
  bool crossings_forbidden = false;
  // The pass budget (odd budgets keep simple pad seeding in conflict
  // reduction).
  int pass_budget = 0;
  // The progress switch: positive lets pending input run during a search.
  int progress_interval = 0;
  // Set by a stop of the user; ends the search and the pass.
  int stop_request = 0;
  // Vias planted for the connection before the search.
  int planted_via_count = 0;
  int attempt_number = 0;
  // A one-shot request that the next window set-up searches an escape.
  bool escape_request = false;
  // The maze retry mode: 0 a first search; 2 the fanout's second try of a
  // pin whose escape failed, in which the escape search reaches twice as
  // far and bends round what stands beside the pad on a board of any layer
  // count.  Whoever sets it clears it when its searches are done.
  int maze_retry_mode = 0;
  // The nets whose connections carry the fixed-cost flag (no jitter).
  bool fixed_cost_net = false;
  // The hide levels of the attempt, cleared when its marked shapes are.
  int hide_level[2] = {0, 0};
  // The search measures large round pads by their discs, not their boxes:
  // set for the re-route of wiring stuck in conflict with pins.
  bool round_pads_as_discs = false;
  // Left by the length-rule preparation of the connection: the per-rule
  // excess check and the repulse cost are charged.
  bool length_check_flag = false;
  bool repulse_flag = false;
  // The design has length rules (the design rule flags' two length bits).
  bool design_length_rules = false;
  // The design rule flags mark key-view length rules, or length rules of the
  // other kind.
  bool keyview_length_rules = false;
  bool other_length_rules = false;
  // The attempt options: how far the attempt may share space with other
  // nets' wiring (0 to 3) and push it aside (0 to 2); the attempt mode (1
  // normal, 2 a second search after a blocked end, 3 hard).
  int share_level = 0;
  int aside_level = 0;
  int attempt_mode = 1;
  // The attempt fits its maze window to the keep-out walls that cut
  // across it (an unrouted connection in trouble, or "fence_keepout").
  bool keepout_fence = false;
  // A push request of the pass (0 none, 1 pending, 2 taken by an attempt).
  int push_request = 0;
  // The default maze margin (the "fence" setting; pseudo inch / 10 at load).
  int32_t default_margin = -1;
};
extern route_attempt_state route_attempt;

// The router's random generator: seed jitter and barrier depths.  Seeded
// by the run so that a run repeats exactly.
randomizer& router_randomizer();
