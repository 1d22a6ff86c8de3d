// What the cell kinds of the power router share with the other kinds.
#pragma once

#include <cstdint>

struct wire_typ;

// Shapes an unrouted connection whose two terminals line up on a common
// layer with one straight path (width 0: the route width, else the layer's
// plain width) when it conflicts with nothing; counts the success.
bool try_straight_wire(wire_typ* connection, int32_t width);

struct box_typ;
struct place_typ;
// The box of the component's outline and pin shapes.
box_typ component_pin_box(const place_typ* component);
