/*
 * Gives virtual pins a location from the length limits of their connections. place_virtual_pin
 * collects the pin's neighbours, then searches the intersected diamonds, walks from points around
 * a limited neighbour, or walks from the neighbours' mean; a pin without neighbours goes near the
 * board's centre. place_virtual_pins handles a whole list but sets only coordinates and regions,
 * without testing via sites. The diamond under search is file-level state: snap_into_region sets
 * it, and nearest_region_site and search_region_grid read whatever was set last.
 */
#include "database/virtual_pin_placement.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/via_sites.h"
#include "database/virtual_pin_regions.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "geometry/shape_chains.h"
#include "route/fanout/via_grid.h"
#include "route/fanout/wire_grid.h"
#include "rules/layer_rules.h"
#include "rules/rule_record.h"
#include "rules/rules.h"

namespace {

int64_t manhattan(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return std::llabs(ax - bx) + std::llabs(ay - by); }

int32_t round_half_away(double v) { return static_cast<int32_t>(std::lround(v)); }

// Rounds toward minus infinity for a positive b: floor_div(-7, 2) is -4, where plain division
// gives -3. Lattice points at negative coordinates depend on this.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

bool given_position(const term_typ* t) { return (t->kind_word & term_kind::kVirtualPlaced) != 0; }
bool pin_via(const term_typ* t) { return t->isVia() && (t->ttype & term_type::kReal); }

const padstack_typ* pads_of(const term_typ* via_template) { return via_template ? via_template->p_pads : nullptr; }

// The point kept inside the board and put on the template's via grid.
void snap_within_board(const term_typ* via_template, int32_t* x, int32_t* y) {
  // The upper bound is raised to at least the lower one because std::clamp is undefined for a
  // reversed range.
  const design_box& b = design_bounds;
  *x = std::clamp(*x, b.xlo, std::max(b.xlo, b.xhi));
  *y = std::clamp(*y, b.ylo, std::max(b.ylo, b.yhi));
  snap_point_to_via_grid(x, y, pads_of(via_template), snap_mode::kNearest);
}

bool inside_board(int64_t x, int64_t y, bool lines_count) {
  const design_box& b = design_bounds;
  if (lines_count) return x >= b.xlo && x <= b.xhi && y >= b.ylo && y <= b.yhi;
  return x > b.xlo && x < b.xhi && y > b.ylo && y < b.yhi;
}

// The pitch when it is positive, else the pseudo inch by eighths up to
// itself, else the zone size.
int32_t usable_pitch(int32_t p) {
  for (int shift = 3; p <= 0 && shift >= 0; --shift) p = pseudo_inch >> shift;
  return p > 0 ? p : zone_size;
}

int32_t grid_step(bool x_axis) {
  int32_t xs = -1, ys = -1, xo = 0, yo = 0;
  get_via_grid(nullptr, &xs, &ys, &xo, &yo);
  int32_t p = x_axis ? xs : ys;
  const int32_t b = pseudo_inch / 1000;
  // A pitch below the minimum grows to a multiple of itself, so steps still land on grid points:
  // pitch 3 with minimum 10 gives 12, pitch 5 gives 10. A pitch of 1 or less, the -1 preset
  // included, becomes the minimum.
  if (p < b) p = p > 1 && b % p != 0 ? (b + p - 1) / p * p : b;
  return usable_pitch(p);
}

// The diamond being snapped into and its box clipped to the board.
struct snapping_state {
  diamond d;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
};
snapping_state current_snap;

// The diamond is a range of u = x + y and of v = x - y, so x = (u + v) / 2 and y = (u - v) / 2.
// For u 10..20 and v -4..4 the box before clipping is 3..12 on both axes.
void set_current_diamond(const diamond& d) {
  const design_box& b = design_bounds;
  current_snap.d = d;
  current_snap.xlo = static_cast<int32_t>(std::max<int64_t>(b.xlo, floor_div(d.ulo, 2) + floor_div(int64_t{d.vlo} + 1, 2)));
  current_snap.xhi = static_cast<int32_t>(std::min<int64_t>(b.xhi, floor_div(d.uhi, 2) + floor_div(int64_t{d.vhi} + 1, 2)));
  current_snap.ylo = static_cast<int32_t>(std::max<int64_t>(b.ylo, floor_div(d.ulo, 2) + floor_div(1 - int64_t{d.vhi}, 2)));
  current_snap.yhi = static_cast<int32_t>(std::min<int64_t>(b.yhi, floor_div(d.uhi, 2) + floor_div(1 - int64_t{d.vlo}, 2)));
}

// The nearest point of the lattice of that pitch through the offset; a tie
// goes to the lower point.
int32_t nearest_lattice(int32_t v, int32_t pitch, int32_t offset) {
  // With pitch 10 and offset 0, 15 is a tie and goes to 10, while 17 goes to 20. A pitch of 0 or
  // less leaves the value alone.
  if (pitch <= 0) return v;
  const int64_t below = offset + floor_div(int64_t{v} - offset, pitch) * pitch;
  const int64_t above = below == v ? below : below + pitch;
  return static_cast<int32_t>(v - below <= above - v ? below : above);
}

bool linked_wire_routed(term_typ* t) {
  t->rebuildLinks();
  for (const link_typ* l = t->wireLinks(); l; l = l->next)
    if (const auto* w = static_cast<const wire_typ*>(l->item); w && w->shape) return true;
  return false;
}

int32_t default_diameter() {
  const padstack_typ* p = current_padstack();
  return p ? p->default_diameter : 0;
}

// Whether a wire end at the point may take the pin: no terminal of the net
// stands there, or the first that does is a via or XYZ point of its own.
bool open_end_usable(const net_typ* net, int32_t x, int32_t y) {
  // The first terminal found at the point decides; later ones at the same place are not looked at.
  for (const term_typ* q = net->first_term; q; q = q->pterm)
    if (q->x == x && q->y == y)
      return (q->node() == XYZ || q->isVia()) && !pin_via(q) && !q->isVirtualMember();
  return true;
}

}  // namespace

