// The operations around the breakup of one net: rebuilding the connections
// of every net after a design or wires read, checking that a net's wiring
// has no loops (redundant connections), marking the connections that cannot
// be routed and listing the join types of all wires.
#pragma once

#include <cstdint>

struct net_typ;
struct wire_typ;

// Rebuilds the connections of every net (only changed nets while the
// breakup's changed-only option is on) and reports the connections made.
void build_signal_connections();
// The mismatched wires of one net (removed), after its breakup; then the
// net's record structure is checked (a broken net suspended) by the check
// the wiring clean-up, a floor above, hands over here.
int rebuild_net_connections(net_typ* net);
void set_net_structure_check(int (*check)(const char* label, net_typ* net, int max_subnet));
// Breaks the net up afresh and refreshes its super wires and unroutable marks.
void refresh_net_wiring(net_typ* net);
// Second flag word of a net: its wiring waits to be joined again to its
// terminals; the step that runs before a check does it and clears the mark.
// Stand-in until an edit that leaves wiring unjoined sets it: no operation
// marks a net yet, so the step finds none.
namespace net_flags {
constexpr uint32_t kConnectWiring = 1u << 6;
}  // namespace net_flags
// Reconnects the wiring of every net that carries the connect mark, pass
// after pass while a reconnection leaves a net marked.
void connect_nets_wiring();
void mark_unroutable_wires(net_typ* net);
// Numbers the islands through routed wiring; with remove, redundant
// connections go.  The number of islands.
int number_subnets(net_typ* net, bool remove);
// The number of redundant connections of the net.
int check_net_continuity(net_typ* net);
void remove_redundant(wire_typ* wire);
void print_join_types();
