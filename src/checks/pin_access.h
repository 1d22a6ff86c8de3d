// Whether a wire can leave a component pin: free space round each pin
// shape, tiled layer by layer inside a window a few wire pitches wider than
// the shape, must lead from the shape to the window's rim, on the shape's
// own layer or through a via to the next layer.  The inaccessible-pin check
// marks the pins for which it does not.
#pragma once

#include "geometry/box.h"

class SpaceTilePlane;
struct SpaceTile;
struct shape_typ;
struct term_typ;

// The window searched round the shape: its box (for a piece of a pad turned
// off the axes, the whole pad's) grown on every side by twice the largest
// clearance plus the wire width, clipped to the PCB bounds.
// False when the shape lies outside the PCB bounds.
bool pin_access_window(box_typ* window, shape_typ* shape);
// Tiles the free space of the layer over the window on the plane's record
// of that layer, everything but the owner pin and its net's copper taken
// for an obstacle; with via_keepouts the via keepouts are obstacles too.
void pin_access_fill_plane(SpaceTilePlane* plane, const term_typ* owner, const box_typ& window, int layer,
                           bool via_keepouts = false);
// Whether free space leads from the tile to one side of the window: 1 top,
// 2 bottom, 3 right, 4 left.
bool tile_reaches_window_edge(int edge, SpaceTilePlane* plane, SpaceTile* tile, const box_typ& window);
// Whether a free tile of the layer inside the region (design units: a
// tile touching it) reaches the window's side (numbered as above).
bool region_free_tile_on_side(SpaceTilePlane* plane, const box_typ& region, int layer, const box_typ& window,
                                    int side);
// No shape of the pin on any of its layers gives a wire a way out.
bool pin_is_inaccessible(term_typ* pin);
// Marks every inaccessible component pin (a group of equivalent pins only
// when none of its members with a net is accessible, and then counted once)
// and returns how many were found.  With report each marked pin is also
// listed in the open conflict report.
int check_inaccessible_pins(bool report = false);
