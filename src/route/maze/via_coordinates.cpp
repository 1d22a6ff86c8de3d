// The points of the vias of a found path: vias closer than their spacing are
// pushed apart on the via grid, and each via takes its point from the
// tracks of the wires that leave it, from the target point, or, between two
// runs of one axis on different layers, from the layers' wrong-way and
// stagger limits.

#include <algorithm>
#include <cmath>

#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "database/routing/router_state.h"
#include "rules/layer_set_rules.h"
#include "rules/via_grid.h"
#include "route/maze/maze_state.h"
#include "route/maze/track_assignment.h"
#include "route/maze/track_internal.h"
#include "database/route_control.h"
#include "database/rule_record.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "route/fanout/via_launch.h"

using namespace track;

namespace {
constexpr const char* kViaCoordUnit = "src/rtr/rtr_track";
// Counts forced wrong-way violations up to 20, which caps the trace messages. The count also rises
// while trace output is off, and nothing here sets it back.
int wrong_way_counter = 0;
int stagger_counter = 0;

// Here axis 0 is x and any other value is y, unlike rtrtk_snap_into_via_range, where axis 1 is x.
// The last argument, 1 or -1, picks the grid point above or below the value.
int32_t snap_up(int32_t v, int axis_xy) { return (axis_xy == 0 ? snap_x_to_via_grid(v, nullptr, 1) : snap_y_to_via_grid(v, nullptr, 1)); }
int32_t snap_down(int32_t v, int axis_xy) { return (axis_xy == 0 ? snap_x_to_via_grid(v, nullptr, -1) : snap_y_to_via_grid(v, nullptr, -1)); }

void say_wrong_way() {
  if (wrong_way_counter < 20) {
    ++wrong_way_counter;
    if (trace_output_on) out_printf("## assign via coord: forced to violate wrong way limit\n");
  }
}

void say_stagger() {
  if (stagger_counter < 20) {
    ++stagger_counter;
    if (trace_output_on) out_printf("## assign via coord: forced to violate max_stagger\n");
  }
}

// A negative limit on the layer hands over to the current wire limits. The result can still be
// negative, which the callers read as no limit.
int32_t coord_layer_limit_way(int layer) {
  const int32_t own = layer_route(layer).limit_way;
  return own >= 0 ? own : current_wire_limits.limit_way;
}

int coord_layer_direction(int layer) {
  const layer_typ* l = layer_record(layer);
  return l ? l->direction : 0;
}

// The answer is -1, meaning no limit, when the layer has no record or no rule.
int32_t layer_max_stagger(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && l->layer_rule ? l->layer_rule->max_stagger : -1;
}

double layer_wrong_way_cost(int layer) {
  const layer_typ* l = layer_record(layer);
  return l ? l->way_cost : 0.0;
}

int32_t congestion_of(int layer) { return std::max(0, layer_route(layer).congestion[0]); }
int32_t length_weight_of(int layer) { return std::max(0, layer_route(layer).congestion[1]); }

// The low and high ends of a probe along an axis (true: y).
int32_t low_of(const box_typ& b, bool y) { return y ? b.ylo : b.xlo; }
int32_t high_of(const box_typ& b, bool y) { return y ? b.yhi : b.xhi; }

// A pending partial separation: A's moved side gets u, B's opposite side
// collapses onto B's far edge.
struct partial_split {
  // While this is false, apply_partial leaves both boxes alone.
  bool pending = false;
  bool a_high_side = false;  // A's moved side is its high side
  int32_t u = 0;
  // B's own far edge. Its facing side is moved there, so B shrinks to a point on this axis.
  int32_t far = 0;
};

void apply_partial(probe_typ* a, probe_typ* b, const partial_split& p, bool y) {
  if (!p.pending) return;
  if (p.a_high_side) {
    (y ? a->yhi : a->xhi) = p.u;
    (y ? b->ylo : b->xlo) = p.far;
  } else {
    (y ? a->ylo : a->xlo) = p.u;
    (y ? b->yhi : b->xhi) = p.far;
  }
}

// One axis of a split pass; true when the pair is apart.
bool split_axis(probe_typ* a, probe_typ* b, int32_t s, bool y, bool clamp, bool* clamped, partial_split* partial) {
  // Nothing is written to the probes unless the function returns true; a failed try only fills
  // *partial. The caller relies on this to try the other axis, or the same axis without clamps,
  // from the same boxes. Boxes that overlap on this axis match neither branch and give false with
  // no partial.
  const int g = y ? 1 : 0;
  // Sides are numbered like directions: 1 north, 2 south, 3 east, 4 west.
  const int side_up = y ? 1 : 3, side_down = y ? 2 : 4;
  int32_t& alo = y ? a->ylo : a->xlo;
  int32_t& ahi = y ? a->yhi : a->xhi;
  int32_t& blo = y ? b->ylo : b->xlo;
  int32_t& bhi = y ? b->yhi : b->xhi;
  if (alo >= bhi && alo - s < bhi) {
    // A lies above B with too small a gap, so A's low edge rises first, though never past A's high
    // edge. With s = 30, a grid of 10, A at 100..110 and B at 50..90, the wanted 120 is cut to
    // 110. B must then end at 110 - 30 = 80, which lies inside its box, so the result is A
    // 110..110 and B 50..80.
    int32_t u = std::min(snap_up(bhi + s, g), ahi);
    if (clamp && rtrtk_wrong_way_clamp(a, &u, side_up)) *clamped = true;
    // The highest end B may keep now that A starts at u. If B already ends below it, only A has to
    // change.
    int32_t v = snap_down(u - s, g);
    if (bhi < v) {
      alo = u;
      return true;
    }
    if (clamp && rtrtk_wrong_way_clamp(b, &v, side_down)) *clamped = true;
    if (v >= blo) {
      alo = u, bhi = v;
      return true;
    }
    *partial = partial_split{true, false, u, blo};
  } else if (blo >= ahi && blo < ahi + s) {
    // The mirror case: A lies below B, so A's high edge comes down, at most to its low edge, and
    // B's low edge rises by whatever is still missing.
    int32_t u = std::max(snap_down(blo - s, g), alo);
    if (clamp && rtrtk_wrong_way_clamp(a, &u, side_down)) *clamped = true;
    int32_t v = snap_up(u + s, g);
    if (blo > v) {
      ahi = u;
      return true;
    }
    if (clamp && rtrtk_wrong_way_clamp(b, &v, side_up)) *clamped = true;
    if (v <= bhi) {
      ahi = u, blo = v;
      return true;
    }
    *partial = partial_split{true, true, u, bhi};
  }
  return false;
}

// Set once rtrtk_disjoin_turns has trimmed the chain, so that it runs at most once in a
// constrain_via_exits call, which clears the flag at its start.
bool disjoined = false;

int32_t outline_width(const padstack_typ* pad, bool y) {
  if (!pad) return 0;
  // A padstack box without extent on this axis falls back to the widest of the pad's shapes.
  int32_t w = y ? pad->yhi - pad->ylo : pad->xhi - pad->xlo;
  if (w <= 0)
    for (const shape_typ* s = pad->shapes; s; s = s->next) w = std::max(w, y ? s->yhi - s->ylo : s->xhi - s->xlo);
  return w;
}

// One scored split: the box on the low side ends at cut, the other starts
// at start.
struct split_choice {
  int32_t score = 0;
  bool a_low = true;
  int32_t cut = 0, start = 0;
};

int32_t split_room(const probe_typ* low, const probe_typ* high, int32_t cut, int32_t start, bool y) {
  return y ? rtrtk_split_room_y(low, high, cut, start) : rtrtk_split_room_x(low, high, cut, start);
}

// Tries both orders of the two boxes and keeps the cut that leaves the most combined extent. Only
// a strictly better score replaces the best, so on a tie the earlier candidate, a middle cut,
// wins. A score of -1 means that no cut leaves both boxes non-empty.
split_choice best_split(const probe_typ* a, const probe_typ* b, int32_t spacing, bool y) {
  const int g = y ? 1 : 0;
  const int32_t alo = low_of(*a, y), ahi = high_of(*a, y), blo = low_of(*b, y), bhi = high_of(*b, y);
  split_choice best;
  best.score = -1;
  auto consider = [&](bool a_low, int32_t cut, int32_t start) {
    const int32_t score = a_low ? split_room(a, b, cut, start, y) : split_room(b, a, cut, start, y);
    if (score > best.score) best = split_choice{score, a_low, cut, start};
  };
  // These put the gap in the middle of the contested stretch. For a at 0..100, b at 40..160 and a
  // spacing of 30, mid_ab is (40 + 100 - 30) / 2 = 55. On a grid of 5, a ends at 55 and b starts
  // at 85, which leaves 55 + 75 = 130.
  const int32_t mid_ab = (blo + ahi - spacing) / 2, mid_ba = (alo + bhi - spacing) / 2;
  for (int32_t cut : {snap_down(mid_ab, g), snap_up(mid_ab, g)}) consider(true, cut, snap_up(cut + spacing, g));
  for (int32_t cut : {snap_down(mid_ba, g), snap_up(mid_ba, g)}) consider(false, cut, snap_up(cut + spacing, g));
  // The edge cuts either keep the low box whole or shrink it to its low end. The cut itself is not
  // snapped here, only the start of the other box.
  for (int32_t edge : {ahi, alo}) consider(true, edge, snap_up(edge + spacing, g));
  for (int32_t edge : {bhi, blo}) consider(false, edge, snap_up(edge + spacing, g));
  return best;
}

// During pair attempts, two vias still too close are split by the best of
// a few cuts across x or y.
void split_pair_fallback(probe_typ* a, probe_typ* b, const padstack_typ* pad_a, const padstack_typ* pad_b,
                         int32_t spacing) {
  // Each axis adds half of both pad outlines to the spacing, halved in integers: widths of 25 and
  // 30 add 12 + 15 = 27.
  const int32_t sx = spacing + outline_width(pad_a, false) / 2 + outline_width(pad_b, false) / 2;
  const int32_t sy = spacing + outline_width(pad_a, true) / 2 + outline_width(pad_b, true) / 2;
  const split_choice x = best_split(a, b, sx, false), y = best_split(a, b, sy, true);
  if (x.score <= 0 && y.score <= 0) return;
  // Equal scores go to y.
  const bool use_y = !(x.score > y.score);
  const split_choice& c = use_y ? y : x;
  probe_typ* low = c.a_low ? a : b;
  probe_typ* high = c.a_low ? b : a;
  int32_t& low_end = use_y ? low->yhi : low->xhi;
  int32_t& high_start = use_y ? high->ylo : high->xlo;
  // The ends move inwards only, so a box that already stops short of the cut keeps its extent.
  if (c.cut < low_end) low_end = c.cut;
  if (c.start > high_start) high_start = c.start;
}

}  // namespace

