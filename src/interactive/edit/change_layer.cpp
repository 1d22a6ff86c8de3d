#include "interactive/edit/change_layer.h"
#include "interactive/edit/change_polygon.h"

#include <algorithm>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "interactive/edit/delete_wires.h"
#include "interactive/edit/edit_options.h"
#include "interactive/route/edit_widths.h"
#include "route/maze/via_services.h"
#include "route/push/expel.h"
#include "route/shield/shield_finish.h"
#include "runtime/display_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/work_files.h"
#include "undo/edit_cleanup.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_ids.h"

namespace {

struct change_layer_state {
  int layer = 0;
  int keepout_lo = 0, keepout_hi = 0;
  bool set = false;
};
change_layer_state layer_params;

const char* layer_text(int z) { return z > 0 ? layer_name(z) : "-"; }

void split_run_at(shape_typ* seg, int32_t x, int32_t y, int layer) {
  net_typ* net = seg->wire()->net();
  term_typ* junction = create_pseudo_term(x, y, layer, net, false);
  if (junction && !split_wire_at(seg, junction, x, y)) cleanup_term_after_edit(junction, true, true, false);
}

shape_typ* shape_before(const shape_typ* seg) {
  shape_typ* previous = nullptr;
  for (shape_typ* s = seg->wire()->shape; s && s != seg; s = s->next) previous = s;
  return previous;
}

// The lowest and highest layer of the routed wires at the terminal.
void wire_layer_span(term_typ* t, int* lo, int* hi) {
  *lo = 255;
  *hi = 0;
  for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (!w || w->isUnrouted() || w->layer == 0) continue;
    *lo = std::min<int>(*lo, w->layer);
    *hi = std::max<int>(*hi, w->layer);
  }
}

// A junction at a moved end whose wires now lie on two layers becomes a
// via; one whose wires all share a layer is tidied away.  A pin or via
// whose layers reach the target layer needs nothing.  False when the end
// cannot be joined.
bool join_moved_end(term_typ* t, int target) {
  int lo = 0, hi = 0;
  wire_layer_span(t, &lo, &hi);
  // A via or junction left with its wires on one layer goes, its two
  // wires joined, when nothing else needs it.
  if ((t->node() == XYZ || t->node() == VIA) && lo >= hi) {
    cleanup_term_after_edit(t, true, true, false);
    return true;
  }
  if (t->node() != XYZ) {
    // Stand-in until vias can be stacked on pins and vias whose layers miss
    // the target layer: such an end refuses the change.
    return t->zlo <= target && target <= t->zhi;
  }
  if (lo != target && hi != target) return false;
  term_typ* via = draw_clear_via(t->pnet, t->x, t->y, lo, hi, irt_checking());
  if (!via) return false;
  move_wire_ends(t, via);
  irtu_delete_terminal(t, 0);
  return true;
}

struct shape_run {
  uint32_t first, last;
};

// The runs of consecutive shapes of the wire whose ids are in the set.
std::vector<shape_run> runs_in_wire(wire_typ* w, const std::vector<uint32_t>& ids) {
  std::vector<shape_run> runs;
  bool open = false;
  for (shape_typ* s = w->shape; s; s = s->next) {
    const uint32_t id = ptr_to_undo_id(s);
    const bool in = std::find(ids.begin(), ids.end(), id) != ids.end();
    if (in && !open) runs.push_back({id, id});
    else if (in) runs.back().last = id;
    open = in;
  }
  return runs;
}

