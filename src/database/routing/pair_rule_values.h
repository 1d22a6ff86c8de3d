// The pair rule values that the measure tool and the checks read, by kind (0 edge_primary_gap, 1 diffpair_line_width,
// 2 neck_down_gap, 3 neck_down_width, 4 edge_coupled_tolerance_plus,
// 5 edge_coupled_tolerance_minus, 8 ignore_gather_length,
// 9 max_uncoupled_length, 10 phase_control, 11 phase_tolerance,
// 12 delay tolerance flag), -1 when not set.
#pragma once

#include <cstdint>

struct net_typ;
struct term_typ;
struct link_typ;
struct wire_typ;

constexpr int kPairRuleKinds = 13;

// The three lookups by kind over the all-layers entries: the wire's
// from-to level, the pcb rule, the net level; -1 when not set.  The from-to
// and net lookups also give the level code the value was found at (-1 when
// not found).
int32_t dp_wire_rule_lookup(const wire_typ* wire, int kind, int* level = nullptr);
int32_t dp_default_rule_lookup(int kind);
int32_t dp_net_rule_lookup(const net_typ* net, int kind, int* level = nullptr);
// The pair line width of a wire: kind 1 when above 0, else the wire's rules.
int32_t dp_pair_line_width(const wire_typ* wire);
// The wires between two pins, oriented from a (a link list of wires).
link_typ* find_oriented_wire(term_typ* a, term_typ* b);
