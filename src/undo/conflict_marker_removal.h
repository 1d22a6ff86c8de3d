// Taking conflict markers off the design's list, undoably while undo
// records: a removal is recorded so that undo puts the markers back.  The
// undo records of shapes call it, so that no marker outlives a shape it
// names.
#pragma once

#include <cstdint>

struct shape_typ;

// Removes the design markers that meet the area.
void remove_markers_in_area(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int first_layer, int last_layer);
// Removes the design markers that name a shape of the chain, so that no
// marker outlives the shapes it points at.
void remove_markers_of_shapes(const shape_typ* chain);
// The same for one shape.
void remove_markers_of_shape(const shape_typ* shape);
