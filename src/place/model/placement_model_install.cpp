// The placement model serves the reader and the session writer, which sit
// below it, through their hook table.
#include "reader/placement_model_hooks.h"

#include "database/component.h"
#include "database/placement/place_groups.h"
#include "database/library.h"
#include "place/commands/identical_pins.h"
#include "place/commands/keepout_cut.h"
#include "place/commands/keepout_file.h"
#include "place/commands/image_change.h"
#include "place/commands/place_ops.h"
#include "place/commands/same_name_join.h"
#include "place/commands/swap.h"
#include "place/dataprep/simplified_images.h"
#include "place/files/placement_file.h"
#include "place/model/floor_plan.h"
#include "place/model/floor_plan_model.h"
#include "place/model/floor_plan_section.h"
#include "place/model/length_exclusion.h"
#include "place/model/net_box_record.h"
#include "place/model/part_sections.h"
#include "place/model/part_selection.h"
#include "place/model/parts.h"
#include "place/model/place_checks.h"
#include "place/model/place_net_costs.h"
#include "place/model/place_properties.h"
#include "place/model/place_rules.h"
#include "place/model/placement_grid.h"
#include "reader/reader_services.h"
#include "route/control/length_limits.h"
#include "rules/select/highlight.h"

namespace {

// List 0 is the deleted components, 1 the added ones, and any other number the substituted ones.
// Nothing looks for an earlier record, so noting a component twice gives two records.
void note_absent_component(int list, const char* image, const char* component) {
  auto& records = list == 0   ? plc_deleted_components()
                  : list == 1 ? plc_added_components()
                              : plc_substituted_components();
  records.push_back({image, component});
}

// Fills in the image of a component noted as deleted, so note_absent_component must have run for
// it with list 0. Only the first record with a matching name is changed. The result is 0 when one
// was found and 1 when the list holds none.
int give_deleted_image(const char* component, const image_typ* image) {
  for (plc_name_record& d : plc_deleted_components())
    if (compare_component_names(d.component.c_str(), component)) {
      // A missing or nameless image leaves an empty text and still counts as found.
      d.image = image && image->name ? image->name : "";
      return 0;
    }
  return 1;
}

}  // namespace

// Most entries are plain assignments into the one table that placement_model() returns by
// reference; the selection, exclusion, highlighting and length hooks go through setters of their
// own instead. The lambdas capture nothing and adapt a signature, choose between two functions or
// reach a variable. A new hook needs its line here.
void install_placement_model_hooks() {
  placement_model_hooks& h = placement_model();
  h.read_floor_plan = read_floor_plan_section;
  set_length_exclusion_hook(plc_exclude_outside);
  set_component_nets_highlighter(plc_highlight_component_nets);
  set_component_selection_hook(plc_sync_component_gates);
  set_component_exclusion_hook(
      [](const place_typ* c, int type) { return plc_component_select_blocked(c, type, false, false); });
  h.define_same_pin_name_in_net = plc_define_same_pin_name_in_net;
  h.apply_library_changes = apply_library_changes;
  h.load_library_image = plc_load_library_image;
  h.place = plc_place;
  h.update_component_wires = plc_update_comp_wires;
  h.park_component = plc_park_component;
  h.remove_component = plc_remove_component;
  h.discard_component = plc_discard_component;
  h.change_image = plc_change_image;
  h.take_session_image = plc_take_session_image;
  h.set_aside_image_components = plc_set_aside_image_components;
  h.rebuild_image_components = plc_rebuild_image_components;
  h.read_place_rule = plc_read_place_rule;
  h.read_gates = plc_read_gates;
  // True reads the part reference table, false the part library.
  h.read_part_section = [](bool reference_table) {
    return reference_table ? read_part_reference_table() : read_part_library();
  };
  h.read_component_group = read_component_group;
  // The false selects the design file's rules: the options end at the closing ")" of the entry and
  // the grid-size checks are not asked. Offsets are read with read_coord_checked, where the grid
  // command uses its own dimension reader.
  h.read_place_grid = [](int32_t value) { return plc_set_place_grid(value, false, read_coord_checked); };
  h.read_pcb_place_rule = plc_read_pcb_place_rule;
  h.read_layer_place_rule = plc_read_layer_place_rule;
  h.read_image_place_rule = plc_read_image_place_rule;
  h.read_keepout_place_rule = plc_read_keepout_place_rule;
  h.forget_keepout_rules = plc_forget_keepout_rules;
  // A keepout without a rule of its own gives an empty string, so the caller never handles a null
  // pointer. The image version below does the same.
  h.keepout_place_rule_text = [](const net_typ* keepout, const char* unit) -> std::string {
    const kept_place_rule* r = plc_keepout_rule_text(keepout);
    return r ? rule_text_in_unit(*r, unit) : std::string();
  };
  h.image_place_rule_text = [](const image_typ* image, const char* unit) -> std::string {
    const place_rule_pair* p = plc_image_rules(image);
    return p ? plc_place_rule_statements(*p, unit) : std::string();
  };
  h.read_image_property = plc_read_image_property;
  h.read_image_outline = plc_read_image_outline;
  h.inherit_image_properties = plc_inherit_image_properties;
  h.retype_all = plc_retype_all;
  // True reads the rule between two families, false the one between two images.
  h.read_pair_place_rule = [](bool families) {
    return families ? plc_read_family_family_rule() : plc_read_image_image_rule();
  };
  h.note_absent_component = note_absent_component;
  h.give_deleted_image = give_deleted_image;
  // The flag is read when the hook is called, so a later change of mode is seen; storing its value
  // here would freeze it at the time of installation. The same holds for eco_mode.
  h.instance_mode = [] { return plc_instance_mode; };
  h.eco_mode = [] { return plc_eco_mode; };
  // Lets a caller of the table set the flag without naming the variable; nothing in the table
  // clears it again.
  h.mark_placement_read = [] { plc_placement_read = true; };
  h.cut_keepouts_at_load = plc_load_cut_setup;
  h.cut_image_keepouts_at_load = plc_load_image_cut;
  h.cut_keepouts_after_placement = plc_cut_keepouts_after_placement;
  h.same_name_nets_changed = same_name_nets_changed;
  h.write_session_parser = write_session_parser;
  h.write_session_library = write_session_library;
  h.write_session_structure = plc_write_structure_section;
  h.write_dataprep_library = write_vidadido_library;
  h.restore_image_names = restore_image_names;
  h.floor_plan_exists = floor_plan_exists;
  h.write_floor_plan = plc_write_floor_plan;
  h.write_placement = write_placement;
  h.write_net_pin_changes = write_net_pin_changes;
  h.write_was_is = write_was_is;
  h.write_swap_history = write_swap_history;
  h.read_swap_history = read_swap_history;
  h.replay_was_is = plc_replay_was_is;
  install_place_net_costs();
  install_net_box_record();
}