// Axis 1 is x, any other value y. The value is snapped, then moved inwards if it left the range.
// When no grid point lies inside, the raw value is clamped instead and may be off the grid: with a
// grid of 10, range 12..18 and value 14, both 10 and 20 fall outside and the answer is 14. An
// inverted range yields lo, because std::clamp needs ordered bounds.
int32_t rtrtk_snap_into_via_range(const padstack_typ*, int32_t value, int32_t lo, int32_t hi, int axis) {
  const int g = axis == 1 ? 0 : 1;
  int32_t v = (g == 0 ? snap_x_to_via_grid(value, nullptr, 0) : snap_y_to_via_grid(value, nullptr, 0));
  if (v < lo) v = snap_up(lo, g);
  if (v > hi) v = snap_down(hi, g);
  if (v < lo || v > hi) v = std::clamp(value, lo, std::max(lo, hi));
  return v;
}

// Walks from the tail towards the head and compares each via with the last one before it. Outside
// pair routing, two vias count as neighbours only if a wire probe lies between them; in a stack
// the later via simply takes over as q.
void rtrtk_separate_adjacent_vias(probe_typ* tail) {
  probe_typ* q = nullptr;
  bool wire_since = false;
  const bool pair = route_attempt.pair_routing;
  for (probe_typ* p = tail; p; p = chain_child(p)) {
    if (p->dir() != 0) {
      wire_since = true;
      continue;
    }
    if (!q || (!wire_since && !pair)) {
      q = p;
      if (!pair) wire_since = false;
      continue;
    }
    padstack_typ* s = pad_of(q);
    padstack_typ* t = pad_of(p);
    if (!s || !t) {
      report_unexpected_condition(kViaCoordUnit, __LINE__, !s ? "tvia1 == NULL" : "tvia2 == NULL");
      continue;
    }
    // Both boxes must come within the spacing on x and on y before the pair is split. The tests
    // are strict, so with a spacing of 50, boxes at 0..10 and 60..80 on one axis are far enough
    // apart.
    const int32_t a = via_spacing(s, t, (1) != 0);
    if (a > 0 && q->xlo - a < p->xhi && p->xlo < q->xhi + a && q->ylo - a < p->yhi && p->ylo < q->yhi + a)
      rtrtk_split_via_pair(q, p, s, t, a);
    q = p;
    wire_since = false;
  }
}

