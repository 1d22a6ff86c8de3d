// What the checker asks of the maze search: which objects it may move, the
// overlap of a probe with a shape and its routing stamp.  They read only the
// design's records, so they stand below the checker.
#pragma once

#include <cstdint>

struct shape_typ;

// A wire that is not fixed, not a shield and whose net is not skipped, or
// such a VIA.
bool is_movable_routing_object(const shape_typ* s);
// A probe overlaps the shape.
bool probe_overlaps_shape(const shape_typ* probe, const shape_typ* s);
// Advanced by the maze search; a net's noise budget remembers it.
extern int32_t routing_stamp;
