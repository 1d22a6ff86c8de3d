// The test-point section of the rule forms: the switches and distances of a
// rule's test-point record, and the component and via lists with the rows
// the record names marked; the IC tie, diode and strapping sections; and
// the switch and sample windows.
#include <cstdio>
#include <string>

#include "database/component.h"
#include "database/library.h"
#include "database/rule_record.h"
#include "database/term.h"
#include "database/testpoint_rules.h"
#include "gui/shell/listvar.h"
#include "gui/shell/setup_form.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"
#include "runtime/variables.h"

namespace {

// The levels whose forms carry a test-point section.
const char* const kTestpointLevels[] = {"pcb", "pr", "class", "net"};
// The levels whose IC forms carry the tie and strapping via lists.
const char* const kTieStrappingLevels[] = {"class", "net", "ic"};

// The variable name is the level, "_" and the key: level "pcb" with key "tp_insert" writes
// "pcb_tp_insert". The level goes straight into a std::string, so it must not be null.
void section_set(const char* level, const char* key, const char* value) {
  gui_set_variable((std::string(level) + "_" + key).c_str(), value, nullptr, 2);
}

void section_switch(const char* level, const char* key, bool on) { section_set(level, key, on ? "on" : "off"); }

// Adds one row per component in the order of the design's list. A component without a name still
// gets an empty row, because component_row counts every component; skipping one here would shift
// the marks of all rows after it.
void fill_components(const char* name) {
  gui_list_clear_items(name);
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    gui_list_insert_item(name, c->name() ? c->name() : "", -1);
}

// Keeps the same pact with via_row: one row per via definition, an empty one where the padstack or
// its name is absent.
void fill_vias(const char* name) {
  gui_list_clear_items(name);
  for (const term_typ* v = first_via_definition(); v; v = v->next_in_list)
    gui_list_insert_item(name, v->p_pads && v->p_pads->name ? v->p_pads->name : "", -1);
}

// Finds the row by walking the same list as fill_components and comparing pointers, not names, so
// two components with equal names stay distinct. Gives -1 when the component is not in the list.
int component_row(const place_typ* comp) {
  int row = 0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next, ++row)
    if (c == comp) return row;
  return -1;
}

// Compares padstacks, not via definitions: when several definitions share a padstack, the first
// one's row is returned.
int via_row(const padstack_typ* pad) {
  int row = 0;
  for (const term_typ* v = first_via_definition(); v; v = v->next_in_list, ++row)
    if (v->p_pads == pad) return row;
  return -1;
}

// The list is updated before its rows are counted, so the marks are placed by the current row
// numbers. row_of turns an item of the rule's list into a row; an item it answers with -1 is
// passed over.
void mark_rows(const std::string& list, const char* attribute, const link_typ* items, int (*row_of)(const void*)) {
  gui_update_listvar(list.c_str());
  const int rows = static_cast<int>(gui_list_items(list.c_str()).size());
  // Clears every row first, so that marks of a rule shown earlier do not remain; a null items list
  // therefore leaves the whole list unmarked.
  for (int i = 0; i < rows; ++i) gui_listvar_set_attribute(list.c_str(), attribute, i, false);
  for (const link_typ* l = items; l; l = l->next)
    if (const int row = row_of(l->item); row >= 0) gui_listvar_set_attribute(list.c_str(), attribute, row, true);
}

int via_item_row(const void* item) { return via_row(static_cast<const padstack_typ*>(item)); }

// A distance field: unset and zero both show "-1"; the toggle beside it
// says whether the rule gives one.
void write_distance(const char* level, const char* toggle, const char* field, int32_t length) {
  char text[64];
  // Zero is caught here because format_length_field would give "0". A length of 0 thus shows "-1"
  // with the toggle on, while -1 shows "-1" with the toggle off.
  section_set(level, field, length != 0 ? format_length_field(length, text) : "-1");
  section_switch(level, toggle, length >= 0);
}

void mark_testpoint_lists(const char* level, const testpoint_rule_typ* t) {
  const std::string suffix = std::string("_") + level;
  mark_rows("comp_tp" + suffix, "testpt", t ? t->pin_allow_components : nullptr, [](const void* item) {
    const auto* comp = static_cast<const place_typ*>(item);
    // A component without a name is never marked, although it has a row.
    return comp && comp->name() && *comp->name() ? component_row(comp) : -1;
  });
  mark_rows("via_tp" + suffix, "testpt", t ? t->use_vias : nullptr, via_item_row);
}

}  // namespace

