// Push-around operations over the level push.
#include "route/push/push_around.h"

#include <algorithm>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/push_debug_hooks.h"
#include "rules/largest_clearance.h"
#include "database/net.h"
#include "database/routing/push_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/push/expel.h"
#include "route/push/level_push.h"
#include "route/push/push_services.h"
#include "database/route_control.h"
#include "runtime/links.h"

namespace {

// A RECTANGLE copy of the shape's box on the layers, owned as the shape is.
void rectangle_copy(shape_typ* out, const shape_typ* s, int zlo, int zhi) {
  *out = *s;
  out->next = nullptr;
  out->setZoned(false);
  out->setShapeKind(RECTANGLE);
  out->setDir(DIR_N);
  out->setLayers(zlo, zhi);
}

// The sides opposite to the orthogonal wires that leave the terminal from
// its location: north 1, south 2, east 4, west 8.
int exit_bits(const term_typ* t) {
  // For each live wire the bits look only at the shape at the terminal's end: the first one when
  // the wire starts here, otherwise the last.
  int bits = 0;
  for (const link_typ* l = t->wireLinks(); l; l = l->next) {
    const wire_typ* w = static_cast<const wire_typ*>(l->item);
    if (!w || !w->shape || w->state() == WIRE_DELETED) continue;
    const shape_typ* s = w->from == t ? w->shape : w->lastShape();
    if (!s) continue;
    // A shape's direction runs from its start to its end, so one that ends at the terminal is
    // reversed to point away from it. A segment drawn east into the terminal becomes west and sets
    // bit 4. Diagonal exits set no bit.
    const bool at_start = s->xpt == t->x && s->ypt == t->y;
    int d = s->dir();
    if (!at_start) d = dir_reverse(d);
    switch (d) {
      case DIR_S: bits |= 1; break;
      case DIR_N: bits |= 2; break;
      case DIR_W: bits |= 4; break;
      case DIR_E: bits |= 8; break;
      default: break;
    }
  }
  return bits;
}

bool horizontal(const shape_typ* s) { return s->dir() == DIR_E || s->dir() == DIR_W; }
bool vertical(const shape_typ* s) { return s->dir() == DIR_N || s->dir() == DIR_S; }

}  // namespace

// One box spans all the shape's layers, so this is a single push. A failed push (negative) and one
// that moved nothing both come back as 0.
int level_push_shape(shape_typ* shape, int direction) {
  if (!shape) return 0;
  shape_typ box;
  rectangle_copy(&box, shape, shape->zlo, shape->zhi);
  box.setObjKind(OBJ_WIRE);
  level_set_net(shape->canHaveNet() ? shape->getNet() : nullptr);
  return level_push_rectangle(&box, direction, shape) > 0 ? 1 : 0;
}

// Pushes layer by layer with a fresh box each time. A failure is remembered but does not stop the
// remaining directions and layers, so -1 can still mean that some wiring was moved.
int push_around_shape(shape_typ* shape, int first, int last, int only) {
  if (!shape) return 0;
  int lo = shape->zlo, hi = shape->zhi;
  // A shape on layers 1 to 4 asked for 2 to 3 is pushed on 2 and 3. With first 0 the last layer is
  // ignored too; a range that misses the shape returns 0, not a failure.
  if (first != 0) lo = std::max(lo, first), hi = std::min(hi, last);
  if (lo > hi) return 0;
  int result = 0;
  for (int d = DIR_N; d <= DIR_W; ++d) {
    if (only != 0 && d != only) continue;
    for (int z = lo; z <= hi; ++z) {
      shape_typ box;
      rectangle_copy(&box, shape, z, z);
      if (level_push_rectangle(&box, d, shape) < 0) result = -1;
    }
  }
  return result;
}

shape_typ* merge_terminal_shapes_by_layer(const term_typ* t) {
  shape_typ* head = nullptr;
  shape_typ** tail = &head;
  if (!t) return nullptr;
  // These start values cross over, so a terminal without shapes skips the layer loop and yields an
  // empty chain.
  int lo = 255, hi = 0;
  for (const shape_typ* s = t->shape; s; s = s->next) lo = std::min<int>(lo, s->zlo), hi = std::max<int>(hi, s->zhi);
  for (int z = lo; z <= hi; ++z) {
    shape_typ* merged = nullptr;
    for (const shape_typ* s = t->shape; s; s = s->next) {
      // A shape that spans several layers contributes to each of them. With one shape on layers 1
      // to 2 at x 0..10 and another on layer 2 at x 8..20, layer 1 gets 0..10 and layer 2 gets
      // 0..20.
      if (s->zlo > z || s->zhi < z) continue;
      if (!merged) {
        merged = new shape_typ();
        *merged = *s;
        merged->next = nullptr;
        merged->setZoned(false);
        merged->setLayer(z);
      } else {
        merged->set(std::min(merged->xlo, s->xlo), std::min(merged->ylo, s->ylo), std::max(merged->xhi, s->xhi),
                    std::max(merged->yhi, s->yhi));
      }
    }
    if (merged) {
      *tail = merged;
      tail = &merged->next;
    }
  }
  return head;
}

