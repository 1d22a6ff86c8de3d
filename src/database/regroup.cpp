/*
 * Moves the ends of open connections among pins that are joined with each other, so that they
 * leave from a well-placed pin. One pass works on structures of terminals linked by join wires and
 * shifts plain connections to the group nearest the net's centre; the other works on weak cliques,
 * picks one member by distance and then follows the connections from clique to clique inside a
 * component. Both start by rebuilding the terminal links and keep their progress in borrowed bits
 * of kind_word, which they clear before use. The fixed-group pass also uses subnet as scratch
 * space for group numbers.
 */
#include "database/regroup.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "database/breakup.h"
#include "database/cliques.h"
#include "database/component.h"
#include "runtime/controls.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/placement/identical.h"
#include "runtime/assertions.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"

namespace {

// These bits are shared with other walks over terminals, so their value on entry means nothing and
// none may be expected to last beyond the pass that sets it.
constexpr uint32_t kInStructure = term_kind::kVisitVirtual;  // bit 11
constexpr uint32_t kMoved = term_kind::kVisitGroup;          // bit 12
constexpr uint32_t kCliqueVisited = term_kind::kVisitClique;  // bit 23

// Wires with a shape and fixed wires are not open: their ends must stay where they are.
bool open_connection(const wire_typ* w) { return w && w->state() != WIRE_DELETED && !w->shape && !w->fixed(); }

// The amount by which a point lies outside a box (0 inside).
int64_t outside_by(int64_t x, int64_t y, int64_t xlo, int64_t ylo, int64_t xhi, int64_t yhi) {
  // The two axes are added, not combined as a diagonal: for the box (0, 0) to (10, 10) the point
  // (13, -2) gives 3 + 2 = 5.
  const int64_t dx = x < xlo ? xlo - x : x > xhi ? x - xhi : 0;
  const int64_t dy = y < ylo ? ylo - y : y > yhi ? y - yhi : 0;
  return dx + dy;
}

void grow_by_term(const term_typ* t, int64_t& xlo, int64_t& ylo, int64_t& xhi, int64_t& yhi) {
  auto take = [&](int64_t a, int64_t b, int64_t c, int64_t d) {
    xlo = std::min(xlo, a), ylo = std::min(ylo, b), xhi = std::max(xhi, c), yhi = std::max(yhi, d);
  };
  // The terminal's own point counts only when it has no shapes; otherwise the shapes alone set the
  // extent.
  if (!t->shape) take(t->x, t->y, t->x, t->y);
  for (const shape_typ* s = t->shape; s; s = s->next) take(s->xlo, s->ylo, s->xhi, s->yhi);
}

// Moves the structure-side end of a plain connection to the chosen terminal,
// the guide it realises with it.
void move_plain_end(wire_typ* w, term_typ* chosen) {
  term_typ* from = w->termFrom();
  term_typ* to = w->termTo();
  // The from end moves if it is marked as part of the structure, otherwise the to end. When both
  // ends are marked it is the from end.
  const bool move_from = from && (from->kind_word & kInStructure);
  term_typ* old_end = move_from ? from : to;
  term_typ* other = move_from ? to : from;
  // Without this test, a wire that already ends at the chosen terminal would get both its ends
  // there.
  if (!old_end || old_end == chosen || other == chosen) return;
  if (move_from) w->setTermFrom(chosen, true);
  else w->setTermTo(chosen, true);
  // A guide is changed only if it ended at the same terminal as the wire; one with other ends is
  // left alone.
  if (guide_typ* g = w->guide) {
    if (g->from == old_end) set_guide_ends(g, chosen, g->to);
    else if (g->to == old_end) set_guide_ends(g, g->from, chosen);
  }
}

// The other component the component's pins share nets with, when there is
// exactly one.
place_typ* single_connected_component(const place_typ* component) {
  if (!component) return nullptr;
  place_typ* found = nullptr;
  ptrset nets;
  for (term_typ* pin = component->pins; pin; pin = pin->next_in_list) {
    net_typ* net = pin->net();
    // Pins of one component often share a net; each net is searched once.
    if (!net || nets.insert(net)) continue;
    for (term_typ* t = net->first_term; t; t = t->pterm) {
      place_typ* other = t->component();
      if (!other || other == component || other == found) continue;
      // A second neighbour settles the answer, so null stands both for none and for several.
      if (found) return nullptr;
      found = other;
    }
  }
  return found;
}

int64_t distance_to(const term_typ* a, const term_typ* b) {
  return std::llabs(int64_t{a->x} - b->x) + std::llabs(int64_t{a->y} - b->y);
}

// The distance from m to the far end, or in the first pass to the nearest
// member of the far end's clique.
int64_t far_end_distance(const term_typ* m, const term_typ* far, bool first_pass) {
  // In the first pass the far clique has not settled on a member yet, so any of its members may
  // become the end and the nearest one is measured. The weak clique is preferred to the strong
  // one.
  if (first_pass) {
    link_typ* clique = term_lookup_key(far, kCliqueKeyWeak);
    if (!clique) clique = term_lookup_key(far, kCliqueKeyStrong);
    if (clique) {
      int64_t best = INT64_MAX;
      for (link_typ* l = clique; l; l = l->next)
        if (const auto* c = static_cast<const term_typ*>(l->item)) best = std::min(best, distance_to(m, c));
      if (best != INT64_MAX) return best;
    }
  }
  return distance_to(m, far);
}

// The count is written to the entry of each member, so the second pass can read it from whichever
// member it meets first. It is held in 8 bits and capped: 300 is stored as 255.
void set_clique_count(link_typ* members, int count) {
  for (link_typ* l = members; l; l = l->next)
    if (identical_typ* e = term_keyed_entry(static_cast<term_typ*>(l->item), kCliqueKeyWeak))
      e->count = static_cast<uint8_t>(std::min(count, 255));
}

struct component_entry {
  place_typ* component;
  term_typ* member;
};

void remember_component(std::vector<component_entry>& set, term_typ* member) {
  place_typ* c = member->component();
  // One entry per component: the member remembered first stays, and it is where the later walk
  // through that component begins. A null component takes up an entry too.
  for (const component_entry& e : set)
    if (e.component == c) return;
  set.push_back({c, member});
}

}  // namespace

