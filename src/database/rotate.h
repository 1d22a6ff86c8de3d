// Placing one point relative to another with a rotation in degrees and
// optional mirroring, and the small extent computations over terminals and
// their shapes.
#pragma once

#include <cstdint>

struct shape_typ;
struct term_typ;
struct box_typ;

// Mirror flags: bit 0 negates x, bit 1 negates y.
// Rotate before mirroring ("-rotate_first"); off: mirror, then rotate.
extern bool rotate_first_switch;
// Round results half away from zero (saturating) instead of truncating.
extern bool rotate_rounding;

// The offset rotated by angle degrees and mirrored, as rotate_offset turns
// it, before any rounding.
void turned_offset(double dx, double dy, double* out_x, double* out_y, double angle, int mirror);
// How far base + the exactly turned offset lies beyond (at_x, at_y), the
// point rotate_offset gave for it: the part of a unit its rounding dropped.
// 0 when the point lies a unit or more away (it was clamped or moved since).
void turned_offset_rest(int32_t base_x, int32_t base_y, int32_t dx, int32_t dy, double angle, int mirror,
                        int32_t at_x, int32_t at_y, double* rest_x, double* rest_y);
// base + the offset turned exactly, from a point (rest_x, rest_y) beyond
// base, to the nearest unit: where a shape of a turned part stands when its
// exact place matters, as it does for the check and the router alike.
// rotate_offset truncates toward zero, up to a unit short on each axis.
void rotate_offset_nearest(int32_t base_x, int32_t base_y, int32_t dx, int32_t dy, int32_t* out_x, int32_t* out_y,
                           double angle, int mirror, double rest_x = 0.0, double rest_y = 0.0);
// out = base + the offset rotated by angle degrees and mirrored.
void rotate_offset(int32_t base_x, int32_t base_y, int32_t dx, int32_t dy, int32_t* out_x, int32_t* out_y,
                   double angle, int mirror);

// The turn in degrees, in [0, 360), that places a pad turned pin_degrees
// within its image on a part turned component_degrees and mirrored by the
// mirror flags, for rotate_offset with the same flags.
double placed_pin_rotation(double pin_degrees, double component_degrees, int mirror);

struct rotate_point {
  int32_t x = 0, y = 0;
};
struct rotate_args {
  rotate_point result;
  rotate_point base;
  rotate_point offset;
  double angle = 0.0;
  int flags = 0;
};
rotate_point rotate_offset_args(rotate_args& args);

// The box of a shape list; an empty list gives xlo = ylo = 2147483647 and
// xhi = yhi = -2147483647.
void rect_list_bbox(const shape_typ* first, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi);
// The box of the terminal's shapes whose layers meet low..high.
void term_layer_bbox(const term_typ* t, int low, int high, box_typ* out);
// 0, 1 or 2: the pad's direction class on the layer with the pads it touches
// merged in (boards).
int merged_pad_direction(const term_typ* t, const shape_typ* s, int layer);
// 0, 1 or 2 by the shape's proportions against the wire width (IC designs).
int shape_direction_class(const term_typ* t, const shape_typ* s, int32_t wire_width);
// The terminal's layer range from its shapes (0, 0 without shapes).
void term_layer_range(term_typ* t);
// term_layer_range for every keepout and conductor terminal of every image.
void update_image_pin_layers();