bool compare_candidates(const vp_candidate& a, const vp_candidate& b) {
  return std::tie(a.priority, a.x, a.y, a.step_x, a.step_y) < std::tie(b.priority, b.x, b.y, b.step_x, b.step_y);
}

bool mean_candidates(const vp_neighbours& n, const term_typ* via_template, vp_candidate* out, int32_t* radius) {
  if (n.list.empty()) return false;
  double sx = 0, sy = 0;
  for (const vp_neighbour& e : n.list) {
    sx += e.term->x;
    sy += e.term->y;
  }
  const double count = static_cast<double>(n.list.size());
  vp_candidate c;
  c.x = round_half_away(sx / count);
  c.y = round_half_away(sy / count);
  snap_within_board(via_template, &c.x, &c.y);
  *out = c;
  if (radius) *radius = pseudo_inch / 2;
  return true;
}

std::vector<vp_candidate> candidates_around(const vp_neighbours& n, const term_typ* via_template, int32_t* radius) {
  std::vector<vp_candidate> out;
  const vp_neighbour* limited = nullptr;
  for (const vp_neighbour& e : n.list)
    if (e.kind != 0) {
      limited = &e;
      break;
    }
  if (!limited) return out;
  double d = 0, r = 0;
  // A maximum of 1000 gives points 800 away with a reach of 200; a range of 1000 to 1500 gives 800
  // with a reach of 500.
  switch (limited->kind) {
    case 1: d = 0.8 * limited->min_length, r = 0.2 * limited->min_length; break;
    case 2: d = 0.8 * limited->max_length, r = 0.2 * limited->max_length; break;
    default: d = 0.8 * limited->min_length, r = static_cast<double>(limited->max_length) - limited->min_length; break;
  }
  const int32_t step = round_half_away(d), reach = round_half_away(r);
  const int32_t x = limited->term->x, y = limited->term->y;
  out = {{x + step, y, -1, 0, 100}, {x, y + step, 0, -1, 100}, {x - step, y, 1, 0, 100}, {x, y - step, 0, 1, 100}};
  // The priorities are equal, so coordinates set the order: for a positive step the left point
  // comes first, then the lower, upper and right ones. Sorting before the grid snap keeps that
  // order independent of rounding.
  std::sort(out.begin(), out.end(), compare_candidates);
  for (vp_candidate& c : out) snap_within_board(via_template, &c.x, &c.y);
  // The radius can only shrink here, so the caller must set it before the call.
  if (radius) *radius = std::min(*radius, reach);
  return out;
}

