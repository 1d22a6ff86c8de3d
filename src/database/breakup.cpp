#include "database/breakup.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <queue>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "database/cliques.h"
#include "runtime/controls.h"
#include "database/daisy.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/net_length.h"
#include "database/point_index.h"
#include "database/power.h"
#include "database/regroup.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_runs.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "database/routing/bus_links.h"
#include "database/routing/stub_wire.h"
#include "database/routing/islands.h"
#include "database/routing/net_wiring.h"
#include "database/routing/pair_rules.h"
#include "database/zones/zone.h"
#include "database/rules.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "database/undo_hooks.h"

int breakup_connections_made = 0;
int redundant_connection_count = 0;
int64_t big_net_length_total = 0;
int big_net_wire_total = 0;

namespace {

void (*connections_remade_hook)(net_typ* net) = nullptr;

}  // namespace

namespace {

constexpr int64_t P = kBreakupPenalty;

// A mark of another subsystem read as the breakup's own would stand a
// terminal on a plane (every wire's copper terminal carries one) or leave it
// out of the tree (every via carries the rules' via permission).  Bit 5 is
// the maze's mark of a terminal where a fixed wire ends.
constexpr uint32_t kOtherTermMarks =
    term_flags2::kDirty | term_flags2::kForKind | term_flags2::kDesignPin | term_flags2::kEdgePort |
    term_flags2::kPort | term_flags2::kOverlapped | term_flags2::kCleanupRequest | term_flags2::kTestpoint |
    term_flags2::kWelltie | term_flags2::kDiode | term_flags2::kWasStale | term_flags2::kStale |
    term_flags2::kStorageMask | term_flags2::kPlaneCountValid | term_flags2::kPlaneMask |
    term_flags2::kWireTerm | term_flags2::kLengthMember | term_flags2::kViaPermitted | term_flags2::kGuided |
    term_flags2::kRealPin | (1u << 5);
static_assert((breakup_term::kReachesPlane & kOtherTermMarks) == 0);
static_assert(((breakup_term::kTreeExcluded | breakup_term::kAnchorExcluded) & kOtherTermMarks) == 0);
static_assert((breakup_term::kReachesPlane & (breakup_term::kTreeExcluded | breakup_term::kAnchorExcluded)) == 0);

bool tree_excluded(const term_typ* t) { return (t->flags2 & breakup_term::kTreeExcluded) != 0; }
bool avoided(const term_typ* t) { return (t->ttype & term_type::kFix) != 0; }
bool single_layer(const term_typ* t) { return t->zlo == t->zhi; }
bool conductor(const term_typ* t) { return (t->ttype & term_type::kConductor) != 0; }
bool live(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

std::vector<term_typ*> net_terms(const net_typ* net) {
  std::vector<term_typ*> terms;
  for (term_typ* t = net->first_term; t; t = t->pterm) terms.push_back(t);
  return terms;
}

// A preferred end of the tree: an XYZ or VIA terminal with exactly one link
// whose wire carries the protect attribute.
bool preferred_end(const term_typ* t) {
  if ((t->node() != XYZ && t->node() != VIA) || t->linkCount() != 1) return false;
  const link_typ* l = t->wireLinks();
  const auto* w = l ? static_cast<const wire_typ*>(l->item) : nullptr;
  return w && (w->attributes & wire_attr::kProtect);
}

bool shape_touches_chain(const shape_typ* s, const shape_typ* chain) {
  for (const shape_typ* o = chain; o; o = o->next)
    if (s->zlo <= o->zhi && o->zlo <= s->zhi && s->meets(*o) && shapes_touch(s, o, false)) return true;
  return false;
}

bool chains_touch(const shape_typ* a, const shape_typ* b) {
  for (const shape_typ* s = a; s; s = s->next)
    if (shape_touches_chain(s, b)) return true;
  return false;
}

bool object_fixed(const shape_typ* s) {
  if (!s->p_object) return false;
  if (s->objKind() == OBJ_WIRE) return s->wire()->fixed();
  if (s->objKind() == OBJ_TERM) return s->term()->fixed();
  return false;
}

// Fixed wiring already joins a and b: a fixed wire at each end, on one layer,
// touching; or two fixed vias that one fixed object touches.
bool fixed_wiring_joins(term_typ* a, term_typ* b) {
  for (link_typ* la = a->wireLinks(); la; la = la->next) {
    auto* wa = static_cast<wire_typ*>(la->item);
    if (!live(wa) || !wa->fixed() || !wa->shape) continue;
    for (link_typ* lb = b->wireLinks(); lb; lb = lb->next) {
      auto* wb = static_cast<wire_typ*>(lb->item);
      if (wb == wa || !live(wb) || !wb->fixed() || !wb->shape || wb->layer != wa->layer) continue;
      if (chains_touch(wa->shape, wb->shape)) return true;
    }
  }
  if (a->node() != VIA || b->node() != VIA || !a->fixed() || !b->fixed() || !a->shape || !b->shape) return false;
  if (!route_zone_index()->built()) return false;
  for (const shape_typ* sa = a->shape; sa; sa = sa->next) {
    ZoneSearch* z = zone_search_begin(sa->xlo, sa->ylo, sa->xhi, sa->yhi, sa->zlo ? sa->zlo : 1,
                                      sa->zlo ? sa->zhi : design_layer_count, 2, 0, false,
                                      route_zone_index());
    bool found = false;
    while (shape_typ* s = zone_search_next(z)) {
      if (s->p_object == a || s->p_object == b || !object_fixed(s)) continue;
      if (shape_touches_chain(s, a->shape) && shape_touches_chain(s, b->shape)) {
        found = true;
        break;
      }
    }
    z->release();
    if (found) return true;
  }
  return false;
}

// -- the starburst tree of small nets -------------------------------------------------------

struct tree_costs {
  int64_t f = 0, g = 0, h = 0;
};

// The terminal's share of a tree cost that does not depend on the partner.
int64_t own_cost(const term_typ* t, const tree_costs& c) {
  return (single_layer(t) ? c.f : 0) + (avoided(t) ? P : 0) + (is_conductor_metal(t) ? c.h : 0);
}

// Prim's growth of island 1 by the cheapest pair: cost(p, s) = |dx| + |dy| +
// the two terminals' own shares + g when their layer ranges do not overlap.
// Each step joins the pair of least (cost, p, s), p of island 1 and s
// outside it, both in the net's terminal order; a preferred end of island 1
// wins over any other p.  Every outside terminal keeps its cheapest pair
// into island 1 (the earliest p on ties), brought up to date as islands
// join, so that a step costs one pass over the terminals outside.  A pair is
// kept as one key, cost above p, so that a comparison orders both.
void grow_tree(net_typ* net, const tree_costs& c) {
  struct item {
    int64_t x, y, own;
    int zlo, zhi;
  };
  constexpr int kIndexBits = 16;  // small nets only: fewer than kLargeNetTerms terminals
  static_assert(kLargeNetTerms < (1 << kIndexBits));
  // Scratch kept between calls: most nets are small and many.  Making a
  // connection never breaks a net up, so no call comes back in here.
  static std::vector<term_typ*> terms;
  static std::vector<item> items;
  static std::vector<int> island, outside, may_prefer, joining;
  static std::vector<int64_t> near;  // (cost << kIndexBits) | p, for the outside terminals
  static std::vector<uint8_t> excluded;
  terms.clear();
  for (term_typ* t = net->first_term; t; t = t->pterm) terms.push_back(t);
  const int n = static_cast<int>(terms.size());
  items.resize(static_cast<size_t>(n));
  island.resize(static_cast<size_t>(n));
  near.assign(static_cast<size_t>(n), INT64_MAX);
  excluded.resize(static_cast<size_t>(n));
  outside.clear();
  may_prefer.clear();
  for (int i = 0; i < n; ++i) {
    const term_typ* t = terms[static_cast<size_t>(i)];
    items[static_cast<size_t>(i)] = {t->x, t->y, own_cost(t, c), t->zlo, t->zhi};
    island[static_cast<size_t>(i)] = t->subnet;
    excluded[static_cast<size_t>(i)] = tree_excluded(t);
    if (excluded[static_cast<size_t>(i)]) continue;
    if (t->subnet != 1) outside.push_back(i);
    else if (t->node() == XYZ || t->node() == VIA) may_prefer.push_back(i);
  }
  auto cost = [&](int a, int b) {
    const item& p = items[static_cast<size_t>(a)];
    const item& s = items[static_cast<size_t>(b)];
    const bool apart = p.zlo > s.zhi || s.zlo > p.zhi;
    return std::llabs(p.x - s.x) + std::llabs(p.y - s.y) + p.own + s.own + (apart ? c.g : 0);
  };
  // Brings every outside terminal's cheapest pair up to date with p of island 1.
  auto offer = [&](int p) {
    for (int j : outside) {
      const int64_t key = (cost(p, j) << kIndexBits) | p;
      int64_t& kept = near[static_cast<size_t>(j)];
      kept = std::min(kept, key);
    }
  };
  for (int i = 0; i < n; ++i)
    if (!excluded[static_cast<size_t>(i)] && island[static_cast<size_t>(i)] == 1) offer(i);
  while (!outside.empty()) {
    int bp = -1, bs = -1;
    // Preferred ends of island 1, when any: the cheapest of their pairs (the
    // list holds the joined terminals in the order they joined).
    int64_t best = 0;
    for (int i : may_prefer) {
      if (island[static_cast<size_t>(i)] != 1 || !preferred_end(terms[static_cast<size_t>(i)])) continue;
      for (int j : outside) {
        const int64_t v = cost(i, j);
        if (bp < 0 || v < best || (v == best && i < bp)) bp = i, bs = j, best = v;
      }
    }
    if (bp < 0) {
      // The least key, the first outside terminal on ties; below ten penalties.
      int64_t least = (10 * P) << kIndexBits;
      for (int j : outside) {
        const int64_t key = near[static_cast<size_t>(j)];
        if (key < least) least = key, bs = j;
      }
      if (bs < 0) return;
      bp = static_cast<int>(least & ((1 << kIndexBits) - 1));
    }
    breakup_connect(net, terms[static_cast<size_t>(bp)], terms[static_cast<size_t>(bs)], true, false);
    const int joined = island[static_cast<size_t>(bs)];
    const int from = std::max(1, joined), to = std::min(1, joined);
    joining.clear();
    for (int t = 0; t < n; ++t) {
      if (island[static_cast<size_t>(t)] != from) continue;
      island[static_cast<size_t>(t)] = to;
      terms[static_cast<size_t>(t)]->subnet = to;
      if (excluded[static_cast<size_t>(t)]) continue;
      joining.push_back(t);
      if (terms[static_cast<size_t>(t)]->node() == XYZ || terms[static_cast<size_t>(t)]->node() == VIA)
        may_prefer.push_back(t);
    }
    if (to != 1) return;  // island 1 itself took another number: nothing is left to grow
    std::erase_if(outside, [&](int j) { return island[static_cast<size_t>(j)] == 1; });
    for (int t : joining) offer(t);
  }
}

// Vias and junctions standing in another terminal's copper (a via on a
// pin, at its point or off it) are joined to it by a stub before the tree
// grows.  Left to the tree, a single-layer pad's own cost can make a via
// farther off the cheaper partner, and the stacked via is then joined by an
// open connection to a place its copper already reaches.  Returns whether
// a stub was made.
bool join_stacked_terms(net_typ* net) {
  static std::vector<term_typ*> points, others;
  points.clear();
  others.clear();
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (tree_excluded(t) || !t->shape) continue;
    if (t->node() == XYZ || t->isVia()) points.push_back(t);
    if (t->node() != XYZ) others.push_back(t);
  }
  bool made = false;
  for (term_typ* a : points)
    for (term_typ* b : others) {
      if (a == b || a->subnet == b->subnet) continue;
      if (!ends_touch(a, b)) continue;
      breakup_connect(net, a, b, true, false);
      const int from = std::max(a->subnet, b->subnet), to = std::min(a->subnet, b->subnet);
      for (term_typ* t = net->first_term; t; t = t->pterm)
        if (t->subnet == from) t->subnet = to;
      made = true;
    }
  return made;
}

// -- the large-net method ---------------------------------------------------------------------

// Islands of the indexed terminals, merged as connections are made; each
// keeps its members (a list threaded through `next`) and the smaller island
// number.
struct island_sets {
  std::vector<int> parent, size, number, head, tail, next;

