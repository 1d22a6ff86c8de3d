#include "reports/region_reports.h"

#include <cstring>
#include <string>
#include <vector>

#include "reports/class_reports.h"
#include "checks/conflict_check.h"
#include "checks/report_output.h"
#include "checks/rule_listing.h"
#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "output/wires_writer.h"
#include "reader/keepouts.h"
#include "rules/class_pair_rules.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/output.h"

namespace {

std::vector<const net_class_typ*> classes_in_order() {
  std::vector<const net_class_typ*> out;
  for (const net_class_typ* c = first_class(); c; c = c->next) out.push_back(c);
  return out;
}

const char* direction_text(int direction) {
  if (direction == 1) return " Vertical";
  if (direction == 2) return " Horizontal";
  return "";
}

void write_regions(FILE* f, void*) {
  out_fprintf(f, "== Regions Report ===========================================\n");
  int n = 0;
  for (const rule_region* r = rule_region_list; r; r = r->next) ++n;
  if (n > 0) {
    out_fprintf(f, "\n Number of Regions Defined: %d\n", n);
  } else {
    out_fprintf(f, "**********************************\n");
    out_fprintf(f, "** No Regions Currently Defined **\n");
    out_fprintf(f, "**********************************\n");
  }
  for (const rule_region* r = rule_region_list; r; r = r->next) {
    const char* name = r->name ? r->name : "";
    if (r->net) {
      out_fprintf(f, "\n Net Region %s (net %s) ----------\n", name, net_name(r->net));
    } else if (r->cls) {
      out_fprintf(f, "\n Class Region %s (class %s) ----------\n", name, r->cls->name ? r->cls->name : "");
    } else if (r->class_to_class) {
      out_fprintf(f, "\n Class_Class Region %s ----------\n", name);
      print_region_class_pairs(f, r);
    } else {
      out_fprintf(f, "\n Region %s ----------\n", name);
    }
    out_fprintf(f, " Shape Layer_ID    X1         Y1          X2        Y2\n");
    // The shape line writes to the current report stream.
    FILE* saved = report_file;
    report_file = f;
    for (const shape_typ* s = r->shapes; s; s = s->next) print_shape_line(s, true, direction_text(r->direction));
    report_file = saved;
  }
  if (n > 0) out_fprintf(f, "\n For Region Rules, use the report rules command\n");
  out_fprintf(f, "===========================================================\n");
}

const char* keepout_type_text(int owner_kind) {
  switch (owner_kind) {
    case OBJ_KEEPOUT: return "Keepout";
    case OBJ_BEND_KEEPOUT: return "Bend Keepout";
    case OBJ_VIA_KEEPOUT: return "Via Keepout";
    case OBJ_WIRE_KEEPOUT: return "Wire Keepout";
    case OBJ_H_KEEPOUT: return "Horiz Keepout";
    case OBJ_V_KEEPOUT: return "Vert Keepout";
    case OBJ_PLACE_KEEPOUT: return "Place Keepout";
    // The first elongation kind marks areas the router makes for itself.
    case OBJ_ELONGATE_KEEPOUT_2: return "Elong Keepout";
    default: return nullptr;
  }
}

// A named keepout shows its name; an anonymous one only carries the name
// its net was given when it was read.
bool keepout_named(const net_typ* net) {
  for (const design_keepout& k : design_keepouts())
    if (k.net == net) return !k.anonymous;
  return false;
}

bool component_keepout(const term_typ* t) {
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    for (const term_typ* k = c->keepoutTerm(); k; k = k->next_in_list)
      if (k == t) return true;
  return false;
}

void write_keepout_header(FILE* f, bool* header_done) {
  if (*header_done) return;
  out_fprintf(f, "\nKeepout Type  Shape Type  Layers  Coordinate List\n");
  out_fprintf(f, "------------  ----------  ------  ---------------\n");
  *header_done = true;
}

// A round keepout with windows, once, as it was given (its shapes are
// pieces round the windows).
void write_outline_line(FILE* f, const char* type, const keepout_outline& o, const char* id) {
  shape_typ on;
  on.zlo = o.zlo;
  on.zhi = o.zhi;
  const char* layer = shape_layer_name(&on);
  if (!layer) layer = "";
  out_fprintf(f, "\n%-14s%-12s%-8s%6s, %6s   Dia = %6s", type, "Circle", layer, format_dbu(o.points[0].first),
              format_dbu(o.points[0].second), format_dbu(o.width));
  if (id) out_fprintf(f, " (ID: %s)", id);
  out_fprintf(f, "\n");
}

// Writes the keepout shapes of one net; true when anything was written.
bool write_net_keepouts(FILE* f, const net_typ* net, bool named, bool* header_done) {
  bool any = false;
  const char* id = net_name(net);
  const design_keepout* design = design_keepout_of(net);
  const keepout_outline* o = design ? standing_outline(*design) : nullptr;
  // Paths are left out of the listing, windowed or not, as the boundary's
  // own are: a windowed one holds the pieces round its windows.
  if (o && o->kind == PATH) return false;
  if (o) {
    if (const char* type = keepout_type_text(design->owner_kind)) {
      write_keepout_header(f, header_done);
      write_outline_line(f, type, *o, named ? id : nullptr);
      return true;
    }
  }
  for (const term_typ* t = net->first_term; t; t = t->pterm) {
    // An image's keepouts stand where its components put them: the
    // image's own are templates round its origin.
    if (is_image_keepout_template(t)) continue;
    // A component's copy of a plain keepout is held as copper of its
    // keepout net.
    const bool component_copy = component_keepout(t);
    const shape_typ* s = t->shape;
    while (s) {
      const shape_typ* next = s->next;
      const int kind = component_copy && s->objKind() == OBJ_TERM ? OBJ_KEEPOUT : s->objKind();
      const char* type = keepout_type_text(kind);
      // Paths draw outlines (the boundary's own keepouts, and the border of
      // a zoned polygon); a polygon is listed once, from its first marked
      // shape.
      const bool printable = type && !s->isPath() &&
                             (s->shapeKind() == CIRCLE || s->shapeKind() == RECTANGLE || s->polygonStart());
      if (!printable) {
        s = next;
        continue;
      }
      write_keepout_header(f, header_done);
      any = true;
      const char* layer = shape_layer_name(s);
      if (!layer) layer = "";
      if (s->polygonStart()) {
        // A zoned polygon leads with its area pieces, the first of them
        // marked too; their fields are slab boxes, so the outline is read
        // from the border that follows them.
        const shape_typ* border = s;
        if (is_polygon_piece(s)) {
          const shape_typ* b = s->next;
          while (b && is_polygon_piece(b) && !b->polygonStart()) b = b->next;
          if (b && b->isPath() && b->polygonShape() && b->polygonStart()) border = b;
        }
        out_fprintf(f, "\n%-14s%-12s%-8s%6s, %6s  %6s, %6s", type, "Polygon", layer, format_dbu(border->xpt),
                    format_dbu(border->ypt), format_dbu(border->xsize), format_dbu(border->ysize));
        if (named) out_fprintf(f, " (ID: %s)", id);
        // The outline's other corners: the end point of each following edge
        // up to the start of the next outline, two to a line.
        bool new_line = true;
        for (next = border->next; next && next->polygonShape() && !next->polygonStart(); next = next->next) {
          out_fprintf(f, new_line ? "\n%34s" : "  ", "");
          out_fprintf(f, "%6s, %6s", format_dbu(next->xsize), format_dbu(next->ysize));
          new_line = !new_line;
        }
        out_fprintf(f, "\n");
      } else if (s->shapeKind() == CIRCLE) {
        out_fprintf(f, "\n%-14s%-12s%-8s%6s, %6s   Dia = %6s", type, "Circle", layer, format_dbu(s->xpt),
                    format_dbu(s->ypt), format_dbu(s->diameter));
        if (named) out_fprintf(f, " (ID: %s)", id);
        out_fprintf(f, "\n");
      } else {
        out_fprintf(f, "\n%-14s%-12s%-8s%6s, %6s  %6s, %6s", type, "Rectangle", layer, format_dbu(s->xlo),
                    format_dbu(s->ylo), format_dbu(s->xhi), format_dbu(s->yhi));
        if (named) out_fprintf(f, " (ID: %s)", id);
        out_fprintf(f, "\n");
      }
      s = next;
    }
  }
  return any;
}

void write_keepouts(FILE* f, void*) {
  out_fprintf(f, "== Keepouts Report ======================================================\n");
  bool header_done = false, any = false;
  // Named keepouts first, then the others, each group in list order.
  for (const bool named_pass : {true, false})
    for (const net_typ* n = first_special_net(); n; n = n->next)
      if (keepout_named(n) == named_pass) any = write_net_keepouts(f, n, named_pass, &header_done) || any;
  if (!any) {
    out_fprintf(f, "\n*************************************************************************\n");
    out_fprintf(f, "**  No Keepouts Currently Defined on Top Level(<structure_descriptor>) **\n");
    out_fprintf(f, "*************************************************************************\n\n");
  }
  out_fprintf(f, "=========================================================================\n");
}

}  // namespace