int32_t grid_step_x() { return grid_step(true); }
int32_t grid_step_y() { return grid_step(false); }

int32_t via_pitch(const term_typ* via_template) {
  if (!via_template || !via_template->p_pads) return 0;
  // The first layer with a positive rule width supplies the numbers. A diameter of 24, a scaled
  // clearance of 6 and a width of 8 give 24 + 12 + 8 = 44.
  for (int i = 1; i <= design_layer_count; ++i) {
    const rule_typ* r = layer_working_rule(i);
    if (!r || r->width <= 0) continue;
    const int32_t c = scaled(r->clearance[RULE_WIRE][RULE_VIA]);
    return via_template->p_pads->default_diameter + 2 * std::max(c, 0) + r->width;
  }
  return 0;
}

bool walk_to_free_site(term_typ* t, const term_typ* via_template, int32_t x, int32_t y, int32_t sx, int32_t sy,
                       int32_t limit, int32_t* out_x, int32_t* out_y) {
  // Two zero steps would keep the walk on a blocked start for ever, so the grid steps replace
  // them.
  if (sx == 0 && sy == 0) {
    sx = grid_step_x();
    sy = grid_step_y();
  }
  snap_point_to_via_grid(&x, &y, pads_of(via_template), snap_mode::kNearest);
  int64_t px = x, py = y;
  bool y_turn = true;
  for (;;) {
    // Distance counts from the snapped start and may equal the limit: with step 50 and limit 200,
    // offsets 0 to 200 are tried and 250 ends the walk. Points on the board outline fail here,
    // unlike in the diagonal and region searches.
    if (manhattan(px, py, x, y) > limit || !inside_board(px, py, false)) return false;
    if (!via_site_conflicts(static_cast<int32_t>(px), static_cast<int32_t>(py), t, true)) {
      *out_x = static_cast<int32_t>(px);
      *out_y = static_cast<int32_t>(py);
      return true;
    }
    // Two nonzero steps make a staircase, y first and then x in turn; otherwise the walk is a
    // straight line.
    if (sx && sy) {
      if (y_turn) py += sy;
      else px += sx;
      y_turn = !y_turn;
    } else {
      px += sx;
      py += sy;
    }
  }
}

bool walk_four_ways(term_typ* t, const term_typ* via_template, int32_t x, int32_t y, int32_t gx, int32_t gy,
                    int32_t limit, int32_t* out_x, int32_t* out_y) {
  if (limit < std::abs(gx) || limit < std::abs(gy)) return false;
  const int32_t ways[4][2] = {{0, gy}, {-gx, 0}, {0, -gy}, {gx, 0}};
  // The first direction with a free site wins, even if a later one has a nearer site. Zero steps
  // are skipped because walk_to_free_site would turn them into its default staircase.
  for (const auto& w : ways)
    if ((w[0] || w[1]) && walk_to_free_site(t, via_template, x, y, w[0], w[1], limit, out_x, out_y)) return true;
  // The diagonal search needs room for one step on each axis, but once begun it is bounded by the
  // board and not by the limit.
  if (limit < std::abs(gx) + std::abs(gy) || given_position(t)) return false;
  return diagonal_site_search(t, via_template, x, y, gx, gy, out_x, out_y);
}

