// Via arrays sized to the wires and rules that meet them: the choice of
// rows, columns, cut size and stagger for a via between two layers, and
// the refitting of placed array vias to their wires.
#pragma once

#include <cstdint>

struct padstack_typ;
struct rule_typ;
struct term_typ;
struct wire_typ;

// What a via array is asked for.  Directions: 0 not given, 1 the wire's
// width lies along x (it runs along y), 2 along y.  Rows, columns, stagger
// and cut size 0 leave the choice to the rules and widths; overhangs -1
// take the template's (first layer x, y, second layer x, y).
struct via_array_request {
  int dir1 = 0, layer1 = 0;
  int32_t width1 = 0;
  int dir2 = 0, layer2 = 0;
  int32_t width2 = 0;
  int rows = 0, columns = 0, stagger = 0;
  int32_t cut_width = 0, cut_height = 0;
  int32_t overhang[4] = {-1, -1, -1, -1};
};

// The via definition of the chosen array instance of the padstack (a
// template or one of its instances), or none.
term_typ* get_via_array(padstack_typ* padstack, const wire_typ* wire, const via_array_request& ask);

// Whether any rule that governs the wire names arrays to use.
bool has_use_array_rule(const wire_typ* wire);

// How far an array may stretch along a wide shape (extent a) next to a
// wire of width b under the wire's extend_via_array rule on the layer;
// limited tells whether it was cut back.  0 when no rule sets it.
int32_t via_extension_limit(const wire_typ* wire, int layer, int32_t extent, int32_t width, bool* limited);

// Refit placed array vias to the wires linked to them.  With check, a
// refit that meets other copper is undone.  True when the via changed.
bool fit_via_array_to_wires(term_typ* via, const wire_typ* wire, bool check);
// Each array via at the wire's ends: only when the other end is a pin,
// unless any is set, and only for one-segment wires, unless any is set.
// The number refitted.
int fit_via_arrays_of_wire(wire_typ* wire, bool any, bool check);
void fit_via_array_at_other_end(term_typ* via, wire_typ* wire, bool check);
// Every wire's end arrays (the selected wires while any is selected), in
// IC mode or with microvias.  The number of vias refitted.
int adjust_all_wire_vias();
