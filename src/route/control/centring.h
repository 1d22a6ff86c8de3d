// Two post-route passes: centring a wire that runs alone between two
// neighbouring pins in the middle of the gap (on the wire grid), and
// spreading wires apart where they break the spread clearances.
#pragma once

#include <cstdint>

struct place_typ;
struct shape_typ;
struct term_typ;

// The whole centre pass, over every selected routing layer.
void centre_pass();
// Mode 2 treats the rows, mode 1 the columns of every component on the
// layer the pass is working on.
void centre_rows(int mode);
// Side 1 the top row, 2 the bottom row, 3 the right column, 4 the left
// column of the component's pins whose centres lie in the window.
void centre_row(place_typ* component, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int side, int mode);
void centre_between_pins(term_typ* first, term_typ* second);
void centre_between_shapes(shape_typ* first, shape_typ* second);
// True when the wire at x (of that width) stays; otherwise out_x is where
// it goes: the wire-grid line at or below the centre when it comes from
// below, the one above it when it comes from above.
bool centred_x(int32_t centre, int32_t x, int32_t width, int32_t* out_x);
bool centred_y(int32_t centre, int32_t y, int32_t width, int32_t* out_y);

// Results of shift_segment besides 1 (moved).
namespace shift_result {
constexpr int kConflict = 0;
constexpr int kNoPrevious = -1;
constexpr int kPreviousVertical = -2;  // an x move
constexpr int kNextVertical = -3;
constexpr int kPreviousHorizontal = -4;  // a y move
constexpr int kNextHorizontal = -5;
constexpr int kNoMove = -6;
constexpr int kNoNext = -7;
constexpr int kBothAxes = -8;
constexpr int kUpTooShort = -11;
constexpr int kDownTooShort = -12;
constexpr int kRightTooShort = -13;
constexpr int kLeftTooShort = -14;
}  // namespace shift_result

// Moves a wire segment sideways by exactly one of dx and dy, together with
// the ends of its previous and next segments; with check the move is not
// made when one of the three new segments would be in conflict.
int shift_segment(shape_typ* segment, int32_t dx, int32_t dy, bool check);

// The spread pass.
void spread_pass();