// split_axis moves A first and B only by what is left over. A via that could be pinned to its
// parent wire is therefore swapped into B's place, where it is disturbed least.
void rtrtk_split_via_pair(probe_typ* a, probe_typ* b, padstack_typ* pad_a, padstack_typ* pad_b, int32_t s) {
  if (rtrtk_pin_via_to_parent_wire(a, pad_a)) std::swap(a, b), std::swap(pad_a, pad_b);
  // The first pass respects the wrong-way limits. The second ignores them and runs only if a limit
  // actually took effect, since otherwise it would give the same result. The partial splits of the
  // first pass are then dropped, as they are local to the loop body.
  for (int pass = 0; pass < 2; ++pass) {
    const bool clamp = pass == 0;
    bool clamped = false;
    partial_split px, py;
    if (split_axis(a, b, s, false, clamp, &clamped, &px)) return;
    // When y alone separates the pair, a partial gain found on x is still applied.
    if (split_axis(a, b, s, true, clamp, &clamped, &py)) {
      apply_partial(a, b, px, false);
      return;
    }
    if (!clamped || pass == 1) {
      apply_partial(a, b, px, false);
      apply_partial(a, b, py, true);
      if (route_attempt.pair_routing) split_pair_fallback(a, b, pad_a, pad_b, s);
      return;
    }
  }
}

