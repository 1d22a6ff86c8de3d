// The shaping of one escape search: before the maze search of a pin's
// escape the window is clipped to where the fanout rule lets the escape go,
// and temporary keep-outs enter the route zone index so that the search
// itself keeps to the rule's direction and location and leaves the pad
// only by the sides its place allows.  A path the search finds then needs
// no judging against these rules afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/box.h"

struct place_typ;
struct term_typ;

// The bounding box of the shapes of the component's pins; false when it
// has none.
bool pin_extent(const place_typ* component, box_typ* out);

// How far the search keeps a wire's centre line from a keep-out on the
// layer: the layer's wire clearance and half its wire width.
int32_t keep_out_reach(int layer);

// The keep-outs of the search in progress.  Each is a rectangle on the
// given layers owned by one private terminal of no net, so it stops every
// probe and belongs to no connection.
void add_keep_out(const box_typ& box, int zlo, int zhi);
// Takes every keep-out out of the zone index and frees it.
void clear_keep_outs();
// The number of keep-outs standing.
int keep_out_count();

// The direction option: "in" clips the window to the component's pin
// extent, so the escape cannot leave outwards; "out" keeps the escape out
// of the pin extent.  Then the location rules.
void apply_direction_rules(const term_typ* pin, const place_typ* component);
// The location option: "inside" clips the window to the component's
// outline, "outside" keeps the escape out of it.
void apply_location_rules(const term_typ* pin, const place_typ* component);
// Closes the sides of the pad that the exit mask (side_exit bits) does not
// allow: a wall stands just beyond each such side, on the pad's layers.
void apply_side_exit_walls(const term_typ* pin, int exit_mask);

// The layers an escape's via has to reach: first..last (1-based, first no
// greater than last).  A via whose layers hold the first or the last of
// them reaches the range.
struct target_layer_range {
  int first = 0, last = 0;
};
// The layers of the terminals an escape's connection heads for (lo above
// hi when there are none).
struct layer_span {
  int lo = 0, hi = -1;
  bool empty() const { return lo > hi; }
};

// The range the fanout rule's depth word (or its to-layers) asks of the
// pin's escape.  The depth counts layers beyond the pin: "opposite" towards
// the side with more layers, no deeper than the targets lie; "up" towards
// layer 1; "down" towards the last layer; a pad with no depth rule goes to
// the layer next to it (through the layers its escape windows cover when
// its own layers take no routing).  A depth with no way reaches every
// layer.
// With microvias every depth acts as "opposite"; in the nested retry of
// a failed pin (the pad on the board's other side escaped first) a deep
// count is cut so that the two sides' stacks share the layers between them.
target_layer_range choose_target_layers(const term_typ* pin, uint32_t depth, const std::vector<int>& to_layers,
                                        layer_span targets);
// Set while a failed pin and the pad on the other side are escaped again.
extern bool microvia_nested_retry;
// Whether an escape whose search starts on the seeded layers and ends in
// the target range can still lead to the targets.
bool depth_reachable(layer_span seeded, target_layer_range range, layer_span targets);
