/*
 * Splits probes that meet an obstacle, so that the free parts can go on separately. For a probe on
 * its way, rtrfr_fracture_probe picks a rule by shape; the rule makes new pieces beside the
 * obstacle and shrinks the original to the part still facing it. For via probes,
 * rtrfr_fracture_via cuts by one or more boxes, keeps the pieces that can hold a via on the via
 * grid, and kills the original. New pieces join the search through rtrsk_insert_child, and the
 * callers get back how many were made. The predicates decide which wires and vias may be moved out
 * of the way.
 */
#include "route/maze/probe_fracture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/trapezoid.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "rules/via_grid.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/probe_cost.h"
#include "route/maze/skyline.h"
#include "route/maze/slant_geometry.h"
#include "runtime/layout_mode.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {
using namespace probe_flags;

bool net_fixed(const net_typ* net) { return net && (net->flags & net_flags::kFixed); }
}  // namespace

// Returns null when no probe can be allocated, and the rules then leave that ground in the
// original. The piece takes over shape, slant bits and source from the probe, and is normalized
// last because that depends on its bounds.
probe_typ* rtrfr_make_piece(probe_typ* probe, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  // A triangle with this jump kind gives it up when cut. The flags are cleared on the original
  // first, because the copies below would otherwise hand the finished sides on to the piece.
  if (probe->kind() == TRNGL && ((probe->pflags & kJumpAsideKind) >> 6) == 1) {
    probe->pflags &= ~kJumpAsideKind;
    probe->sflags &= ~probe_side::kSidesDone;
  }
  probe_typ* piece = rtrprb_alloc_probe(probe, 2);
  if (!piece) return nullptr;
  piece->psource = probe->psource;
  piece->setKind(probe->kind());
  piece->pflags = (piece->pflags & ~kSlantBits) | (probe->pflags & kSlantBits);
  // The jump and finished-side flags are passed on for probes on a single layer; a piece spanning
  // several keeps what the allocation gave it.
  if (probe->zlo == probe->zhi) {
    piece->pflags = (piece->pflags & ~kJumped) | (probe->pflags & kJumped);
    piece->sflags = (piece->sflags & ~probe_side::kSidesDone) | (probe->sflags & probe_side::kSidesDone);
  }
  piece->set(xlo, ylo, xhi, yhi);
  rtrsk_insert_child(piece);
  rtrfr_normalize(piece);
  if (log_level >= 5) rtrprb_print_probe("fracture", piece);
  return piece;
}

// Reduces a shape to the simplest one its bounds and slant bits support: triangles become
// trapezoids, and trapezoids without slants, or too short for them, become rectangles.
void rtrfr_normalize(probe_typ* p) {
  const uint32_t bits = p->pflags & kSlantBits;
  switch (p->kind()) {
    case TRNGL: p->setKind(TZOID); [[fallthrough]];
    case TZOID: {
      if (!bits) {
        p->setKind(RECT);
        break;
      }
      const bool vertical = p->dir() == DIR_N || p->dir() == DIR_S;
      const long long along = vertical ? static_cast<long long>(p->yhi) - p->ylo : static_cast<long long>(p->xhi) - p->xlo;
      long long across = vertical ? static_cast<long long>(p->xhi) - p->xlo : static_cast<long long>(p->yhi) - p->ylo;
      // Two converging slants eat up the width from both sides, so width counts double. With a
      // width of 40 and a length of 60, a single slant stays a trapezoid, but a converging pair
      // needs 80 and becomes a rectangle.
      const bool converging = bits == (TPLeadP45 | TPBaseN45) || bits == (TPLeadN45 | TPBaseP45);
      if (converging) across *= 2;
      if (along < across) p->setKind(RECT);
      break;
    }
    default: break;
  }
  // Applies to every rectangle, including those that came in as one, so no rectangle leaves with
  // slant bits.
  if (p->kind() == RECT) p->pflags &= ~kSlantBits;
}

// Fixed wires, wires of fixed nets and wires without a net are refused in every mode. Mode 4 also
// refuses inner and loop shield wires but accepts the rest, even those of the net being routed.
// The other modes refuse shield wires during a shield attempt, and wires of the routed net at all
// times.
bool rtrfr_is_pushable(const shape_typ* s, int mode) {
  if (!s || s->objKind() != OBJ_WIRE || !s->p_object) return false;
  const wire_typ* w = s->wire();
  if (w->fixed() || !w->net() || net_fixed(w->net())) return false;
  const int shield = w->shieldKind();
  if ((shield == InnerWire || shield == ShieldLoop) && (mode == 4 || route_attempt.shield_attempt)) return false;
  if (mode == 4) return true;
  if (w->net() == maze_net()) return false;
  // In phase 1, with both hide levels at zero, wires carrying either of these state bits stay
  // where they are.
  if (route_attempt.hide_level[0] == 0 && route_attempt.hide_level[1] == 0 && (s->state & 0x9u) &&
      route_attempt.phase == 1)
    return false;
  return true;
}

