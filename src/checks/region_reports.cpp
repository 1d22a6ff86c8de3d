/*
 * Writes the regions report and the region section of the rules listing, both by walking
 * rule_region_list. report_regions hands write_regions to write_report, which settles the
 * destination and calls it back with an open stream. Class pairs are found by looking up rules
 * between classes whose region pointer is the region at hand, and shape lines go through the
 * shared report_file stream.
 */
#include "checks/region_reports.h"

#include <cstring>
#include <string>
#include <vector>

#include "checks/class_reports.h"
#include "checks/report_output.h"
#include "checks/rule_listing.h"
#include "database/library.h"
#include "database/net.h"
#include "geometry/shape.h"
#include "rules/class_pair_rules.h"
#include "rules/rule_record.h"
#include "rules/rules.h"
#include "runtime/output.h"

namespace {

std::vector<const net_class_typ*> classes_in_order() {
  std::vector<const net_class_typ*> out;
  for (const net_class_typ* c = first_class(); c; c = c->next) out.push_back(c);
  return out;
}

// The leading blank is needed because the text is appended directly to a shape line; a value other
// than 1 or 2 adds nothing.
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
    // The order of tests decides the heading: a region with both a net and a class is listed as a
    // net region.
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
    // Putting the earlier stream back keeps this body from changing where later shape lines go,
    // even if f was not report_file on entry.
    report_file = saved;
  }
  if (n > 0) out_fprintf(f, "\n For Region Rules, use the report rules command\n");
  out_fprintf(f, "===========================================================\n");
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
        // Rules are compared by address, so only classes that share the very same rule record with
        // class q join its group: if A-B and A-C share one, the line reads (classes A B C ).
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
  // A first pass finds out whether there is anything to list; regions without rules or class pairs
  // get one line instead of headings.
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
    if (r->net) out_fprintf(f, "\n    Net Region %s (net %s):\n", name, net_name(r->net));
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

// Passing itself as the writer makes the destination "window" work: write_report then has this
// function called again with a temporary path, and that second call takes the file branch.
int report_regions(const char* destination, void* argument) {
  return write_report(destination, argument, report_regions, "regions.tmp", "Regions", "$/regions.rpt", "Regions",
                      write_regions);
}
