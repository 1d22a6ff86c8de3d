/*
 * Turns a net's connections into a daisy chain from sources through loads to terminators, or into
 * balanced branches or a chain driven from its middle. breakup_daisy_net numbers the islands
 * already wired together, sorts their open ends into three role groups, bridges the groups, chains
 * each one greedily and swaps wire ends where connections cross. The helpers share one static
 * state of groups, bridge islands and degrees, so group_pins must fill it before any chaining.
 * After a connection one island takes the other's number, which tells later steps what is already
 * joined.
 */
#include "database/daisy.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "database/breakup.h"
#include "database/component.h"
#include "database/design.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/point_lists.h"
#include "database/routing/bus_links.h"
#include "database/routing/islands.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "database/rules.h"

namespace {

// Serves both as a penalty and as the unit of the search limits (4 or 10 times it), so a penalised
// pair is a last resort but normally still allowed.
constexpr int64_t daisy_P = kBreakupPenalty;
// Separate bits, so that the roles found in one island can be or-ed together: 3 is an island with
// a source and a load.
constexpr int kSource = 1, kLoad = 2, kTerminator = 4;

// The working state of one daisy breakup.  A terminal's degree is the
// number of wires it ends in the chain: its link count when the breakup
// starts (0 for an island's single end), raised by every connection made.
struct daisy_state {
  net_typ* net = nullptr;
  daisy_group sources, loads, terminators;
  // Numbers of the islands that join two role groups, -1 while there is none. Islands count from
  // 1, so -1 matches no terminal.
  int source_bridge = -1;
  int terminator_bridge = -1;
  std::unordered_map<const term_typ*, int> degree;