// The via counterpart of rtrfr_is_pushable: mode 4 lets the routed net's own vias through, the
// other modes do not.
bool rtrfr_is_pushable_via(const shape_typ* s, int mode) {
  if (!s || s->objKind() != OBJ_TERM || !s->p_object) return false;
  const term_typ* t = s->term();
  if (t->node() != VIA || t->fixed() || net_fixed(t->net())) return false;
  return mode == 4 || t->net() != maze_net();
}

// -- planar fracturing ------------------------------------------------------

namespace {

int goof_reports = 0;

// Rounds up except for a tiny excess: 7.5 becomes 8, but 7.00005 stays 7, so rounding noise does
// not widen a gap.
int32_t round_up(double v) { return static_cast<int32_t>(v + 0.9999); }

// The bounding box of the part of the probe's outline between two lines
// across one axis (axis 0: x between lo and hi; 1: y); false when empty.
bool slice_box(const probe_typ* p, int axis, int32_t lo, int32_t hi, box_typ* out) {
  // Clips the outline as a polygon, first at lo and then at hi, and takes the bounds of what
  // remains. For the triangle (0,0), (10,0), (0,10) cut to x from 4 to 10, the y range shrinks to
  // 0 to 6, which cutting the bounding box alone would miss.
  int32_t xs[4], ys[4];
  const int n = probe_vertices(p, xs, ys);
  std::vector<std::pair<double, double>> poly;
  for (int i = 0; i < n; ++i) poly.emplace_back(xs[i], ys[i]);
  auto clip = [&](double bound, bool keep_above) {
    std::vector<std::pair<double, double>> res;
    const size_t m = poly.size();
    for (size_t i = 0; i < m; ++i) {
      const auto& a = poly[i];
      const auto& b = poly[(i + 1) % m];
      const double va = axis == 0 ? a.first : a.second, vb = axis == 0 ? b.first : b.second;
      const bool ina = keep_above ? va >= bound : va <= bound;
      const bool inb = keep_above ? vb >= bound : vb <= bound;
      // An inside corner is added before the crossing that follows it, which keeps the corners in
      // ring order for the second cut.
      if (ina) res.push_back(a);
      if (ina != inb) {
        // One end is inside and the other outside, so va and vb differ and the division is valid.
        const double t = (bound - va) / (vb - va);
        res.emplace_back(a.first + t * (b.first - a.first), a.second + t * (b.second - a.second));
      }
    }
    poly.swap(res);
  };
  clip(lo, true);
  if (!poly.empty()) clip(hi, false);
  if (poly.empty()) return false;
  double x0 = poly[0].first, x1 = x0, y0 = poly[0].second, y1 = y0;
  for (const auto& q : poly) x0 = std::min(x0, q.first), x1 = std::max(x1, q.first), y0 = std::min(y0, q.second), y1 = std::max(y1, q.second);
  out->set(static_cast<int32_t>(std::lround(x0)), static_cast<int32_t>(std::lround(y0)), static_cast<int32_t>(std::lround(x1)),
           static_cast<int32_t>(std::lround(y1)));
  return true;
}

void recost_probe(probe_typ* p) {
  rtrprb_set_goal(p);
  rtrprb_probe_cost(p);
}

// Sides 1 and 2 cut along x, 3 and 4 along y, and 0 along both. With x from 0 to 100, an obstacle
// from 40 to 60 and a gap of 5, the pieces are 0 to 34 and 66 to 100, and the probe keeps 35 to
// 65. Neighbours differ by one unit, so no coordinate belongs to two.
int rect_rule(probe_typ* p, const box_typ& ob, int32_t g, int side, std::vector<probe_typ*>& made) {
  int count = 0;
  auto piece = [&](int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
    if (probe_typ* q = rtrfr_make_piece(p, xlo, ylo, xhi, yhi)) {
      made.push_back(q);
      ++count;
      return true;
    }
    return false;
  };
  // The grown range is kept in 64 bits, as adding the gap could overflow near the ends of the
  // 32-bit range. The casts below follow tests that the value lies within the probe.
  const long long a = static_cast<long long>(ob.xlo) - g, c = static_cast<long long>(ob.xhi) + g;
  const long long b = static_cast<long long>(ob.ylo) - g, d = static_cast<long long>(ob.yhi) + g;
  if (side == 0 || side == 1 || side == 2) {
    // The probe is narrowed only after the piece exists, so a failed allocation loses no ground.
    // Later cuts use the narrowed bounds: with side 0 the y pieces span just the x range left
    // between the side pieces.
    if (a > p->xlo && a <= p->xhi && piece(p->xlo, p->ylo, static_cast<int32_t>(a - 1), p->yhi)) p->xlo = static_cast<int32_t>(a);
    if (c >= p->xlo && c < p->xhi && piece(static_cast<int32_t>(c + 1), p->ylo, p->xhi, p->yhi)) p->xhi = static_cast<int32_t>(c);
    if (side != 0) return count;
  }
  if (b > p->ylo && b <= p->yhi && piece(p->xlo, p->ylo, p->xhi, static_cast<int32_t>(b - 1))) p->ylo = static_cast<int32_t>(b);
  if (d >= p->ylo && d < p->yhi && piece(p->xlo, static_cast<int32_t>(d + 1), p->xhi, p->yhi)) p->yhi = static_cast<int32_t>(d);
  return count;
}

// Cuts at the obstacle's own bounds, without adding a gap. Each piece is the bounding box of a
// slice of the outline, so slanted sides shorten it across as well.
int trapezoid_rule(probe_typ* p, const box_typ& ob, int side, std::vector<probe_typ*>& made) {
  const int axis = side == 1 || side == 2 ? 0 : 1;
  const int32_t lo = axis == 0 ? p->xlo : p->ylo, hi = axis == 0 ? p->xhi : p->yhi;
  const int32_t a = axis == 0 ? ob.xlo : ob.ylo, c = axis == 0 ? ob.xhi : ob.yhi;
  int count = 0;
  auto piece = [&](int32_t from, int32_t to) {
    box_typ b;
    if (!slice_box(p, axis, from, to, &b)) return false;
    probe_typ* q = rtrfr_make_piece(p, b.xlo, b.ylo, b.xhi, b.yhi);
    if (!q) return false;
    made.push_back(q);
    ++count;
    return true;
  };
  // The new limits are collected first and applied after both pieces are made, because slice_box
  // needs the uncut outline of p.
  int32_t keep_lo = lo, keep_hi = hi;
  if (c >= lo && c < hi && piece(c + 1, hi)) keep_hi = c;
  if (a > lo && a <= hi && piece(lo, a - 1)) keep_lo = a;
  if (keep_lo != lo || keep_hi != hi) {
    box_typ b;
    if (slice_box(p, axis, keep_lo, keep_hi, &b)) p->set(b.xlo, b.ylo, b.xhi, b.yhi);
  }
  if (p->kind() == TRNGL) p->setKind(TZOID);
  rtrfr_normalize(p);
  return count;
}

// The range of the strip's diagonal coordinate (y - x for positive strips,
// x + y for negative ones).
void strip_range(const probe_typ* p, bool positive, long long* lo, long long* hi) {
  // Corners on one 45-degree edge share the same coordinate, so two numbers describe the strip's
  // width and place.
  probe_point c[4];
  probe_corners(p, c);
  *lo = LLONG_MAX, *hi = LLONG_MIN;
  for (const probe_point& q : c) {
    const long long v = positive ? static_cast<long long>(q.y) - q.x : static_cast<long long>(q.x) + q.y;
    *lo = std::min(*lo, v), *hi = std::max(*hi, v);
  }
}

// Sets a strip to the part of it whose diagonal coordinate lies in [k1, k2].
void strip_set_range(probe_typ* p, bool positive, long long k1, long long k2) {
  // The reverse of strip_range. The bounds along the travel direction stay and the others are
  // computed from the limits. For a northward positive strip with ylo 0 and height 20, the range
  // -30 to -10 gives x from 10 to 50: the lower edge runs from 10 to 30 and the upper edge is
  // shifted by the height.
  const bool across_x = p->dir() == DIR_N || p->dir() == DIR_S;
  const long long w = static_cast<long long>(p->xhi) - p->xlo, h = static_cast<long long>(p->yhi) - p->ylo;
  if (across_x) {
    if (positive) p->xlo = static_cast<int32_t>(p->ylo - k2), p->xhi = static_cast<int32_t>(p->ylo - k1 + h);
    else p->xlo = static_cast<int32_t>(k1 - h - p->ylo), p->xhi = static_cast<int32_t>(k2 - p->ylo);
  } else {
    if (positive) p->ylo = static_cast<int32_t>(k1 + p->xlo), p->yhi = static_cast<int32_t>(k2 + p->xhi);
    else p->ylo = static_cast<int32_t>(k1 - p->xhi), p->yhi = static_cast<int32_t>(k2 - p->xlo);
  }
  (void)w;
}

// The obstacle's range of the diagonal coordinate grown by the gap.
void obstacle_range(const shape_typ* s, const box_typ& box, int32_t g, bool positive, long long* lo, long long* hi) {
  // This coordinate changes by the square root of 2 for each unit moved squarely across the strip,
  // so distances are multiplied by it: a gap of 10 becomes 15 after rounding up.
  auto value = [positive](double x, double y) { return positive ? y - x : x + y; };
  const double r2 = 1.4142135623730951;
  // A circle is measured from its centre, with the radius added to the gap: a gap of 10 and a
  // diameter of 20 give a reach of 29. Its bounding box would reach further along the diagonal.
  if (s && s->shapeKind() == CIRCLE) {
    const double v = value((static_cast<double>(s->xlo) + s->xhi) / 2, (static_cast<double>(s->ylo) + s->yhi) / 2);
    const int32_t r = round_up((g + s->diameter / 2.0) * r2);
    *lo = static_cast<long long>(std::floor(v)) - r, *hi = static_cast<long long>(std::ceil(v)) + r;
    return;
  }
  // Here the two end points and half the width are enough. Paths in IC designs, or with this style
  // bit set, fall through to the bounding box.
  if (s && s->shapeKind() == PATH && !is_ic_mode() && !(s->style & 0x4u)) {
    const double v1 = value(s->xpt, s->ypt), v2 = value(s->xsize, s->ysize);
    const int32_t r = round_up((g + s->diameter / 2.0) * r2);
    *lo = static_cast<long long>(std::min(v1, v2)) - r, *hi = static_cast<long long>(std::max(v1, v2)) + r;
    return;
  }
  const int32_t r = round_up(g * r2);
  // Real corners give a tighter range than the box. Probes are excluded although they may have
  // these shapes, and are measured by the box given.
  if (s && !is_probe(s) && (s->shapeKind() == TRIANGLE || s->shapeKind() == TRAPEZOID)) {
    corner_point p[4];
    triangle_vertices(s, p[0], p[1], p[2], p[3]);
    double lo_v = value(p[0].x, p[0].y), hi_v = lo_v;
    for (const corner_point& q : p) lo_v = std::min(lo_v, value(q.x, q.y)), hi_v = std::max(hi_v, value(q.x, q.y));
    *lo = static_cast<long long>(lo_v) - r, *hi = static_cast<long long>(hi_v) + r;
    return;
  }
  const double v1 = value(box.xlo, box.ylo), v2 = value(box.xhi, box.yhi), v3 = value(box.xlo, box.yhi),
               v4 = value(box.xhi, box.ylo);
  *lo = static_cast<long long>(std::min({v1, v2, v3, v4})) - r;
  *hi = static_cast<long long>(std::max({v1, v2, v3, v4})) + r;
}

// Works like rect_rule, but on the diagonal coordinate: a strip from 0 to 100 and an obstacle
// range of 40 to 60 give pieces 0 to 39 and 61 to 100, and p keeps 40 to 60.
int slant_rule(probe_typ* p, const shape_typ* s, const box_typ& ob, int32_t g, std::vector<probe_typ*>& made) {
  const bool positive = (p->pflags & SPP45Dir) != 0;
  long long slo, shi, olo, ohi;
  strip_range(p, positive, &slo, &shi);
  obstacle_range(s, ob, g, positive, &olo, &ohi);
  int count = 0;
  long long keep_lo = slo, keep_hi = shi;
  auto piece = [&](long long k1, long long k2) {
    // The piece starts with all of p's bounds and is trimmed right after, since strip_set_range
    // derives the new bounds from the existing ones.
    probe_typ* q = rtrfr_make_piece(p, p->xlo, p->ylo, p->xhi, p->yhi);
    if (!q) return false;
    strip_set_range(q, positive, k1, k2);
    made.push_back(q);
    ++count;
    return true;
  };
  // The second cut compares with keep_lo, so it respects ground already given to the first piece.
  if (olo > slo && olo <= shi && piece(slo, olo - 1)) keep_lo = olo;
  if (ohi >= keep_lo && ohi < shi && piece(ohi + 1, shi)) keep_hi = ohi;
  if (keep_lo != slo || keep_hi != shi) strip_set_range(p, positive, keep_lo, keep_hi);
  return count;
}

}  // namespace