// Either hands the whole job to the expel or runs directional level pushes per shape and layer.
// The push settings travel through the shared level push state, so they are set before the pushes
// and reset before returning.
int push_around_terminal(term_typ* t, int type, int first, int last) {
  if (!t) return -1;
  // A terminal of many layered shapes that is no pin, pad or via (a
  // keepout, a metal area) is too large a push to try.
  if (!t->isPinOrSmd() && !t->isVia()) {
    int layered = 0;
    for (const shape_typ* s = t->shape; s; s = s->next)
      if (s->zlo > 0) ++layered;
    // Exactly 20 layered shapes are still tried; the 21st makes it give up before anything is
    // moved.
    if (layered > 20) return -1;
  }
  // A round pad that wires may leave at any angle is cleared by the expel,
  // which goes round it on every side, rather than by pushes along the
  // four axes.
  bool round = false;
  for (const shape_typ* s = t->shape; s && !round; s = s->next) round = s->shapeKind() == CIRCLE;
  if (terminal_under_expel(t) || (route_control.route_diagonal != 0 && type == 1 && round)) {
    // The earlier flag is kept so that a call made while the terminal is already under expel
    // leaves the mark standing for its caller.
    const bool was = terminal_under_expel(t);
    set_terminal_under_expel(t, true);
    const int pushed = expel_terminal_twice(t, first, last);
    if (!was) set_terminal_under_expel(t, false);
    return pushed;
  }
  level_push_context& c = level_push_state;
  c.cleanup = true;
  c.pushing_net = t->net();
  // Only type 1 reads the exits. For the other types the bits stay 0, which gives half boxes on
  // all four sides and no whole ones.
  const int bits = type == 1 ? exit_bits(t) : 0;
  int result = 0;
  bool failed = false;
  auto push = [&](const shape_typ* s, int z, int d, bool whole) {
    shape_typ box;
    rectangle_copy(&box, s, z, z);
    c.whole_box = whole;
    c.pushed_terminal = whole ? nullptr : t;
    const int r = level_push_rectangle(&box, d, const_cast<shape_typ*>(s));
    if (r > 0) ++result;
    // Only type 3 turns a failed push into a failure of the operation. The loops then stop at
    // their next test, though pushes left on the current layer still run.
    if (r < 0 && type == 3) failed = true;
  };
  // A via of many shapes is pushed through one merged shape per layer.
  shape_typ* merged = t->isVia() && has_many_shapes(t) ? merge_terminal_shapes_by_layer(t) : nullptr;
  for (shape_typ* s = merged ? merged : t->shape; s && !failed; s = s->next) {
    int lo = s->zlo, hi = s->zhi;
    if (first > 0) lo = std::max(lo, first), hi = std::min(hi, last);
    for (int z = lo; z <= hi && !failed; ++z) {
      // Phase one: half boxes beyond the terminal's centre.
      if (!(bits & 3)) push(s, z, DIR_N, false), push(s, z, DIR_S, false);
      // Bits 4 and 8 are the horizontal exits, 1 and 2 the vertical ones. With a single wire
      // leaving west the bits are 4: half boxes go north and south, the sideways half boxes are
      // skipped, and whole boxes then go east first and west second.
      if (bits & 12) {
        if (type == 2) continue;
      } else {
        push(s, z, DIR_E, false), push(s, z, DIR_W, false);
        if (type == 2) continue;
      }
      // Phase two: whole boxes, along the exits.
      if (bits & 1) push(s, z, DIR_N, true), push(s, z, DIR_S, true);
      else if (bits & 2) push(s, z, DIR_S, true), push(s, z, DIR_N, true);
      if (bits & 4) push(s, z, DIR_E, true), push(s, z, DIR_W, true);
      else if (bits & 8) push(s, z, DIR_W, true), push(s, z, DIR_E, true);
    }
  }
  free_push_shapes(merged);
  c.whole_box = false;
  c.pushed_terminal = nullptr;
  c.cleanup = false;
  return failed ? -1 : result;
}

