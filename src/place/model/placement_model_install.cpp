// The placement model serves the reader and the session writer, which sit
// below it, through their hook table.
#include "reader/placement_model_hooks.h"

#include "place/commands/identical_pins.h"
#include "place/commands/place_ops.h"
#include "place/commands/same_name_join.h"
#include "place/model/floor_plan.h"
#include "place/model/floor_plan_model.h"
#include "place/model/floor_plan_section.h"

void install_placement_model_hooks() {
  placement_model_hooks& h = placement_model();
  h.read_floor_plan = read_floor_plan_section;
  h.define_same_pin_name_in_net = plc_define_same_pin_name_in_net;
  h.apply_library_changes = apply_library_changes;
  h.load_library_image = plc_load_library_image;
  h.same_name_nets_changed = same_name_nets_changed;
  h.write_session_parser = write_session_parser;
  h.write_session_library = write_session_library;
  h.floor_plan_exists = floor_plan_exists;
  h.write_floor_plan = plc_write_floor_plan;
}