// Fixes the via across its source wire at the nearer of the two grid points around the wire's
// centre line; a tie goes to the lower one. With a grid of 10, a wire at y = 43 and a via range of
// 42..60, 40 is nearer but out of range, so 50 is taken. False means the box was left unchanged.
bool rtrtk_pin_via_to_parent_wire(probe_typ* v, padstack_typ*) {
  const shape_typ* w = v->psource;
  if (!w || w->objKind() != OBJ_WIRE || !is_straight(w->dir())) return false;
  const bool horizontal = is_horizontal(w->dir());
  const int g = horizontal ? 1 : 0;
  const int32_t v0 = horizontal ? w->ypt : w->xpt;
  const int32_t lo = horizontal ? v->ylo : v->xlo, hi = horizontal ? v->yhi : v->xhi;
  const int32_t c = snap_down(v0, g), d = snap_up(v0, g);
  const bool c_in = c >= lo && c <= hi, d_in = d >= lo && d <= hi;
  if (!c_in && !d_in) return false;
  int32_t pick = (d - v0 < v0 - c) ? d : c;
  if (pick == d && !d_in) pick = c;
  if (pick == c && !c_in) pick = d;
  if (horizontal)
    v->ylo = v->yhi = pick;
  else
    v->xlo = v->xhi = pick;
  return true;
}

// The summed extent left when a ends at cut and b begins at start, or -1 if either box would
// become empty. A cut beyond a's end costs a nothing.
int32_t rtrtk_split_room_x(const probe_typ* a, const probe_typ* b, int32_t cut, int32_t start) {
  if (cut < a->xlo || start > b->xhi) return -1;
  return (std::min(a->xhi, cut) - a->xlo) + (b->xhi - std::max(start, b->xlo));
}

int32_t rtrtk_split_room_y(const probe_typ* a, const probe_typ* b, int32_t cut, int32_t start) {
  if (cut < a->ylo || start > b->yhi) return -1;
  return (std::min(a->yhi, cut) - a->ylo) + (b->yhi - std::max(start, b->ylo));
}

