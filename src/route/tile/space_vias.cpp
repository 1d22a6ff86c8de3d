// Vias of the space-tile router: the via types of a connection with their
// planes, costs and site grids, the via children of a probe and the
// landings on the layers of a via's span, the sites where a power
// connection may end in a via on its plane, and the keepaway between two
// vias of one path.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "database/layers.h"
#include "database/net.h"
#include "database/power.h"
#include "database/power_terms.h"
#include "database/term.h"
#include "geometry/grid_lines.h"
#include "geometry/shape.h"
#include "geometry/tiling/space_tile_internal.h"
#include "route/fanout/via_table.h"
#include "route/maze/via_models.h"
#include "route/tile/space_router.h"
#include "rules/via_grid.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

using namespace space_tiling;

namespace {

constexpr double kHalfSqrt2 = 0.7071067811865475;
constexpr double kSqrt2Via = 1.4142135623730951;

octagon_bounds_ext via_ext(const octagon_bounds& o) {
  octagon_bounds_ext e;
  static_cast<octagon_bounds&>(e) = o;
  return e;
}

int64_t floor_half(int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }
int64_t ceil_half(int64_t v) { return -floor_half(-v); }


// Tightens one bound only where it cuts; true when the region emptied.
bool raise_lo(octagon_bounds& r, int32_t octagon_bounds::*field, int64_t v, bool (octagon_bounds::*op)(int32_t)) {
  if (v <= r.*field) return false;
  return (r.*op)(static_cast<int32_t>(v));
}
bool lower_hi(octagon_bounds& r, int32_t octagon_bounds::*field, int64_t v, bool (octagon_bounds::*op)(int32_t)) {
  if (v >= r.*field) return false;
  return (r.*op)(static_cast<int32_t>(v));
}

// The dominant class of a cost vector: 1 x, 2 y, 5 a, 6 b, 3 when the
// largest is shared.
int cost_class(double x, double y, double a, double b) {
  int cls = 1;
  double top = x;
  const double rest[3] = {y, a * kHalfSqrt2, b * kHalfSqrt2};
  const int code[3] = {2, 5, 6};
  for (int i = 0; i < 3; ++i) {
    if (rest[i] > top) top = rest[i], cls = code[i];
    else if (rest[i] == top) cls = 3;
  }
  return cls;
}

double vector_total(double x, double y, double a, double b) { return x + y + (a + b) * kSqrt2Via; }

}  // namespace

// -- grid sites ------------------------------------------------------------------------------------

bool snap_region_to_grid(const SpaceSiteGrid& g, octagon_bounds& r) {
  if (r.isEmpty()) return true;
  const int64_t gxlo = grid_line_at_or_above(ceil_half(r.xlo), g.xStep, g.xOffset);
  const int64_t gxhi = grid_line_at_or_below(floor_half(r.xhi), g.xStep, g.xOffset);
  const int64_t gylo = grid_line_at_or_above(ceil_half(r.ylo), g.yStep, g.yOffset);
  const int64_t gyhi = grid_line_at_or_below(floor_half(r.yhi), g.yStep, g.yOffset);
  if (gxlo > gxhi || gylo > gyhi) return true;
  if (raise_lo(r, &octagon_bounds::xlo, 2 * gxlo, &octagon_bounds::raiseXlo) ||
      lower_hi(r, &octagon_bounds::xhi, 2 * gxhi, &octagon_bounds::lowerXhi) ||
      raise_lo(r, &octagon_bounds::ylo, 2 * gylo, &octagon_bounds::raiseYlo) ||
      lower_hi(r, &octagon_bounds::yhi, 2 * gyhi, &octagon_bounds::lowerYhi))
    return true;
  // The diagonal sides can cut every site off a region whose box still holds
  // grid lines: look for one site column by column (a column's y range is
  // where its line crosses the region).
  const int64_t xs = std::max<int64_t>(g.xStep, 1);
  const int64_t columns = (floor_half(r.xhi) - ceil_half(r.xlo)) / xs + 1;
  if (columns > 4096) return false;
  for (int64_t x = grid_line_at_or_above(ceil_half(r.xlo), g.xStep, g.xOffset); 2 * x <= r.xhi; x += xs) {
    const int64_t ylo = std::max({ceil_half(r.ylo), int64_t{r.alo} + x, int64_t{r.blo} - x});
    const int64_t yhi = std::min({floor_half(r.yhi), int64_t{r.ahi} + x, int64_t{r.bhi} - x});
    if (ylo > yhi) continue;
    if (grid_line_at_or_above(ylo, g.yStep, g.yOffset) <= yhi) return false;
  }
  return true;
}

