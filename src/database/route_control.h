// The route-control record: the switches and values of the current routing
// that the maze search reads, and the routing limits of the connection being
// attempted.  The rule compiler fills them; until it does they keep the
// values below, which are those of a design without routing rules.
#pragma once

#include <cstdint>

struct route_control_typ {
  bool noise_checking = false;
  bool diagonal_routing = false;
  // The probe check of every queued probe is not made (log level 2 and up).
  bool suppress_probe_check = false;
  int repulse = 0;
  bool suppress_repulse = false;
  // A minimum length applies to the connection (length-driven routing).
  bool min_length_bit = false;
  int32_t min_length = 0;
  bool elongation = false;
  int32_t elongation_step = 0;
  // Positive: layers are priced by their distance from this value.
  int32_t preferred_layer_value = 0;
  // The eight "tromthin" limits; a negative limit is not defined.
  int32_t tromthin[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  // Seeding along every wire used as an end, and along the wire's direction.
  bool stub_seeding = false;
  bool wire_direction_seeding = false;
  // Defaults for layers that give no factor of their own.
  double wrong_way_factor = 0.0;
  double diagonal_factor = 0.0;
  // Diagonal routing mode of the pass (0 to 3) and the slant permissions.
  int route_diagonal = 0;
  bool positive_diagonal_allowed = false;
  bool negative_diagonal_allowed = false;
  // Rule regions change layer values at a point.
  bool region_rules = false;
  // Half of a wire's length shortage (rounded up), set by the stretch run
  // for its attempt and cleared after it; 0 when no stretch runs.
  int32_t stretch_length = 0;
};
extern route_control_typ route_control;

// The routing limits of the connection being attempted, each -1 when unset:
// the fence margin ("limit outside", "limit_fence"), the margin around a
// global path ("limit gpath_outside"), the inner fence ("limit inside"), the
// longest wrong-way run and the most bends.
struct wire_route_limits {
  int32_t outside = -1;
  int32_t gpath_outside = -1;
  int32_t inside = -1;
  int32_t limit_way = -1;
  int32_t limit_bends = -1;
  // The most wires and vias a probe chain may jump ("limit crossing").
  int32_t limit_crossing = -1;
  // The most vias of a connection ("limit vias").
  int32_t limit_vias = -1;
};
extern wire_route_limits current_wire_limits;

