// The copper of an image and of its components in its three roles: pins,
// conductors and keepouts.  The conversions between them move terminals
// between the lists, change their kind and name and hand shapes from one
// terminal to another; the snapshot here takes all of that back on undo,
// while net and wire changes go through their own undoable primitives.
#pragma once

#include <cstdint>

struct image_typ;
struct link_typ;
struct padstack_typ;
struct place_typ;
struct term_typ;
class state_snapshot;

// The lists, terminal fields and shape chains of the image and of every
// component of it, and the padstack list.
state_snapshot* capture_copper_roles(const image_typ* image);

// Takes the terminal out of the list (chained through next_in_list); false
// when it is not there.
bool unlist_terminal(term_typ** head, term_typ* terminal);
// Makes the terminal a pin of the owner (image, or component when given)
// under the name: kind PIN, conductor marks cleared, moved from the
// conductor list to the front of the pin list and entered in the pin table.
void make_pin(term_typ* terminal, const char* name, image_typ* image, place_typ* component);
// Makes the pin a conductor of the owner: kind VIA for a multi-layer
// terminal with one of the design's via padstacks, else METAL; conductor
// marks set, name cleared; moved from the pin list to the conductor list.
void make_conductor(term_typ* terminal, image_typ* image, place_typ* component);
// The first other pin of the terminal's component that wiring without
// shapes and without join type reaches from it, through terminals of the
// same component; none when there is none.
term_typ* find_pin_through_wiring(term_typ* from);
// The terminal shapes meeting the box on any layer, fixed ones included
// (a component's conductors are always fixed): what a pick in the view of
// data preparation meets.
link_typ* terminal_shapes_in_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
// A new empty padstack on the layers for a pin's own copper, under the next
// free "ZORPAD_n" name.
padstack_typ* new_pin_padstack(int zlo, int zhi);