bool via_site_test(const SpaceSiteGrid& grid, const shape_typ* s, int32_t w, const octagon_bounds& region,
                   octagon_bounds_ext& site) {
  if (!s) return false;
  const int64_t xlo = int64_t{s->xlo} + w, ylo = int64_t{s->ylo} + w, xhi = int64_t{s->xhi} - w,
                yhi = int64_t{s->yhi} - w;
  if (xlo > xhi || ylo > yhi) return false;
  octagon_bounds_ext o = via_ext(box_octagon(static_cast<int32_t>(xlo), static_cast<int32_t>(ylo),
                                             static_cast<int32_t>(xhi), static_cast<int32_t>(yhi)));
  // The outline's diagonals (the shape names y - x its b and x + y its a).
  int32_t ymx_lo, xpy_lo, ymx_hi, xpy_hi;
  s->outlineBox(ymx_lo, xpy_lo, ymx_hi, xpy_hi);
  const int64_t m = static_cast<int64_t>(std::ceil(w * kSqrt2Via));
  if (raise_lo(o, &octagon_bounds::alo, ymx_lo + m, &octagon_bounds::raiseAlo) ||
      raise_lo(o, &octagon_bounds::blo, xpy_lo + m, &octagon_bounds::raiseBlo) ||
      lower_hi(o, &octagon_bounds::ahi, ymx_hi - m, &octagon_bounds::lowerAhi) ||
      lower_hi(o, &octagon_bounds::bhi, xpy_hi - m, &octagon_bounds::lowerBhi))
    return false;
  if (!octagon_intersect(o, region)) return false;
  if (snap_region_to_grid(grid, o)) return false;
  site = o;
  return true;
}

bool keep_via_away(octagon_bounds_ext& c, const octagon_bounds& start, int32_t s) {
  if (s <= 0) return false;
  const int32_t d = static_cast<int32_t>(std::ceil(s * kHalfSqrt2));
  octagon_bounds grown = start;
  grown.xlo -= s, grown.ylo -= s, grown.xhi += s, grown.yhi += s;
  grown.alo -= d, grown.blo -= d, grown.ahi += d, grown.bhi += d;
  octagon_bounds inside = c;
  if (!octagon_intersect(inside, grown)) return false;
  // What lies beyond each side of the grown region (a via right on its
  // border keeps the spacing exactly); the largest piece stays.
  octagon_bounds_ext best;
  int64_t best_area = -1;
  for (int side = 0; side < 8; ++side) {
    octagon_bounds_ext piece = c;
    bool empty = false;
    switch (side) {
      case 0: empty = piece.raiseXlo(grown.xhi); break;
      case 1: empty = piece.raiseYlo(grown.yhi); break;
      case 2: empty = piece.lowerXhi(grown.xlo); break;
      case 3: empty = piece.lowerYhi(grown.ylo); break;
      case 4: empty = piece.raiseAlo(grown.ahi); break;
      case 5: empty = piece.raiseBlo(grown.bhi); break;
      case 6: empty = piece.lowerAhi(grown.alo); break;
      default: empty = piece.lowerBhi(grown.blo); break;
    }
    if (empty || piece.isEmpty()) continue;
    const int64_t area = (int64_t{piece.xhi} - piece.xlo + 1) * (int64_t{piece.yhi} - piece.ylo + 1);
    if (area > best_area) best_area = area, best = piece;
  }
  if (best_area < 0) return true;
  c = best;
  return false;
}

