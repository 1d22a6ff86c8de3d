// Selection by other criteria than net and component names: routing layers,
// the wires on a layer, via types, net classes, groups and group sets,
// bundles and balanced pairs, nets with length rules or length errors,
// shielded nets and their tie-downs, polygon wires and IO ports, and
// unrouted connections filtered by angle, length and position.  Every form
// takes the select mode (0 select, 1 unselect, 2 toggle).
#pragma once

#include <cstdint>

struct dp_group_typ;
struct layer_typ;
struct net_class_typ;
struct net_typ;
struct term_typ;

// Whether a layer is selected for routing (layers start selected).
bool layer_selected_for_routing(const layer_typ* layer);
// Whether a via type may be used (via types start usable).
bool via_usable(const term_typ* via);
void set_via_usable(term_typ* via, bool usable);

// Mode 0 selects, any other unselects.
int select_layers(const char* pattern, int mode, bool all);
int select_layer_wires(const char* pattern, int mode);
// 1 when no via matches.
int select_vias(const char* pattern, int mode, bool all);
int select_class(net_class_typ* net_class, const char* pattern, int mode);
int select_group_sets(const char* name, int mode, bool all);
int select_groups(const char* name, int mode, bool all);
// 1 when a wire was touched.
int select_bundle(dp_group_typ* bundle, const char* name, int mode, bool by_name);
int select_all_bundles(int mode);
int select_balanced_pairs(int mode);
int select_length_rule_nets(int mode);
int select_length_error_nets(int mode);
// Whether the net's rules ask for its wires to be shielded: a shielding
// level above 1 in its own rule, or in its class rule when its own rule
// sets none.
bool net_asks_for_shield(const net_typ* net);
int select_shield_nets(int mode);
// Switches: shield wires, unrouted tie-downs, routed tie-downs and
// direct-connect vias.  The number of wires and vias selected.
int select_shield_tie_downs(const char* net_name, int mode, bool shields, bool unrouted, bool routed);
// which: 1 polygon wires that are no IO ports, 2 IO ports, 3 both.  With
// an area (xlo, ylo, xhi, yhi) only the terminals whose box meets it; the
// number of terminals handled.
int select_port_terminals(int mode, int which, const int32_t* area = nullptr);

// The filters of unrouted connections; a filter is off at its default.
struct unroute_filters {
  int degree_lo = -1, degree_hi = -1;
  double length_min = -1, length_max = -1;
  int32_t area[4] = {INT32_MAX, 0, 0, 0};
  int32_t cross[4] = {INT32_MAX, 0, 0, 0};
};
int select_filtered_unroutes(int mode, const unroute_filters& filters);
// The filter tests alone: whether the connection from (x1, y1) to (x2, y2)
// passes.
bool unroute_passes(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const unroute_filters& filters);
