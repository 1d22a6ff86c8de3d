// The utilization goal: how full the placement area may become with the
// components and their halos, chosen from the make-up of the design (how
// much is through-hole, how uniform the image sizes are, how many parts,
// how much keepout, how the grid measures came out).  Beside it the
// dominant-size analysis of the images that the choice reads.
#pragma once

// What the choice reads.  Areas are in cells, percentages 0..100.
struct plc_util_goal_inputs {
  int improve_kind = 1;  // below 1 nothing is chosen
  int th_count = 0, smd_count = 0, big_count = 0;
  double th_area = 0.0, smd_area = 0.0;
  // The dominant-size analysis.
  double in_band_area = 1.0, out_band_area = 1.0, excluded_area = 1.0;
  double keepout_front = 0.0, keepout_back = 0.0, total_cells = 0.0;
  double util_pct = 0.0, util_int_pct = 0.0;
  double side_share_front = 0.0, side_share_back = 0.0;
  int side_count = 1;
  int placeable_count = 0;
  int user_unit_code = 0;  // 1 INCH, 2 MIL, 3 CM, 4 MM, 5 UM, 6 NM
  double pitch_user = 0.0;
  int smd_in_unit = 0;
  int spacing_forced = 0, spread_more = 0;
  int mode = 0;
  // The grid measures: short gaps, waste (short gaps and blocked cells),
  // gap area, and the congestion switch.
  double gap_pct = 0.0, waste_pct = 0.0, gap_area_pct = 0.0;
  int congested = 0;
};

struct plc_util_goal_result {
  double goal = 0.0;
  double in_band_area = 1.0, out_band_area = 1.0;
  double keepout_fraction = 0.0;
};

// The goal for the run; `goal` is the goal the choice starts from.
plc_util_goal_result plc_choose_util_goal(const plc_util_goal_inputs& in, double goal);

// One image as the dominant-size analysis sees it: truncated cell width and
// height, instance count, and whether it is excluded or held by a fixed
// component.
struct plc_size_entry {
  int w = 1, h = 1;
  int instances = 0;
  bool excluded = false, fixed_use = false;
};
struct plc_dominant_sizes {
  double in_band = 1.0, out_band = 1.0, below_band = 1.0, excluded = 1.0;
  double height_share = 0.0, width_share = 0.0;
};
// skip_fixed: the fixed-use images stay out (while fewer components are
// fixed than are placed).
plc_dominant_sizes plc_dominant_cell_size(const plc_size_entry* images, int count, bool skip_fixed);

// Reads the design and the engine state into the inputs, chooses the goal
// and keeps it as the engine's `util_goal`.
void plc_set_util_goal();