// -- via types and costs ------------------------------------------------------------------------------

void SpaceRouter::initViaType(SpaceViaType& vt, term_typ* v, double cost) {
  using namespace space_via_flag;
  vt.via = v;
  const via_model* m = via_model_of(v);
  vt.spacing = m ? 2 * m->via_via_same : 0;
  vt.padRadius = m ? m->radius : 0;
  grid_spec spec;
  via_grid_spec(via_padstack(v), &spec);
  vt.grid.xStep = std::max(spec.x.step, 1), vt.grid.xOffset = spec.x.offset;
  vt.grid.yStep = std::max(spec.y.step, 1), vt.grid.yOffset = spec.y.offset;
  vt.flags &= ~(kDirectCompletion | kSiteSearch);
  vt.planeFirst = vt.planeLast = 0;
  int lo = 0, hi = 0;
  if (net && net->isPower() && power_term_plane_layers(net, v, &lo, &hi) > 0) {
    bool power_layer = false;
    for (int l = 1; l <= layers_ && !power_layer; ++l)
      if (const layer_typ* r = layer_record(l)) power_layer = (r->kind_flags & layer_kind_bits::kPower) != 0;
    if (power_layer) vt.flags |= kSiteSearch;
    // Any site of the via completes only on a plane that is the net's over
    // the whole layer: where the net's plane is copper drawn on the layer,
    // a via in one of its windows, or beyond its outline, stands on none,
    // so the via must find a site on that copper.
    if (!(net->flags & net_flags::kGroundSupply) && whole_plane_layer(net, lo, hi) != 0)
      vt.flags |= kDirectCompletion;
    vt.planeFirst = lo, vt.planeLast = hi;
  }
  vt.viaCost = cost;
  vt.flags |= kInitialised;
}

