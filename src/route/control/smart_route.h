// Smart route: one word that runs a whole routing job (fanout, bus, route
// passes while watching the convergence, forced convergence, clean, test
// points, mitring), every step an ordinary command kind, and tells the user
// through the message catalogue how the design is progressing.
#pragma once

#include <cstdint>

struct route_pass_record;

// Runs one command kind as a pausable command (the shell's runner).
using smart_kind_runner = int (*)(int kind);

struct smart_step_record {
  smart_step_record* previous = nullptr;
  // The pass record current when the step began (the run's first when
  // there was none).
  route_pass_record* first_pass_record = nullptr;
  int32_t fanout_via_grid_x = 0, fanout_via_grid_y = 0;
  int32_t via_grid_x = 0, via_grid_y = 0, via_offset_x = 0, via_offset_y = 0;
  int32_t wire_grid_x = 0, wire_grid_y = 0, wire_offset_x = 0, wire_offset_y = 0;
  int32_t testpoint_grid_x = -1, testpoint_grid_y = -1, testpoint_offset_x = 0, testpoint_offset_y = 0;
  int selected_layers = 0;
  // Checks made in the step, one per route pass.
  int pass_count = 0;
  int step_number = 1;
  uint32_t flags = 0;
};
namespace smart_flags {
constexpr uint32_t kSideMask = 7, kHintShown = 0x08, kChecksOff = 0x10, kAutoMiter = 0x20, kAutoTestpoint = 0x40,
                   kTestpointActive = 0x80, kLayersReduced = 0x100;
}

// The settings beside the step stack, kept between runs.
struct smart_route_settings {
  bool auto_fanout = true;
  bool pin_share = true;
  bool smd_share = false;
  bool via_share = true;
  bool auto_force_converge = true;
  bool auto_layer_reduce = false;
};
extern smart_route_settings smart_settings;

// Result words of the steps.
enum smart_result : int {
  kSmartGoOn = 0,
  kSmartLayerReduction = 1,
  kSmartFanoutFailed = 2,
  kSmartUnroutable = 3,
  kSmartNoLayerReduction = 4,
  kSmartNoStep = 5,
  kSmartForceConverge = 6,
};

// Runs the job for a step of these values (the options of "smart_route")
// with the runner; 1 when the run's result is not 0.
int smart_route_start(const smart_step_record& values, smart_kind_runner run);
// Tries the current step's routing again without two inner layers that
// carried no wiring: 0 when it routed so (the layers stay unselected), else
// 4 with the wiring as it was before and the layers selected again.
int smart_layer_reduce();
// The step sequence for the current step; the result word.
int smart_route_run();
smart_step_record* push_smart_step(const smart_step_record& values);
void pop_smart_step(smart_step_record* step);
// The current step's number, 0 without one.
int current_smart_step();
// After every route pass: non-zero asks the driver to stop.
int smart_route_pass();
// After a fanout pass: 2 when too many connections failed.
int smart_fanout_progress();
// Whether a failed command ended a smart route that gave up (the result
// word held 2 or 3); clears it.
bool smart_abort_requested();
// Every pass record is scored: conflicts, twice the unroutes, and with
// full the crosstalk and length violations.
int smart_score(const route_pass_record& record, int unrouted, bool full);
