// Connection islands: before the maze is marked for one connection every
// terminal of its net gets the number of the already-connected group it
// belongs to (1 the source side or, on power nets, the power structure;
// 2 the side being connected; -1 neither).  The numbering also bridges an
// unconnected power pin or via to the power structure, reports connections
// whose ends are already joined, and merges stacked terminals.
#pragma once

struct link_typ;
struct net_typ;
struct term_typ;
struct wire_typ;

// Island numbers of the connection being routed.
constexpr int kSourceIsland = 1;
constexpr int kConnectedIsland = 2;
constexpr int kNoIsland = -1;

// What bridge_power_pins decides for a connection.
enum bridge_result { BRIDGE_ROUTE = 0, BRIDGE_SKIP = 1, BRIDGE_SELF_CONNECTED = 2 };

// Numbers the islands of the connection's net (or of the wires of the
// list, when one is given); may exchange the connection's ends so that the
// unconnected end of a power connection becomes the source.
int bridge_power_pins(wire_typ* connection, link_typ* wires);
// Numbers a power net's islands from its power-source terminals; true when
// the connection from -> to is redundant.
bool number_power_islands(net_typ* net, link_typ* wires, term_typ* from, term_typ* to, bool no_plane);
// Every terminal of the net (or of the list) gets island -1.
void reset_islands(net_typ* net, link_typ* wires);
// Gives the terminal's island number to every terminal reachable from it
// over live wires; local is true while a local item list is in use.
void flood_island(term_typ* term, bool local);
// Whether a shape of the terminal meets the box of the running attempt.
bool term_in_attempt_box(const term_typ* term);
// Moves the connection to the representatives of its terminals' stacks and
// prices the other members.
void merge_terminal_stacks(wire_typ* connection);