// Limits a new box edge when the parent wire runs against its layer's preferred direction. Sides 1
// and 3 cap the value from above, 2 and 4 from below. There is no limit without a parent and
// grandparent, on layers with neither a vertical nor a horizontal preference, or with a negative
// limit.
bool rtrtk_wrong_way_clamp(const probe_typ* v, int32_t* value, int side) {
  const probe_typ* q = parent(v);
  if (!q) return false;
  const int layer = layer_of(q);
  const int pref = coord_layer_direction(layer);
  if (pref != LAYER_VERTICAL && pref != LAYER_HORIZONTAL) return false;
  const int side_axis = (side == 1 || side == 2) ? LAYER_VERTICAL : LAYER_HORIZONTAL;
  if (pref == side_axis) return false;
  const probe_typ* s = parent(q);
  if (!s) return false;
  const int32_t w = coord_layer_limit_way(layer);
  if (w < 0) return false;
  int32_t bound;
  switch (side) {
    case 1:
      // For w = 20, s->yhi = 100, q->yhi = 150 and v->ylo = 90 the bound is max(90, 20 + min(150,
      // 120)) = 140, so a value of 160 becomes 140. The outer max stops the edge from dropping
      // below the via's own box.
      bound = std::max(v->ylo, w + std::min(q->yhi, s->yhi + w));
      if (*value > bound) return *value = bound, true;
      return false;
    case 2:
      bound = std::min(v->yhi, std::max(q->ylo, s->ylo - w) - w);
      if (*value < bound) return *value = bound, true;
      return false;
    case 3:
      bound = std::max(v->xlo, w + std::min(q->xhi, s->xhi + w));
      if (*value > bound) return *value = bound, true;
      return false;
    default:
      bound = std::min(v->xhi, std::max(q->xlo, s->xlo - w) - w);
      if (*value < bound) return *value = bound, true;
      return false;
  }
}

// Adds the extents of the unbroken run of straight probes that starts at p, turns included, and
// stops at the first via, slanted probe or chain end. A null p gives 0.
int32_t rtrtk_run_length(const probe_typ* p, bool towards_head) {
  int32_t sum = 0;
  for (const probe_typ* r = p; r && is_straight(r->dir()); r = towards_head ? chain_child(r) : parent(r))
    sum += is_vertical(r->dir()) ? r->yhi - r->ylo : r->xhi - r->xlo;
  return sum;
}

// Trims the wires at turns so that rtrtk_run_length does not count the shared corner twice. A wire
// that ends at a via stops at the via's far edge, and a wire that leaves a via or a perpendicular
// wire starts one unit past that box. Via boxes are not changed.
void rtrtk_disjoin_turns() {
  for (probe_typ* p = maze.target_probe; p; p = parent(p)) {
    probe_typ* q = parent(p);
    if (!q) break;
    const int pd = p->dir(), qd = q->dir();
    if (pd == 0) {
      switch (qd) {
        case 1: q->yhi = p->yhi; break;
        case 2: q->ylo = p->ylo; break;
        case 3: q->xhi = p->xhi; break;
        case 4: q->xlo = p->xlo; break;
      }
    } else if (is_vertical(pd) && (qd == 0 || is_horizontal(qd))) {
      if (pd == 1) p->ylo = q->yhi + 1;
      else p->yhi = q->ylo - 1;
    } else if (is_horizontal(pd) && (qd == 0 || is_vertical(qd))) {
      if (pd == 3) p->xlo = q->xhi + 1;
      else p->xhi = q->xlo - 1;
    }
  }
}

