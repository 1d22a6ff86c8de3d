// Removing wiring and what hangs on it: the guides' paths through a removed
// wire, terminals left without wires, vias left with wires of one layer, the
// shield wires around a shielded wire, whole runs replaced by one unrouted
// connection, and the redundant loops of a net's wiring.
#pragma once

struct net_typ;
struct term_typ;
struct wire_typ;

// The removal mark of a terminal's kind word.
constexpr unsigned kTermRemovalMark = 1u << 15;

// Takes the wire out of its shield relation (an inner wire loses its shield).
void check_wire_shield(wire_typ* wire);
// delete_wire_shield (inner wire) is declared with the wire record.

// Releases the wire's shapes (mode 1 without unzoning, 2 with, others keep
// them) and notes the change on its net.
void detach_wire(wire_typ* wire, int shape_mode);
// detach_wire, then the state deleted and the selection cleared; the guides
// that held it lose their paths.
void unlink_wire_from_guides(wire_typ* wire, int shape_mode);
// unlink_wire_from_guides, and its end terminals go when nothing needs them.
void remove_wire_and_orphans(wire_typ* wire, int shape_mode);
void remove_orphan_term(term_typ* t, wire_typ* wire);
// The same inside an undoable command: a routed wire and the bare ends it
// leaves (pseudo points and unfixed vias) go with their undo records, so
// that "undo" brings them back; otherwise as remove_wire_and_orphans.
void remove_wire_and_orphans_undoable(wire_typ* wire);
// Removes the net's tie-down wires (not fixed, not loop wires).
void remove_shield_pieces(net_typ* net);
void delete_shield_wire(wire_typ* wire, bool full);
// Replaces the run through the wire by one unrouted connection between the
// run's ends; with delete_marked the terminals inside the run go.
void unroute_run(wire_typ* wire, bool delete_marked);
// A via whose wires all lie on one layer becomes a point on that layer.
void reduce_lone_via(term_typ* t);
// Deletes the run, keeping the junction terminals that still have wires.
void save_wrongly_deleted_term(wire_typ* run);
// Removes the chains of wires that close loops of the net's wiring, keeping
// the cheapest chains that join its islands.
void remove_redundant_loops(net_typ* net, bool keep_routed, bool flag);
