// Paired wires: the two wires of a pair run side by side, so when one must
// change length the matching turns of both move together by the same
// amount and the pair stays coupled.  No new pattern is folded into a pair
// here; the single-wire insertion leaves a wire alone while both it and its
// partner are short.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "database/guide.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/routing/pair_rules.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/constraints.h"
#include "rules/elongation.h"
#include "rules/elongation_turns.h"
#include "rules/routing_controls.h"
#include "runtime/units.h"
#include "undo/undo.h"

namespace {

int32_t pair_run(const shape_typ* s) { return segment_manhattan_length(s); }

// The gap the pair keeps: the pair record's own gap on the layer, else its
// rule's edge gap (which falls back to the clearance), else the clearance
// the two segments must keep.
int32_t coupling_gap(const shape_typ* a, const shape_typ* b) {
  const wire_typ* w = a->wire();
  const dp_pair_typ* pair = w && w->guide ? w->guide->pair : nullptr;
  int32_t gap = -1;
  if (pair) {
    if (pair->layer_gaps && a->zlo >= 1 && pair->layer_gaps[a->zlo] >= 0) gap = pair->layer_gaps[a->zlo];
    else gap = pair->default_gap;
  }
  if (gap < 0 && w) gap = dp_wire_query(w, w->layer, 0, -1);
  if (gap < 0 && elongation_hook_table().clearance)
    gap = elongation_hook_table().clearance(const_cast<shape_typ*>(a), const_cast<shape_typ*>(b), a->zlo);
  return std::max<int32_t>(gap, 1);
}

// Whether b runs beside a: parallel on the same layer, their spans along
// a overlapping, and no further apart edge to edge than twice the pair's gap.
bool runs_beside(const shape_typ* a, const shape_typ* b) {
  if (!a->isPath() || !b->isPath() || a->zlo != b->zlo) return false;
  if (b->dir() != a->dir() && b->dir() != dir_reverse(a->dir())) return false;
  const int64_t vx = static_cast<int64_t>(a->xsize) - a->xpt, vy = static_cast<int64_t>(a->ysize) - a->ypt;
  const double len = std::sqrt(static_cast<double>(vx * vx + vy * vy));
  if (len <= 0) return false;
  auto along = [&](int32_t x, int32_t y) {
    return (static_cast<double>(x - a->xpt) * vx + static_cast<double>(y - a->ypt) * vy) / len;
  };
  const double cross = (static_cast<double>(b->xpt - a->xpt) * vy - static_cast<double>(b->ypt - a->ypt) * vx) / len;
  const double t1 = along(b->xpt, b->ypt), t2 = along(b->xsize, b->ysize);
  const double overlap = std::min(len, std::max(t1, t2)) - std::max(0.0, std::min(t1, t2));
  if (overlap <= 0) return false;
  const double edge = std::abs(cross) - (a->diameter + b->diameter) / 2.0;
  return edge >= 0 && edge <= 2.0 * coupling_gap(a, b);
}

std::vector<shape_typ*> chain_of(wire_typ* w) {
  std::vector<shape_typ*> out;
  for (shape_typ* s = w->shape; s; s = s->next) out.push_back(s);
  return out;
}

size_t index_in(const std::vector<shape_typ*>& chain, const shape_typ* s) {
  return static_cast<size_t>(std::find(chain.begin(), chain.end(), s) - chain.begin());
}

struct saved_segment {
  shape_typ* s;
  int32_t x1, y1, x2, y2;
  int dir;
};

std::vector<saved_segment> save_run(shape_typ* first, int count) {
  std::vector<saved_segment> out;
  for (shape_typ* s = first; s && count-- > 0; s = s->next) out.push_back({s, s->xpt, s->ypt, s->xsize, s->ysize, s->dir()});
  return out;
}

void restore_run(const std::vector<saved_segment>& run) {
  for (const saved_segment& r : run)
    if (r.s->zoned()) irtu_UnzoneShape(r.s);
  for (const saved_segment& r : run) irtu_ModifyWireShape(r.s, r.x1, r.y1, r.x2, r.y2, r.dir);
  for (const saved_segment& r : run) {
    irtu_FixPathEnvelope(r.s);
    irtu_ZoneAddShape(r.s);
  }
}

// How far out a crossing stands along the direction of its first leg.
int64_t outward(const shape_typ* crossing, int dir) {
  switch (dir) {
    case DIR_N: return crossing->ypt;
    case DIR_S: return -static_cast<int64_t>(crossing->ypt);
    case DIR_E: return crossing->xpt;
    default: return -static_cast<int64_t>(crossing->xpt);
  }
}

// Moves the crossings of both square turns by m: the outer one first when
// they grow, the inner one first when they shrink, so that neither crosses
// the other on the way.  Both move by the same snapped distance or neither
// moves.
bool move_square_pair(shape_typ* a0, shape_typ* b0, int32_t m, bool exact) {
  const bool a_outer = outward(a0->next, a0->dir()) >= outward(b0->next, b0->dir());
  shape_typ* first = (m > 0) == a_outer ? a0 : b0;
  shape_typ* second = first == a0 ? b0 : a0;
  const auto saved_first = save_run(first, 3), saved_second = save_run(second, 3);
  const int32_t d = elong_turns::move_square(first, m, exact);
  if (d == 0) return false;
  const int32_t d2 = elong_turns::move_square(second, d, true);
  if (d2 != d) {
    restore_run(saved_second);
    restore_run(saved_first);
    return false;
  }
  return true;
}

bool move_mitred_pair(shape_typ* a0, shape_typ* b0, int32_t m) {
  const bool a_outer = outward(a0->next->next, a0->dir()) >= outward(b0->next->next, b0->dir());
  shape_typ* first = (m > 0) == a_outer ? a0 : b0;
  shape_typ* second = first == a0 ? b0 : a0;
  const auto saved_first = save_run(first, 5);
  if (!elong_turns::move_mitred(first, m)) return false;
  if (!elong_turns::move_mitred(second, m)) {
    restore_run(saved_first);
    return false;
  }
  return true;
}

// The tighter slacks of the two wires.
void combined_window(int32_t U1, int32_t L1, int32_t U2, int32_t L2, int32_t* U, int32_t* L) {
  auto tighter = [](int32_t a, int32_t b) { return !elong_set(a) ? b : !elong_set(b) ? a : std::min(a, b); };
  *U = tighter(U1, U2);
  *L = tighter(L1, L2);
}

int32_t room_of(int32_t upper) { return elong_set(upper) ? upper : INT32_MAX; }

// The change both wires take at one turn: 0 when they want opposite
// things; stop when the wire already sits in the pair's window.
int32_t pair_change(wire_typ* wire, wire_typ* partner, bool forced, bool* exact, bool* stop) {
  *stop = false;
  *exact = true;
  if (forced) return -pseudo_inch;
  int32_t U1, L1, U2, L2, U, L;
  elong_turns::window(wire, &U1, &L1);
  elong_turns::window(partner, &U2, &L2);
  combined_window(U1, L1, U2, L2, &U, &L);
  if (length_within_window(wire, U, L)) {
    *stop = true;
    return 0;
  }
  bool e_exact = true, h_exact = true;
  const int32_t E = length_change_wanted(wire, U1, L1, &e_exact);
  const int32_t H = length_change_wanted(partner, U2, L2, &h_exact);
  if ((E > 0 && H < 0) || (E < 0 && H > 0)) return 0;
  // Both wanting the same change is the plain case of a pair that grows or
  // shrinks as one.
  if (E == H) {
    *exact = e_exact && h_exact;
    return E;
  }
  bool use_e;
  if (E >= 0 && H >= 0) {
    // The larger growth, unless it would carry the other wire past its maximum.
    use_e = E > H ? E < room_of(U2) : !(H < room_of(U1));
  } else {
    // The larger shrink, unless the smaller one keeps the other wire in room.
    use_e = E < H ? !(-H < room_of(U1)) : -E < room_of(U2);
  }
  *exact = use_e ? e_exact : h_exact;
  return use_e ? E : H;
}

bool within_both(wire_typ* a, wire_typ* b) {
  int32_t U, L;
  elong_turns::window(a, &U, &L);
  if (!length_within_window(a, U, L)) return false;
  elong_turns::window(b, &U, &L);
  return length_within_window(b, U, L);
}

// The partner's square turn that runs beside the wire's turn at s0: its
// first leg, or none unless the crossing has exactly one coupled segment
// whose two neighbours run beside the wire's two legs.
shape_typ* partner_square_turn(shape_typ* s0, wire_typ* partner) {
  const std::vector<shape_typ*> coupled = dp_pair_segments(s0->next, partner);
  if (coupled.size() != 1) return nullptr;
  const std::vector<shape_typ*> chain = chain_of(partner);
  const size_t k = index_in(chain, coupled[0]);
  if (k == 0 || k + 1 >= chain.size()) return nullptr;
  shape_typ *before = chain[k - 1], *after = chain[k + 1];
  shape_typ* s2 = s0->next->next;
  const bool same_way = (runs_beside(s0, before) && runs_beside(s2, after));
  const bool reversed = (runs_beside(s0, after) && runs_beside(s2, before));
  if (!same_way && !reversed) return nullptr;
  if (after->dir() != dir_reverse(before->dir())) return nullptr;
  return before;
}

int adjust_pair_square_turns(wire_typ* wire, wire_typ* partner, bool grow, bool forced) {
  const pattern_parameters& p = elongation_parameters();
  int moves = 0;
  std::vector<shape_typ*> turns = find_square_turns(wire->shape);
  for (int guard = 0; guard < 1000 && !turns.empty(); ++guard) {
    const size_t i = elong_turns::pick(turns, grow);
    if (i >= turns.size()) break;
    shape_typ* s0 = turns[i];
    turns.erase(turns.begin() + static_cast<std::ptrdiff_t>(i));
    shape_typ* s2 = s0->next->next;
    if (s2->dir() != dir_reverse(s0->dir())) continue;
    shape_typ* b0 = partner_square_turn(s0, partner);
    if (!b0) continue;
    bool exact = true, stop = false;
    const int32_t change = pair_change(wire, partner, forced, &exact, &stop);
    if (stop) break;
    if (change == 0) continue;
    int32_t m = change > 0 ? (change + 1) / 2 : exact ? (change - 1) / 2 : change / 2;
    if (m < 0) {
      const int32_t legs = std::min({pair_run(s0), pair_run(s2), pair_run(b0), pair_run(b0->next->next)});
      m = std::max(m, -legs);
      const int32_t G = elong_set(p.accordion_min) ? p.accordion_min
                                                   : 6 * wire->width + 3 * coupling_gap(s0->next, b0->next);
      const int32_t own = std::min(pair_run(s0), pair_run(s2));
      if (own >= G && own + m < G) m = G - own;
    }
    if (m == 0) continue;
    bool moved = move_square_pair(s0, b0, m, exact);
    if (!moved && m > p.pattern_pitch && p.pattern_pitch > 0) moved = move_square_pair(s0, b0, p.pattern_pitch, exact);
    if (!moved) continue;
    ++moves;
    if (!forced && within_both(wire, partner)) break;
    turns = find_square_turns(wire->shape);
  }
  return moves;
}

// The partner's mitred turn beside the wire's turn at s0: five segments in
// the same directions around the one segment coupled with the middle.
shape_typ* partner_mitred_turn(shape_typ* s0, wire_typ* partner) {
  const std::vector<shape_typ*> coupled = dp_pair_segments(s0->next->next, partner);
  if (coupled.size() != 1) return nullptr;
  const std::vector<shape_typ*> chain = chain_of(partner);
  const size_t k = index_in(chain, coupled[0]);
  if (k < 2 || k + 2 >= chain.size()) return nullptr;
  const shape_typ* own = s0;
  for (size_t j = k - 2; j <= k + 2; ++j, own = own->next)
    if (chain[j]->dir() != own->dir()) return nullptr;
  return elong_turns::mitred_start(chain[k - 2]) ? chain[k - 2] : nullptr;
}

bool adjust_pair_mitred_turns(wire_typ* wire, wire_typ* partner, bool forced) {
  const pattern_parameters& p = elongation_parameters();
  int32_t U, L;
  bool exact = true;
  int32_t change = -pseudo_inch;
  if (!forced) {
    elong_turns::window(wire, &U, &L);
    if (length_within_window(wire, U, L)) return false;
    change = length_change_wanted(wire, U, L, &exact);
  }
  bool any = false;
  for (shape_typ* s0 : find_mitred_turns(wire->shape)) {
    if (!elong_turns::mitred_start(s0)) continue;
    shape_typ* b0 = partner_mitred_turn(s0, partner);
    if (!b0) continue;
    int32_t m = 0;
    if (change > 0) {
      m = change < p.double_pitch ? (change + 1) / 2 : p.pattern_pitch;
    } else if (change < 0) {
      const int64_t k = elong_set(p.accordion_min) ? p.accordion_min : INT_MAX;
      auto leg4 = [](shape_typ* s) { return s->next->next->next->next; };
      if (pair_run(s0) >= k && pair_run(leg4(s0)) >= k && pair_run(b0) >= k && pair_run(leg4(b0)) >= k)
        m = -std::min<int32_t>(p.pattern_pitch, -change / 2);
    }
    if (m == 0 || !move_mitred_pair(s0, b0, m)) continue;
    any = true;
    if (!forced) {
      elong_turns::window(wire, &U, &L);
      if (length_within_window(wire, U, L)) break;
      change = length_change_wanted(wire, U, L, &exact);
    }
  }
  return any;
}

}  // namespace

