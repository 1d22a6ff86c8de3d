// What a straight probe of the maze search may still use when it meets a
// shape running at 45 degrees: the shape's own clearance band, not the
// squares the orthogonal search covers the band with.
#pragma once

#include <cstdint>

struct box_typ;
struct probe_typ;
struct shape_typ;

// A path running at 45 degrees whose extent is square: the only kind whose
// clearance band the entries below measure.
bool usable_diagonal(const shape_typ* s);

// A straight rectangle probe meets the 45-degree shape s, whose extent
// grown by `clearance` is `area`; `clearance` is the distance the probe's
// centre line keeps from the shape's edge.  Within the area only the
// shape's band blocks: a probe that misses the band there passes (answer
// 1); one that
// starts short of the band is cut back to one unit before the band's
// nearest point over its cross extent and that side is closed (answer 1).
// Answer 0 leaves the probe to the caller (it starts beside the band, is
// no rectangle, or the shape is no usable diagonal: then, with the
// router's trace on, "## OOPS, bad diagonal" and the shape are written).
int diagonal_along_shape(const shape_typ* s, probe_typ* p, const box_typ& area, int32_t clearance);
