/*
 * Works out, for a route under way, which terminals and wire segments of its net count as targets,
 * and caches the answer per route state. A union-find over the routed wires splits both lists into
 * what the route already reaches, put first, and the rest. route_targets_of compares a fingerprint
 * of the net with the stored one and rebuilds only on a difference, terminals before segments,
 * because the second builder reads what the first left in the set. find_target_term then searches
 * just the unreached tail.
 */
#include "interactive/route/route_targets.h"

#include <algorithm>
#include <unordered_map>

#include "database/interactive/irt_state.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "interactive/route/snap.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

void target_band_index::clear() {
  by_x_.clear();
  by_y_.clear();
  seen_.clear();
  built_ = false;
}

void target_band_index::add(int32_t x, int32_t y, int object) { by_x_.push_back({x, y, object}); }

// Must run after the last add and before a lookup: the lookups search by bisection, which needs
// sorted entries, and by_y_ stays empty until here. Object numbers must lie in 0 to object_count -
// 1, since they index seen_.
void target_band_index::finish(int object_count) {
  std::sort(by_x_.begin(), by_x_.end(), [](const entry& a, const entry& b) { return a.x < b.x; });
  by_y_ = by_x_;
  std::sort(by_y_.begin(), by_y_.end(), [](const entry& a, const entry& b) { return a.y < b.y; });
  seen_.assign(static_cast<size_t>(object_count), 0);
  // Each lookup raises the stamp before it compares, so the zeros in seen_ mean "not visited yet".
  stamp_ = 0;
  built_ = true;
}

namespace {

bool live_wire(const wire_typ* w) { return w && w->state() != WIRE_DELETED; }

// The bare junctions of the wiring are no places to end a route on; a
// fixed one stands for the user's own choice.
bool counts_as_target(const term_typ* t) { return !(t->node() == XYZ && !t->fixed()); }

// The terminals of the net the routed wiring joins to `from` (the route's
// wiring and what it already reaches), `from` among them.
struct wired_to {
  // A union-find forest: a terminal that is its own parent stands for its group.
  std::unordered_map<const term_typ*, const term_typ*> parent;
  const term_typ* root(const term_typ* t) {
    auto it = parent.find(t);
    // A terminal no routed wire touches becomes a group of its own, so a route without wiring
    // still counts its own terminal as reached.
    if (it == parent.end()) return parent[t] = t;
    // Halving the path on the way keeps a long run of wires cheap to walk.
    while (parent[t] != t) {
      parent[t] = parent[parent[t]];
      t = parent[t];
    }
    return t;
  }
  wired_to(const net_typ* net) {
    for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
      if (live_wire(w) && !w->isUnrouted() && w->termFrom() && w->termTo()) {
        const term_typ* a = root(w->termFrom());
        const term_typ* b = root(w->termTo());
        // With wires A-B and B-C, A gets parent B, then B gets parent C; root(A) and root(C) are
        // both C, so A and C are joined.
        if (a != b) parent[a] = b;
      }
  }
  // A null terminal is joined to nothing, so without a `from` the reached heads of both lists stay
  // empty.
  bool joined(const term_typ* a, const term_typ* b) { return a && b && root(a) == root(b); }
};

int count_connections(const net_typ* net) {
  int n = 0;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (live_wire(w) && w->isUnrouted()) ++n;
  return n;
}

// Visits the live paths of routed wires, leaving out those of no length, whose two ends are one
// point.
template <class Fn>
void for_each_segment(const net_typ* net, Fn fn) {
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live_wire(w) || w->isUnrouted()) continue;
    for (const shape_typ* s = w->shape; s; s = s->next)
      if (s->isPath() && !s->isDeleted() && (s->xpt != s->xsize || s->ypt != s->ysize)) fn(w, s);
  }
}

bool orthogonal_snap() { return !irt_snap_not_ortho(); }

}  // namespace

