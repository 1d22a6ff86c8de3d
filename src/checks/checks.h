// The checker's services that the shape records call: the clearance
// tables, the conflict search and the checker's options.  The clearance
// primitives of the shape-pair tests and the outline tests of square-ended
// shapes are geometry's (geometry/clearance_tests.h, geometry/path_outlines.h)
// and come along with this header.
#pragma once

#include <cstdint>

#include "checks/check_types.h"
#include "geometry/clearance_tests.h"
#include "geometry/path_outlines.h"

struct box_typ;
struct link_typ;
struct net_typ;
struct shape_typ;

// The clearance of two object types on a pair of layers; -1 when the design
// has no table for the pair.
int32_t clearance_table_lookup(int type_a, int type_b, int layer_a, int layer_b);
// The clearance a node keeps on a layer outside its shape's own layer range,
// from the net-pair and node rules; negative when none applies.
int32_t node_layer_clearance(const net_typ* context, const net_typ* net, int kind, int node_class, int layer_a,
                             int layer_b, const shape_typ* shape_a, const shape_typ* shape_b);

// Two diagonally separated shapes keep their spacing on the layer.
bool corner_spacing_ok(const struct net_typ* net, const shape_typ* a, const shape_typ* b, int layer,
                       int32_t clearance);
// The shape comes within the clearance of a shape of another net (or of
// no net) in the "route" index.
bool shape_conflicts(shape_typ* shape);

// Whether region rules do not apply to the owner (a wire or a terminal).
bool region_exempt(const void* owner);

// -- the checker's options ------------------------------------------------------------

// The acute-angle rule is on.
extern bool acute_angle_rule;
// A single object is being checked: no same-net exemption applies.
extern bool check_single_object_mode;
// The checker's ignore option.
extern bool check_ignore_option;

// Whether two shapes come closer than the clearance (or touch): the boxes
// must overlap strictly once a's box is grown by it; square-ended orthogonal
// paths are then compared as rectangles, arc paths as arcs, and the
// shape-pair test decides.
bool shapes_within_clearance(const shape_typ* a, const shape_typ* b, int32_t clearance);

// Whether the two shapes still conflict: both are zoned and a search around
// the first finds the second.
bool shapes_still_conflict(shape_typ* a, shape_typ* b);
// Whether a shape of the net bridges the gap (or overlap) of two shapes on
// the layer.
bool same_net_bridge(const net_typ* net, const shape_typ* a, const shape_typ* b, int layer);