bool diagonal_site_search(term_typ* t, const term_typ* via_template, int32_t x, int32_t y, int32_t gx, int32_t gy,
                          int32_t* out_x, int32_t* out_y) {
  if (gx == 0 || gy == 0) return false;
  snap_point_to_via_grid(&x, &y, pads_of(via_template), snap_mode::kNearest);
  const int32_t ax = std::abs(gx), ay = std::abs(gy);
  const int32_t quadrants[4][2] = {{ax, ay}, {-ax, ay}, {ax, -ay}, {-ax, -ay}};
  // Each quadrant restarts from the snapped point and climbs away from it; in the first the
  // offsets run (0, ay), (ax, ay), (ax, 2ay).
  for (const auto& q : quadrants) {
    int64_t px = x, py = y;
    bool y_turn = true;
    while (inside_board(px, py, true)) {
      if (!via_site_conflicts(static_cast<int32_t>(px), static_cast<int32_t>(py), t, true)) {
        *out_x = static_cast<int32_t>(px);
        *out_y = static_cast<int32_t>(py);
        return true;
      }
      if (y_turn) py += q[1];
      else px += q[0];
      y_turn = !y_turn;
    }
  }
  return false;
}

bool try_candidates(term_typ* t, const term_typ* via_template, const std::vector<vp_candidate>& candidates,
                    int32_t radius, int32_t gx, int32_t gy, int32_t* out_x, int32_t* out_y) {
  // Unit directions become grid distances here. List order decides, so an earlier candidate's site
  // beats a nearer one from a later candidate.
  for (const vp_candidate& c : candidates)
    if (walk_to_free_site(t, via_template, c.x, c.y, c.step_x * gx, c.step_y * gy, radius, out_x, out_y)) return true;
  return false;
}

bool nearest_region_site(term_typ* t, int32_t x, int32_t y, int32_t* out_x, int32_t* out_y) {
  net_typ* net = t ? t->pnet : nullptr;
  if (!net) return false;
  // -1 means nothing has been offered yet. The outputs are written only by an offer, and on equal
  // distance the earlier offer stays.
  int64_t best = -1;
  auto offer = [&](int32_t cx, int32_t cy) {
    const int64_t d = manhattan(cx, cy, x, y);
    if (best < 0 || d < best) best = d, *out_x = cx, *out_y = cy;
  };
  int terminals = 0, members = 0;
  int32_t tx = 0, ty = 0;
  for (const term_typ* q = net->first_term; q; q = q->pterm) {
    if (q->isVirtualMember()) ++members;
    if (q == t || q->isVirtualMember() || !(q->node() == XYZ || (q->isVia() && !pin_via(q)))) continue;
    if (!diamond_contains(current_snap.d, q->x, q->y)) continue;
    if (terminals++ == 0) tx = q->x, ty = q->y;
  }
  // With several such points the search gives up unless the net has exactly one virtual pin; then
  // the points themselves are not offered and only open wire ends compete.
  if (terminals > 1 && members != 1) return false;
  if (terminals == 1) offer(tx, ty);
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!w->shape) continue;
    // A wire starts at its first shape's xpt, ypt and ends at its last shape's xsize, ysize. An
    // end that already has a terminal is not offered.
    if (!w->termFrom() && diamond_contains(current_snap.d, w->shape->xpt, w->shape->ypt) &&
        open_end_usable(net, w->shape->xpt, w->shape->ypt))
      offer(w->shape->xpt, w->shape->ypt);
    if (!w->termTo()) {
      const shape_typ* last = w->shape;
      while (last->next) last = last->next;
      if (diamond_contains(current_snap.d, last->xsize, last->ysize) && open_end_usable(net, last->xsize, last->ysize))
        offer(last->xsize, last->ysize);
    }
  }
  return best >= 0;
}

