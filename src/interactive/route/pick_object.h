// What a click or a pick box in the edit mode takes hold of: the first
// object under it in the view's pick order, a terminal before the wire
// that merely ends over it.
#pragma once

#include <cstdint>
#include <vector>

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
// The same question for the editing words that change copper in place:
// 1 when the user kept the fill pins (the word then does nothing).
int confirm_remove_fill_pins();
shape_typ* irt_pick_object(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t mask, bool confirm_fill_pins);
// The shapes to pick in the box, one per net, all on one layer: of a
// net's shapes the first in pick order, or a later one that reaches the
// routing layer (z1) when the first does not; shapes whose end cap alone holds
// the box come last.  The layer kept is the routing layer when any shape
// reaches it, else the one most shapes start on.
std::vector<shape_typ*> irt_pick_objects(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t mask,
                                         bool confirm_fill_pins);

// The canvas cursor for what a pick of the box would take: the pick
// cursor (7) for a box wider or taller than 7 pixels, for a route object
// within a square of 7 pixels round its centre, or, with nothing there,
// when a route may start from a point without a net; else the plain one (0).
void irt_update_pick_cursor(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
