/*
 * Prints the pin-assignment options and pin constraints as text, first for the images, then for
 * the components. write_report is handed write_pin_opt_rules, which walks both lists and calls
 * print_pin_opt_owner for each entry; that prints the owner's assignment block and then one
 * constraint block per constrained pin. The small printers below write the value after a label the
 * caller has already printed and end the line themselves. Nothing in the database is changed.
 */
#include "ic/pinopt/pin_opt_report.h"

#include <cstdio>

#include "checks/report_output.h"
#include "database/component.h"
#include "database/ic/pin_opt_records.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "runtime/output.h"
#include "runtime/units.h"

namespace {

// Side indexes 1 to 4 and their mask bits.
const char* const kPinOptSideNames[] = {"", "top", "bottom", "right", "left"};
constexpr uint8_t kPinOptSideBits[] = {0, 1, 2, 4, 8};

// Brackets open with the first side found, so the flag also tells whether to close them: mask 5
// prints "(top, right)" and mask 0 prints "none".
void print_pin_opt_side_mask(FILE* f, uint8_t mask) {
  bool first = true;
  for (int side = 1; side < kSideCount; ++side) {
    if (!(mask & kPinOptSideBits[side])) continue;
    out_fprintf(f, first ? "(%s" : ", %s", kPinOptSideNames[side]);
    first = false;
  }
  out_fprintf(f, first ? "none\n" : ")\n");
}

// Row 0 holds the layers that are not tied to one side and comes first without brackets; the sides
// with layers of their own follow, as in "(top m1 m2), (left m3)".
void print_pin_opt_layers(FILE* f, const PinLayerTable& table) {
  if (table.empty()) {
    out_fprintf(f, "not set\n");
    return;
  }
  for (const layer_typ* l : table.rows[0]) out_fprintf(f, "%s ", l->name);
  bool first = true;
  for (int side = 1; side < kSideCount; ++side) {
    if (table.rows[side].empty()) continue;
    out_fprintf(f, "%s(%s", first ? "" : ", ", kPinOptSideNames[side]);
    for (const layer_typ* l : table.rows[side]) out_fprintf(f, " %s", l->name);
    out_fprintf(f, ")");
    first = false;
  }
  out_fprintf(f, "\n");
}

const char* pin_opt_range_kind(int32_t kind) { return kind == 1 ? "coordinate" : kind == 2 ? "percentage" : ""; }

// A range of kind 0 counts as unset, like an absent one. Entry 0 prints only its kind, while a
// side prints its name, kind and both values, as in "(top percentage 10.0000 90.0000)".
void print_pin_opt_side_ranges(FILE* f, const PinConstraint& c) {
  bool printed = false;
  if (c.side_ranges[0] && c.side_ranges[0]->kind != 0) {
    out_fprintf(f, "%s", pin_opt_range_kind(c.side_ranges[0]->kind));
    printed = true;
  }
  bool first = true;
  for (int side = 1; side < kSideCount; ++side) {
    const std::optional<SideRange>& r = c.side_ranges[side];
    if (!r || r->kind == 0) continue;
    out_fprintf(f, "%s(%s %s %.4f %.4f)", first ? "" : ", ", kPinOptSideNames[side], pin_opt_range_kind(r->kind),
                r->start_value, r->end_value);
    first = false;
    printed = true;
  }
  out_fprintf(f, printed ? "\n" : "not set\n");
}

// Values are converted to user units one by one, entry 0 first, and the last one ends the line
// instead of a comma.
void print_pin_opt_lengths(FILE* f, const char* name, const side_values& values) {
  out_fprintf(f, "%s = ", name);
  for (int i = 0; i < kSideCount; ++i) {
    double user = 0;
    to_user_units_d(values[i], &user);
    out_fprintf(f, "%.4f%s", user, i + 1 < kSideCount ? "," : "\n");
  }
}

void print_pin_assignment_block(FILE* f, const PinAssignment& a) {
  const char* macro = a.macro_type == 0 ? "soft" : a.macro_type == 1 ? "hard" : a.macro_type == 2 ? "io" : "unknown";
  out_fprintf(f, "%20s = %s\n", "macro_type", macro);
  out_fprintf(f, "%20s = %d\n", "num_pins", a.num_pins);
  out_fprintf(f, "%20s = ", "legal_edge");
  print_pin_opt_side_mask(f, a.legal_edges);
  print_pin_opt_lengths(f, "pin_spacing", a.pin_spacing);
  print_pin_opt_lengths(f, "corner_spacing", a.corner_spacing);
  const char* grid = a.min_pin_grid == 0   ? "path_to_via"
                     : a.min_pin_grid == 1 ? "layer_grid"
                     : a.min_pin_grid == 2 ? "via_to_via"
                                           : "zero_corner";
  out_fprintf(f, "%20s = %s\n", "min_pin_grid", grid);
  out_fprintf(f, "%20s = %s\n", "pin_on_boundary", a.pin_on_boundary ? "yes" : "no");
  out_fprintf(f, "%20s = ", "pin_layer");
  print_pin_opt_layers(f, a.layers);
  out_fprintf(f, "%20s = %s\n", "skip_supply", a.skip_supply ? "yes" : "no");
}

void print_pin_constraint_block(FILE* f, const PinConstraint& c) {
  static const char* const kTypes[] = {"supply", "signal", "bus", "internal_jumper", "external_jumper", "io"};
  // The type is checked against the table's length before it indexes it; a larger value prints as
  // empty text.
  out_fprintf(f, "%20s = %s\n", "type", c.pin_type < 6 ? kTypes[c.pin_type] : "");
  out_fprintf(f, "%20s = %s\n", "status", c.floating ? "float" : "fixed");
  out_fprintf(f, "%20s = ", "allowed_side");
  print_pin_opt_side_mask(f, c.allowed_sides);
  out_fprintf(f, "%20s = ", "must_side");
  print_pin_opt_side_mask(f, c.must_sides);
  out_fprintf(f, "%20s = ", "side_range");
  print_pin_opt_side_ranges(f, c);
  out_fprintf(f, "%20s = ", "pin_layer");
  print_pin_opt_layers(f, c.layers);
  out_fprintf(f, "%20s = (%d, %d)\n", "num_pins", c.min_pins, c.max_pins);
}

// One owner (an image or a component): its soft assignment and its
// constrained pins; a hard or IO block is left out with its pins.  Whether
// anything was printed.
bool print_pin_opt_owner(FILE* f, const char* kind, const char* name, const PinAssignment* a, const term_typ* pins) {
  // An owner without any assignment is not stopped here: its pins can still carry constraints, and
  // those are printed.
  if (a && a->macro_type != 0) return false;
  bool printed = false;
  if (a) {
    out_fprintf(f, "\n %s = %s:\n", kind, name);
    print_pin_assignment_block(f, *a);
    printed = true;
  }
  for (const term_typ* t = pins; t; t = t->next_in_list) {
    const PinOptPin* p = term_pin_opt(t);
    if (!p || !p->constraint) continue;
    // The flag doubles as "heading written": an owner with no assignment block gets its heading
    // from the first constrained pin, and one with no such pin prints nothing.
    if (!printed) out_fprintf(f, " %s = %s:", kind, name);
    printed = true;
    // The wording hangs on the first letter of kind, so the callers must pass a kind starting with
    // "I" for images only.
    const bool image = kind[0] == 'I';
    out_fprintf(f, image ? "\n     ** Pin Constraints (Image-Pin) *****************\n"
                         : "\n     ** Pin Constraints (Component-Pin) *************\n");
    out_fprintf(f, image ? "\n     Image-Pin = %s:\n" : "\n     Component-Pin = %s:\n", t->name());
    print_pin_constraint_block(f, *p->constraint);
  }
  return printed;
}

void write_pin_opt_rules(FILE* f, void*) {
  out_fprintf(f, "\n ** Pin Assignment Options (Image) ************\n");
  bool any = false;
  // The call stands left of the "or" on purpose: with any first, short-circuiting would stop the
  // printing after the first owner that had something to show.
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next)
    any = print_pin_opt_owner(f, "Image", i->name, image_pin_assignment(i), i->pins) || any;
  if (!any) out_fprintf(f, "\tNone.\n");
  out_fprintf(f, "\n ** Pin Assignment Options (Component) ********\n");
  any = false;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    any = print_pin_opt_owner(f, "Component", c->pname, component_pin_assignment(c), c->pins) || any;
  if (!any) out_fprintf(f, "\tNone.\n");
}

}  // namespace

int report_pin_opt_rules(const char* destination, void* argument) {
  return write_report(destination, argument, report_pin_opt_rules, "pinopt.tmp", "Pin Optimization Rule",
                      "$/pinopt.rpt", "Pin Optimization Rule", write_pin_opt_rules);
}
