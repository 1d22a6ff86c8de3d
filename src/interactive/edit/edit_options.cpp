#include "interactive/edit/edit_options.h"

#include "checks/wire_shapes.h"
#include "database/interactive/irt_state.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "undo/undo.h"
#include "route/cleanup/dangling.h"
#include "route/cleanup/via_usage.h"
#include "route/control/length_limits.h"
#include "rules/constraints.h"
#include "runtime/messages.h"
#include "runtime/variables.h"
#include "undo/edit_cleanup.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"

#include <vector>

#include <strings.h>

namespace {
// Interactive edits are checked from the start, as a fresh session has it.
bool checking_on = true;
bool autopush_on = true;
}

// Stand-in until interactive editing's additive-edit rules are built: an
// additive edit is allowed on any net that is not fixed.
bool irt_additive_ok(const term_typ* term) {
  const net_typ* net = term ? term->net() : nullptr;
  return net && !net->fixed();
}

bool irt_checking() { return checking_on; }
void irt_set_checking_quiet(bool on) { checking_on = on; }
// The option setters a word reaches change a setting, not the design: the
// word is undo-neutral, so that setting an option in the middle of a route
// keeps the clicks before it undoable.
void irt_set_checking(bool on) {
  declare_undo_neutral();
  irt_set_checking_quiet(on);
  gui_set_variable("iroute_checking", on ? "on" : "off", nullptr, 2);
}

namespace {
// A loose on/off word: "on" sets the option, any other word clears it; a
// missing word is a syntax error and changes nothing.
int loose_switch(const char* word, void (*set)(bool)) {
  if (!word) {
    emit_message("cmdSyntaxError");
    return 1;
  }
  set(strcasecmp(word, "on") == 0);
  return 0;
}
}  // namespace

// Only "on" keeps checking: a user who types anything else (even "yes")
// gets edits that are not checked, as the word has always read it.
int edit_checking(const char* word) { return loose_switch(word, irt_set_checking); }

bool irt_autopush() { return autopush_on; }
void irt_set_autopush(bool on) {
  declare_undo_neutral();
  autopush_on = on;
}

// Like "edit_checking": only "on" lets new wiring push, any other word
// keeps it from pushing.
int edit_autopush(const char* word) { return loose_switch(word, irt_set_autopush); }

void irt_set_pin_snap(bool on) {
  declare_undo_neutral();
  irt_init_snap_angle();
  irt_store_pin_snap(on);
  gui_set_variable("iroute_pin_snap", on ? "on" : "off", nullptr, 2);
}

int edit_pin_snap(const char* word) { return loose_switch(word, irt_set_pin_snap); }

namespace {
bool length_chart_on = true;
bool length_diamond_on = false;

// The length feedback switches: a setting, not an edit, and the GUI
// variable told only of a change.
void set_feedback_switch(bool* option, bool on, const char* variable) {
  declare_undo_neutral();
  if (on == *option) return;
  *option = on;
  gui_set_variable(variable, on ? "on" : "off", nullptr, 2);
}
}  // namespace

bool irt_length_chart() { return length_chart_on; }
void irt_set_length_chart(bool on) { set_feedback_switch(&length_chart_on, on, "edit_length_chart"); }

int edit_length_chart(const char* word) { return loose_switch(word, irt_set_length_chart); }

bool irt_length_diamond() { return length_diamond_on; }
void irt_set_length_diamond(bool on) { set_feedback_switch(&length_diamond_on, on, "edit_length_diamond"); }

int edit_length_diamond(const char* word) { return loose_switch(word, irt_set_length_diamond); }

bool measure_connection_length(wire_typ* connection, connection_length_window* window) {
  if (!connection || connection->state() == WIRE_DELETED) return false;
  incrementalOptimizeConstraints();
  if (get_wire_length_limits(connection, &window->maximum, &window->minimum, false, true) == length_limit_code::kNone)
    return false;
  window->current = connection_lengths.current_length;
  return true;
}

namespace {
bool via_search_on = false;
bool via_site_mode_on = false;
bool closest_via_on = true;
int allow_jog_value = 1;

void publish_switch(const char* name, bool on) { gui_set_variable(name, on ? "on" : "off", nullptr, 2); }

void refresh_via_help() {
  publish_switch("iroute_viasearch", via_search_on);
  publish_switch("iroute_selectclosestvia", closest_via_on);
  publish_switch("iroute_noviahelp", !via_search_on && !closest_via_on);
}
}  // namespace

bool irt_via_search() { return via_search_on; }
bool irt_via_site_mode() { return via_search_on && via_site_mode_on; }
bool irt_select_closest_via() { return closest_via_on; }

void irt_set_viasearch(bool on, bool always_offer) {
  declare_undo_neutral();
  via_search_on = on;
  via_site_mode_on = on && always_offer;
  if (on) closest_via_on = false;
  refresh_via_help();
}

void irt_set_select_closest_via(bool on) {
  declare_undo_neutral();
  closest_via_on = on;
  if (on) via_search_on = via_site_mode_on = false;
  refresh_via_help();
}

int irt_allow_jog() { return allow_jog_value; }

void irt_set_allow_jog(int value) {
  declare_undo_neutral();
  allow_jog_value = value;
  publish_switch("iroute_allowjog_on", value == 1);
  publish_switch("iroute_allowjog_off", value == 0);
  publish_switch("iroute_allowjog_diag", value == 2);
}

bool irt_clean_net(net_typ* net, int mode, bool stop_at_first) {
  if (!net || (net->flags & net_flags::kSkip) || net->isPower()) return false;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->state() == WIRE_DELETED || !w->shape || w->fixed()) continue;
    shape_typ* first = clean_redundant_shapes(w);
    if (first != w->shape) irtu_set_wire_first_shape(w, first);
    remove_wire_loops(w->shape);
  }
  // What the edit left hanging goes: a wire running to a via or bare point
  // that nothing else reaches, with the string behind it.  Then a via whose
  // wires all run on one layer becomes a plain point.  An escape via keeps
  // its open connection to the layer it leads to, so it stays.
  remove_net_dangling_wires(net);
  // The via check turns a via into a point in place; the two wires that
  // met at it are then joined across the point, as an edit's own junction
  // clean-up joins them, so that one wire runs where the via stood.  The
  // vias are kept by identity: the clean-up of one point may free records
  // the list still names.
  std::vector<uint32_t> vias;
  net->rebuildTermLinks();
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isVia()) vias.push_back(ptr_to_undo_id(t));
  check_net_via_usage(net, 0);
  for (uint32_t id : vias)
    if (term_typ* t = undo_object<term_typ>(id); t && t->node() == XYZ && t->net() == net)
      cleanup_term_after_edit(t, true, true, false);
  // Stand-in until the rules refresh a net's derived data and the wiring
  // clean-up offers its rule-scoped passes (rule_scoped_clean_up): no rule
  // asks for a pass, so none marks the net or a wire changed.
  (void)mode;
  (void)stop_at_first;
  return false;
}