// Returns the number of new pieces, not counting p, which stays alive with what is left. The
// item's box takes precedence over the obstacle's; with neither there is nothing to cut and the
// answer is 0.
int rtrfr_fracture_probe(probe_typ* p, const shape_typ* obstacle, const wave_item* item, int32_t gap, int side,
                         bool recost) {
  box_typ ob;
  if (item) ob = item->box();
  else if (obstacle) ob = *obstacle;
  else return 0;
  probe_typ before;
  const bool check = trace_output_on;
  // Taken before the rules shrink p, so that the tracing checks can compare each result with the
  // uncut bounds.
  if (check) before.copyFrom(*p);
  std::vector<probe_typ*> made;
  int count = 0;
  switch (p->kind()) {
    case RECT: count = rect_rule(p, ob, gap, side, made); break;
    case TRNGL:
    // A trapezoid needs an axis to be cut along, so side 0 is replaced by the probe's own
    // direction, or by 1 if it has none of the four.
    case TZOID: count = trapezoid_rule(p, ob, side ? side : (p->dir() >= DIR_N && p->dir() <= DIR_W ? p->dir() : 1), made); break;
    case SLNT: count = slant_rule(p, obstacle ? obstacle : (item ? item->object : nullptr), ob, gap, made); break;
    default:
      if (trace_output_on) out_printf("## Unknown probe shape\n");
      return 0;
  }
  if (check) {
    for (probe_typ* q : made) rtr_fracture(obstacle, &before, q);
    rtr_fracture(obstacle, &before, p);
  }
  // Pricing waits until all cuts are done, because it reads the final bounds to place the base
  // point. The original is priced again too, as it may have lost the part that held its base
  // point.
  if (recost && count > 0) {
    for (probe_typ* q : made) recost_probe(q);
    recost_probe(p);
  }
  return count;
}

