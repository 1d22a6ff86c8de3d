/*
 * Writes the text reports on padstacks, vias, stacked vias and jumpers, and the padstack section
 * of a rule listing. Most of the public report functions hand write_report a writer callback with
 * their file and window names; the jumper report opens its file itself, and the rules section
 * prints into the caller's stream. Each writer first stores its stream in the shared report_file,
 * because the cut and overlap printers take no stream and read it from there. stacked_via_depth
 * supplies the figure that the stack report compares with the PCB rule.
 */
#include "checks/padstack_reports.h"

#include <cstdio>
#include <string>
#include <vector>

#include "checks/design_defaults.h"
#include "checks/report_output.h"
#include "checks/rule_listing.h"
#include "database/design.h"
#include "database/jumper.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/via_grid.h"
#include "database/rule_record.h"
#include "runtime/output.h"

namespace {

const char* padstack_word() { return fanout_word(1); }

// The underline is as long as the heading: "Via VIA1" gets eight dashes.
void print_head(FILE* f, const std::string& head) {
  out_fprintf(f, "%s\n", head.c_str());
  out_fprintf(f, "%s\n", std::string(head.size(), '-').c_str());
}

// One value when both directions agree (in database units), else both.
void print_pair(FILE* f, const char* lead, int32_t h, int32_t v, const char* tail) {
  // Compared before conversion, so two lengths one unit apart print as a pair even if their four
  // decimals look alike.
  if (h == v) out_fprintf(f, "%s%8.4f%s", lead, report_length(h), tail);
  else out_fprintf(f, "%shoriz. %8.4f, vert. %8.4f%s", lead, report_length(h), report_length(v), tail);
}

// Prints one row per width range, indented by 28 blanks to stand under the default value.
// report_file must already be set.
void print_overlap_width_table(const std::vector<via_cut_typ::width_range>& table) {
  FILE* f = report_file;
  for (const via_cut_typ::width_range& r : table) {
    if (r.overhang_x == r.overhang_y)
      out_fprintf(f, "%28s%8.4f, for %8.4f <= wire width <= %8.4f\n", "", report_length(r.overhang_x), report_length(r.min_width),
                  report_length(r.max_width));
    else
      out_fprintf(f, "%28shoriz. %8.4f, vert. %8.4f,   for %8.4f <= wire width <= %8.4f\n", "", report_length(r.overhang_x),
                  report_length(r.overhang_y), report_length(r.min_width), report_length(r.max_width));
  }
}

// The overlap of one connect layer; a width table is the exception to the
// plain value, which then stands as the default.
void print_layer_overlap(const via_cut_typ& c, int side) {
  FILE* f = report_file;
  // Side 0 reads the first connect layer with its overhangs, any other side the second; the two
  // must be switched together or a layer is shown with the other's values.
  const int layer = side == 0 ? c.connect1 : c.connect2;
  const int32_t h = side == 0 ? c.overhang1_x : c.overhang2_x;
  const int32_t v = side == 0 ? c.overhang1_y : c.overhang2_y;
  // The table belongs to whichever connect layer it was given for.
  const std::vector<via_cut_typ::width_range>* table = nullptr;
  // The slot number says nothing about the side, only range_layer does. Empty tables are passed
  // over, and if both slots name this layer the later one wins.
  for (int k = 0; k < 2; ++k)
    if (!c.ranges[k].empty() && c.range_layer[k] == layer) table = &c.ranges[k];
  const std::string lead = std::string("   overlap of layer ") + report_layer_name(layer) + ": ";
  print_pair(f, lead.c_str(), h, v, table ? " (default)\n" : "\n");
  if (table) print_overlap_width_table(*table);
}

// Walks the cut chain of a via array or template; a null chain prints nothing. The order for each
// cut is size, clearance, both connect layers, then the connect-off layers.
void print_via_array_cuts(const via_cut_typ* first) {
  FILE* f = report_file;
  for (const via_cut_typ* c = first; c; c = c->next) {
    if (c->name && *c->name)
      out_fprintf(f, " Cut layer %s between layer %s and layer %s:\n", c->name, report_layer_name(c->connect1),
                  report_layer_name(c->connect2));
    else
      out_fprintf(f, " Cut between layer %s and layer %s:\n", report_layer_name(c->connect1), report_layer_name(c->connect2));
    print_pair(f, "   cut size: ", c->size_x, c->size_y, "\n");
    print_pair(f, "   cut clearance: ", c->clear_x, c->clear_y, "\n");
    print_layer_overlap(*c, 0);
    print_layer_overlap(*c, 1);
    // The reader keeps the connect-off overlaps newest first.
    std::vector<const shape_typ*> off;
    // Inserting at the front turns the chain round: C, B, A is printed as A, B, C.
    for (const shape_typ* s = c->no_connect; s; s = s->next) off.insert(off.begin(), s);
    for (const shape_typ* s : off) {
      const std::string lead = std::string("   overlap of layer ") + report_layer_name(s->zlo) + ": ";
      // These shapes carry no position: xlo and ylo hold the horizontal and vertical overlap, and
      // zlo the layer.
      print_pair(f, lead.c_str(), s->xlo, s->ylo, "  *connect off*\n");
    }
  }
}

// Only the lowest bit of array marks a template; the other bits are ignored.
bool is_template(const padstack_typ* p) { return (p->array & 1) != 0; }

// Compares padstack pointers, not names, over the whole list of via definitions.
bool used_by_a_via(const padstack_typ* p) {
  for (term_typ* v = first_via_definition(); v; v = v->next_in_list)
    if (v->p_pads == p) return true;
  return false;
}

// The unnamed argument is there to fit the callback that write_report takes. Templates and
// ordinary padstacks share one loop, but only the latter are counted in listed.
void write_padstacks(FILE* f, void*) {
  report_file = f;
  const bool ic = is_ic_mode();
  out_fprintf(f, "== %s Report ======================================\n\n", padstack_word());
  int listed = 0;
  for (const padstack_typ* p = first_padstack(); p; p = p->next) {
    if (ic) {
      // IC designs leave out padstacks on a single layer, templates included, and then those that
      // are neither a template nor the padstack of a via definition.
      if (p->zlo == p->zhi) continue;
      if (!is_template(p) && !used_by_a_via(p)) continue;
    }
    const char* name = p->name ? p->name : "";
    std::string head;
    if (is_template(p)) {
      head = std::string("Via Array Template ") + name;
    } else {
      head = std::string(padstack_word()) + " " + name;
      ++listed;
    }
    print_head(f, head);
    // Attach and rotate are stored as prohibitions, so a set bit prints "off"; absolute is stored
    // directly, so a set bit prints "on".
    out_fprintf(f, " Attach = %s, Rotate = %s", (p->flags & padstack_flags::kNoAttach) ? "off" : "on",
                (p->flags & padstack_flags::kNoRotation) ? "off" : "on");
    if (ic) out_fprintf(f, ", Absolute = %s\n", (p->flags & padstack_flags::kAbsolute) ? "on" : "off");
    else out_fprintf(f, "\n");
    if (is_template(p)) {
      // A template without its cut data has nothing more to show; the rest
      // of the report still holds.
      if (p->va_template) print_via_array_cuts(p->va_template->cuts);
    } else {
      for (const shape_typ* s = p->shapes; s; s = s->next) print_shape_line(s, true, "");
    }
    out_fprintf(f, "\n");
  }
  for (const jumper_typ* j = jumper_typ::firstJumper(); j; j = j->next) {
    out_fprintf(f, "Fixed Length Jumper: %8.4f", report_length(j->length));
    // The via is named only when the jumper has one, that via has a padstack and the padstack has
    // a name; otherwise the length stands alone.
    if (j->via && j->via->p_pads && j->via->p_pads->name) out_fprintf(f, "  -  Uses via: %s", j->via->p_pads->name);
    out_fprintf(f, "\n\n");
  }
  // A report holding nothing but templates leaves listed at 0 and closes without this hint.
  if (listed) out_fprintf(f, "\n For %s Rules, use the report rules command\n", padstack_word());
  out_fprintf(f, "=========================================================\n");
}

void write_vias(FILE* f, void*) {
  report_file = f;
  out_fprintf(f, "== Via Report =========================================\n\n");
  bool first = true;
  for (term_typ* v = first_via_definition(); v; v = v->next_in_list) {
    if (!first) out_fprintf(f, "------------------------------------------------------\n\n");
    first = false;
    const padstack_typ* p = v->p_pads;
    // array can only be true with a padstack present, which is why the array branch below reads p
    // without testing it again. A via without a padstack still gets its heading, its layers and
    // "Unselected".
    const bool array = p && (v->kind_word & term_kind::kViaArray) != 0;
    const char* name = p && p->name ? p->name : "";
    print_head(f, std::string(array ? "Via array " : "Via ") + name);
    if (v->zlo > 0) {
      out_fprintf(f, " Layer %s", report_layer_name(v->zlo));
      out_fprintf(f, " to %s\n", report_layer_name(v->zhi));
    } else {
      out_fprintf(f, " No Signal Layers Defined\n");
    }
    out_fprintf(f, " %s for Routing\n", p && p->usable_as_via ? "Selected" : "Unselected");
    // Starting at 0 keeps the grid lines away when there is no padstack to ask. The axes are
    // independent: xs = 0 with ys = 50 prints the Y line alone.
    int32_t xs = 0, ys = 0, xo = 0, yo = 0;
    if (p) get_via_grid(p, &xs, &ys, &xo, &yo);
    if (xs > 0) out_fprintf(f, " X Grid:          %8.4f with offset %8.4f\n", report_length(xs), report_length(xo));
    if (ys > 0) out_fprintf(f, " Y Grid:          %8.4f with offset %8.4f\n", report_length(ys), report_length(yo));
    if (array) {
      if (p->va_template) print_via_array_cuts(p->va_template->cuts);
    } else if (p) {
      out_fprintf(f, " Outline: ");
      out_fprintf(f, "      %8.4f  %8.4f", report_length(p->xlo), report_length(p->ylo));
      out_fprintf(f, " to %8.4f  %8.4f\n", report_length(p->xhi), report_length(p->yhi));
      for (const shape_typ* s = p->shapes; s; s = s->next) print_shape_line(s, true, "");
    }
  }
  out_fprintf(f, "\n=======================================================\n");
}

// Lists each via whose own stack, counted downward, is deeper than the rule. With a rule of 2 and
// three vias linked one above the other, the depths from the bottom are 1, 2 and 3, and only the
// top via is listed.
void write_stack_via_depth(FILE* f, void*) {
  report_file = f;
  out_fprintf(f, "== Stack Via Depth Report =====================================\n\n");
  const int rule = pcb_stack_via_depth();
  // Only a negative value means no rule. A rule of 0 is in effect and reports every via, since the
  // depth is at least 1.
  if (rule < 0) {
    out_fprintf(f, "  -- No Stack Via Depth Rule In Effect --\n");
  } else {
    int n = 0;
    for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
      for (term_typ* t = net->first_term; t; t = t->pterm) {
        if (t->node() != VIA) continue;
        const int d = stacked_via_depth(t);
        if (d <= rule) continue;
        ++n;
        out_fprintf(f, " #%d: Stack Via Depth exceeded  rule %d  actual %d\n", n, rule, d);
        out_fprintf(f, " VIA %10.4f %10.4f %s %s", report_length(t->x), report_length(t->y), padstack_word(),
                    t->p_pads && t->p_pads->name ? t->p_pads->name : "");
        out_fprintf(f, " Layer %s", report_layer_name(t->zlo));
        out_fprintf(f, " to %s\n", report_layer_name(t->zhi));
        for (const shape_typ* s = t->shape; s; s = s->next) print_shape_line(s, true, "");
      }
    }
    if (n == 0) out_fprintf(f, "  -- No Stack Via Depth Rule Violations Found --\n");
  }
  out_fprintf(f, "\n=======================================================\n");
}

}  // namespace

