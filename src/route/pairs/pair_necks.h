// Neck transitions of the member wires of a pair: where the neck state of
// consecutive segments changes (0 normal, 1 neck, 2 tolerance gap) a short
// transition segment joins them; short normal runs between necks are
// necked too; whole paired wires of the neck width are marked necked.
#pragma once

#include <cstdint>
#include <vector>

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
// width gets the neck state; for every net with dp_mark_neck_wires, so
// that necks read back from a file are known as necks.
void dp_mark_neck_wires_of_net(net_typ* net);
void dp_mark_neck_wires();

// -- neck-down between pins ------------------------------------------------------

struct term_typ;

// The connection whose pair rules give the neck values while its pair's fat
// wire is searched and split; none outside a pair attempt.
extern const wire_typ* dp_neck_connection;

// The values a neck-down reads on a layer number: the pair's gap and member
// width, the pin clearance, and what the pair narrows to.  The neck gap is
// "neck_down_gap", else the gap less the minus tolerance (raised to the
// minimum line spacing) when that is set, else the gap; the neck width
// "neck_down_width", else the member width.
struct dp_neck_values {
  int32_t gap = 0, width = 0, clearance = 0;
  int32_t neck_gap = 0, neck_width = 0;
  int32_t tolerance_gap = -1;  // the reduced gap of normal members; -1 none
  bool neck_width_set = false;
  bool narrows() const { return neck_gap != gap || neck_width != width; }
};
dp_neck_values dp_neck_values_on(const wire_typ* connection, int layer);

// The sides of a pin (1 up, 2 down, 4 right, 8 left) towards an aligned
// other-net pin between which a necked pair keeps the clearance; 0 when the
// pair does not narrow.  The maze frees those halves of the pin for the fat
// wire, whose necks the split then narrows.
int dp_pin_neck_sides(const term_typ* pin, int32_t clearance, int layer);
// The same with the neck values given.
int dp_pin_neck_sides(const term_typ* pin, int32_t clearance, int layer, const dp_neck_values& values);

// Whether the two shapes stand far enough apart for the pair to pass
// between them: 0 no neck needed or nothing fits, 1 necked members at the
// neck gap, 2 normal members at the tolerance gap; total the cross-section.
int dp_neck_fit(const dp_neck_values& v, int32_t pin_clearance, const shape_typ* a, const shape_typ* b,
                int32_t* total);

// The neck line of a neck segment of a fat wire: the middle between the
// two pins it passes (the members are centred on it when split).
struct dp_neck_centre {
  const shape_typ* segment = nullptr;
  int32_t centre = 0;
};
// Cuts a neck segment into each fat wire of the chain (run_link) where it
// passes between two pins that stand too close for the whole pair, sets its
// neck state and cross-section, and spreads necks over short runs; the neck
// lines found.
std::vector<dp_neck_centre> dp_neck_down_wires(wire_typ* chain);

// The member wire cleaned up after the split: transitions where the neck
// state changes, and, with a neck width set, each neck segment a wire of
// its own between two pseudo terminals.  The wires it became, in order.
std::vector<wire_typ*> dp_neck_transitions(wire_typ* wire);
