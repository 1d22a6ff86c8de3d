// The set-up of a design's components after it has been read: image pins
// in order, components placed at their stored positions or parked beside
// the board, vias set up; and the keepout terminals that a component takes
// from its image.
#pragma once

#include <cstdint>

struct image_typ;
struct place_typ;
struct term_typ;

void finish_design_load();
// Sorts the image's pins by name (the design's case rule), ties by reading order.
void prepare_image_pins(image_typ* image);
// Places the component in the parking columns left of the board.
void park_unplaced_component(place_typ* component, bool by_command);
// Forgets the parking columns (a new design).
void reset_parking();
// Builds the keepout terminals of the component from its image's keepouts.
// They are listed on the component (its keepouts) on a special net of
// their own.
void build_component_keepouts(place_typ* component);
// The keepout terminals built from the image take its keepouts again where
// the component now stands, turned, mirrored and on its side.
void place_component_keepouts(place_typ* component);
