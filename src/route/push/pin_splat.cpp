// The pin splat: the wiring round pins, vias and keepouts that a new
// segment meets is expelled across the segment, the segment with it.
#include "route/push/pin_splat.h"

#include <algorithm>

#include "checks/conflict_check.h"
#include "checks/wire_shapes.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "route/push/expel.h"
#include "route/push/push_wire.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

// Only the segment's own stretch is judged: the rest of its wire may carry
// conflicts of its own that the splat did not make and cannot mend.  The
// test is the plain one of a new route piece: the stricter same-net one
// would refuse a piece that ends short of its own pad, which no push can
// mend.
bool splat_stretch_conflicts(shape_typ* first, shape_typ* last) { return chain_has_conflict(first, last, 0); }

bool splat_segment_conflicts(shape_typ* segment) { return splat_stretch_conflicts(segment, segment); }

void zone_splat_segment(shape_typ* segment) {
  if (!segment->zoned()) irtu_ZoneAddShape(segment);
}

// A shape that stays where it is and that a wire may be bent round: a pin,
// via or pad (a free junction point moves with its wires and is none), or
// a keepout.
bool splat_obstacle(const shape_typ* s) {
  switch (s->objKind()) {
    case OBJ_TERM: {
      const term_typ* t = s->term();
      return t && !(t->node() == XYZ && !t->fixed());
    }
    case OBJ_KEEPOUT:
    case OBJ_WIRE_KEEPOUT:
      return true;
    default:
      return false;
  }
}

void dedupe_splat_obstacles(std::vector<shape_typ*>* obstacles) {
  std::vector<shape_typ*> seen;
  for (shape_typ* s : *obstacles)
    if (std::find(seen.begin(), seen.end(), s) == seen.end()) seen.push_back(s);
  *obstacles = std::move(seen);
}

// The shape before the segment in its wire's chain; none when it is first.
shape_typ* splat_split_point(wire_typ* w, shape_typ* segment) {
  shape_typ* prev = nullptr;
  for (shape_typ* s = w->shape; s && s != segment; s = s->next) prev = s;
  return prev;
}

// Every obstacle expelled on the layer of the pushing segment, across it.
// The segment is itself pushed and may be replaced by the first expel, so
// the direction is read from a loose copy taken before.
void expel_splat_obstacles(const std::vector<shape_typ*>& obstacles, const shape_typ* pushing) {
  shape_typ across;
  across = *pushing;
  across.next = nullptr;
  across.setZoned(false);
  const int layer = pushing->zlo;
  for (shape_typ* o : obstacles) {
    if (o->isDeleted()) continue;
    expel_around_shape(o, layer, layer, &across, 1);
  }
}

}  // namespace

int collect_splat_obstacles(shape_typ* segment, std::vector<shape_typ*>* obstacles, std::vector<splat_piece>* pieces) {
  std::vector<shape_typ*> near;
  collect_conflicting_shapes(segment, &near);
  if (near.empty()) {
    if (trace_output_on && !rule_regions_exist()) out_printf("## Odd: checking failed but no push shapes found\n");
    zone_splat_segment(segment);
    return 1;
  }
  const size_t before = obstacles->size();
  for (shape_typ* s : near) {
    if (s->objKind() == OBJ_WIRE) return 0;
    if (splat_obstacle(s)) obstacles->push_back(s);
  }
  if (obstacles->size() == before) return 0;
  wire_typ* w = segment->objKind() == OBJ_WIRE ? segment->wire() : nullptr;
  if (!w) return 0;
  splat_piece piece;
  piece.wire = w;
  piece.split = splat_split_point(w, segment);
  piece.temporary = irtu_create_wire(w->termFrom(), w->termTo(), w, true, 0);
  if (!piece.temporary) return 0;
  wire_shield_apply(w, piece.temporary);
  if (piece.split) irtu_remove_next_shape(piece.split);
  else irtu_RemoveFirstShapeOfWire(w);
  irtu_set_wire_first_shape(piece.temporary, segment);
  irtu_ResetWireObject(segment, piece.temporary);
  zone_splat_segment(segment);
  pieces->push_back(piece);
  return 1;
}

