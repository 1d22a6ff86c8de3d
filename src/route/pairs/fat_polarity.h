// Polarity of fat terminals: which order the members of a pair or bundle
// can leave a fat terminal in, judged by laying every member out of the
// terminal along a trial end of the fat wire and joining it to its own pin.
// An order whose members would have to cross each other or another net's
// copper, or turn many times, costs more than one they follow straight.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/box.h"
#include "route/pairs/pair_route.h"

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// Grows the box across the direction (for N and S its x extent, for E and
// W its y extent) symmetrically to at least the minimum, when it falls 2 or
// more short; whether it grew.
bool grow_box_across(box_typ* box, int32_t minimum, int direction);

// The cost of laying count members with segments segments beyond their
// first and crossings distinct crossed owners, by the pass's pair factors.
int polarity_cost(int count, int segments, int crossings);
// -1 when a candidate (cost a, length b) is better than the best so far
// (cost c, length d), 0 when they tie, 1 when it is worse: costs within a
// fifth of each other are decided by the length.
int better_polarity(int a, int32_t b, int c, int32_t d);

// The index of the member wire of the net, -1 when none has it.
int member_index_by_net(const net_typ* net, int count, wire_typ* const* members);

// The distinct owners the chain's shapes conflict with, leaving out those
// of the net to skip (none: every owner counts).
int count_crossed_owners(shape_typ* chain, const net_typ* skip);

// One member's trial path: its corners, on one layer, from the far end of
// the fat wire's end toward the fat terminal and on to the member's pin.
struct dp_member_path {
  std::vector<int32_t> xs, ys;
  int32_t width = 0;
};

// The member centre lines of a straight fat segment from (x1, y1) to
// (x2, y2) for the order of the members across its travel (the first on
// its right hand), each member's width and the gap between neighbours.
// Empty when the segment is not orthogonal or the lists disagree.
std::vector<dp_member_path> dp_split_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                             const std::vector<int32_t>& widths, const std::vector<int32_t>& gaps);

// Cuts off the part of the path inside the box at the path's end; a path
// lying wholly inside is shrunk to its start point.
void dp_clip_path_to_box(dp_member_path* path, const box_typ& box);

// Joins each path's end to the centre of its pin, against the direction
// first (across it first where that crosses, in the wide mode 12), so that
// no two joins cross; false when they would cross.
bool dp_connect_member_ends(std::vector<dp_member_path>* paths, const std::vector<const term_typ*>& pins,
                            int direction, int mode);

// In IC mode, the members' order at a fat terminal whose members stand in
// a row or a column on every layer they share: the order across the row
// for N (its partner for S), across the column for E (its partner for W),
// written to the terminal's polarity table, which is then fixed by the
// alignment; whether any layer was.
bool polarity_from_alignment(term_typ* fat);

// The result of a trial: the members' total length (0 when they cannot
// follow the order), the segments beyond the first of every member path
// and the distinct owners the paths cross.
struct dp_polarity_trial {
  int32_t length = 0;
  int segments = 0;
  int crossings = 0;
};

// How well the members of the fat terminal follow polarity p out of it
// along the end shape (a straight PATH on one layer; at the end of the
// chain it runs toward the terminal and is read turned round, else it runs
// away from it).  Widening w > 0
// grows the terminal's box across by 2^(w-1) of its extent.
dp_polarity_trial evaluate_polarity(int p, const term_typ* fat, const shape_typ* end_shape, bool at_end, int mode,
                                    int widening, bool count_crossings);

// The polarities a routed fat path (from the fat terminal start to the fat
// terminal end, at the fat width) ends with: the order of the members
// across its first segment leaving start, right hand first (start), and
// across its last segment leaving end back along it (end).
struct dp_chain_polarities {
  int start = 0;
  int end = 0;
  // Chosen only after the first, narrow trials failed.
  bool start_later = false, end_later = false;
  // The order across the first segment of the path as the members are laid
  // along it (dp_fold_for_members), right hand first.
  int laid_start = 0;
};

// Chooses the chain's end polarities by laying the members out of each fat
// end in every order the group knows and keeping the cheapest that both
// ends can take: 0 when both ends got one, 1 when the start has none, 2
// when the end has none, 999 when the ends stand for no members.  Each fat
// end's polarity table takes its polarity for the layer and direction the
// chain leaves it in.
// The members keep their hands all along the path as they are laid; an
// end whose first run the laying folds away (the path turned straight back
// on it) is left the other way round, the members on the same sides of the
// line but with their hands swapped.  So the end's order is the reverse of
// the start's, or the start's own when just one end is folded so.
int assign_chain_polarities(const std::vector<dp_path_point>& fat, term_typ* start, term_typ* end, int32_t width,
                            dp_chain_polarities* out);
