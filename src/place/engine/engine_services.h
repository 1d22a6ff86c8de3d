// What the engine asks of the placement operations and the placement model:
// moving a component, placing it for good, checking a position, and the
// rotations and sides a component may take.
#pragma once

#include <cstdint>

struct place_typ;

// Moves the component in the design (pins rebuilt and re-zoned).
void plc_set_comp_location(place_typ* component, int32_t x, int32_t y, int rotation, int side);
void plc_set_comp_location_flipped(place_typ* component, int32_t x, int32_t y, int rotation, int side, int flip);
// Places the component for good (undoable) and marks it placed.
void plc_place_comp(place_typ* component, int placed, int32_t x, int32_t y, double rotation, int side, int update);
// Places the component tentatively and checks it; the error bits of the
// placement check (0 legal).
int plc_try_position(place_typ* component, int32_t x, int32_t y, double rotation, int side);
// Both components of an exchange tentatively at their trial positions,
// each checked with the other there: the error bits of the two checks
// (0 legal); 1 when a component is missing or keeps an exact position.
int plc_check_pair_position(place_typ* a, int32_t ax, int32_t ay, double a_rotation, int a_side, place_typ* b,
                            int32_t bx, int32_t by, double b_rotation, int b_side);
// The sides the component may take: 0 front only, 1 back only, 2 either;
// front and back (either may be null) are 1 for each side it may take.
// Its place rules decide, then the rooms that confine it.
int plc_permitted_sides(const place_typ* component, int* front, int* back);
// 1 when the component may not take the side.
void plc_side_blocked(place_typ* component, int side, int* blocked);
// The first rotation (degrees) the side permits.
int plc_rotation_of_orientation(place_typ* component, int side);