bool search_region_grid(term_typ* t, int32_t x, int32_t y, int32_t gx, int32_t gy, int32_t* out_x, int32_t* out_y) {
  if (gx <= 0 || gy <= 0) return false;
  auto usable = [&](int64_t px, int64_t py, bool in_diamond) {
    if (!inside_board(px, py, true)) return false;
    if (in_diamond && !diamond_contains(current_snap.d, static_cast<int32_t>(px), static_cast<int32_t>(py)))
      return false;
    return !via_site_conflicts(static_cast<int32_t>(px), static_cast<int32_t>(py), t, true);
  };
  auto take = [&](int64_t px, int64_t py) {
    *out_x = static_cast<int32_t>(px);
    *out_y = static_cast<int32_t>(py);
    return true;
  };
  const snapping_state& s = current_snap;
  // Unequal steps use a column scan that takes the first usable point, not the nearest. The start
  // is rounded up to a point congruent with x: x 100, step 30 and xlo 35 give 100 - 60 = 40.
  if (gx != gy) {
    // The points congruent to (x, y) inside the clipped box.
    const int64_t x0 = x + (floor_div(int64_t{s.xlo} - x + gx - 1, gx)) * gx;
    const int64_t y0 = y + (floor_div(int64_t{s.ylo} - y + gy - 1, gy)) * gy;
    for (int64_t px = x0; px <= s.xhi; px += gx)
      for (int64_t py = y0; py <= s.yhi; py += gy)
        if (usable(px, py, true)) return take(px, py);
    return false;
  }
  // Equal steps use rings of growing Manhattan distance around the start, so the first hit inside
  // the diamond is a nearest one.
  const int64_t g = gx;
  int64_t reach = std::max({int64_t{x} - s.xlo, int64_t{s.xhi} - x, int64_t{y} - s.ylo, int64_t{s.yhi} - y, int64_t{0}});
  reach = reach / g * g;
  auto ring = [&](int64_t r, bool in_diamond, int64_t* px, int64_t* py) {
    for (int64_t v = -r; v <= r; v += g) {
      const int64_t rest = r - std::llabs(v);
      if (usable(x + v, y + rest, in_diamond)) return *px = x + v, *py = y + rest, true;
      // At the two tips of a ring rest is 0 and both points coincide, so the second test is
      // skipped.
      if (rest != 0 && usable(x + v, y - rest, in_diamond)) return *px = x + v, *py = y - rest, true;
    }
    return false;
  };
  int64_t px = 0, py = 0;
  for (int64_t r = 0; r <= reach; r += g)
    if (ring(r, true, &px, &py)) return take(px, py);
  // When the diamond has no free point, rings go on to twice the reach with the diamond test off.
  // Reach 300 and step 100 add rings 400, 500 and 600; a reach of 0 still gets two more rings.
  const int64_t outer = reach == 0 ? 2 * g : 2 * reach;
  for (int64_t r = reach + g; r <= outer; r += g)
    if (ring(r, false, &px, &py)) return take(px, py);
  return false;
}

void snap_into_region(term_typ* t, const diamond& d, const term_typ* via_template, int32_t* out_x, int32_t* out_y,
                      int32_t gx, int32_t gy) {
  set_current_diamond(d);
  int32_t cx = 0, cy = 0;
  diamond_centre(d, &cx, &cy);
  snap_point_to_via_grid(&cx, &cy, pads_of(via_template), snap_mode::kNearest);
  // With both steps given, the centre moves to the lattice of those steps unless that would leave
  // the diamond. With both zero, the steps come from the wire grid of layer 0. With only one zero,
  // the grid search refuses and the centre is the fallback.
  if (gx != 0 && gy != 0) {
    int32_t xs = -1, ys = -1, xo = 0, yo = 0;
    get_via_grid(nullptr, &xs, &ys, &xo, &yo);
    const int32_t lx = nearest_lattice(cx, gx, xo), ly = nearest_lattice(cy, gy, yo);
    if (diamond_contains(d, lx, ly)) cx = lx, cy = ly;
  } else if (gx == 0 && gy == 0) {
    int32_t xs = -1, ys = -1, xo = 0, yo = 0;
    get_layer_wire_grid(0, &xs, &ys, &xo, &yo);
    gx = usable_pitch(xs);
    gy = usable_pitch(ys);
  }
  if (nearest_region_site(t, cx, cy, out_x, out_y)) return;
  if (search_region_grid(t, cx, cy, gx, gy, out_x, out_y)) return;
  *out_x = cx;
  *out_y = cy;
}

