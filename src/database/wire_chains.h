// Walks over one net's wiring through vias and point terminals: where a
// chain of wires from a terminal ends, the islands of terminals that the
// wiring joins, and the tie-down wires that join a shield's loop wires to
// the rest of their net.  All of them use the terminal's number field as
// visit mark and leave it changed.
#pragma once

struct net_typ;
struct term_typ;
struct wire_typ;

// Where the chain of wires from t leads: the far pin, or t itself when the
// wiring branches, loops or stops early (loop, when given, tells a loop).
term_typ* trace_chain_end(term_typ* t, term_typ* from, bool follow_loop_wires, bool* loop, bool stop_at_fixed,
                          bool stop_at_branch);
// trace_chain_end from t after clearing the net's numbers; t itself when a
// loop was met.
term_typ* find_chain_end(term_typ* t, bool stop_at_fixed, bool stop_at_branch, term_typ* from);
// Numbers the islands of the net's terminals from 1 (the plane island of a
// power net is 1); routed wires join, and fixed unrouted ones when asked.
void number_wired_islands(net_typ* net, bool rebuild, bool follow_fixed_guides);
// Draws each terminal's island number at its position (a debugging aid).
void draw_island_numbers(net_typ* net);

// The tie-down mark of a wire (path-marks bit 5).
bool has_tie_down_mark(const wire_typ* wire);
void clear_tie_down_marks(net_typ* net);
// Marks every wire of the wire's shield list.
void set_tie_down_marks(wire_typ* wire);
void set_tie_down_mark(wire_typ* wire);
// Marks the tie-down wires from the ends of every marked loop wire of the net.
void mark_shield_tie_downs(net_typ* net, bool rebuild);
void mark_tie_downs_from(term_typ* t);
void recurse_mark_to_stop(term_typ* t, term_typ* from, term_typ* stop);
