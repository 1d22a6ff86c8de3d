// The rotation improvement: every placed, movable component stays at its
// cell and tries its other permitted rotations there; the cheapest one that
// passes the cell's tests is kept.
#pragma once

#include <cstdint>

struct place_typ;

// The whole pass over the kinds of the run's rotate_types (or, without
// them, the kinds the mode works on); the number of components turned.
int plc_improve_rotation();

// Prices the permitted rotations (degrees) of the component at one cell
// with the component out of the grid; *rotation takes the cheapest.
// *changes is 0 when the cheapest is the one given.  The single permitted
// orientation's code (1, 2, 4, 8) when only one is permitted, else the
// rotation given.
int plc_eval_rotations_in_place(place_typ* component, int32_t row, int32_t col, int* rotation, int side,
                                int cost_kind, int* changes, int pricing_mode);
