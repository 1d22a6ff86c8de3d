/*
 * Groups the terminals of a net that STRONG or WEAK wires join, and counts for WEAK groups how
 * many members reach a pin. collectCliques marks the wire ends, walks from marked terminals and
 * hands each list to store_clique, which shares it among the members' entries.
 * count_weak_clique_reach reads those entries and flags, so it runs afterwards. Both use a
 * terminal's subnet as the visited mark and overwrite what the other left there. clique_set serves
 * the separate walk over fixed connections.
 */
#include "database/cliques.h"

#include <vector>

#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/router_state.h"
#include "database/placement/identical.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"

bool breakup_changed_nets_only = false;

namespace {

// Counts over the whole run, so ten loops at most are reported however many nets are walked.
int loop_reports = 0;

identical_typ* keyed_head(const term_typ* t) { return static_cast<identical_typ*>(t->keyedList()); }

}  // namespace

identical_typ* term_keyed_entry(const term_typ* t, int key) {
  for (identical_typ* e = t ? keyed_head(t) : nullptr; e; e = e->next)
    if (e->key == key) return e;
  return nullptr;
}

link_typ* term_lookup_key(const term_typ* t, int key) {
  identical_typ* e = term_keyed_entry(t, key);
  return e ? e->members : nullptr;
}

void term_remove_key(term_typ* t, int key, bool single) {
  if (!t) return;
  identical_typ* prev = nullptr;
  identical_typ* e = keyed_head(t);
  while (e && e->key != key) {
    prev = e;
    e = e->next;
  }
  if (!e) return;
  if (prev) prev->next = e->next;
  else t->setKeyedList(e->next);
  e->next = nullptr;
  // t's entry is already unlinked here, and the recursive calls pass single, so they neither
  // recurse further nor free the list under this walk.
  if (!single) {
    for (link_typ* l = e->members; l; l = l->next)
      if (auto* m = static_cast<term_typ*>(l->item); m && m != t) term_remove_key(m, key, true);
    free_links(e->members);
  }
  e->members = nullptr;
  free_identical_ref(&e);
}

void term_drop_weak_clique(term_typ* t) {
  if (!t) return;
  for (link_typ* l = term_lookup_key(t, kCliqueKeyWeak); l; l = l->next) {
    auto* m = static_cast<term_typ*>(l->item);
    // t's own entry must keep the list, because the removal below walks it to find the partners
    // and then frees it.
    if (!m || m == t) continue;
    if (identical_typ* e = term_keyed_entry(m, kCliqueKeyWeak)) e->members = nullptr;
  }
  term_remove_key(t, kCliqueKeyWeak, false);
}

// Takes over the list, which from then on is freed through term_remove_key. Each terminal may
// occur only once in it: a second occurrence would find the entry just made, and removing that
// entry frees the list being walked.
void store_clique(link_typ* members, int key) {
  for (link_typ* l = members; l; l = l->next) {
    auto* t = static_cast<term_typ*>(l->item);
    if (!t) continue;
    if (t->keyedList()) term_remove_key(t, key, false);
    identical_typ* e = new_identical();
    e->members = members;
    e->key = static_cast<uint8_t>(key);
    e->next = keyed_head(t);
    t->setKeyedList(e);
  }
}

// A depth-first walk over the terminal links, written with an explicit
// stack so that long chains of joined terminals cannot exhaust the stack.
void collect_clique_type(int type, link_typ** list, term_typ* t, wire_typ* from) {
  struct frame {
    term_typ* t;
    wire_typ* from;
    link_typ* cursor;
  };
  std::vector<frame> stack{{t, from, t ? t->wireLinks() : nullptr}};
  while (!stack.empty()) {
    frame& f = stack.back();
    if (!f.cursor) {
      stack.pop_back();
      continue;
    }
    auto* w = static_cast<wire_typ*>(f.cursor->item);
    // The cursor moves on before anything is pushed, because push_back can move the frames and
    // leave f dangling.
    f.cursor = f.cursor->next;
    // Without the test against f.from, the wire just followed would be met again from its far end
    // and taken for a loop.
    if (!w || w->state() == WIRE_HIDDEN || w->state() == WIRE_DELETED || w->joinType() != type || w == f.from)
      continue;
    term_typ* q = w->otherEnd(f.t);
    if (!q) continue;
    // An equal subnet means already reached, so the caller must give t a number that no terminal
    // still to be found carries.
    if (q->subnet != f.t->subnet) {
      q->subnet = f.t->subnet;
      push_link(list, q);
      stack.push_back({q, w, q->wireLinks()});
    } else if (trace_output_on && loop_reports < 10) {
      ++loop_reports;
      out_printf("## collect_clique_type sees loop\n");
    }
  }
}