void print_region_class_pairs(FILE* f, const rule_region* region) {
  const std::vector<const net_class_typ*> classes = classes_in_order();
  for (size_t q = 0; q < classes.size(); ++q) {
    if (classes[q]->region != region) continue;
    for (size_t r = q + 1; r < classes.size(); ++r) {
      if (classes[r]->region != region) continue;
      const rule_typ* rule = read_pair_rule(classes[q]->index, classes[r]->index);
      if (!rule) continue;
      bool open = false;
      for (size_t s = q + 1; s < classes.size(); ++s) {
        if (read_pair_rule(classes[q]->index, classes[s]->index) != rule) continue;
        if (!open) out_fprintf(f, " (classes %s ", class_display_name(classes[q]->index));
        out_fprintf(f, "%s ", class_display_name(classes[s]->index));
        open = true;
      }
      if (open) out_fprintf(f, ")\n");
    }
  }
}

void print_region_rules_section(FILE* f) {
  out_fprintf(f, "\n Region Rules:\n");
  if (!rule_region_list) {
    out_fprintf(f, "\n    No Regions Currently Defined\n");
    return;
  }
  bool any_rule = false, any_pairs = false;
  for (const rule_region* r = rule_region_list; r; r = r->next) {
    any_rule = any_rule || r->rule;
    any_pairs = any_pairs || r->class_to_class;
  }
  if (!any_rule && !any_pairs) {
    out_fprintf(f, "\n    No Region Rules Currently Defined\n");
    return;
  }
  for (const rule_region* r = rule_region_list; r; r = r->next) {
    if (!r->rule) continue;
    const char* name = r->name ? r->name : "";
    // In command form the rule command that sets it again.
    if (rule_command_form) out_fprintf(f, "rule region %s \\\n", name);
    else if (r->net) out_fprintf(f, "\n    Net Region %s (net %s):\n", name, net_name(r->net));
    else if (r->cls) out_fprintf(f, "\n    Class Region %s (class %s):\n", name, r->cls->name ? r->cls->name : "");
    else if (!r->class_to_class) out_fprintf(f, "\n    Region %s:\n", name);
    bool printed = false;
    print_rule_differences(f, r->rule, &default_rule(), &printed, "", false);
    print_layer_parts(f, r->rule, "region_layer", false, &printed);
  }
  // The class pairs of class-to-class regions are rules of the region's
  // class copies.
  if (any_pairs) print_class_class_rules(f, true);
}

int report_regions(const char* destination, void* argument) {
  return write_report(destination, argument, report_regions, "regions.tmp", "Regions", "$/regions.rpt", "Regions",
                      write_regions);
}

int report_keepouts(const char* destination, void* argument) {
  return write_report(destination, argument, report_keepouts, "keepouts.tmp", "Keepouts", "$/keepouts.rpt",
                      "Keepouts", write_keepouts);
}
