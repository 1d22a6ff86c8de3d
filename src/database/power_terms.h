// The terminals of a power net that already reach its power plane (they
// need no routing to it), kept per net in its power record, and the islands
// into which the net's terminals fall.
#pragma once

struct link_typ;
struct net_typ;
struct term_typ;

// The terminal reaches the plane: its plane-connected mark is set, or it is
// a METAL terminal without a layer or on a power layer.
bool term_on_flagged_layer(const term_typ* term);
// (Re)builds the net's terminal set; the list of terminals on power layers.
link_typ* build_power_net_record(net_typ* net);
link_typ* power_net_term_list(net_typ* net);
// The terminal that stands for a net with neither plane terminals nor plane.
term_typ* power_net_representative(net_typ* net);
bool power_net_has_no_plane_terms(net_typ* net);
bool power_net_no_layer_terms(net_typ* net);
// Sets the terminal's island number and plane marks: 1 on the plane, -1
// when it cannot connect.
void classify_power_term(term_typ* term);
// Numbers the islands (1 the plane's, then 2 upward); the number of islands.
int count_power_islands(net_typ* net);