void net_typ::collectCliques() {
  flags2 |= net_flags::kCliquesValid;
  for (term_typ* t = first_term; t; t = t->pterm) {
    t->subnet = -1;
    t->kind_word &= ~(term_kind::kWeakEnd | term_kind::kStrongEnd);
  }
  int joined = 0;
  for (wire_typ* w = first_wire; w; w = w->next_in_net) {
    const int type = w->joinType();
    if (type != JOIN_WEAK && type != JOIN_STRONG) continue;
    const uint32_t bit = type == JOIN_WEAK ? term_kind::kWeakEnd : term_kind::kStrongEnd;
    if (w->termFrom()) w->termFrom()->kind_word |= bit;
    if (w->termTo()) w->termTo()->kind_word |= bit;
    if (type == JOIN_WEAK) flags2 |= net_flags::kWeakJoins;
    ++joined;
  }
  if (!joined) return;
  rebuildTermLinks();
  int c = 0;
  for (term_typ* t = first_term; t; t = t->pterm) {
    if (t->subnet > 0 || !(t->kind_word & (term_kind::kWeakEnd | term_kind::kStrongEnd))) continue;
    t->subnet = ++c;
    if (t->kind_word & term_kind::kWeakEnd) {
      link_typ* list = nullptr;
      collect_clique_type(JOIN_WEAK, &list, t, nullptr);
      if (!list) continue;
      // The walk lists only what it reached: for WEAK wires A-B and B-C and a start at A it gives
      // B and C, and A is added here.
      push_link(&list, t);
      store_clique(list, kCliqueKeyWeak);
    }
    if (t->kind_word & term_kind::kStrongEnd) {
      link_typ* list = nullptr;
      collect_clique_type(JOIN_STRONG, &list, t, nullptr);
      // Hidden and deleted wires set the end bits too but are not walked, so the list can stay
      // empty; a stored clique has at least two members.
      if (!list) continue;
      push_link(&list, t);
      store_clique(list, kCliqueKeyStrong);
    }
  }
}

void collect_all_cliques() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (breakup_changed_nets_only && !(n->flags2 & net_flags::kQuickReadTouched)) continue;
    n->collectCliques();
  }
}

// With first_only the first usable wire at t itself decides and no further terminal is looked at.
// Otherwise the walk goes on until it meets a pin or runs out of wires.
bool clique_reaches_pin(term_typ* t, wire_typ* from, bool first_only) {
  struct frame {
    term_typ* t;
    wire_typ* from;
    link_typ* cursor;
  };
  if (!t) return false;
  std::vector<frame> stack{{t, from, t->rebuildLinks()}};
  while (!stack.empty()) {
    frame& f = stack.back();
    if (!f.cursor) {
      stack.pop_back();
      continue;
    }
    auto* w = static_cast<wire_typ*>(f.cursor->item);
    f.cursor = f.cursor->next;
    if (!w || w->state() == WIRE_DELETED || w == f.from) continue;
    if (w->isUnrouted() && !(router_pass_setting != 0 && w->gpaths)) continue;
    if (first_only) return true;
    term_typ* q = w->otherEnd(f.t);
    // Clique members numbered by the caller share t's subnet, so a pin inside the clique does not
    // count as reached.
    if (!q || q->subnet == f.t->subnet) continue;
    if (q->isMetalPinOrSmd()) return true;
    q->subnet = f.t->subnet;
    stack.push_back({q, w, q->rebuildLinks()});
  }
  return false;
}

