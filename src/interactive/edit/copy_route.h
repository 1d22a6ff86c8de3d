// Copy route: a stretch of routed wiring of one net (typically a pad's
// short path to its via) picked as a template and repeated on like
// connections elsewhere, each copy fitted to its target's terminals,
// checked and made real wires and vias, or undone whole.
#pragma once

#include <cstdint>
#include <vector>

struct net_typ;
struct term_typ;
struct wire_typ;

// The mode's entry and exit: the edit states of an earlier pick go, the
// copy menu comes and goes.
void enter_copy_route_mode();
void leave_copy_route_mode();
// Whether the current edit state holds a template (the mouse then copies
// rather than picks).
bool copy_route_has_template();

// "edit_pick_copy", "edit_toggle_pick_copy", "edit_copy": a box (x1 = x2
// and y1 = y2 for a click).
int copy_route_pick(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int copy_route_toggle_pick(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int copy_route_copy(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The via for a copy at (x, y) on the connection's net, made like the
// template via (its padstack, layers and rotation), or a terminal of the
// net of that kind standing there already; none when the template via's
// shapes cannot be copied or, with checking on, the new via meets
// anything.
term_typ* copy_via_terminal(wire_typ* connection, int32_t x, int32_t y, term_typ* template_via);

// The kernels of fitting a copy.  Whether two directions are parallel:
// each angle in half-turns (dx = 0 taken as 1), a negative one raised by
// one; parallel unless they differ by a tenth or more both ways round
// (18 degrees).
bool directions_parallel(double dx1, double dy1, double dx2, double dy2);
// One segment of a copied chain.
struct copy_segment {
  int32_t x1, y1, x2, y2, width;
  int layer;
};
// The chain's first segment (its last, at the end) moved to start (end)
// at (x, y), the following segments moved with it up to the first one
// whose line crosses its predecessor's, which is joined there; false
// when the chain already starts there or no segment crosses.
bool adjust_fromto(std::vector<copy_segment>& chain, bool at_end, int32_t x, int32_t y);
