/*
 * Builds conflict markers and keeps them in a running list chained through their shapes. A pair is
 * reported through add_conflict_marker or its polygon variant, which work out layers and box, drop
 * suppressed and repeated pairs, then create the marker and enter it in the zone index. The
 * running list becomes the design's list by adoption or by being put in front of it, recorded for
 * undo while recording is active. The clearance is read from check_clearance(), so it must still
 * be that of the pair being marked.
 */
#include "checks/conflict_markers.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "checks/check_state.h"
#include "checks/check_types.h"
#include "checks/checks.h"
#include "checks/conflict_pair.h"
#include "database/design.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "checks/conflict_lookup.h"
#include "database/zones/zone.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {
// The list being built. These pointers do not own the markers, and the same chain may also be the
// design's list.
conflict_marker* running_head = nullptr;
conflict_marker* running_tail = nullptr;
// These two counts are not reset, so the ten notes of each sort are a limit for the whole run of
// the program.
int netless_wire_notes = 0;
int netless_via_notes = 0;

shape_typ* last_in_chain(shape_typ* s) {
  while (s && s->next) s = s->next;
  return s;
}

bool is_wiring_polygon(const shape_typ* s) {
  return s && s->objKind() == OBJ_TERM && s->p_object && s->term()->isWiringPolygon();
}

bool diagonal_path(const shape_typ* s) { return s->shapeKind() == PATH && s->dir() > DIR_W; }
bool non_term_path(const shape_typ* s) { return s->shapeKind() == PATH && s->objKind() != OBJ_TERM; }

void order_box(box_typ& b) {
  if (b.xlo > b.xhi) std::swap(b.xlo, b.xhi);
  if (b.ylo > b.yhi) std::swap(b.ylo, b.yhi);
}

// Works on a box whose corners may still be reversed, because the marker functions clip before
// they order.
void clip_to_design(box_typ& b) {
  b.xlo = std::max(b.xlo, design_bounds.xlo);
  b.ylo = std::max(b.ylo, design_bounds.ylo);
  b.xhi = std::min(b.xhi, design_bounds.xhi);
  b.yhi = std::min(b.yhi, design_bounds.yhi);
}

// Halves each bound before adding, so two large coordinates of one sign do not overflow. The
// result may be off by one from the true middle: 2 and 3 give 2 + 1 = 3. The marker look-up allows
// 2 units, which covers this.
int32_t half_sum_centre(int32_t lo, int32_t hi) { return ((hi + 1) >> 1) + (lo >> 1); }

}  // namespace

conflict_marker* first_conflict_marker() {
  return design_conflict_markers ? static_cast<conflict_marker*>(design_conflict_markers) : nullptr;
}
conflict_marker* running_markers_head() { return running_head; }
conflict_marker* running_markers_tail() { return running_tail; }

conflict_marker* new_conflict_marker(int dir, int32_t clearance, int zlo, int zhi, int32_t xlo, int32_t ylo,
                                     int32_t xhi, int32_t yhi, shape_typ* a, shape_typ* b) {
  auto* m = new conflict_marker;
  m->shape.setDir(dir);
  m->shape.diameter = clearance;
  m->shape.setLayers(zlo, zhi);
  m->shape.set(xlo, ylo, xhi, yhi);
  m->shape.setCentreFromBox();
  m->shape.setObject(m);
  m->object1 = a;
  m->object2 = b;
  if (!running_head) {
    running_head = m;
  } else if (running_tail) {
    // The link is made through the tail, so once the list has been adopted a new marker joins the
    // design's list too.
    running_tail->shape.next = &m->shape;
  } else {
    // With a head but no tail the end is found by walking the chain.
    last_in_chain(&running_head->shape)->next = &m->shape;
  }
  running_tail = m;
  return m;
}

// Only forgets the list; no marker is deleted and the links between them stay.
void clear_conflict_marker_list() {
  running_head = nullptr;
  running_tail = nullptr;
}

void forget_running_markers_of(const penalty_marker* old_head) {
  // Only the head is compared: an adopted list has the same head as the design's. Keeping it after
  // those markers are gone would leave the tail pointing at freed memory.
  if (running_head && static_cast<const penalty_marker*>(running_head) == old_head) clear_conflict_marker_list();
}