// Counts the via itself and adds the depth of each via wired directly below it, by recursion. A
// via with nothing below returns 1. Vias above are not counted, so the full height of a stack is
// found only from its top.
int stacked_via_depth(term_typ* via) {
  // The links are rebuilt on every call, before the walk reads them, and the recursion does so for
  // each lower via in turn; this is why the parameter is not const.
  via->rebuildLinks();
  int depth = 1;
  for (link_typ* l = via->wireLinks(); l; l = l->next) {
    const wire_typ* w = static_cast<const wire_typ*>(l->item);
    if (!w) continue;
    // The via may be either end of the wire, so the far end is whichever one it is not.
    term_typ* other = w->termFrom() == via ? w->termTo() : w->termFrom();
    // Only a via straight below this one continues the stack; the first
    // layers fall along the chain, so the walk ends.
    if (other && other != via && other->node() == VIA && other->x == via->x && other->y == via->y &&
        other->zlo < via->zlo)
      depth += stacked_via_depth(other);
  }
  return depth;
}

// Hands over itself as well as the writer, so its signature has to match what write_report expects
// of a report function.
int report_stackviadepth(const char* destination, void* argument) {
  return write_report(destination, argument, report_stackviadepth, "stack_via_depth.tmp", "Stack_via_depth",
                      "$/stackviadepth.rpt", "Stack_via_depth", write_stack_via_depth);
}