  void reset(net_typ* n) {
    net = n;
    sources.clear(), loads.clear(), terminators.clear();
    source_bridge = terminator_bridge = -1;
    degree.clear();
  }
};

// Allocated once and never destroyed. Every helper works on this one object, so two breakups must
// not overlap.
daisy_state& the_daisy_state() {
  static daisy_state* s = new daisy_state;
  return *s;
}

// A terminal without an entry has had no chain connection yet and falls back to its link count. An
// entry may be lower than the link count, because group_pins sets single ends to 0.
int degree_of(const term_typ* t) {
  auto it = the_daisy_state().degree.find(t);
  return it != the_daisy_state().degree.end() ? it->second : t->linkCount();
}
bool open_end(const term_typ* t) { return degree_of(t) < 2; }
bool daisy_avoided(const term_typ* t) { return (t->ttype & term_type::kFix) != 0; }

void append_unique(daisy_group& g, term_typ* t) {
  if (t && std::find(g.begin(), g.end(), t) == g.end()) g.push_back(t);
}

// Counts the cells in use. balance_daisy_loads empties cells to null instead of erasing them, so
// size() may be larger and every loop over a group has to test for null.
int members(const daisy_group& g) {
  return static_cast<int>(std::count_if(g.begin(), g.end(), [](const term_typ* t) { return t != nullptr; }));
}

// The connection of the chain between r and s, the degrees raised.
void chain_connect(term_typ* r, term_typ* s) {
  daisy_state& st = the_daisy_state();
  breakup_connect(st.net, r, s, false, true);
  // From C++17 on the right side is evaluated first, so degree_of still sees a missing entry and
  // reads the link count, not the 0 that operator[] inserts.
  st.degree[r] = degree_of(r) + 1;
  st.degree[s] = degree_of(s) + 1;
}

// target takes the number of source's island and spreads it over its own
// island (flooding from the terminal whose number changed reaches the whole
// island it came from).
void take_island(term_typ* target, const term_typ* source) {
  target->subnet = source->subnet;
  flood_mark_island(target);
}

// Compares addresses, not contents. The special rules in nearest_open_end therefore apply only to
// the state's own groups; the local one-terminal groups of mid_driven_daisy never trigger them.
bool is_group(const daisy_group& g, const daisy_group& which) { return &g == &which; }

bool group_has_load_outside(int island) {
  for (const term_typ* t : the_daisy_state().loads)
    if (t && t->subnet != island) return true;
  return false;
}

// The best open member of the group for t, and its cost.
term_typ* nearest_open_end(term_typ* t, daisy_group& group, int64_t* out_cost) {
  daisy_state& st = the_daisy_state();
  const int sb = st.source_bridge, tb = st.terminator_bridge;
  // While loads remain outside the terminator bridge, the source side must not connect to a load
  // inside it: that would close the chain from source to terminator with those loads left out.
  const bool refuse_tb_loads =
      is_group(group, st.loads) && (t->subnet == sb || sb == -1) && group_has_load_outside(tb);
  // The same rule seen from the other side: a load already joined to the source may not take the
  // terminator as long as another island still holds loads.
  if (is_group(group, st.terminators) && t->subnet == sb &&
      std::find(st.loads.begin(), st.loads.end(), t) != st.loads.end() && group_has_load_outside(sb))
    return nullptr;
  int64_t best = 10 * daisy_P;
  term_typ* found = nullptr;
  for (term_typ* q : group) {
    if (!q || !open_end(q) || q->subnet == t->subnet) continue;
    if (refuse_tb_loads && q->subnet == tb) continue;
    int64_t cost = manhattan_distance(t, q);
    // Prefers fresh terminals over chain ends. A chain end 1000 away costs 33767 and loses to an
    // unconnected terminal 30000 away on a shared layer.
    if (degree_of(q) == 1) cost += 32767;
    if (!layer_ranges_overlap(t, q)) cost += 32767;
    if (q->node() == XYZ) cost += 32767;
    if (cost < best) best = cost, found = q;
  }
  if (!found) return nullptr;
  // These additions depend on t alone, so they come after the choice of q. They only matter to
  // bridge_daisy_groups, which compares the costs of different t. out_cost is left untouched when
  // nothing is found.
  if (t->subnet == sb && is_group(group, st.terminators)) best += daisy_P;
  if (t->node() == XYZ) best += pseudo_inch;
  *out_cost = best;
  return found;
}

// The open member of the group nearest t in another island; none.
term_typ* nearest_load(const term_typ* t, const daisy_group& group) {
  int64_t best = 4 * daisy_P;
  term_typ* found = nullptr;
  for (term_typ* q : group) {
    if (!q || q == t || !open_end(q) || q->subnet == t->subnet) continue;
    int64_t cost = manhattan_distance(t, q);
    // Doubling makes a used load compete at twice its distance: one 600 away counts as 1200 and
    // loses to a fresh one at 1000.
    if (degree_of(q) == 1) cost *= 2;
    if (!layer_ranges_overlap(t, q)) cost += pseudo_inch;
    if (cost < best) best = cost, found = q;
  }
  return found;
}

// The role group an end of an island goes to.
daisy_group& group_of_role(int roles) {
  daisy_state& st = the_daisy_state();
  // An island end with mixed roles goes to one group only, source before terminator before load:
  // roles 3 gives sources, roles 6 gives terminators.
  if (roles & kSource) return st.sources;
  if (roles & kTerminator) return st.terminators;
  return st.loads;
}

// Tells whether the uncrossing may move this wire's ends. Fixed wires, guide wires and wires with
// a shape or a rule of their own stay where they are.
bool free_connection(const wire_typ* w) {
  return w && w->state() != WIRE_DELETED && !w->fixed() && !(w->marks & wire_marks::kGuideWire) && !w->shape &&
         !w->own_rule;
}

// Intersects the four layer ranges. Ranges 1-4, 2-4, 1-3 and 1-4 leave 2-3, so the terminals share
// a layer; a highest zlo above the lowest zhi means they do not.
bool common_layer(const term_typ* a, const term_typ* b, const term_typ* c, const term_typ* d) {
  const int lo = std::max({a->zlo, b->zlo, c->zlo, d->zlo});
  const int hi = std::min({a->zhi, b->zhi, c->zhi, d->zhi});
  return lo <= hi;
}

bool same_point(const term_typ* a, const term_typ* b) { return a->x == b->x && a->y == b->y; }

// Positions along the chain from the start: at each terminal the unvisited
// wire to a terminal of the start's role first.
void number_chain(term_typ* start, std::unordered_map<const term_typ*, int>& position) {
  position.clear();
  std::vector<wire_typ*> walked;
  term_typ* at = start;
  int next = 1;
  position[at] = next++;
  // Follows one path only and stops at a terminal with no unvisited wire to an unnumbered one, so
  // a ring ends too. Terminals on side branches get no position. Wires already marked visited are
  // skipped, so callers must clear their own marks first.
  for (;;) {
    wire_typ* pick = nullptr;
    for (link_typ* l = at->rebuildLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || w->state() == WIRE_DELETED || w->visited()) continue;
      term_typ* o = w->otherEnd(at);
      if (!o || position.count(o)) continue;
      if (!pick || (same_role(o, start) && !same_role(pick->otherEnd(at), start))) pick = w;
    }
    if (!pick) break;
    pick->setVisited(true);
    walked.push_back(pick);
    at = pick->otherEnd(at);
    position[at] = next++;
  }
  // Clears only the marks set here; the walk in uncross_walk uses the same flag for its own
  // bookkeeping.
  for (wire_typ* w : walked) w->setVisited(false);
}