// Recorded, so that undo leaves the list as it was and never names a marker
// it took away.
void adopt_running_markers() {
  // Afterwards both heads name one chain. An empty running list leaves the design without markers.
  if (ZORUndo_recording_active) irtu_SetGlobalShapePtr(&design_conflict_markers, running_head);
  else design_conflict_markers = running_head;
}

void prepend_running_markers() {
  if (!running_head) return;
  shape_typ* last = last_in_chain(&running_head->shape);
  shape_typ* old = design_conflict_markers ? &design_conflict_markers->shape : nullptr;
  if (ZORUndo_recording_active) {
    // The old list is hooked on behind the last running marker before the head moves, so no marker
    // drops out of reach.
    irtu_link_shapes(last, old);
    irtu_SetGlobalShapePtr(&design_conflict_markers, running_head);
  } else {
    last->next = old;
    design_conflict_markers = running_head;
  }
}

void remove_all_conflict_markers() {
  shape_typ* head = design_conflict_markers ? &design_conflict_markers->shape : nullptr;
  if (head) {
    if (ZORUndo_recording_active) {
      // The list head is recorded while its marker still lives: undo makes
      // the markers again first and then finds the head by its id.
      irtu_SetGlobalShapePtr(&design_conflict_markers, nullptr);
      for (shape_typ* s = head; s;) {
        // Read before the deletion, since the shape's link cannot be used afterwards.
        shape_typ* next = s->next;
        // Each marker's link is recorded before it goes: undo makes a
        // marker again without its link.
        if (next) irtu_set_next_shape(s, nullptr, false, false);
        irtu_DeleteGPathShape(s, true, 0);
        s = next;
      }
    } else {
      delete_shape_chain(head, true);
    }
  }
  design_conflict_markers = nullptr;
  // The running list may be the chain just deleted, so it must be forgotten as well.
  clear_conflict_marker_list();
}

int count_conflict_markers() {
  int n = 0;
  for (shape_typ* s = design_conflict_markers ? &design_conflict_markers->shape : nullptr; s; s = s->next) ++n;
  return n;
}

// -- predicates -------------------------------------------------------------------------------

bool shape_is_fixed(const shape_typ* s) {
  // Decides in order of kind: keepouts are fixed at once, wires and terminals depend on their own
  // mark, their net and the active check types, and other kinds are not fixed.
  const int k = s->objKind();
  if (k == OBJ_KEEPOUT || k == OBJ_VIA_KEEPOUT || k == OBJ_WIRE_KEEPOUT || k == OBJ_PLACE_KEEPOUT) return true;
  const bool protected_check = check_type_on(check_bit::kProtected);
  if (k == OBJ_WIRE) {
    const wire_typ* w = s->wire();
    if (!w) return false;
    // A fixed wire stays fixed whatever marks a walk leaves in its kind word:
    // the subnet numbering marks the wire that closes a loop with the bit that
    // also stands for released fixed shapes, and a clean pass would otherwise
    // turn a designer's loop of fixed wiring into checked copper that the same
    // board, read back, no longer checks.
    if (w->fixed() && !protected_check) return true;
    // Reached by a wire without the fixed mark, or by a fixed one while protected wiring is
    // checked. The net's flag alone then decides, so a wire of a fixed net stays fixed even under
    // that check.
    if (const net_typ* n = w->net()) return (n->flags & net_flags::kFixed) != 0;
    if (view_engr && netless_wire_notes < 10) {
      ++netless_wire_notes;
      out_printf("## wire without a net\n");
    }
    // Without a net there is nothing to test against, so the wire counts as fixed.
    return true;
  }
  if (k != OBJ_TERM) return false;
  const term_typ* t = s->term();
  if (!t) return false;
  // While polygons are checked against wires, a wiring polygon answers by its own mark and its net
  // is not asked.
  if (check_type_on(check_bit::kPolygonWire) && is_wiring_polygon(s)) return t->fixed() && !protected_check;
  // Pins count as fixed until pin checking is switched on.
  if (!t->isVia() && !check_type_on(check_bit::kPin)) return true;
  const net_typ* n = t->net();
  const bool dummy = n && n->name && std::string_view(n->name) == "dummy_diffpair_net";
  // The protected check releases fixed vias only, and not those of the dummy net; other fixed
  // terminals stay fixed.
  if (t->fixed() && !(t->ttype & term_type::kSecondChain) && (!t->isVia() || !protected_check || dummy)) return true;
  if (n) return (n->flags & net_flags::kFixed) != 0;
  if (view_engr && netless_via_notes < 10) {
    ++netless_via_notes;
    out_printf("## via without a net %d %d\n", t->x, t->y);
  }
  return true;
}

