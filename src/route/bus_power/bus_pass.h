// The bus pass: groups of parallel connections wired as shifted copies of
// one searched wire.  Runs as pass kind 3 of the router's schedule.
#pragma once

#include <cstdint>
#include <vector>

struct term_typ;
struct wire_typ;

struct bus_counter_set {
  int attempts = 0;
  int successes = 0;
  int failures = 0;
  int vias = 0;
};
// The counts of the last (or running) bus pass.
extern bus_counter_set bus_counters;

// Pass kind 3: the component pairs, the straight groups, the river
// bundles, then the counts and "infoSuccFail".
void omnibus_pass();

struct place_typ;

// Marks every component's pin box not computed when the placement changed
// since the boxes were last marked.
void invalidate_component_pin_boxes();
// The component's pin box and pin count from its pins' locations, or from
// their pads' boxes with use_shapes; a component without pins gets the
// count 0 and keeps its old box.
void compute_component_pin_box(place_typ* component, bool use_shapes);

// Components of one image side by side: the connections between
// corresponding pins on their facing edges, from the middle of the edge
// outward, each a copy of the last where the pins are as far apart.
void bus_route_image_groups();
// The straight groups, then the river bundles; then, with dynamic virtual
// pins on, every net's pseudo pins are checked and repaired.
void bus_route_straight_and_river();
// Groups of at least four unrouted straight connections of equal length
// that start at the same coordinate; each group is routed from its middle.
void bus_route_straight_groups();
// Near-straight connections that run beside others of their pin row over
// the same span form a bundle (three to a thousand), routed on the row's
// layer of their direction.
void river_route_pass();
// Routes one group along axis 1 (vertical runs) or 2 (horizontal runs).
void bus_route_straight_group(std::vector<wire_typ*> group, int axis);
// The group ordered by the distance of its first ends from their mean
// cross-axis position (x for axis 1, y for axis 2); groups of two or fewer
// keep their order.
std::vector<wire_typ*> bus_order_from_middle(std::vector<wire_typ*> group, int axis);
// Swaps the connection's ends so that the first has the smaller x (axis 1)
// or y (axis 2); ties keep the order.
void orient_connection_along(wire_typ* connection, int axis);
// Whether the wiring of the connection runs from a towards b without a
// step against the main direction (the larger of |dx|, |dy|, dx on ties);
// limit above 0 also refuses more than limit + 1 segments.
bool bus_path_is_monotone(const term_typ* a, const term_typ* b, const wire_typ* wiring, int limit);
// Copies the template wire's shapes shifted by (dx, dy) onto the unrouted
// connection; true when the copy meets both ends, conflicts with nothing
// and was kept.
bool bus_copy_template(const wire_typ* tmpl, int32_t dx, int32_t dy, wire_typ* connection);