void SpaceRouter::setup_vias() {
  using namespace space_via_flag;
  const int n = layers_;
  for (SpaceViaType& v : viaTypes) v.flags &= ~(kInUse | kInitialised);
  std::fill(viaMatrix.begin(), viaMatrix.end(), kSpaceNoCost);
  for (int j = 1; j <= n; ++j) setViaCost(j, j, 0.0);
  for (int j = 1; j <= n; ++j)
    for (int k = j + 1; k <= n; ++k) {
      term_typ* v = select_via_for_layers(j, k);
      const double c = v ? via_span_cost(v->zlo, v->zhi) : kSpaceNoCost;
      setViaCost(j, k, c);
      setViaCost(k, j, c);
    }
  for (int j = 3; j <= n; ++j)
    for (int k = j - 2; k >= 1; --k) {
      double m = viaCostBetween(j, k);
      for (int l = k + 1; l <= j - 1; ++l) m = std::min(m, viaCostBetween(j, l) + viaCostBetween(l, k));
      setViaCost(j, k, m);
      setViaCost(k, j, m);
    }
  // One via type per distinct via, each with a plane record n + t whose free
  // space holds the via's centre on every layer of its span.
  for (int j = 1; j <= n; ++j)
    for (int k = j + 1; k <= n; ++k) {
      term_typ* v = select_via_for_layers(j, k);
      if (!v) continue;
      size_t t = 0;
      for (size_t i = 1; i < viaTypes.size() && !t; ++i)
        if (viaTypes[i].via == v) t = i;
      for (size_t i = 1; i < viaTypes.size() && !t; ++i)
        if (!(viaTypes[i].flags & kInUse)) t = i;
      if (!t) continue;
      SpaceViaType& vt = viaTypes[t];
      vt.first = std::max<int>(v->zlo, 1);
      vt.last = std::min<int>(v->zhi, n);
      initViaType(vt, v, viaCostBetween(vt.first, vt.last));
      vt.flags |= kInUse;
      const int rec = n + static_cast<int>(t);
      setLayerRange(rec, vt.first, vt.last, 4);
      // A via plane is cut like the plane of its first layer.
      if (const SpaceLayerRecord* first = record(vt.first)) record(rec)->grid = first->grid;
      for (int l = vt.first; l <= vt.last; ++l) {
        int64_t north = INT32_MIN, south = INT32_MIN, east = INT32_MIN, west = INT32_MIN;
        // The diagonal extents (a = y - x, b = x + y) of the via's outline
        // from its centre: the slanted sides of an obstacle keep them.
        int64_t ne = INT32_MIN, sw = INT32_MIN, se = INT32_MIN, nw = INT32_MIN;
        for (shape_typ* s = v->shape; s; s = s->next) {
          if (l < s->zlo || l > s->zhi) continue;
          north = std::max<int64_t>(north, s->yhi - v->y), south = std::max<int64_t>(south, v->y - s->ylo);
          east = std::max<int64_t>(east, s->xhi - v->x), west = std::max<int64_t>(west, v->x - s->xlo);
          int32_t a_lo, b_lo, a_hi, b_hi;
          s->outlineBox(a_lo, b_lo, a_hi, b_hi);
          const int64_t a0 = int64_t{v->y} - v->x, b0 = int64_t{v->x} + v->y;
          ne = std::max(ne, b_hi - b0), sw = std::max(sw, b0 - b_lo);
          nw = std::max(nw, a_hi - a0), se = std::max(se, a0 - a_lo);
        }
        if (north == INT32_MIN) north = south = east = west = ne = sw = se = nw = 0;
        // An obstacle's low side meets the via's high extent, and the reverse.
        setLayerClearance(rec, l, 0, static_cast<int32_t>(north), static_cast<int32_t>(south),
                          static_cast<int32_t>(east), static_cast<int32_t>(west), static_cast<int32_t>(ne),
                          static_cast<int32_t>(sw), static_cast<int32_t>(se), static_cast<int32_t>(nw), 0);
        if (SpaceLayerEntry* e = record(rec)->entry(l)) e->halo = std::max(e->halo, space_layer_halo(l));
      }
    }
  // What reaching a plane costs from each layer: a via that can end there,
  // or one that first changes to a layer from which one can.
  powerViaCost.assign(static_cast<size_t>(n + 1), kSpaceNoCost);
  for (size_t t = 1; t < viaTypes.size(); ++t) {
    const SpaceViaType& vt = viaTypes[t];
    if (!(vt.flags & kInUse) || !(vt.flags & kSiteSearch)) continue;
    for (int l = vt.first; l <= vt.last; ++l)
      powerViaCost[static_cast<size_t>(l)] = std::min(powerViaCost[static_cast<size_t>(l)], vt.viaCost);
  }
  for (int j = 1; j <= n; ++j)
    for (int k = 1; k <= n; ++k)
      if (j != k)
        powerViaCost[static_cast<size_t>(j)] =
            std::min(powerViaCost[static_cast<size_t>(j)], viaCostBetween(j, k) + powerViaCost[static_cast<size_t>(k)]);
  if (log_level >= 3) print_via_costs();
}

void SpaceRouter::print_via_costs() const {
  const int n = layers_;
  out_printf("## Via costs:\n");
  out_printf("## _viaCost %g   _viaLayerCost %g\n", costs._viaCost, costs._viaLayerCost);
  for (int i = 2; i <= n; ++i) out_printf("##  %d-layer via: cost %g\n", i, via_span_cost(1, i));
  out_printf("## Via cost matrix:\n");
  for (int j = 1; j <= n; ++j)
    for (int k = j + 1; k <= n; ++k)
      out_printf("## From layer %5d to layer %5d:       cost %10g\n", j, k, viaCostBetween(j, k));
  out_printf("## End of via cost matrix\n");
  out_printf("## Power via cost array:\n");
  for (int l = 1; l <= n; ++l)
    out_printf("## From layer %5d to power plane:       cost %10g\n", l,
               static_cast<size_t>(l) < powerViaCost.size() ? powerViaCost[static_cast<size_t>(l)] : kSpaceNoCost);
  out_printf("## End of power via cost array\n");
}

// -- via sites of power connections -----------------------------------------------------------------

