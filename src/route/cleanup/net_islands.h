// A net's terminals and wires read from a file often fall into islands
// (groups joined by wires) although their copper touches.  The islands are
// joined by geometry, least invasive means first: crossing wires meet at a
// new junction, touching terminals are bridged, a junction point on a pad
// becomes the pad.  Bridges are protected connections without shapes that
// the next round drops and makes again.
#pragma once

struct net_typ;
struct term_typ;
struct wire_typ;

// Every net not marked skipped (in the partial refresh also a skipped net
// that changed) that has more than one island.
void join_net_islands();
// Each protected wire of the net that crosses another wire of the net on a
// layer: both are split at a new junction point at the crossing.
void join_crossing_wires(net_typ* net);
// Terminals whose copper touches a terminal of the net in another island
// are bridged to it; a netless conductor touching it joins the net.  The
// islands left.
int bridge_terms(net_typ* net, int islands);
// Junction points lying on the copper of a terminal of the net in another
// island give their wires to that terminal and go.  The number merged.
int get_contact(net_typ* net);
// Wires of the net whose copper runs over a terminal of another island
// are joined to it: a lone junction point at their end on its copper moves
// onto the terminal, else the wire is split there.  The islands left.
// Settling after a pass, a junction point at the end of a wire whose
// copper only covers the terminal moves onto it too where the point's own
// copper lies on the terminal's; otherwise, and always on a read, such a
// wire is bridged to the terminal.
int attach_short(net_typ* net, int islands, bool settling = false);
// Routed wires of the net whose copper touches on a layer they share, in
// different islands, are bridged end to end.  The islands left.
int bridge_touching_wires(net_typ* net, int islands);
// After a pass: wires laid over a pad of their net that they do not end on
// are joined to it as attach_short joins them, and each open connection
// whose ends the wiring now joins goes.  The number of connections gone.
// Poured nets are settled only when asked, where the passes of a command
// end: settled between passes, their freed connections let the next pass
// lay the other nets differently.
int settle_covered_connections(bool poured_nets);
// Where the passes of a command end: a via of a net whose round pad a
// routed wire of another island of the net covers, without the wire ending
// on it, is tied to that wire by a piece from the wire's nearest point to
// the via's centre, so that the connections count joined what the editor
// reads as one copper.  The number of vias tied.
int tie_vias_under_wires();
// The bridge from a to b in the net: protected and marked as a bridge.
wire_typ* add_bridge_wire(term_typ* a, term_typ* b, net_typ* net);
// The bridges made by the last joining go (in the partial mode only those
// of changed nets).
void drop_bridge_connections(bool partial);
void drop_net_bridge_connections(net_typ* net);
// The number of islands that the live wires of the net make of its
// terminals.
int count_wire_islands(net_typ* net);
