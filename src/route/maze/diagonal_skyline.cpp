// The diagonal skyline: in 45-degree routing, obstacles are met along their
// true slanted outlines.  A new probe that runs into the clearance band of a
// 45-degree wire keeps the part of it in front of the band: whole columns
// that never reach the band stay rectangles, the columns cut by it become a
// trapezoid whose lead side runs along the band, and columns whose start
// already lies in the band die.  A slant strip parallel to the wire keeps
// what lies beside the band.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "database/layers.h"
#include "geometry/shape.h"
#include "geometry/trapezoid.h"
#include "database/zones/zone.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/probe_clip.h"
#include "route/maze/probe_cost.h"
#include "route/maze/probe_fracture.h"
#include "route/maze/skyline.h"
#include "route/maze/slant_geometry.h"
#include "database/route_control.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

using namespace probe_flags;

bool diagonal_dir(int d) { return d >= DIR_NE && d <= DIR_NW; }

// A frame in which the child grows north and the wire rises: the child's
// direction and the wire's slope are brought there by swapping the axes and
// mirroring them; pieces found there are mapped back.
struct frame {
  bool swap = false, mirror_y = false, mirror_x = false;

  void to(int32_t* x, int32_t* y) const {
    if (swap) std::swap(*x, *y);
    if (mirror_y) *y = -*y;
    if (mirror_x) *x = -*x;
  }
  void back(int32_t* x, int32_t* y) const {
    if (mirror_x) *x = -*x;
    if (mirror_y) *y = -*y;
    if (swap) std::swap(*x, *y);
  }
  box_typ to(const box_typ& b) const {
    int32_t x1 = b.xlo, y1 = b.ylo, x2 = b.xhi, y2 = b.yhi;
    to(&x1, &y1), to(&x2, &y2);
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  }
  box_typ back(const box_typ& b) const {
    int32_t x1 = b.xlo, y1 = b.ylo, x2 = b.xhi, y2 = b.yhi;
    back(&x1, &y1), back(&x2, &y2);
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  }
  // Each mirror turns a rising slant side into a falling one.
  uint32_t back_bits(uint32_t bits) const {
    if (mirror_x == mirror_y) return bits;
    uint32_t out = 0;
    if (bits & TPLeadP45) out |= TPLeadN45;
    if (bits & TPLeadN45) out |= TPLeadP45;
    if (bits & TPBaseP45) out |= TPBaseN45;
    if (bits & TPBaseN45) out |= TPBaseP45;
    return out;
  }
};

frame frame_for(int dir, const shape_typ* wire) {
  frame f;
  f.swap = dir == DIR_E || dir == DIR_W;
  f.mirror_y = dir == DIR_S || dir == DIR_W;
  int32_t x1 = wire->xpt, y1 = wire->ypt, x2 = wire->xsize, y2 = wire->ysize;
  f.to(&x1, &y1), f.to(&x2, &y2);
  const bool rising = (static_cast<long long>(x2) - x1) * (static_cast<long long>(y2) - y1) > 0;
  f.mirror_x = !rising;
  return f;
}

struct piece_spec {
  box_typ box;
  int kind;
  uint32_t bits;
};

// The part of a north-growing box in front of the band k - D <= y - x <=
// k + D, in the frame: columns past the band's lower side, cut along it.
void pieces_before_band(const box_typ& c, long long k, long long D, std::vector<piece_spec>& out) {
  const long long below = k - D - 1;  // the largest free y - x under the band
  const long long above = k + D + 1;  // the least free y - x over it
  // Columns that start over the band stay over it as they grow.
  const long long left_hi = std::min<long long>(c.xhi, static_cast<long long>(c.ylo) - above);
  if (left_hi >= c.xlo) out.push_back({{c.xlo, c.ylo, static_cast<int32_t>(left_hi), c.yhi}, RECT, 0});
  // Columns that start under the band: whole ones where the band lies
  // beyond the top, a trapezoid along the band for the rest.
  const long long xa = std::max<long long>(c.xlo, static_cast<long long>(c.ylo) - below);
  if (xa > c.xhi) return;
  const long long full_lo = std::max<long long>(xa, static_cast<long long>(c.yhi) - below);
  if (full_lo <= c.xhi) out.push_back({{static_cast<int32_t>(full_lo), c.ylo, c.xhi, c.yhi}, RECT, 0});
  const long long xb = std::min<long long>(c.xhi, full_lo - 1);
  if (xb >= xa) {
    const long long top = xb + below;
    if (xa == xb || top == c.ylo)
      out.push_back({{static_cast<int32_t>(xa), c.ylo, static_cast<int32_t>(xb), static_cast<int32_t>(top)}, RECT, 0});
    else
      out.push_back({{static_cast<int32_t>(xa), c.ylo, static_cast<int32_t>(xb), static_cast<int32_t>(top)}, TZOID, TPLeadP45});
  }
}

