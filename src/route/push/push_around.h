// Pushing the wiring away from an object in the four orthogonal directions
// with the level push: around every shape of a terminal, around one shape,
// and between two parallel wire segments.
#pragma once

struct shape_typ;
struct term_typ;
struct wire_typ;

// Push-around types: 0 plain (failures tolerated), 1 following the wire
// exits of the terminal, 2 first phase only, 3 strict (a failed push fails
// the whole operation).
// The number of successful directional pushes, or -1.  First layer 0 means
// all layers of each shape.
int push_around_terminal(term_typ* terminal, int type, int first_layer, int last_layer);
// 0, or -1 when a push failed; only_direction 0 pushes all four ways.
int push_around_shape(shape_typ* shape, int first_layer, int last_layer, int only_direction);
// 1 when the level push moved something away from a rectangle copy of the
// shape, else 0.
int level_push_shape(shape_typ* shape, int direction);
// Pair mode 1 pushes b away from a, 2 a away from b, 3 tries both.  1 when
// one of the two parallel segments was pushed away from the other.
int push_segment_pair(shape_typ* a, shape_typ* b, int pair_mode);
// One unzoned copy per layer of the terminal's first shape there, its box
// covering all the terminal's shapes on that layer (a terminal of many
// shapes is pushed through these); the caller frees the chain with
// free_push_shapes.
shape_typ* merge_terminal_shapes_by_layer(const term_typ* terminal);
// Kind flags of push_near_pins: the node kinds pushed round.
enum near_pin_kinds { kNearPins = 1, kNearSmdPads = 2, kNearVias = 4 };
// The wiring pushed off the pins, surface-mount pads and vias (as the kind
// flags ask) that the wire's shapes come near, strictly, each in the
// directions in which wire segments lie beside it: the number of pushes
// that moved something.
int push_near_pins(wire_typ* wire, int kinds);
// The successful pair pushes between the segment and the parallel segments
// of other wires next to it.
int push_segment_pairs(shape_typ* segment, int pair_mode);
// The segments of the wire for which a pair push succeeded.
int push_along_wire(wire_typ* wire, int pair_mode);