void write_testpoint_section(const char* level, const rule_typ* rule) {
  const auto* t = rule ? static_cast<const testpoint_rule_typ*>(rule->testpoint_rule) : nullptr;
  // The record keeps 1 for front and 2 for back; a record that names no
  // side tests on the back.
  section_switch(level, "tp_insert", t && t->insert == 2);
  // Only the value 2 shows "on"; 0 and 1 both show "off".
  section_switch(level, "tp_antenna", t && t->allow_antenna == 2);
  section_switch(level, "tp_pin_allow", t && t->pin_allow == 2);
  section_switch(level, "tp_side_front", t && t->side == 1);
  section_switch(level, "tp_side_back", t && (t->side == 0 || t->side == 2));
  // The side switches exclude each other: side 3 turns on this one alone, not front and back as
  // well.
  section_switch(level, "tp_side_both", t && t->side == 3);
  struct distance {
    const char* toggle;
    const char* field;
    int32_t testpoint_rule_typ::*length;
  };
  // The keys are spelled out because they follow no single pattern: "tp_cc" pairs with "tp_cc_tf",
  // but "tp_grid_x" with "tp_grid_tf_x".
  const distance distances[] = {
      {"tp_cc", "tp_cc_tf", &testpoint_rule_typ::center_center},
      {"tp_ccomp", "tp_ccomp_tf", &testpoint_rule_typ::comp_edge_center},
      {"tp_img_clear", "tp_img_clear_tf", &testpoint_rule_typ::image_outline_clearance},
      {"tp_grid_x", "tp_grid_tf_x", &testpoint_rule_typ::grid_x},
      {"tp_grid_y", "tp_grid_tf_y", &testpoint_rule_typ::grid_y},
      {"tp_max_len", "tp_max_len_tf", &testpoint_rule_typ::max_len},
  };
  // Without a record the length is -1, which turns the toggle off.
  for (const distance& d : distances) write_distance(level, d.toggle, d.field, t ? t->*d.length : -1);
  // A non-empty list is what turns these two switches on; the record has no separate flag read
  // here.
  section_switch(level, "tp_pin_allow_comp", t && t->pin_allow_components);
  section_switch(level, "tp_use_via", t && t->use_vias);
  mark_testpoint_lists(level, t);
}

void write_switch_sample(const char* level, const rule_typ* rule) {
  // Writes both ends of one window: level "net" and kind "switch" give "net_switch_start" and
  // "net_switch_stop".
  auto window = [level](const char* kind, const time_window_typ* w) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", w ? w->start : -1);
    section_set(level, (std::string(kind) + "_start").c_str(), text);
    std::snprintf(text, sizeof text, "%d", w ? w->stop : -1);
    section_set(level, (std::string(kind) + "_stop").c_str(), text);
  };
  window("switch", rule ? rule->switch_window : nullptr);
  window("sample", rule ? rule->sample_window : nullptr);
}

void write_tie_section(const char* level, const rule_typ* rule) {
  if (!is_ic_mode() || !level || !*level) return;
  namespace use = testpoint_use_bits;
  const auto* record = rule ? static_cast<const testpoint_rule_typ*>(rule->testpoint_rule) : nullptr;
  // A record that only places test points says nothing of ties.
  const testpoint_rule_typ* t = record && (record->use & (use::kTie | use::kDiode)) ? record : nullptr;
  // A rule that was given both keeps the diode, as the rule listing says.
  const bool diode = t && (t->use & use::kDiode);
  // Exactly one of the two modes is on; a rule with neither a tie nor a diode shows the tie mode.
  section_switch(level, "tie_rule_mode", !diode);
  section_switch(level, "diode_rule_mode", diode);
  section_switch(level, "tie_insert", t && t->insert == 2);
  section_switch(level, "tie_antenna", t && t->allow_antenna == 2);
  // The tie grid is a single distance, taken from grid_x alone.
  write_distance(level, "tie_grid", "tie_grid_tf", t ? t->grid_x : -1);
  section_switch(level, "tie_use_via", t && t->use_vias);
  mark_rows(std::string("via_tp_tie_") + level, "tie_strapping", t ? t->use_vias : nullptr, via_item_row);
}

void write_strapping_section(const char* level, const rule_typ* rule) {
  if (!is_ic_mode() || !level || !*level) return;
  // Without a rule the amount and the kind come from the default rule, but the vias below are read
  // from the given rule only, so none are marked then.
  const rule_typ& shown = rule ? *rule : default_rule();
  char text[16];
  std::snprintf(text, sizeof text, "%d", shown.sd_strapping);
  section_set(level, "sd_strapping_value", text);
  // The form's check box stands for the percent form.
  section_switch(level, "strapping_cut", !(shown.rule_flags & rule_flag_bits::kStrappingByCut));
  section_switch(level, "strapping_use_via", rule && rule->sd_strapping_vias);
  mark_rows(std::string("via_tp_strapping_") + level, "tie_strapping", rule ? rule->sd_strapping_vias : nullptr,
            via_item_row);
}

// The names built here must equal those the section writers pass to mark_rows. A level added to a
// form needs its entry in the matching array, or its lists get no fill function here.
void register_testpoint_lists() {
  for (const char* level : kTestpointLevels) {
    gui_register_list(("comp_tp_" + std::string(level)).c_str(), fill_components);
    gui_register_list(("via_tp_" + std::string(level)).c_str(), fill_vias);
  }
  for (const char* level : kTieStrappingLevels) {
    gui_register_list(("via_tp_tie_" + std::string(level)).c_str(), fill_vias);
    gui_register_list(("via_tp_strapping_" + std::string(level)).c_str(), fill_vias);
  }
}
