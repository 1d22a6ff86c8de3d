// The router's debug traces: the command "debug" chooses a range of routing
// passes, a set of nets and whether the maze search's probes are traced;
// while a chosen pass runs the router writes one trace file per pass
// ("file%03d.pass%02d") with the wires of the nets and, on request, the
// probes.  The trace operations look only at the trace record: a record set
// in the engineering mode goes on tracing when the mode is left.
#pragma once

#include <cstdio>

struct link_typ;
struct net_typ;
struct shape_typ;
struct wire_typ;

struct router_trace_record {
  int first_pass = -1;
  int last_pass = -1;  // -1: no upper limit
  FILE* file = nullptr;
  link_typ* nets = nullptr;  // in the order chosen; a net chosen twice stands twice
  int probes = -1;           // 1 on, 0 off, -1 unset
  bool enabled = false;
  int counter = 0;  // trace files begun, also those that failed to open
};
const router_trace_record& router_trace_state();

// The handler of "debug".
int debug_command(const char* word);

// Back to the state at load (a set-up of its own runs before the start-up).
void reset_router_trace();
// Gives the net list back and closes an open trace file (at exit).
void close_router_trace();
bool trace_enabled();
bool trace_pass_selected(int pass);
bool trace_add_net(net_typ* net);
// Adds the nets whose names match (wildcards allowed); false, after the
// message, when none matches or an add failed.
bool trace_add_nets_by_pattern(const char* name);
void trace_free_nets();
bool trace_switch_off();

// The router's calls; each does nothing unless the record is enabled and,
// all but the first, a trace file is open.
bool trace_start_pass(int pass);
bool trace_end_pass();
bool trace_line(const char* text);
bool trace_selected_nets(const char* text);
bool trace_all_nets(const char* text);
bool trace_net(const net_typ* net, const char* text);
bool trace_wire(const wire_typ* wire, const char* text);
bool trace_probe(const shape_typ* probe, const char* text);
bool trace_cost_buckets(const char* text);
bool trace_target_backtrace(const char* text);
