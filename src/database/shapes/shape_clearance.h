// The bare clearance test of two shapes and the forms it sees them in:
// square-ended orthogonal paths as rectangles, odd-angle diagonals as
// all-angle paths, quarter arcs as arcs.  The shape records ask it of their
// neighbours (same-net spacing, power and island contacts, the zone
// searches) as much as the checker does, so it stands with the shapes.
#pragma once

#include <cstdint>

struct net_typ;
struct shape_typ;

// The two scratch shapes of the normalised copies (index 0 and 1).
shape_typ& normalise_scratch(int index);
// Makes a square-ended orthogonal path the rectangle it covers.
void path_to_rect_in_place(shape_typ& r);
shape_typ* path_to_rect(shape_typ* s, int index);
shape_typ* normalise_diagonal(shape_typ* s, int index);
const shape_typ* normalise_for_test(const shape_typ* s, int index);

// Whether two shapes come closer than the clearance (or touch): the boxes
// must overlap strictly once a's box is grown by it; square-ended orthogonal
// paths are then compared as rectangles, arc paths as arcs, and the
// shape-pair test decides.
bool shapes_within_clearance(const shape_typ* a, const shape_typ* b, int32_t clearance);

// Two diagonally separated shapes keep their spacing on the layer.
bool corner_spacing_ok(const struct net_typ* net, const shape_typ* a, const shape_typ* b, int layer,
                       int32_t clearance);
// The shape comes within the clearance of a shape of another net (or of
// no net) in the "route" index.
bool shape_conflicts(shape_typ* shape);