void diagonal_recost(probe_typ* p) {
  rtrprb_set_goal(p);
  rtrprb_probe_cost(p);
}

// The band of the wire grown by the gap, in y - x of the frame: its centre
// and half width.
void wire_band(const frame& f, const shape_typ* wire, int32_t gap, long long* k, long long* D) {
  int32_t x1 = wire->xpt, y1 = wire->ypt;
  f.to(&x1, &y1);
  *k = static_cast<long long>(y1) - x1;
  *D = static_cast<long long>(std::ceil((wire->diameter / 2.0 + gap) * 1.4142135623730951));
}

// A rectangle or straight-sided child against the band: the child becomes
// the first piece, the others join the new probes.
void cut_rect_at_band(probe_typ* c, const shape_typ* wire, int32_t gap) {
  const frame f = frame_for(c->dir(), wire);
  long long k, D;
  wire_band(f, wire, gap, &k, &D);
  std::vector<piece_spec> pieces;
  pieces_before_band(f.to(box_typ{c->xlo, c->ylo, c->xhi, c->yhi}), k, D, pieces);
  if (pieces.empty()) {
    c->kill();
    return;
  }
  for (size_t i = 1; i < pieces.size(); ++i) {
    const box_typ b = f.back(pieces[i].box);
    probe_typ* q = rtrfr_make_piece(c, b.xlo, b.ylo, b.xhi, b.yhi);
    if (!q) continue;
    q->setKind(pieces[i].kind);
    q->pflags = (q->pflags & ~kSlantBits) | f.back_bits(pieces[i].bits);
    rtrfr_normalize(q);
    rtrprb_refresh_base_point(q);
    diagonal_recost(q);
  }
  const box_typ b = f.back(pieces[0].box);
  c->set(b.xlo, b.ylo, b.xhi, b.yhi);
  c->setKind(pieces[0].kind);
  c->pflags = (c->pflags & ~kSlantBits) | f.back_bits(pieces[0].bits);
  rtrfr_normalize(c);
  rtrprb_refresh_base_point(c);
  diagonal_recost(c);
}

// The jump of a rectangle child across a 45-degree wire it may cross: a
// trapezoid whose base and lead run along the two sides of the wire's band,
// over the child's columns in which the band lies wholly inside the child.
void jump_across_band(probe_typ* c, shape_typ* wire, int32_t gap) {
  const int32_t limit = current_wire_limits.limit_crossing < 0 ? 255 : current_wire_limits.limit_crossing;
  const int price = route_costs.crossing;
  if (wire->diameter <= 1 || c->jumps + 1 > limit) return;
  if (static_cast<long long>(c->cost) + price >= route_costs.cost_limit) return;
  const frame f = frame_for(c->dir(), wire);
  long long k, D;
  wire_band(f, wire, gap, &k, &D);
  const box_typ cb = f.to(box_typ{c->xlo, c->ylo, c->xhi, c->yhi});
  const long long xlo = std::max<long long>(cb.xlo, cb.ylo - (k - D)), xhi = std::min<long long>(cb.xhi, cb.yhi - (k + D));
  if (xlo > xhi) return;
  const box_typ band = f.back(box_typ{static_cast<int32_t>(xlo), static_cast<int32_t>(xlo + k - D), static_cast<int32_t>(xhi),
                                     static_cast<int32_t>(xhi + k + D)});
  if (band.xlo < maze.xmin || band.xhi > maze.xmax || band.ylo < maze.ymin || band.yhi > maze.ymax) return;
  probe_typ* j = rtrprb_alloc_probe(c, 3);
  if (!j) return;
  rtrprb_release_polypts(j);
  j->set(band.xlo, band.ylo, band.xhi, band.yhi);
  j->setKind(TZOID);
  j->pflags = (j->pflags & ~kSlantBits) | f.back_bits(TPLeadP45 | TPBaseP45) | kJumped;
  j->jumps = static_cast<uint8_t>(std::min(255, j->jumps + 1));
  j->jumped = wire;
  j->sflags = (j->sflags & ~probe_side::kSqueeze) | probe_side::kJump;
  shape_typ* parent = j->psource;
  j->psource = c;
  rtrprb_refresh_base_point(j);
  diagonal_recost(j);
  j->psource = parent;
  probe_add_cost(j, price);
  if (j->cost >= route_costs.cost_limit) {
    j->next = nullptr;
    rtrprb_free_probe(j);
    return;
  }
  rtrsk_insert_child(j);
}