// A check that changes nothing on the piece: it answers the code of the first rule broken, or 0.
// Codes 1 and 2 mean outside the maze box, 3 inverted bounds, 4 a triangle with unequal legs, 5
// and 6 a piece reaching beyond the probe it came from. For slants the first test is
// rtrsla_slant_outside_mazebox, with its own code. Reports stop after 60 for the whole run.
int rtr_fracture(const shape_typ* obstacle, const probe_typ* before, const probe_typ* piece) {
  if (!piece || piece->dead()) return 0;
  int code = 0;
  if (piece->kind() == SLNT) {
    code = rtrsla_slant_outside_mazebox(piece);
  } else if (piece->xlo < maze.xmin || piece->xhi > maze.xmax) {
    code = 1;
  } else if (piece->ylo < maze.ymin || piece->yhi > maze.ymax) {
    code = 2;
  }
  if (!code && (piece->xlo > piece->xhi || piece->ylo > piece->yhi)) code = 3;
  if (!code && piece->kind() == TRNGL && piece->xhi - piece->xlo != piece->yhi - piece->ylo) code = 4;
  if (!code && before && (piece->xlo < before->xlo || piece->xhi > before->xhi)) code = 5;
  if (!code && before && (piece->ylo < before->ylo || piece->yhi > before->yhi)) code = 6;
  if (code && trace_output_on && goof_reports < 60) {
    ++goof_reports;
    out_printf("## fracture goof %d, z=%d, pdir=%d, sdir=%d\n", code, piece->zlo, before ? before->dir() : 0,
               obstacle ? obstacle->dir() : 0);
  }
  return code;
}

