#include "database/check_settings.h"


check_settings design_check_settings;

bool acute_angle_rule = false;
bool check_single_object_mode = false;
bool check_ignore_option = false;
bool spread_active = false;

int get_noise_mode() { return design_check_settings.crosstalk_model; }

int set_crosstalk_model(int model) {
  if (model < 0 || model > 3) return 1;
  // No model keeps tables of its own before the noise tables are read.
  design_check_settings.crosstalk_model = model;
  return 0;
}
