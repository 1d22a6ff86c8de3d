// Ripping up the wiring of a routed connection before the router routes it
// again: its string of wires through vias and junctions that carry nothing
// else becomes the chain of wires to delete, and one unrouted wire between
// the string's end terminals replaces it.
#pragma once

#include <cstdint>

#include "geometry/box.h"

struct term_typ;
struct wire_typ;

// The connection handed to the rip-up and the wire that replaces it.
struct reroute_record {
  wire_typ* connection = nullptr;
  wire_typ* replacement = nullptr;
};

// Gathers the connection's string (mode 0: only the connection's own wire
// is taken when the mode is 2) into the chain of wires to delete, each
// absorbed junction marked for deletion, and hands back through the record
// a new wire (state 0, no shapes) between the string's ends.  The three
// counters receive the conflicts, the sum of the shapes' conflict counts
// and of their second counts; with flag, the join test applies and the new
// wire may be turned round.  1 when the connection had no wiring, else the
// conflict indication of its shapes (at most 8).
int prepare_connection_reroute(reroute_record* record, int mode, int* conflicts, int* count_sum, int* second_sum,
                               int flag);
// Puts a ripped-up string back as it was: the replacement leaves its net,
// the string's wires become live again and its junctions lose their
// deletion marks.  For a failed attempt whose old wiring is kept.
void restore_ripped_string(reroute_record* record);
// A dangling end junction of the wire (not fixed, fewer than two wires, not
// protected, a via or junction point) is marked for deletion; 1 when one was.
int mark_dangling_end_junction(wire_typ* wire);
// The cost of ripping up the current chain: the shapes' conflict counts and
// the marked end terminals.
int rip_up_cost();
// Every wire of the chain from first is marked as attempted, set aside
// (state 2) and turned round; its marked junctions are released.
void mark_chain_attempted(wire_typ* first);
// Whether the terminal was met at an end of the string as a via that joins
// more than two wires on one layer.
bool is_t_via(const term_typ* t);
// Whether the new wire is better routed from its far end.
bool route_from_far_end(const wire_typ* replacement, const wire_typ* old_connection);
// The box of the string's end terminals and shapes.
const box_typ& connection_box();