// -- via fracturing ------------------------------------------------------------

namespace {

// The answer is at least 1, because rtrfr_frac_via_rect_by_45diag derives its loop step from it
// and a step of zero would not advance.
int32_t largest_pitch(const probe_typ* p) {
  int32_t m = 0;
  for (int z = std::max<int>(p->zlo, 1); z <= p->zhi && z <= design_layer_count; ++z) m = std::max(m, layer_route(z).pitch);
  return m > 0 ? m : 1;
}

// Cuts one via probe by a box; the pieces join the list after it.  The
// probe dies when it was cut or is covered.
int rect_cut_via(probe_typ* p, const box_typ& bx, padstack_typ* via, std::vector<probe_typ*>* out) {
  // Bounds are inclusive, so a box that shares just an edge coordinate with the probe does cut it.
  // A return of 0 has two meanings that callers tell apart by dead(): the box missed the probe, or
  // it left no usable piece.
  if (p->dead() || bx.xhi < p->xlo || bx.xlo > p->xhi || bx.yhi < p->ylo || bx.ylo > p->yhi) return 0;
  int count = 0;
  auto piece = [&](int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
    probe_typ* q = rtrprb_alloc_probe(p, 0);
    if (!q) return;
    q->psource = p->psource;
    q->setKind(RECT);
    q->setDir(DIR_NONE);
    q->set(xlo, ylo, xhi, yhi);
    rtrprb_refresh_base_point(q);
    int cost = q->cost;
    // A piece without a point on the via grid is freed at once and not counted. The cost is worked
    // out as an int and limited before it goes into the 16-bit field.
    if (via_grid_probe(q, via, &cost)) {
      rtrprb_free_probe(q);
      return;
    }
    q->cost = static_cast<int16_t>(std::min(cost, kDeadCost));
    if (out) out->push_back(q);
    else rtrsk_insert_child(q);
    ++count;
  };
  // The side pieces take the full height and the other two just the width between them, so no two
  // overlap. A probe of 0 to 100 both ways and a box of 40 to 60 both ways give two pieces of full
  // height, x 0 to 39 and 61 to 100, and two with x 40 to 60, y 0 to 39 and 61 to 100.
  if (bx.xlo > p->xlo && bx.xlo <= p->xhi) piece(p->xlo, p->ylo, bx.xlo - 1, p->yhi);
  if (bx.xhi >= p->xlo && bx.xhi < p->xhi) piece(bx.xhi + 1, p->ylo, p->xhi, p->yhi);
  const int32_t xlo = std::max(p->xlo, bx.xlo), xhi = std::min(p->xhi, bx.xhi);
  if (bx.ylo > p->ylo && bx.ylo <= p->yhi) piece(xlo, p->ylo, xhi, bx.ylo - 1);
  if (bx.yhi >= p->ylo && bx.yhi < p->yhi) piece(xlo, bx.yhi + 1, xhi, p->yhi);
  // What is left of the probe lies under the box: it cannot hold the via.
  p->kill();
  return count;
}

// Cuts every probe of the list (the probe first) by every box.
int cut_list_by_boxes(probe_typ* p, const std::vector<box_typ>& boxes, padstack_typ* via) {
  // Pieces join the search only after the last box, since a later box may cut them again. The
  // count includes those intermediate pieces and can therefore exceed the number of survivors.
  std::vector<probe_typ*> live{p};
  int count = 0;
  for (const box_typ& b : boxes) {
    std::vector<probe_typ*> next;
    for (probe_typ* q : live) {
      if (q->dead()) continue;
      std::vector<probe_typ*> pieces;
      const int n = rect_cut_via(q, b, via, &pieces);
      // Zero pieces from a living probe means the box missed it, so it goes on to the next box. A
      // covered probe is dead and drops out of the list here.
      if (n == 0 && !q->dead()) {
        next.push_back(q);
        continue;
      }
      count += n;
      next.insert(next.end(), pieces.begin(), pieces.end());
    }
    live.swap(next);
  }
  for (probe_typ* q : live)
    if (q != p) rtrsk_insert_child(q);
  return count;
}

int via_rect_rule(probe_typ* p, const shape_typ* obstacle, const box_typ& bx, padstack_typ* via) {
  if (bx.xhi < p->xlo || bx.xlo > p->xhi || bx.yhi < p->ylo || bx.ylo > p->yhi) return 0;
  const int d = obstacle ? obstacle->dir() : 0;
  // A diagonal path fills only a small part of its bounding box, so it is cut by a staircase of
  // boxes instead of the whole box. Paths of direction 13 are likewise broken into smaller boxes,
  // below.
  if (obstacle && obstacle->isPath() && d >= DIR_NE && d <= DIR_NW) return rtrfr_frac_via_rect_by_45diag(p, obstacle, bx, via);
  if (obstacle && obstacle->isPath() && d == 13) {
    std::vector<box_typ> boxes;
    decompose_nonortho_rects(obstacle, largest_pitch(p) / 2, [&](const box_typ& b) { boxes.push_back(b); });
    return cut_list_by_boxes(p, boxes, via);
  }
  return cut_list_by_boxes(p, {bx}, via);
}

}  // namespace

