// Neck transitions of the member wires of a pair: where the neck state of
// consecutive segments changes (0 normal, 1 neck, 2 tolerance gap) a short
// transition segment joins them; short normal runs between necks are
// necked too; whole paired wires of the neck width are marked necked.
#pragma once

#include <cstdint>

struct net_typ;
struct shape_typ;
struct wire_typ;

// Where the first of two segments ends (E) and the second starts (B) when a
// transition joins the normal segment and the neck segment (the neck after
// the normal one, or before it); false when they cannot be joined.
struct dp_neck_joint {
  int32_t ex = 0, ey = 0, bx = 0, by = 0;
};
bool dp_find_neck_joint(const shape_typ* normal, const shape_typ* neck, bool neck_after, dp_neck_joint* joint);

// A new path segment copied from the template between the points, with
// its direction from them and the neck state.
shape_typ* dp_new_segment(const shape_typ* tmpl, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int neck_state);

// Inserts the transition between the two segments; the transition, or none
// when they cannot be joined.  Zoned segments stay zoned.
shape_typ* dp_insert_neck_transition(shape_typ* normal, shape_typ* neck, bool neck_after);

// Normal runs shorter than a fifth of the pseudo inch between two segments
// with a neck state take the width and state of the one before.
void dp_spread_neck_over_short_runs(wire_typ* wire);

// Every shape of a paired connection of the net whose width is its neck
// width gets the neck state.
void dp_mark_neck_wires_of_net(net_typ* net);