  explicit island_sets(const std::vector<int>& numbers)
      : parent(numbers.size()), size(numbers.size(), 0), number(numbers), head(numbers.size(), -1),
        tail(numbers.size(), -1), next(numbers.size(), -1) {
    const int n = static_cast<int>(numbers.size());
    int top = 0;
    for (int v : numbers) top = std::max(top, v);
    // Island numbers run from 1 to the island count; others map through a table.
    std::vector<int> by_number;
    std::unordered_map<int, int> by_other;
    if (top <= 4 * n + 4) by_number.assign(static_cast<size_t>(top) + 1, -1);
    for (int i = 0; i < n; ++i) {
      const int v = numbers[static_cast<size_t>(i)];
      int* slot = v >= 0 && static_cast<size_t>(v) < by_number.size() ? &by_number[static_cast<size_t>(v)] : nullptr;
      if (!slot) slot = &by_other.emplace(v, -1).first->second;
      if (*slot < 0) *slot = i, head[static_cast<size_t>(i)] = i;
      else next[static_cast<size_t>(tail[static_cast<size_t>(*slot)])] = i;
      parent[static_cast<size_t>(i)] = *slot;
      tail[static_cast<size_t>(*slot)] = i;
      ++size[static_cast<size_t>(*slot)];
    }
  }
  int find(int i) {
    while (parent[static_cast<size_t>(i)] != i) {
      parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
      i = parent[static_cast<size_t>(i)];
    }
    return i;
  }
  void unite(int a, int b) {
    a = find(a), b = find(b);
    if (a == b) return;
    if (size[static_cast<size_t>(a)] < size[static_cast<size_t>(b)]) std::swap(a, b);
    next[static_cast<size_t>(tail[static_cast<size_t>(a)])] = head[static_cast<size_t>(b)];
    tail[static_cast<size_t>(a)] = tail[static_cast<size_t>(b)];
    size[static_cast<size_t>(a)] += size[static_cast<size_t>(b)];
    parent[static_cast<size_t>(b)] = a;
    number[static_cast<size_t>(a)] = std::min(number[static_cast<size_t>(a)], number[static_cast<size_t>(b)]);
  }
};

// The nearest terminals of other islands within half a pseudo inch, joined
// pass after pass while any pass joins something.  An island's members are
// taken out of the index while their partners are searched, so that the
// search meets only other islands.  A terminal whose search found nothing
// is not searched again: its island only grows, so nothing new comes near.
void join_large_net(net_typ* net, const std::vector<term_typ*>& all) {
  std::vector<term_typ*> terms;
  for (term_typ* t : all)
    if (!conductor(t)) terms.push_back(t);
  const int n = static_cast<int>(terms.size());
  if (n < 2) return;
  const int64_t r = pseudo_inch / 2;
  std::vector<point_index::point> points(static_cast<size_t>(n));
  std::vector<int> numbers(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const term_typ* t = terms[static_cast<size_t>(i)];
    // Among candidates at one distance the one of least y, then least x.
    points[static_cast<size_t>(i)] = {t->x, t->y, t->y, t->x, i};
    numbers[static_cast<size_t>(i)] = t->subnet;
  }
  point_index index;
  index.build(std::move(points));
  island_sets islands(numbers);
  std::vector<int> partner(static_cast<size_t>(n), -1);
  std::vector<uint8_t> searching(static_cast<size_t>(n), 1);

  // Searches the members of each island that holds a terminal still searching.
  auto search_islands = [&](bool first_pass) {
    std::vector<int> roots;
    std::vector<uint8_t> listed(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
      if (!searching[static_cast<size_t>(i)]) continue;
      if (!first_pass && (partner[static_cast<size_t>(i)] < 0 || islands.find(partner[static_cast<size_t>(i)]) != islands.find(i)))
        continue;
      const int root = islands.find(i);
      if (!listed[static_cast<size_t>(root)]) listed[static_cast<size_t>(root)] = 1, roots.push_back(root);
    }
    // Islands are independent of one another here: they go in the index's
    // order, so that consecutive searches walk the same part of the tree.
    std::sort(roots.begin(), roots.end(), [&](int a, int b) { return index.position(a) < index.position(b); });
    for (int root : roots) {
      const int first = islands.head[static_cast<size_t>(root)];
      auto after = [&](int m) { return islands.next[static_cast<size_t>(m)]; };
      for (int m = first; m >= 0; m = after(m)) index.remove(m);
      for (int m = first; m >= 0; m = after(m)) {
        if (!searching[static_cast<size_t>(m)]) continue;
        const int own = partner[static_cast<size_t>(m)];
        if (!first_pass && (own < 0 || islands.find(own) != root)) continue;
        const point_index::point& t = index.at(m);
        const int found = index.nearest(t.x, t.y, r, own, nullptr);
        if (found >= 0) partner[static_cast<size_t>(m)] = found;
        else searching[static_cast<size_t>(m)] = 0;
      }
      for (int m = first; m >= 0; m = after(m)) index.insert(m);
    }
  };

  search_islands(true);
  for (;;) {
    bool joined = false;
    for (int i = 0; i < n; ++i) {
      const int p = partner[static_cast<size_t>(i)];
      if (p < 0 || islands.find(i) == islands.find(p)) continue;
      term_typ* a = terms[static_cast<size_t>(i)];
      term_typ* b = terms[static_cast<size_t>(p)];
      breakup_connect(net, a, b, false, false);
      big_net_length_total += manhattan_distance(a, b);
      ++big_net_wire_total;
      islands.unite(i, p);
      joined = true;
    }
    if (!joined) break;
    search_islands(false);
  }
  for (int i = 0; i < n; ++i) terms[static_cast<size_t>(i)]->subnet = islands.number[static_cast<size_t>(islands.find(i))];
  if (trace_output_on) {
    int roots = 0;
    for (int i = 0; i < n; ++i) roots += islands.find(i) == i;
    if (roots > 1) out_printf("## not complete net yet\n");
  }
}

void verify_island_numbers(net_typ* net, int count) {
  int lo = INT_MAX, hi = INT_MIN, terms = 0;
  std::vector<uint8_t> seen(static_cast<size_t>(std::max(count, 0)) + 2, 0);
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    ++terms;
    lo = std::min(lo, t->subnet), hi = std::max(hi, t->subnet);
    if (t->subnet >= 1 && t->subnet <= count) seen[static_cast<size_t>(t->subnet)] = 1;
    if (conductor(t) && t->node() != METAL && t->node() != VIA)
      out_printf("## Found terminal which is CONDUCTORW but which has node %d (not METAL or VIA)\n", t->node());
  }
  if (!terms) return;
  if (lo != 1) out_printf("## Found min subnet %d in net %s\n", lo, net_name(net));
  if (hi != count) out_printf("## Found max subnet %d, not %d, in net %s\n", hi, count, net_name(net));
  if (hi > terms) out_printf("## Net %s has larger max_subnet %d than number of terms %d\n", net_name(net), hi, terms);
  for (int i = std::max(lo, 1); i <= std::min(hi, count); ++i)
    if (!seen[static_cast<size_t>(i)])
      out_printf("## In net %s with min subnet %d and max subnet %d, didn't find subnet %d\n", net_name(net), lo, hi, i);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared steps

int64_t manhattan_distance(const term_typ* a, const term_typ* b) {
  if (!a || !b) return 0;
  return std::llabs(int64_t{a->x} - b->x) + std::llabs(int64_t{a->y} - b->y);
}

bool layer_ranges_overlap(const term_typ* a, const term_typ* b) { return a->zlo <= b->zhi && b->zlo <= a->zhi; }

wire_typ* breakup_connect(net_typ* net, term_typ* a, term_typ* b, bool tree_step, bool reset_state) {
  wire_typ* w = add_wire(a, b, 0, 0, net, nullptr, nullptr, true);
  if (!w) return nullptr;
  const bool one_point = a->x == b->x && a->y == b->y && layer_ranges_overlap(a, b);
  // A via or junction standing inside the other end's copper, off its
  // point (a via in a pin's pad), is joined as one at the same point is:
  // the routers pass over a connection whose ends touch, so left open it
  // would stay unrouted for good although its copper is whole.
  const touching_end touch = one_point ? touching_end{} : ends_touch(a, b);
  if (one_point && (!tree_step || (a->shape && b->shape && shape_chains_meet(a->shape, b)))) {
    add_stub_wire_at_term(w, std::max(a->zlo, b->zlo));
  } else if (touch) {
    add_stub_wire_at_term(w, touch.layer, touch.term);
  } else if (tree_step && fixed_wiring_joins(a, b)) {
    // Fixed wiring already makes this connection: it is no work for the routers.
    w->setProtectedMark(true);
    w->kind |= kWireRealisedByFixed;
  } else if (!w->fixed()) {
    ++breakup_connections_made;
    // The routers tell a connection the breakup made for them from one that
    // came with the design's own wiring.
    w->attempt_flags |= wire_attempt_bits::kMade;
  }
  if (net->flags & net_flags::kSelected) w->setSelectedMark(true);
  if (reset_state) w->setType(WIRE_FRESH);
  return w;
}

int keep_net_connections(net_typ* net) { return prune_net_wires(net); }

void clear_net_marks() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) n->flags &= ~breakup_flags::kBrokenUp;
}