bool SpaceRouter::via_site_search(int type, const octagon_bounds& r, int32_t X, int32_t Y,
                                  octagon_bounds_ext& out) const {
  if (!net || type <= 0 || static_cast<size_t>(type) >= viaTypes.size()) return false;
  const SpaceViaType& vt = viaTypes[static_cast<size_t>(type)];
  const int64_t bxlo = floor_half(r.xlo), bylo = floor_half(r.ylo), bxhi = ceil_half(r.xhi), byhi = ceil_half(r.yhi);
  bool found = false;
  int64_t best = 0;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!term_on_flagged_layer(t) || t->zhi < vt.planeFirst || t->zhi > vt.planeLast) continue;
    for (shape_typ* s = t->shape; s; s = s->next) {
      // Shapes of a layer of their own, and the outline paths of a plane
      // region, are no plane copper.
      if (s->zlo != 0) continue;
      if (s->shapeKind() == PATH && s->polygonBit(shape_polygon::kPathOutline)) continue;
      if (s->xhi < bxlo || s->xlo > bxhi || s->yhi < bylo || s->ylo > byhi) continue;
      octagon_bounds_ext site;
      int64_t penalty = 0;
      if (!via_site_test(vt.grid, s, 2 * vt.padRadius, r, site)) {
        if (!via_site_test(vt.grid, s, 0, r, site)) continue;
        penalty = 8 * int64_t{vt.padRadius};
      }
      const int64_t xc = std::clamp<int64_t>(X, site.xlo, site.xhi), yc = std::clamp<int64_t>(Y, site.ylo, site.yhi);
      const int64_t dist = penalty + std::llabs(Y - yc) / 2 + std::llabs(X - xc) / 2;
      if (!found || dist <= best) {
        found = true;
        best = dist;
        out = site;
        if (best == 0) return true;
      }
    }
  }
  return found;
}

// -- landing costs in the diagonal mode ----------------------------------------------------------------

