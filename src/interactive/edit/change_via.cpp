#include "interactive/edit/change_via.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "interactive/edit/delete_wires.h"
#include "interactive/edit/edit_options.h"
#include "interactive/route/pick_object.h"
#include "reader/wiring_section.h"
#include "route/cleanup/via_usage.h"
#include "route/push/expel.h"
#include "runtime/assertions.h"
#include "runtime/display_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/units.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"

namespace {

struct change_via_params {
  bool set = false;
  padstack_typ* padstack = nullptr;
};
change_via_params via_params;

std::string owned(char* text) {
  std::string s = text ? text : "";
  delete[] text;
  return s;
}

// The test-point kind of the via: 0 none, 1 back, 2 front, 4 tie, 5 diode.
int via_testpoint_kind(const term_typ* via) {
  if (!(via->flags2 & term_flags2::kTestpoint)) return 0;
  if (via->flags2 & term_flags2::kDiode) return 5;
  if (via->flags2 & term_flags2::kWelltie) return 4;
  return (via->contact & term_contact::kTestpointBack) ? 1 : 2;
}

// The lowest and highest layer of the routed wires at the via.
bool via_wire_layers(term_typ* via, int* lo, int* hi) {
  *lo = 255, *hi = 0;
  via->rebuildLinks();
  for (link_typ* l = via->wireLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || !w->shape || w->layer == 0) continue;
    *lo = std::min<int>(*lo, w->layer);
    *hi = std::max<int>(*hi, w->layer);
  }
  return *hi > 0;
}

bool shapes_conflict(term_typ* via) {
  for (shape_typ* s = via->shape; s; s = s->next)
    if (object_has_conflict(s)) return true;
  return false;
}

// The via's shapes built again from the padstack at the rotation, in
// place.  A via that meets other copper keeps them when the wiring round it
// can be pushed clear of it; false when it cannot (the caller restores).
bool rebuild_via(term_typ* via, padstack_typ* pad, double rotation) {
  irtu_remove_term_shapes(via, nullptr);
  term_fields fields = term_fields_of(via);
  fields.padstack = pad;
  fields.rotation = rotation;
  irtu_SetTermFieldsTo(via, fields);
  via->buildShapes(via->x, via->y, fields.rotation, pad, false, 0, nullptr, false);
  irtu_register_term_shapes(via, true);
  int32_t dx = 0, dy = 0;
  return !(irt_checking() && shapes_conflict(via) && try_push_wire(via, 0, 0, &dx, &dy) != 0);
}

// 0 changed, 1 not changed (reported when asked).
int change_one_via(term_typ* via, bool report_failed, bool report_changed) {
  const std::string name = via->net() ? net_name(via->net()) : "??";
  padstack_typ* pad = via_params.padstack;
  if (via->fixed() || (via->net() && via->net()->fixed())) {
    if (report_failed) emit_message("cantModifyProtectedVia");
    return 1;
  }
  int lo, hi;
  if (pad->zlo != 0 && via_wire_layers(via, &lo, &hi) && (pad->zlo > lo || pad->zhi < hi)) {
    if (report_failed) emit_message("changeViaBadZ");
    return 1;
  }
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  if (!rebuild_via(via, pad, term_fields_of(via).rotation)) {
    restore_checkpoint(checkpoint);
    if (report_failed) emit_message("changeViaBadFit");
    return 1;
  }
  release_checkpoint(checkpoint);
  if (report_changed) {
    const std::string side = owned(side_name(via_testpoint_kind(via)));
    const std::string fanout = owned(message_text_or_mnemonic(via_has_fanout_attribute(via) ? "yesName" : "noName"));
    char x[40], y[40];
    format_user_units(via->x, x, 10);
    format_user_units(via->y, y, 10);
    emit_message("changeViaChangedNotArray", name.c_str(), x, y, pad->name ? pad->name : "", side.c_str(),
                 fanout.c_str());
  }
  return 0;
}

}  // namespace

void write_change_via_vars() {
  auto set = [](const char* name, const char* value) { gui_set_variable(name, value, nullptr, 2); };
  const padstack_typ* pad = via_params.padstack;
  set("change_via_type", pad ? "on" : "off");
  set("changevia_via", pad && pad->name ? pad->name : "");
  // Stand-in until change via keeps the via-array cut pattern and the
  // fanout and test-point attributes: those fields show no cuts, no
  // stagger, default sizes and the attributes unchanged.
  for (const char* name : {"cut_rows", "cut_columns", "cut_width", "cut_height", "x_lower_overhang", "y_lower_overhang",
                           "x_upper_overhang", "y_upper_overhang"})
    set(name, "0");
  set("cut_stagger_none", "on");
  for (const char* name : {"cut_stagger_horiz", "cut_stagger_vert", "change_via_array_width", "change_via_array_height",
                           "via_attr_fanout_on", "change_via_fanout", "via_attr_testpoint_back",
                           "via_attr_testpoint_front", "via_attr_testpoint_tie", "via_attr_testpoint_diode",
                           "change_via_testpoint"})
    set(name, "off");
  set("via_attr_fanout_off", "on");
  set("via_attr_testpoint_off", "on");
}