// True when a wiring polygon meets something fixed or another wiring polygon. A polygon against
// movable wiring gives false.
bool conflict_involves_polygon(const shape_typ* a, const shape_typ* b) {
  return (is_wiring_polygon(a) && (shape_is_fixed(b) || is_wiring_polygon(b))) ||
         (is_wiring_polygon(b) && (shape_is_fixed(a) || is_wiring_polygon(a)));
}

// Keeps a pair of terminals on different layers from being marked once for every layer and order
// in which it is met. A pair on a single layer is never suppressed here.
bool via_pair_marker_suppressed(const shape_typ* a, const shape_typ* b, int low, int high, int layer) {
  if (is_ic_mode() || low == high || a->objKind() != OBJ_TERM || b->objKind() != OBJ_TERM) return false;
  const term_typ* ta = a->term();
  const term_typ* tb = b->term();
  if (!ta || !tb) return false;
  // Of the two orders only the one with the lower terminal first goes on.
  if (ta->zlo > tb->zhi) return true;
  int g1 = high, g2 = high;
  // The two layers that face each other across the gap: for terminals on 1 to 2 and 4 to 5 they
  // are 2 and 4.
  if (tb->zlo > ta->zhi) g1 = ta->zhi, g2 = tb->zlo;
  if (b->zlo > g2) return true;
  if (!ta->isVia() || !tb->isVia()) return false;
  // Two vias are marked only from the lower via's top layer. With 1 to 2 and 4 to 5, layer 2 goes
  // on and layer 1 is dropped. Vias whose layers overlap have g1 equal to high, so they are always
  // dropped here.
  if (layer == high || layer != g1) return true;
  if (a->shapeKind() == CIRCLE || a->shapeKind() == RECTANGLE) {
    // A pad of the same kind and size higher up in the lower via also suppresses the marker.
    for (const shape_typ* p = ta->p_pads ? ta->p_pads->shapes : nullptr; p; p = p->next)
      if (p->shapeKind() == a->shapeKind() && p->zlo > a->zlo && p->xhi - p->xlo == a->xhi - a->xlo &&
          p->yhi - p->ylo == a->yhi - a->ylo)
        return true;
  }
  return false;
}

// Follows the line through the two points, also beyond its ends, and cuts the fraction off: from
// (0,0) to (10,20), y = 5 gives 2.5, stored as 2. A horizontal line has no single answer and gives
// 0.
void x_at_y(int32_t* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t y) {
  if (y2 == y1) {
    *out = 0;
    return;
  }
  *out = static_cast<int32_t>(x1 + static_cast<double>(x2 - x1) / (y2 - y1) * (static_cast<double>(y) - y1));
}

void y_at_x(int32_t* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x) {
  if (x2 == x1) {
    *out = 0;
    return;
  }
  *out = static_cast<int32_t>(y1 + static_cast<double>(y2 - y1) / (x2 - x1) * (static_cast<double>(x) - x1));
}

// For boxes that lie apart the result is reversed and spans the gap: 0 to 10 and 14 to 20 give low
// 14, high 10. Callers must order it before using it as a box.
void box_overlap(const box_typ& a, const box_typ& b, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  *xlo = std::max(a.xlo, b.xlo);
  *ylo = std::max(a.ylo, b.ylo);
  *xhi = std::min(a.xhi, b.xhi);
  *yhi = std::min(a.yhi, b.yhi);
}

// The upper four bits count conflicts and stop at 15, so the count cannot spill out of the byte.
// The low bits remember the sorts met: 0x21 with a crossover becomes 0x33, count 3 with both
// sorts.
void count_shape_conflict(shape_typ* s, bool crossover) {
  int count = s->check_marks >> 4;
  if (count < 15) ++count;
  s->setCheckMarks(static_cast<uint8_t>((count << 4) | (s->check_marks & 0x0f) | (crossover ? 2 : 1)));
}

