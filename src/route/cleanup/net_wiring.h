// Net-level tidying that the topology code asks of the wiring clean-up:
// pruning retired wires, removing terminals that no wire needs any more and
// the continuity check of a net's links.
#pragma once

#include <cstdint>
#include <functional>

struct net_typ;
struct term_typ;
struct wire_typ;

// Takes the wires that DROP picks (asked of every wire of the net, in list
// order) out of the net's list and retires them: the guide paths that held
// one go stale, and the wires are freed with their shapes.  The number taken.
int drop_net_wires(net_typ* net, const std::function<bool(wire_typ*)>& drop);

// Takes the retired (DELETED) wires out of the net's list and frees them; on
// a power net also the open connections between two plane terminals.  The
// number of open connections left (live, unrouted, not fixed connections).
int prune_net_wires(net_typ* net);
// Removes the terminals that no live wire touches and that are not pins, SMD
// pads, metal terminals or virtual pins; a fixed via stays.  The number removed.
int remove_dangling_terms(net_typ* net);
// A METAL terminal of a component with the conductor flag.
bool is_conductor_metal(const term_typ* t);
// Rebuilds the net's terminal links and, with the trace on, checks that they
// and the wires agree (under the label).
void verify_net_continuity(const char* label, net_typ* net, int flag);
// Looks at a via after the wiring around it changed: a via that no live wire
// uses any more goes (unless fixed), one whose wires all lie on one layer is
// reduced to that layer.  1 when the via stays, 0 when it went.  The
// strictness and stub flag select finer checks of the router's clean-up and
// are not used here yet.
int check_via_usage(term_typ* via, int strictness, int stub_flag);

// The clean-up's counts that the whole-design check adds: the length and
// stub rule violations, the weak connections and the short mask edges.
int length_stub_check();
int report_weak_connections(bool flag);
int mask_edge_length_check(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
