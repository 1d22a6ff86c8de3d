/*
 * Finds the wires ending at a terminal, and takes terminals out of a net's singly linked list,
 * without walking the net. A wire_end_index_scope builds the index for one large net and publishes
 * it through a global pointer; while it lives, changes to that net's wires and terminals have to
 * be reported to it. Entries in by_end may go stale, so wires_at checks them against place and the
 * wire's present ends, and sorts by place to give list order. Debug builds compare the answers
 * with a real walk.
 */
#include "database/routing/wire_end_index.h"

#include <algorithm>

#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "runtime/assertions.h"

wire_end_index* net_wire_end_index = nullptr;
int64_t wire_end_index_answers = 0;
int64_t wire_end_index_mismatches = 0;
// Below this many wires a walk of the list costs less than keeping the index.
int wire_end_index_min_wires = 256;

namespace {
constexpr const char* kWireEndIndexUnit = "wire_end_index";

#ifndef NDEBUG
// Debug builds answer by the walk too and say when the two differ.
void wire_ends_walked(const net_typ* net, const term_typ* t, std::vector<wire_typ*>* out) {
  out->clear();
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->from == t || w->to == t) out->push_back(w);
}

term_typ* const* term_slot_walked(net_typ* net, const term_typ* t) {
  for (term_typ* const* p = &net->first_term; *p; p = &(*p)->pterm)
    if (*p == t) return p;
  return nullptr;
}
#endif
}  // namespace

wire_end_index::wire_end_index(net_typ* n) : net(n) {
  int64_t at = 0;
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
    place[w] = at++;
    ends_taken(w);
  }
  index_terms();
}

void wire_end_index::index_terms() {
  term_before.clear();
  term_typ* before = nullptr;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    term_before[t] = before;
    before = t;
  }
}

// Numbers count downward here, so a wire put at the head of the list sorts before those already
// there.
void wire_end_index::listed(wire_typ* w) {
  place[w] = --front;
  ends_taken(w);
}

void wire_end_index::ends_taken(wire_typ* w) {
  // A wire without a place is not in the net's list and is not indexed.
  if (!place.count(w)) return;
  if (w->from) by_end[w->from].push_back(w);
  if (w->to && w->to != w->from) by_end[w->to].push_back(w);
}

// Only the place goes; pointers left in by_end are harmless because wires_at looks in place first.
void wire_end_index::freed(const wire_typ* w) { place.erase(w); }

bool wire_end_index::wires_at(const term_typ* t, std::vector<wire_typ*>* out) const {
  out->clear();
  if (order_lost) return false;
  const auto it = by_end.find(t);
  if (it != by_end.end()) {
    // The place test must come first: a freed wire has none, and its ends must not be read.
    for (wire_typ* w : it->second)
      if (place.count(w) && (w->from == t || w->to == t)) out->push_back(w);
    std::sort(out->begin(), out->end(),
              [this](const wire_typ* a, const wire_typ* b) { return place.at(a) < place.at(b); });
    // A wire moved away from the terminal and back is entered twice; equal places bring the copies
    // together for unique to drop.
    out->erase(std::unique(out->begin(), out->end()), out->end());
  }
  ++wire_end_index_answers;
#ifndef NDEBUG
  std::vector<wire_typ*> walked;
  wire_ends_walked(net, t, &walked);
  if (walked != *out) {
    ++wire_end_index_mismatches;
    report_unexpected_condition(kWireEndIndexUnit, __LINE__, "indexed wire ends differ from the net's list");
    *out = walked;
  }
#endif
  return true;
}

void wire_end_index::term_listed(term_typ* t) {
  // Only a terminal now at the head is accepted; the one behind it, if known, gets it as
  // predecessor.
  if (net->first_term != t) return;
  if (term_typ* next = t->pterm; next && term_before.count(next)) term_before[next] = t;
  term_before[t] = nullptr;
}

bool wire_end_index::unlink_term(term_typ* t) {
  const auto it = term_before.find(t);
  if (it == term_before.end()) return false;
  term_typ* before = it->second;
  // The predecessor is looked up before its link is used, since it may have been freed meanwhile.
  term_typ** slot = before ? (term_before.count(before) ? &before->pterm : nullptr) : &net->first_term;
  if (!slot || *slot != t) {
    // The list changed where the index did not see it: learn it afresh.
    index_terms();
    return false;
  }
#ifndef NDEBUG
  if (term_slot_walked(net, t) != slot) {
    ++wire_end_index_mismatches;
    report_unexpected_condition(kWireEndIndexUnit, __LINE__, "indexed terminal place differs from the net's list");
    index_terms();
    return false;
  }
#endif
  ++wire_end_index_answers;
  term_typ* next = t->pterm;
  *slot = next;
  t->pterm = nullptr;
  term_before.erase(it);
  // The follower inherits the predecessor, or null when the head was removed.
  if (next) {
    const auto n = term_before.find(next);
    if (n != term_before.end()) n->second = before;
  }
  return true;
}

void wire_end_index::lists_reordered() {
  // Terminals can be learnt afresh, but the wire places no longer match the list, so wires_at
  // declines and its caller needs another way.
  order_lost = true;
  index_terms();
}

void wire_end_index::term_freed(const term_typ* t) { term_before.erase(t); }

wire_end_index_scope::wire_end_index_scope(net_typ* net) {
  // A nested scope leaves index_ unset, so its destructor does not take down the outer scope's
  // index.
  if (!net || net_wire_end_index) return;
  int wires = 0;
  // Counting stops at the threshold, which keeps the check cheap on large nets.
  for (const wire_typ* w = net->first_wire; w && wires < wire_end_index_min_wires; w = w->next_in_net) ++wires;
  if (wires < wire_end_index_min_wires) return;
  index_ = new wire_end_index(net);
  net_wire_end_index = index_;
}

wire_end_index_scope::~wire_end_index_scope() {
  if (!index_) return;
  net_wire_end_index = nullptr;
  delete index_;
}

void wire_end_index_note_ends(wire_typ* w) {
  if (net_wire_end_index) net_wire_end_index->ends_taken(w);
}