// -- making markers ----------------------------------------------------------------------------

namespace {

// The layer range of a marker: the layer, stretched to b's range when b
// lies above or below it.
void marker_layers(const shape_typ* b, int layer, int* low, int* high) {
  if (layer >= b->zlo && layer <= b->zhi) *low = *high = layer;
  else if (b->zlo > layer) *low = layer, *high = b->zlo;
  else *low = b->zhi, *high = layer;
}

// The box of a crossover between a diagonal path and another shape.
bool crossing_box(const shape_typ* a, const shape_typ* b, box_typ& box) {
  // Exactly one of the two must be a diagonal path; otherwise the caller falls back to the plain
  // overlap.
  const shape_typ* d = diagonal_path(a) && !diagonal_path(b) ? a : diagonal_path(b) && !diagonal_path(a) ? b : nullptr;
  if (!d) return false;
  const shape_typ* o = d == a ? b : a;
  const int32_t w = d->diameter;
  if (o->dir() == DIR_N || o->dir() == DIR_S) {
    int32_t y;
    // The point where the diagonal meets the other's centre line, widened by the full diameter
    // each way. A diagonal from (0,0) to (100,100) of diameter 10 crossing a vertical at x = 40
    // gives y from 30 to 50.
    y_at_x(&y, d->xpt, d->ypt, d->xsize, d->ysize, o->xpt);
    box.set(o->xlo, y - w, o->xhi, y + w);
  } else {
    int32_t x;
    x_at_y(&x, d->xpt, d->ypt, d->xsize, d->ysize, o->ypt);
    box.set(x - w, o->ylo, x + w, o->yhi);
  }
  return true;
}

bool testpoint_shape(const shape_typ* s) {
  return s->objKind() == OBJ_TERM && s->p_object && term_is_testpoint(s->term());
}

void testpoint_box(const shape_typ* a, const shape_typ* b, box_typ& box) {
  const term_typ* ta = a->term();
  const term_typ* tb = b->term();
  box.set(std::min(ta->x, tb->x), std::min(ta->y, tb->y), std::max(ta->x, tb->x), std::max(ta->y, tb->y));
  // Centres in line would give a box of no width on this axis, so the extents' overlap is used
  // instead.
  if (ta->x == tb->x) box.xlo = std::max(a->xlo, b->xlo), box.xhi = std::min(a->xhi, b->xhi);
  if (ta->y == tb->y) box.ylo = std::max(a->ylo, b->ylo), box.yhi = std::min(a->yhi, b->yhi);
}

// The same two paths already marked with this box.  The marker found must
// be of these two paths: two other pairs can have the same box, and a
// conflict must not go unmarked because of that.
bool marked_before(const shape_typ* a, const shape_typ* b, const box_typ& box, int low, int high) {
  if (a->shapeKind() != PATH || b->shapeKind() != PATH) return false;
  shape_typ* found = nullptr;
  // The centre is computed as add_conflict_marker computes its own, so an equal box is found
  // within the look-up's tolerance.
  if (!find_conflict_marker_at(half_sum_centre(box.xlo, box.xhi), half_sum_centre(box.ylo, box.yhi), low, high,
                               &found, a, b))
    return false;
  return found && found->sameBox(box);
}

void finish_marker(conflict_marker* m, const shape_typ* a, const shape_typ* b, bool crossover, uint32_t flags) {
  uint8_t byte = crossover ? 1 : 0;
  if (non_term_path(a)) byte |= 2;
  if (non_term_path(b)) byte |= 4;
  // Replaces the path bits instead of adding to them: a pair that is fixed on both sides carries 8
  // alone.
  if (shape_is_fixed(a) && shape_is_fixed(b)) byte = 8;
  m->shape.check_marks = byte;
  m->rule_flags |= flags;
  m->details |= check_state.via_test_details;
  // The details belong to this one marker; left standing, they would pass to the next one too.
  check_state.via_test_details = 0;
  zone_add_shape(&m->shape);
}

}  // namespace

