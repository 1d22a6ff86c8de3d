// Small steps the redirect and the re-exit of pin exits share.
#pragma once

#include <cstdint>

struct shape_typ;
struct term_typ;
struct wire_typ;

namespace pin_exit_steps {

// Orthogonal path segment.
bool orthogonal(const shape_typ* s);
// The terminal's shapes on the layer: how many, and the first of them.
const shape_typ* shape_on_layer(const term_typ* t, int layer, int* count);
// The layer box of the terminal's shapes on the layer.
void term_layer_box(const term_typ* t, int layer, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi);
// The clearance the rules ask between a wire and a terminal of this kind on
// the layer (the wire's rules must be current).
int32_t term_wire_clearance(const term_typ* t, int layer);
// Whether a segment of the template's width, net and layer laid from
// (x1, y1) to (x2, y2) would conflict with anything; shapes of the
// terminal given do not count.
bool trial_conflicts(const shape_typ* tmpl, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const term_typ* except);
// v snapped on the layer's wire grid for the width: away from the low side
// (up) when up, else down.
int32_t snap_on_grid(int32_t v, bool x_axis, bool up, int layer, int32_t width);
// Whether a bend may not be made at the point on the segment's layer.
bool bend_stopped(int32_t x, int32_t y, const shape_typ* s);
// Whether the wire may not be reshaped at all: gone, fixed, without
// shapes, of a fixed, routed-by-hand or protected kind, or shield wiring
// and the wires it runs beside, which keep the shape the shielding gave them.
bool exit_wire_held(const wire_typ* w);
// Whether the wire's length window (when it has one) leaves room for the
// length added.
bool length_room_below(wire_typ* w, int64_t added);

// The edits of one wire: the chain is taken out of the zone index before
// the first change and put back, merged and re-extended, at the end.
struct wire_edit {
  wire_typ* wire;
  bool changed = false;
  bool zoned = false;
  explicit wire_edit(wire_typ* w);
  void touch();
  void finish();
};

}  // namespace pin_exit_steps
