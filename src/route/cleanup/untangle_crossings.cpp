#include "route/cleanup/untangle_crossings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>
#include <utility>
#include <vector>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "checks/conflict_markers.h"
#include "checks/corner_geometry.h"
#include "database/breakup.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/route_control.h"
#include "database/routing/push_state.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "database/shapes/shape_queries.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "route/cleanup/untangle_geometry.h"
#include "route/control/routing_params.h"
#include "route/push/level_push.h"
#include "route/push/push_around.h"
#include "rules/class_pair_rules.h"
#include "runtime/controls.h"
#include "runtime/display_hooks.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

// Marker state: bit 0 the two objects cross, bits 1 and 2 the first and
// the second object are wire segments; a settled marker holds the value 8.
constexpr uint8_t kCrossingMarker = 7;
constexpr uint8_t kSettled = 8;
// A segment with this many conflicts or more is too crowded to rewire.
constexpr int kCrowdedSegment = 7;

// The state of one run, shared by its moves: the marker being handled.
struct untangle_state {
  shape_typ* marker = nullptr;
} state;

// The move set of the run under way, which some moves read.
int untangle_run_moves = 0;

int untangle_conflict_count(const shape_typ* s) { return s->check_marks >> 4; }

// The markers of the last check that still exist: a move deletes the
// segments it replaces, and with them the markers that named them.
std::unordered_set<const shape_typ*> live_markers() {
  std::unordered_set<const shape_typ*> live;
  for (shape_typ* s = design_conflict_markers ? &design_conflict_markers->shape : nullptr; s; s = s->next)
    live.insert(s);
  return live;
}

bool marker_alive(const shape_typ* marker) {
  for (shape_typ* s = design_conflict_markers ? &design_conflict_markers->shape : nullptr; s; s = s->next)
    if (s == marker) return true;
  return false;
}

// A wire's centre line with the segment shape of each step; false when the
// chain is not one unbroken run of octilinear path segments on one layer.
bool read_wire_path(wire_typ* w, untangle_path* pts, std::vector<shape_typ*>* segs) {
  pts->clear();
  segs->clear();
  const shape_typ* first = w->shape;
  if (!first) return false;
  for (shape_typ* s = w->shape; s; s = s->next) {
    if (!s->isPath() || s->dir() > DIR_NW || s->zlo != first->zlo || s->zhi != first->zhi ||
        s->diameter != first->diameter)
      return false;
    if (pts->empty()) pts->push_back({s->xpt, s->ypt});
    else if (pts->back() != untangle_point{s->xpt, s->ypt}) return false;
    pts->push_back({s->xsize, s->ysize});
    segs->push_back(s);
  }
  return true;
}

int index_of(const std::vector<shape_typ*>& segs, const shape_typ* s) {
  for (size_t i = 0; i < segs.size(); ++i)
    if (segs[i] == s) return static_cast<int>(i);
  return -1;
}

// Every step of a rewired path must be one a wire can take.
bool path_is_octilinear(const untangle_path& p) {
  if (p.size() < 2) return false;
  for (size_t i = 1; i < p.size(); ++i)
    if (untangle_dir_between(p[i - 1], p[i]) == DIR_ALL_ANGLE) return false;
  return true;
}

void unzone_wire(wire_typ* w) {
  for (shape_typ* s = w->shape; s; s = s->next)
    if (s->zoned()) irtu_UnzoneShape(s);
}
void rezone_wire(wire_typ* w) {
  for (shape_typ* s = w->shape; s; s = s->next)
    if (!s->zoned()) irtu_ZoneAddShape(s);
}

// Gives the (unzoned) wire the centre line: its first segment is reshaped,
// the others are made afresh, and the whole chain is refreshed and zoned.
void write_wire_path(wire_typ* w, const untangle_path& pts) {
  shape_typ* first = w->shape;
  const int layer = first->zlo;
  const int32_t width = first->diameter;
  while (first->next) irtu_DeleteGPathShape(irtu_remove_next_shape(first), false, 0);
  irtu_ModifyWireShape(first, pts[0].x, pts[0].y, pts[1].x, pts[1].y, 0);
  shape_typ* previous = first;
  for (size_t i = 1; i + 1 < pts.size(); ++i) {
    shape_typ* s = irtu_CreateShape(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, width, false, layer, 0, 0);
    if (first->zhi != first->zlo) s->setZhi(first->zhi);
    irtu_insert_shape_after(previous, s);
    previous = s;
  }
  refresh_wire_extensions(w, true);
  irtu_draw_wire(w, true);
}

// The detour distance: the clearance between the two wires on w1's layer
// and half the sum of their widths.
int32_t detour_distance(wire_typ* w1, wire_typ* w2) {
  const int32_t clearance = objects_conflict(w1->shape, w2->shape, w1->shape->zlo);
  return clearance + (w1->shape->diameter + w2->shape->diameter) / 2;
}

kink_env kink_env_for(wire_typ* w) {
  const int layer = w->shape->zlo;
  const int32_t width = w->shape->diameter;
  kink_env env;
  env.snap = [layer, width](int32_t v, bool x_axis, bool up) {
    const int mode = up ? snap_mode::kUp : snap_mode::kDown;
    return x_axis ? snap_x_to_wire_grid(v, layer, width, mode) : snap_y_to_wire_grid(v, layer, width, mode);
  };
  env.conflicts = [w, layer, width](const untangle_point& a, const untangle_point& b) {
    return segment_has_conflict(a.x, a.y, b.x, b.y, width, layer, w);
  };
  return env;
}

// A crossing that a move removed is settled: no later sweep takes its
// marker up again.
void settle_marker(shape_typ* marker) {
  if (marker && marker_alive(marker)) marker->check_marks = kSettled;
}

// The two wire segments that a crossing marker marks, found around its box;
// false unless exactly two shapes are there.
bool marker_segments(shape_typ* marker, shape_typ** s1, shape_typ** s2) {
  link_typ* found = nullptr;
  query_rect_objects(&found, marker->xlo + 1, marker->ylo + 1, marker->xhi - 1, marker->yhi - 1, marker->zlo,
                     marker->zhi, 0, 2);
  std::vector<shape_typ*> shapes;
  for (link_typ* l = found; l; l = l->next) {
    auto* s = static_cast<shape_typ*>(l->item);
    if (!s || s->objKind() == OBJ_PENALTY || s->objKind() == OBJ_QUERY_RECT) continue;
    shapes.push_back(s);
  }
  free_links(found);
  if (shapes.size() != 2) return false;
  // The search pushes at the front: the first found is the last pushed.
  *s1 = shapes[1];
  *s2 = shapes[0];
  return true;
}

bool wire_may_move(const wire_typ* w) {
  return !w->fixed() && !dp_conn_paired(w) && ((w->attributes >> 4) & 3u) == 0;
}

