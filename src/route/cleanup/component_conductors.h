// The copper an image carries beside its pins (metal bars, internal vias)
// becomes, on every placed component, conductor terminals of the design;
// pins and conductors of one component whose copper touches are put on one
// net and joined by bridge wires, so that the router sees them connected.
#pragma once

struct place_typ;
struct term_typ;

// The refresh step: builds and joins the conductors of every component,
// once in a program run.
void attach_component_conductors();
// Builds the component's conductors from its image (placed, rotated and
// mirrored as the component is), zoned and listed in the image's order.
// False when the component has no image or the image no conductors.
bool build_component_conductors(place_typ* component);
// Every placement change of a built component comes here: its conductors
// are made again where the component now lies (turned, mirrored, on its
// side), with their nets and wires; a component whose image changed gets
// the new image's conductors, joined to its pins.  Undoing a placement
// places the component again, so the conductors follow it back.
void place_component_conductors(place_typ* component);
// A component whose pins were made again from another image: what
// conductors it had go, the image's are built and joined to its pins.
void rebuild_component_conductors(place_typ* component);
// The component's conductors go, with the wires and guides at them.
void discard_component_conductors(place_typ* component);
// Whether the terminal is a conductor of a component (not a pin).
bool is_component_conductor(const term_typ* terminal);
// The conductor marks a terminal carries while it is one.
void set_conductor_marks(term_typ* terminal, bool on);
// Joins the terminal to every terminal of its component whose copper
// touches it, and on from those: netless ones take its net, each gets a
// bridge wire.  skip_wired passes over pairs a wire already joins.
void attach_touching_terms(term_typ* terminal, bool skip_wired);
// The same for one terminal put back on its net (or given one): pairs a
// wire already joins are passed over unless skip_wired is off.
void join_touching_terms(term_typ* terminal, bool skip_wired = true);
// Forgets which components were joined: tests and a new design.
void reset_component_conductors();
