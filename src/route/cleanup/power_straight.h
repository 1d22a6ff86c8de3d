// Straight power wires: a single PATH segment from a pin (or a trunk box) to
// a power stripe, laid on a layer both reach, for the power router's trunk
// and rail connections.  Sides are escape_side bits (route/cleanup/
// outline_sides.h): 1 and 2 a horizontal run west or east, 4 and 8 a
// vertical run south or north.
#pragma once
#include <cstdint>

#include "geometry/box.h"

struct shape_typ;
struct term_typ;
struct wire_typ;

// The box from the pin box along the side to the target's centre line: 2
// for a horizontal run, 1 for a vertical one, 0 for another side.
int path_box_toward(const box_typ& box, box_typ* out, int side, const shape_typ* target);

// The segment of the width on the layer from the centre of the from shape
// to the to shape's centre line along the side (with square_array, to half
// the width inside the near edge of a to shape that is no wire or PATH when
// that lies nearer).  Not attached; 1 when it makes no conflict on the wire,
// 0 otherwise (or when the wire already has shapes).  On 1 *out holds it.
int make_path_shape(wire_typ* wire, int32_t width, int layer, const shape_typ* from, const shape_typ* to, int side,
                    bool square_array, shape_typ** out);

// Makes the segment the wire's only shape: zoned, drawn, its ends fitted at
// both terminals, the wire routed and fixed.  0 when the wire already has
// shapes or the shape is not a wire PATH.
int attach_inserted_shape(wire_typ* wire, shape_typ* shape);

// A pin trunk from the pin shape to the stripe along the side on the
// stripe's layer when the pin reaches it (*width raised to the layer's wire
// width with use_layer_width).  1 when the wire was shaped.
int pin_trunk_to_stripe(wire_typ* wire, const term_typ* pin, const shape_typ* stripe, const shape_typ* pin_shape,
                        int32_t* width, int side, bool use_layer_width, bool square_array);