// The uncrossing walk along a chain from its start: every pair of free
// connections that cross is uncrossed (the later end of the first taking the
// earlier end of the second and the other way round, by chain positions, so
// the chain stays one chain with the same ends).  With same_role_only, only
// connections between terminals of the start's role take part.
void uncross_walk(net_typ* net, term_typ* start, bool same_role_only, int member_count) {
  std::unordered_map<const term_typ*, int> position;
  number_chain(start, position);
  auto pos = [&](const term_typ* t) {
    auto it = position.find(t);
    // Positions start at 1, so 0 stands for a terminal the numbering did not reach.
    return it != position.end() ? it->second : 0;
  };
  std::vector<wire_typ*> visited;
  auto visit = [&](wire_typ* w) {
    w->setVisited(true);
    visited.push_back(w);
  };
  // The walk goes along the whole chain, from the start again after every
  // uncrossing, until it reaches the end without finding a crossing.  Each
  // uncrossing shortens the chain, so the walk ends; the step limit only
  // guards against segments that merely touch.
  const int limit = 16 * member_count + 64;
  term_typ* s = start;
  // Both an advance and an uncrossing use up a step; a chain of 10 members may take 224 of them.
  for (int step = 1;; ++step) {
    if (step > limit) {
      if (trace_output_on) out_printf("## improve_chain gives up on net %s\n", net_name(net));
      break;
    }
    wire_typ* first = nullptr;
    term_typ* p = nullptr;
    for (link_typ* l = s->rebuildLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!free_connection(w) || w->visited()) continue;
      // Marked even when the tests below reject the wire, so it is neither tried again from its
      // other end nor offered as a second wire until the next uncrossing clears the marks.
      visit(w);
      term_typ* o = w->otherEnd(s);
      if (o && layer_ranges_overlap(s, o) && (!same_role_only || same_role(o, start))) {
        first = w, p = o;
        break;
      }
    }
    if (!first) break;
    wire_typ* second = nullptr;
    for (wire_typ* w = net->first_wire; w && !second; w = w->next_in_net) {
      if (w == first || !free_connection(w) || w->visited()) continue;
      term_typ* c = w->termFrom();
      term_typ* e = w->termTo();
      // Connections that share a terminal, or whose ends lie on the same point, touch there
      // without crossing; swapping their ends would gain nothing.
      if (!c || !e || c == s || c == p || e == s || e == p) continue;
      if (!common_layer(s, p, c, e)) continue;
      if (same_point(c, s) || same_point(c, p) || same_point(e, s) || same_point(e, p)) continue;
      if (same_role_only && (!same_role(c, start) || !same_role(e, start))) continue;
      if (segments_cross(s->x, s->y, p->x, p->y, c->x, c->y, e->x, e->y, nullptr, nullptr) == 0) continue;
      // Along the whole chain, the stretch between the two connections turns
      // round: it must lie within one role, or the groups would mix.
      if (!same_role_only) {
        const term_typ* first_later = pos(first->termFrom()) > pos(first->termTo()) ? first->termFrom() : first->termTo();
        const term_typ* second_earlier = pos(c) <= pos(e) ? c : e;
        if (!same_role(first_later, second_earlier)) continue;
      }
      second = w;
    }
    // Nothing crosses this connection, so the walk moves on to its far end.
    if (!second) {
      s = p;
      continue;
    }
    term_typ* a1 = first->termFrom();
    term_typ* a2 = first->termTo();
    term_typ* b1 = second->termFrom();
    term_typ* b2 = second->termTo();
    if (trace_output_on && log_level >= 3)
      out_printf("## Found crossing wires!\n## flag %d flag %d, flag %d flag %d\n", pos(a1), pos(a2), pos(b1), pos(b2));
    // first keeps its earlier end and takes second's earlier end; second
    // keeps its later end and takes first's later end.
    const bool first_from_later = pos(a1) > pos(a2);
    const bool second_from_earlier = pos(b1) <= pos(b2);
    term_typ* first_later = first_from_later ? a1 : a2;
    term_typ* second_earlier = second_from_earlier ? b1 : b2;
    if (first_from_later) first->setTermFrom(second_earlier, true);
    else first->setTermTo(second_earlier, true);
    if (second_from_earlier) second->setTermFrom(first_later, true);
    else second->setTermTo(first_later, true);
    // The marks must go before renumbering, since number_chain passes over visited wires and would
    // stop short. The walk restarts because the new connections may cross ones that were already
    // checked.
    for (wire_typ* w : visited) w->setVisited(false);
    visited.clear();
    number_chain(start, position);
    s = start;
  }
  for (wire_typ* w : visited) w->setVisited(false);
}

}  // namespace

