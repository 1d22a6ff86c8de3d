#include "reader/placement_model_hooks.h"

#include "reader/parser_section.h"
#include "reader/reader_services.h"

placement_model_hooks& placement_model() {
  static placement_model_hooks hooks;
  return hooks;
}

int read_floor_plan() {
  if (!placement_model().read_floor_plan) return skip_sexpr();
  return placement_model().read_floor_plan();
}

namespace placement_hooks {

int define_same_pin_name_in_net(bool command_mode) {
  if (!placement_model().define_same_pin_name_in_net) return skip_sexpr();
  return placement_model().define_same_pin_name_in_net(command_mode);
}

void apply_library_changes() {
  if (placement_model().apply_library_changes) placement_model().apply_library_changes();
}

image_typ* load_library_image(const char* name) {
  return placement_model().load_library_image ? placement_model().load_library_image(name) : nullptr;
}

bool same_name_nets_changed() {
  return placement_model().same_name_nets_changed && placement_model().same_name_nets_changed();
}

int write_session_parser(FILE* f) {
  return placement_model().write_session_parser ? placement_model().write_session_parser(f) : 0;
}

int write_session_library(FILE* f) {
  return placement_model().write_session_library ? placement_model().write_session_library(f) : 0;
}

bool floor_plan_exists() { return placement_model().floor_plan_exists && placement_model().floor_plan_exists(); }

int write_floor_plan(FILE* f) {
  return placement_model().write_floor_plan ? placement_model().write_floor_plan(f) : 0;
}

}  // namespace placement_hooks