bool SpaceRouter::merge_costs(const SpaceProbe& q, const double tv[4], octagon_bounds_ext& r,
                              SpaceCostRecord& out) const {
  const double tx = tv[0], ty = tv[1], ta = tv[2], tb = tv[3];
  out.cxh = out.cyh = out.ca = out.cb = 0;
  if (!modes.diag) {
    out.cxh = std::min(q.cxh, tx), out.cyh = std::min(q.cyh, ty);
    return false;
  }
  const int cq = cost_class(q.cxh, q.cyh, q.ca, q.cb), ct = cost_class(tx, ty, ta, tb);
  if (cq == ct || cq == 3 || ct == 3) {
    if (vector_total(tx, ty, ta, tb) >= vector_total(q.cxh, q.cyh, q.ca, q.cb))
      out.cxh = q.cxh, out.cyh = q.cyh, out.ca = q.ca, out.cb = q.cb;
    else
      out.cxh = tx, out.cyh = ty, out.ca = ta, out.cb = tb;
    return false;
  }
  const double hq = (q.ca + q.cb) / 2, ht = (ta + tb) / 2;
  const int64_t X0 = q.baseX, Y0 = q.baseY;
  // A clip to [lo, hi] in one coordinate (a and b plain, y and x doubled).
  auto clip = [&](int coord, int64_t lo, int64_t hi) {
    switch (coord) {
      case 0: return raise_lo(r, &octagon_bounds::xlo, lo, &octagon_bounds::raiseXlo) ||
                     lower_hi(r, &octagon_bounds::xhi, hi, &octagon_bounds::lowerXhi);
      case 1: return raise_lo(r, &octagon_bounds::ylo, lo, &octagon_bounds::raiseYlo) ||
                     lower_hi(r, &octagon_bounds::yhi, hi, &octagon_bounds::lowerYhi);
      case 2: return raise_lo(r, &octagon_bounds::alo, lo, &octagon_bounds::raiseAlo) ||
                     lower_hi(r, &octagon_bounds::ahi, hi, &octagon_bounds::lowerAhi);
      default: return raise_lo(r, &octagon_bounds::blo, lo, &octagon_bounds::raiseBlo) ||
                      lower_hi(r, &octagon_bounds::bhi, hi, &octagon_bounds::lowerBhi);
    }
  };
  auto even_up = [](int64_t v) { return v + (v & 1); };
  auto even_down = [](int64_t v) { return v - (v & 1); };
  // Ranges of the lines through the base point inside R.
  auto b_on_y = [&] {  // line Y = Y0
    return clip(3, std::max<int64_t>(Y0 - r.ahi, ceil_half(r.xlo + Y0)), std::min<int64_t>(Y0 - r.alo, floor_half(r.xhi + Y0)));
  };
  auto a_on_y = [&] {
    return clip(2, std::max<int64_t>(Y0 - r.bhi, ceil_half(Y0 - r.xhi)), std::min<int64_t>(Y0 - r.blo, floor_half(Y0 - r.xlo)));
  };
  auto b_on_x = [&] {  // line X = X0
    return clip(3, std::max<int64_t>(r.alo + X0, ceil_half(r.ylo + X0)), std::min<int64_t>(r.ahi + X0, floor_half(r.yhi + X0)));
  };
  auto a_on_x = [&] {
    return clip(2, std::max<int64_t>(r.blo - X0, ceil_half(r.ylo - X0)), std::min<int64_t>(r.bhi - X0, floor_half(r.yhi - X0)));
  };
  // Lines of constant a = (Y0 - X0) / 2 and b = (X0 + Y0) / 2, in doubled y
  // and x, kept on even values.
  const int64_t a2 = Y0 - X0, b2 = X0 + Y0;
  auto y_on_a = [&] {
    return clip(1, even_up(std::max<int64_t>({r.ylo, r.xlo + a2, ceil_half(2 * int64_t{r.blo} + a2) * 1})),
                even_down(std::min<int64_t>({r.yhi, r.xhi + a2, floor_half(2 * int64_t{r.bhi} + a2)})));
  };
  auto x_on_a = [&] {
    return clip(0, even_up(std::max<int64_t>({r.xlo, r.ylo - a2, ceil_half(2 * int64_t{r.blo} - a2)})),
                even_down(std::min<int64_t>({r.xhi, r.yhi - a2, floor_half(2 * int64_t{r.bhi} - a2)})));
  };
  auto y_on_b = [&] {
    return clip(1, even_up(std::max<int64_t>({r.ylo, b2 - r.xhi, ceil_half(2 * int64_t{r.alo} + b2)})),
                even_down(std::min<int64_t>({r.yhi, b2 - r.xlo, floor_half(2 * int64_t{r.ahi} + b2)})));
  };
  auto x_on_b = [&] {
    return clip(0, even_up(std::max<int64_t>({r.xlo, b2 - r.yhi, ceil_half(b2 - 2 * int64_t{r.ahi})})),
                even_down(std::min<int64_t>({r.xhi, b2 - r.ylo, floor_half(b2 - 2 * int64_t{r.alo})})));
  };
  const bool q_straight = cq == 1 || cq == 2, t_straight = ct == 1 || ct == 2;
  if (q_straight && t_straight) {
    if (q.cyh - ty >= q.cxh - tx) out.cxh = q.cxh + hq, out.cyh = ty + ht;
    else out.cxh = tx + ht, out.cyh = q.cyh + hq;
    return false;
  }
  if (!q_straight && !t_straight) {
    if (q.cb - ta >= q.ca - tb) out.ca = q.cxh + q.cyh + q.ca, out.cb = tx + ty + tb;
    else out.ca = tx + ty + ta, out.cb = q.cxh + q.cyh + q.cb;
    return false;
  }
  switch (cq * 10 + ct) {
    case 26: out.cyh = tx + ty + ta, out.cb = q.ca + q.cb + 2 * q.cxh; return b_on_y();
    case 25: out.cyh = tx + ty + tb, out.ca = q.ca + q.cb + 2 * q.cxh; return a_on_y();
    case 16: out.cxh = tx + ty + ta, out.cb = q.ca + q.cb + 2 * q.cyh; return b_on_x();
    case 15: out.cxh = tx + ty + tb, out.ca = q.ca + q.cb + 2 * q.cyh; return a_on_x();
    case 52: out.cyh = q.cxh + q.cyh + q.cb, out.ca = ta + tb + 2 * tx; return y_on_a();
    case 62: out.cyh = q.cxh + q.cyh + q.ca, out.cb = ta + tb + 2 * tx; return y_on_b();
    case 51: out.cxh = q.cxh + q.cyh + q.cb, out.ca = ta + tb + 2 * ty; return x_on_a();
    default: out.cxh = q.cxh + q.cyh + q.ca, out.cb = ta + tb + 2 * ty; return x_on_b();
  }
}