int rtrfr_fracture_via(probe_typ* p, const shape_typ* obstacle, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi,
                       padstack_typ* via) {
  const box_typ bx{xlo, ylo, xhi, yhi};
  const int d = obstacle ? obstacle->dir() : 0;
  const bool diagonal_path = obstacle && obstacle->isPath() && d >= DIR_NE && d <= DIR_NW;
  // Rectangles are cut directly unless a diagonal path meets one with a real area; a rectangle of
  // zero width or height takes this way in any case.
  if (p->kind() == RECT && (p->xlo == p->xhi || p->ylo == p->yhi || !diagonal_path)) return via_rect_rule(p, obstacle, bx, via);
  if (p->kind() != POLY) {
    int cost = p->cost;
    // The probe must hold a grid point before it is turned into a polygon; if it does not,
    // via_grid_probe has already killed it.
    if (via_grid_probe(p, via, &cost)) return 0;
    p->cost = static_cast<int16_t>(std::min(cost, kDeadCost));
    const int n = morph_probe_into_polygon(p, obstacle);
    // A single point is left: it becomes a rectangle of zero size. The point is read before the
    // polygon is released, as it lives in polypts.
    if (n == 1) {
      const int32_t x = p->polypts ? p->polypts->x : p->xlo, y = p->polypts ? p->polypts->y : p->ylo;
      rtrprb_release_polypts(p);
      p->setKind(RECT);
      p->set(x, y, x, y);
      p->setXYpt(x, y);
      return via_rect_rule(p, obstacle, bx, via);
    }
    if (n <= 0) {
      p->kill();
      return 0;
    }
  }
  // Stand-in until wiring clean-up fractures via polygons: a polygon via
  // probe is cut by the obstacle's box like a rectangle over its bounds.
  rtrprb_release_polypts(p);
  p->setKind(RECT);
  rtrprb_refresh_base_point(p);
  return via_rect_rule(p, obstacle, bx, via);
}