int rejoin_splat_wire(shape_typ* segment, wire_typ* wire, shape_typ* split) {
  if (!segment || segment->objKind() != OBJ_WIRE || !wire) return 0;
  wire_typ* temporary = segment->wire();
  if (!temporary || temporary == wire) return 0;
  shape_typ* first = temporary->shape ? temporary->shape : segment;
  shape_typ* last = first;
  while (last->next) last = last->next;
  irtu_set_wire_first_shape(temporary, nullptr);
  irtu_delete_wire(temporary, nullptr, true, true, 0);
  shape_typ* tail = split ? split->next : wire->shape;
  if (split) irtu_set_next_shape(split, first, false, false);
  else irtu_set_wire_first_shape(wire, first);
  for (shape_typ* s = first; s; s = s->next) {
    if (s->p_object != wire || s->objKind() != OBJ_WIRE) irtu_ResetWireObject(s, wire);
    if (s == last) break;
  }
  irtu_set_next_shape(last, tail, false, false);
  return splat_stretch_conflicts(first, last) ? 0 : 1;
}

int pin_splat(shape_typ* segment) {
  if (!segment || segment->objKind() != OBJ_WIRE || !segment->isPath()) return 0;
  if (!splat_segment_conflicts(segment)) {
    zone_splat_segment(segment);
    return 1;
  }
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  irtu_PrintMessage("pin splat start");
  std::vector<shape_typ*> obstacles;
  std::vector<splat_piece> pieces;
  bool ok = collect_splat_obstacles(segment, &obstacles, &pieces) == 1;
  shape_typ* rejoined = segment;
  if (ok && !pieces.empty()) {
    dedupe_splat_obstacles(&obstacles);
    expel_splat_obstacles(obstacles, segment);
    const splat_piece& p = pieces.front();
    rejoined = p.temporary->shape;
    ok = rejoined && rejoin_splat_wire(rejoined, p.wire, p.split) == 1;
  }
  if (!ok) {
    restore_checkpoint(checkpoint);
    return 0;
  }
  unspike_zoned_wires(rejoined);
  irtu_PrintMessage("pin splat end");
  release_checkpoint(checkpoint);
  return 1;
}

int try_pin_splat(shape_typ* segment) {
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  const int mode = undo_graphics_mode;
  undo_graphics_mode = 0;
  const int r = pin_splat(segment);
  undo_graphics_mode = mode;
  if (r == 1) {
    undo_to_checkpoint_and_restore(checkpoint, mode);
    release_checkpoint(checkpoint);
  } else {
    restore_checkpoint(checkpoint);
  }
  return r;
}

int pin_splat_multiple(const std::vector<shape_typ*>& segments) {
  if (segments.empty()) return 0;
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  irtu_PrintMessage("pin splat (multiple) start");
  std::vector<shape_typ*> obstacles;
  std::vector<splat_piece> pieces;
  bool ok = true;
  for (shape_typ* s : segments) {
    if (!s || s->objKind() != OBJ_WIRE || !s->isPath()) {
      ok = false;
      break;
    }
    if (!splat_segment_conflicts(s)) {
      zone_splat_segment(s);
      continue;
    }
    if (collect_splat_obstacles(s, &obstacles, &pieces) != 1) {
      ok = false;
      break;
    }
  }
  std::vector<shape_typ*> rejoined;
  if (ok && !pieces.empty()) {
    dedupe_splat_obstacles(&obstacles);
    expel_splat_obstacles(obstacles, segments.back());
    for (const splat_piece& p : pieces) {
      shape_typ* first = p.temporary->shape;
      if (!first || rejoin_splat_wire(first, p.wire, p.split) != 1) {
        ok = false;
        break;
      }
      rejoined.push_back(first);
    }
  }
  if (!ok) {
    restore_checkpoint(checkpoint);
    return 0;
  }
  for (shape_typ* s : rejoined) unspike_zoned_wires(s);
  irtu_PrintMessage("pin splat (multiple) end");
  release_checkpoint(checkpoint);
  return 1;
}
