// What the database asks of the maze search: putting a via at a point and
// moving one.
#pragma once

#include <cstdint>

struct padstack_typ;
struct term_typ;

// Puts a via of the padstack between the layers at the point; a virtual pin
// given as the terminal becomes that via.
void draw_via(term_typ* t, padstack_typ* padstack, int32_t x, int32_t y, int low, int high);
// Moves a via and its shapes to the point.
void move_via(term_typ* via, int32_t x, int32_t y);