bool build_target_terminals(route_target_set& set, const net_typ* net, const term_typ* from, bool order_check) {
  set.terms.clear();
  set.own_terms = 0;
  set.term_index.clear();
  set.shape_index.clear();
  set.open_connections = false;
  set.order_checks = order_check;
  if (!net) return false;
  const int connections = count_connections(net);
  int segments = 0;
  for_each_segment(net, [&](const wire_typ*, const shape_typ*) { ++segments; });
  // Multiplied as doubles, so large counts cannot overflow an int. 400 segments with 100
  // connections give 40000 and keep the checks; 401 segments give 40100 and lose them.
  const double complexity = static_cast<double>(segments) * static_cast<double>(connections);
  if (set.order_checks && complexity > kOrderCheckComplexity) {
    if (trace_output_on) out_printf("## Skipping order checks for net with %f complexity\n", complexity);
    set.order_checks = false;
  }
  set.open_connections = connections > 0;
  int targets = 0;
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (counts_as_target(t)) ++targets;
  if (set.order_checks && targets > kOrderCheckTerminals) {
    if (trace_output_on) out_printf("## Skipping order checks for net with %d terminals\n", targets);
    set.order_checks = false;
  }
  wired_to wiring(net);
  std::vector<term_typ*> rest;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!counts_as_target(t)) continue;
    if (wiring.joined(t, from)) set.terms.push_back(t);
    else rest.push_back(t);
  }
  // Marks the border in the joined list: entries below own_terms are reached, those from it on are
  // still open.
  set.own_terms = static_cast<int>(set.terms.size());
  set.terms.insert(set.terms.end(), rest.begin(), rest.end());
  // The indexes answer only for rows and columns, so they are of no use once diagonals count as
  // well. Exactly 200 targets still go without one.
  if (targets > kOrderCheckTerminals && orthogonal_snap()) {
    for (size_t i = 0; i < set.terms.size(); ++i)
      set.term_index.add(set.terms[i]->x, set.terms[i]->y, static_cast<int>(i));
    set.term_index.finish(static_cast<int>(set.terms.size()));
  }
  return true;
}

// Call after build_target_terminals: the size of set.terms decides on the index here. The
// order-check switch is only ever turned off here, never back on.
bool build_target_shapes(route_target_set& set, const net_typ* net, const term_typ* from, bool with_own_wire,
                         bool with_order_check, bool keep_indexes) {
  set.shapes.clear();
  set.own_shapes = 0;
  if (!keep_indexes) set.shape_index.clear();
  if (!net) return false;
  if (!with_order_check) set.order_checks = false;
  wired_to wiring(net);
  std::vector<target_segment> rest;
  for_each_segment(net, [&](const wire_typ* w, const shape_typ* s) {
    const target_segment seg{s, s->xpt, s->ypt, s->xsize, s->ysize};
    // One end is enough to ask about: a routed wire with both terminals has them in the same
    // group. A wire without a first terminal goes to the rest.
    if (wiring.joined(w->termFrom(), from)) {
      // Without with_own_wire the route's own segments are dropped altogether, not moved to the
      // rest.
      if (with_own_wire) set.shapes.push_back(seg);
    } else {
      rest.push_back(seg);
    }
  });
  set.own_shapes = static_cast<int>(set.shapes.size());
  set.shapes.insert(set.shapes.end(), rest.begin(), rest.end());
  if (!set.shape_index.built() && static_cast<int>(set.terms.size()) > kOrderCheckTerminals && orthogonal_snap()) {
    for (size_t i = 0; i < set.shapes.size(); ++i) {
      // Both ends carry the same object number, so a segment level with the cursor at both is
      // handed out once.
      set.shape_index.add(set.shapes[i].x1, set.shapes[i].y1, static_cast<int>(i));
      set.shape_index.add(set.shapes[i].x2, set.shapes[i].y2, static_cast<int>(i));
    }
    set.shape_index.finish(static_cast<int>(set.shapes.size()));
  }
  return true;
}