// Returns 1 when the file cannot be opened, before report_file is touched, and 0 otherwise.
int report_jumpers(const char* destination, void*) {
  // No window form: "window" names a file like any other.
  const char* default_name = "$/jumpers.rpt";
  FILE* f = report_open_file(destination, default_name, "w");
  if (!f) return 1;
  report_file = f;
  out_fprintf(f, "== Net Order Report ===================================\n\n");
  long count = 0;
  // Deleted wires can still be on a net's chain, so the state is tested along with the jumper
  // attribute; without that they would be counted.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && (w->attributes & wire_attr::kJumper)) ++count;
  out_printf("Total Jumpers = %ld\n", count);
  out_fprintf(f, "\n=======================================================\n");
  report_info_file(destination, default_name, "Vias", f);
  return 0;
}

// Both branches use the same writer, which asks for the mode again itself; only the file and
// window names differ.
int report_padstack(const char* destination, void* argument) {
  // The mode, not the keyword, names the report.
  if (is_ic_mode())
    return write_report(destination, argument, report_padstack, "via_image.tmp", padstack_word(), "$/via_image.rpt",
                        "Via Image", write_padstacks);
  return write_report(destination, argument, report_padstack, "padstack.tmp", padstack_word(), "$/padstack.rpt",
                      "Padstack", write_padstacks);
}

