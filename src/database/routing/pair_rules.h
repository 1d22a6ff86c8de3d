// Differential-pair queries that the geometry kernel makes.  The pair
// router grows here; until pair rules exist the queries answer nothing.
#pragma once

#include <cstdint>

struct wire_typ;

// Whether pair geometry snaps to the wire grid.
extern bool dp_snap_to_grid_on;
// A pair-rule parameter (0 .. 12) of the wire on a layer number (-1 the
// wire's own layer) from a source: -1 resolved (wire, net, layer, pcb), 0
// pcb, 1 layer, 5 net, 10 wire, with the winning level; -1 when not set,
// for no wire and for a wire of the placeholder pair net.
int32_t dp_wire_query(const wire_typ* wire, int layer, int param, int source, int* level = nullptr);
// The answer of the pair-rule table: wire (or, without one, net) and a
// layer key (0-based layer, -1 none, -2 all-layers entries only).
struct net_typ;
using pair_rule_hook_fn = int32_t (*)(const wire_typ* wire, const net_typ* net, int param, int source, int key,
                                      int* level);
void set_pair_rule_hook(pair_rule_hook_fn hook);
// The table's answer for a source with a layer key, and through level the
// level it was found at; -1 (both) without the table.
int32_t pair_rule_source_value(const wire_typ* wire, const net_typ* net, int param, int source, int key,
                               int* level = nullptr);
// True when the guides of both wires share one pair record.
bool dp_same_pair_id(const wire_typ* a, const wire_typ* b);
// The two distances of a pair of wires on a layer: the result is the pair's
// whole width, its members side by side at the pair's gap, and q is set to
// that gap.  Both 0 until the router's pitch service is installed.
int32_t pair_distance_query(int32_t* q, wire_typ* a, wire_typ* b, int layer);
// The router's pitch service: the whole width of the members on a layer
// number, the gap through gap.
using pair_distance_hook_fn = int32_t (*)(int32_t* gap, wire_typ* const* wires, int n, int layer);
void set_pair_distance_hook(pair_distance_hook_fn hook);

struct guide_typ;
struct link_typ;
struct net_typ;

// The pair record of a guide: the guides that are routed as one pair.
struct dp_pair_typ {
  link_typ* guides = nullptr;  // guide_typ items
  int member_count = 0;
  // The gap for all layers (-1 unset) and the per-layer gaps (index 1 to
  // the layer count; none until a layer gap is given).
  int32_t default_gap = -1;
  int32_t* layer_gaps = nullptr;
};
// Makes the guides one pair (a new record shared by all of them).
dp_pair_typ* dp_make_pair(guide_typ* const* guides, int count);
// Destroys the guide's pair record: every member forgets it.
void dp_destroy_guide_pair(guide_typ* guide);
// Whether the net's pair is active: the net carries a pair topology.
bool dp_net_pair_active(const net_typ* net);
// The pair router's placeholder net; none until the pair router makes it.
extern net_typ* dp_placeholder_net;
// The pair router's current pair-wire array.
extern wire_typ** dp_pair_wire_array;
extern int dp_pair_wire_count;
bool is_dummy_pair_net(const net_typ* net);
// The pair breakup of a net whose group plans its connections: the number
// of connections it made (0 when the net's own breakup must run) and,
// through addition, what the pair added beyond them.  keep_same_order asks
// only for the wires of the connections planned before.  The planning lives
// with the pair groups, which register it.
using pair_breakup_hook_fn = int (*)(net_typ* net, bool keep_same_order);
void set_pair_breakup_hook(pair_breakup_hook_fn hook);
int dp_pair_breakup(net_typ* net, bool keep_same_order, int* addition);
