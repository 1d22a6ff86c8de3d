/*
 * Chooses where virtual pins go from the positions and length limits of their neighbours, and
 * moves their point shapes there. A placement first collects the neighbours, then turns their
 * limits into a diamond or a few candidate points, and then looks for an existing via or wire end
 * or a conflict-free via site near them. The region kept with a pin carries its bounds, via and
 * slack from one placement step to the next. Searches inside a diamond read the shared
 * current_snap, which must be set first, and the site tests depend on the current padstack. Pins
 * with routed wires are left where they are by the main placement routines.
 */
#include "route/virtual_pins/virtual_pin_placement.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "route/virtual_pins/via_sites.h"
#include "database/virtual_pin_regions.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/conn_limits.h"
#include "rules/via_grid.h"
#include "database/shapes/shape_chains.h"
#include "database/zones/zone.h"
#include "route/fanout/via_table.h"
#include "database/routing/wire_grid.h"
#include "database/design_rule_settings.h"
#include "rules/layer_rules.h"
#include "database/rules.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// Takes 64-bit values because an unplaced pin stands at INT32_MAX, where 32-bit differences could
// overflow.
int64_t vpin_manhattan(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return std::llabs(ax - bx) + std::llabs(ay - by); }

int32_t round_half_away(double v) { return static_cast<int32_t>(std::lround(v)); }

// Rounds toward minus infinity, where plain division rounds toward zero: -7 by 2 gives -4. The
// divisor must be positive.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

bool given_position(const term_typ* t) { return (t->kind_word & term_kind::kVirtualPlaced) != 0; }
bool pin_via(const term_typ* t) { return t->isVia() && (t->ttype & term_type::kReal); }

const padstack_typ* pads_of(const term_typ* via_template) { return via_template ? via_template->p_pads : nullptr; }

// The point kept inside the board and put on the template's via grid; a
// nearest grid line beyond a board edge gives way to the one inside it.
void snap_within_board(const term_typ* via_template, int32_t* x, int32_t* y) {
  const design_box& b = design_bounds;
  const padstack_typ* pads = pads_of(via_template);
  auto snap_axis = [pads](int32_t v, int32_t lo, int32_t hi, bool x_axis) {
    // The inner max keeps the range valid for clamp should hi be less than lo.
    v = std::clamp(v, lo, std::max(lo, hi));
    auto snap = [&](int mode) { return x_axis ? snap_x_to_via_grid(v, pads, mode) : snap_y_to_via_grid(v, pads, mode); };
    int32_t s = snap(snap_mode::kNearest);
    // With grid lines every 300 and an edge at 1100, the point 1100 snaps to 1200, which is
    // outside, so it is snapped down to 900.
    if (s > hi) s = snap(snap_mode::kDown);
    else if (s < lo) s = snap(snap_mode::kUp);
    // If neither grid line is inside, the clamped point is used off the grid.
    return s < lo || s > hi ? v : s;
  };
  *x = snap_axis(*x, b.xlo, b.xhi, true);
  *y = snap_axis(*y, b.ylo, b.yhi, false);
}

bool inside_board(int64_t x, int64_t y, bool lines_count) {
  const design_box& b = design_bounds;
  if (lines_count) return x >= b.xlo && x <= b.xhi && y >= b.ylo && y <= b.yhi;
  return x > b.xlo && x < b.xhi && y > b.ylo && y < b.yhi;
}

// The pitch when it is positive, else the pseudo inch by eighths up to
// itself, else the zone size.
int32_t usable_pitch(int32_t p) {
  // A positive pitch skips the loop. Otherwise the larger shifts come first; a pseudo inch of 4
  // gives 0 at shift 3 and then 1 at shift 2.
  for (int shift = 3; p <= 0 && shift >= 0; --shift) p = pseudo_inch >> shift;
  return p > 0 ? p : zone_size;
}

int32_t grid_step(bool x_axis) {
  int32_t xs = -1, ys = -1, xo = 0, yo = 0;
  get_via_grid(nullptr, &xs, &ys, &xo, &yo);
  int32_t p = x_axis ? xs : ys;
  const int32_t b = pseudo_inch / 1000;
  // A very fine grid is coarsened to at least a thousandth of the pseudo inch while staying a
  // multiple of itself. With b 100, a pitch of 30 becomes 120 and a pitch of 25 becomes 100.
  if (p < b) p = p > 1 && b % p != 0 ? (b + p - 1) / p * p : b;
  return usable_pitch(p);
}

// The diamond being snapped into and its box clipped to the board.
struct snapping_state {
  // Shared by nearest_region_site and search_region_grid, which take no diamond of their own;
  // set_current_diamond has to run before either of them.
  diamond d;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
};
snapping_state current_snap;

void set_current_diamond(const diamond& d) {
  const design_box& b = design_bounds;
  current_snap.d = d;
  // The diamond is bounded along the turned axes u and v, with x as half their sum and y as half
  // their difference. For u 11 to 17 and v 3 to 9 the box is x 7 to 13 and y 1 to 7. A diamond off
  // the board leaves an empty box.
  current_snap.xlo = static_cast<int32_t>(std::max<int64_t>(b.xlo, floor_div(d.ulo, 2) + floor_div(int64_t{d.vlo} + 1, 2)));
  current_snap.xhi = static_cast<int32_t>(std::min<int64_t>(b.xhi, floor_div(d.uhi, 2) + floor_div(int64_t{d.vhi} + 1, 2)));
  current_snap.ylo = static_cast<int32_t>(std::max<int64_t>(b.ylo, floor_div(d.ulo, 2) + floor_div(1 - int64_t{d.vhi}, 2)));
  current_snap.yhi = static_cast<int32_t>(std::min<int64_t>(b.yhi, floor_div(d.uhi, 2) + floor_div(1 - int64_t{d.vlo}, 2)));
}

// The nearest point of the lattice of that pitch through the offset; a tie
// goes to the lower point.
int32_t nearest_lattice(int32_t v, int32_t pitch, int32_t offset) {
  if (pitch <= 0) return v;
  // With pitch 10 and offset 3, the value 18 lies between 13 and 23 at equal distance and goes to
  // 13.
  const int64_t below = offset + floor_div(int64_t{v} - offset, pitch) * pitch;
  const int64_t above = below == v ? below : below + pitch;
  return static_cast<int32_t>(v - below <= above - v ? below : above);
}


int32_t default_diameter() {
  const padstack_typ* p = current_padstack();
  return p ? p->default_diameter : 0;
}

