// What a click or a pick box in the edit mode takes hold of: the first
// object under it in the view's pick order, a terminal before the wire
// that merely ends over it.
#pragma once

#include <cstdint>

struct shape_typ;

// Owner-kind bits of a pick mask (those of the conflict search's filter).
namespace irt_pick_bits {
constexpr uint32_t kWires = 1u << 1, kVias = 1u << 2, kPins = 1u << 3, kPseudoPoints = 1u << 13;
// What a route by clicks starts from or ends on: wires, vias and pins.
constexpr uint32_t kRouteMask = 526;
}  // namespace irt_pick_bits

// The shape to pick in the box: the first non-wire object the mask lets
// through (a pseudo point only when the mask names them), else the first
// wire piece, though a piece whose end cap alone holds the whole box waits
// behind everything else; null when nothing qualifies.
// In a chip with fill pins: asks to remove them and does on yes (0); 1 when
// the user declined.  0 without fill pins.
int irt_ok_to_remove_fill_pins();
shape_typ* irt_pick_object(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t mask, bool confirm_fill_pins);
