// Deleting the wiring that is in conflict (whole runs, or only the
// offending segments), worst offender first, and the net-level steps that
// remove unreached terminals and rebuild connections.
#pragma once

struct net_typ;
struct shape_typ;
struct wire_typ;

// Set by the wires-file load pass around its refresh: tidy_all_nets then
// keeps the terminals no wire reaches.
extern bool refresh_skip_unreached;

// After "Delete Conflict Wires?" is answered yes, deletes the runs still in
// conflict (with include_fast also fast wires), heaviest first; shield
// runs in a second round.  True when something was deleted.
bool delete_conflict_wires(bool include_fast);
// After "Delete Conflict Wire Segments?" is answered yes, cuts the
// conflicting segments out of the runs in conflict.  True when one was cut.
bool delete_conflict_segments();
// Cuts the conflicting segments out of the wire (a plain routed signal wire
// only); the number cut.
int remove_conflict_segments(wire_typ* wire);
// Cuts the shape out of its wire: the parts before and after stay as
// routed wires joined by an unrouted connection across the gap.
void del_seg(shape_typ* shape);
// Deletes the net's terminals that no live wire reaches (not pins, metal
// terminals, SMD pads, virtual pins or fixed vias).  The number deleted.
int remove_unreached_terms(net_typ* net);
// remove_unreached_terms and merge_net_wiring for every net.
void tidy_all_nets();
// Deletes the net's shapeless wiring at every terminal that only shapeless
// wires reach, with the terminal.
void drop_shapeless_net_wiring(net_typ* net);
// Drops the shapeless wires and unreached terminals of the net.
void reconstruct_net_connections(net_typ* net);