// -- via children and landings -----------------------------------------------------------------------

void SpaceRouter::viaExpand(SpaceProbe* p, bool fromSide, bool up) {
  using namespace space_probe_flag;
  using namespace space_via_flag;
  const int c = tileLayer(p->tile);
  if ((up && c >= layers_) || (!up && c <= 1)) return;
  for (size_t t = 1; t < viaTypes.size(); ++t) {
    const SpaceViaType& vt = viaTypes[t];
    if (!(vt.flags & kInUse) || c < vt.first || c > vt.last) continue;
    if (up) {
      if (vt.last <= c || ((p->flags & kDownDone) && vt.first < c)) continue;
      p->flags |= kUpDone;
    } else {
      if (vt.first >= c || ((p->flags & kUpDone) && c < vt.last)) continue;
      p->flags |= kDownDone;
    }
    const int rec = layers_ + static_cast<int>(t);
    for (SpaceTile* u = collectTiles(p->_location, rec); u;) {
      SpaceTile* tile = u;
      u = u->next;
      tile->next = nullptr;
      octagon_bounds_ext cand = via_ext(*tile);
      if (!octagon_intersect(cand, p->_location)) continue;
      if (vt.spacing > 0 && p->viaStart && keep_via_away(cand, p->viaStart->_location, vt.spacing)) continue;
      bool completion = false;
      if (modes.viaRules) {
        octagon_bounds_ext site;
        if (vt.flags & kDirectCompletion) {
          completion = true;
        } else if ((vt.flags & kSiteSearch) && via_site_search(static_cast<int>(t), cand, p->baseX, p->baseY, site)) {
          completion = true;
          cand = site;
        }
      }
      if (snap_region_to_grid(vt.grid, cand)) continue;
      add_child(p, tile, space_dir::kUp, space_dir::kUp, *p, cand, fromSide, static_cast<int>(t), completion, false);
    }
  }
}

void SpaceRouter::viaLand(SpaceProbe* q, bool fromSide, bool up) {
  const SpaceViaType& vt = viaTypes[static_cast<size_t>(q->viaType)];
  const int b = q->parent ? tileLayer(q->parent->tile) : 0;
  for (int e = vt.first; e <= vt.last; ++e) {
    if (up ? e <= b : e >= b) continue;
    for (SpaceTile* u = collectTiles(q->_location, e); u;) {
      SpaceTile* tile = u;
      u = u->next;
      tile->next = nullptr;
      octagon_bounds_ext region = via_ext(*tile);
      if (!octagon_intersect(region, q->_location)) continue;
      if (snap_region_to_grid(vt.grid, region)) continue;
      SpaceCostRecord rec;
      if (modes.diag4) {
        double v[4];
        tile_cost_vector(tile, v);
        const octagon_bounds_ext kept = region;
        if (merge_costs(*q, v, region, rec)) {
          region = kept;
          rec.cxh = v[0], rec.cyh = v[1], rec.ca = v[2], rec.cb = v[3];
        }
      } else {
        rec.cxh = std::min(tile_x_cost(q->tile, e), q->cxh);
        rec.cyh = std::min(tile_y_cost(q->tile, e), q->cyh);
      }
      add_child(q, tile, q->travel, q->travel, rec, region, fromSide, 0, false, false);
    }
  }
}
