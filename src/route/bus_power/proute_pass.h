// The power-route pass: one run of the power router framed by the router's
// pass schedule, its running counters, the wires it makes in the net being
// routed, and the record of the nets it routed.
#pragma once

struct link_typ;
struct net_list_typ;
struct wire_typ;

struct proute_counter_set {
  int attempts = 0;
  int successes = 0;
  int failures = 0;
  int vias = 0;
  int crossings = 0;
  int clearances = 0;
  int crosstalk = 0;
  int length_violations = 0;
};
extern proute_counter_set proute_counters;

// The wire that the connection routines last made or found.
extern wire_typ* proute_current_wire;
// The wires made or reused in the net being routed (wire_typ items).
extern link_typ* proute_made_wires;
// Every net a power-route pass routed that may still have failures.
extern net_list_typ* proute_routed_nets;

// Pass kind 34 of the router.
void proute_pass();
// Completes the connections the kind left with the router's route passes.
int proute_complete_with_router();
// One made connection: an attempt and a success.
void proute_count_success();
// Every 101st call (counted in *count, which runs from 0) publishes the
// counters, rewrites the status file and lets pending input through.
void proute_refresh_status(int* count);
// Whether a routed net still has an unrouted connection; with test_only
// false the failures are drawn (only while the pass shows them).
bool proute_has_failures(bool test_only);
// Adds the wire to the made list once.
void proute_add_made_wire(wire_typ* wire);
// The stop request of the router is set.
bool proute_stopped();
// A new design: every net, wire and shape of the last design that the
// power router kept (routed nets, made wires, stripe history, trunk lists,
// the command's nets and cells) is let go, and the counters start again.
void forget_power_route_state();