int push_near_pins(wire_typ* wire, int kinds) {
  if (!wire || !wire->shape) return 0;
  // The terminals first, each once: the pushes rebuild the wire's chain.
  std::vector<term_typ*> near;
  for (shape_typ* s = wire->shape; s; s = s->next) {
    for (int z = s->zlo; z <= s->zhi; ++z) {
      ZoneSearch* zs = zone_search_around_box(s, conflict_search_box(s), z, 0, OBJ_TERM);
      while (shape_typ* r = zone_search_next(zs)) {
        term_typ* t = r->term();
        // The search box only finds candidates; the conflict test narrows them to shapes really
        // too near the wire. Fixed terminal shapes are passed over.
        if (!t || r->isDeleted() || r->isFixedTermShape() || !wires_conflict(s, r, z, z)) continue;
        const bool wanted = (t->node() == PIN && (kinds & kNearPins)) || (t->node() == SMD && (kinds & kNearSmdPads)) ||
                            (t->isVia() && (kinds & kNearVias));
        if (wanted && std::find(near.begin(), near.end(), t) == near.end()) near.push_back(t);
      }
      zs->release();
    }
  }
  level_push_context& c = level_push_state;
  c.cleanup = true;
  c.strict = true;
  int result = 0;
  for (term_typ* t : near) {
    c.pushing_net = t->net();
    for (shape_typ* s = t->shape; s; s = s->next) {
      for (int z = s->zlo; z <= s->zhi; ++z) {
        // The sides on which wire segments lie beside the shape.
        int sides = 0;
        ZoneSearch* zs = zone_search_around_box(s, conflict_search_box(s), z, 0, OBJ_WIRE);
        while (shape_typ* w = zone_search_next(zs)) {
          if (w->isDeleted() || !w->isPath() || w->getNet() == t->net() || !wires_conflict(s, w, z, z)) continue;
          // The sum is taken in 64 bits because two large 32-bit coordinates could overflow it.
          const int64_t cx = (static_cast<int64_t>(s->xlo) + s->xhi) / 2, cy = (static_cast<int64_t>(s->ylo) + s->yhi) / 2;
          // A segment counts only where its span reaches over the shape, so one lying off a corner
          // sets no side. For a pad at y 0..10 the centre is 5: a horizontal wire at y 12 sets bit
          // 1, one at y 3 sets bit 2.
          if (horizontal(w) && w->xhi >= s->xlo && w->xlo <= s->xhi) sides |= cy < w->ypt ? 1 : 2;
          if (vertical(w) && w->yhi >= s->ylo && w->ylo <= s->yhi) sides |= cx < w->xpt ? 4 : 8;
        }
        // All sides are known and the search is closed before the first push, since the pushes
        // change the wiring being searched.
        zs->release();
        for (int d = DIR_N; d <= DIR_W; ++d) {
          // Bit d - 1 stands for direction d, which relies on the directions being numbered from 1
          // in the order north, south, east, west.
          if (!(sides & (1 << (d - 1)))) continue;
          shape_typ box;
          rectangle_copy(&box, s, z, z);
          c.pushed_terminal = t;
          if (level_push_rectangle(&box, d, s) > 0) ++result;
          c.pushed_terminal = nullptr;
        }
      }
    }
  }
  c.strict = false;
  c.cleanup = false;
  return result;
}

