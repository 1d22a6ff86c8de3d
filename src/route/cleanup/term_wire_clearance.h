// Whether a terminal's shape is free of the wiring that would move with it.
#pragma once

struct shape_typ;
struct term_typ;

// No wire of the terminal's net and no fixed wire lies within the
// terminal shape's box on the layer (true for a terminal without a net).
bool term_shape_clear_of_wires(const term_typ* terminal, const shape_typ* shape, int layer);
