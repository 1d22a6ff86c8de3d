// Keeping a net's record structure sound while the routers and the clean-up
// change it: the continuity check that suspends a broken net, its repair,
// and the small net-wide tidy-ups around power sources, deleted wires,
// self-loop wires and shape layers.
#pragma once

struct net_typ;
struct wire_typ;

// Checks that the net's terminals and wires point back to it, that shapes
// point to their owners (a wire shape is given back silently) and that no
// unprotected terminal lies in a subnet below 0 or above max_subnet.  With
// no net the label names it.  0 when sound, skipped, already suspended or a
// power net (whose loops are examined instead); 1 after a structure error,
// the net then suspended ("### Net structure Error: <label>" on the trace).
int verify_net_continuity(const char* label, net_typ* net, int max_subnet);
// Takes the net out of routing: every live wire gets the mark 2.
void suspend_net(net_typ* net, bool say);
// Throws away what does not belong (terminals and wires of other nets,
// wires with missing or foreign ends), gives every locked guide the wiring
// that joins its ends (a shapeless wire of its own when none is left, a
// wire closing a loop with it going), deletes redundant wires and breaks
// the net into connections again, un-suspending it.  The option form uses
// the breakup option of bus routing.
void repair_net(net_typ* net, bool say);
void repair_net_option(net_typ* net, bool say);
void repair_power_net(net_typ* net, bool say);
// Unlinks the wire (previous: the wire before it in the net's list, or
// none) and destroys it.
void drop_deleted_wire(net_typ* net, wire_typ* previous, wire_typ* wire);
// On a power net, removes the wires between two power sources; on every
// net, drops the deleted wires.  *open gets the unprotected shapeless wires.
void clean_power_wires(net_typ* net, int* open);
// Deletes junction points and vias that no wire needs any more.  When an
// open connection went with one on a power net, its connections are made
// again.
void remove_unneeded_pseudo_terms(net_typ* net);
// Every live wire gets the mark 0 and the net is broken up again.
void reset_net_wire_marks(net_typ* net);
// Removes the shapeless unprotected self-loop wires of the net.
void remove_power_loop_wires(net_typ* net);
void remove_all_power_loop_wires();
// Makes every wire shape single-layer; 0 when nothing was wrong.
int fix_wire_shape_layers(net_typ* net);
// True (and the net needs no routing) when a net of at most one pin has
// all its terminals in one connected group.
bool net_is_single_group(net_typ* net);
// Clears the protected flag of the net's junction points that are no
// virtual pins.
void clear_pseudo_term_marks(net_typ* net);
// Gives the plain wires of the net that hang on one of its shield loops
// (from a loop end on through junctions and vias that join them alone) the
// stub kind, so that a refresh keeps a shield's stubs apart from the net's
// own wiring.
void mark_shield_stub_wires(net_typ* net);
