// The callbacks of the capacitance constraint kind ("Capacitance", short
// "Cap"): the value of a routed or unrouted connection, sums over pin pairs,
// capacitance limits turned into length limits per layer, the per-layer
// factor, and the checks of the capacitance records of wires, pin pairs,
// nets and groups.  Values come from the parasitic model of the rules.
#pragma once

#include <cstdint>
#include <cstdio>

struct guide_group_typ;
struct guide_typ;
struct link_typ;
struct net_typ;
struct wire_typ;

// The marker values: no value, and no limit.
constexpr int32_t kNoCapacitance = -2147483647 - 1;
constexpr int32_t kNoCapacitanceLimit = 2147483647;

// Set by every callback that could not obtain a value for some layer.
bool capacitance_failure();
void capacitance_failure_clear();
void capacitance_failure_set();

double capacitance_of_wire(const wire_typ* connection);
double capacitance_of_wire_scaled(const wire_typ* connection);
double capacitance_of_connection(wire_typ* connection);
// A pin pair is the guide between its two terminals.
double capacitance_of_pin_pair(const guide_typ* pair);
double capacitance_sum_list(const link_typ* pairs);
// The sum over the nodes' pin pairs (a node without one ends the walk),
// 2,147,483,646 at most.
int32_t capacitance_sum_pairs(const link_typ* nodes);
// Low and high capacitance limits of the owner (a net, class or group rule
// record, by kind) as lengths in user units; false, with both lengths the
// no-value marker, unless both limits are given and every layer converts.
bool capacitance_limits_to_lengths(int owner_kind, const void* owner, int32_t low, int32_t high, int32_t* low_length,
                                   int32_t* high_length);
int32_t capacitance_zero();

int capacitance_check_wire(wire_typ* wire, FILE* report, void* unused, int a, int b);
int capacitance_check_pin_pair(guide_typ* pair, FILE* report, void* unused, int a, int b);
int capacitance_check_net(net_typ* net, FILE* report, void* unused, int a, int b);
int capacitance_check_all_wires(wire_typ* wire, FILE* report, void* unused, int a, int b);
int capacitance_check_all_pin_pairs(guide_typ* pair, FILE* report, void* unused, int a, int b);
int capacitance_check_all_nets(net_typ* net, FILE* report, void* unused, int a, int b);
int capacitance_check_all_groups(guide_group_typ* group, FILE* report, void* unused, int a, int b);