void count_weak_clique_reach(net_typ* net, bool first_only) {
  if (!net || !(net->flags2 & net_flags::kWeakJoins)) return;
  constexpr uint32_t kEnds = term_kind::kWeakEnd | term_kind::kStrongEnd;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    t->subnet = -1;
    t->setMarkValue(0);
    t->kind_word &= ~term_kind::kReachesPin;
  }
  int n = 0;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!(t->kind_word & kEnds)) continue;
    ++n;
    // Each start gets a new number for its whole clique, so marks left by the walk from an earlier
    // member do not block this one.
    for (link_typ* l = term_lookup_key(t, kCliqueKeyWeak); l; l = l->next)
      static_cast<term_typ*>(l->item)->subnet = n;
    if (clique_reaches_pin(t, nullptr, first_only)) t->kind_word |= term_kind::kReachesPin;
  }
  // One above every number given out so far, so it can mark the cliques already counted: after
  // three starts n is 3 and b is 4.
  const int b = n + 1;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!(t->kind_word & kEnds) || t->subnet == b) continue;
    unsigned s = 0;
    link_typ* members = term_lookup_key(t, kCliqueKeyWeak);
    for (link_typ* l = members; l; l = l->next) {
      auto* m = static_cast<term_typ*>(l->item);
      m->subnet = b;
      if (m->kind_word & term_kind::kReachesPin) ++s;
    }
    for (link_typ* l = members; l; l = l->next)
      if (identical_typ* e = term_keyed_entry(static_cast<term_typ*>(l->item), kCliqueKeyWeak))
        e->count = static_cast<uint8_t>(s & 0xFFu);
  }
}

// ---------------------------------------------------------------------------
// The terminal set

bool clique_set::contains(const term_typ* t) const {
  if (set_) return set_->contains(t);
  for (int i = 0; i < count_ && i < kInline; ++i)
    if (inline_[i] == t) return true;
  return false;
}

void clique_set::add(term_typ* t) {
  if (count_ < kInline) {
    for (int i = 0; i < count_; ++i)
      if (inline_[i] == t) return;
    inline_[count_++] = t;
    return;
  }
  // The first add after ten members copies them into a pointer set; from then on the inline array
  // is no longer read.
  if (!set_) {
    set_ = new ptrset;
    member_iter_ = new ptrset_iter(*set_);
    shape_iter_ = new ptrset_iter(*set_);
    for (term_typ* m : inline_) set_->insert(m);
  }
  set_->insert(t);
  ++count_;
}

// The member walk and the shape walk bring their own positions, so one can run inside the other.
// The cursor counts only while the members are inline; later the iterator holds the position.
term_typ* clique_set::memberAt(int& cursor, ptrset_iter* iter) {
  if (set_) return static_cast<term_typ*>(iter->next());
  return cursor < count_ && cursor < kInline ? inline_[cursor++] : nullptr;
}

term_typ* clique_set::first() {
  member_cursor_ = 0;
  if (member_iter_) member_iter_->reset();
  return next();
}

term_typ* clique_set::next() { return memberAt(member_cursor_, member_iter_); }

shape_typ* clique_set::firstShape() {
  shape_cursor_ = 0;
  if (shape_iter_) shape_iter_->reset();
  term_typ* m = memberAt(shape_cursor_, shape_iter_);
  shape_typ* s = m ? m->shape : nullptr;
  // current_shape_ is one step ahead of the caller. With chains s1, s2 and then s3 on the next
  // member, this call returns s1 and keeps s2, and nextShape returns s2 after fetching s3.
  current_shape_ = s ? s->next : nullptr;
  if (s && !current_shape_) {
    term_typ* following = memberAt(shape_cursor_, shape_iter_);
    current_shape_ = following ? following->shape : nullptr;
  }
  return s;
}

shape_typ* clique_set::nextShape() {
  shape_typ* s = current_shape_;
  if (!s) return nullptr;
  current_shape_ = s->next;
  if (!current_shape_) {
    term_typ* following = memberAt(shape_cursor_, shape_iter_);
    current_shape_ = following ? following->shape : nullptr;
  }
  return s;
}

void clique_set::free() {
  delete member_iter_;
  delete shape_iter_;
  delete set_;
  member_iter_ = shape_iter_ = nullptr;
  set_ = nullptr;
  for (term_typ*& m : inline_) m = nullptr;
  count_ = member_cursor_ = shape_cursor_ = 0;
  current_shape_ = nullptr;
}

void collect_connected_terms(term_typ* t, clique_set* set) {
  if (!t || !set || set->contains(t)) return;
  std::vector<term_typ*> pending{t};
  set->add(t);
  while (!pending.empty()) {
    term_typ* at = pending.back();
    pending.pop_back();
    for (link_typ* l = at->rebuildLinks(); l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (!w || w->state() == WIRE_HIDDEN || w->state() == WIRE_DELETED || !w->fixed() || w->shape) continue;
      term_typ* q = w->otherEnd(at);
      // Fixed connections can form a ring; a terminal already in the set is not queued again,
      // which lets the walk end.
      if (!q || set->contains(q)) continue;
      set->add(q);
      pending.push_back(q);
    }
  }
}