// The tests differ for negative values: -1 leaves this pass off, but the same value for the other
// control turns the weak-clique pass on.
bool fixed_group_pass_on() { return get_ctrl_value("use_gwc") > 0; }
bool weak_clique_pass_on() { return get_ctrl_value("use_cwc") != 0; }

void relocate_guide_old_new(term_typ* old_term, term_typ* new_term) {
  if (!old_term || !new_term || old_term == new_term) return;
  link_typ* l = old_term->rebuildLinks();
  while (l) {
    // Read before the wire is moved, because changing an end may change the list being walked.
    link_typ* next = l->next;
    auto* w = static_cast<wire_typ*>(l->item);
    l = next;
    if (!w || w->state() == WIRE_DELETED || w->shape || w->fixed()) continue;
    if (w->termFrom() == old_term) {
      w->setTermFrom(new_term, true);
    } else if (w->termTo() == old_term) {
      w->setTermTo(new_term, true);
    } else if (trace_output_on) {
      out_printf("## relocate_guide_old_new: Wire miss the old pin.\n");
    }
  }
}

// Splits each joined structure into groups, finds the group whose box lies nearest the centre of
// the net's box and moves the plain connections of the other groups to that group's first
// terminal.
void attach_fixed_groups(net_typ* net) {
  if (!net) return;
  net->rebuildTermLinks();
  int64_t xlo = INT64_MAX, ylo = INT64_MAX, xhi = INT64_MIN, yhi = INT64_MIN;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    t->kind_word &= ~(kInStructure | kMoved);
    t->subnet = 0;
    grow_by_term(t, xlo, ylo, xhi, yhi);
  }
  if (!net->first_term) return;
  const int64_t cx = (xlo + xhi) / 2, cy = (ylo + yhi) / 2;
  for (term_typ* r = net->first_term; r; r = r->pterm) {
    if (r->subnet > 0) continue;
    // The structure of r: terminals joined by join wires, one group per
    // WEAK step; plain connections are counted, not followed.
    std::vector<term_typ*> structure{r};
    r->subnet = 1;
    int groups = 1, plain = 0;
    // Walked by index because the loop appends to the vector, which would invalidate iterators.
    for (size_t i = 0; i < structure.size(); ++i) {
      term_typ* x = structure[i];
      for (link_typ* l = x->wireLinks(); l; l = l->next) {
        auto* w = static_cast<wire_typ*>(l->item);
        if (!w || w->state() == WIRE_DELETED) continue;
        if (w->joinType() == JOIN_NONE) {
          // A plain wire between two terminals of the structure is counted from both sides; that
          // does no harm, as only zero or not zero matters.
          ++plain;
          continue;
        }
        term_typ* far = w->otherEnd(x);
        if (!far || far->subnet > 0) continue;
        // Only a WEAK step opens a new group. If A joins B by MUST_JOIN, B joins C by WEAK and C
        // joins D by STRONG, a walk from A puts A and B in group 1, C and D in group 2.
        far->subnet = w->joinType() == JOIN_WEAK ? ++groups : x->subnet;
        structure.push_back(far);
      }
    }
    // With no plain connection there is nothing to move, and with one group there is no other
    // place to move it to.
    if (plain == 0 || groups == 1) continue;
    for (term_typ* t : structure) t->kind_word |= kInStructure;
    int chosen_group = 0;
    int64_t least = 0;
    term_typ* chosen = nullptr;
    for (int g = 1; g <= groups; ++g) {
      int64_t gxlo = INT64_MAX, gylo = INT64_MAX, gxhi = INT64_MIN, gyhi = INT64_MIN;
      term_typ* first = nullptr;
      for (term_typ* t : structure)
        if (t->subnet == g) {
          if (!first) first = t;
          grow_by_term(t, gxlo, gylo, gxhi, gyhi);
        }
      if (!first) continue;
      const int64_t d = outside_by(cx, cy, gxlo, gylo, gxhi, gyhi);
      // The comparison is strict, so on a tie the lower group number wins, for instance when the
      // centre lies inside two boxes.
      if (!chosen || d < least) least = d, chosen_group = g, chosen = first;
    }
    for (term_typ* s : structure) {
      if (s->kind_word & kMoved) continue;
      s->kind_word |= kMoved;
      if (s->subnet == chosen_group) continue;
      // The wires are listed before any is moved, since moving an end changes the links being
      // read. Shaped, fixed and locked connections are left out.
      std::vector<wire_typ*> plain_wires;
      for (link_typ* l = s->wireLinks(); l; l = l->next) {
        auto* w = static_cast<wire_typ*>(l->item);
        if (w && w->state() != WIRE_DELETED && w->joinType() == JOIN_NONE && !w->shape &&
            !(w->attributes & (wire_attr::kFix | wire_attr::kConnectionLock)))
          plain_wires.push_back(w);
      }
      for (wire_typ* w : plain_wires) move_plain_end(w, chosen);
    }
    // Must be cleared before the next structure is built: move_plain_end tells the structure's end
    // by this bit, and a leftover from another structure could make it pick the wrong end.
    for (term_typ* t : structure) t->kind_word &= ~kInStructure;
  }
  // The group numbers were temporary; the terminals leave with the uniform value 1.
  for (term_typ* t = net->first_term; t; t = t->pterm) t->subnet = 1;
}