// Cuts a via probe by a 45-degree path, using boxes that follow the path so that the corners of
// its bounding box remain open to vias. Whenever the staircase does not apply, the whole box is
// used, which blocks more but leaves no part of the path uncovered.
int rtrfr_frac_via_rect_by_45diag(probe_typ* p, const shape_typ* path, const box_typ& bx, padstack_typ* via) {
  static int reports = 0;
  int32_t x1 = path->xpt, y1 = path->ypt, x2 = path->xsize, y2 = path->ysize;
  // The ends are ordered by x, so the sign of rise alone tells a rising path from a falling one.
  if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
  const long long run = static_cast<long long>(x2) - x1, rise = static_cast<long long>(y2) - y1;
  if (run == 0 || std::llabs(rise) != run) {
    if (trace_output_on && reports < 50) {
      ++reports;
      out_printf("### Bad shape (%d,%d) (%d,%d): rtrfr_frac_via_rect_by_45diag()\n", x1, y1, x2, y2);
    }
    return cut_list_by_boxes(p, {bx}, via);
  }
  // The margin is how far the box reaches beyond the path's left end. If the box does not reach
  // beyond it, the largest pitch takes its place.
  int32_t m = x1 - bx.xlo;
  if (m <= 0) m = largest_pitch(p);
  long long step = 4LL * m;
  // Late, strong attempts use finer steps, which leave more free room beside the path at the price
  // of more boxes: with a margin of 10 the step falls from 40 to 16.
  if ((route_attempt.phase == 2 || route_attempt.phase == 3) && route_attempt.attack_level >= 80)
    step = static_cast<long long>(std::ceil(m * 1.4142135623730951)) + 1;
  if (step >= run) return cut_list_by_boxes(p, {bx}, via);
  // A staircase of boxes along the path: each covers the path's band over
  // one step of x, from the line offset across it to the box edge.
  const bool rising = rise > 0;
  const int32_t u = static_cast<int32_t>(std::ceil(m * 0.7071067811865475));
  std::vector<box_typ> boxes;
  const int32_t xend = std::min(bx.xhi, p->xhi);
  // For a path rising from (0,0) with margin 10 and step 40, the first box covers x -10 to 30. The
  // centre line runs there from y -10 to 30, and twice u (8) plus the margin is 26, giving y -36
  // to 56 before the limits of the box apply. Each box starts at the x where the last one ended,
  // so there is no gap between them.
  for (long long x = bx.xlo; x <= xend; x += step) {
    const long long xa = x, xb = std::min<long long>(x + step, bx.xhi);
    // The band's y range over [xa, xb]: the centre line's y there, grown by
    // the margin measured across and the step.
    const long long ya = y1 + (rising ? xa - x1 : x1 - xa), yb = y1 + (rising ? xb - x1 : x1 - xb);
    const long long lo = std::max<long long>(bx.ylo, std::min(ya, yb) - 2LL * u - m);
    const long long hi = std::min<long long>(bx.yhi, std::max(ya, yb) + 2LL * u + m);
    if (lo > hi) continue;
    boxes.push_back({static_cast<int32_t>(xa), static_cast<int32_t>(lo), static_cast<int32_t>(xb), static_cast<int32_t>(hi)});
  }
  if (boxes.empty()) return cut_list_by_boxes(p, {bx}, via);
  return cut_list_by_boxes(p, boxes, via);
}

// -- the via grid -----------------------------------------------------------------