bool breakup_remakes_wire(const wire_typ* w) {
  return !(w->fixed() || (w->marks & wire_marks::kGuideWire) || w->shape || w->joinType() == MUST_JOIN);
}

void net_typ::dropUnroutedWires(bool keep_tidy) {
  flags &= ~net_flags::kSuperValid;
  drop_net_wires(this, [](wire_typ* w) { return breakup_remakes_wire(w); });
  // Inside a command being recorded the terminals go with their records:
  // a breakup taking a lone via must leave undo a way to bring it back.
  if (!keep_tidy) remove_dangling_terms_undoable(this);
}

// ---------------------------------------------------------------------------
// The breakup of one net

int breakup_net(net_typ* net, int set_order, bool keep_same_order) {
  if (!net || (net->flags & breakup_flags::kBrokenUp) || (net->flags & net_flags::kSpecial)) return 0;
  // A fixed ordinary net keeps its connections through the breakup: there
  // is nothing to record.
  if (breakup_goes_on_record(net) && (net->isPower() || !net->fixed())) {
    int result = 0;
    break_up_net_recorded(net, [&](net_typ* n) { result = breakup_net(n, set_order, keep_same_order); });
    return result;
  }
  if (dp_net_pair_active(net)) {
    int addition = 0;
    if (const int made = dp_pair_breakup(net, keep_same_order, &addition)) return keep_same_order ? made : made + addition;
  }
  drop_pending_guides(net);
  if (net->isPower()) {
    breakup_power_net(net);
    super_wires_for_pairs(net);
    return 1;
  }
  int result = 1;
  if (net_junction_type(net) == REORDER_DAISY)
    result = breakup_daisy_net(net, set_order, net_daisy_type(net), keep_same_order) ? 1 : 0;
  else
    breakup_tree_net(net, keep_same_order);
  if (net->flags2 & net_flags::kWeakJoins) {
    if (fixed_group_pass_on()) attach_fixed_groups(net);
    if (weak_clique_pass_on()) merge_weak_clique_connections(net, 3);
  }
  super_wires_for_pairs(net);
  compute_net_length(net, nullptr, false, nullptr);
  if (connections_remade_hook) connections_remade_hook(net);
  return result;
}

