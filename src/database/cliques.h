// Terminal cliques: wires of join type STRONG or WEAK tie terminals of a net
// into a group that breakup and the routers treat as one.  Each member keeps
// the group in its keyed list, one entry per key, the entries of all members
// sharing one member list.  Also the small terminal set and the walk over
// fixed connections that collect groups of terminals.
#pragma once

#include <cstdint>

struct identical_typ;
struct link_typ;
struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;
class ptrset;
class ptrset_iter;

// Keys of keyed-list entries.
constexpr int kCliqueKeyStrong = 2;
constexpr int kCliqueKeyWeak = 3;

identical_typ* term_keyed_entry(const term_typ* t, int key);
// The member list of t's entry with the key, or none.
link_typ* term_lookup_key(const term_typ* t, int key);
// Removes t's entry with the key; unless single, first the entries of the
// other members too, and the shared member list is freed (once).
void term_remove_key(term_typ* t, int key, bool single);
// Takes t and its partners out of t's WEAK clique.
void term_drop_weak_clique(term_typ* t);
// Gives every member an entry with the key sharing the member list.
void store_clique(link_typ* members, int key);
// Builds the cliques of every net (only of changed nets while the breakup's
// changed-only option is on).
void collect_all_cliques();
// The breakup's option to rework only the nets marked changed.
extern bool breakup_changed_nets_only;
// Collects into the list the terminals reached from t over wires of the join type.
void collect_clique_type(int type, link_typ** list, term_typ* t, wire_typ* from);
// Numbers the WEAK cliques of the net and stores their reach counts.
void count_weak_clique_reach(net_typ* net, bool first_only);
// True when a pin can be reached from t through unfixed wiring.
bool clique_reaches_pin(term_typ* t, wire_typ* from, bool first_only);

// A set of terminals that stays small in the common case: ten inline
// members, a pointer set past that.
class clique_set {
 public:
  clique_set() = default;
  ~clique_set() { free(); }
  clique_set(const clique_set&) = delete;
  clique_set& operator=(const clique_set&) = delete;

  void clear() { free(); }
  bool contains(const term_typ* t) const;
  void add(term_typ* t);
  term_typ* first();
  term_typ* next();
  // The shapes of the members, chain after chain.
  shape_typ* firstShape();
  shape_typ* nextShape();
  void free();
  int count() const { return count_; }

 private:
  static constexpr int kInline = 10;
  term_typ* inline_[kInline] = {};
  int member_cursor_ = 0;
  int shape_cursor_ = 0;
  shape_typ* current_shape_ = nullptr;
  int count_ = 0;
  ptrset* set_ = nullptr;
  ptrset_iter* member_iter_ = nullptr;
  ptrset_iter* shape_iter_ = nullptr;

  term_typ* memberAt(int& cursor, ptrset_iter* iter);
};

// Adds t and every terminal joined to it by fixed connections without shapes.
void collect_connected_terms(term_typ* t, clique_set* set);
