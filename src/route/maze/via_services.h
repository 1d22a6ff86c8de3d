// What the database asks of the maze search: putting a via at a point and
// moving one.
#pragma once

#include <cstdint>

struct net_typ;
struct padstack_typ;
struct term_typ;

// Makes a VIA terminal of the padstack between the layers at the point (in
// the net being drawn, else the router's current net), or turns the given
// terminal (a virtual pin or a via) into that via; its shapes are built from
// the padstack and zoned, everything recorded for undo.  With pick the via
// is chosen for the layer pair.  None when no via is available.  The
// padstack becomes the template of the next vias drawn.
term_typ* draw_via(term_typ* t, padstack_typ* padstack, int32_t x, int32_t y, int low, int high, bool pick = false,
                   int rotation_degrees = 0, bool show = false, void* pair_ref = nullptr);
// A junction point (XYZ terminal) on a live protected wire.
bool junction_on_protected_wiring(const term_typ* t);
// Moves a via and its shapes to the point.
void move_via(term_typ* via, int32_t x, int32_t y);
// A via of the net (of the padstack, else chosen for the layer pair),
// drawn at the point and, when tested, kept only when it meets nothing of
// another net; none when no via is available or it would conflict.  The
// drawing's own net and via template are left as they were.
term_typ* draw_clear_via(net_typ* net, int32_t x, int32_t y, int low, int high, bool tested = true,
                         padstack_typ* padstack = nullptr);
// Takes a via or point terminal made for a trial out of the zone index and
// the design again.
void remove_drawn_terminal(term_typ* t);

struct probe_typ;
struct shape_typ;
// The via probes of a via area: candidate centres on the via grid inside the
// area (a probe of the via's layers), each tested against the obstacles of
// the via's layers and priced; the chain of via probes made (none when no
// candidate stands).  skip_layer is a layer of the span left out of the test.
probe_typ* maze_via_attempt(probe_typ* area, shape_typ* target, int cost, int ignored, int skip_layer,
                            padstack_typ* via);
// The extra cost of a via on the terminal between the layers (its via-cost
// properties).
int pin_via_cost(const term_typ* term, int low, int high);
