// Wires moved off the via grid.
#include "route/push/grid_offsets.h"

#include <algorithm>
#include <cstdlib>

#include "database/layers.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/fanout/area_queries.h"
#include "rules/via_grid.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"
#include "undo/undo.h"

namespace {

// Limits the "no offset" trace to ten lines over the whole run.
int no_offset_traces = 0;

// For a path, xsize and ysize hold the second end point. A path of zero length is neither vertical
// nor horizontal, so it is never shifted.
bool grid_offsets_vertical(const shape_typ* s) { return s->isPath() && s->xpt == s->xsize && s->ypt != s->ysize; }
bool grid_offsets_horizontal(const shape_typ* s) { return s->isPath() && s->ypt == s->ysize && s->xpt != s->xsize; }

bool on_grid_line(int32_t v, int32_t pitch, int32_t offset) {
  // A pitch of 1 or less counts as no grid, so nothing lies on it. This also keeps the remainder
  // below from dividing by zero.
  if (pitch <= 1) return false;
  const int64_t d = static_cast<int64_t>(v) - offset;
  return d % pitch == 0;
}

// The range across the segment's axis that a neighbour offers the shifted
// segment: a perpendicular neighbour segment's extent, or at a wire end a
// pin or via standing on the segment's line, its box's extent.
bool neighbour_range(const shape_typ* neighbour, const term_typ* end_term, bool vertical, int32_t line, int32_t* lo,
                     int32_t* hi) {
  if (neighbour) {
    // A neighbour must run at right angles, so that it can be lengthened or shortened to follow
    // the shift. A parallel or diagonal one rules the segment out.
    if (vertical ? !grid_offsets_horizontal(neighbour) : !grid_offsets_vertical(neighbour)) return false;
    *lo = vertical ? std::min(neighbour->xpt, neighbour->xsize) : std::min(neighbour->ypt, neighbour->ysize);
    *hi = vertical ? std::max(neighbour->xpt, neighbour->xsize) : std::max(neighbour->ypt, neighbour->ysize);
    return true;
  }
  if (!end_term || !(end_term->node() == PIN || end_term->isVia())) return false;
  if ((vertical ? end_term->x : end_term->y) != line) return false;
  // The range starts inverted, so a terminal without shapes leaves l above h and is refused below.
  int32_t l = INT32_MAX, h = INT32_MIN;
  for (const shape_typ* s = end_term->shape; s; s = s->next) {
    l = std::min(l, vertical ? s->xlo : s->ylo);
    h = std::max(h, vertical ? s->xhi : s->yhi);
  }
  if (l > h) return false;
  *lo = l, *hi = h;
  return true;
}

void grid_offsets_modify(shape_typ* s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const bool zoned = s->zoned();
  // The shape leaves the zones before its box changes and returns after the refresh, so that it is
  // filed under its current box. One that wasn't zoned stays out.
  if (zoned) irtu_UnzoneShape(s);
  const int dir = vector_direction(static_cast<int64_t>(x2) - x1, static_cast<int64_t>(y2) - y1);
  irtu_ModifyWireShape(s, x1, y1, x2, y2, dir);
  s->refresh();
  if (zoned) irtu_ZoneAddShape(s);
}

shape_typ* connecting_segment(const shape_typ* like, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return irtu_CreateShape(x1, y1, x2, y2, like->diameter, false, like->zlo,
                          vector_direction(static_cast<int64_t>(x2) - x1, static_cast<int64_t>(y2) - y1), 0);
}

bool wire_may_shift(const wire_typ* w, bool only_selected) {
  if (!w->shape || w->state() == WIRE_DELETED || w->fixed()) return false;
  // A wire also counts as selected when its net is.
  if (only_selected && !w->isSelected() && !(w->net() && (w->net()->flags & net_flags::kSelected))) return false;
  // A wire of a single point is no wiring to move.
  if (!w->shape->next && w->shape->xpt == w->shape->xsize && w->shape->ypt == w->shape->ysize) return false;
  // One fixed shape holds back the whole wire, because shifting a segment also alters its
  // neighbours.
  for (const shape_typ* s = w->shape; s; s = s->next)
    if (s->fixed()) return false;
  return true;
}

}  // namespace

// Moves the segment sideways and keeps the wire joined. Shifting (100, 0)-(100, 500) by dx = 20
// makes the previous segment end at (120, 0) and the next start at (120, 500). Where there is no
// neighbour, a short connector bridges the old end and the new one.
bool shift_wire_segment(wire_typ* wire, shape_typ* previous, shape_typ* segment, shape_typ* next, int32_t dx,
                        int32_t dy, int direction) {
  shape_typ moved;
  moved = *segment;
  moved.next = nullptr;
  moved.setZoned(false);
  moved.setPoints(segment->xpt + dx, segment->ypt + dy, segment->xsize + dx, segment->ysize + dy);
  moved.refresh();
  // Tested on a loose copy before the first edit, so a blocked move leaves the wire as it was.
  if (moved_segment_blocked(&moved, direction)) return false;
  const int32_t x1 = segment->xpt, y1 = segment->ypt, x2 = segment->xsize, y2 = segment->ysize;
  if (previous) {
    grid_offsets_modify(previous, previous->xpt, previous->ypt, x1 + dx, y1 + dy);
  } else {
    shape_typ* s = connecting_segment(segment, x1, y1, x1 + dx, y1 + dy);
    if (!s) return false;
    irtu_InsertShpAsFirstOfWire(wire, s);
    irtu_ResetWireObject(s, wire);
    s->refresh();
    irtu_ZoneAddShape(s);
  }
  if (next) {
    grid_offsets_modify(next, x2 + dx, y2 + dy, next->xsize, next->ysize);
  } else {
    shape_typ* s = connecting_segment(segment, x2 + dx, y2 + dy, x2, y2);
    if (!s) return false;
    irtu_insert_shape_after(segment, s);
    s->refresh();
    irtu_ZoneAddShape(s);
  }
  grid_offsets_modify(segment, x1 + dx, y1 + dy, x2 + dx, y2 + dy);
  return true;
}

