// The checker's design-wide settings that the design file's control options
// and the set command give: centre-to-centre
// measuring of blind and buried vias, trimming by pins, and the crosstalk
// model with its noise calculation.
#pragma once

#include <cstdint>

struct check_settings {
  bool bbv_ctr2ctr = false;
  bool checking_trim_by_pin = true;
  // The design has positive polygon shapes that are not fixed (set by the
  // design reader with designHasNonFixedPositiveShape): the wiring polygons
  // are checked on their own.
  bool design_has_positive_polygons = false;
  // 0 "zor1", 1 "zor1a", 2 "zor2", 3 "zor3".
  int crosstalk_model = 0;
  // 0 linear interpolation, 1 stairstep.
  int noise_calculation = 1;
  // -1 until set, else 0 or 1.
  int include_pins_in_crosstalk = -1;
  int parallel_crosstalk_shielding = -1;
  // 0 linear, 1 rss.
  int noise_accumulation = 0;
};
extern check_settings design_check_settings;

// The crosstalk model (0 to 3).
int get_noise_mode();
// Selects the crosstalk model; the model's tables are reset when it
// changes.  0, or non-zero on failure.
int set_crosstalk_model(int model);

// -- the checker's options ------------------------------------------------------------
// The shape records' same-net tests read them as well as the checker.

// The acute-angle rule is on.
extern bool acute_angle_rule;
// A single object is being checked: no same-net exemption applies.
extern bool check_single_object_mode;
// The checker's ignore option.
extern bool check_ignore_option;
// Set while the router spreads: the spread command's extras apply, and the
// pair tests and the shapes' rule lookups treat paths along boxes apart.
extern bool spread_active;
