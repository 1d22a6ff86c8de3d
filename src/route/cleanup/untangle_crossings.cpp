#include "route/cleanup/untangle_crossings.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>
#include <vector>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "checks/conflict_markers.h"
#include "checks/corner_geometry.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/route_control.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "database/shapes/shape_queries.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "route/cleanup/untangle_geometry.h"
#include "route/control/routing_params.h"
#include "rules/class_pair_rules.h"
#include "runtime/controls.h"
#include "runtime/display_hooks.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "undo/undo.h"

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
  untangle_path path1, path2;
  std::vector<shape_typ*> segs1, segs2;
  if (!read_wire_path(w1, &path1, &segs1) || !read_wire_path(w2, &path2, &segs2)) return 0;
  const untangle_point at1{v1->x, v1->y}, at2{v2->x, v2->y};
  // Both walked from their vias.
  const bool flip1 = v1 != w1->from, flip2 = v2 != w2->from;
  int i1 = index_of(segs1, s1), i2 = index_of(segs2, s2);
  if (flip1) std::reverse(path1.begin(), path1.end()), i1 = static_cast<int>(segs1.size()) - 1 - i1;
  if (flip2) std::reverse(path2.begin(), path2.end()), i2 = static_cast<int>(segs2.size()) - 1 - i2;
  if (path1.front() != at1 || path2.front() != at2) return 0;
  untangle_pieces h1, h2;
  if (!split_wire_at_crossings(path1, i1, p1, 0, p1, 1, &h1) || !split_wire_at_crossings(path2, i2, p1, 0, p1, 1, &h2))
    return 0;
  // Each wire starts where the other's via stood and runs the other's way
  // to the crossing, then its own way on.
  untangle_path new1 = rejoin_wire_pieces(h2.head, h1.middle, nullptr);
  untangle_path new2 = rejoin_wire_pieces(h1.head, h2.middle, nullptr);
  merge_collinear_points(&new1);
  merge_collinear_points(&new2);
  if (!path_is_octilinear(new1) || !path_is_octilinear(new2) || new1.back() != path1.back() ||
      new2.back() != path2.back())
    return 0;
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
  std::vector<shape_typ*> markers;
  for (shape_typ* m = design_conflict_markers ? &design_conflict_markers->shape : nullptr; m; m = m->next)
    markers.push_back(m);
  std::unordered_set<const shape_typ*> live = live_markers();
  for (shape_typ* marker : markers) {
    if (!live.count(marker)) continue;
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
    // Stand-in until the single-crossing, SMD swap and pin swap moves are
    // built (single_cross, new_single_cross, single_swap,
    // pin_swap_untangle): a crossing that only they could remove stays.
    if (!moved && (orthogonal || route_control.diagonal_routing) && (move_set & kFanoutSwap) &&
        fanout_swap(w1, w2, s1, s2)) {
      ++singles;
      moved = true;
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