// Whether the pair is one the moves may rewire (the tests of a marker's
// two segments before any move).
bool pair_may_move(shape_typ* s1, shape_typ* s2) {
  if (!s1->isPath() || !s2->isPath() || s1->objKind() != OBJ_WIRE || s2->objKind() != OBJ_WIRE) return false;
  if (s1->isFixedTermShape() || s2->isFixedTermShape()) return false;
  if (s1->dir() > DIR_NW || s2->dir() > DIR_NW) return false;
  if (untangle_dir_class(s1->dir()) == untangle_dir_class(s2->dir())) return false;
  if (shape_rules_differ(s1, s2)) return false;
  wire_typ* w1 = s1->wire();
  wire_typ* w2 = s2->wire();
  if (!w1 || !w2 || w1->net() == w2->net()) return false;
  return wire_may_move(w1) && wire_may_move(w2);
}

bool both_diagonal_or_none(const shape_typ* a, const shape_typ* b) {
  return (a->dir() == 0 || a->dir() > DIR_W) && (b->dir() == 0 || b->dir() > DIR_W);
}

// The crossing point of two segments when it lies on both.
bool crossing_on_both(const shape_typ* a, const shape_typ* b, untangle_point* at) {
  int32_t x, y;
  if (!get_cross(a, b, &x, &y)) return false;
  const untangle_point p{x, y};
  if (!point_on_segment(p, {a->xpt, a->ypt}, {a->xsize, a->ysize}) ||
      !point_on_segment(p, {b->xpt, b->ypt}, {b->xsize, b->ysize}))
    return false;
  *at = p;
  return true;
}

}  // namespace

bool shape_rules_differ(shape_typ* a, shape_typ* b) {
  if (a->diameter != b->diameter) return true;
  const int layer = a->zlo;
  for (int kind = CT_METAL; kind <= CT_TESTPOINT; ++kind)
    if (clearance_for_shapes(a, layer, CT_WIRE, kind) != clearance_for_shapes(b, layer, CT_WIRE, kind)) return true;
  return false;
}

int find_crossing_marker_at(int32_t x, int32_t y, int lowest_layer, int highest_layer, shape_typ** result) {
  for (shape_typ* s = design_conflict_markers ? &design_conflict_markers->shape : nullptr; s; s = s->next) {
    if ((s->check_marks & 6) != 6 || s->zhi < lowest_layer || s->zlo > highest_layer) continue;
    const int64_t cx = (static_cast<int64_t>(s->xlo) + s->xhi) >> 1, cy = (static_cast<int64_t>(s->ylo) + s->yhi) >> 1;
    if (std::llabs(cx - x) > 2 || std::llabs(cy - y) > 2) continue;
    *result = s;
    return 1;
  }
  return 0;
}

int double_cross(wire_typ* w1, wire_typ* w2, shape_typ* s1, shape_typ* s2) {
  untangle_path path1, path2;
  std::vector<shape_typ*> segs1, segs2;
  if (!read_wire_path(w1, &path1, &segs1) || !read_wire_path(w2, &path2, &segs2)) return 0;
  if (path1.front() == path1.back() || path2.front() == path2.back()) return 0;
  untangle_point p1;
  if (!crossing_on_both(s1, s2, &p1)) return 0;
  // The second crossing: the first pair of conflicting segments, other than
  // the marker's, that cross.
  shape_typ *q = nullptr, *s = nullptr;
  untangle_point p2;
  for (shape_typ* a : segs1) {
    if (untangle_conflict_count(a) == 0) continue;
    for (shape_typ* b : segs2) {
      if ((a == s1 && b == s2) || untangle_conflict_count(b) == 0) continue;
      if (untangle_dir_class(a->dir()) == untangle_dir_class(b->dir()) || !shapes_touch(a, b, false)) continue;
      if (!crossing_on_both(a, b, &p2) || p2 == p1) continue;
      q = a, s = b;
      break;
    }
    if (q) break;
  }
  if (!q) return 0;
  if (trace_output_on && (both_diagonal_or_none(s1, s2) || both_diagonal_or_none(q, s)))
    out_printf("## double_cross: diag crossing diag\n");
  if ((untangle_conflict_count(s1) >= kCrowdedSegment && untangle_conflict_count(q) >= kCrowdedSegment) ||
      (untangle_conflict_count(s2) >= kCrowdedSegment && untangle_conflict_count(s) >= kCrowdedSegment))
    return 0;
  untangle_pieces h1, h2;
  if (!split_wire_at_crossings(path1, index_of(segs1, s1), p1, index_of(segs1, q), p2, 2, &h1) ||
      !split_wire_at_crossings(path2, index_of(segs2, s2), p1, index_of(segs2, s), p2, 2, &h2))
    return 0;
  // Each wire runs between the crossings along the other's former path.
  untangle_path new1 = rejoin_wire_pieces(h1.head, h2.middle, &h1.tail);
  untangle_path new2 = rejoin_wire_pieces(h2.head, h1.middle, &h2.tail);
  merge_collinear_points(&new1);
  merge_collinear_points(&new2);
  if (!path_is_octilinear(new1) || !path_is_octilinear(new2) || new1.front() != path1.front() ||
      new1.back() != path1.back() || new2.front() != path2.front() || new2.back() != path2.back())
    return 0;
  const int32_t d = detour_distance(w1, w2);
  // The wires leave the index while they change, so that the detours are
  // tested against the rest of the design only.
  unzone_wire(w1);
  unzone_wire(w2);
  int left = kink_wire(&new1, 3, p1, p2, d, kink_env_for(w1));
  if (left != 0) left = kink_wire(&new2, left, p1, p2, d, kink_env_for(w2));
  // Without a detour at each former crossing the two wires would meet
  // corner to corner there, which the check counts as more conflicts than
  // the crossing it replaced: such a move is not made.
  if (left != 0 || !path_is_octilinear(new1) || !path_is_octilinear(new2)) {
    rezone_wire(w1);
    rezone_wire(w2);
    return 0;
  }
  // The marker at the second crossing names segments that are about to go.
  shape_typ* second = nullptr;
  find_crossing_marker_at(p2.x, p2.y, state.marker ? state.marker->zlo : s1->zlo,
                          state.marker ? state.marker->zhi : s1->zhi, &second);
  write_wire_path(w1, new1);
  write_wire_path(w2, new2);
  settle_marker(state.marker);
  settle_marker(second);
  return 1;
}