// Whether a wire end at the point may take the pin: no terminal of the net
// stands there, or the first that does is a via or XYZ point of its own.
bool open_end_usable(const net_typ* net, int32_t x, int32_t y) {
  for (const term_typ* q = net->first_term; q; q = q->pterm)
    if (q->x == x && q->y == y)
      return (q->node() == XYZ || q->isVia()) && !pin_via(q) && !q->isVirtualMember();
  return true;
}

// While a pin with a position of its own is placed from place_virtual_pin,
// its unplaced partners are placed the same way, not by the via code's
// placement.
bool place_partners_fully = false;

// A virtual pin on this corner is taken as not placed yet by place_given_virtual_pin.
bool at_lowest_corner(const term_typ* t) { return t->x == design_bounds.xlo && t->y == design_bounds.ylo; }

// The terminal's wire links, brought up to date; none while it holds guide
// links.
link_typ* current_wire_links(term_typ* t) {
  // The links are rebuilt before the storage kind is read, since the rebuild may change what they
  // hold.
  link_typ* l = t->rebuildLinks();
  return t->linkStorage() == 0 ? l : nullptr;
}

// Links brought up to date; whether a wire linked to t is routed.
bool linked_wire_routed(term_typ* t) {
  for (const link_typ* l = current_wire_links(t); l; l = l->next)
    if (const auto* w = static_cast<const wire_typ*>(l->item); w && w->shape) return true;
  return false;
}

// Gives t itself for a wire from t to t, and null when the far end is open, so callers check the
// result.
term_typ* other_end(const wire_typ* w, const term_typ* t) { return w->termFrom() == t ? w->termTo() : w->termFrom(); }

// The guide bits that tell a virtual-pin chain partner of an unrouted link.
uint32_t chain_bits(const wire_typ* w) {
  // A routed wire or one without a guide gives 0, which takes it out of the chain walks.
  if (!w || w->shape || !w->guide) return 0;
  return w->guide->flags & (guide_flags::kChainPartner | guide_flags::kFixedPartner);
}
// Both bits together mark a link the chain walks pass through. The chain bit alone leads to a
// chain end, the fixed bit alone to a partner whose position counts.
constexpr uint32_t kStrongChain = guide_flags::kChainPartner | guide_flags::kFixedPartner;

constexpr uint32_t kVisitMarks = term_kind::kVisitVirtual | term_kind::kVisitGroup;
bool visited(const term_typ* t) { return (t->kind_word & kVisitMarks) != 0; }
void visit(term_typ* t) { t->kind_word = (t->kind_word | term_kind::kVisitVirtual) & ~term_kind::kVisitGroup; }
// Must run before a new walk over the net, because terminals still marked from an earlier walk
// would be skipped.
void clear_visit_marks(net_typ* net) {
  for (term_typ* q = net ? net->first_term : nullptr; q; q = q->pterm) q->kind_word &= ~kVisitMarks;
}

// The grid steps the via code walks with: the via grid's, or the template's
// via spacing where that is coarser and fits the grid.
void via_walk_steps(const term_typ* via_template, int32_t* gx, int32_t* gy) {
  *gx = grid_step_x();
  *gy = grid_step_y();
  const int32_t pitch = via_pitch(via_template);
  if (*gx <= 0 || *gy <= 0) {
    *gx = *gy = pitch;
    return;
  }
  // A grid of 50 with a pitch of 200 is walked in steps of 200; a pitch of 130 is no multiple of
  // 50, so the step stays 50 and the walk stays on the grid.
  if (pitch != 0 && pitch % *gx == 0) *gx = pitch;
  if (pitch != 0 && pitch % *gy == 0) *gy = pitch;
}

// Two diamonds are two intervals each on the turned axes; they meet when both pairs overlap, and
// touching counts.
bool diamonds_meet(const diamond& a, const diamond& b) {
  return a.ulo <= b.uhi && b.ulo <= a.uhi && a.vlo <= b.vhi && b.vlo <= a.vhi;
}

// The pin's point shape marked movable and moved to the point.
void move_pin(term_typ* t, int32_t diameter, int32_t x, int32_t y) {
  if (t->shape) t->shape->setFixed(true);
  move_xyz_term_shape(t, diameter, x, y);
}

int32_t diameter_of(const padstack_typ* p) { return p ? p->default_diameter : 0; }

}  // namespace

// Priority decides first and then position, so the order of equal candidates does not depend on
// how they were listed.
bool compare_candidates(const vp_candidate& a, const vp_candidate& b) {
  return std::tie(a.priority, a.x, a.y, a.step_x, a.step_y) < std::tie(b.priority, b.x, b.y, b.step_x, b.step_y);
}

// The plain average of the neighbours' positions, put on the via grid. It sets the search radius
// to half a pseudo inch, replacing what the caller had.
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

// Works from the first neighbour that has a length limit and offers four points around it, right,
// up, left and down. The steps stored with each point lead back toward that neighbour. The list is
// empty when no neighbour is limited.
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
  switch (limited->kind) {
    // Kind 1 has a minimum, kind 2 a maximum, and the default has both. A minimum of 1000 alone
    // gives points 800 away with a reach of 200; with a maximum of 1500 as well the reach becomes
    // 500.
    case 1: d = 0.8 * limited->min_length, r = 0.2 * limited->min_length; break;
    case 2: d = 0.8 * limited->max_length, r = 0.2 * limited->max_length; break;
    default: d = 0.8 * limited->min_length, r = static_cast<double>(limited->max_length) - limited->min_length; break;
  }
  const int32_t step = round_half_away(d), reach = round_half_away(r);
  const int32_t x = limited->term->x, y = limited->term->y;
  out = {{x + step, y, -1, 0, 100}, {x, y + step, 0, -1, 100}, {x - step, y, 1, 0, 100}, {x, y - step, 0, 1, 100}};
  // The priorities are equal here, so the left point comes first, then the lower, the upper and
  // the right one. Sorting precedes snapping, so the order rests on the exact points.
  std::sort(out.begin(), out.end(), compare_candidates);
  for (vp_candidate& c : out) snap_within_board(via_template, &c.x, &c.y);
  // The radius is an input too: it can shrink here but not grow.
  if (radius) *radius = std::min(*radius, reach);
  return out;
}

int32_t grid_step_x() { return grid_step(true); }
int32_t grid_step_y() { return grid_step(false); }

int32_t via_pitch(const term_typ* via_template) {
  if (!via_template || !via_template->p_pads) return 0;
  for (int i = 1; i <= design_layer_count; ++i) {
    // The first layer whose rule has a width decides. A diameter of 600, a clearance of 200 and a
    // width of 200 give 1200, the centre distance at which one wire passes between two vias. A
    // negative clearance counts as 0.
    const rule_typ* r = layer_working_rule(i);
    if (!r || r->width <= 0) continue;
    const int32_t c = scaled(r->clearance[RULE_WIRE][RULE_VIA]);
    return via_template->p_pads->default_diameter + 2 * std::max(c, 0) + r->width;
  }
  return 0;
}

