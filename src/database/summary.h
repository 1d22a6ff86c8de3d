// The routing summary: connections, unroutes, vias, junctions, routed and
// unconnected lengths against the Manhattan estimate, per-layer figures, the
// percentage of complete connections, the board area per equivalent IC and
// the count of crossings of straight connections.
#pragma once

#include <cstdio>
#include <vector>

struct net_typ;
struct wire_typ;

// Per-layer figures (lengths in user units).
struct summary_layer_figures {
  int pins = 0;
  int vias = 0;
  int junctions = 0;
  int wires = 0;
  double length = 0.0;
  double horizontal = 0.0;
  double vertical = 0.0;
};

// The design-wide summary, refilled by compute_routing_statistics.  Lengths
// are in the user unit current when it ran.
struct routing_summary {
  int nets = 0;
  int connections = -1;  // -1: not counted yet
  int unroutes = 0;
  int junctions = 0;
  int via_junctions = 0;
  int total_vias = 0;
  double manhattan = 0.0, manhattan_h = 0.0, manhattan_v = 0.0;
  double routed = 0.0, routed_h = 0.0, routed_v = 0.0;
  double unconnected = 0.0, unconnected_h = 0.0, unconnected_v = 0.0;
  double ratio = 0.0;
  double percent_connected = 0.0;
  std::vector<summary_layer_figures> layers;  // index 1 .. layer count
  char time_stamp[32] = {0};
};

routing_summary& route_summary();
// Forgets the connection count, so that the next summary counts afresh (a
// new design, a changed breakup).
void invalidate_connection_count();

void compute_routing_statistics();
// compute_routing_statistics, then count_unrouted.
int compute_summary();
int count_unrouted();
int count_connections();
// The share of connections routed and out of trouble: a routed wire is in
// trouble with a length violation, a conflict, or while the shield service
// says it still waits for a shield.
double percent_connected(int unroutes, int connections);
// The same share kept as the completion that the status block shows.
double compute_completion(int unroutes, int connections);
// The rules' answer whether a routed wire still waits for a shield; none
// until the rules install it.
using wire_shield_wait_fn = bool (*)(const wire_typ* wire);
void set_wire_shield_wait_hook(wire_shield_wait_fn hook);
// The table into the file, or the summary messages when there is none.
int tabulate_routing(FILE* file);
// Unrouted connections, and the routed share of length (1 when nothing at all).
void length_completion(int* unroutes, double* ratio);
bool is_unrouted_connection(const wire_typ* wire);
// One of the unroutes count_unrouted counts: an unrouted connection that is
// no fanout wire.  The unconnections report lists the same ones.
bool is_counted_unroute(const wire_typ* wire);
bool has_unrouted_connection(const net_typ* net);
int count_vias();
void print_area_info(FILE* file, bool trace_density);
int count_crossings();
// The count above, printed as "## Total crossings are N" once (under the
// trace the count prints itself), and returned.
int print_total_crossings();

// The one-line routing summary of the "summary" command (placement: the
// placement figures instead); the test id ends the line when given.
void write_regression_line(FILE* file, bool placement, bool short_form, const char* test_id, const char* suffix);

// Formats and keeps the banner of reports, and the start time of the run.
void router_banner();
const char* router_banner_text();
// The start time of the run (ctime form, without the line end).
const char* run_start_time_text();
// The wiring demand across the design: for each x (and y) step, how many
// straight connections pass strictly between their ends' pads.
void print_demand_histogram(FILE* file);