// Exactly one role per pin, source before terminator. A pin with neither bit counts as a load,
// even if its load bit is not set.
int pin_role(const term_typ* t) {
  if (t->pin_type & term_pin_type::kSource) return kSource;
  if (t->pin_type & term_pin_type::kTerminator) return kTerminator;
  return kLoad;
}

// Two terminals match when they share at least one role bit, or when neither has any. A terminal
// without role bits, such as a plain via might be, does not match one that has them, unlike in
// pin_role.
bool same_role(const term_typ* a, const term_typ* b) {
  constexpr uint8_t roles = term_pin_type::kSource | term_pin_type::kLoad | term_pin_type::kTerminator;
  const uint8_t ra = a->pin_type & roles, rb = b->pin_type & roles;
  if (!ra && !rb) return true;
  return (ra & rb) != 0;
}

// ---------------------------------------------------------------------------

bool breakup_daisy_net(net_typ* net, int, int daisy_type, bool keep_same_order) {
  if (!net || net->isPower() || net->fixed()) return false;
  // Connections are kept only if asked for and if an earlier daisy breakup made them; otherwise
  // the unrouted wires go and the chain is built anew.
  if (keep_same_order && (net->flags & breakup_flags::kDaisyBuilt)) keep_net_connections(net);
  else net->dropUnroutedWires(false);
  net->rebuildTermLinks();
  int count = number_net_islands(net);
  const uint32_t wanted = breakup_flags::kDaisyBuilt | (daisy_type == DAISY_BALANCED ? breakup_flags::kBalancedBuilt : 0) |
                          (daisy_type == DAISY_MID_DRIVEN ? breakup_flags::kMidDrivenBuilt : 0);
  daisy_state& st = the_daisy_state();
  // A net that is still one island and was built in the same variant keeps its chain. Comparing
  // the masked flags with wanted makes a change from, say, balanced to plain rebuild it.
  const bool same_chain = (net->flags & breakup_flags::kDaisyBuilt) && count == 1 &&
                          (net->flags & breakup_flags::kBuiltOrderMask) == wanted;
  if (!same_chain) {
    net->flags = (net->flags & ~breakup_flags::kBuiltOrderMask) | wanted;
    st.reset(net);
    group_pins(net);
    bool simple = true;
    if (daisy_type == DAISY_MID_DRIVEN) {
      // A mid-driven chain needs a source and exactly two terminators, one for each end. Otherwise
      // simple stays true and the plain chain is built.
      if (members(st.sources) > 0 && members(st.terminators) == 2) {
        mid_driven_daisy(net);
        simple = false;
      }
    } else if (daisy_type == DAISY_BALANCED) {
      // balance_daisy_loads returns false only before it has made any connection, so the plain
      // chain can still start from untouched groups.
      simple = !balance_daisy_loads(net);
    }
    if (simple) {
      if (members(st.loads) > 0) {
        // The groups are bridged before they are chained, while their ends are still open. A
        // bridge already found by group_pins inside an existing island is not made twice. The
        // source bridge comes first because the terminator search tests against it.
        if (st.source_bridge == -1) st.source_bridge = bridge_daisy_groups(st.sources, st.loads);
        if (st.terminator_bridge == -1) st.terminator_bridge = bridge_daisy_groups(st.loads, st.terminators);
      } else if (st.source_bridge == -1) {
        st.source_bridge = bridge_daisy_groups(st.sources, st.terminators);
      }
      daisy_chain_group(net, st.sources, st.source_bridge, st.terminator_bridge);
      daisy_chain_group(net, st.loads, st.source_bridge, st.terminator_bridge);
      daisy_chain_group(net, st.terminators, st.source_bridge, st.terminator_bridge);
    }
    // A chain from end to end (not the branches of a balanced daisy) leaves
    // no crossing, also where the groups meet.
    if (simple || daisy_type == DAISY_MID_DRIVEN) uncross_chain(net);
  }
  net->rebuildTermLinks();
  count = number_net_islands(net);
  // Loads or ends that found no partner within the cost limits are still separate islands here.
  if (count > 1) fix_islands(net, count);
  bus_link_net_terms(net);
  // The refresh numbers the islands last (a power net has no daisy chain).
  refresh_net_connections(net);
  net->flags |= breakup_flags::kBrokenUp;
  // Drops the terminal pointers, so the static state holds none after the breakup.
  st.reset(nullptr);
  // The chain degrees are gone with the groups: links are rebuilt on next use.
  for (term_typ* t = net->first_term; t; t = t->pterm) t->clearLinks(true);
  return true;
}

