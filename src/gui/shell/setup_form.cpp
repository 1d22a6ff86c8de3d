#include "gui/shell/setup_form.h"

#include <cstring>
#include <string>

#include "database/component.h"
#include "gui/shell/app_modes.h"
#include "gui/toolkit/colour_forms.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/menu.h"
#include "interactive/edit/align_components.h"
#include "selection/visit.h"
#include "runtime/command_registry.h"
#include "runtime/messages.h"
#include "runtime/number_texts.h"
#include "runtime/token_reader.h"
#include "runtime/strings.h"
#include "runtime/variables.h"

namespace {

bool setup_running = false;

// Stand-in until the other setup handlers are built: the main table holds
// only the rows below, so the other forms' names are reported as unknown.
// The first row with a name wins.
const setup_form_row kSetupFormTable[] = {
    {"quenlos", setup_quenlos},
    {"add_coord_list", setup_add_coord_list},
    {"autosave", setup_autosave},
    {"basic_file", setup_basic_file},
    {"bestsave", setup_bestsave},
    {"bus_override", setup_form_bus_override},
    {"check_rules_type", setup_check_rules_type},
    {"active_comp", setup_active_comp},
    {"class_class_layer_rules", setup_class_class_layer_rules},
    {"class_class_rules", setup_class_class_rules},
    {"class_layer_rules", setup_class_layer_rules},
    {"class_rules", setup_class_rules},
    {"costs", setup_costs},
    {"did_file", setup_did_file},
    {"exec_rptobj", setup_exec_rptobj},
    {"force_via", setup_force_via},
    {"fromto_layer_rules", setup_fromto_layer_rules},
    {"fromto_rules", setup_fromto_rules},
    {"generate", setup_generate},
    {"get_umask", setup_get_umask},
    {"get_user_home_zor", setup_user_home_zor},
    {"group_layer_rules", setup_group_layer_rules},
    {"group_rules", setup_group_rules},
    {"groupset_rules", setup_groupset_rules},
    {"grpset_layer_rules", setup_grpset_layer_rules},
    {"guivar", setup_guivar},
    {"int_move_copy", setup_int_move_copy},
    {"ilayer_rules", setup_ilayer_rules},
    {"interactive_groute", setup_interactive_groute},
    {"layer_rules", setup_layer_rules},
    {"layerset_rules", setup_layerset_rules},
    {"limits", setup_limits},
    {"list", setup_list},
    {"major_grid", setup_major_grid},
    {"meta_mode", setup_meta_mode},
    {"menupopup", setup_form_menupopup},
    {"net_layer_rules", setup_net_layer_rules},
    {"net_rules", setup_net_rules},
    {"pad_rules", setup_pad_rules},
    {"pcb_rules", setup_pcb_rules},
    {"secondary_class", setup_secondary_class},
    {"secondary_layer", setup_secondary_layer},
    {"region_rules", setup_region_rules},
    {"seedvia", setup_seedvia},
    {"selected_rules", setup_selected_rules},
    {"set_tab", setup_set_tab},
    {"set_via_pattern", setup_set_via_pattern},
    {"setup_changespace", setup_changespace},
    {"setup_changevia", setup_changevia},
    {"setup_changewire", setup_changewire},
    {"shadow_mode", setup_shadow_mode},
    {"space_debug", setup_space_debug},
    {"split_views", setup_split_views},
    {"startup", setup_startup},
    {"status_file", setup_status_file},
    {"time_rule_mode", setup_time_rule_mode},
    {"visit", visit},
};
constexpr int kSetupFormRows = static_cast<int>(sizeof kSetupFormTable / sizeof kSetupFormTable[0]);

// The tables in the order they are consulted: the table forms, the colour
// forms, the device-placement forms, the main table, the placement forms;
// the first that holds the name runs its handler.  Stand-in until the
// device-placement forms and the placement forms are built: those two
// tables hold no rows.
int setup_form_dispatch() {
  int code = 0;
  std::string name;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return 1;
  if (find_table_form_handler(name.c_str()) == 0) return 0;
  if (colour_form_lookup(name.c_str()) == 0) return 0;
  if (setup_form_handler handler = find_setup_form_handler(kSetupFormTable, kSetupFormRows, name.c_str())) {
    handler();
    return 0;
  }
  emit_message("unknownOption", "setup_form", name.c_str());
  return 0;
}

int setup_form_parser(const char*) { return setup_form_command(); }

void register_setup_form_command() { add_cmd("setup_form", 6, setup_form_parser, 1); }

}  // namespace

setup_form_handler find_setup_form_handler(const setup_form_row* rows, int count, const char* name) {
  if (!name) return nullptr;
  for (int i = 0; i < count; ++i)
    if (rows[i].name && std::strcmp(rows[i].name, name) == 0) return rows[i].handler;
  return nullptr;
}

bool setup_form_in_progress() { return setup_running; }

int setup_form_command() {
  setup_running = true;
  set_if_change_suppressed = true;
  const int result = setup_form_dispatch();
  // Not a count: a setup_form line run from inside a handler ends the
  // guard for the outer one too.
  setup_running = false;
  set_if_change_suppressed = false;
  return result;
}

char* format_length_field(int length, char* buffer) {
  if (length < 0) return std::strcpy(buffer, "-1");
  if (length == 0) return std::strcpy(buffer, "0");
  return format_real_trimmed(length, buffer, 4);
}

void refresh_active_comp() {
  char* active = gui_get_variable_string("active_comp", 0);
  const bool holds = active && *active && find_component(active);
  free_string(active);
  if (holds) return;
  const place_typ* first = place_typ::firstPlace();
  gui_set_variable("active_comp", first && first->name() && *first->name() ? first->name() : "", nullptr, 2);
}

namespace gui_display {
void setup_active_object_kind(const char* kind) {
  // Stand-in until the rule-level forms of classes, groups, group sets and
  // regions choose their active object again: those kinds change nothing.
  if (kind && strings_equal(kind, "component", false)) refresh_active_comp();
}
}  // namespace gui_display

void install_setup_form_command() { add_command_family(register_setup_form_command); }