// Returns false when the pair is suppressed or already marked, and then no marker is made. The box
// is the overlap or gap, grown by the clearance.
bool add_conflict_marker(shape_typ* a, shape_typ* b, int layer, bool crossover, uint32_t flags) {
  int low, high;
  marker_layers(b, layer, &low, &high);
  if (via_pair_marker_suppressed(a, b, low, high, layer)) return false;
  int32_t m = check_clearance();
  box_typ box;
  if (!crossover) {
    box_overlap(*a, *b, &box.xlo, &box.ylo, &box.xhi, &box.yhi);
    const int ka = a->objKind(), kb = b->objKind();
    // Here the margin is 1 instead of the clearance; the marker still stores the clearance itself.
    if ((ka == OBJ_COMPONENT && kb == OBJ_TERM) || (kb == OBJ_COMPONENT && ka == OBJ_TERM)) m = 1;
    if (testpoint_shape(a) && testpoint_shape(b)) {
      m = 0;
      testpoint_box(a, b, box);
    }
  } else if (!crossing_box(a, b, box)) {
    box_overlap(*a, *b, &box.xlo, &box.ylo, &box.xhi, &box.yhi);
  }
  // Growing by the clearance usually turns a gap box the right way round: low 14, high 10 with
  // clearance 5 become 9 and 15. With a margin of 1 they become 13 and 11, which order_box then
  // swaps.
  box.set(box.xlo - m, box.ylo - m, box.xhi + m, box.yhi + m);
  clip_to_design(box);
  order_box(box);
  if (marked_before(a, b, box, low, high)) return false;
  conflict_marker* mk = new_conflict_marker(std::max(a->dir(), b->dir()), check_clearance(), low, high, box.xlo,
                                            box.ylo, box.xhi, box.yhi, a, b);
  mk->shape.setXYpt(half_sum_centre(box.xlo, box.xhi), half_sum_centre(box.ylo, box.yhi));
  finish_marker(mk, a, b, crossover, flags);
  return true;
}

// Unlike add_conflict_marker, the box is not grown by the clearance, though the clearance is still
// stored.
bool add_polygon_conflict_marker(shape_typ* a, shape_typ* b, int layer, bool crossover, uint32_t flags) {
  int low, high;
  marker_layers(b, layer, &low, &high);
  if (via_pair_marker_suppressed(a, b, low, high, layer)) return false;
  box_typ box;
  if (!crossover) {
    box_overlap(*a, *b, &box.xlo, &box.ylo, &box.xhi, &box.yhi);
    if (testpoint_shape(a) && testpoint_shape(b)) testpoint_box(a, b, box);
  } else if (!crossing_box(a, b, box)) {
    box_overlap(*a, *b, &box.xlo, &box.ylo, &box.xhi, &box.yhi);
  }
  clip_to_design(box);
  order_box(box);
  if (marked_before(a, b, box, low, high)) return false;
  conflict_marker* mk = new_conflict_marker(std::max(a->dir(), b->dir()), check_clearance(), low, high, box.xlo,
                                            box.ylo, box.xhi, box.yhi, a, b);
  // Drawn after the object that is not the polygon.
  const shape_typ* o = is_wiring_polygon(a) ? b : a;
  if (o->objKind() == OBJ_TERM && o->p_object && o->term()->net() &&
      (o->term()->node() == PIN || o->term()->node() == VIA || o->term()->node() == SMD)) {
    mk->shape.setShapeKind(CIRCLE);
    mk->shape.setXYpt((o->xlo / 2) + (o->xhi / 2), (o->ylo / 2) + (o->yhi / 2));
    // A circle a little larger than the object: diameter 100 gives 120. A wire's path below is
    // widened from 100 to 180.
    mk->shape.diameter = static_cast<int32_t>(1.2 * o->diameter);
  } else if (o->objKind() == OBJ_WIRE && o->shapeKind() == PATH) {
    mk->shape.setShapeKind(PATH);
    mk->shape.setBothPoints(o->xpt, o->ypt, o->xsize, o->ysize);
    mk->shape.setDir(o->dir());
    mk->shape.diameter = static_cast<int32_t>(1.8 * o->diameter);
  }
  finish_marker(mk, a, b, crossover, flags);
  return true;
}

bool add_reentrant_marker(shape_typ* a, shape_typ* b, int layer) {
  if (!add_conflict_marker(a, b, layer, false, marker_flags::kReentrant)) return false;
  // The tail is the marker just made only because the call above succeeded; after a false return
  // it could be an older one.
  running_tail->shape.setStateBit(shape_state::kConnectivityMark20, true);
  return true;
}