void group_pins(net_typ* net) {
  daisy_state& st = the_daisy_state();
  net->rebuildTermLinks();
  const int count = number_net_islands(net);
  // A net in one piece needs no chain; the groups stay empty and the chaining steps then do
  // nothing.
  if (count <= 1) return;
  std::vector<std::vector<term_typ*>> islands(static_cast<size_t>(count) + 1);
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->subnet >= 1 && t->subnet <= count) islands[static_cast<size_t>(t->subnet)].push_back(t);
  for (int island = 1; island <= count; ++island) {
    int roles = 0;
    term_typ* ends[2] = {nullptr, nullptr};
    int open = 0;
    term_typ *last_via = nullptr, *last_pin = nullptr, *last_xyz = nullptr, *other = nullptr;
    for (term_typ* t : islands[static_cast<size_t>(island)]) {
      if (t->other_bytes[0] & breakup_term::kGroupExcluded) continue;
      if (t->isPinOrSmd()) roles |= pin_role(t);
      // At most two open ends are recorded; further ones on a branched island take no part in the
      // chain.
      if (t->linkCount() < 2 && open < 2) ends[open++] = t;
      switch (t->node()) {
        case VIA: last_via = t; break;
        case PIN: last_pin = t; break;
        case XYZ: last_xyz = t; break;
        default:
          if (!last_pin && !other) other = t;
          break;
      }
    }
    if ((roles & kSource) && (roles & (kLoad | kTerminator))) st.source_bridge = island;
    if ((roles & kLoad) && (roles & kTerminator)) st.terminator_bridge = island;
    const bool bridged = st.source_bridge != -1 || st.terminator_bridge != -1;
    term_typ* pin_or_other = last_pin ? last_pin : other;
    term_typ* rep = bridged ? (pin_or_other ? pin_or_other : last_via ? last_via : last_xyz)
                            : (last_via ? last_via : pin_or_other ? pin_or_other : last_xyz);
    // Each terminal that is not excluded leaves a candidate behind, so this happens only when the
    // island has none.
    if (!rep) {
      if (trace_output_on) out_printf("## Trouble in group_pins, no terminals in subnet.\n");
      continue;
    }
    int n_ends = open;
    if (open == 0) ends[0] = rep, n_ends = 1;
    if (open == 2) {
      // A pin or SMD with a via less than pseudo_inch away offers just the via, and the swap puts
      // that via in ends[0], the one that is kept.
      if (ends[1]->node() == VIA && ends[0]->isPinOrSmd()) std::swap(ends[0], ends[1]);
      if (ends[0]->node() == VIA && ends[1]->isPinOrSmd() && manhattan_distance(ends[0], ends[1]) < pseudo_inch)
        n_ends = 1;
    }
    if (n_ends == 1) {
      // The island's single end takes both chain connections.
      st.degree[ends[0]] = 0;
      ends[0]->setLinksStale(true, true);
    }
    for (int e = 0; e < n_ends; ++e) {
      term_typ* end = ends[e];
      // Once a bridge is known, an island may hold several roles, so each end is sorted by its own
      // pin or by the pin its wire leads to. If neither is found, the island's combined roles
      // decide.
      int role = roles;
      if (bridged) {
        if (end->isPinOrSmd()) {
          role = pin_role(end);
        } else if (end->linkCount() == 1 && end->wireLinks()) {
          if (term_typ* pin = follow_wire_chain_to_pin(end, static_cast<wire_typ*>(end->wireLinks()->item)))
            role = pin_role(pin);
        }
      }
      append_unique(group_of_role(role), end);
    }
  }
}