int report_vias(const char* destination, void* argument) {
  return write_report(destination, argument, report_vias, "vias.tmp", "Via", "$/vias.rpt", "Vias", write_vias);
}

void print_padstack_rules_section(FILE* f) {
  out_fprintf(f, "\n %s Rules:\n", padstack_word());
  bool any = false;
  // A first pass looks for any rule, so that the section says there are none instead of ending
  // after its heading.
  for (const padstack_typ* p = first_padstack(); p; p = p->next) any = any || p->rule;
  if (!any) {
    out_fprintf(f, "\n    No %s Rules Currently Defined\n", padstack_word());
    return;
  }
  for (const padstack_typ* p = first_padstack(); p; p = p->next) {
    if (!p->rule) continue;
    // In command form the rule command that sets it again.
    if (rule_command_form) out_fprintf(f, "rule padstack %s \\\n", p->name ? p->name : "");
    else out_fprintf(f, "\n    Padstack %s:\n", p->name ? p->name : "");
    bool printed = false;
    // Only what differs from the default rule is printed, then the parts given per layer. Both
    // calls share printed, which starts afresh for each padstack.
    print_rule_differences(f, p->rule, &default_rule(), &printed, "", false);
    print_layer_parts(f, p->rule, "padstack_layer", true, &printed);
  }
}
