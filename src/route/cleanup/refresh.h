// Rebuilding the routing view of the design after a design, session,
// placement or wires file was read, after an ECO or a placement change: one
// fixed sequence of steps, and the design-wide sweeps beside it.
#pragma once

#include <vector>

struct net_typ;
struct term_typ;
struct wire_typ;

// While set only the nets that carry the changed-net mark take part, and
// the design-wide steps are skipped.
extern bool refresh_partial_mode;

// Runs the refresh; with drop_netless_wires the readers' netless wiring is
// forgotten instead of claimed.
void refresh_routing_data(bool drop_netless_wires);
// The refresh of a design just read: its runs keep the way their copper
// was written, so that the file written from it reads back the same.
void refresh_read_wiring();
// Brings the super wires and the terminal links of every net up to date
// (a net whose super wires still hold is left as it is), so that the
// length report measures the wiring that is there now.
void refresh_nets_for_length_report();
// Reads a wires or routes file into the loaded design as the read command
// does, then rebuilds the routing view over what it read, joined and
// checked as a loaded design's wiring is.  Non-zero when the read failed.
int load_wires_pass(const char* path, int mode);
// The read routes command: the file replaces the wiring, then the routing
// view is rebuilt and checked as after a wires read.  With update only the
// nets the file names are replaced and brought up to date, and only where
// they lie is repainted.  The open nets selected for routing stay selected
// with the wiring read.  Non-zero when the file could not be opened or
// read.
int load_routes_pass(const char* path, int mode, bool update);
// Makes sure the net's virtual pins still stand where its wiring needs them
// (every net's when none is given).
void check_net_pseudo_pins(net_typ* net);
// Hides the open connections that stand for guides, on every net or, while
// a quick read is refreshed, on the nets that read changed; a power net's
// stay.
void hide_guided_connections_all();
// Re-chains a net whose loose virtual pins became tees: its loose pins are
// placed afresh around those that cannot move; a net of a pair group, or
// one already repaired, is left alone.
void repair_virtual_pin_tree(net_typ* net);
// Marks the guides at the net's loose virtual pins for the placement: a
// guide on to another loose pin leads along the chain; of those to settled
// places, the one farthest off reaches the chain's free end and the others
// fixed partners.
void classify_virtual_pin_guides(net_typ* net);
// Turns each tee's group of loose pins into one chain between two settled
// neighbours, moving the unrouted ends that branch off it onto the chain;
// the chain's last guide gets the tree-guide bit.
void rebuild_virtual_pin_chain(const std::vector<term_typ*>& tees);
// The points of the rebuilt chain the pin belongs to, by their place along
// it; none for a pin on no chain.
std::vector<term_typ*> virtual_chain_points(const term_typ* pin);
// After a failed attempt of a connection between two virtual pins of a
// rebuilt chain: the unrouted connections among the chain's points are
// re-pointed so that the chain runs through them by their place along it
// again, the chain's last connection reaching the chain's far end.  The
// connection loses its virtual-link mark.  Answers the chain's first point,
// none when the pins are on no chain.
term_typ* relink_virtual_chain(wire_typ* connection, term_typ* from, term_typ* to);
// At the start of an attempt of a link from a virtual pin placed on a via
// to a point not yet placed: when the point's unrouted links lead to a via
// or pin of more than two wires that the via's copper already reaches,
// that terminal takes the point's place and the link needs no wiring.
// True when the link was settled so; the point's other links to that
// terminal, which now join it to itself, are added to the list (unless
// none is given) for the caller to take away.
bool virtual_pin_step(wire_typ* connection, term_typ* from, term_typ* to, std::vector<wire_typ*>* looped);
// Lets the pass ordering run the repair for each net with the tee mark.
void install_virtual_pin_tree_hook();
// The unrouted connections of every net go.
void drop_unrouted_wires_all_nets();
// Drops the deleted wires from the net's list, keeping the others' order.
void purge_deleted_wires(net_typ* net);
void purge_deleted_wires_all_nets();
// Sets the jog mark of five-segment wires that jog sideways by equal short
// steps between two terminals on one line ("rebus").  The number marked.
int mark_bus_jog_wires();