// Joins the cheapest pair of open ends from different islands, again and again, until no pair is
// left. Each connection merges two islands, so the loop ends.
void daisy_chain_group(net_typ* net, daisy_group& group, int sb, int tb) {
  if (members(group) < 2) return;
  int open = 0;
  for (const term_typ* t : group)
    if (t && open_end(t)) ++open;
  const int64_t d = is_ic_mode() ? 0 : pseudo_inch;
  for (;;) {
    // Up to three daisy_P penalties can add up on one pair, which leaves seven for the distance
    // and the smaller surcharges.
    int64_t best = 10 * daisy_P;
    term_typ* br = nullptr;
    term_typ* bs = nullptr;
    for (term_typ* r : group) {
      if (!r || !open_end(r)) continue;
      for (term_typ* s : group) {
        if (!s || s == r || !open_end(s) || s->subnet == r->subnet) continue;
        // Joining the source bridge to the terminator bridge completes the chain, so it has to
        // wait until those two ends are the last open ones.
        if (open > 2 && ((r->subnet == sb && s->subnet == tb) || (r->subnet == tb && s->subnet == sb))) continue;
        int64_t cost = manhattan_distance(r, s);
        // Only s is charged, but every pair is seen in both orders. Extending a chain to a fresh
        // terminal 300 away thus costs 300, while joining two used ends costs 300 plus daisy_P.
        if (degree_of(s) > 0) cost += daisy_P;
        if (!layer_ranges_overlap(r, s)) cost += d;
        if (r->node() == XYZ) cost += d;
        if (s->node() == XYZ) cost += d;
        if (daisy_avoided(r)) cost += daisy_P;
        if (daisy_avoided(s)) cost += daisy_P;
        if (cost < best) best = cost, br = r, bs = s;
      }
    }
    if (!br) {
      improve_chain(net, group);
      return;
    }
    chain_connect(br, bs);
    // The bridge islands must keep their numbers, or the comparisons with sb and tb would stop
    // matching. Whichever end lies in a bridge therefore passes its number on.
    if (br->subnet == sb || br->subnet == tb) take_island(bs, br);
    else take_island(br, bs);
    if (degree_of(br) >= 2) --open;
    if (degree_of(bs) >= 2) --open;
  }
}

// Joins the cheapest pair with one end in each group and returns the number of the merged island,
// which is that of the end in b. Returns -1 when no pair costs less than the limit.
int bridge_daisy_groups(daisy_group& a, daisy_group& b) {
  int64_t best = 4 * daisy_P;
  term_typ* bp = nullptr;
  term_typ* bq = nullptr;
  for (term_typ* p : a) {
    if (!p || !open_end(p)) continue;
    int64_t cost = 0;
    term_typ* q = nearest_open_end(p, b, &cost);
    if (q && cost < best) best = cost, bp = p, bq = q;
  }
  if (!bp) {
    if (trace_output_on) out_printf("## Error: cannot bridge daisy chain groups.\n");
    return -1;
  }
  chain_connect(bp, bq);
  take_island(bp, bq);
  return bp->subnet;
}

