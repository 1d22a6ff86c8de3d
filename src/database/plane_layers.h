// Plane layers: the layers a padstack shape stands for on the planes, and
// the plane sizes of padstacks that the routers and clean-up read (the view
// draws them with gui/draw/plane_draw.h).
#pragma once

#include <cstdint>

struct padstack_typ;
struct shape_typ;

// Computes the flagged-shape size, anti-pad and drill diameters of every padstack.
void compute_padstack_plane_sizes();
// The first and last plane-capable signal layers; false when there is none.
bool plane_capable_layers(int* low, int* high);
// Sets a layer-less shape's layer range to the planes it stands for: 1 when
// set (or the shape has its own layers), -1 when its layer is no plane.
int map_plane_layers(shape_typ* shape);
// Moves a padstack shape (a copy) to a pad at (x, y) turned by the angle in
// degrees and mirrored by the mirror flags, as a placed pin's own shapes
// are; the pad's exact place lies (rest_x, rest_y) beyond (x, y), as a
// placed pin's does.  A pad of a mirrored part meets the plane stack from
// the other side (turn_planes).
void place_pad_shape(shape_typ* shape, int32_t x, int32_t y, double angle, int mirror, bool turn_planes,
                     double rest_x = 0.0, double rest_y = 0.0);
bool shape_reaches_plane_capable_layer(const shape_typ* shape);
// The padstack's default diameter: its own, else the largest extent of its shapes.
int32_t padstack_default_diameter(const padstack_typ* padstack);