int push_segment_pair(shape_typ* a, shape_typ* b, int mode) {
  if (!a || !b || !a->zoned() || !b->zoned()) return 0;
  const bool h = horizontal(a);
  if (h != horizontal(b) || (!h && (!vertical(a) || !vertical(b)))) return 0;
  // The lower (or left) segment first; the modes follow a swap.
  shape_typ* lower = a;
  shape_typ* upper = b;
  const bool swap = h ? b->ypt < a->ypt : b->xpt < a->xpt;
  if (swap) {
    std::swap(lower, upper);
    // Modes 1 and 2 name a push by argument order, so they trade places with the segments; mode 3
    // tries both and needs no change.
    if (mode == 1 || mode == 2) mode = 3 - mode;
  }
  // The overlap of the two along their direction.
  const int32_t lo = h ? std::max(std::min(a->xpt, a->xsize), std::min(b->xpt, b->xsize))
                       : std::max(std::min(a->ypt, a->ysize), std::min(b->ypt, b->ysize));
  // Segments at x 0..100 and 60..200 overlap on 60..100. Segments whose ends merely line up give
  // lo equal to hi and are still pushed.
  const int32_t hi = h ? std::min(std::max(a->xpt, a->xsize), std::max(b->xpt, b->xsize))
                       : std::min(std::max(a->ypt, a->ysize), std::max(b->ypt, b->ysize));
  if (lo > hi) return 0;
  auto push_from = [&](shape_typ* from, int d) {
    shape_typ box;
    rectangle_copy(&box, from, from->zlo, from->zhi);
    box.setObjKind(OBJ_WIRE);
    // The box keeps the segment's width but is cut to the overlap, so wiring beside the rest of
    // the segment is not pushed by it.
    if (h) box.xlo = lo, box.xhi = hi;
    else box.ylo = lo, box.yhi = hi;
    level_set_net(from->getNet());
    return level_push_rectangle(&box, d, from);
  };
  if (mode & 1) {
    const int r = push_from(lower, h ? DIR_N : DIR_E);
    // Only a failed push falls through to the opposite one; a push that found nothing to move
    // settles the pair with 0, even in mode 3.
    if (r >= 0) return r > 0 ? 1 : 0;
  }
  // The first push may have altered the upper segment before failing, so its zoning is checked
  // again.
  if ((mode & 2) && upper->zoned()) {
    const int r = push_from(upper, h ? DIR_S : DIR_W);
    if (r >= 0) return r > 0 ? 1 : 0;
  }
  return 0;
}

int push_segment_pairs(shape_typ* seg, int mode) {
  if (!seg || !seg->zoned() || !seg->isPath() || seg->dir() > DIR_W) return 0;
  wire_typ* own = seg->objKind() == OBJ_WIRE ? seg->wire() : nullptr;
  level_push_state.origin_box = seg;
  // A pair push can destroy shapes gathered below. Recording deletions while this scope lives lets
  // each saved pointer be checked against its mark before it is used.
  const deletion_recording_scope recording;
  const deletion_record& destroyed = push_deletions();
  std::vector<std::pair<shape_typ*, uint32_t>> next_to;
  const int32_t reach = design_largest_clearance() + seg->diameter;
  ZoneSearch* z = zone_search_begin(seg->xlo - reach, seg->ylo - reach, seg->xhi + reach, seg->yhi + reach, seg->zlo,
                                    seg->zhi, 0, OBJ_WIRE, false, route_zone_index());
  // Neighbours are collected before any push because pushing changes the zones under the search.
  while (shape_typ* s = zone_search_next(z))
    if (s != seg && s->objKind() == OBJ_WIRE) next_to.emplace_back(s, destroyed.mark(s));
  z->release();
  const uint32_t seg_mark = destroyed.mark(seg);
  int count = 0;
  for (const auto& [s, mark] : next_to) {
    if (destroyed.gone(s, mark) || destroyed.gone(seg, seg_mark)) break;
    // The segment may survive a push yet be taken out of the zones or end up in another wire; the
    // remaining neighbours then no longer concern it.
    if (!seg->zoned() || (own && seg->wire() != own)) break;
    if (!s->zoned() || s->wire() == own || !s->isPath()) continue;
    if (horizontal(s) != horizontal(seg) || s->dir() > DIR_W) continue;
    count += push_segment_pair(seg, s, mode);
  }
  return count;
}

int push_along_wire(wire_typ* wire, int mode) {
  if (!wire) return 0;
  level_push_context& c = level_push_state;
  c.cleanup = c.strict = true;
  int count = 0;
  for (shape_typ* s = wire->shape; s;) {
    shape_typ* after = s->next;
    if (push_segment_pairs(s, mode) > 0) {
      ++count;
      bool still = false;
      // The push may have rebuilt the chain, so the saved successor is looked up by address alone
      // and never read unless it is still there. When it is gone the walk ends early with the
      // count so far.
      for (shape_typ* q = wire->shape; q && !still; q = q->next) still = q == after;
      if (!still) break;
    }
    s = after;
  }
  c.cleanup = c.strict = false;
  return count;
}

// The checker's debugging hook pushes round a terminal through this.
void install_push_debug_hooks() {
  // Layers 0, 0 put no limit on the push, so each shape is pushed on all its layers.
  push_debug_hook_table.push_terminal = [](term_typ* t, int type) { return push_around_terminal(t, type, 0, 0); };
}
