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

// Where a via of a power wire stands and what it is chosen for: the point,
// the directions (1: the width lies along x, 2: along y) and the widths of
// its two ends.
struct straight_via_site {
  int32_t x = 0, y = 0;
  int dir1 = 0, dir2 = 0;
  int32_t width1 = 0, width2 = 0;
};

// The via site where stripe b crosses shape a (a stripe or a pin shape):
// the window across the run (side 1 or 2 horizontal, 4 or 8 vertical) in
// b's extent, the band along it in a's, both clipped to the crossing; with
// square_array a window of the wire width.
straight_via_site crossing_via_area(const shape_typ* a, const shape_typ* b, int32_t width, int side,
                                    bool square_array);
// The same within a crossing box the caller has grown (over the rest of a
// pad that the stripe also covers).
straight_via_site crossing_via_area(const shape_typ* a, const shape_typ* b, int32_t width, int side,
                                    bool square_array, const box_typ& crossing);
// The mesh router's name for the same site.
inline straight_via_site mesh_via_site(const shape_typ* a, const shape_typ* b, int32_t width, int side,
                                       bool square_array) {
  return crossing_via_area(a, b, width, side, square_array);
}
inline straight_via_site mesh_via_site(const shape_typ* a, const shape_typ* b, int32_t width, int side,
                                       bool square_array, const box_typ& crossing) {
  return crossing_via_area(a, b, width, side, square_array, crossing);
}

// A via to stand at the end of an inserted segment: from the terminal at
// the point between the layers.
struct stack_via_request {
  term_typ* terminal = nullptr;
  term_typ* via = nullptr;
  int32_t x = 0, y = 0;
  int low = 0, high = 0;
};

// Makes the segment the wire's only shape: zoned, drawn, its ends fitted at
// both terminals, the wire routed and fixed; with a via request the via is
// placed first and becomes the wire's second terminal.  0 when the wire
// already has shapes, the shape is not a wire PATH or the via cannot stand.
int attach_inserted_shape(wire_typ* wire, shape_typ* shape, const stack_via_request* via_at_end = nullptr);

// The segment on the layer from the pin shape to the stripe and, with
// vias, the stack of vias at the stripe end when the stripe lies on other
// layers; the wire then ends on the via that reaches its layer.
bool insert_wire_with_vias(wire_typ* wire, int32_t width, int layer, const shape_typ* pin_shape,
                           const shape_typ* stripe, int side, bool with_vias, bool square_array);

// The via (or, for an array-capable via, the array sized by the smaller
// side of the pin shape) from low to high for a fanout of the wire's first
// terminal, the pin; none when the pin does not start the wire or no via
// or array fits.
term_typ* fanout_via(wire_typ* wire, const shape_typ* pin_shape, const term_typ* pin, int low, int high,
                     bool set_rules);
// A via at the centre of the pin shape from its layer to the next
// ordinary layer towards the target, made the wire's first terminal (and
// its guide's), the wire fixed: the via, or none.
term_typ* simple_fanout_via(wire_typ* wire, term_typ* pin, const shape_typ* pin_shape, const shape_typ* target);
// The simple fanout of a power wire from its start terminal, the pin, to a
// via at the pin shape towards the trunk (simple_fanout_via): the via, or
// none.  A wire the pin does not start is a caller's fault, told once in
// the trace.
term_typ* simple_power_fanout(wire_typ* wire, term_typ* pin, const shape_typ* trunk, const shape_typ* pin_shape);
// The power router's pin-fanout step: the wire's first terminal, a pin,
// reaches more layers by a via at its shape towards the target.
term_typ* proute_pin_fanout(wire_typ* wire, const shape_typ* pin_shape, const shape_typ* target);

// The segment from the target (a shape of the pin) to the stripe on the
// first layer from low to high that the pin reaches and that takes it,
// with a via stack to the stripe's layers; failing those, from a via at
// the pin (simple_fanout_via) on a layer that via reaches.  1 when one was
// inserted.
int insert_wire_on_layers(wire_typ* wire, const shape_typ* pin_shape, int low, int high, const shape_typ* stripe,
                          const shape_typ* target, int32_t width, int side, bool square_array);

// A pin trunk from the pin shape to the stripe along the side: on the
// stripe's layer when the pin reaches it, else on a neighbouring layer the
// pin reaches (or the pin's own) with a via at the stripe (*width raised to
// the layer's wire width with use_layer_width).  1 when the wire was shaped.
int pin_trunk_to_stripe(wire_typ* wire, const term_typ* pin, const shape_typ* stripe, const shape_typ* pin_shape,
                        int32_t* width, int side, bool use_layer_width, bool square_array);

// Shapes the connection from its start (a pin, or a via standing on it) to
// the trunk along the side: first on the start layer the caller chose, when
// the start reaches it, with a via at the trunk; then as pin_trunk_to_stripe.
// A second try raises the width to the layer's wire width.  1 when shaped.
int make_pin_trunk_wire(wire_typ* wire, const term_typ* start, const shape_typ* trunk, const shape_typ* start_shape,
                        int32_t* width, int side, int layer, bool second_try, bool square_array);

// Where the start's connection meets the trunk along the side: the trunk's
// centre line across the run, the start shape's centre along it, kept on the
// trunk; *entry_shape is the start's shape that reaches the layer (the given
// one when none does).  0 when the trunk does not lie on that side of the
// start shape.
int trunk_entry_point(const term_typ* start, const shape_typ* trunk, const shape_typ* start_shape, int layer, int side,
                      int32_t* x, int32_t* y, const shape_typ** entry_shape);
