#include "interactive/edit/change_wire.h"

#include <algorithm>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "interactive/edit/delete_wires.h"
#include "interactive/edit/edit_options.h"
#include "route/push/expel.h"
#include "route/shield/shield_finish.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/units.h"
#include "runtime/work_files.h"
#include "undo/edit_cleanup.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"

namespace {

struct change_wire_params {
  bool set = false;
  int32_t width = 0;
};
change_wire_params wire_params;

std::string user_length(int32_t length) {
  char text[40];
  format_user_units(length, text, 10);
  return text;
}

// Cuts the wire at the segment's joint with its neighbour, a junction
// joining the two.
void split_at(shape_typ* seg, int32_t x, int32_t y) {
  net_typ* net = seg->wire()->net();
  term_typ* junction = create_pseudo_term(x, y, seg->zlo, net, false);
  if (junction && !split_wire_at(seg, junction, x, y)) cleanup_term_after_edit(junction, true, true, false);
}

shape_typ* previous_in_wire(const shape_typ* seg) {
  shape_typ* previous = nullptr;
  for (shape_typ* s = seg->wire()->shape; s && s != seg; s = s->next) previous = s;
  return previous;
}

// The segment, found again by identity since the splits may rebuild its
// chain, becomes a wire of its own and takes the width; false, with
// nothing changed, when the width does not fit there.
bool change_wire_segment(shape_typ* seg, bool report_changed, bool report_failed) {
  wire_typ* w = seg->wire();
  net_typ* net = w->net();
  if (!w->shape || seg->diameter == wire_params.width) {
    if (report_changed) emit_message("changeWireNoChange", user_length(wire_params.width).c_str());
    return false;
  }
  const uint32_t id = ptr_to_undo_id(seg);
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  if (previous_in_wire(seg)) split_at(seg, seg->xpt, seg->ypt);
  if ((seg = undo_object<shape_typ>(id)) && seg->next) split_at(seg, seg->xsize, seg->ysize);
  seg = undo_object<shape_typ>(id);
  if (!seg || seg->next || previous_in_wire(seg)) {
    restore_checkpoint(checkpoint);
    if (report_failed) emit_message("changeWireBadFit", net_name(net));
    return false;
  }
  w = seg->wire();
  irtu_ChangeWireLayer(w, seg->zlo, wire_params.width);
  // A width that meets other copper stands when the wiring it meets can be
  // pushed out of the widened segment's way.
  if (irt_checking() && owner_has_conflict(w) && try_push_path(w->shape) != 0) {
    restore_checkpoint(checkpoint);
    if (report_failed) emit_message("changeWireBadFit", net_name(net));
    return false;
  }
  for (term_typ* t : {w->from, w->to})
    if (t && t->node() == XYZ) cleanup_term_after_edit(t, true, true, false);
  release_checkpoint(checkpoint);
  if (report_changed) emit_message("changedWireWidth", net_name(net), user_length(wire_params.width).c_str());
  return true;
}

bool wire_protected(const wire_typ* w) { return w->fixed() || (w->net() && w->net()->fixed()); }

}  // namespace

void set_change_wire_width(int32_t width) {
  declare_undo_neutral();
  wire_params.set = true;
  wire_params.width = width;
}

int32_t change_wire_width() { return wire_params.width; }

void enter_change_wire_mode() {
  if (!wire_params.set) {
    run_command("popup setup_ch_wire");
    return;
  }
  emit_message("usingChangeWireParams", user_length(wire_params.width).c_str());
}

int edit_change_wire(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ghost_clear(nullptr);
  if (!wire_params.set) {
    emit_message("noChangeWireParams");
    declare_undo_neutral();
    return 0;
  }
  const bool point = x1 == x2 && y1 == y2;
  std::vector<shape_typ*> picked;
  for (shape_typ* s : pick_shapes(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), OBJ_WIRE,
                                  point))
    if (s->isPath() && s->wire() && s->wire()->state() != WIRE_DELETED) picked.push_back(s);
  std::vector<uint32_t> ids;
  std::vector<net_typ*> nets;
  for (shape_typ* s : picked) {
    if (wire_protected(s->wire())) {
      emit_message("noChangeConnProtWire", net_name(s->wire()->net()));
      continue;
    }
    ids.push_back(ptr_to_undo_id(s));
    if (std::find(nets.begin(), nets.end(), s->wire()->net()) == nets.end()) nets.push_back(s->wire()->net());
  }
  if (ids.empty()) {
    if (!point || picked.empty()) emit_message("noWireSegmentsToChange");
    declare_undo_neutral();
    return 0;
  }
  begin_undoable_command("edit_change_wire");
  // Net by net, each report at most once per net; a change splits wires,
  // so every segment is found again by its identity.
  for (net_typ* net : nets) {
    bool report_changed = true, report_failed = true;
    for (uint32_t id : ids) {
      shape_typ* s = undo_object<shape_typ>(id);
      if (!s || !s->wire() || s->wire()->net() != net) continue;
      if (change_wire_segment(s, report_changed, report_failed)) report_changed = false;
      else report_failed = false;
    }
  }
  finish_undoable_command();
  return 0;
}
