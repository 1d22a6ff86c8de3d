// Copy route: a stretch of routed wiring of one net (typically a pad's
// short path to its via) picked as a template and repeated on like
// connections elsewhere, each copy fitted to its target's terminals,
// checked and made real wires and vias, or undone whole.
#pragma once

#include <cstdint>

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
