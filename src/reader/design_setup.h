// The set-up of a design's components after it has been read: image pins
// in order, components placed at their stored positions or parked beside
// the board, vias set up; and the keepout terminals that a component takes
// from its image.
#pragma once

#include <cstdint>
#include <vector>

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
// The same for one of its keepout terminals alone.
void place_component_keepout(place_typ* component, term_typ* keepout);
// The bond pads the component takes from its image's bond sites where it
// stands at (x, y) turned by rotation degrees, on its side and mirrored as
// it is: free pads pushed on its bond-pad list, and returned.  A site whose
// padstack lies on no layer is left out with "ignoreOnePin", and one where
// a bonded pad of the component stands keeps that pad.
std::vector<term_typ*> create_component_bonds(image_typ* image, place_typ* component, int32_t x, int32_t y,
                                              double rotation);
// The free pads the component took from its image's sites go; the bonded
// ones stay with their wires.
void release_component_site_bonds(place_typ* component);