// Pass 1 counts each clique's open connections and, if option bit 0 is set, gathers the cliques
// with two or more. Pass 2 takes those with none or one, when the busier ones have settled.
// Without the option bit the busier cliques are skipped in both passes. A last walk then tidies
// the connections inside each component.
void merge_weak_clique_connections(net_typ* net, int options) {
  if (!net) return;
  net->rebuildTermLinks();
  std::vector<component_entry> handled;
  for (int pass = 1; pass <= 2; ++pass) {
    const bool first_pass = pass == 1;
    for (term_typ* t = net->first_term; t; t = t->pterm) t->kind_word &= ~kCliqueVisited;
    for (term_typ* q = net->first_term; q; q = q->pterm) {
      if (!(q->kind_word & (term_kind::kWeakEnd | term_kind::kStrongEnd)) || (q->kind_word & kCliqueVisited)) continue;
      link_typ* clique = term_lookup_key(q, kCliqueKeyWeak);
      if (!clique) continue;
      for (link_typ* l = clique; l; l = l->next) static_cast<term_typ*>(l->item)->kind_word |= kCliqueVisited;
      if (first_pass) {
        // A set, so that a wire between two members of the clique counts once although both list
        // it.
        ptrset open;
        for (link_typ* l = clique; l; l = l->next)
          for (link_typ* wl = static_cast<term_typ*>(l->item)->rebuildLinks(); wl; wl = wl->next)
            if (open_connection(static_cast<wire_typ*>(wl->item))) open.insert(wl->item);
        set_clique_count(clique, static_cast<int>(open.size()));
        for (link_typ* l = clique; l; l = l->next) remember_component(handled, static_cast<term_typ*>(l->item));
        if (!(options & 1) || open.size() < 2) continue;
      } else {
        const identical_typ* e = term_keyed_entry(q, kCliqueKeyWeak);
        if (e && e->count > 1) continue;
      }
      // With exactly one neighbouring component, the distance to that component's origin decides
      // instead of the single far ends.
      const place_typ* only_other = first_pass ? single_connected_component(q->component()) : nullptr;
      int64_t best = kBreakupPenalty;
      term_typ* m = nullptr;
      for (link_typ* l = clique; l; l = l->next) {
        auto* member = static_cast<term_typ*>(l->item);
        int64_t cost = 0;
        if (only_other) {
          cost = std::llabs(int64_t{member->x} - only_other->x) + std::llabs(int64_t{member->y} - only_other->y);
        } else {
          for (link_typ* ml = clique; ml; ml = ml->next) {
            auto* holder = static_cast<term_typ*>(ml->item);
            for (link_typ* wl = holder->rebuildLinks(); wl; wl = wl->next) {
              auto* w = static_cast<wire_typ*>(wl->item);
              if (!open_connection(w)) continue;
              // The cost of a member is the sum over the open connections of the whole clique, as
              // if all of them left from it: far ends 30 and 50 away give 80.
              if (term_typ* far = w->otherEnd(holder)) cost += far_end_distance(member, far, first_pass);
            }
          }
        }
        if (cost < best) best = cost, m = member;
      }
      // No member came in below the kBreakupPenalty limit, so the clique keeps its connections as
      // they are.
      if (!m) continue;
      for (link_typ* l = clique; l; l = l->next)
        if (auto* other = static_cast<term_typ*>(l->item); other != m) relocate_guide_old_new(other, m);
      remember_component(handled, m);
    }
  }
  // Only the walk inside components is skipped for large nets: 100 pins still get it, 101 do not.
  if (net->pinCount() > 100) return;
  // The ends have moved since the links were last rebuilt for the net.
  net->rebuildTermLinks();
  for (term_typ* t = net->first_term; t; t = t->pterm) t->kind_word &= ~kCliqueVisited;
  for (const component_entry& entry : handled) {
    if (!entry.component) {
      report_unexpected_condition("zor_breakup", __LINE__, "place_iter.key() == NULL");
      continue;
    }
    for (link_typ* l = term_lookup_key(entry.member, kCliqueKeyWeak); l; l = l->next)
      static_cast<term_typ*>(l->item)->kind_word |= kCliqueVisited;
    entry.member->kind_word |= kCliqueVisited;
    // Goes from clique to clique along open connections that stay within the component. Each step
    // marks the clique it enters and refuses marked terminals, so a ring of connections cannot
    // keep it going.
    for (term_typ* at = entry.member; at;) {
      term_typ* next = nullptr;
      for (link_typ* wl = at->rebuildLinks(); wl && !next; wl = wl->next) {
        auto* w = static_cast<wire_typ*>(wl->item);
        if (!open_connection(w)) continue;
        term_typ* far = w->otherEnd(at);
        if (!far || (far->kind_word & kCliqueVisited) || far->component() != entry.component) continue;
        link_typ* clique = term_lookup_key(far, kCliqueKeyWeak);
        if (!clique) continue;
        term_typ* nearest = nullptr;
        int64_t least = 0;
        for (link_typ* l = clique; l; l = l->next) {
          auto* member = static_cast<term_typ*>(l->item);
          const int64_t d = distance_to(member, at);
          if (!nearest || d < least) least = d, nearest = member;
        }
        for (link_typ* l = clique; l; l = l->next) {
          auto* member = static_cast<term_typ*>(l->item);
          member->kind_word |= kCliqueVisited;
          // The connections of the clique just entered gather on the member nearest the terminal
          // the walk came from, and the walk goes on from that member.
          if (member != nearest) relocate_guide_old_new(member, nearest);
        }
        next = nearest;
      }
      at = next;
    }
  }
}