wire_typ* pair_partner_wire(wire_typ* wire) {
  if (!wire || !dp_conn_paired(wire) || is_dummy_pair_net(wire->net())) return nullptr;
  const dp_group_typ* group = dp_net_group(wire->net());
  if (!group) return nullptr;
  for (int i = 0; i < group->member_count; ++i) {
    net_typ* n = group->members[i];
    if (!n || n == wire->net()) continue;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && dp_same_pair_id(wire, w)) return w;
  }
  return nullptr;
}

std::vector<shape_typ*> dp_pair_segments(const shape_typ* segment, wire_typ* partner) {
  std::vector<shape_typ*> out;
  if (!segment || !partner) return out;
  for (shape_typ* s = partner->shape; s; s = s->next)
    if (runs_beside(segment, s)) out.push_back(s);
  return out;
}

bool elongate_pair_wire(wire_typ* wire, bool grow, bool forced) {
  wire_typ* partner = pair_partner_wire(wire);
  if (!partner || !wire->shape || !partner->shape || wire->fixed() || partner->fixed()) return false;
  const elongation_hooks& h = elongation_hook_table();
  const bool grids_aside = h.set_pair_grids_aside && h.set_pair_grids_aside(wire);
  // The window fit reaches a pair without the lengthening's preparation:
  // the pitch and the moves' clearances are the wire's own, not those the
  // last wire left on the layers.
  refresh_wire_rule(wire);
  compute_pattern_parameters(wire->layer, wire);
  fast_length_guard guard;
  bool changed = adjust_pair_mitred_turns(wire, partner, false);
  changed |= adjust_pair_square_turns(wire, partner, grow, forced) > 0;
  if (changed && !guard.keep(wire, partner)) changed = false;
  if (grids_aside && h.restore_layer_grids) h.restore_layer_grids();
  if (changed) {
    elong_turns::merge(wire);
    elong_turns::merge(partner);
  }
  return changed;
}

int elongate_wire_or_dp_wire(wire_typ* wire, int restriction, bool fine_only) {
  int result = 0;
  const bool paired = dp_conn_paired(wire);
  if (paired) {
    if (elongate_pair_wire(wire, true, false)) result += 2;
    // Averaged pairs are measured as one: lengthening one wire alone would
    // only pull the pair apart.
    if (route_controls.average_pair_length) return result;
  }
  if (elongate_wire(wire, restriction, fine_only)) result += 1;
  return result;
}
