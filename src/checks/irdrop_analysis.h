// The IR drop of a net's wiring: the net turned into a resistive network
// (wires as resistors, driver pins tied to one source node, load pins
// drawing their "current"), solved for the drop at every load pin and
// compared with the net's IR-drop rule.
#pragma once

#include <cstdint>
#include <cstdio>

class irdrop_network;
struct net_typ;
struct term_typ;

// Modes of irdrop_analyze_net.
enum irdrop_mode { IRDROP_COMPUTE = 0, IRDROP_REPORT = 1, IRDROP_SIZING = 2 };

// The resistive network of a net: its wires as resistors, its load pins
// drawing current, its driver pins as sources, its vias and the wire ends
// off their pins as further resistors.
struct net_network_options {
  int mode = IRDROP_COMPUTE;
  // The parasitics file's network: wires carry their capacitance, length,
  // width and delay; the ends on pins are named by the pins; every load of
  // a board draws current; pins and ports are attached to their nodes.
  bool parasitics = false;
  // False when the caller has put in the wiring (from estimates).
  bool wires = true;
};
struct net_network_result {
  int sources = 0, loads = 0;
  bool incomplete = false;  // a connection is not routed
};
net_network_result build_net_network(net_typ* net, irdrop_network& network, const net_network_options& options);

// 1 when the network was built with a source and a load and solved, else 0.
// worst receives the largest drop at a terminal that is not a driver, in
// counts of the voltage resolution.  max and min are in the same counts,
// negative when unset; in IRDROP_REPORT mode the net's lines go to report.
int irdrop_analyze_net(FILE* report, net_typ* net, int32_t* worst, int32_t max, int32_t min, int mode);
// The net's IR-drop limits in counts of the voltage resolution (negative
// when unset); false when the net has no IR-drop rule with a bounded limit.
// written, when given, tells whether the net was given an IR-drop rule at
// all: one whose limits are unbounded (typed so, or too large for the
// stored counts) has no limit to size or check against, but the report
// still lists its drops.
bool irdrop_rule_of_net(const net_typ* net, int32_t* max, int32_t* min, bool* written = nullptr);
// Whether the net has an IR-drop rule that its worst drop breaks; with
// mark, the net's routed wires get or lose the length-error mark.
bool irdrop_check_net(net_typ* net, bool mark);
void irdrop_check_all_nets();
void mark_net_wires_lenerr(net_typ* net, bool on);
// Ohms between a wire end at (x, y) on the layer and the terminal's point.
double irdrop_pin_resistance(const term_typ* term, int32_t x, int32_t y, int layer);
// The largest drop found at the terminal by the last analysis of its net,
// in the user's voltage unit (0 when none).
double irdrop_pin_drop(const term_typ* term);
// Forgets every pin drop (a new design).
void irdrop_clear_pin_drops();
// The resistance per database unit that the sizing mode gives every wire.
double irdrop_current_factor();
void irdrop_set_current_factor(double ohms_per_unit);

// Wire sizing for IR drop.  A net's factor is the resistance per database
// unit its wires may have; the rule compilation widens the net's wires to
// meet it (rules/irdrop_sizing.h).
// Stores the factor as the net's and as the current one.
void irdrop_set_factor(net_typ* net, double ohms_per_unit);
// The factor of the widths the net's first usable wire compiles to.
void irdrop_initial_factor(net_typ* net);
// The initial factor, lowered by the ratio of the maximum to the worst drop
// (with a margin) when the net breaks its maximum.
void irdrop_size_net(net_typ* net, int32_t max, int32_t min);
// Sizes every net with an IR-drop rule; the others lose their factor.
void irdrop_size_all_nets();
// Whether any net has an IR-drop rule: the route passes then size wires.
bool irdrop_sizing_wanted();
// After a route pass: sizes the nets and resizes their routed wires that are
// not fixed (only the selected nets when any is selected).  True when a wire
// changed.
bool irdrop_widen_in_pass();