// Walks from the snapped start until a site is free, and fails once it is farther than limit from
// that start or reaches the board's edge. The output is written on success only. Two zero steps
// stand for a walk with the grid steps on both axes.
bool walk_to_free_site(term_typ* t, const term_typ* via_template, int32_t x, int32_t y, int32_t sx, int32_t sy,
                       int32_t limit, int32_t* out_x, int32_t* out_y) {
  if (sx == 0 && sy == 0) {
    sx = grid_step_x();
    sy = grid_step_y();
  }
  snap_point_to_via_grid(&x, &y, pads_of(via_template), snap_mode::kNearest);
  int64_t px = x, py = y;
  bool y_turn = true;
  for (;;) {
    if (vpin_manhattan(px, py, x, y) > limit || !inside_board(px, py, false)) return false;
    if (!via_site_conflicts(static_cast<int32_t>(px), static_cast<int32_t>(py), t, true)) {
      *out_x = static_cast<int32_t>(px);
      *out_y = static_cast<int32_t>(py);
      return true;
    }
    // With steps on both axes the walk climbs like a staircase, y first: steps of 10 from the
    // origin visit (0,10), (10,10) and (10,20).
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

// Tries straight walks along gy, against gx, against gy and along gx, in that order, so the signs
// of the steps choose which direction comes first. A limit shorter than one step on either axis
// fails at once.
bool walk_four_ways(term_typ* t, const term_typ* via_template, int32_t x, int32_t y, int32_t gx, int32_t gy,
                    int32_t limit, int32_t* out_x, int32_t* out_y) {
  if (limit < std::abs(gx) || limit < std::abs(gy)) return false;
  const int32_t ways[4][2] = {{0, gy}, {-gx, 0}, {0, -gy}, {gx, 0}};
  for (const auto& w : ways)
    if ((w[0] || w[1]) && walk_to_free_site(t, via_template, x, y, w[0], w[1], limit, out_x, out_y)) return true;
  // The diagonal search takes no limit and may end far from the start, so a pin with a position of
  // its own is kept out of it.
  if (limit < std::abs(gx) + std::abs(gy) || given_position(t)) return false;
  return diagonal_site_search(t, via_template, x, y, gx, gy, out_x, out_y);
}

bool diagonal_site_search(term_typ* t, const term_typ* via_template, int32_t x, int32_t y, int32_t gx, int32_t gy,
                          int32_t* out_x, int32_t* out_y) {
  // A zero step would turn the staircase into a walk along one axis, so both steps must be set.
  if (gx == 0 || gy == 0) return false;
  snap_point_to_via_grid(&x, &y, pads_of(via_template), snap_mode::kNearest);
  const int32_t ax = std::abs(gx), ay = std::abs(gy);
  const int32_t quadrants[4][2] = {{ax, ay}, {-ax, ay}, {ax, -ay}, {-ax, -ay}};
  for (const auto& q : quadrants) {
    int64_t px = x, py = y;
    bool y_turn = true;
    // The board's edge is what ends each quadrant's walk, and here a point on the edge still
    // counts as inside.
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
  for (const vp_candidate& c : candidates)
    if (walk_to_free_site(t, via_template, c.x, c.y, c.step_x * gx, c.step_y * gy, radius, out_x, out_y)) return true;
  return false;
}

// Looks inside the current diamond for something of the net that the pin can sit on: a lone via or
// XYZ point, or the open end of a routed wire. The nearest to (x, y) wins, and the first one found
// wins a tie.
bool nearest_region_site(term_typ* t, int32_t x, int32_t y, int32_t* out_x, int32_t* out_y) {
  net_typ* net = t ? t->pnet : nullptr;
  if (!net) return false;
  int64_t best = -1;
  auto offer = [&](int32_t cx, int32_t cy) {
    const int64_t d = vpin_manhattan(cx, cy, x, y);
    if (best < 0 || d < best) best = d, *out_x = cx, *out_y = cy;
  };
  int terminals = 0, members = 0;
  int32_t tx = 0, ty = 0;
  for (const term_typ* q = net->first_term; q; q = q->pterm) {
    // Virtual members are counted across the whole net, t included, before the diamond test is
    // applied.
    if (q->isVirtualMember()) ++members;
    if (q == t || q->isVirtualMember() || !(q->node() == XYZ || (q->isVia() && !pin_via(q)))) continue;
    if (!diamond_contains(current_snap.d, q->x, q->y)) continue;
    if (terminals++ == 0) tx = q->x, ty = q->y;
  }
  // Several points in the diamond leave no clear choice. When the net has a single virtual member
  // the search goes on, but with open wire ends only.
  if (terminals > 1 && members != 1) return false;
  if (terminals == 1) offer(tx, ty);
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!w->shape) continue;
    if (!w->termFrom() && diamond_contains(current_snap.d, w->shape->xpt, w->shape->ypt) &&
        open_end_usable(net, w->shape->xpt, w->shape->ypt))
      offer(w->shape->xpt, w->shape->ypt);
    if (!w->termTo()) {
      // The open end of the wire is the end point of its last shape, so the chain is followed to
      // its tail.
      const shape_typ* last = w->shape;
      while (last->next) last = last->next;
      if (diamond_contains(current_snap.d, last->xsize, last->ysize) && open_end_usable(net, last->xsize, last->ysize))
        offer(last->xsize, last->ysize);
    }
  }
  return best >= 0;
}

// Finds a conflict-free site in the current diamond on the lattice through (x, y). Equal steps are
// searched in rings outward from the point; unequal steps are scanned column by column, and the
// first hit is taken, which need not be the nearest.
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
  if (gx != gy) {
    // The points congruent to (x, y) inside the clipped box.
    const int64_t x0 = x + (floor_div(int64_t{s.xlo} - x + gx - 1, gx)) * gx;
    // Rounds up to the first lattice line not below the box: with y 7, step 10 and the box
    // starting at 20 this gives 27.
    const int64_t y0 = y + (floor_div(int64_t{s.ylo} - y + gy - 1, gy)) * gy;
    for (int64_t px = x0; px <= s.xhi; px += gx)
      for (int64_t py = y0; py <= s.yhi; py += gy)
        if (usable(px, py, true)) return take(px, py);
    return false;
  }
  const int64_t g = gx;
  // The largest distance along an axis from the point to a side of the box, cut down to a whole
  // number of steps, bounds the first pass.
  int64_t reach = std::max({int64_t{x} - s.xlo, int64_t{s.xhi} - x, int64_t{y} - s.ylo, int64_t{s.yhi} - y, int64_t{0}});
  reach = reach / g * g;
  auto ring = [&](int64_t r, bool in_diamond, int64_t* px, int64_t* py) {
    // Visits the lattice points at Manhattan distance r. At r 20 and step 10 these are (-20,0),
    // (-10,±10), (0,±20), (10,±10) and (20,0) from the centre; the rest test keeps the two tips
    // from being checked twice.
    for (int64_t v = -r; v <= r; v += g) {
      const int64_t rest = r - std::llabs(v);
      if (usable(x + v, y + rest, in_diamond)) return *px = x + v, *py = y + rest, true;
      if (rest != 0 && usable(x + v, y - rest, in_diamond)) return *px = x + v, *py = y - rest, true;
    }
    return false;
  };
  int64_t px = 0, py = 0;
  for (int64_t r = 0; r <= reach; r += g)
    if (ring(r, true, &px, &py)) return take(px, py);
  // The second pass drops the diamond test and goes out to twice the reach, so the site returned
  // may lie outside the diamond, though still on the board.
  const int64_t outer = reach == 0 ? 2 * g : 2 * reach;
  for (int64_t r = reach + g; r <= outer; r += g)
    if (ring(r, false, &px, &py)) return take(px, py);
  return false;
}

