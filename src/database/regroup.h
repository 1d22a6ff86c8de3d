// Connection regrouping on joined pins: pins that the design declares joined
// (wires of join type MUST_JOIN, STRONG or WEAK) need not each get their own
// connection.  After the breakup of a net with WEAK joins, the open
// connections of such pins are moved: onto the part of a joined structure
// nearest the net's centre, and onto one member of each weak clique.  No
// connection is made or removed here, only their ends move.
#pragma once

struct net_typ;
struct term_typ;

// The fixed-group pass (control "use_gwc" above 0).
void attach_fixed_groups(net_typ* net);
// The weak-clique pass (unless control "use_cwc" is 0); option bit 0 asks
// for the gathering of cliques with two or more open connections.
void merge_weak_clique_connections(net_typ* net, int options);
// Moves every open connection of old to new (the guides keep their ends).
void relocate_guide_old_new(term_typ* old_term, term_typ* new_term);
// Whether the breakup runs the two passes by the named controls.
bool fixed_group_pass_on();
bool weak_clique_pass_on();