void set_net_connections_remade_hook(void (*hook)(net_typ* net)) { connections_remade_hook = hook; }

void breakup_tree_net(net_typ* net, bool keep_same_order) {
  if (!net || net->fixed()) return;
  if (keep_same_order && (net->flags & breakup_flags::kStarburstBuilt)) keep_net_connections(net);
  else net->dropUnroutedWires(false);
  net->flags = (net->flags & ~breakup_flags::kBuiltOrderMask) | breakup_flags::kStarburstBuilt;
  net->flags &= ~net_flags::kSuperValid;
  int count = number_net_islands(net);
  if (count > 1 && join_stacked_terms(net)) count = number_net_islands(net);
  int terms = 0;
  if (count > 1) {
    tree_costs c;
    if (!is_ic_mode() && !(net->flags2 & net_flags::kTopology)) {
      c.g = pseudo_inch;
      c.f = c.g >> 2;
    }
    c.h = is_ic_mode() ? 1 : 0;
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      ++terms;
      if (void** slot = t->nearSlot(false)) *slot = nullptr;
    }
    if (terms >= kLargeNetTerms) join_large_net(net, net_terms(net));
    else grow_tree(net, c);
    count = number_net_islands(net);
  }
  // (A net that is one island already keeps the numbers it has: numbering a
  // large net's copper again is most of its breakup.)
  if (count >= 2) {
    if (!terms)
      for (term_typ* t = net->first_term; t; t = t->pterm) ++terms;
    if (terms < kLargeNetTerms) fix_islands(net, count);
    else big_fix_islands(net, count);
  }
  bus_link_net_terms(net);
  // The refresh numbers the islands last, but those of a power net.
  refresh_net_connections(net);
  if (net->isPower()) number_net_islands(net);
  net->flags |= breakup_flags::kBrokenUp;
}