void set_change_via_padstack(padstack_typ* padstack) {
  declare_undo_neutral();
  via_params.padstack = padstack;
  via_params.set = padstack != nullptr;
  write_change_via_vars();
  if (!padstack) emit_message("changeViaNoChangeRequested");
}

namespace {

// The vias under a point (one) or in a box, in the order of their
// positions, run through the operation inside one undoable command of the
// word; after the first failure of a box only successes are reported.
// False when there was no via; true, with nothing changed, when the user
// kept a chip's fill pins, which the changed vias would leave stale.
bool for_each_via_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* word,
                         int (*operation)(term_typ* via, bool report_failed, bool report_changed)) {
  if (confirm_remove_fill_pins() != 0) {
    declare_undo_neutral();
    return true;
  }
  const bool point = x1 == x2 && y1 == y2;
  std::vector<term_typ*> vias;
  for (shape_typ* s : pick_shapes(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), OBJ_TERM,
                                  false)) {
    term_typ* t = s->term();
    if (t && t->isVia() && std::find(vias.begin(), vias.end(), t) == vias.end()) vias.push_back(t);
    if (point && !vias.empty()) break;
  }
  if (vias.empty()) return false;
  std::sort(vias.begin(), vias.end(), [](const term_typ* a, const term_typ* b) {
    return a->x != b->x ? a->x < b->x : a->y < b->y;
  });
  // Each change may rebuild what the next via's clean-ups reach: the vias
  // are found again by their identity.
  std::vector<uint32_t> ids;
  for (term_typ* t : vias) ids.push_back(ptr_to_undo_id(t));
  begin_undoable_command(word);
  bool report_failed = true;
  for (uint32_t id : ids)
    if (term_typ* t = undo_object<term_typ>(id); t && operation(t, report_failed, true) != 0 && !point)
      report_failed = false;
  finish_undoable_command();
  return true;
}

// Turns the via by 90 degrees in place: 0 turned, 1 not (reported when
// asked).
int rotate_one_via(term_typ* via, bool report_failed, bool report_changed) {
  padstack_typ* pad = term_fields_of(via).padstack;
  if (!pad || !via->isVia()) {
    report_unexpected_condition(__FILE__, __LINE__, "ppads == NULL || pterm->node() != VIA");
    return 1;
  }
  if (via->fixed() || (via->net() && via->net()->fixed())) {
    if (report_failed) emit_message("cantModifyProtectedVia");
    return 1;
  }
  double rotation = term_fields_of(via).rotation + 90.0;
  if (rotation >= 360.0) rotation -= 360.0;
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  if (!rebuild_via(via, pad, rotation)) {
    restore_checkpoint(checkpoint);
    if (report_failed) emit_message("rotateViaBad");
    return 1;
  }
  release_checkpoint(checkpoint);
  if (report_changed) {
    const std::string name = via->net() ? net_name(via->net()) : "??";
    char x[40], y[40], turned[40];
    format_user_units(via->x, x, 10);
    format_user_units(via->y, y, 10);
    if (rotation == static_cast<int>(rotation)) std::snprintf(turned, sizeof turned, "%d", static_cast<int>(rotation));
    else std::snprintf(turned, sizeof turned, "%.2f", rotation);
    emit_message("rotateViaOK", name.c_str(), x, y, pad->name ? pad->name : "", turned);
  }
  return 0;
}

}  // namespace

void enter_change_via_mode() {
  if (!via_params.set) run_command("popup setup_ch_via");
}

int edit_rotate_via(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ghost_clear(nullptr);
  if (!for_each_via_in_box(x1, y1, x2, y2, "edit_rotate_via", rotate_one_via)) {
    declare_undo_neutral();
    emit_message("noViasToChange");
  }
  return 0;
}

int edit_change_via(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ghost_clear(nullptr);
  if (!via_params.set) {
    emit_message("noChangeViaParams");
    declare_undo_neutral();
    return 0;
  }
  if (!for_each_via_in_box(x1, y1, x2, y2, "edit_change_via", change_one_via)) {
    declare_undo_neutral();
    emit_message("noViasToChange");
  }
  return 0;
}