namespace {

// One set per route state, by the state's place in the bus.
std::vector<route_target_set>& target_sets() {
  static std::vector<route_target_set> sets;
  return sets;
}

// What the set stands on: the net's live terminals and segments by address
// and place, the terminal the route stands on and the snap angle.  A set
// made from the same holds only objects that still stand where they stood.
std::vector<int64_t> fingerprint(const net_typ* net, const term_typ* from) {
  // Addresses are kept as plain numbers: comparing two fingerprints never follows a pointer from
  // an older set, whose objects may be gone.
  std::vector<int64_t> f;
  f.push_back(reinterpret_cast<intptr_t>(from));
  // The snap decides whether band indexes are built, so a changed angle has to remake the set.
  f.push_back(irt_globals().snap_angle);
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    f.insert(f.end(), {reinterpret_cast<intptr_t>(t), t->x, t->y, t->node(), t->fixed()});
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!live_wire(w)) continue;
    f.insert(f.end(), {reinterpret_cast<intptr_t>(w), reinterpret_cast<intptr_t>(w->termFrom()),
                       reinterpret_cast<intptr_t>(w->termTo())});
    for (const shape_typ* s = w->shape; s; s = s->next)
      f.insert(f.end(), {reinterpret_cast<intptr_t>(s), s->xpt, s->ypt, s->xsize, s->ysize, s->isDeleted()});
  }
  return f;
}

const irt_edit_state* current_state() {
  const irt_edit_state* s = irt_globals().mouse_pick;
  return s && s->current_term ? s : nullptr;
}

}  // namespace

// The pointer returned lasts until forget_route_targets or until a state with a higher index makes
// the vector grow, which may move the sets.
route_target_set* route_targets_of(const irt_edit_state* state) {
  if (!state || !state->current_term) return nullptr;
  const net_typ* net = irt_state_net(state);
  if (!net) return nullptr;
  // Indexes of 0 and below share slot 0; the net and fingerprint test keeps one such state from
  // getting another's targets.
  const size_t slot = state->index > 0 ? static_cast<size_t>(state->index) : 0;
  std::vector<route_target_set>& sets = target_sets();
  if (sets.size() <= slot) sets.resize(slot + 1);
  route_target_set& set = sets[slot];
  std::vector<int64_t> now = fingerprint(net, state->current_term);
  if (set.net == net && set.made_from == now) return &set;
  set.net = net, set.made_from = std::move(now);
  build_target_terminals(set, net, state->current_term, true);
  // Passes on order_checks as the terminal builder left it, so a net past the limits stays without
  // checks.
  build_target_shapes(set, net, state->current_term, true, set.order_checks, false);
  return &set;
}

void forget_route_targets() { target_sets().clear(); }

term_typ* find_target_term(int32_t x, int32_t y) {
  const irt_edit_state* s = current_state();
  route_target_set* set = route_targets_of(s);
  if (!set) return nullptr;
  term_typ* best = nullptr;
  double best_d = 0;
  for (size_t i = static_cast<size_t>(set->own_terms); i < set->terms.size(); ++i) {
    term_typ* t = set->terms[i];
    const double dx = static_cast<double>(t->x) - x, dy = static_cast<double>(t->y) - y;
    // Squared distance is enough to rank by, and doubles hold it where the squares of far-apart
    // coordinates would overflow 64 bits. On a tie the earlier terminal stays: from (0, 0), both
    // (30, 40) and (0, 50) give 2500.
    const double d = dx * dx + dy * dy;
    if (!best || d < best_d) best = t, best_d = d;
  }
  if (best && trace_output_on && best->net() != s->current_term->net())
    out_printf("### target_term on different net than current term\n");
  return best;
}

temporary_connection_terminal_target::temporary_connection_terminal_target(const term_typ* from,
                                                                           const term_typ* target) {
  // Returning early leaves both pointers null, which made() reports and holds() answers with
  // false.
  if (!from || !target || from == target || !from->net() || from->net() != target->net()) return;
  from_ = from, to_ = target;
}

bool temporary_connection_terminal_target::holds(const wire_typ* connection) const {
  if (!made() || !connection) return false;
  const term_typ *a = connection->termFrom(), *b = connection->termTo();
  return (a == from_ && b == to_) || (a == to_ && b == from_);
}