// Picks the coordinate along the common axis of the parent wire q and the child wire c for the via
// between them. It first narrows each wire's reach by its layer's limits, then chooses within the
// overlap by cost. The result may lie outside the via's box, so the caller snaps it back into
// range. The caller also guarantees that both wires are straight and on one axis.
int32_t assign_via_coord(probe_typ* v) {
  probe_typ* q = parent(v);
  probe_typ* c = chain_child(v);
  if (!q || !c) return 0;
  const bool y = is_vertical(q->dir());
  const int axis_dir = y ? LAYER_VERTICAL : LAYER_HORIZONTAL;
  const int32_t lo = low_of(*v, y), hi = high_of(*v, y);
  const int lq = layer_of(q), lc = layer_of(c);
  const bool q_pos = q->dir() == 1 || q->dir() == 3;
  const bool c_pos = c->dir() == 1 || c->dir() == 3;
  int32_t qhi, qlo;
  if (q_pos)
    qhi = std::min(hi, high_of(*q, y)), qlo = std::min(lo, low_of(*q, y));
  else
    qhi = std::max(hi, high_of(*q, y)), qlo = std::max(lo, low_of(*q, y));
  int32_t clo = std::min(lo, low_of(*c, y)), chi = std::max(hi, high_of(*c, y));
  const int dq = coord_layer_direction(lq), dc = coord_layer_direction(lc);
  const int32_t g = coord_layer_limit_way(lq);
  // Applies only when q runs against its layer's direction. With qlo = 0, qhi = 100 and g = 30, q
  // could reach just 30; if the via's box starts at 50, the reach is forced to 50 and the
  // violation is reported.
  if (dq != axis_dir && dq != LAYER_ORTHOGONAL && g >= 0 && g < qhi - qlo) {
    if (q_pos) {
      qhi = qlo + g;
      if (qhi < lo) qhi = lo, say_wrong_way();
    } else {
      qlo = qhi - g;
      if (qlo > hi) qlo = hi, say_wrong_way();
    }
  }
  const int32_t h = coord_layer_limit_way(lc);
  bool c_limited_up = false;
  // The same limit seen from the child's far end: a child going north or east must start within h
  // of chi, so its lower bound rises.
  if (dc != axis_dir && dc != LAYER_ORTHOGONAL && h >= 0 && h < chi - clo) {
    if (c_pos) {
      clo = chi - h;
      c_limited_up = true;
      if (clo > hi) clo = hi, say_wrong_way();
    } else {
      chi = clo + h;
      if (chi < lo) chi = lo, say_wrong_way();
    }
  }
  if ((!c_limited_up && hi < clo) || chi < lo || hi < qlo || qhi < lo) {
    report_expected_not_true(kViaCoordUnit, __LINE__, "nlo > vhi || nhi < vlo || flo > vhi || fhi < vlo");
    return (lo + hi) >> 1;
  }
  int32_t top = std::min(qhi, chi), bottom = std::max(qlo, clo);
  int32_t length = top - bottom;
  if (length == 0) return chi == qlo ? qlo : clo;
  // The two reaches do not meet, so one layer has to exceed its limit. The via stays at the reach
  // of the wire whose layer has the higher wrong-way cost, then of the one with more congestion,
  // and otherwise goes halfway.
  if (length < 0) {
    say_wrong_way();
    const bool below = qhi < clo;
    const double cost_diff = std::max(0.0, layer_wrong_way_cost(lq)) - std::max(0.0, layer_wrong_way_cost(lc));
    // Truncation makes cost differences below 1 count as equal: 2.5 against 2.0 gives 0, and
    // congestion decides.
    const int32_t way = static_cast<int32_t>(std::trunc(cost_diff));
    auto q_reach = [&] { return below ? qhi : qlo; };
    auto c_reach = [&] { return below ? clo : chi; };
    if (way >= 1) return q_reach();
    if (way == 0) {
      const int32_t diff = congestion_of(lq) - congestion_of(lc);
      if (diff > 0) return q_reach();
      if (diff == 0) return below ? (qhi + clo) >> 1 : (chi + qlo) >> 1;
    }
    return c_reach();
  }
  const int32_t mq = layer_max_stagger(lq), mc = layer_max_stagger(lc);
  if (mq >= 0 || mc >= 0) {
    int32_t u = hi - lo + 1, t = hi - lo + 1;
    if (mq >= 0) {
      const int32_t run = rtrtk_run_length(q, false);
      u = mq - run;
      if (q_pos && clo > lo) u = mq + lo - clo - run;
      if (!q_pos && hi > chi) u -= hi - chi;
    }
    if (mc >= 0) {
      t = mc - rtrtk_run_length(c, true);
      if (q_pos && qhi > hi)
        t -= qhi - hi;
      else if (!q_pos && qlo > lo)
        t -= qlo - lo;
    }
    // The two stagger allowances together cannot cover the overlap, for example u = 10 and t = 5
    // for a length of 20. If just one of them is negative the other side's room decides; otherwise
    // the middle is used.
    if (u < 0 || t < 0 || u + t < length) {
      say_stagger();
      if (u < 0 && t >= 0) return q_pos ? (mc < 0 ? clo : hi - t) : (mc < 0 ? chi : lo + t);
      if (u >= 0 && t < 0) return q_pos ? (mq < 0 ? qhi : lo + u) : (mq < 0 ? qlo : hi - u);
      return (bottom + top) >> 1;
    }
    // Q arrives from below when it goes N (E): its side of the overlap is
    // the bottom; the child's side the top.
    if (u < length) (q_pos ? bottom : top) += q_pos ? length - u : -(length - u);
    if (t < length) (q_pos ? top : bottom) -= q_pos ? length - t : -(length - t);
    length = std::min(u, t);
  }
  if (length == 0) return top;
  // A positive value means that the child's layer is the dearer one, so q runs on to the end of
  // its reach and the child gets shorter. Running against a layer's direction weighs at least 1,
  // and anything that truncates to 0 puts the via in the middle.
  double pref = (congestion_of(lc) + length_weight_of(lc)) - (congestion_of(lq) + length_weight_of(lq));
  if (dq != axis_dir && dq != LAYER_ORTHOGONAL) pref -= std::max(1.0, layer_wrong_way_cost(lq));
  if (dc != axis_dir && dc != LAYER_ORTHOGONAL) pref += std::max(1.0, layer_wrong_way_cost(lc));
  const int32_t preference = static_cast<int32_t>(pref);
  if (preference > 0) return q_pos ? qhi : qlo;
  if (preference < 0) return q_pos ? clo : chi;
  return (bottom + top) >> 1;
}

