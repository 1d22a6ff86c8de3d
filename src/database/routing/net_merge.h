// Replacing strings of wires by one wire: the chain of wires to delete that
// the builders (the T-junction merge, the rip-up of a connection, the
// removal of dangling strings, drawing a found path) fill and
// delete_wire_list consumes, the test whether two wires may be joined, and
// the T-junction operations that split a wire at a terminal and tidy a
// net's topology without moving copper.
#pragma once

#include <cstdint>

struct net_typ;
class ZoneIndex;
struct shape_typ;
struct term_typ;
struct wire_typ;

// -- the chain of wires to delete ----------------------------------------------------------

// The chain is linked through the wires' run links; the builders start it
// with one wire and add wires at its from-end (the new head) or its to-end.
wire_typ* delete_chain_head();
void delete_chain_start(wire_typ* wire);
void delete_chain_prepend(wire_typ* wire);
void delete_chain_append(wire_typ* wire);
// The chain set aside while another connection is ripped up, and put back.
struct delete_chain_state {
  wire_typ* head = nullptr;
  wire_typ* tail = nullptr;
};
delete_chain_state set_delete_chain_aside();
void put_back_delete_chain(const delete_chain_state& kept);
// The deletion mark of a junction that the chain passes through.
void mark_term_for_deletion(term_typ* t);
bool term_marked_for_deletion(const term_typ* t);

// Deletes the wires of the chain that starts with first, then every end
// terminal of them that carries the deletion mark, is no pin, metal
// terminal or SMD pad, is not protected and is no end of keep.
void delete_wire_list(wire_typ* first, const wire_typ* keep);
// Puts the wire at the head of the net's wire list as a wire to be routed
// (state 2), raising the net's wire count (it saturates).
void link_wire_to_net(wire_typ* wire, net_typ* net);
// True when the two wires may not be joined into one run: a loop or an
// unrouted wire, shield kinds that do not go together, different layer and
// attribute bits or protection and selection marks; unless the allowance is
// set also different widths on one layer, different rules of their first
// shapes or different attribute words.
bool wires_differ(const wire_typ* a, const wire_typ* b, int allowance);
// Adds up the conflict counts of the chain's shapes (each made to count as
// fixed) into the two sums, widens the maze window over them and caps the
// conflict indication at 8; an indication of 0 first becomes the conflict
// test of the whole chain.
void tally_shape_conflicts(shape_typ* first, int* conflict, int* count_sum, int* second_sum);
// The indication the tally leaves, from 0, over the shapes from first (0,
// 1 or 8), without marking them or touching the maze window.
int shape_conflict_indication(const shape_typ* first);
// The crossings and clearance violations the check counted on the shapes
// from first (the tally's two sums together), without marking them.
int shape_conflict_total(const shape_typ* first);

// -- T-junctions and net merging -------------------------------------------------------------

// Splits the wire of the shape where the terminal's point projects onto the
// shape's centre line, so that the terminal becomes a junction on the wire.
// With clamp, a projection just beyond the end of a horizontal (vertical)
// shape is clamped to that end.  The second zone index, when given, is kept
// in step with the main one.  1 when the wire was split.
int make_tjunction(shape_typ* shape, term_typ* term, bool clamp, ZoneIndex* second_index);
// The wiring clean-up, a floor above, makes the split through the hook;
// unset, nothing is split (0).
void set_tjunction_maker(int (*make)(shape_typ* shape, term_typ* term, bool clamp, ZoneIndex* second_index));
// Tidies the net's topology: loop wires and stacked duplicate junctions and
// vias go, outside the route passes a stretch that two wires from one
// terminal both lay is laid by one, junctions that no wire uses are deleted
// and chains of wires through two-wire junctions become single wires; then
// every unfixed wire is unspiked (with undo records and zoning when zoned is
// set).
void merge_net_wiring(net_typ* net, bool zoned);
// Joins the two wires at every layerless two-wire junction of the net;
// with copperless, also at every junction point (neither protected nor a
// virtual pin) whose two wires are both still open, since such a point
// only splits one open connection into two.  With only, just the points
// it takes.  The joined connection keeps both pieces' corridors.
void collapse_two_wire_junctions(net_typ* net, bool copperless = false, bool (*only)(const term_typ*) = nullptr);
// The global path that the wire made from the chain of wires to delete keeps.
void dominant_global_path(wire_typ* wire);
// The steps of merge_net_wiring; each returns whether it changed something.
bool remove_degenerate_wires(net_typ* net);
bool merge_redundant_xyz(net_typ* net);
bool merge_redundant_vias(net_typ* net);
void remove_idle_junctions(net_typ* net);
// A new wire made of the start wire and the wires that continue it through
// two-wire junctions, all of which form the chain of wires to delete.
wire_typ* join_wires_through_junctions(wire_typ* start);
// Links shapes after o that lead from o's end to t's start (none when they
// meet; an L when the gap is neither orthogonal nor at 45 degrees) and
// returns the last of them (o when nothing was added).
shape_typ* bridge_shape_chains(shape_typ* o, shape_typ* t);

// The wire-debug print of the clean-up: wires made and deleted are printed.
extern bool cleanup_wire_debug;