void place_virtual_pin(term_typ* t, const term_typ* via_template) {
  if (!t || linked_wire_routed(t)) return;
  // Pins with a position of their own are placed from their partners.
  if (given_position(t)) return;
  const int32_t gx = grid_step_x(), gy = grid_step_y();
  int32_t radius = pseudo_inch;
  // The present location is the default: the walks below write x and y only on success, so a
  // failed one leaves the pin where it is.
  int32_t x = t->x, y = t->y;
  vp_neighbours n;
  const bool any = collect_virtual_pin_neighbours(t, nullptr, nullptr, n);
  if (any && (n.max_count > 0 || n.min_count > 0)) {
    diamond d;
    if (intersect_neighbour_diamonds(n, nullptr, &d)) {
      if (n.max_count > 1 || (n.max_count == 0 && n.min_count > 1)) {
        snap_into_region(t, d, via_template, &x, &y, gx, gy);
      } else {
        const std::vector<vp_candidate> around = candidates_around(n, via_template, &radius);
        try_candidates(t, via_template, around, radius, gx, gy, &x, &y);
      }
    }
  } else if (any && !n.list.empty()) {
    vp_candidate mean;
    if (mean_candidates(n, via_template, &mean, &radius))
      walk_four_ways(t, via_template, mean.x, mean.y, gx, gy, radius, &x, &y);
  } else {
    const design_box& b = design_bounds;
    const int32_t cx = (b.xhi + 1) / 2 + b.xlo / 2, cy = (b.yhi + 1) / 2 + b.ylo / 2;
    snap_into_region(t, diamond_of_point(cx, cy, std::min(b.xhi - b.xlo, b.yhi - b.ylo)), via_template, &x, &y, gx,
                     gy);
  }
  free_virtual_pin_neighbours(n);
  move_xyz_term_shape(t, default_diameter(), x, y);
}

void place_virtual_pins(link_typ** list, const term_typ* via_template, const std::vector<link_typ*>* guide_paths) {
  if (!list) return;
  bool all_valid = true;
  for (link_typ* l = *list; l; l = l->next) {
    auto* t = static_cast<term_typ*>(l->item);
    if (!t) continue;
    t->rebuildLinks();
    diamond_typ* region = region_of(t);
    // A pin with a valid region that is not limit-flagged is not computed again: the bounds return
    // to the saved ones and the pin goes to their centre.
    if (region && (region->flags & region_flags::kValid) && !(region->flags & region_flags::kLimitFlag)) {
      region->bounds = region->saved;
      diamond_centre(region->bounds, &t->x, &t->y);
      continue;
    }
    all_valid = false;
    vp_neighbours n;
    // Passing the list as the exclusion keeps pins that are placed together from acting as each
    // other's neighbours.
    collect_virtual_pin_neighbours(t, *list, guide_paths, n);
    diamond d;
    if ((n.max_count > 0 || n.min_count > 0) && intersect_neighbour_diamonds(n, nullptr, &d)) {
      diamond_centre(d, &t->x, &t->y);
      if (region) set_region(region, d, false);
      else region = new_region(t, d);
      // Must follow set_region, which rewrites the flags; the next call can then take the shortcut
      // above.
      if (region) region->flags |= region_flags::kValid;
    } else {
      vp_candidate mean;
      // INT32_MAX in both coordinates marks a pin for which neither limits nor neighbours gave a
      // location.
      if (mean_candidates(n, via_template, &mean, nullptr)) t->x = mean.x, t->y = mean.y;
      else t->x = t->y = INT32_MAX;
    }
    free_virtual_pin_neighbours(n);
  }
  // One computed pin is enough to keep the order. Repeated calls on settled pins alternate it: A,
  // B, C becomes C, B, A and then A, B, C again.
  if (all_valid) {
    link_typ* reversed = nullptr;
    for (link_typ* l = *list; l;) {
      link_typ* next = l->next;
      l->next = reversed;
      reversed = l;
      l = next;
    }
    *list = reversed;
  }
}