namespace {

// -- the single crossing at a via -------------------------------------------------------

int64_t single_cross_manhattan(const untangle_point& a, const untangle_point& b) {
  return std::llabs(static_cast<int64_t>(a.x) - b.x) + std::llabs(static_cast<int64_t>(a.y) - b.y);
}

// The via's pad whose layers hold the layer.
shape_typ* via_pad_on_layer(term_typ* via, int layer) {
  for (shape_typ* s = via->shape; s; s = s->next)
    if (s->zlo <= layer && layer <= s->zhi) return s;
  return nullptr;
}

// Whether the segment from a to b fails to run past the pad's whole extent
// across its own axis (measured along x + y and x - y for the diagonals).
bool segment_misses_pad(const untangle_point& a, const untangle_point& b, const shape_typ* pad) {
  const int dir = untangle_dir_between(a, b);
  int64_t lo = 0, hi = 0, pad_lo = 0, pad_hi = 0;
  switch (untangle_dir_class(dir)) {
    case 2:
      lo = std::min(a.x, b.x), hi = std::max(a.x, b.x), pad_lo = pad->xlo, pad_hi = pad->xhi;
      break;
    case 1:
      lo = std::min(a.y, b.y), hi = std::max(a.y, b.y), pad_lo = pad->ylo, pad_hi = pad->yhi;
      break;
    case 5:
      lo = std::min<int64_t>(int64_t{a.x} + a.y, int64_t{b.x} + b.y);
      hi = std::max<int64_t>(int64_t{a.x} + a.y, int64_t{b.x} + b.y);
      pad_lo = int64_t{pad->xlo} + pad->ylo, pad_hi = int64_t{pad->xhi} + pad->yhi;
      break;
    case 6:
      lo = std::min<int64_t>(int64_t{a.x} - a.y, int64_t{b.x} - b.y);
      hi = std::max<int64_t>(int64_t{a.x} - a.y, int64_t{b.x} - b.y);
      pad_lo = int64_t{pad->xlo} - pad->yhi, pad_hi = int64_t{pad->xhi} - pad->ylo;
      break;
    default:
      return true;
  }
  return lo > pad_lo || hi < pad_hi;
}

// The distance from the point to the segment's centre line, with half the
// segment's width added.
double untangle_point_distance(const untangle_point& a, const untangle_point& b, const untangle_point& p,
                               int32_t width) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((static_cast<double>(p.x) - a.x) * dx + (static_cast<double>(p.y) - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return std::sqrt(ex * ex + ey * ey) + width / 2.0;
}

// The point of the segment across from the via: on a vertical segment level
// with the via, on any other below or above it (at the segment's start
// height), each held within the segment's span.
untangle_point via_foot_point(const term_typ* via, const untangle_point& a, const untangle_point& b) {
  if (a.x == b.x) return {a.x, std::clamp(via->y, std::min(a.y, b.y), std::max(a.y, b.y))};
  return {std::clamp(via->x, std::min(a.x, b.x), std::max(a.x, b.x)), a.y};
}

// Whether copper of a third net (neither the via's nor the segment's) lies
// in the strip from the via's centre across to the segment, as wide as the
// segment.
bool third_net_between(const term_typ* via, const untangle_point& a, const untangle_point& b, shape_typ* seg) {
  const int32_t half = seg->diameter / 2;
  int32_t x1, y1, x2, y2;
  if (a.x == b.x) {
    x1 = via->x, x2 = a.x, y1 = via->y - half, y2 = via->y + half;
  } else {
    y1 = via->y, y2 = a.y, x1 = via->x - half, x2 = via->x + half;
  }
  link_typ* found = nullptr;
  query_rect_objects(&found, x1, y1, x2, y2, seg->zlo, seg->zlo, 0, 0);
  bool third = false;
  for (link_typ* l = found; l && !third; l = l->next) {
    auto* s = static_cast<shape_typ*>(l->item);
    if (!s || s == seg || s->objKind() == OBJ_PENALTY || s->objKind() == OBJ_QUERY_RECT) continue;
    const bool wiring = s->objKind() == OBJ_WIRE || s->objKind() == OBJ_TERM;
    const net_typ* n = shape_net(s);
    if (wiring && n && (n == via->net() || n == shape_net(seg))) continue;
    third = true;
  }
  free_links(found);
  return third;
}

// How deep the pushes of a move may reach: deeper as the routing goes on.
int untangle_push_depth() {
  const int v = std::max(route_params.current_pass, route_params.pass_stage);
  if (v > 10) return 10;
  if (v >= 6) return v;
  return std::max(1, v - 2);
}

// A push out of the probe in the direction, with the pad as the pusher and
// the via's net as the pushing one (its own wiring is not in the way): 0
// when what lies there can be pushed aside (or, for a test, could be).
int push_probe_aside(shape_typ* probe, int direction, shape_typ* pad, bool test, shape_typ* excluded) {
  level_set_net(pad->getNet());
  const int r = level_push_from_box(probe, direction, pad, test, untangle_push_depth(), excluded);
  level_set_net(nullptr);
  return r;
}

// The pad's box on the one layer, as a rectangle to push from: it keeps the
// pad's owner, so that the push keeps the pad's clearance.
void pad_probe_on_layer(const shape_typ* pad, int layer, shape_typ* out) {
  shape_typ& probe = *out;
  probe = *pad;
  probe.next = nullptr;
  probe.setZoned(false);
  probe.setShapeKind(RECTANGLE);
  probe.set(pad->xlo, pad->ylo, pad->xhi, pad->yhi);
  probe.setLayers(layer, layer);
}

// The room the detour round the via's far side needs: a path along the
// pad's far edge widened by a wire-grid step, the segment's width and its
// clearance each way, and the side it is pushed free to (away from the
// segment).  A diagonal segment gives no side to push to: 0.
int detour_room_probe(wire_typ* w1, const term_typ* via, const shape_typ* pad, const untangle_point& a,
                      const untangle_point& b, shape_typ* seg, shape_typ* probe) {
  const int layer = seg->zlo;
  const int32_t width = seg->diameter;
  const int32_t clearance = clearance_for_shapes(seg, layer, CT_WIRE, CT_VIA);
  int32_t gx = 0, gy = 0, ox = 0, oy = 0;
  get_layer_wire_grid(layer, &gx, &gy, &ox, &oy);
  gx = std::max(gx, 0) + width + clearance;
  gy = std::max(gy, 0) + width + clearance;
  untangle_point from, to;
  int side = 0;
  if (a.y == b.y) {
    side = a.y < via->y ? DIR_N : DIR_S;
    const int32_t y = side == DIR_N ? pad->yhi : pad->ylo;
    from = {pad->xlo - gx, y}, to = {pad->xhi + gx, y};
  } else if (a.x == b.x) {
    side = a.x < via->x ? DIR_E : DIR_W;
    const int32_t x = side == DIR_E ? pad->xhi : pad->xlo;
    from = {x, pad->ylo - gy}, to = {x, pad->yhi + gy};
  } else {
    return 0;
  }
  probe->setShapeKind(PATH);
  probe->setXYpt(from.x, from.y);
  probe->setXYsize(to.x, to.y);
  probe->setLayer(layer);
  probe->setOwner(w1, OBJ_WIRE);
  probe->setDiameter(width);
  probe->setDirFromPoints();
  probe->updateBox();
  return side;
}

// Whether the room of the detour is free or can be pushed free: a test
// push from it, the via's pad pushing.
bool push_test_for_via(wire_typ* w1, const term_typ* via, shape_typ* pad, const untangle_point& a,
                       const untangle_point& b, shape_typ* seg) {
  shape_typ probe;
  const int side = detour_room_probe(w1, via, pad, a, b, seg, &probe);
  return side != 0 && push_probe_aside(&probe, side, pad, true, nullptr) == 0;
}

// Moves the segment from path[k] to path[k + 1] by (dx, dy) (one of them
// 0): a neighbour that runs along the move stretches to meet it, any other
// neighbour (or none, at an end) is joined to it by a new jog.
void shift_path_segment(untangle_path* path, size_t k, int32_t dx, int32_t dy) {
  untangle_path& p = *path;
  if (k + 1 >= p.size() || (dx == 0 && dy == 0)) return;
  const auto along_move = [dx, dy](const untangle_point& u, const untangle_point& v) {
    return dx != 0 ? u.y == v.y && u.x != v.x : u.x == v.x && u.y != v.y;
  };
  const untangle_point a{p[k].x + dx, p[k].y + dy}, b{p[k + 1].x + dx, p[k + 1].y + dy};
  untangle_path moved(p.begin(), p.begin() + static_cast<long>(k));
  const bool stretch_before = k > 0 && along_move(p[k - 1], p[k]);
  const bool stretch_after = k + 2 < p.size() && along_move(p[k + 1], p[k + 2]);
  if (!stretch_before) moved.push_back(p[k]);
  moved.push_back(a);
  moved.push_back(b);
  if (!stretch_after) moved.push_back(p[k + 1]);
  moved.insert(moved.end(), p.begin() + static_cast<long>(k) + 2, p.end());
  merge_collinear_points(&moved);
  p = std::move(moved);
}

// The clearance a wire keeps from a via pad on the layer, and half its width.
int32_t pad_keep_off(shape_typ* wire_shape, int layer) {
  return clearance_for_shapes(wire_shape, layer, CT_WIRE, CT_VIA) + wire_shape->diameter / 2;
}

// The first segment of the path across the axis (vertical for a horizontal
// move) that starts level with the via on the axis and spans it on the other
// axis moves off the pad on the side given; false when none does.
bool shift_segment_off_pad(untangle_path* path, const term_typ* via, const shape_typ* pad, int side,
                           shape_typ* wire_shape, int layer) {
  const bool horizontal_move = side == DIR_E || side == DIR_W;
  if (!horizontal_move && side != DIR_N && side != DIR_S) return false;
  const int32_t off = pad_keep_off(wire_shape, layer);
  const int32_t width = wire_shape->diameter;
  for (size_t k = 0; k + 1 < path->size(); ++k) {
    const untangle_point& a = (*path)[k];
    const untangle_point& b = (*path)[k + 1];
    if (horizontal_move) {
      if (a.y == b.y || a.x != via->x || via->y < std::min(a.y, b.y) || via->y > std::max(a.y, b.y)) continue;
      const int32_t x = side == DIR_E ? snap_x_to_wire_grid(pad->xhi + off, layer, width, snap_mode::kUp)
                                      : snap_x_to_wire_grid(pad->xlo - off, layer, width, snap_mode::kDown);
      shift_path_segment(path, k, x - a.x, 0);
    } else {
      if (a.x == b.x || a.y != via->y || via->x < std::min(a.x, b.x) || via->x > std::max(a.x, b.x)) continue;
      const int32_t y = side == DIR_N ? snap_y_to_wire_grid(pad->yhi + off, layer, width, snap_mode::kUp)
                                      : snap_y_to_wire_grid(pad->ylo - off, layer, width, snap_mode::kDown);
      shift_path_segment(path, k, 0, y - a.y);
    }
    return true;
  }
  return false;
}

// Whether the closed segments a-b and c-d cross or touch.
bool untangle_segments_meet(const untangle_point& a, const untangle_point& b, const untangle_point& c,
                            const untangle_point& d) {
  const auto side = [](const untangle_point& p, const untangle_point& q, const untangle_point& r) {
    const int64_t v = (int64_t{q.x} - p.x) * (int64_t{r.y} - p.y) - (int64_t{q.y} - p.y) * (int64_t{r.x} - p.x);
    return (v > 0) - (v < 0);
  };
  const auto within = [](const untangle_point& p, const untangle_point& q, const untangle_point& r) {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
  };
  const int d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  return (d1 == 0 && within(c, d, a)) || (d2 == 0 && within(c, d, b)) || (d3 == 0 && within(a, b, c)) ||
         (d4 == 0 && within(a, b, d));
}

// The distance between the centre lines of two segments.
double untangle_segment_gap(const untangle_point& a, const untangle_point& b, const untangle_point& c,
                            const untangle_point& d) {
  if (untangle_segments_meet(a, b, c, d)) return 0.0;
  return std::min({untangle_point_distance(c, d, a, 0), untangle_point_distance(c, d, b, 0),
                   untangle_point_distance(a, b, c, 0), untangle_point_distance(a, b, d, 0)});
}

bool path_has_step(const untangle_path& path, const untangle_point& a, const untangle_point& b) {
  for (size_t i = 0; i + 1 < path.size(); ++i)
    if ((path[i] == a && path[i + 1] == b) || (path[i] == b && path[i + 1] == a)) return true;
  return false;
}

// Whether a rewiring comes out clean: each step the wires did not have
// before free of the rest of the design (the two wires out of the index),
// and the two wires apart by their clearance wherever either has a new step.
bool rewired_pair_clean(wire_typ* w1, const untangle_path& old1, const untangle_path& new1, wire_typ* w2,
                        const untangle_path& old2, const untangle_path& new2, int32_t apart) {
  const auto steps_clear = [](wire_typ* w, const untangle_path& old_path, const untangle_path& new_path) {
    const int layer = w->shape->zlo;
    const int32_t width = w->shape->diameter;
    for (size_t i = 0; i + 1 < new_path.size(); ++i) {
      if (path_has_step(old_path, new_path[i], new_path[i + 1])) continue;
      if (segment_has_conflict(new_path[i].x, new_path[i].y, new_path[i + 1].x, new_path[i + 1].y, width, layer, w))
        return false;
    }
    return true;
  };
  if (!steps_clear(w1, old1, new1) || !steps_clear(w2, old2, new2)) return false;
  for (size_t i = 0; i + 1 < new1.size(); ++i) {
    const bool fresh1 = !path_has_step(old1, new1[i], new1[i + 1]);
    for (size_t j = 0; j + 1 < new2.size(); ++j) {
      if (!fresh1 && path_has_step(old2, new2[j], new2[j + 1])) continue;
      if (untangle_segment_gap(new1[i], new1[i + 1], new2[j], new2[j + 1]) < static_cast<double>(apart)) return false;
    }
  }
  return true;
}

// The conflicts the wire's shapes have with what the index holds.
int rewired_wire_conflicts(wire_typ* w) {
  int count = 0;
  for (shape_typ* s = w->shape; s; s = s->next) {
    std::vector<shape_typ*> hits;
    collect_conflicting_shapes(s, &hits);
    count += static_cast<int>(hits.size());
  }
  return count;
}


struct single_cross_target {
  term_typ* via = nullptr;
  shape_typ* pad = nullptr;
  int segment = -1;  // index into w2's segments
  untangle_point foot;
};

// The via at an end of w1 that the crossing can be moved over, and the
// segment of w2 that passes nearest to it beyond the crossing.
bool find_single_cross_target(wire_typ* w1, const untangle_point& p1, const untangle_path& path2,
                              const std::vector<shape_typ*>& segs2, bool newer, single_cross_target* out) {
  const int layer2 = segs2.front()->zlo;
  for (term_typ* via : {w1->from, w1->to}) {
    if (!via || !via->isVia() || !via->shape) continue;
    bool other = false;
    for (link_typ* l = via->rebuildLinks(); l && !other; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      other = w && w != w1 && w->state() != WIRE_DELETED && w->shape && w->shape->zlo == w1->shape->zlo;
    }
    if (other) continue;
    // The older move goes round the via's pad on w2's layer; the newer one
    // pushes w2 off whatever pads the via has there.
    shape_typ* pad = via_pad_on_layer(via, layer2);
    if (!pad && !newer) continue;
    const shape_typ* first = via->shape;
    const int64_t pad_width = static_cast<int64_t>(first->xhi) - first->xlo;
    const int64_t reach = 2 * pad_width;
    const untangle_point at{via->x, via->y};
    int64_t best = -1;
    for (size_t i = 0; i < segs2.size(); ++i) {
      const untangle_point &a = path2[i], &b = path2[i + 1];
      if (segment_misses_pad(a, b, first)) continue;
      if (untangle_point_distance(a, b, at, segs2[i]->diameter) > static_cast<double>(reach)) continue;
      if (third_net_between(via, a, b, segs2[i])) continue;
      const untangle_point foot = via_foot_point(via, a, b);
      // The foot must lie on the segment for the wire to be cut there.
      if (!point_on_segment(foot, a, b) || single_cross_manhattan(foot, p1) <= reach) continue;
      const int64_t d = single_cross_manhattan(foot, at);
      if (best >= 0 && d >= best) continue;
      if (!newer && single_cross_manhattan(foot, p1) <= 16 * pad_width &&
          !push_test_for_via(w1, via, pad, a, b, segs2[i]))
        continue;
      best = d;
      *out = {via, pad, static_cast<int>(i), foot};
    }
    if (best >= 0) return true;
  }
  return false;
}

}  // namespace

namespace {

// The single-crossing moves; newer picks the one that pushes w2 off the via
// over the one that goes round the via's pad.  1 when the wiring changed, -1
// when it was changed and taken back (the segments given are gone then).
int move_crossing_over_via(wire_typ* w1, wire_typ* w2, shape_typ* s1, shape_typ* s2, bool newer) {
  if (trace_output_on && both_diagonal_or_none(s1, s2))
    out_printf(newer ? "## new_single_cross: diag crossing diag\n" : "## single_cross: diag crossing diag\n");
  untangle_point p1;
  if (!crossing_on_both(s1, s2, &p1)) return 0;
  untangle_path path1, path2;
  std::vector<shape_typ*> segs1, segs2;
  if (!read_wire_path(w1, &path1, &segs1) || !read_wire_path(w2, &path2, &segs2)) return 0;
  single_cross_target target;
  if (!find_single_cross_target(w1, p1, path2, segs2, newer, &target)) return 0;
  const untangle_point p2 = target.foot;
  if (p2 == p1) return 0;
  if (newer && !via_move_worthwhile(target.via, w1, p1.x, p1.y, p2.x, p2.y, untangle_run_moves)) return 0;
  const untangle_point at{target.via->x, target.via->y};
  // w1 is walked towards its via.
  const bool flip1 = target.via == w1->from;
  int i1 = index_of(segs1, s1);
  if (flip1) std::reverse(path1.begin(), path1.end()), i1 = static_cast<int>(segs1.size()) - 1 - i1;
  if (path1.back() != at) return 0;
  untangle_pieces h1, h2;
  if (!split_wire_at_crossings(path1, i1, p1, 0, p1, 1, &h1) ||
      !split_wire_at_crossings(path2, index_of(segs2, s2), p1, target.segment, p2, 2, &h2))
    return 0;
  // w1 follows w2's former way from the crossing to the foot and goes
  // straight to its via; w2 takes w1's former way to the via's place and
  // comes back to the foot.
  untangle_path to_via{p2, at};
  untangle_path round_via = h1.middle;
  round_via.push_back(p2);
  untangle_path new1 = rejoin_wire_pieces(h1.head, h2.middle, &to_via);
  untangle_path new2 = rejoin_wire_pieces(h2.head, round_via, &h2.tail);
  merge_collinear_points(&new1);
  merge_collinear_points(&new2);
  if (!path_is_octilinear(new1) || !path_is_octilinear(new2) || new1.front() != path1.front() ||
      new1.back() != at || new2.front() != path2.front() || new2.back() != path2.back())
    return 0;
  const untangle_path old1 = flip1 ? untangle_path(path1.rbegin(), path1.rend()) : path1;
  const untangle_path& old2 = path2;
  const int before = rewired_wire_conflicts(w1) + rewired_wire_conflicts(w2);
  const int32_t d = detour_distance(w1, w2);
  unzone_wire(w1);
  unzone_wire(w2);
  int left = kink_wire(&new1, 1, p1, p1, d, kink_env_for(w1));
  if (left != 0) left = kink_wire(&new2, left, p1, p1, d, kink_env_for(w2));
  const int layer = segs2.front()->zlo;
  // w2 leaves the via's place on the side w1 now comes from; what stays on
  // the via's pad is pushed off it in the direction w1 reaches the via.
  int push_from_pad = 0;
  if (!newer && new1.size() >= 3) {
    const int side = untangle_dir_between(new1[new1.size() - 3], new1[new1.size() - 2]);
    shift_segment_off_pad(&new2, target.via, target.pad, side, segs2.front(), layer);
    merge_collinear_points(&new2);
    push_from_pad = untangle_dir_between(new1[new1.size() - 2], new1.back());
  }
  const untangle_path written1 = flip1 ? untangle_path(new1.rbegin(), new1.rend()) : new1;
  // Without a detour at the former crossing the two wires would meet
  // there, and a way that does not stay octilinear is none.
  if (left != 0 || !path_is_octilinear(new1) || !path_is_octilinear(new2) || new2.front() != old2.front() ||
      new2.back() != old2.back()) {
    rezone_wire(w1);
    rezone_wire(w2);
    return 0;
  }
  if (!newer && rewired_pair_clean(w1, old1, written1, w2, old2, new2, d)) {
    write_wire_path(w1, written1);
    write_wire_path(w2, new2);
    settle_marker(state.marker);
    return 1;
  }
  // The older move pushes what stays on the via's pad on w2's layer away
  // in the direction w1 reaches the via (w1's last step itself stays), and
  // the wiring that w2 then meets is pushed on in turn; the newer move's w2
  // runs over the via's place, and the push takes it off the via's pads on
  // w1's layer.  Where the push leaves the two wires no better off than the
  // crossing did (it stops where something fixed stands in its way),
  // everything goes back as it was.
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  write_wire_path(w1, written1);
  write_wire_path(w2, new2);
  if (newer) {
    push_around_terminal(target.via, 3, w1->shape->zlo, w1->shape->zlo);
  } else if (push_from_pad != 0 && target.pad) {
    shape_typ* last_step = nullptr;
    for (shape_typ* sh = w1->shape; sh; sh = sh->next)
      if (flip1 ? !last_step : !sh->next) last_step = sh;
    shape_typ probe;
    pad_probe_on_layer(target.pad, layer, &probe);
    push_probe_aside(&probe, push_from_pad, target.pad, false, last_step);
  }
  if (rewired_wire_conflicts(w1) + rewired_wire_conflicts(w2) >= before) {
    restore_checkpoint(checkpoint);
    return -1;
  }
  release_checkpoint(checkpoint);
  settle_marker(state.marker);
  return 1;
}

}  // namespace

bool via_move_worthwhile(const term_typ* via, const wire_typ* w1, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         int move_set) {
  const untangle_point at{via->x, via->y};
  const int64_t a = single_cross_manhattan(at, {x1, y1}), b = single_cross_manhattan(at, {x2, y2});
  if (b == 0) return true;
  const int64_t r = a / b;
  if (r <= 5) return false;
  if (r >= 20) return true;
  if (route_attempt.phase == kPhaseConverge && (move_set & untangle_moves::kPinSwap) && r >= 10) return true;
  const term_typ* start = w1->from == via ? w1->to : w1->from;
  return start && single_cross_manhattan({start->x, start->y}, {x1, y1}) < pseudo_inch / 10;
}

int single_cross(wire_typ* w1, wire_typ* w2, shape_typ* s1, shape_typ* s2) {
  return move_crossing_over_via(w1, w2, s1, s2, false);
}

int new_single_cross(wire_typ* w1, wire_typ* w2, shape_typ* s1, shape_typ* s2) {
  return move_crossing_over_via(w1, w2, s1, s2, true);
}

namespace {

// Two crossing wires walked from the ends that trade places (e1 of w1, e2
// of w2) and cut where they cross: each new path starts where the other
// wire started, runs the other's way to the crossing, then its own way on.
// The paths are as walked; flip tells which must be turned back to match
// the wire's own direction.
struct traded_wire_heads {
  untangle_path path1, path2, new1, new2;
  bool flip1 = false, flip2 = false;
};

bool trade_wire_heads(wire_typ* w1, wire_typ* w2, const term_typ* e1, const term_typ* e2, shape_typ* s1,
                      shape_typ* s2, const untangle_point& p1, traded_wire_heads* out) {
  std::vector<shape_typ*> segs1, segs2;
  if (!read_wire_path(w1, &out->path1, &segs1) || !read_wire_path(w2, &out->path2, &segs2)) return false;
  out->flip1 = e1 != w1->from;
  out->flip2 = e2 != w2->from;
  int i1 = index_of(segs1, s1), i2 = index_of(segs2, s2);
  if (i1 < 0 || i2 < 0) return false;
  if (out->flip1) std::reverse(out->path1.begin(), out->path1.end()), i1 = static_cast<int>(segs1.size()) - 1 - i1;
  if (out->flip2) std::reverse(out->path2.begin(), out->path2.end()), i2 = static_cast<int>(segs2.size()) - 1 - i2;
  untangle_pieces h1, h2;
  if (!split_wire_at_crossings(out->path1, i1, p1, 0, p1, 1, &h1) ||
      !split_wire_at_crossings(out->path2, i2, p1, 0, p1, 1, &h2))
    return false;
  out->new1 = rejoin_wire_pieces(h2.head, h1.middle, nullptr);
  out->new2 = rejoin_wire_pieces(h1.head, h2.middle, nullptr);
  merge_collinear_points(&out->new1);
  merge_collinear_points(&out->new2);
  return path_is_octilinear(out->new1) && path_is_octilinear(out->new2) && out->new1.back() == out->path1.back() &&
         out->new2.back() == out->path2.back();
}

}  // namespace

int fanout_swap(wire_typ* w1, wire_typ* w2, shape_typ* s1, shape_typ* s2) {
  if (trace_output_on && both_diagonal_or_none(s1, s2)) out_printf("## fanout_swap: diag crossing diag\n");
  // The wire's via end, at either end: a wire read back from a file runs
  // from its pin.
  const auto via_end = [](const wire_typ* w) -> term_typ* {
    if (w->from && w->from->isVia()) return w->from;
    return w->to && w->to->isVia() ? w->to : nullptr;
  };
  term_typ* v1 = via_end(w1);
  term_typ* v2 = via_end(w2);
  if (!v1 || !v2 || v1 == v2 || !v1->isVia() || !v2->isVia() || v1->p_pads != v2->p_pads) return 0;
  if (v1->fixed() || v2->fixed()) return 0;
  const auto only_wire = [](term_typ* via, const wire_typ* own) {
    for (link_typ* l = via->rebuildLinks(); l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (w && w != own && w->shape) return false;
    }
    return true;
  };
  if (!only_wire(v1, w1) || !only_wire(v2, w2)) return 0;
  untangle_point p1;
  if (!crossing_on_both(s1, s2, &p1)) return 0;
  const untangle_point at1{v1->x, v1->y}, at2{v2->x, v2->y};
  // Each wire starts where the other's via stood and runs the other's way
  // to the crossing, then its own way on.
  traded_wire_heads t;
  if (!trade_wire_heads(w1, w2, v1, v2, s1, s2, p1, &t) || t.path1.front() != at1 || t.path2.front() != at2) return 0;
  untangle_path& new1 = t.new1;
  untangle_path& new2 = t.new2;
  const bool flip1 = t.flip1, flip2 = t.flip2;
  const int32_t d = detour_distance(w1, w2);
  unzone_wire(w1);
  unzone_wire(w2);
  int left = kink_wire(&new1, 1, p1, p1, d, kink_env_for(w1));
  if (left != 0) left = kink_wire(&new2, left, p1, p1, d, kink_env_for(w2));
  // As for the double crossing: without a detour the two wires would meet
  // where they crossed.
  if (left != 0 || !path_is_octilinear(new1) || !path_is_octilinear(new2)) {
    rezone_wire(w1);
    rezone_wire(w2);
    return 0;
  }
  irtu_MoveTerm(v1, at2.x - at1.x, at2.y - at1.y);
  irtu_MoveTerm(v2, at1.x - at2.x, at1.y - at2.y);
  if (flip1) std::reverse(new1.begin(), new1.end());
  if (flip2) std::reverse(new2.begin(), new2.end());
  write_wire_path(w1, new1);
  write_wire_path(w2, new2);
  settle_marker(state.marker);
  return 1;
}

namespace {

untangle_pin_swap_hooks pin_swap_hooks;

// The pin behind a wire end: a terminal that stands for a pin (a real
// pin's pseudo terminal) leads to it; any other terminal is its own pin.
term_typ* pin_behind_end(term_typ* t) {
  if (t && (t->ttype & term_type::kReal) && t->real()) return t->real();
  return t;
}

bool net_has_many_pins(const net_typ* net) {
  int pins = 0;
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (t->isPinOrSmd() && ++pins > 5) return true;
  return false;
}

bool pins_not_swappable(term_typ* p, term_typ* q) {
  if (!p || !q || p == q || !p->isPinOrSmd() || !q->isPinOrSmd()) return true;
  if (!p->component() || p->component() != q->component()) return true;
  if (!pin_swap_hooks.same_swap_group || !pin_swap_hooks.same_swap_group(p, q)) return true;
  for (const term_typ* t : {p, q})
    if (!t->pnet || t->pnet->isPower() || net_has_many_pins(t->pnet)) return true;
  return false;
}

int pin_swap_routed_links(term_typ* t) {
  int n = 0;
  for (link_typ* l = t->rebuildLinks(); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (w && w->state() != WIRE_DELETED && w->shape) ++n;
  }
  return n;
}

bool too_many_wires_at(term_typ* t1, term_typ* p, term_typ* t2, term_typ* q) {
  if (pin_swap_routed_links(p) > 1 || pin_swap_routed_links(q) > 1) return true;
  return (t1 != p && pin_swap_routed_links(t1) > 2) || (t2 != q && pin_swap_routed_links(t2) > 2);
}

// The pins at the ends t1 of w1 and t2 of w2 swap their nets; each wire
// then starts at its new pin, runs the other's former way to the crossing
// and its own way on, with a detour where the two meet.
int try_pin_swap(term_typ* t1, term_typ* t2, wire_typ* w1, wire_typ* w2, shape_typ* s1, shape_typ* s2) {
  term_typ* p = pin_behind_end(t1);
  term_typ* q = pin_behind_end(t2);
  if (pins_not_swappable(p, q) || too_many_wires_at(t1, p, t2, q)) return 0;
  // The placement floor moves the wiring that ends at the pins themselves;
  // a wire that ends at a terminal standing for its pin would be left
  // joined to the wrong net.
  if (t1 != p || t2 != q) return 0;
  untangle_point p1;
  if (!crossing_on_both(s1, s2, &p1)) return 0;
  // Both walked from their pins.
  traded_wire_heads t;
  if (!trade_wire_heads(w1, w2, t1, t2, s1, s2, p1, &t) || t.new1.front() != t.path2.front() ||
      t.new2.front() != t.path1.front())
    return 0;
  untangle_path& new1 = t.new1;
  untangle_path& new2 = t.new2;
  const bool flip1 = t.flip1, flip2 = t.flip2;
  if (trace_output_on && both_diagonal_or_none(s1, s2)) out_printf("## redo_swap_pins_wires: diag crossing diag\n");
  const int32_t d = detour_distance(w1, w2);
  unzone_wire(w1);
  unzone_wire(w2);
  int left = kink_wire(&new1, 1, p1, p1, d, kink_env_for(w1));
  if (left != 0) left = kink_wire(&new2, left, p1, p1, d, kink_env_for(w2));
  // Without a detour the two wires would meet where they crossed.
  rezone_wire(w1);
  rezone_wire(w2);
  if (left != 0 || !path_is_octilinear(new1) || !path_is_octilinear(new2)) return 0;
  net_typ* const net1 = p->pnet;
  net_typ* const net2 = q->pnet;
  if (!pin_swap_hooks.swap_pins || pin_swap_hooks.swap_pins(p, q) != 0 || p->pnet != net2 || q->pnet != net1)
    return 0;
  // The swap hands each wire the other pin; should it not, the pins swap
  // back rather than leave a wire joined to the other net.
  if ((flip1 ? w1->to : w1->from) != q || (flip2 ? w2->to : w2->from) != p) {
    pin_swap_hooks.swap_pins(p, q);
    return 0;
  }
  unzone_wire(w1);
  unzone_wire(w2);
  if (flip1) std::reverse(new1.begin(), new1.end());
  if (flip2) std::reverse(new2.begin(), new2.end());
  write_wire_path(w1, new1);
  write_wire_path(w2, new2);
  // The swap broke each net into connections while its wire still ran from
  // the other pin: they are made again from the wiring as it now joins.
  for (net_typ* net : {net1, net2}) {
    net->flags &= ~breakup_flags::kBrokenUp;
    breakup_net(net, 1, false);
  }
  settle_marker(state.marker);
  return 1;
}

}  // namespace

void set_untangle_pin_swap_hooks(const untangle_pin_swap_hooks& hooks) { pin_swap_hooks = hooks; }

int pin_swap_untangle(wire_typ* w1, wire_typ* w2, shape_typ* s1, shape_typ* s2) {
  if (!w1->from || !w1->to || !w2->from || !w2->to) return 0;
  const std::pair<term_typ*, term_typ*> ends[] = {
      {w1->to, w2->to}, {w1->from, w2->from}, {w1->to, w2->from}, {w1->from, w2->to}};
  for (const auto& [t1, t2] : ends)
    if (try_pin_swap(t1, t2, w1, w2, s1, s2)) return 1;
  return 0;
}

int tangle1(term_typ* via) {
  if (!via || !via->isVia() || via->fixed()) return 0;
  std::vector<wire_typ*> wires;
  for (link_typ* l = via->rebuildLinks(); l; l = l->next)
    if (l->item) wires.push_back(static_cast<wire_typ*>(l->item));
  if (wires.size() != 2) return 0;
  wire_typ* a = wires[0];
  wire_typ* b = wires[1];
  if (a == b || !wire_may_move(a) || !wire_may_move(b)) return 0;
  untangle_path pa, pb;
  std::vector<shape_typ*> sa, sb;
  if (!read_wire_path(a, &pa, &sa) || !read_wire_path(b, &pb, &sb)) return 0;
  // Both wires are walked from the via.
  const untangle_point at{via->x, via->y};
  const auto from_via = [&via, &at](wire_typ* w, untangle_path* p) {
    if (w->to == via && w->from != via) std::reverse(p->begin(), p->end());
    return (w->from == via || w->to == via) && p->front() == at;
  };
  if (!from_via(a, &pa) || !from_via(b, &pb)) return 0;
  const auto crossing = [&pa, &pb](int i, int j, untangle_point* x) {
    int32_t cx, cy;
    const int da = untangle_dir_between(pa[i], pa[i + 1]), db = untangle_dir_between(pb[j], pb[j + 1]);
    if (!line_cross(pa[i], da, pb[j], db, &cx, &cy)) return false;
    *x = {cx, cy};
    return point_on_segment(*x, pa[i], pa[i + 1]) && point_on_segment(*x, pb[j], pb[j + 1]);
  };
  const int na = static_cast<int>(pa.size()) - 1, nb = static_cast<int>(pb.size()) - 1;
  const int64_t near = pseudo_inch / 20;
  int first_a = -1, first_b = -1;
  untangle_point x{};
  for (int i = 0; i < na && first_a < 0; ++i)
    for (int j = 0; j < nb; ++j) {
      untangle_point c;
      if (!crossing(i, j, &c)) continue;
      if (std::llabs(static_cast<int64_t>(c.x) - at.x) + std::llabs(static_cast<int64_t>(c.y) - at.y) < near) continue;
      first_a = i, first_b = j, x = c;
      break;
    }
  if (first_a < 0) return 0;
  // The far crossing: the last pair met from the first one on.
  int last_a = first_a, last_b = first_b;
  for (int i = first_a; i < na; ++i)
    for (int j = last_b; j < nb; ++j) {
      untangle_point c;
      if ((i == first_a && j == first_b) || !crossing(i, j, &c)) continue;
      last_a = i, last_b = j, x = c;
    }
  untangle_path new_a{x}, new_b{x};
  new_a.insert(new_a.end(), pa.begin() + last_a + 1, pa.end());
  new_b.insert(new_b.end(), pb.begin() + last_b + 1, pb.end());
  merge_collinear_points(&new_a);
  merge_collinear_points(&new_b);
  if (new_a.back() != pa.back() || new_b.back() != pb.back() || !path_is_octilinear(new_a) ||
      !path_is_octilinear(new_b))
    return 0;
  // The via must stand clear at the crossing; where it would meet other
  // copper it goes back and the wires stay as they were.
  irtu_MoveTerm(via, x.x - at.x, x.y - at.y);
  if (owner_has_conflict(via)) {
    irtu_MoveTerm(via, at.x - x.x, at.y - x.y);
    return 0;
  }
  unzone_wire(a);
  unzone_wire(b);
  if (a->to == via && a->from != via) std::reverse(new_a.begin(), new_a.end());
  if (b->to == via && b->from != via) std::reverse(new_b.begin(), new_b.end());
  write_wire_path(a, new_a);
  write_wire_path(b, new_b);
  return 1;
}

int untangle_vias(int move_set) {
  int moved = 0;
  if (move_set & untangle_moves::kViaLoops) {
    std::vector<term_typ*> vias;
    for (net_typ* net = net_typ::firstNet(); net; net = net->next)
      for (term_typ* t = net->first_term; t; t = t->pterm)
        if (t->isVia()) vias.push_back(t);
    for (term_typ* via : vias) moved += tangle1(via);
  }
  if (trace_output_on) out_printf("## Total tangle1 count %d\n", moved);
  return moved;
}

int untangle_sweep(int move_set) {
  using namespace untangle_moves;
  int doubles = 0, singles = 0;
  // Each marker is taken with its mark in the deletion record: a move frees
  // markers, and one the next check makes at a freed address is another
  // marker, left to the next sweep.
  const deletion_recording_scope recording;
  const deletion_record& destroyed = push_deletions();
  std::vector<std::pair<shape_typ*, uint32_t>> markers;
  for (shape_typ* m = design_conflict_markers ? &design_conflict_markers->shape : nullptr; m; m = m->next)
    markers.emplace_back(m, destroyed.mark(m));
  std::unordered_set<const shape_typ*> live = live_markers();
  for (const auto& [marker, mark] : markers) {
    if (destroyed.gone(marker, mark) || !live.count(marker)) continue;
    if ((marker->check_marks & kCrossingMarker) != kCrossingMarker) continue;
    shape_typ *s1 = nullptr, *s2 = nullptr;
    if (!marker_segments(marker, &s1, &s2) || !pair_may_move(s1, s2)) continue;
    state.marker = marker;
    wire_typ* w1 = s1->wire();
    wire_typ* w2 = s2->wire();
    // Read before any move: a move that succeeds frees the two segments.
    const bool orthogonal = s1->dir() <= DIR_W && s2->dir() <= DIR_W;
    bool moved = false;
    if (move_set & kDoubleCross) {
      if (double_cross(w1, w2, s1, s2)) {
        ++doubles;
        moved = true;
      }
    }
    // Stand-in until the SMD swap move is built (single_swap): a crossing
    // that only it could remove stays.
    if (!moved && (orthogonal || route_control.diagonal_routing)) {
      // A move taken back leaves other segments in the wires: the marker's
      // are gone, and the other moves pass it by.
      int result = 0;
      if ((move_set & kSingleCross) && (result = single_cross(w1, w2, s1, s2)) == 0)
        result = single_cross(w2, w1, s2, s1);
      if (result == 0 && (move_set & kNewSingleCross) && (result = new_single_cross(w1, w2, s1, s2)) == 0)
        result = new_single_cross(w2, w1, s2, s1);
      if (result == 0 && (move_set & kFanoutSwap)) result = fanout_swap(w1, w2, s1, s2);
      if (result == 0 && (move_set & kPinSwap)) result = pin_swap_untangle(w1, w2, s1, s2);
      moved = result > 0;
      if (moved) ++singles;
      if (result < 0) live = live_markers();
    }
    state.marker = nullptr;
    if (moved) live = live_markers();
  }
  if (trace_output_on && (doubles != 0 || singles != 0))
    out_printf("## Total %d doublex, %d singlex.\n", doubles, singles);
  return doubles + singles;
}

int untangle_crossings(int move_set) {
  using namespace untangle_moves;
  if (move_set == 0) return 0;
  if (route_attempt.phase != kPhaseInitial && route_attempt.phase != kPhaseConverge) return 0;
  untangle_run_moves = move_set;
  int removed = 0;
  if (move_set >= kDoubleCross) {
    for (int sweep = 0; sweep < 10; ++sweep) {
      const int n = untangle_sweep(move_set);
      removed += n;
      if (n == 0) break;
    }
  }
  if (get_dynamic_pinswap() > 0) removed += untangle_sweep(kPinSwap);
  if (move_set & 7) removed += untangle_vias(move_set);
  return removed;
}

int tangle_command() { return untangle_crossings(untangle_moves::kDoubleCross | untangle_moves::kSingleCross); }

int get_dynamic_pinswap() {
  const int v = get_ctrl_value("dynamic_pinswap");
  return v > 0 ? v : 0;
}