// ---------------------------------------------------------------------------
// Joining the islands that remain

void fix_islands(net_typ* net, int count) {
  if (!net || count < 2) return;
  if (trace_output_on) out_printf("## In fix_islands, net %s count = %d\n", net_name(net), count);
  std::vector<std::vector<term_typ*>> members(static_cast<size_t>(count) + 1);
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->subnet >= 1 && t->subnet <= count) members[static_cast<size_t>(t->subnet)].push_back(t);
  for (int i = 1; i < count; ++i) {
    int64_t best = 32 * P;
    term_typ* bp = nullptr;
    term_typ* bs = nullptr;
    for (term_typ* p : members[static_cast<size_t>(i)]) {
      const int64_t pc = (p->node() == XYZ || p->node() == METAL ? P : 0) + 8 * int64_t{p->linkCount()};
      for (term_typ* s : members[static_cast<size_t>(i) + 1]) {
        const int64_t cost = manhattan_distance(p, s) + pc + (s->node() == XYZ || s->node() == METAL ? P : 0) +
                             8 * int64_t{s->linkCount()};
        if (cost < best) best = cost, bp = p, bs = s;
      }
    }
    if (!bp) {
      if (trace_output_on) out_printf("## trouble in fix_islands, net %s\n", net_name(net));
      continue;
    }
    breakup_connect(net, bp, bs, false, true);
  }
  number_net_islands(net);
}

