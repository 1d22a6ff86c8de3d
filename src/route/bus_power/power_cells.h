// What the cell kinds of the power router share with the other kinds.
#pragma once

#include <cstdint>

struct term_typ;
struct wire_typ;

// Shapes an unrouted connection whose two terminals line up on a common
// layer with one straight path (width 0: the route width, else the layer's
// plain width) when it conflicts with nothing; counts the success.
bool try_straight_wire(wire_typ* connection, int32_t width);

struct box_typ;
struct place_typ;
// The box of the component's outline and pin shapes.
box_typ component_pin_box(const place_typ* component);

// The vias stacked on the pin by its fanout, each joined to it by a wire
// without length: with mode 1 a via whose one other connection was never
// shaped gives that connection back to the pin; with mode 0 a via that
// serves nothing else goes.  Either way the via and its stub wire go.
void reattach_pin_vias(term_typ* pin, int mode);
