// Ripping up the wiring of a routed connection before the router routes it
// again: its string of wires through vias and junctions that carry nothing
// else becomes the chain of wires to delete, and one unrouted wire between
// the string's end terminals replaces it.
#pragma once

#include <cstdint>

#include "geometry/box.h"

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// The connection handed to the rip-up and the wire that replaces it.
struct reroute_record {
  wire_typ* connection = nullptr;
  wire_typ* replacement = nullptr;
  // The connection's global path is set aside for the rip-up and dropped:
  // nothing of it is widened, and the replacement routes free of it.
  bool hold_global_path_aside = false;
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
// Whether the route pass's rip-up of the routed wire would stop at each of
// its ends as at a pin or at a fanout via that holds its pin's escape.
// Asked before the rip-up; it moves nothing.  False on a power net whose
// wire ends at a via, where the power rules decide.
bool fanout_via_holds_pass_rip_up(const wire_typ* wire);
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
// Wires and vias of other nets that the shape conflicts with and that may
// be ripped up for it (conflict count at most limit, not fixed; a wire only
// while the caller's wire has not been attempted): vias are listed, and the
// first such wire is listed and ends the search with true.
bool collect_conflict_victims(shape_typ* shape, const wire_typ* caller, int limit, const net_typ* net);
// For each wire of the chain from first, the shapes whose conflict count
// exceeds limit look for victims with their own count as limit, then the
// shapes of its end vias.
void collect_chain_victims(wire_typ* first, int limit);
// Queues for rip-up the live wires of other nets that the chain's shapes
// conflict with.
void rip_up_victims(wire_typ* first);
// The victims listed so far; clear_victims forgets them.
int victim_wire_count();
int victim_via_count();
void clear_victims();
// What the rip-ups did to global corridors over the run: single-layer
// gpaths opened, conflicts found outside every gpath (their connection then
// routes without its path), multi-layer gpaths opened whole, and
// replacements that were given no path for it.
struct global_corridor_counts {
  long long widened = 0;
  long long left = 0;
  long long multi_layer = 0;
  long long connections_off_path = 0;
};
const global_corridor_counts& corridor_widening_counts();
// A connection the pass finds still without wiring from the fifth route
// pass on leaves its global path (the chain is dropped; the net's list
// frees it): true when it did.  Route passes that follow track routes or
// run for pin optimisation keep every path.
bool leave_global_path_when_unrouted(wire_typ* connection);
// Whether open connections route without their global paths now (from the
// fifth route pass on): a connection made then gets no corridor either.
bool open_connections_leave_global_paths();
// The box of the string's end terminals and shapes.
const box_typ& connection_box();