int offset_wire_from_via_grid(wire_typ* wire) {
  if (!wire || !wire->shape) return 0;
  const int layer = wire->shape->zlo;
  if (layer < 1 || layer > design_layer_count) return 0;
  int32_t vx = -1, vy = -1, vxo = 0, vyo = 0;
  get_via_grid(nullptr, &vx, &vy, &vxo, &vyo);
  // The clearance of the layer is also the distance of the shift. If it reaches the larger via
  // pitch, the wire is left alone.
  const int32_t a = layer_route(layer).clearance;
  const int32_t p = std::max(vx, vy);
  if (a >= p) return 0;
  int32_t wx = -1, wy = -1, wxo = 0, wyo = 0;
  get_layer_wire_grid(layer, &wx, &wy, &wxo, &wyo);
  // Shifting needs a wire grid finer than the via grid on at least one axis. With via pitch 100, a
  // wire grid of 25 goes on, while one of 100 stops here.
  if (std::min(wx, wy) >= p) {
    if (trace_output_on && no_offset_traces < 10) {
      ++no_offset_traces;
      out_printf("## no offset; same wire/via grid\n");
    }
    return 0;
  }
  int shifted = 0;
  shape_typ* previous = nullptr;
  for (shape_typ* s = wire->shape; s; previous = s, s = s->next) {
    const bool vertical = grid_offsets_vertical(s), horizontal = grid_offsets_horizontal(s);
    if (!vertical && !horizontal) continue;
    const int32_t line = vertical ? s->xpt : s->ypt;
    // A vertical segment is tested by its x against the x pitch, a horizontal one by its y against
    // the y pitch. Segments already off the grid stay put.
    if (vertical ? !on_grid_line(line, vx, vxo) : !on_grid_line(line, vy, vyo)) continue;
    const int64_t length = vertical ? std::llabs(static_cast<int64_t>(s->ysize) - s->ypt)
                                    : std::llabs(static_cast<int64_t>(s->xsize) - s->xpt);
    // The pitch along the run counts here. At a pitch of 100 a segment of length 200 is left alone
    // and one of 201 may move.
    if (length <= 2 * static_cast<int64_t>(vertical ? vy : vx)) continue;
    int32_t plo = 0, phi = 0, nlo = 0, nhi = 0;
    // The first segment has no previous one, so the wire's from terminal stands in for it, as the
    // to terminal does after the last segment.
    if (!neighbour_range(previous, previous ? nullptr : wire->from, vertical, line, &plo, &phi)) continue;
    if (!neighbour_range(s->next, s->next ? nullptr : wire->to, vertical, line, &nlo, &nhi)) continue;
    // The side is chosen at random and the other one not tried, so that
    // the segments of a bus do not all crowd the same way.
    const bool up = router_randomizer().next() > 0.5;
    const int64_t target = static_cast<int64_t>(line) + (up ? a : -static_cast<int64_t>(a));
    if (up ? (phi < target || nhi < target) : (plo > target || nlo > target)) continue;
    const int32_t dx = vertical ? (up ? a : -a) : 0, dy = vertical ? 0 : (up ? a : -a);
    const int direction = vertical ? (up ? DIR_E : DIR_W) : (up ? DIR_N : DIR_S);
    set_rules_for_wire(wire);
    if (shift_wire_segment(wire, previous, s, s->next, dx, dy, direction)) ++shifted;
    // A connecting segment put in front becomes the previous one.
    if (!previous && wire->shape != s) previous = wire->shape;
  }
  return shifted;
}

int report_via_grid_offsets() {
  int32_t vx = -1, vy = -1, vxo = 0, vyo = 0;
  get_via_grid(nullptr, &vx, &vy, &vxo, &vyo);
  // A usable pitch on one axis is enough to go on.
  if ((vx <= 1 && vy <= 1) || route_attempt.phase != 2) return 0;
  // Once any wire is selected, the pass covers only selected wires and nets; otherwise it covers
  // the whole design.
  const bool only_selected = any_wire_selected();
  // Adds up shifted segments, so one wire can count more than once.
  int total = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (wire_may_shift(w, only_selected)) total += offset_wire_from_via_grid(w);
  if (total > 0 && trace_output_on) out_printf("## %d wires OFFSET from the via grid.\n", total);
  return total;
}
