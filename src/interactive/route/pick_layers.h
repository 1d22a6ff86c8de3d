// Whether a picked terminal, wire or shape may take a route by hand, and
// the pair of layers such a route starts on: the current layer the route
// is drawn on and the alternate one a via takes it to.
#pragma once

struct term_typ;
struct wire_typ;
struct shape_typ;

// Whether the terminal has copper on the layer that a route may join: a
// shape there that is not marked connect-off, never on a cut layer.
bool irt_term_on_layer(const term_typ* term, int layer);

// 1 when a route may start or end at the terminal; 0 with the reason
// told (a fixed net; no connectable shape off the cut layers).
int irt_term_routable(const term_typ* term);
// 1 when a route may continue the wire; 0 when its net is fixed (told).
int irt_wire_routable(const wire_typ* wire);
// The terminal or wire test by the shape's owner, for a shape a route may
// join at all (otherwise told as not connectable); 0 for other owners.
int irt_shape_routable(const shape_typ* shape);

// The end of the route under way: the current point of the mouse-pick
// state (or the current one) while it routes; none without a route.
const term_typ* irt_route_end();
// Whether the layer may take the route now: any without a route under
// way, else one on which the route's end has copper.
bool irt_layer_usable(int layer);

// The alternate layer for a route on `chosen`: the candidate when a
// selected via joins the two, else the nearest fit searched in the range
// [lo, hi] before the layers outside it; the candidate when nothing fits.
int irt_alternate_layer_with_via(int chosen, int candidate, int lo, int hi);

// The layer pair for a route starting at the terminal: the current layer
// stays when the terminal has copper on it, else the alternate, else the
// terminal's preferred layer; an unselected layer chosen is told.
void irt_choose_pick_layers(const term_typ* term);
// The routing layer while a terminal's own copper is edited: the current
// one when the terminal spans it, else its lowest; an unselected layer is
// told.
void set_active_layer_from_term(const term_typ* term);
// The same for a picked piece of wiring: its layer becomes the current
// one, and the alternate one a via can reach.
void irt_choose_shape_layers(const shape_typ* shape);