namespace {
bool smd_shape(const shape_typ* s) { return s && s->objKind() == OBJ_TERM && s->term() && s->term()->node() == SMD; }

void set_axis(probe_typ* v, bool y, int32_t value) {
  if (y)
    v->ylo = v->yhi = v->ypt = value;
  else
    v->xlo = v->xhi = v->xpt = value;
}
}  // namespace

// Walks back from the target probe and narrows each via to the point where its wires meet. The via
// is first put on the child's track, then placed along that track from the parent wire.
void constrain_via_exits() {
  disjoined = false;
  for (probe_typ* v = maze.target_probe; v; v = parent(v)) {
    if (!is_via(v)) continue;
    shape_typ* qs = v->psource;
    probe_typ* q = parent(v);
    probe_typ* c = chain_child(v);
    padstack_typ* pad = pad_of(v);
    if (!c) {
      int32_t x = maze.target_x, y = maze.target_y;
      // A fanout run has a movable target: the target point is pulled into the via's box and
      // written back for later users.
      if (route_attempt.fanout_run) {
        rtrprb_clamp_point(*v, &x, &y);
        maze.target_x = x, maze.target_y = y;
      }
      v->xlo = v->xhi = v->xpt = x;
      v->ylo = v->yhi = v->ypt = y;
      if (!q) continue;
      if (q->kind() == SLNT) {
        // The constant of the diagonal through the target, y - x or x + y depending on the slant.
        // It must lie between the constants of the probe's corners, or the probe stays as it is.
        const int32_t off = (q->pflags & probe_flags::SPP45Dir) ? y - x : x + y;
        const bool pos = (q->pflags & probe_flags::SPP45Dir) != 0;
        const int32_t a = pos ? q->ylo - q->xlo : q->xlo + q->ylo, b = pos ? q->yhi - q->xhi : q->xhi + q->yhi;
        if (off >= std::min(a, b) && off <= std::max(a, b)) {
          if (is_vertical(q->dir())) {
            // The extent along the probe's direction is kept and the other one derived from the
            // diagonal. For x + y = 50 and y from 20 to 30 this gives x = 30 and 20, which is why
            // the ends may need swapping.
            q->xlo = pos ? q->ylo - off : off - q->ylo;
            q->xhi = pos ? q->yhi - off : off - q->yhi;
            if (q->xlo > q->xhi) std::swap(q->xlo, q->xhi);
          } else {
            q->ylo = pos ? q->xlo + off : off - q->xlo;
            q->yhi = pos ? q->xhi + off : off - q->xhi;
            if (q->ylo > q->yhi) std::swap(q->ylo, q->yhi);
          }
        } else if (log_level >= 3 && trace_output_on) {
          out_printf("SLANT error in constrain_via_exits()\n");
        }
      } else if (is_vertical(q->dir())) {
        q->xlo = q->xhi = q->xpt = x;
      } else if (is_horizontal(q->dir())) {
        q->ylo = q->yhi = q->ypt = y;
      }
      continue;
    }
    if (!is_straight(c->dir())) continue;
    // With the source and the child each on a single layer, the via spans exactly the layers
    // between them: 1 and 3 give 1..3.
    if (qs && qs->zlo == qs->zhi && c->zlo == c->zhi) {
      v->zlo = std::min(qs->zlo, c->zlo);
      v->zhi = std::max(qs->zhi, c->zhi);
    }
    const int rule_kind = smd_shape(qs) ? compiled_rule_kind_test(qs->term()) : 0;
    if (!is_ic_mode() && rule_kind > 0 && !(rule_kind & 4)) continue;
    // A via stacked directly on another via keeps its box.
    if (q && is_via(q)) continue;
    const bool c_vertical = is_vertical(c->dir());
    // Along the child's track (x for a vertical child), then across it.
    const int track_axis = c_vertical ? 1 : 2, cross_axis = c_vertical ? 2 : 1;
    const int32_t track = rtrtk_snap_into_via_range(pad, c_vertical ? c->xpt : c->ypt, c_vertical ? v->xlo : v->ylo,
                                                    c_vertical ? v->xhi : v->yhi, track_axis);
    const int32_t cross_lo = c_vertical ? v->ylo : v->xlo, cross_hi = c_vertical ? v->yhi : v->xhi;
    const int32_t cross_hint = rtrtk_snap_into_via_range(pad, c_vertical ? c->ypt : c->xpt, cross_lo, cross_hi, cross_axis);
    set_axis(v, !c_vertical, track);
    if (!q) {
      // Only the preferred point is set here; the box stays open along the child's track.
      if (is_ic_mode() || (rule_kind & 4)) {
        (c_vertical ? v->ypt : v->xpt) = cross_hint;
      } else if (qs && qs->shapeKind() == PATH && dir_class(qs->dir()) == dir_class(c->dir())) {
        // The source path runs on the child's axis, so the via goes to the end of its box that
        // lies in the child's direction.
        const bool up = c->dir() == 1 || c->dir() == 3;
        int32_t& lo_ref = c_vertical ? v->ylo : v->xlo;
        int32_t& hi_ref = c_vertical ? v->yhi : v->xhi;
        if (up)
          lo_ref = hi_ref, (c_vertical ? v->ypt : v->xpt) = hi_ref;
        else
          hi_ref = lo_ref, (c_vertical ? v->ypt : v->xpt) = lo_ref;
      }
      continue;
    }
    int32_t t;
    // Perpendicular wires leave no choice: the via goes where the parent's track crosses the
    // child's.
    if (dir_class(q->dir()) != dir_class(c->dir()) && is_straight(q->dir())) {
      t = c_vertical ? q->ypt : q->xpt;
    } else if (is_straight(q->dir())) {
      const int cd = c->dir(), qd = q->dir();
      // The child doubles back over the parent. The via takes the furthest point in the child's
      // direction that all three boxes reach: tops of 80, 120 and 100 give 80.
      if (c_vertical && cd == 1 && qd == 2)
        t = std::min({v->yhi, q->yhi, c->yhi});
      else if (c_vertical && cd == 2 && qd == 1)
        t = std::max({v->ylo, q->ylo, c->ylo});
      else if (!c_vertical && cd == 3 && qd == 4)
        t = std::min({v->xhi, q->xhi, c->xhi});
      else if (!c_vertical && cd == 4 && qd == 3)
        t = std::max({v->xlo, q->xlo, c->xlo});
      else {
        // Trimming has to come before assign_via_coord, which measures run lengths from the wires'
        // extents.
        if (!disjoined) rtrtk_disjoin_turns(), disjoined = true;
        t = assign_via_coord(v);
      }
    } else {
      continue;
    }
    set_axis(v, c_vertical, rtrtk_snap_into_via_range(pad, t, cross_lo, cross_hi, cross_axis));
  }
}
