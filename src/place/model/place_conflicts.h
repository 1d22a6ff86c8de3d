// What a placement object collides with or touches: the searches of the
// place index (component bodies, place keepouts) and, for conflicts, of the
// route index (pins, wires, vias, keepouts) around one shape.
#pragma once

#include <cstdint>
#include <vector>

struct place_typ;
struct shape_typ;

// Side 0 (front) for layer 1, side 1 (back) for the last layer, -1 for any
// other layer; and back.  Layer 1 is tested first, so a one-layer design
// has only a front.
int plc_get_sp_layer(int layer);
int plc_get_signal_layer(int side);
// The sides a shape's layer range reaches (an unset range both); false when
// it reaches none.  An end on an inner layer takes the other end's side.
bool plc_shape_sides(const shape_typ* s, int* low_side, int* high_side);

// The halo a zone search around the shape must look through so that no
// object within clearance is missed.
int32_t plc_search_margin(const shape_typ* s);

// The component's body where it stands: the box of its image's outline
// (of its pins' pads when the image has none), turned and mirrored as the
// component is, on the signal layer of its side, entered in the place
// index in place of the body it had.  A component whose image gives it
// neither outline nor pins has no body.
void plc_build_body_shapes(place_typ* component);
// Takes the body out of the place index and frees it.
void plc_drop_body_shapes(place_typ* component);

// While on (the default) a search goes on after the first conflict on a
// layer; while off it stops there.
extern bool plc_count_all_conflicts;

// The shapes in conflict with S: in the place index on the sides both
// share, then, for a component body while some opposite-side rule was read,
// on the other side (unless the two components may face each other across
// the board), then with routing, the route index.  Placement spacing
// (plc_get_clear) applies only with the placement-spacing flag.  Each shape
// once; the count.
int plc_find_conflicts(std::vector<shape_typ*>* out, shape_typ* s, bool with_routing, bool placement_spacing);

// Filter bits of plc_find_touching_shapes.
namespace plc_touch_filter {
constexpr unsigned kBody = 0x10;
constexpr unsigned kPlaceKeepout = 0x100;
constexpr unsigned kBoardKeepout = 0x400;
}  // namespace plc_touch_filter

// The place-index shapes that touch S on a common side: their boxes meet
// (or, with use_clearance, they conflict); a side's layer is passed over
// when skip says so; with filter bits only the kinds named.  Each once; the
// count.
using plc_touch_skip = bool (*)(const shape_typ* s, const shape_typ* found, int layer);
int plc_find_touching_shapes(std::vector<shape_typ*>* out, shape_typ* s, plc_touch_skip skip, unsigned filter,
                             bool use_clearance);

// One shape per component within clearance of S on a common side, the
// component's first body shape (or the shape met when it has none); a place
// keepout stands for itself.  The count.
int plc_find_touching_components(std::vector<shape_typ*>* out, shape_typ* s);

// The same around a box on every layer (corners in any order; a box of no
// size is widened by a unit each way): what the picks of the editing modes
// take components and place keepouts from.
int plc_find_touching_in_box(std::vector<shape_typ*>* out, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// What the component's shapes collide with where it stands, as violation
// bits added to *violations: its body (and the outline chain, when given)
// against the bodies, keepouts and routing objects around it, then its pins
// against the same.  Another body gives an overlap (one waiting beside the
// board only while every conflict counts), a keepout not its own (nor of
// its super cluster) an on-keepout, a pin of another part, a wire or a via
// a routing-object violation.  The pins' own wiring, the wires the rip-up
// mode would take away, regions and the part's own wire keepouts are no
// conflict of its pins.  The count, non-zero when a conflict was found.
int plc_check_clearance(place_typ* component, shape_typ* body, shape_typ* outline, uint16_t* violations);
// Whether the wiring a part takes along when it moves (its pins' escapes
// and the vias they lead to) breaks the clearance of other routing: what
// the clearance check adds after its pins.  Only a part that carries such
// wiring; its own wiring, regions and its keepouts are passed over.
bool plc_check_attached_wiring(place_typ* component);
// The components the last clearance check found in conflict with the one
// it checked, each once.
const std::vector<place_typ*>& plc_conflicting_components();