// Moves the net's picked runs under one checkpoint; the net is left as it
// was on any refusal.
void change_net_layer(net_typ* net, std::vector<uint32_t>& ids) {
  const int target = layer_params.layer;
  if (target == 0) {
    out_printf("!changeobj_layer\n");
    return;
  }
  std::vector<wire_typ*> wires;
  for (uint32_t id : ids) {
    shape_typ* s = undo_object<shape_typ>(id);
    if (s && s->wire() && s->wire()->net() == net &&
        std::find(wires.begin(), wires.end(), s->wire()) == wires.end())
      wires.push_back(s->wire());
  }
  if (wires.empty()) return;
  if (net && net->fixed()) {
    emit_message("noChangeConnProtWire", net_name(net));
    return;
  }
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  const int32_t width = irt_default_width(target);
  std::vector<uint32_t> ends;
  bool moved = false;
  for (wire_typ* w : wires) {
    if (w->fixed()) {
      restore_checkpoint(checkpoint);
      emit_message("noChangeConnProtWire", net_name(net));
      return;
    }
    if (w->layer == target) continue;
    for (const shape_run& run : runs_in_wire(w, ids)) {
      shape_typ* first = undo_object<shape_typ>(run.first);
      if (first && shape_before(first)) split_run_at(first, first->xpt, first->ypt, target);
      shape_typ* last = undo_object<shape_typ>(run.last);
      if (last && last->next) split_run_at(last, last->xsize, last->ysize, target);
      first = undo_object<shape_typ>(run.first);
      last = undo_object<shape_typ>(run.last);
      if (!first || !last || shape_before(first) || last->next) {
        restore_checkpoint(checkpoint);
        emit_message("changeLayerBadFit", net_name(net));
        return;
      }
      wire_typ* piece = first->wire();
      irtu_ChangeWireLayer(piece, target, width);
      if (irt_checking() && owner_has_conflict(piece) && try_push_path(piece->shape) != 0) {
        restore_checkpoint(checkpoint);
        emit_message("changeLayerBadFit", net_name(net));
        return;
      }
      for (term_typ* t : {piece->from, piece->to})
        if (t) ends.push_back(ptr_to_undo_id(t));
      moved = true;
    }
  }
  for (uint32_t id : ends) {
    term_typ* t = undo_object<term_typ>(id);
    if (t && !join_moved_end(t, target)) {
      restore_checkpoint(checkpoint);
      emit_message("changeLayerViaBadFit", net_name(net));
      return;
    }
  }
  release_checkpoint(checkpoint);
  if (moved) emit_message("changedWireLayer", net_name(net), layer_name(target));
  else emit_message("changeLayerNoChange", net_name(net), layer_name(target));
}

}  // namespace

void set_change_layer_params(int layer, bool layer_given, int keepout_lo, int keepout_hi, bool keepout_given) {
  declare_undo_neutral();
  if (layer_given) layer_params.layer = layer;
  if (keepout_given) {
    layer_params.keepout_lo = keepout_lo;
    layer_params.keepout_hi = keepout_hi;
  }
  if (layer_given || keepout_given) layer_params.set = true;
}

int change_target_layer() { return layer_params.layer; }
void change_keepout_range(int* lo, int* hi) { *lo = layer_params.keepout_lo, *hi = layer_params.keepout_hi; }
bool change_layer_params_given() { return layer_params.set; }

void enter_change_layer_mode() {
  if (layer_params.layer == 0 && (layer_params.keepout_lo == 0 || layer_params.keepout_hi == 0)) {
    run_command("popup setup_ch_polygon");
    return;
  }
  emit_message("usingChangeLayerName", layer_text(layer_params.layer), layer_text(layer_params.keepout_lo),
               layer_text(layer_params.keepout_hi));
}

int edit_change_layer(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool extend) {
  ghost_clear(nullptr);
  if (!layer_params.set) {
    declare_undo_neutral();
    emit_message("changeLayerParmsNotSet");
    run_command("popup setup_ch_polygon");
    return 0;
  }
  const bool point = x1 == x2 && y1 == y2;
  std::vector<uint32_t> ids;
  std::vector<net_typ*> nets;
  for (shape_typ* s : pick_shapes(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), OBJ_WIRE,
                                  point)) {
    if (!s->isPath() || !s->wire() || s->wire()->state() == WIRE_DELETED) continue;
    if (!extend && s->xpt == s->xsize && s->ypt == s->ysize) continue;
    for (shape_typ* m = extend ? s->wire()->shape : s; m; m = extend ? m->next : nullptr) {
      const uint32_t id = ptr_to_undo_id(m);
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    if (std::find(nets.begin(), nets.end(), s->wire()->net()) == nets.end()) nets.push_back(s->wire()->net());
  }
  // Wiring polygons go to the target layer and keepouts to the keepout
  // range with them; the target net of the polygon mode is no part of it.
  const std::vector<shape_typ*> polygons = pick_change_polygons(x1, y1, x2, y2);
  if (ids.empty() && polygons.empty()) {
    declare_undo_neutral();
    emit_message("nothingPicked");
    return 0;
  }
  begin_undoable_command("edit_change_layer");
  for (net_typ* net : nets) change_net_layer(net, ids);
  if (!polygons.empty()) {
    // Polygons that would break the rules stay as they were.
    ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
    if (change_polygons(polygons, false)) {
      release_checkpoint(checkpoint);
    } else {
      restore_checkpoint(checkpoint);
      emit_message("violationInChP");
    }
  }
  finish_undoable_command();
  return 0;
}