// A slant strip parallel to the wire keeps the parts beside the band; one
// across it is stopped at the wire.
void cut_slant_at_band(probe_typ* c, const shape_typ* wire, int32_t gap) {
  const bool rising = wire->dir() == DIR_NE || wire->dir() == DIR_SW;
  const bool parallel = rising == ((c->pflags & SPP45Dir) != 0);
  if (!parallel) {
    rtrtr_clip_probe(c, wire, nullptr, c->dir());
    return;
  }
  rtrfr_fracture_probe(c, wire, nullptr, gap, c->dir(), true);
  // What the strip kept lies in the band: it stops before the wire's box.
  const box_typ grown{wire->xlo - gap, wire->ylo - gap, wire->xhi + gap, wire->yhi + gap};
  rtrtr_clip_probe(c, wire, &grown, c->dir());
}

bool is_diagonal_wire(const shape_typ* s) { return s && s->isPath() && diagonal_dir(s->dir()); }

}  // namespace

namespace {

// Cuts the live new probes that meet the 45-degree segment (grown by the
// gap) along its band; the parts of a child beside the box are split off
// first, so that only the columns the segment spans are cut.
int cut_children_at_segment(shape_typ* seg, const box_typ& box, int32_t gap) {
  // A wire of another net that may be crossed is jumped as well as met.
  const bool crossable = seg->objKind() == OBJ_WIRE && seg->p_object && rtrfr_is_pushable(seg, 0);
  shape_typ beside;
  beside.set(box.xlo, box.ylo, box.xhi, box.yhi);
  int live = 0;
  for (probe_typ* c = maze.child_head; c; c = c->nextProbe()) {
    if (c->cost >= route_costs.cost_limit) continue;
    ++live;
    if (!c->meets(box) || c->dir() < DIR_N || c->dir() > DIR_W || c->jumped == seg) continue;
    if (!probe_touches_shape(c, seg, gap)) continue;
    switch (c->kind()) {
      case RECT:
        rtrfr_fracture_probe(c, &beside, nullptr, 0, c->dir(), true);
        if (!probe_touches_shape(c, seg, gap)) break;
        if (crossable && !(c->sflags & (probe_side::kJump | probe_side::kSqueeze))) jump_across_band(c, seg, gap);
        cut_rect_at_band(c, seg, gap);
        break;
      case SLNT: cut_slant_at_band(c, seg, gap); break;
      default: rtrtr_clip_probe(c, seg, nullptr, c->dir()); break;
    }
  }
  return live;
}

// A 45-degree piece of a pad's outline, one unit wide, for the band cut.
void outline_segment(shape_typ* seg, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  seg->setShapeKind(PATH);
  seg->xpt = x1, seg->ypt = y1, seg->xsize = x2, seg->ysize = y2;
  seg->diameter = 1;
  const bool rising = (static_cast<long long>(x2) - x1) * (static_cast<long long>(y2) - y1) > 0;
  seg->setDir(rising ? DIR_NE : DIR_SE);
  seg->set(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

// An axis piece of the pad's outline met by the encounter like the pad.
int axis_piece(wave_item* it, const box_typ& b) {
  wave_item piece = *it;
  piece.xlo = b.xlo, piece.ylo = b.ylo, piece.xhi = b.xhi, piece.yhi = b.yhi;
  piece.order = &piece;
  return rtrsk_diag_axis_obstacle(&piece, true);
}

}  // namespace

int rtrsk_diag_wire(wave_item* it, int32_t gap) {
  // The item may stand for only a corner of the wire near the sweep: the
  // columns beside the whole wire are the free ones.
  const shape_typ* w = it->object;
  const box_typ whole{w->xlo - gap, w->ylo - gap, w->xhi + gap, w->yhi + gap};
  return cut_children_at_segment(it->object, whole, gap);
}

int rtrsk_octagon_pad(wave_item* it) {
  const int32_t xlo = it->xlo, ylo = it->ylo, xhi = it->xhi, yhi = it->yhi;
  const int32_t half = std::min(xhi - xlo, yhi - ylo) / 2;
  // The corners of the octagon around the grown circle: cut short enough
  // that each slanted face stays outside it.
  const int32_t c = static_cast<int32_t>(half * (2.0 - 1.4142135623730951));
  struct pieces {
    box_typ face;
    int32_t a[4], b[4];
    box_typ band;
  };
  const box_typ band_ns{xlo, ylo + c, xhi, yhi - c}, band_ew{xlo + c, ylo, xhi - c, yhi};
  pieces p;
  switch (skyline.dir) {
    case DIR_N: p = {{xlo + c, ylo, xhi - c, ylo}, {xhi - c, ylo, xhi, ylo + c}, {xlo, ylo + c, xlo + c, ylo}, band_ns}; break;
    case DIR_S: p = {{xlo + c, yhi, xhi - c, yhi}, {xhi - c, yhi, xhi, yhi - c}, {xlo, yhi - c, xlo + c, yhi}, band_ns}; break;
    case DIR_E: p = {{xlo, ylo + c, xlo, yhi - c}, {xlo, ylo + c, xlo + c, ylo}, {xlo, yhi - c, xlo + c, yhi}, band_ew}; break;
    default: p = {{xhi, ylo + c, xhi, yhi - c}, {xhi - c, ylo, xhi, ylo + c}, {xhi - c, yhi, xhi, yhi - c}, band_ew}; break;
  }
  if (axis_piece(it, p.face) == 0) return 0;
  for (const int32_t* q : {p.a, p.b}) {
    shape_typ seg;
    outline_segment(&seg, q[0], q[1], q[2], q[3]);
    if (cut_children_at_segment(&seg, seg, 0) == 0) return 0;
  }
  if (axis_piece(it, p.band) == 0) return 0;
  return 1;
}

int rtrsk_skyking_trapezoid(wave_item* it) {
  static int reports = 0;
  const shape_typ* s = it->object;
  corner_point p1, p2, p3, p4;
  triangle_vertices(s, p1, p2, p3, p4);
  // Counter-clockwise: the lower left first.
  std::vector<corner_point> ring;
  if (s->dir() == DIR_N || s->dir() == DIR_S) ring = {p1, p3, p4, p2};
  else if (s->dir() == DIR_E || s->dir() == DIR_W) ring = {p1, p2, p4, p3};
  else return rtrsk_diag_axis_obstacle(it, true);
  std::vector<corner_point> pts;
  for (const corner_point& p : ring)
    if (pts.empty() || p.x != pts.back().x || p.y != pts.back().y) pts.push_back(p);
  if (pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y) pts.pop_back();
  if (pts.size() < 3) return rtrsk_diag_axis_obstacle(it, true);
  // Which edges (by their direction of travel) face a child of each
  // direction, N, S, E, W.
  static const bool facing[9][4] = {{false, false, false, false}, {true, true, false, true},  {true, true, true, false},
                                    {true, false, true, true},    {false, true, true, true},  {true, false, false, true},
                                    {false, true, true, false},   {true, false, true, false}, {false, true, false, true}};
  static const int head_on[5] = {0, DIR_E, DIR_W, DIR_S, DIR_N};
  const int d = skyline.dir;
  if (d < DIR_N || d > DIR_W) return rtrsk_diag_axis_obstacle(it, true);
  const int32_t gap = it->halo;
  struct face {
    corner_point a, b;
    int code;
  };
  std::vector<face> faces;
  for (size_t i = 0; i < pts.size(); ++i) {
    const corner_point& a = pts[i];
    const corner_point& b = pts[(i + 1) % pts.size()];
    const int code = vector_direction(static_cast<int64_t>(b.x) - a.x, static_cast<int64_t>(b.y) - a.y);
    const long long dx = std::llabs(static_cast<long long>(b.x) - a.x), dy = std::llabs(static_cast<long long>(b.y) - a.y);
    const bool straight = dx == 0 || dy == 0, diagonal = dx == dy;
    if (code < 1 || code > 8 || (!straight && !diagonal)) {
      if (trace_output_on && reports < 25) {
        ++reports;
        out_printf("##Error: idx=%zu p1=(%d,%d) p2=(%d,%d) dir=%d: rtrsk_skyking_trapezoid()\n", i, a.x, a.y, b.x, b.y, code);
      }
      continue;
    }
    if (facing[code][d - 1]) faces.push_back({a, b, code});
  }
  std::stable_partition(faces.begin(), faces.end(), [&](const face& f) { return f.code == head_on[d]; });
  // An item may hold only part of the pad's clearance (the rest is open to
  // a run leaving the pin beside it): the cuts stay within the item's box.
  const box_typ held = it->box();
  for (const face& f : faces) {
    const box_typ seg_box{std::min(f.a.x, f.b.x), std::min(f.a.y, f.b.y), std::max(f.a.x, f.b.x), std::max(f.a.y, f.b.y)};
    const box_typ grown{std::max(seg_box.xlo - gap, held.xlo), std::max(seg_box.ylo - gap, held.ylo),
                        std::min(seg_box.xhi + gap, held.xhi), std::min(seg_box.yhi + gap, held.yhi)};
    if (grown.xlo > grown.xhi || grown.ylo > grown.yhi) continue;
    int live;
    if (f.code >= DIR_NE) {
      shape_typ seg;
      outline_segment(&seg, f.a.x, f.a.y, f.b.x, f.b.y);
      live = cut_children_at_segment(&seg, grown, gap);
    } else {
      live = axis_piece(it, grown);
    }
    if (live == 0) return 0;
  }
  return 1;
}

int rtrsk_diag_axis_obstacle(wave_item* it, bool no_via_squeeze) {
  const bool strip_goal = !route_attempt.pair_routing;
  const bool diagonal_object = it->object && diagonal_dir(it->object->dir());
  int live = 0;
  probe_typ* before = nullptr;
  for (probe_typ* c = maze.child_head; c; before = c, c = c->nextProbe()) {
    if (c->cost >= route_costs.cost_limit) continue;
    ++live;
    if (!c->meets(it->box())) continue;
    if (c->kind() != RECT || diagonal_object) {
      if (probe_touches_shape(c, it->object, it->halo)) horizon(it, c, before, true, no_via_squeeze, strip_goal);
    } else {
      horizon(it, c, before, false, no_via_squeeze, strip_goal);
    }
  }
  return live;
}

int rtrsk_diag_obstacle(wave_item* it) {
  const shape_typ* s = it->object;
  const int32_t gap = std::max(layer_route(skyline.layer).half_width, 0) + it->clearance;
  if (is_diagonal_wire(s) && (s->objKind() == OBJ_WIRE || s->objKind() == OBJ_KEEPOUT || s->objKind() == OBJ_WIRE_KEEPOUT) &&
      !shape_is_goal(s))
    return rtrsk_diag_wire(it, gap);
  const layer_typ* l = layer_record(skyline.layer);
  const bool axis_layer = l && (l->direction == LAYER_VERTICAL || l->direction == LAYER_HORIZONTAL);
  const int kind = s ? s->objKind() : 0;
  // Stand-in until layers keep their outward margin: it counts as 0.
  const int32_t margin = 0;
  if (s && s->shapeKind() == CIRCLE && s->p_object && (kind == OBJ_TERM || kind == OBJ_KEEPOUT || kind == OBJ_WIRE_KEEPOUT) &&
      !shape_is_goal(s) && axis_layer && s->diameter / 4 > margin + std::max(layer_route(skyline.layer).half_width, 0)) {
    rtrsk_octagon_pad(it);
    return rtrsk_live_children();
  }
  if (s && (s->shapeKind() == TRIANGLE || s->shapeKind() == TRAPEZOID) && !shape_is_goal(s)) {
    rtrsk_skyking_trapezoid(it);
    return rtrsk_live_children();
  }
  return rtrsk_diag_axis_obstacle(it, false);
}

int rtrsk_diag_probe(wave_item* it) {
  auto* P = static_cast<probe_typ*>(it->object);
  if (P == maze.old_probe || P->dead()) return rtrsk_live_children();
  const bool seed_sibling = !is_probe(maze.old_probe) && P->psource == maze.old_probe;
  int live = 0;
  for (probe_typ* C = maze.child_head; C; C = C->nextProbe()) {
    if (C->cost >= route_costs.cost_limit) continue;
    ++live;
    if (P->dead() || !C->meets(*P)) continue;
    if (C->psource == P->psource) {
      if (probe_inside(C, P)) {
        C->kill();
        continue;
      }
      if (!(P->pflags & kKept) && probe_inside(P, C)) {
        P->kill();
        unzone_shape(P);
        continue;
      }
    }
    if (seed_sibling || !probes_touch(C, P)) continue;
    if (C->kind() == SLNT && P->kind() == SLNT && (C->pflags & SPP45Dir) != (P->pflags & SPP45Dir)) continue;
    const bool other_side = C->isSource() != P->isSource();
    if (other_side || (C->kind() == RECT && P->kind() == RECT)) {
      probe_meets_probe(P, C);
      continue;
    }
    // Stand-in until the cost and cross resolutions of slanted probes are
    // built: the new probe gives way to a slanted one of its own side (the
    // space beyond is reached through that probe).
    shape_typ beside;
    beside.set(P->xlo, P->ylo, P->xhi, P->yhi);
    rtrfr_fracture_probe(C, &beside, nullptr, 0, C->dir() <= DIR_W ? C->dir() : 0, true);
    if (probes_touch(C, P)) rtrtr_clip_probe(C, P, nullptr, C->dir());
  }
  return live;
}