void big_fix_islands(net_typ* net, int count) {
  if (!net || count < 2) return;
  if (trace_output_on) {
    int terms = 0;
    for (term_typ* t = net->first_term; t; t = t->pterm) ++terms;
    out_printf("## In big_fix_islands, net %s count = %d wires = %d terms = %d\n", net_name(net), count,
               count_net_wires(net), terms);
    verify_island_numbers(net, count);
    out_printf("## Using prim_big_fix_terms\n");
  }
  const int64_t length_before = big_net_length_total;
  const int wires_before = big_net_wire_total;
  prim_big_fix_terms(net, count);
  if (trace_output_on)
    out_printf("## After big_fix_islands, net %s, added %d wires for length %g\n", net_name(net),
               big_net_wire_total - wires_before,
               to_user_units(static_cast<int32_t>(std::min<int64_t>(big_net_length_total - length_before, INT32_MAX))));
}

// Prim's growth over the islands: each outside terminal keeps its distance
// to the nearest terminal joined so far (the first tree terminal and every
// terminal since picked), ties to the earliest.  Rather than updating every
// outside distance after each pick, every picked terminal keeps its nearest
// outside terminal in a point index and a heap orders them; the least entry
// whose outside terminal is still outside is the pick (ties: the earliest
// outside terminal in list order, then the earliest picked tree terminal),
// which is the terminal and partner the full update would give.
void prim_big_fix_terms(net_typ* net, int count) {
  if (!net || count < 2) return;
  std::vector<term_typ*> nc;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (!conductor(t)) nc.push_back(t);
  std::vector<term_typ*> outside;
  const int tree_number = nc.empty() ? 0 : nc.front()->subnet;
  for (term_typ* t : nc)
    if (t->subnet != tree_number) outside.push_back(t);
  if (outside.empty()) {
    if (trace_output_on) out_printf("## prim_big_fix_terms couldn't find 2 non-conductor terminals\n");
    old_big_fix_islands(net, count);
    return;
  }
  const int n = static_cast<int>(outside.size());
  std::vector<point_index::point> points(static_cast<size_t>(n));
  std::unordered_map<int, std::vector<int>> island_members;
  for (int k = 0; k < n; ++k) {
    const term_typ* t = outside[static_cast<size_t>(k)];
    points[static_cast<size_t>(k)] = {t->x, t->y, k, 0, k};
    island_members[t->subnet].push_back(k);
  }
  point_index index;
  index.build(std::move(points));
  std::vector<term_typ*> anchors{nc.front()};
  using entry = std::tuple<int64_t, int, int>;  // distance, outside terminal, anchor
  std::priority_queue<entry, std::vector<entry>, std::greater<entry>> heap;
  auto query = [&](int a) {
    int64_t d = 0;
    const term_typ* t = anchors[static_cast<size_t>(a)];
    const int k = index.nearest(t->x, t->y, INT64_MAX, -1, &d);
    if (k >= 0) heap.emplace(d, k, a);
  };
  query(0);
  for (int step = 1; step < count && !heap.empty();) {
    auto [d, k, a] = heap.top();
    heap.pop();
    if (!index.present(k)) {
      query(a);
      continue;
    }
    term_typ* s = outside[static_cast<size_t>(k)];
    term_typ* p = anchors[static_cast<size_t>(a)];
    breakup_connect(net, p, s, false, false);
    big_net_length_total += d;
    ++big_net_wire_total;
    const int joined = s->subnet;
    for (int m : island_members[joined]) {
      index.remove(m);
      outside[static_cast<size_t>(m)]->subnet = std::min(joined, tree_number);
    }
    island_members.erase(joined);
    anchors.push_back(s);
    query(static_cast<int>(anchors.size()) - 1);
    query(a);
    ++step;
  }
}

void old_big_fix_islands(net_typ* net, int count) {
  if (!net) return;
  std::vector<term_typ*> nc;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (!conductor(t)) nc.push_back(t);
  const int64_t near_enough = 2 * int64_t{pseudo_inch};
  for (int step = 1; step < count; ++step) {
    int64_t best = 32 * P;
    term_typ* bp = nullptr;
    term_typ* bs = nullptr;
    bool done = false;
    for (size_t i = 0; i < nc.size() && !done; ++i)
      for (size_t j = i + 1; j < nc.size() && !done; ++j) {
        if (nc[i]->subnet == nc[j]->subnet) continue;
        const int64_t d = manhattan_distance(nc[i], nc[j]);
        if (d <= near_enough) done = true;
        if (done || d < best) best = d, bp = nc[i], bs = nc[j];
      }
    if (!bp) {
      if (trace_output_on) out_printf("## Trouble in old_big_fix_islands\n");
      continue;
    }
    breakup_connect(net, bp, bs, false, false);
    const int from = std::max(bp->subnet, bs->subnet), to = std::min(bp->subnet, bs->subnet);
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (t->subnet == from) t->subnet = to;
  }
}
