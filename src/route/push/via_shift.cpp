// Via shift and the via moves built on it.
#include "route/push/via_shift.h"

#include <algorithm>
#include <cstdlib>

#include "checks/conflict_check.h"
#include "checks/wire_shapes.h"
#include "database/layers.h"
#include "database/routing/stub_wire.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/push/expel.h"
#include "route/push/notch_removal.h"
#include "route/push/push_services.h"
#include "route/push/push_wire.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"

namespace {

// A layer without a record counts as no jumper layer.
bool via_shift_jumper_layer(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && (l->kind_flags & layer_kind_bits::kJumper);
}

// The live wires of the via's net that end on it, each once.
std::vector<wire_typ*> via_shift_wires_at(term_typ* via) {
  std::vector<wire_typ*> out;
  // The links are rebuilt before they are read, so every caller gets a list made from a fresh
  // rebuild.
  via->rebuildLinks();
  for (const link_typ* l = via->wireLinks(); l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    // A link alone is not enough: the wire must name the via as its from or to terminal, otherwise
    // a shift would have no end of it to repair.
    if (!w || w->state() == WIRE_DELETED || (w->from != via && w->to != via)) continue;
    // A repeated entry would do harm in finish_via_shift, where a stub that only follows the via
    // would be displaced twice.
    if (std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
  }
  return out;
}

// The segment that carries the wire from the via's new place to the end
// it had at the old place.
bool connect_moved_end(wire_typ* w, const term_typ* via, int32_t ox, int32_t oy) {
  // The via already stands at its new place here, so ox and oy carry the old centre. Only an end
  // lying exactly on that centre gets a piece; a wire that meets the via off centre is left
  // unchanged and the result is false.
  shape_typ* first = w->shape;
  shape_typ* last = w->lastShape();
  if (w->from == via && first->xpt == ox && first->ypt == oy) return prepend_wire_piece(w, via->x, via->y);
  if (w->to == via && last->xsize == ox && last->ysize == oy) {
    // The piece runs from the old point to the new one, so it starts where the last segment ends
    // and the wire still reads in order from its first point to its last.
    shape_typ* s = irtu_CreateShape(ox, oy, via->x, via->y, last->diameter, false, last->zlo,
                                    vector_direction(static_cast<int64_t>(via->x) - ox, static_cast<int64_t>(via->y) - oy), 0);
    if (!s) return false;
    irtu_insert_shape_after(last, s);
    s->extendTowards(last, false, false);
    s->refresh();
    if (last->zoned()) irtu_ZoneAddShape(s);
    return true;
  }
  return false;
}

// A lone zero-length stub: its point follows the via, or it becomes one
// segment from the via's new place to the other end's old place.
void follow_with_stub(wire_typ* w, term_typ* via, int32_t dx, int32_t dy, bool keep_ends) {
  shape_typ* s = w->shape;
  const term_typ* other = w->from == via ? w->to : w->from;
  const bool zoned = s->zoned();
  // The other end's copper counts on any layer, not only the stub's: the via
  // standing on it reaches it through its own.
  if (keep_ends || point_on_term_copper(other, via->x, via->y, 0)) {
    // The stub leaves the zone index before its coordinates change and is entered again
    // afterwards, so the index never holds it under a place it no longer has.
    if (zoned) irtu_UnzoneShape(s);
    irtu_ModifyWireShape(s, s->xpt + dx, s->ypt + dy, s->xsize + dx, s->ysize + dy, s->dir());
    if (zoned) irtu_ZoneAddShape(s);
    return;
  }
  const int layer = s->zlo;
  const int32_t ox = s->xpt, oy = s->ypt;
  // The wire's rules are made current before the layer's default width is asked for. A width that
  // is not positive falls back to the stub's own diameter.
  set_rules_for_wire(w);
  int32_t width = layer_default_wire_width(layer);
  if (width <= 0) width = s->diameter;
  if (zoned) irtu_UnzoneShape(s);
  // The stub's shape is reused for the segment, so that the wire keeps its
  // first shape.
  const bool from_via = w->from == via;
  // The segment keeps the wire's sense from its from terminal to its to terminal. With the via
  // moved from (60, 0) to (100, 0) and the stub left at (60, 0), it runs (100, 0) to (60, 0) when
  // the via is the from end, and (60, 0) to (100, 0) when it is the to end.
  const int32_t x1 = from_via ? via->x : ox, y1 = from_via ? via->y : oy;
  const int32_t x2 = from_via ? ox : via->x, y2 = from_via ? oy : via->y;
  irtu_ModifyWireShape(s, x1, y1, x2, y2,
                       vector_direction(static_cast<int64_t>(x2) - x1, static_cast<int64_t>(y2) - y1));
  s->setDiameter(width);
  s->refresh();
  if (zoned) irtu_ZoneAddShape(s);
}

// The shapes near the via's new place that would conflict with it after a
// move by (dx, dy): a sweep is blocked when one is not left behind by the
// move, not a wire ending on the via, and not a terminal of the via's net
// that keeps its clearance when displaced.
bool via_sweep_blocked(term_typ* via, int32_t dx, int32_t dy, int direction) {
  const std::vector<wire_typ*> own = via_shift_wires_at(via);
  for (shape_typ* s = via->shape; s; s = s->next) {
    shape_typ swept;
    swept = *s;
    swept.next = nullptr;
    swept.setZoned(false);
    swept.setShapeKind(RECTANGLE);
    // The box covers the old place, the new place and all between, whichever sign the offset has:
    // a shape from x 10 to 30 gives 10 to 35 for dx = 5 and 5 to 30 for dx = -5.
    swept.set(std::min(s->xlo, s->xlo + dx), std::min(s->ylo, s->ylo + dy), std::max(s->xhi, s->xhi + dx),
              std::max(s->yhi, s->yhi + dy));
    for (int z = s->zlo; z <= s->zhi; ++z) {
      ZoneSearch* zs = zone_search_around_box(&swept, conflict_search_box(&swept), z, 0, 0);
      bool blocked = false;
      while (shape_typ* r = zone_search_next(zs)) {
        if (r->isDeleted() || r->isFixedTermShape() || !r->p_object || r->p_object == via) continue;
        // The via's own wires are no obstacle, since their ends are repaired after the move.
        if (r->objKind() == OBJ_WIRE && std::find(own.begin(), own.end(), r->wire()) != own.end()) continue;
        if (!wires_conflict(&swept, r, z, z)) continue;
        if (r->objKind() == OBJ_WIRE && push_wire_shape_behind(r, s, direction)) continue;
        if (r->objKind() == OBJ_TERM && push_term_shape_behind(r, s, direction)) continue;
        if (r->objKind() == OBJ_TERM && r->term() && r->term()->net() == via->net() &&
            test_offset_push(s, s, r, dx, dy))
          continue;
        blocked = true;
        break;
      }
      // The search is released before the early return, so a blocked sweep gives it back too.
      zs->release();
      if (blocked) return true;
    }
  }
  return false;
}

int shift_via_to(term_typ* via, int32_t x, int32_t y) {
  const int32_t dx = x - via->x, dy = y - via->y;
  const int saved = get_push_direction();
  // The push direction is shared state that shift_via_with_push reads instead of deriving it from
  // the offset, so it has to be set before the call. The caller's direction is put back on success
  // and failure alike.
  set_push_direction(vector_direction(dx, dy));
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  const int r = shift_via_pushing(via, dx, dy);
  set_push_direction(saved);
  if (r != 0) {
    restore_checkpoint(checkpoint);
    return 1;
  }
  release_checkpoint(checkpoint);
  return 0;
}

}  // namespace

bool prepend_wire_piece(wire_typ* w, int32_t x, int32_t y) {
  // The old head is fetched before the insertion, because it is still needed afterwards to extend
  // it towards the new piece and to tell whether the wire is zoned.
  shape_typ* first = w->shape;
  shape_typ* s = irtu_CreateShape(x, y, first->xpt, first->ypt, first->diameter, false, first->zlo,
                                  vector_direction(static_cast<int64_t>(first->xpt) - x,
                                                   static_cast<int64_t>(first->ypt) - y),
                                  0);
  if (!s) return false;
  irtu_InsertShpAsFirstOfWire(w, s);
  irtu_ResetWireObject(s, w);
  s->extendTowards(nullptr, false, false);
  first->extendTowards(s, false, first->zoned());
  s->refresh();
  if (first->zoned()) irtu_ZoneAddShape(s);
  return true;
}

int finish_via_shift(term_typ* via, int32_t dx, int32_t dy, bool keep_ends, bool skip_simple_links,
                     std::vector<wire_typ*>* collector) {
  if (!via || (dx == 0 && dy == 0)) return 1;
  if (trace_output_on) irtu_PrintMessage("finish via shift");
  // The old centre and the wire list are both taken before the via moves; connect_moved_end
  // compares the wire ends with that old centre.
  const int32_t ox = via->x, oy = via->y;
  const std::vector<wire_typ*> wires = via_shift_wires_at(via);
  irtu_MoveTerm(via, dx, dy);
  for (wire_typ* w : wires) {
    // A wire without shapes has nothing to reconnect; it only loses its fixed state.
    if (!w->shape) {
      irtu_WireSetFixed(w, false);
      continue;
    }
    if (skip_simple_links && (via_shift_jumper_layer(w->shape->zlo) || via_wire_end_kind(w->shape) == 3)) continue;
    const shape_typ* s = w->shape;
    // Only a lone segment whose two points coincide is a stub. A zero-length piece in a longer
    // wire goes the other way and the wire gains a segment.
    if (!s->next && s->xpt == s->xsize && s->ypt == s->ysize) follow_with_stub(w, via, dx, dy, keep_ends);
    else connect_moved_end(w, via, ox, oy);
  }
  if (!keep_ends) {
    for (wire_typ* w : wires) {
      if (w->state() == WIRE_DELETED || !w->shape) continue;
      // With a collector the tidying is left to the caller, and a wire gathered by an earlier
      // shift is not added again.
      if (collector) {
        if (std::find(collector->begin(), collector->end(), w) == collector->end()) collector->push_back(w);
        continue;
      }
      if (!w->shape->zoned()) continue;
      // Each step reads the wire's first shape anew, as the one before may have changed the chain.
      // The collinear runs are merged a second time after the loops are out and before the notches
      // are cut.
      unspike_zoned_wires(w->shape);
      remove_wire_loops(w->shape);
      unspike_zoned_wires(w->shape);
      remove_notches_zoned(w, true);
    }
  }
  return 1;
}

int finish_via_shift_collect(term_typ* via, int32_t dx, int32_t dy, bool keep_ends,
                             std::vector<wire_typ*>* collector) {
  return finish_via_shift(via, dx, dy, keep_ends, false, collector);
}

int shift_via_with_push(term_typ* via, int32_t dx, int32_t dy, int mode) {
  // No via, a via without shapes and a zero offset all count as success with nothing moved.
  if (!via || !via->shape) return 0;
  if (dx == 0 && dy == 0) return 0;
  const int direction = get_push_direction();
  shape_typ swept;
  swept = *via->shape;
  swept.next = nullptr;
  swept.setZoned(false);
  swept.setShapeKind(RECTANGLE);
  swept.setDir(direction);
  // Only the edge ahead of the via is moved, by the signed offset: going west with dx = -40, an
  // xlo of 100 becomes 60 while xhi stays.
  switch (direction) {
    case DIR_N: swept.yhi += dy; break;
    case DIR_S: swept.ylo += dy; break;
    case DIR_E: swept.xhi += dx; break;
    case DIR_W: swept.xlo += dx; break;
    default: break;
  }
  const bool saved_via_push = push_engine_state.via_push;
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  const bool blocked = via_sweep_blocked(via, dx, dy, direction);
  if (blocked) {
    // The wiring in the way is expelled from the sweep, the via moving
    // with the push (its node is the root of kind 1).
    restore_checkpoint(checkpoint);
    // The blocked branch starts over with a new checkpoint, which then covers the expulsion and is
    // the one restored if that fails.
    checkpoint = create_checkpoint();
    push_engine_state.via_push = true;
    const int r = expel_box(mode, &swept, direction, via->shape, 1);
    // The switch is put back before the result is looked at, so a failed expulsion does not leave
    // it on.
    push_engine_state.via_push = saved_via_push;
    if (r < 0) {
      restore_checkpoint(checkpoint);
      return r;
    }
  }
  // After an expulsion the via has already travelled with the push, so moving it here as well
  // would displace it twice. Both branches therefore act only when the sweep was free.
  if (mode == 7) {
    if (!blocked) irtu_MoveTerm(via, dx, dy);
  } else if (!blocked && finish_via_shift(via, dx, dy, false, false, nullptr) == 0) {
    restore_checkpoint(checkpoint);
    return -1;
  }
  release_checkpoint(checkpoint);
  return 0;
}

int shift_via_pushing(term_typ* via, int32_t dx, int32_t dy) { return shift_via_with_push(via, dx, dy, 1); }

int auto_shift_via(term_typ* via, int32_t x, int32_t y) {
  if (!via) {
    if (trace_output_on) out_printf("## pterm NULL in auto_shift_via\n");
    return 1;
  }
  if (!via->isVia()) {
    if (trace_output_on) out_printf("## pterm not VIA in auto_shift_via\n");
    return 1;
  }
  if (via->x == x && via->y == y) return 0;
  if (via->x == x || via->y == y) return shift_via_to(via, x, y);
  // The start is kept because the via's own coordinates change after the first leg. From (0, 0) to
  // (30, 50) the first order turns at (0, 50), the second at (30, 0).
  const int32_t x0 = via->x, y0 = via->y;
  for (int order = 0; order < 2; ++order) {
    // Each leg undoes only itself when it fails. This outer checkpoint takes back a first leg that
    // succeeded before a second one that did not, so the other order starts from the original
    // place.
    ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
    const bool ok = order == 0 ? shift_via_to(via, x0, y) == 0 && shift_via_to(via, x, y) == 0
                               : shift_via_to(via, x, y0) == 0 && shift_via_to(via, x, y) == 0;
    if (ok) {
      release_checkpoint(checkpoint);
      return 0;
    }
    restore_checkpoint(checkpoint);
  }
  return 1;
}

int test_offset_push(shape_typ* via_shape, shape_typ* moving_shape, shape_typ* neighbour, int32_t dx, int32_t dy) {
  if (!via_shape || !neighbour || via_shape->objKind() != OBJ_TERM || neighbour->objKind() != OBJ_TERM) return 0;
  term_typ* via = via_shape->term();
  term_typ* other = neighbour->term();
  if (!via || !other) return 0;
  int layer = 0;
  // The shared layer is one where one terminal's span ends and the other's begins: a via on 1 to 2
  // beside a terminal on 2 to 4 gives 2. Spans that only overlap or nest, such as 1 to 4 and 2 to
  // 3, give none and the answer is 0, which via_sweep_blocked takes as a block.
  if (via->zhi == other->zlo) layer = via->zhi;
  else if (via->zlo == other->zhi) layer = via->zlo;
  if (layer == 0) return 0;
  auto displaced_clear = [&](int z) {
    for (const shape_typ* s = via->shape; s; s = s->next) {
      if (s->zlo > z || s->zhi < z) continue;
      // The test works on a displaced copy, cut from the chain and marked as not zoned, so the via
      // itself stays where it is.
      shape_typ moved;
      moved = *s;
      moved.next = nullptr;
      moved.setZoned(false);
      moved.setXYpt(s->xpt + dx, s->ypt + dy);
      moved.setXYsize(s->xsize + dx, s->ysize + dy);
      moved.set(s->xlo + dx, s->ylo + dy, s->xhi + dx, s->yhi + dy);
      if (wires_conflict(&moved, neighbour, z, z)) return false;
    }
    return true;
  };
  if (!displaced_clear(layer)) return 0;
  // Clearance at the shared end is not enough when the moving shape spans more layers: each
  // further layer it has in common with the neighbour must be clear too. Without a moving shape
  // this step is skipped.
  if (moving_shape && moving_shape->objKind() == OBJ_TERM)
    for (int z = moving_shape->zlo; z <= moving_shape->zhi; ++z)
      if (neighbour->zlo <= z && z <= neighbour->zhi && !displaced_clear(z)) return 0;
  return 1;
}

int count_conflicting_wires_at_terminal(term_typ* terminal) {
  int n = 0;
  for (wire_typ* w : via_shift_wires_at(terminal)) {
    // Hidden wires and wires without shapes are not counted, and a wire with both ends on the
    // terminal counts once.
    if (!w->shape || w->state() == WIRE_DELETED || w->state() == WIRE_HIDDEN) continue;
    if (owner_has_conflict(w)) ++n;
  }
  return n;
}
