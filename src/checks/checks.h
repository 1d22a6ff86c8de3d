// The checker's same-net bridge test.  The clearance primitives of the
// shape-pair tests and the outline tests of square-ended shapes are
// geometry's (geometry/clearance_tests.h, geometry/path_outlines.h) and come
// along with this header.  What the shape records ask of the checker stands
// with the design: the clearance test of two shapes
// (database/shapes/shape_clearance.h), the layer-pair clearances
// (database/layer_pair_clearance.h), the touch search and the region rules'
// exemptions (database/check_services.h), and the checker's options
// (database/check_settings.h).
#pragma once

#include <cstdint>

#include "checks/check_types.h"
#include "geometry/clearance_tests.h"
#include "geometry/path_outlines.h"

struct box_typ;
struct link_typ;
struct net_typ;
struct shape_typ;

// Whether a shape of the net bridges the gap (or overlap) of two shapes on
// the layer.
bool same_net_bridge(const net_typ* net, const shape_typ* a, const shape_typ* b, int layer);
