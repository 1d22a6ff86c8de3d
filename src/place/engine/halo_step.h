// The step control of the halo loop: after each measure of the utilization
// it tells whether the loop stops, whether the halos turn from growing to
// shrinking or back, and how large the next step is.
#pragma once

// What the control reads of the run (percentages 0..100) and the two steps
// it keeps.
struct plc_step_state {
  double util = 0.0, util_int = 0.0;                // U and I
  double side_front = 0.0, side_back = 0.0;         // S0 and S1
  int congested_at_setup = 0, congested = 0, waste_flag = 0, simple_halo = 0;
  int slot_capacity = 1, placeable_count = 0;
  // The halos are already so large that shrinking is pointless.
  bool shrink_pointless = false;
  double last_step = 0.0, prev_step = 0.0;
};

// The loop's own figures: its count k, the lower bound L and upper target
// T, the utilization at the set-up D, the reference E, the mode m (0 stops
// at once, 1 also adapts the step), the increment g, the last change of
// the utilization h and the iteration n.
struct plc_step_args {
  int k = 0;
  double lower = 0.0, target = 0.0, setup_util = 0.0, reference = 0.0;
  int mode = 1;
  double increment = 1.0, change = 0.0;
  int iteration = 1;
};

// Direction +1 grows, -1 shrinks; both it and the step are read and
// written.  Returns 1 when the loop stops.
int plc_halo_step_control(plc_step_state& state, const plc_step_args& args, double* direction, double* step);

// Whether the images' halos are past half their base extent on both axes
// (the largest halo, and the smallest of the surface-mount ones), with the
// utilization at most the target and no congestion.
bool plc_halo_shrink_test(double target);