bool add_weak_connection_marker(shape_typ* a, shape_typ* b, int layer) {
  if (!add_conflict_marker(a, b, layer, false, 0)) return false;
  running_tail->shape.setStateBit(shape_state::kConnectivityMark21, true);
  return true;
}

void mark_via_conflict(term_typ* via, uint32_t flags) {
  shape_typ* s = via ? via->shape : nullptr;
  if (!s) return;
  // The via's shape stands for both sides, so the overlap is its own box on its lowest layer.
  add_conflict_marker(s, s, s->zlo, false, flags);
  if (!design_conflict_markers) adopt_running_markers();
}

void mark_via_conflict_on_layer(term_typ* via, const int32_t* clearances, uint32_t flags) {
  shape_typ* s = via ? via->shape : nullptr;
  if (!s) return;
  const int32_t saved = check_clearance();
  // The marker takes its size from the shared clearance, so that is set for this call and put back
  // afterwards. Without a table it is 0.
  set_check_clearance(clearances ? clearances[s->zlo] : 0);
  mark_via_conflict(via, flags);
  set_check_clearance(saved);
}

void add_square_marker(shape_typ* s, const box_typ& b, int layer, int32_t width) {
  // The corners may come in either order, and s may be null.
  const int32_t cx = half_sum_centre(std::min(b.xlo, b.xhi), std::max(b.xlo, b.xhi));
  const int32_t cy = half_sum_centre(std::min(b.ylo, b.yhi), std::max(b.ylo, b.yhi));
  // An odd width loses one unit: 7 gives 3 each way, a square 6 wide.
  const int32_t h = width >> 1;
  conflict_marker* m = new_conflict_marker(DIR_N, width, layer, layer, cx - h, cy - h, cx + h, cy + h, s, nullptr);
  m->shape.setXYpt(cx, cy);
  m->shape.setDir(s ? s->dir() : DIR_N);
  m->shape.check_marks = 0;
  m->rule_flags |= marker_flags::kSquare;
  zone_add_shape(&m->shape);
}

void add_antenna_marker(shape_typ* s, int upper_layer, double ratio, bool keep_chain) {
  const int32_t resolution = master_resolution();
  // The margin scales with the resolution but is at least 1: 1000 gives 5, and 100 would give 0.
  const int32_t d = std::max(1, resolution / 200);
  // The marker's diameter holds the ratio scaled by the resolution and rounded, not a distance:
  // 2.5 at 1000 is stored as 2500.
  const int32_t clearance = static_cast<int32_t>(resolution * ratio + 0.5);
  conflict_marker* m = new_conflict_marker(DIR_ALL_ANGLE, clearance, s->zlo, upper_layer, s->xlo - d, s->ylo - d,
                                           s->xhi + d, s->yhi + d, s, s);
  m->shape.setXYpt(static_cast<int32_t>((static_cast<int64_t>(s->xlo) + s->xhi) / 2),
                   static_cast<int32_t>((static_cast<int64_t>(s->ylo) + s->yhi) / 2));
  m->shape.check_marks = 8;
  m->rule_flags |= marker_flags::kAntenna;
  // Replaces the marker itself, set by new_conflict_marker, with the shape's net, or with null for
  // a shape that cannot have one.
  m->shape.setObject(s->canHaveNet() ? static_cast<void*>(s->getNet()) : nullptr);
  zone_add_shape(&m->shape);
  if (!keep_chain && !design_conflict_markers) adopt_running_markers();
}

void add_object_marker(term_typ* term, shape_typ* s, int layer, int32_t clearance, int32_t xlo, int32_t ylo,
                       int32_t xhi, int32_t yhi, uint32_t flags, bool adopt) {
  conflict_marker* m = new_conflict_marker(DIR_N, clearance, layer, layer, xlo, ylo, xhi, yhi, s, s);
  m->shape.setXYpt((xlo >> 1) + (xhi >> 1), (ylo >> 1) + (yhi >> 1));
  m->shape.check_marks = 8;
  m->rule_flags |= flags;
  m->shape.setObject(term);
  zone_add_shape(&m->shape);
  // Adopts only while the design has no list, since adopting replaces the head and would drop
  // markers already there.
  if (adopt && !design_conflict_markers) adopt_running_markers();
}