// Grows one branch from each terminator towards the source. In each round every head takes its
// nearest load and moves on to it; when the loads run short, branches merge.
bool balance_daisy_loads(net_typ* net) {
  daisy_state& st = the_daisy_state();
  if (members(st.terminators) < 2) {
    emit_message("orderNetFail", net_name(net), "does not contain enough terminator pins");
    return false;
  }
  if (members(st.sources) == 0) {
    emit_message("orderNetFail", net_name(net), "does not contain a source pin");
    return false;
  }
  std::vector<term_typ*> heads;
  for (term_typ* t : st.terminators)
    if (t) heads.push_back(t);
  int branches = static_cast<int>(heads.size());
  if (log_level >= 2 && trace_output_on)
    out_printf("## Try to balance %d loads in %d branches.\n", members(st.loads), branches);
  auto take_load = [&](term_typ* load) {
    for (term_typ*& cell : st.loads)
      if (cell == load) cell = nullptr;
  };
  int loads_left = members(st.loads);
  while (loads_left > 0) {
    // Four heads and ten single loads: two full rounds leave 2 loads, branches halves from 4 to 2,
    // and as each load has room for two connections, the four heads share the two loads.
    if (loads_left < branches) {
      while (branches > loads_left) branches /= 2;
      // Every head joins its nearest load, nearest pairs first; heads that
      // reach one load join their branches there.
      std::vector<term_typ*> reached;
      std::vector<uint8_t> handled(heads.size(), 0);
      for (size_t round = 0; round < heads.size(); ++round) {
        int64_t best = 0;
        int bh = -1;
        term_typ* bl = nullptr;
        for (size_t h = 0; h < heads.size(); ++h) {
          if (handled[h]) continue;
          term_typ* l = nearest_load(heads[h], st.loads);
          if (!l) continue;
          const int64_t dist = manhattan_distance(heads[h], l);
          if (bh < 0 || dist < best) best = dist, bh = static_cast<int>(h), bl = l;
        }
        if (bh < 0) break;
        handled[static_cast<size_t>(bh)] = 1;
        chain_connect(heads[static_cast<size_t>(bh)], bl);
        take_island(bl, heads[static_cast<size_t>(bh)]);
        if (std::find(reached.begin(), reached.end(), bl) == reached.end()) reached.push_back(bl);
      }
      // No head can reach a load any more; without this exit, and the one after the next loop, the
      // outer loop would never end.
      if (reached.empty()) break;
      for (term_typ* l : reached) take_load(l);
      heads = reached;
    }
    bool moved = false;
    for (term_typ*& head : heads) {
      term_typ* l = nearest_load(head, st.loads);
      if (!l) continue;
      chain_connect(head, l);
      take_island(l, head);
      take_load(l);
      head = l;
      moved = true;
    }
    const int left = members(st.loads);
    if (!moved && left == loads_left) break;
    loads_left = left;
  }
  // The heads meet at the source; several sources are chained from the one
  // nearest a head.
  std::vector<term_typ*> sources;
  for (term_typ* s : st.sources)
    if (s) sources.push_back(s);
  term_typ* first = sources.front();
  if (sources.size() > 1) {
    int64_t best = 0;
    term_typ* found = nullptr;
    for (term_typ* s : sources)
      for (term_typ* h : heads) {
        const int64_t dist = manhattan_distance(s, h);
        if (!found || dist < best) best = dist, found = s;
      }
    if (found) first = found;
  }
  // Every branch ends at this one source, so it may get more than two connections. Heads already
  // in its island are left alone.
  for (term_typ* h : heads) {
    if (h->subnet == first->subnet) continue;
    chain_connect(h, first);
    take_island(h, first);
  }
  // nearest_load passes over terminals of the same island, so each source joins once and the loop
  // ends.
  for (term_typ* at = first;;) {
    term_typ* next = nearest_load(at, st.sources);
    if (!next) break;
    chain_connect(at, next);
    take_island(next, at);
    at = next;
  }
  return true;
}