int via_grid_probe(probe_typ* p, padstack_typ* via, int* cost) {
  auto snapped = [via](int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
    return box_typ{snap_x_to_via_grid(xlo, via, 1), snap_y_to_via_grid(ylo, via, 1), snap_x_to_via_grid(xhi, via, -1),
                   snap_y_to_via_grid(yhi, via, -1)};
  };
  box_typ s = snapped(p->xlo, p->ylo, p->xhi, p->yhi);
  bool fits = s.xlo <= s.xhi && s.ylo <= s.yhi;
  if (fits && s.xlo == p->xlo && s.ylo == p->ylo && s.xhi == p->xhi && s.yhi == p->yhi) return 0;
  if (fits && p->kind() == RECT) {
    p->set(s.xlo, s.ylo, s.xhi, s.yhi);
    rtrprb_refresh_base_point(p);
    return 0;
  }
  if (fits && (p->kind() == SLNT || p->kind() == TZOID || p->kind() == TRNGL)) {
    probe_typ trial;
    trial.copyFrom(*p);
    // The trial must not share the list link or the polygon points of p while the setters work on
    // it.
    trial.next = nullptr;
    trial.polypts = nullptr;
    // Cutting to the slanted outline may move the other bounds off the grid
    // again: each cut is snapped again until the box holds still.
    box_typ g = s;
    for (int round = 0; round < 8; ++round) {
      rtrprb_set_probe_xlo(&trial, g.xlo, nullptr);
      rtrprb_set_probe_xhi(&trial, g.xhi, nullptr);
      rtrprb_set_probe_ylo(&trial, g.ylo, nullptr);
      rtrprb_set_probe_yhi(&trial, g.yhi, nullptr);
      fits = !trial.dead() && trial.xlo <= trial.xhi && trial.ylo <= trial.yhi;
      if (!fits) break;
      g = snapped(trial.xlo, trial.ylo, trial.xhi, trial.yhi);
      fits = g.xlo <= g.xhi && g.ylo <= g.yhi;
      if (!fits || (g.xlo == trial.xlo && g.ylo == trial.ylo && g.xhi == trial.xhi && g.yhi == trial.yhi)) break;
    }
    // Tested again after the loop, because the eighth round may end with bounds that still move;
    // such a probe is refused.
    fits = fits && g.xlo == trial.xlo && g.ylo == trial.ylo && g.xhi == trial.xhi && g.yhi == trial.yhi;
    if (fits) {
      const bool vertical = p->dir() == DIR_N || p->dir() == DIR_S;
      const long long along = vertical ? static_cast<long long>(trial.yhi) - trial.ylo : static_cast<long long>(trial.xhi) - trial.xlo;
      const long long across = vertical ? static_cast<long long>(trial.xhi) - trial.xlo : static_cast<long long>(trial.yhi) - trial.ylo;
      const uint32_t bits = p->pflags & kSlantBits;
      // The width of a strip's bounds includes the sideways shift over its length, so a width
      // below the length would leave no strip. Trapezoids must meet the same proportions as in
      // rtrfr_normalize; here a failure rejects the shape instead of turning it into a rectangle,
      // which would cover ground outside the outline.
      if (p->kind() == SLNT) fits = across >= along;
      else {
        const bool converging = bits == (TPLeadP45 | TPBaseN45) || bits == (TPLeadN45 | TPBaseP45);
        fits = along >= (converging ? 2 * across : across);
      }
    }
    if (fits) {
      p->set(trial.xlo, trial.ylo, trial.xhi, trial.yhi);
      rtrprb_refresh_base_point(p);
      rtrfr_normalize(p);
      return 0;
    }
  } else if (fits) {
    if (trace_output_on) out_printf("## Error shapeKind=%d: via_grid_probe()\n", p->kind());
  }
  // A hard attempt in an IC design would rather have a via off the grid
  // than none: it pays once for leaving the grid.
  if (is_ic_mode() && route_attempt.attempt_mode == 3) {
    // The flag on the probe keeps a repeated call from charging again. The bounds stay off the
    // grid, and a null cost is accepted.
    if (!(p->sflags & probe_side::kOffViaGrid)) {
      p->sflags |= probe_side::kOffViaGrid;
      if (cost) *cost = cost_add(*cost, route_costs.off_grid);
    }
    return 0;
  }
  p->kill();
  return 1;
}

// -- obstacle predicates -------------------------------------------------------------

bool rtrfr_is_movable_wire(const shape_typ* s) {
  if (!s || !s->p_object) return false;
  if (s->objKind() == OBJ_WIRE) {
    const wire_typ* w = s->wire();
    const int shield = w->shieldKind();
    return !w->fixed() && w->net() && !net_fixed(w->net()) && shield != InnerWire && shield != ShieldLoop;
  }
  if (s->objKind() == OBJ_TERM) {
    const term_typ* t = s->term();
    return t->node() == VIA && !t->fixed() && !net_fixed(t->net());
  }
  return false;
}

bool rtrfr_is_plain_wire(const wire_typ* w) {
  const int shield = w->shieldKind();
  // An inner wire counts as plain as long as it has no shield list; a shield loop does not count
  // as plain in any case. The wire must not be null.
  return !(shield == InnerWire && w->shield_list) && shield != ShieldLoop;
}

// A null net, or one without wires, answers true. Unlike rtrfr_is_plain_wire, an inner wire counts
// as shielded here even without a shield list.
bool rtrfr_has_no_shield(const net_typ* net) {
  for (const wire_typ* w = net ? net->first_wire : nullptr; w; w = w->next_in_net) {
    const int shield = w->shieldKind();
    if (shield == InnerWire || shield == ShieldLoop) return false;
  }
  return true;
}
