// The wires of one large net by the terminals they end at, kept while that
// net's wiring is merged through its junctions.
//
// A terminal's links are rebuilt from its net's whole wire list, a removed
// terminal is cleared from the deleted wires of that list by a walk of it,
// and it leaves the net's terminal list by a walk of that list.  Merging a
// read board's ground net (thousands of wires, most of them joined through
// two-wire junctions) rebuilds a junction's links at every step of every
// join and removes thousands of junctions: each was a walk of a list, so
// the merge took the square of the net's size.  While an index is in force,
// these questions are answered from it with the same result: the rebuilt
// links in the order of the net's list, the same deleted wires cleared and
// the same terminal unlinked.  It follows every wire the net's list gains
// or loses, every end a wire takes, every terminal the net gains or loses
// and every record freed; an answer it cannot vouch for is left to the walk.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

struct net_typ;
struct term_typ;
struct wire_typ;

struct wire_end_index {
  explicit wire_end_index(net_typ* net);
  net_typ* net;
  // By terminal, the wires that ended there when they were noted (a wire
  // may since have left; readers test its ends again).
  std::unordered_map<const term_typ*, std::vector<wire_typ*>> by_end;
  // The place of each wire of the net's list: the list's order, a wire put
  // in front of it below every other.
  std::unordered_map<const wire_typ*, int64_t> place;
  int64_t front = 0;
  // The terminal before each terminal of the net's terminal list (none for
  // the first).  A terminal is a key exactly while it is in the list as far
  // as the index knows, so a key is a live record.
  std::unordered_map<const term_typ*, term_typ*> term_before;

  // A wire put in front of the net's list.
  void listed(wire_typ* w);
  // A wire of the list took the ends it has now.
  void ends_taken(wire_typ* w);
  // A wire left the net's list, or its record is freed.
  void freed(const wire_typ* w);
  // The wires of the list that end at t, in the list's order, each once;
  // false when the list was reordered behind the index's back.
  bool wires_at(const term_typ* t, std::vector<wire_typ*>* out) const;
  // The net's lists were put in another order: the index no longer knows
  // the wire list's order and leaves the wire questions to the walk, and
  // learns the terminal list afresh.
  void lists_reordered();
  // A terminal put in front of the net's terminal list.
  void term_listed(term_typ* t);
  // Takes t out of the net's terminal list when the index knows where it
  // stands; false leaves the list as it was, for the walk to do.
  bool unlink_term(term_typ* t);
  // A terminal left the list by other means, or its record is freed.
  void term_freed(const term_typ* t);

 private:
  bool order_lost = false;
  void index_terms();
};

// The index in force, or none.
extern wire_end_index* net_wire_end_index;
// Since the program started: the questions an index answered, and (in a
// build that checks each answer against the walk) those it answered
// otherwise than the walk.
extern int64_t wire_end_index_answers;
extern int64_t wire_end_index_mismatches;
// The fewest wires a net has for its merge to keep an index (tests set it
// to 0 to index every net, or beyond any net to index none).
extern int wire_end_index_min_wires;

// Keeps an index for the net while it lives, when the net is large enough
// for the index to pay; one at a time.
class wire_end_index_scope {
 public:
  explicit wire_end_index_scope(net_typ* net);
  ~wire_end_index_scope();
  wire_end_index_scope(const wire_end_index_scope&) = delete;
  wire_end_index_scope& operator=(const wire_end_index_scope&) = delete;

 private:
  wire_end_index* index_ = nullptr;
};