void mid_driven_daisy(net_typ* net) {
  daisy_state& st = the_daisy_state();
  std::vector<term_typ*> ts;
  for (term_typ* t : st.terminators)
    if (t) ts.push_back(t);
  if (ts.size() < 2 || members(st.sources) == 0) return;
  daisy_group t1{ts[0]}, t2{ts[1]};
  const int loads = members(st.loads);
  const size_t load_cells = st.loads.size();
  int b1 = -1, b2 = -1;
  // Each terminator gets its own bridge from the loads. The sources then join the load group, so
  // that the last call chains everything between the two bridge islands.
  if (loads > 1) {
    b1 = bridge_daisy_groups(st.loads, t1);
    b2 = bridge_daisy_groups(st.loads, t2);
    for (term_typ* s : st.sources) append_unique(st.loads, s);
    daisy_chain_group(net, st.sources, -1, -1);
    daisy_chain_group(net, st.loads, b1, b2);
  } else if (loads == 1) {
    term_typ* l = nullptr;
    for (term_typ* t : st.loads)
      if (t) l = t;
    daisy_group single{l};
    // The single load goes to the nearer terminator, the first on a tie, and the sources take the
    // other one.
    if (manhattan_distance(l, ts[1]) < manhattan_distance(l, ts[0])) {
      b1 = bridge_daisy_groups(single, t2);
      b2 = bridge_daisy_groups(st.sources, t1);
    } else {
      b1 = bridge_daisy_groups(single, t1);
      b2 = bridge_daisy_groups(st.sources, t2);
    }
    for (term_typ* s : st.sources) append_unique(st.loads, s);
    daisy_chain_group(net, st.loads, b1, b2);
  } else {
    b1 = bridge_daisy_groups(st.sources, t1);
    b2 = bridge_daisy_groups(st.sources, t2);
    daisy_chain_group(net, st.sources, b1, b2);
  }
  // The sources were appended at the end, so cutting back to the earlier size removes exactly
  // them.
  st.loads.resize(std::min(load_cells, st.loads.size()));
}

void improve_chain(net_typ* net, const daisy_group& group) {
  // Two connections can cross only with four different ends, so a smaller group has nothing to
  // uncross.
  if (members(group) < 4) return;
  int free_count = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) free_count += free_connection(w);
  if (free_count <= 2) return;
  net->rebuildTermLinks();
  term_typ* start = nullptr;
  for (term_typ* t : group) {
    if (!t) continue;
    bool other_role = false;
    for (link_typ* l = t->wireLinks(); l && !other_role; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (const term_typ* o = w ? w->otherEnd(t) : nullptr) other_role = !same_role(o, t);
    }
    // The group's stretch of the chain begins at an open end or where it meets another role; from
    // there number_chain prefers wires that stay within the role.
    if (open_end(t) || other_role) {
      start = t;
      break;
    }
  }
  if (!start) {
    if (trace_output_on) {
      const term_typ* first = nullptr;
      for (const term_typ* t : group)
        if (t && !first) first = t;
      out_printf("## improve_chain cannot find starting point for net %s, pin_type 0x%02x\n", net_name(net),
                 first ? first->pin_type : 0);
    }
    return;
  }
  if (trace_output_on && log_level >= 3) {
    out_printf("## improve_chain: net %s start from ", net_name(net));
    if (start->isVirtualMember()) out_printf(" Virtual Pin %s", start->name() ? start->name() : "");
    else out_printf(" %s-%s", start->component() ? start->component()->name() : "", start->name() ? start->name() : "");
    out_printf(" pin_type is 0x%02x\n", start->pin_type);
  }
  uncross_walk(net, start, true, members(group));
}

void uncross_chain(net_typ* net) {
  if (!net) return;
  int free_count = 0, terms = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) free_count += free_connection(w);
  if (free_count <= 2) return;
  net->rebuildTermLinks();
  term_typ* start = nullptr;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    ++terms;
    // A chain end has exactly one link. The first pin or SMD among the ends wins over other
    // terminals, and a closed ring has no such end and is left as it is.
    if (t->linkCount() != 1) continue;
    if (!start || (!start->isPinOrSmd() && t->isPinOrSmd())) start = t;
  }
  if (start) uncross_walk(net, start, false, terms);
}
