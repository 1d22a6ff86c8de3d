// The routing control block: the design-wide switches and costs of the
// router that the design file's control options and the set command give,
// and the reader of an "on" or "off" value that those readers share.
#pragma once

#include <cstdint>

// The cost that forbids a move.
constexpr int kForbidCost = 2048;

struct routing_controls {
  // Costs of routing off the wire grid and on diagonals; -1 while the
  // router's own default stands.
  int off_grid_cost = -1;
  int diagonal_cost = -1;
  bool diagonals_forbidden = false;
  bool route_to_fanout_only = true;
  bool trim_extensions = true;
  // Wire ends that overhang a narrower pad or wire are shrunk after a width
  // change (and after each routing attempt in IC designs); plain vias count
  // as pads for the trimming, and a wire end short of a via pad's far edge is
  // extended to it.
  bool shrink_wire = true;
  bool shrink_wire_for_via = false;
  bool extend_wire_for_via = true;
  bool reroute_order_viols = false;
  bool restrictive_order_viols = false;
  bool roundoff_rotation = false;
  bool average_pair_length = true;
  // In counts of the design's resistance resolution.
  int32_t default_via_resistance = 0;
  int match_tolerance_adjustment = 0;
  // Keepouts are cut by placement when components move.
  bool cut_keepout = true;
};
extern routing_controls route_controls;

// Back to the defaults (a new design); IC designs do not route to fanouts only.
void reset_routing_controls();

// Reads "on" (1) or "off" (0) into *out; any other word reports
// unrecognizedToken with the name and fails.  With require_close the ")"
// after the value is read too.  0 on success.
int parse_on_off(const char* name, bool require_close, int* out);