namespace {

// Tries three things in order: an existing site of the net, a free grid site, and last the snapped
// centre itself, which is returned even if a via conflicts there.
void snap_into(term_typ* t, const diamond& d, const padstack_typ* pads, int32_t* out_x, int32_t* out_y, int32_t gx,
               int32_t gy) {
  set_current_diamond(d);
  int32_t cx = 0, cy = 0;
  diamond_centre(d, &cx, &cy);
  snap_point_to_via_grid(&cx, &cy, pads, snap_mode::kNearest);
  if (gx != 0 && gy != 0) {
    int32_t xs = -1, ys = -1, xo = 0, yo = 0;
    get_via_grid(nullptr, &xs, &ys, &xo, &yo);
    const int32_t lx = nearest_lattice(cx, gx, xo), ly = nearest_lattice(cy, gy, yo);
    // The centre moves to the coarser lattice only if that point is still in the diamond. The
    // lattice runs through the via grid's offset.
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

}  // namespace

void snap_into_region(term_typ* t, const diamond& d, const term_typ* via_template, int32_t* out_x, int32_t* out_y,
                      int32_t gx, int32_t gy) {
  snap_into(t, d, pads_of(via_template), out_x, out_y, gx, gy);
}

// Places one pin by what is known of its neighbours. With length limits it snaps into the meeting
// diamond or searches around one neighbour; with neighbours but no limits it starts at their mean;
// with none it goes to the middle of the board. If a search finds nothing, the pin keeps its
// position.
void place_virtual_pin(term_typ* t, const term_typ* via_template) {
  if (!t || linked_wire_routed(t)) return;
  if (given_position(t)) {
    if (t->fixed() || t->isSoft()) return;
    // Saved and restored, not just cleared, because placing a partner can come back through this
    // function.
    const bool saved = place_partners_fully;
    place_partners_fully = true;
    place_given_virtual_pin(t, via_template);
    place_partners_fully = saved;
    return;
  }
  const int32_t gx = grid_step_x(), gy = grid_step_y();
  int32_t radius = pseudo_inch;
  int32_t x = t->x, y = t->y;
  vp_neighbours n;
  const bool any = collect_virtual_pin_neighbours(t, nullptr, nullptr, n);
  if (any && (n.max_count > 0 || n.min_count > 0)) {
    diamond d;
    // With a single maximum, or with diamonds that do not meet, there is no common area, so points
    // around the first limited neighbour are tried.
    if (n.max_count > 1 && intersect_neighbour_diamonds(n, nullptr, &d)) {
      snap_into_region(t, d, via_template, &x, &y, gx, gy);
    } else {
      const std::vector<vp_candidate> around = candidates_around(n, via_template, &radius);
      try_candidates(t, via_template, around, radius, gx, gy, &x, &y);
    }
  } else if (any && !n.list.empty()) {
    vp_candidate mean;
    if (mean_candidates(n, via_template, &mean, &radius))
      walk_four_ways(t, via_template, mean.x, mean.y, gx, gy, radius, &x, &y);
  } else {
    const design_box& b = design_bounds;
    // Halving each bound before adding keeps the sum from overflowing.
    const int32_t cx = (b.xhi + 1) / 2 + b.xlo / 2, cy = (b.yhi + 1) / 2 + b.ylo / 2;
    snap_into_region(t, diamond_of_point(cx, cy, std::min(b.xhi - b.xlo, b.yhi - b.ylo)), via_template, &x, &y, gx,
                     gy);
  }
  free_virtual_pin_neighbours(n);
  move_xyz_term_shape(t, default_diameter(), x, y);
}

// Gives the listed pins a first position and a region without moving their shapes. The via step
// that follows can then treat the pins as neighbours of one another.
void place_virtual_pins(link_typ** list, const term_typ* via_template, const std::vector<link_typ*>* guide_paths) {
  if (!list) return;
  bool all_valid = true;
  for (link_typ* l = *list; l; l = l->next) {
    auto* t = static_cast<term_typ*>(l->item);
    if (!t) continue;
    t->rebuildLinks();
    diamond_typ* region = region_of(t);
    if (region && (region->flags & region_flags::kValid) && !(region->flags & region_flags::kLimitFlag)) {
      // A region that is valid and not limit-flagged is reused: its saved bounds come back and the
      // pin returns to their centre.
      region->bounds = region->saved;
      diamond_centre(region->bounds, &t->x, &t->y);
      continue;
    }
    all_valid = false;
    vp_neighbours n;
    collect_virtual_pin_neighbours(t, *list, guide_paths, n);
    diamond d;
    if (n.max_count > 0 && intersect_neighbour_diamonds(n, nullptr, &d)) {
      diamond_centre(d, &t->x, &t->y);
      if (region) set_region(region, d, false);
      else region = new_region(t, d);
      if (region) region->flags |= region_flags::kValid;
    } else {
      vp_candidate mean;
      // With no neighbour to go by, INT32_MAX in both coordinates marks the pin as unplaced;
      // place_virtual_pin_at_via looks for this value.
      if (mean_candidates(n, via_template, &mean, nullptr)) t->x = mean.x, t->y = mean.y;
      else t->x = t->y = INT32_MAX;
    }
    free_virtual_pin_neighbours(n);
  }
  // When each region could be reused, the list is reversed in place and the caller's head pointer
  // now names the former last link.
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

// Searches near the pin's own position for a free site, within its virtual radius. Partners at the
// far end of its guides that are not placed yet are placed first, as their positions help to
// choose the search direction.
void place_given_virtual_pin(term_typ* t, const term_typ* via_template) {
  if (!t || !t->pnet) return;
  // Partners placed first may lead back here through their own partners.
  static std::vector<const term_typ*> being_placed;
  if (std::find(being_placed.begin(), being_placed.end(), t) != being_placed.end()) return;
  // Nothing returns between this push and the pop at the end; a return added there would block the
  // pin from being placed again.
  being_placed.push_back(t);
  net_typ* net = t->pnet;
  term_link_check_all(net, false);
  // Placing a partner rebuilds the links of the net: walk a copy.
  std::vector<guide_typ*> guides;
  if (t->linkStorage() == 1)
    for (const link_typ* l = t->wireLinks(); l; l = l->next)
      if (auto* g = static_cast<guide_typ*>(l->item); g && (g->flags & guide_flags::kComponentOrder))
        guides.push_back(g);
  int64_t to_x = 0, to_y = 0, from_x = 0, from_y = 0;
  int to_count = 0, from_count = 0;
  for (guide_typ* g : guides) {
    if (g->from == t && g->to == t) {
      if (trace_output_on) out_printf("## data error, should be different\n");
      continue;
    }
    if (g->from == t && g->to) {
      term_typ* q = g->to;
      // The lowest corner means not placed yet, so the partner gets a position before it enters
      // the sums.
      if (q->isVirtualMember() && at_lowest_corner(q)) {
        if (place_partners_fully) place_virtual_pin(q, via_template);
        else place_virtual_pin_at_via(q, via_template, nullptr);
      }
      to_x += q->x, to_y += q->y, ++to_count;
    } else if (g->to == t && g->from) {
      const term_typ* p = g->from;
      if (p->isVirtualMember() && (p->x == design_bounds.xlo || p->y == design_bounds.ylo)) continue;
      from_x += p->x, from_y += p->y, ++from_count;
    }
  }
  int32_t x = t->x, y = t->y;
  if (to_count + from_count > 0) {
    int32_t gx = grid_step_x(), gy = grid_step_y();
    if (to_count > 0 && from_count > 0) {
      const int64_t all = to_count + from_count;
      const int64_t mx = (to_x + from_x) / all, my = (to_y + from_y) / all;
      // The signs change only the order of directions in walk_four_ways: a negative gy goes down
      // first, a negative gx tries right before left. With one partner on the from side at x 100
      // and one on the to side at 300, the mean is 200 and gx turns negative.
      if (from_x / from_count < mx) gx = -std::abs(gx);
      if (from_y / from_count < my) gy = -std::abs(gy);
    }
    // If the radius is smaller than a grid step the walk refuses and the pin keeps its place.
    walk_four_ways(t, via_template, t->x, t->y, gx, gy, std::max(2, t->virtualRadius()), &x, &y);
    // The soft mark makes later placement calls pass over this pin, so it is settled once.
    t->ttype |= term_type::kSoft;
  }
  move_xyz_term_shape(t, default_diameter(), x, y);
  being_placed.pop_back();
}

bool take_stacked_via_position(term_typ* t) {
  if (!t || !t->pnet || !t->pname) return false;
  for (term_typ* q = t->pnet->first_term; q; q = q->pterm) {
    if (q == t || !q->isVia() || !q->isVirtualMember() || !q->pname || !compare_names(q->pname, t->pname)) continue;
    t->x = q->x;
    t->y = q->y;
    // The via gives up its membership with its position, so a second pin of that name cannot take
    // the same via. The shape of t is not moved here; the caller does that.
    q->kind_word &= ~term_kind::kVirtualMember;
    return true;
  }
  return false;
}

// Follows links with both chain bits from pin to pin and returns the first unvisited partner on a
// link with the chain bit alone. One path is followed without turning back, and null means it
// ended. The visit marks must be clear beforehand; they stop the walk from circling.
term_typ* virtual_chain_end(term_typ* t) {
  while (t) {
    visit(t);
    term_typ* next = nullptr;
    for (const link_typ* l = current_wire_links(t); l && !next; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      const uint32_t bits = chain_bits(w);
      term_typ* e = bits ? other_end(w, t) : nullptr;
      if (!e || visited(e)) continue;
      // The first strong link ends the scan of this pin's links, so a chain partner listed after
      // it is not seen here.
      if (bits == kStrongChain) next = e;
      else if (bits == guide_flags::kChainPartner) return e;
    }
    t = next;
  }
  return nullptr;
}

// Goes through the whole group of pins joined by strong links and adds up the positions of the
// fixed partners around it. A partner reached from two pins counts once, thanks to its mark. The
// sums are added to what the caller passes in, so they must start at zero.
int collect_fixed_positions(term_typ* t, term_typ** last, int64_t* sum_x, int64_t* sum_y) {
  int count = 0;
  std::vector<term_typ*> chain;
  if (t) visit(t), chain.push_back(t);
  while (!chain.empty()) {
    term_typ* c = chain.back();
    chain.pop_back();
    for (const link_typ* l = current_wire_links(c); l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      const uint32_t bits = chain_bits(w);
      term_typ* e = bits ? other_end(w, c) : nullptr;
      if (!e || visited(e)) continue;
      if (bits == kStrongChain) {
        visit(e);
        chain.push_back(e);
      } else if (bits == guide_flags::kFixedPartner) {
        visit(e);
        *sum_x += e->x;
        *sum_y += e->y;
        if (last) *last = e;
        ++count;
      }
    }
  }
  return count;
}

// Puts the pin near the mean of its fixed partners, with a radius drawn from the distance to the
// chain's free end. Partners linked directly to the pin are used first; the chain walks supply
// whichever of the two is lacking. It fails without a chain end, without a fixed partner, or with
// a radius that is not positive.
bool fixed_partner_candidate(term_typ* t, const term_typ* via_template, vp_candidate* out, int32_t* radius) {
  if (!t || !t->pnet) return false;
  term_typ *chain_end = nullptr, *last_fixed = nullptr;
  int64_t sx = 0, sy = 0;
  int fixed = 0;
  bool strong = false;
  for (const link_typ* l = current_wire_links(t); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    const uint32_t bits = chain_bits(w);
    term_typ* e = bits ? other_end(w, t) : nullptr;
    if (!e) continue;
    if (bits == kStrongChain) {
      strong = true;
    } else if (bits == guide_flags::kFixedPartner) {
      sx += e->x, sy += e->y, ++fixed;
      last_fixed = e;
    } else {
      chain_end = e;
    }
  }
  const bool own_end = chain_end != nullptr, own_fixed = fixed > 0;
  if (!chain_end) {
    if (!fixed && !strong) return false;
    clear_visit_marks(t->pnet);
    chain_end = virtual_chain_end(t);
  }
  if (!fixed) {
    // The marks are cleared again because virtual_chain_end has left some behind, which would hide
    // partners from the next walk.
    clear_visit_marks(t->pnet);
    fixed = collect_fixed_positions(t, &last_fixed, &sx, &sy);
    if (!fixed) return false;
  }
  if (!chain_end || !last_fixed) return false;
  const int32_t mx = round_half_away(static_cast<double>(sx) / fixed);
  const int32_t my = round_half_away(static_cast<double>(sy) / fixed);
  const int64_t to_end = vpin_manhattan(mx, my, chain_end->x, chain_end->y);
  const int64_t to_fixed = vpin_manhattan(mx, my, last_fixed->x, last_fixed->y);
  double reach = static_cast<double>(to_end + to_fixed);
  // Together with the factor 0.2 below, this makes the share 100 minus the ratio in percent. For a
  // total of 1000 and a ratio of 70 it gives 1500 and then 300, against 200 without a ratio.
  if (design_rules.source_segment_ratio > 0) reach = (100 - design_rules.source_segment_ratio) * reach * 0.05;
  int64_t r = std::lround(0.2 * reach) - to_fixed;
  // The radius does not drop below a fifth of the distance to the fixed partner: with 300 to it
  // and 700 to the end, 200 - 300 is negative and becomes 60. A strong link switches this off,
  // unless the pin has fixed partners of its own and no chain end of its own.
  if (r < to_fixed / 5 && !(strong && (own_end || !own_fixed))) r = to_fixed / 5;
  // A minimum length toward the free end keeps the pin that far from it.
  for (const link_typ* l = current_wire_links(t); l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || w->shape || other_end(w, t) != chain_end || !w->guide) continue;
    int32_t mx_len = 0, mn_len = 0;
    bool fromto = false;
    if (get_conn_length_limits(w->guide, &mx_len, &mn_len, &fromto) && mn_len != INT32_MIN && mn_len > 0) {
      // With 1000 to the free end and a minimum of 700, the pin may move 300. A minimum beyond the
      // distance makes the radius negative, and the candidate is refused.
      r = to_end - mn_len;
      break;
    }
  }
  const int32_t r32 = static_cast<int32_t>(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
  // Written before the sign test, so the caller's radius is changed even when the result is false.
  if (radius) *radius = r32;
  if (r32 <= 0) return false;
  vp_candidate c;
  c.x = mx;
  c.y = my;
  snap_within_board(via_template, &c.x, &c.y);
  *out = c;
  return true;
}

// Places the pin for the via code and records in its region what later steps need: bounds, via
// padstack, grid steps and slack. Pins with a given position, or with both a radius and a region,
// go to place_given_virtual_pin, or take over a stacked via's place when they are fixed or soft.
void place_virtual_pin_at_via(term_typ* t, const term_typ* via_template, const std::vector<link_typ*>* paths) {
  if (!t || !t->pnet || linked_wire_routed(t)) return;
  diamond_typ* region = region_of(t);
  if (given_position(t) || (t->virtualRadius() != 0 && region)) {
    if (!t->fixed() && !t->isSoft()) {
      place_given_virtual_pin(t, via_template);
    } else if (take_stacked_via_position(t)) {
      move_pin(t, default_diameter(), t->x, t->y);
    }
    return;
  }
  int32_t gx = 0, gy = 0;
  via_walk_steps(via_template, &gx, &gy);
  link_typ* unplaced = nullptr;
  // Pins still at INT32_MAX have no usable position, so they are handed to the neighbour
  // collection as a list of their own. The list is freed right after it.
  for (term_typ* q = t->pnet->first_term; q; q = q->pterm)
    if (q->isVirtualMember() && q->x == INT32_MAX && q->y == INT32_MAX) push_link(&unplaced, q);
  vp_neighbours n;
  const bool any = collect_virtual_pin_neighbours(t, unplaced, paths, n);
  free_links(unplaced);
  // Kept for the slack correction below, which compares the distance before and after the move.
  const int32_t old_x = t->x, old_y = t->y;
  int32_t x = t->x, y = t->y;
  if (!any || n.list.empty()) {
    const design_box& b = design_bounds;
    const int32_t cx = (b.xhi + 1) / 2 + b.xlo / 2, cy = (b.yhi + 1) / 2 + b.ylo / 2;
    snap_into_region(t, diamond_of_point(cx, cy, std::min(b.xhi - b.xlo, b.yhi - b.ylo)), via_template, &x, &y, gx,
                     gy);
  } else if (n.max_count > 0) {
    // Minimum lengths alone give no region: the pin goes where its
    // partners put it and the routed wire is elongated to the minimum.
    diamond d = diamond_of_point(t->x, t->y, 0);
    int32_t radius = pseudo_inch;
    vp_candidate partner;
    bool frozen = false;
    // A region with a known slack gives way to the fixed partners first, as long as their diamond
    // meets its bounds; otherwise the neighbours' limits set new bounds.
    if (region && region->slack != INT32_MAX && fixed_partner_candidate(t, via_template, &partner, &radius)) {
      const diamond reach = diamond_of_point(partner.x, partner.y, radius);
      if (diamonds_meet(reach, region->bounds)) {
        d = diamond_intersect(reach, region->bounds);
        // A frozen region keeps its bounds, and place_virtual_pin_with_budgets passes it over.
        region->flags |= region_flags::kFrozen;
        frozen = true;
      } else {
        intersect_neighbour_diamonds(n, region, &d);
        set_region(region, d, false);
      }
    } else {
      intersect_neighbour_diamonds(n, region, &d);
      if (region) set_region(region, d, false);
      else region = new_region(t, d);
      region->flags |= region_flags::kValid;
    }
    snap_into_region(t, d, via_template, &x, &y, gx, gy);
    // resnap_into_region and virtual_pin_fits_via read these later, so they must match the
    // padstack and steps used for this placement.
    region->via_padstack = current_padstack();
    region->via_source = const_cast<term_typ*>(via_template);
    region->grid_x = gx;
    region->grid_y = gy;
    if (frozen) {
      region->slack2 = INT32_MAX;
      // Moving closer to the nearest neighbour frees length, which is added to the slack: a slack
      // of 500 with the distance falling from 800 to 600 becomes 700. The cap stays one below
      // INT32_MAX, the value that stands for no slack known.
      const int64_t grown = int64_t{region->slack} + vpin_manhattan(region->nearest_x, region->nearest_y, old_x, old_y) -
                            vpin_manhattan(region->nearest_x, region->nearest_y, x, y);
      region->slack = static_cast<int32_t>(std::clamp<int64_t>(grown, INT32_MIN, INT32_MAX - 1));
    }
  } else {
    int32_t radius = pseudo_inch;
    vp_candidate from;
    if (!fixed_partner_candidate(t, via_template, &from, &radius) && !mean_candidates(n, via_template, &from, &radius))
      from = vp_candidate{t->x, t->y, 0, 0, 100};
    x = from.x;
    y = from.y;
    walk_four_ways(t, via_template, from.x, from.y, gx, gy, radius, &x, &y);
    const diamond d = diamond_of_point(from.x, from.y, radius);
    // nearest_region_site reads the shared diamond, so it must be set before the call.
    set_current_diamond(d);
    if (region) {
      set_region(region, d, false);
      region->flags |= region_flags::kValid;
    }
    int32_t sx = 0, sy = 0;
    // An existing point or open wire end of the net near the start is preferred to the free site
    // found by the walk.
    if (nearest_region_site(t, from.x, from.y, &sx, &sy)) x = sx, y = sy;
  }
  free_virtual_pin_neighbours(n);
  move_pin(t, default_diameter(), x, y);
}

namespace {

// The point snapped into the region's new bounds (on its via's grid), where
// the pin's shape is moved; the working location becomes the bounds' centre.
void resnap_into_region(term_typ* t, diamond_typ* region, const diamond& bounds, int32_t* px, int32_t* py) {
  set_region(region, bounds, false);
  int32_t x = t->x, y = t->y;
  // Uses the padstack and grid steps stored in the region, so the pin stays on the grid it was
  // placed on, whatever the current padstack is.
  snap_into(t, region->bounds, region->via_padstack, &x, &y, region->grid_x, region->grid_y);
  move_pin(t, diameter_of(region->via_padstack), x, y);
  *px = x;
  *py = y;
  diamond_centre(region->bounds, &t->x, &t->y);
}

// A wire of the net with an open end exactly at the point.
bool open_wire_end_at(const net_typ* net, int32_t x, int32_t y) {
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!w->shape) continue;
    if (!w->termFrom() && w->shape->xpt == x && w->shape->ypt == y) return true;
    if (!w->termTo()) {
      const shape_typ* last = w->shape;
      while (last->next) last = last->next;
      if (last->xsize == x && last->ysize == y) return true;
    }
  }
  return false;
}

term_typ* pin_via_of(const net_typ* net, const term_typ* pin) {
  for (term_typ* q = net->first_term; q; q = q->pterm)
    if ((q->ttype & term_type::kReal) && q->real() == pin) return q;
  return nullptr;
}

}  // namespace

// Works out how far the pin may move before a length limit breaks, and stores that as its region
// together with the slack toward the two most critical neighbours. While it runs, t's coordinates
// are a working point at the region's centre; px and py hold the real position, which is put back
// at the end.
void place_virtual_pin_with_budgets(term_typ* t, const term_typ* via_template, const std::vector<link_typ*>* paths) {
  if (!t || !t->pnet || linked_wire_routed(t)) return;
  net_typ* net = t->pnet;
  // A pin standing on an open wire end already has its connection point and is left there.
  if (open_wire_end_at(net, t->x, t->y)) return;
  vp_neighbours n;
  if (!collect_virtual_pin_neighbours(t, nullptr, paths, n) || n.list.empty()) {
    free_virtual_pin_neighbours(n);
    return;
  }
  diamond_typ* region = region_of(t);
  int32_t px = t->x, py = t->y;
  if (region) {
    if (region->flags & region_flags::kFrozen) {
      free_virtual_pin_neighbours(n);
      return;
    }
    diamond_centre(region->bounds, &t->x, &t->y);
  }
  // INT32_MAX means no limit found: b is the radius of the region, s the slack toward the nearest
  // neighbour and s2 toward the second.
  int64_t b = INT32_MAX, s = INT32_MAX, s2 = INT32_MAX;
  const term_typ *nearest = nullptr, *second = nullptr;
  bool limit_flag = false;
  const bool budget_pins = (net->flags2 & net_flags::kBudgetPins) != 0;
  // Reads t's coordinates at the time of the call, so it follows the working point when a resnap
  // moves it.
  const auto working_distance = [&](const term_typ* q) { return vpin_manhattan(q->x, q->y, t->x, t->y); };
  if (n.max_count > 0 || n.min_count > 0) {
    std::vector<bool> retried(n.list.size(), false);
    for (size_t i = 0; i < n.list.size(); ++i) {
      vp_neighbour& e = n.list[i];
      if (e.kind == 0) continue;
      const int64_t limit = e.kind == 1 ? e.min_length : e.max_length;
      if (e.limit_flag) limit_flag = true;
      if (limit == 0 || b == 0) continue;
      const int64_t detour = virtual_pin_detour(e.term, t);
      // What is left of the limit after the detour, but not less than the detour itself: a limit
      // of 1000 gives 700 for a detour of 300, and 600 for a detour of 600.
      int64_t budget = std::max(limit - detour, detour);
      term_typ* via = region && e.term->node() == SMD && budget_pins ? pin_via_of(net, e.term) : nullptr;
      if (via) {
        // The connection runs through the pad's via, so the length is counted in two parts, and
        // the via replaces the pad as neighbour for the rest of the function.
        const int64_t to_pin = vpin_manhattan(via->x, via->y, e.term->x, e.term->y);
        e.term = via;
        budget -= working_distance(via) + to_pin;
        const int32_t room = region_radius(t);
        if (budget < 0 && room >= -budget) {
          // Distances of 900 to the via and 200 to the pad overrun a budget of 1000 by 100. If the
          // region has that much room, 800 is the reach left around the via; the region shrinks to
          // where both overlap, and the distance is measured again from the new centre.
          budget += working_distance(via);
          const diamond reach = diamond_of_point(via->x, via->y, static_cast<int32_t>(budget));
          resnap_into_region(t, region, diamond_intersect(reach, diamond_of_point(t->x, t->y, room)), &px, &py);
          budget -= working_distance(via);
        }
      } else {
        const design_box& bd = design_bounds;
        // Keeps the working point strictly inside the board before distances are measured from it.
        if (t->x <= bd.xlo) t->x = bd.xlo + 1;
        if (t->x >= bd.xhi) t->x = bd.xhi - 1;
        if (t->y <= bd.ylo) t->y = bd.ylo + 1;
        if (t->y >= bd.yhi) t->y = bd.yhi - 1;
        budget -= working_distance(e.term);
      }
      if (budget < 0) {
        // A neighbour out of reach gets one retry, after the region is rebuilt from the diamonds
        // of the maxima. The first entry is excluded, so stepping i back cannot go below zero.
        if (i >= 1 && !retried[i] && region && budget_pins) {
          bool any = false;
          diamond meet;
          for (const vp_neighbour& o : n.list) {
            if (o.limit_flag || (o.kind != 2 && o.kind != 3)) continue;
            const diamond own = diamond_of_point(o.term->x, o.term->y, o.max_length);
            meet = any ? diamond_intersect(meet, own) : own;
            any = true;
          }
          if (any) {
            resnap_into_region(t, region, meet, &px, &py);
            retried[i] = true;
            --i;
            continue;
          }
        }
        // Out of reach for good: the neighbour stops counting as a limit in the loops below.
        e.kind = 0;
        continue;
      }
      if (e.term->isVirtualMember()) {
        // The partner is a pin that can move as well, so this one uses half. Such a partner is not
        // considered as the nearest fixed point.
        budget /= 2;
      } else if (budget < s) {
        s = budget;
        nearest = e.term;
      }
      b = std::min(b, budget);
    }
    // Even with no budget left the region keeps a radius of 2.
    b = std::max<int64_t>(b, 2);
  }
  if (!t->isSoft() && nearest) {
    double best = 0;
    for (const vp_neighbour& e : n.list) {
      if (e.term == nearest || (e.kind != 2 && e.kind != 3)) continue;
      const int64_t remaining = e.max_length - working_distance(e.term);
      if (remaining == 0) {
        second = e.term, s2 = 0;
        break;
      }
      if (remaining < 0) continue;
      // The second neighbour is the one with the least length to spare for its distance from the
      // nearest: 600 apart with 300 remaining gives 2.0 and beats 500 with 500. One with nothing
      // remaining is taken at once.
      const double ratio = static_cast<double>(vpin_manhattan(e.term->x, e.term->y, nearest->x, nearest->y)) / remaining;
      if (ratio >= best) best = ratio, second = e.term, s2 = remaining;
    }
  }
  const int64_t own_radius = std::max(2, t->virtualRadius());
  if (t->isSoft()) {
    // A soft pin stays within its own radius and passes on no slack.
    b = std::min(b, own_radius);
    s = INT32_MAX;
  } else if (b == INT32_MAX) {
    const int64_t B = virtual_pin_rule_b();
    // Without a length limit, a pin with a given position or a region gets its own radius. Others
    // get eight times the rule value, or no room if that value is unset.
    b = given_position(t) || region ? own_radius : B == INT32_MAX ? 0 : 8 * B;
  }
  const int32_t b32 = static_cast<int32_t>(std::min<int64_t>(b, INT32_MAX));
  const diamond bounds = diamond_of_point(t->x, t->y, b32);
  if (region) {
    set_region(region, bounds, false);
  } else {
    region = new_region(t, bounds);
    // snap_virtual_pin_to_grid passes no template, so a region made through it gets no via data
    // here.
    if (via_template) {
      int32_t gx = 0, gy = 0;
      via_walk_steps(via_template, &gx, &gy);
      region->via_padstack = via_template->p_pads;
      region->via_source = const_cast<term_typ*>(via_template);
      region->grid_x = gx;
      region->grid_y = gy;
    }
  }
  region->flags |= region_flags::kValid;
  // The flag makes place_virtual_pins compute the region afresh instead of reusing its saved
  // bounds.
  if (limit_flag) region->flags |= region_flags::kLimitFlag;
  else region->flags &= ~region_flags::kLimitFlag;
  if (s2 != INT32_MAX) {
    s2 /= 2;
    int64_t smallest = 0;
    for (vp_neighbour& e : n.list) {
      if (e.term->isVirtualMember() || (e.kind != 1 && e.kind != 3)) continue;
      // The growth allowed by a minimum length: 500 with a radius of 100 at a distance of 400
      // leaves 200. The smallest positive result caps both slacks.
      const int64_t grown = e.min_length + b - working_distance(e.term);
      e.min_length = static_cast<int32_t>(std::clamp<int64_t>(grown, INT32_MIN, INT32_MAX));
      if (grown > 0 && (smallest == 0 || grown < smallest)) smallest = grown;
    }
    if (smallest > 0) s = std::min(s, smallest), s2 = std::min(s2, smallest);
  }
  // The real position, moved if a resnap took place, replaces the working point before the shape
  // is moved.
  t->x = px;
  t->y = py;
  if (nearest) region->nearest_x = nearest->x, region->nearest_y = nearest->y;
  if (second) region->second_x = second->x, region->second_y = second->y;
  region->slack = static_cast<int32_t>(s);
  region->slack2 = static_cast<int32_t>(s2);
  if (shape_typ* shape = t->shape) {
    region->via_radius = shape->diameter / 2;
    if (region->via_radius == 0 && t->p_pads) region->via_radius = t->p_pads->default_diameter / 2;
    move_pin(t, shape->diameter, px, py);
  }
  free_virtual_pin_neighbours(n);
}

// Tells whether the design has a virtual pin at an XYZ point, not whether one was moved.
bool snap_all_virtual_pins() {
  bool any = false;
  net_iter it;
  for (net_typ* net = it.first(false); net; net = it.next())
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (t->node() == XYZ && t->isVirtualMember()) {
        snap_virtual_pin_to_grid(t, false);
        any = true;
      }
  return any;
}

// Moves the pin to the nearest via grid point and works out its region again. With replace, a pin
// with a given position goes through this even if it is already on the grid. The padstack chosen
// here stays current after the call.
void snap_virtual_pin_to_grid(term_typ* t, bool replace) {
  const int n = design_layer_count;
  if (!t || t->node() != XYZ || n < 1) return;
  padstack_typ* pad = via_padstack(select_via_for_layers(1, n));
  // Without a via through the whole stack, one between the first two layers supplies the grid.
  if (!pad && n > 2) pad = via_padstack(select_via_for_layers(1, 2));
  if (!pad) return;
  set_current_padstack(pad);
  shape_typ* shape = t->shape;
  const bool taken_out = shape && shape->zoned();
  // Remembered because the shape is marked while out of the zones; if nothing moves, both the mark
  // and the zone entry are restored.
  const bool was_fixed = shape && shape->stateBit(shape_state::kFixed);
  if (taken_out) {
    unzone_shape(shape);
    shape->setFixed(true);
  }
  int32_t x = t->x, y = t->y;
  snap_point_to_via_grid(&x, &y, pad, snap_mode::kNearest);
  if (x == t->x && y == t->y && (!replace || !given_position(t))) {
    // Nothing moves: the shape goes back where it was.
    if (taken_out) {
      shape->setFixed(was_fixed);
      zone_add_shape(shape);
    }
    return;
  }
  move_xyz_term_shape(t, pad->default_diameter, x, y);
  place_virtual_pin_with_budgets(t, nullptr, nullptr);
}
