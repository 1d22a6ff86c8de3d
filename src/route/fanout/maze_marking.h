// Maze marking: before the maze search of one connection the shapes from
// which it may start carry the source mark and those at which it may end
// the target mark, and the seeds of the first probes are queued and
// launched.  The marks live until clear_maze_marks after the search.
#pragma once

#include <cstdint>

struct guide_typ;
struct link_typ;
struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// Side codes, the same numbers the maze search uses for its two sides.
constexpr int kMarkSourceSide = 4096;
constexpr int kMarkTargetSide = 1024;

// What a marking operation does to the shapes it reaches.
enum marking_action : int {
  MARK_CLEAR = 0,     // clear the side's mark
  MARK_ONLY = -1,     // set the mark, queue no seed
  MARK_SEED_ONLY = 2, // queue a seed, set no mark
  MARK_AND_SEED = 3,
};

// -- one connection --------------------------------------------------------------------

// Marks and seeds both sides of the connection from -> to of net (wires:
// an optional list of the wires marking may consider instead of the net's).
// True when the maze search should run.  Call after bridge_power_pins
// returned 0; call clear_maze_marks afterwards in every case.
bool mark_maze(term_typ* from, term_typ* to, wire_typ* connection, net_typ* net, link_typ* wires);
// Clears both marks on every shape of every terminal and wire of the net
// (or of the list) and forgets the side boxes and the refused terminals.
void clear_maze_marks(net_typ* net, link_typ* wires);

// Pair marking around one attempt: restricts the ends to the partner
// connection's path (out_from/out_to: the ends of the path found, or
// untouched) and widens the maze window to it.
void collect_partner_path(guide_typ* guide, term_typ** out_from, term_typ** out_to);
void release_partner_path();

// -- lower operations (fanout, interactive routing, pin ordering) ------------------------

void unmark_shape_chain(shape_typ* first);
bool mark_term_shapes(int action, term_typ* term, int side);
void mark_terminal_and_stack(int action, term_typ* term, int side);
void mark_terminal_pair(term_typ* from, term_typ* to);
void mark_connection_side(net_typ* net, term_typ* side_term, int tjunction, int term_only, int side, int action,
                          link_typ* wires, bool pair_mode);
// Marks a wire's shape chain within a length budget; returns the length used.
int32_t mark_wire_shapes(int action, shape_typ* first, int side, int32_t used, int32_t budget);
bool split_shape_for_marking(shape_typ* shape, int32_t used, int32_t unit, int32_t length);
// The quadratic cost of running past the budget: 0 up to it, 2048 at most.
int marking_cost(int32_t used, int32_t budget);
void queue_marking_seed(shape_typ* shape, int side, int cost);
// Launches every queued seed, in the order queued, and empties the queue.
void seed_deferred_probes();
// Whether a terminal must not be a target because a fixed fanout wire
// leaves it (route_to_fanout_only).
bool fat_pin_blocks_target(term_typ* term, bool check_pin_wires);
