// Vias of power routing: the via of each step between two routing layers,
// a stack of them at one point, and the via that joins a terminal (a pin,
// a pad, a junction on a trunk) to a wire on another layer.  "Vias" here
// are entries of the design's via list (term_typ of node VIA); the ones
// placed are new VIA terminals of the wire's net.
#pragma once
#include <cstdint>
#include <vector>

struct term_typ;
struct wire_typ;

// The via for one layer step (low below high), or none; with set_rules the
// wire's rules are made first.  While power routing runs, an array-capable
// via becomes the array that fits the directions and widths (dir 1: the
// width lies along x, 2: along y), recorded in the wire's own rule; none
// when no array fits.
term_typ* find_right_via(wire_typ* wire, int low, int high, int dir1, int dir2, int32_t width1, int32_t width2,
                         bool set_rules);

// Records in the wire's own rule the via arrays of every layer step from
// layer1 to layer2 (either way), sized by the first end's direction and
// width and, on the step that lands on layer2, the second end's: 1 when a
// step's via is array-capable, 0 when none is, -1 when a step has no via.
int adjust_wire_via(wire_typ* wire, int dir1, int layer1, int32_t width1, int dir2, int layer2, int32_t width2,
                    bool set_rules);

// Sets the width of a power wire through its own rule, so that the router
// keeps it when it routes the connection, unless the designer's from-to of
// the connection fixes a width; the width in force.
int32_t set_power_wire_width(wire_typ* wire, int32_t width);
// The width the designer's from-to of the connection fixes; 0 when none.
int32_t power_wire_fixed_width(const wire_typ* wire);
// The services' name for the same: the wire gets its own rule and width.
inline int32_t ensure_wire_guide(wire_typ* wire, int32_t width) { return set_power_wire_width(wire, width); }

// Fills table (indexed by layer) with the via that starts at each ordinary
// layer from low up to below high; the first via, or none when a step has
// no via (the table then holds the steps found so far).
term_typ* choose_stack_vias(wire_typ* wire, int low, int high, int dir1, int dir2, int32_t width1, int32_t width2,
                            std::vector<term_typ*>* table, int* count, bool set_rules);

// True when the stack of the table may not stand: two of its vias (a via
// with itself included) whose cut layers the design's layer-pair table
// keeps apart by a via-to-via clearance, which the stack cannot honour.
bool stacked_vias_blocked(int low, int high, const std::vector<term_typ*>& table);

// The mesh router's names for the stack's choice and its refusal.
inline term_typ* via_stack_possible(wire_typ* wire, int low, int high, int dir1, int dir2, int32_t width1,
                                    int32_t width2, std::vector<term_typ*>* table, int* count) {
  return choose_stack_vias(wire, low, high, dir1, dir2, width1, width2, table, count, false);
}
inline bool via_stack_refused(int low, int high, const std::vector<term_typ*>& table) {
  return stacked_vias_blocked(low, high, table);
}

// Builds the stack of the table at (x, y) from the start terminal: one via
// per step, joined by zero-length wires.  guarded places each via with
// place_stack_via (grid, landing and conflict tests), else it is drawn
// as asked.  The number of vias made, 0 when the stack could not be built
// (then nothing of it is left and a junction start is a junction again).
int insert_via_stack(wire_typ* wire, term_typ* start, int32_t x, int32_t y, int low, int high,
                     const std::vector<term_typ*>& table, term_typ** first, term_typ** last, bool connect, bool guarded);

// One guarded via from the current terminal at the point snapped to the
// via's grid; single: the stack has only this via (it then becomes the
// wire's second terminal when connect is set).  The via, or none.
term_typ* place_stack_via(wire_typ* wire, term_typ* current, int32_t x, int32_t y, int low, int high, term_typ* via,
                          bool connect, bool single);

// A via at the point for the terminal: a junction point becomes the via in
// place when it would meet nothing; any other terminal gets a new via on
// the via grid (wiring in the way pushed aside), joined to it with connect.
term_typ* make_via_for_term(term_typ* terminal, int32_t x, int32_t y, int low, int high, term_typ* via,
                            bool connect);

// Joins the via to the terminal with a zero-length wire on the layer, as
// recorded edits; the wire, or none.
wire_typ* connect_via_to_term(term_typ* via, term_typ* terminal, int layer);
