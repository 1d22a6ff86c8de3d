/*
 * Keeps the conflicts and density cells of the last run in two process-wide lists and writes each
 * as a text report. The two report functions hand a writer to write_report, which supplies the
 * open file. The writers print nested parenthesised groups whose opening and closing parentheses
 * come from different helpers, so a change to one helper has to be matched in its callers.
 */
#include "ic/devplace/result_reports.h"

#include <cstdio>

#include "checks/report_output.h"
#include "ic/devplace/rule_groups.h"

// The list is created on the first call and never freed, so the reference stays valid until the
// program ends.
std::vector<dlp_violation>& dlp_violation_list() {
  static auto* list = new std::vector<dlp_violation>;
  return *list;
}

std::vector<dlp_density_cell>& dlp_density_cells() {
  static auto* cells = new std::vector<dlp_density_cell>;
  return *cells;
}

// Wiring 4, crossings 3 and 1 and capacities 5 and 5 give (2 + 4) / 10 = 0.6. The early return
// keeps a cell without capacity from dividing by zero.
double dlp_cell_density(const dlp_density_cell& c) {
  const double capacity = c.bot_capacity + c.left_capacity;
  if (capacity <= 0) return 0;
  return (c.internal_wiring * 0.5 + c.bot_crossings + c.left_crossings) / capacity;
}

namespace {

const char kRuler[] = "# ===========================================================\n";

// The words the rule reader takes for the kinds; a kind without one (4 is
// never produced) writes nothing.
const char* violation_word(int kind) {
  // Each word opens a parenthesis that write_violations closes after the area. Kinds 0 and 2 share
  // one word, so the report doesn't tell them apart.
  switch (kind) {
    case 0:
    case 2: return "(spacing_violation ";
    case 1: return "(keepout_violation ";
    case 3: return "(out_of_order ";
    case 5: return "(room_violation ";
    case 6: return "(out_of_row ";
    case 7: return "(out_of_design ";
    case 8: return "(symmetry_vertical_axis_violation ";
    case 9: return "(symmetry_horizontal_axis_violation ";
    case 10: return "(lockx_violation ";
    case 11: return "(locky_violation ";
    case 12: return "(vertical_alignment_violation ";
    case 13: return "(horizontal_alignment_violation ";
    case 14: return "(net_max_length_violation ";
    default: return "";
  }
}

// An object of kind kNone prints nothing, so a conflict with a single object simply leaves its
// second place blank.
void write_object(FILE* f, const dlp_violation_object& o) {
  switch (o.kind) {
    case dlp_violation_object::kComponent: std::fprintf(f, "(component %s)", o.name.c_str()); break;
    case dlp_violation_object::kIoPort:
      std::fprintf(f, "(io_port %s %s)", o.name.empty() ? "<no_name>" : o.name.c_str(), o.net.c_str());
      break;
    case dlp_violation_object::kRoom: std::fprintf(f, "(room %s)", o.name.c_str()); break;
    case dlp_violation_object::kNet: std::fprintf(f, "(net %s)", o.name.c_str()); break;
    default: break;
  }
}

// The last corner also closes the area group, which the caller must have opened.
void put_box_corners(FILE* f, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  std::fprintf(f, "%s ", dlp_format_coord(xlo).c_str());
  std::fprintf(f, "%s ", dlp_format_coord(ylo).c_str());
  std::fprintf(f, "%s ", dlp_format_coord(xhi).c_str());
  std::fprintf(f, "%s)", dlp_format_coord(yhi).c_str());
}

void write_violations(FILE* f, void*) {
  const std::vector<dlp_violation>& list = dlp_violation_list();
  // With no conflicts the banner is the whole report; neither the total nor the ruler follows.
  if (list.empty()) {
    std::fputs("***************************************\n", f);
    std::fputs("** No conflicts are found.           **\n", f);
    std::fputs("***************************************\n", f);
    return;
  }
  std::fputs("# == Conflicts detected by HKT =============\n\n", f);
  for (const dlp_violation& v : list) {
    std::fputs(violation_word(v.kind), f);
    write_object(f, v.first);
    write_object(f, v.second);
    std::fputs("\n\t (violated_area ", f);
    put_box_corners(f, v.xlo, v.ylo, v.xhi, v.yhi);
    // put_box_corners has closed the area, so this parenthesis ends the conflict opened by
    // violation_word.
    std::fputs(")\n", f);
  }
  std::fprintf(f, "\n\nTotal number of conflicts = %d\n\n", static_cast<int>(list.size()));
  std::fputs(kRuler, f);
}

// Row-piece cells and channels are numbered apart, each from 0.
void write_density_map(FILE* f, void*) {
  std::fputs("# === Placement Density Map =================================\n", f);
  int cells = 0, channels = 0;
  for (const dlp_density_cell& c : dlp_density_cells()) {
    // Two groups are opened here, the cell and its area. The corners close the area, and the
    // second parenthesis after the density closes the cell.
    if (c.row_piece) std::fprintf(f, "(gCell gCell_%d (gcell_area ", cells++);
    else std::fprintf(f, "(channel channel_%d (channel_area ", channels++);
    put_box_corners(f, c.xlo, c.ylo, c.xhi, c.yhi);
    std::fputs("\n", f);
    std::fprintf(f, "    (left_crossings %.2f)", c.left_crossings);
    std::fprintf(f, "(bot_crossings %.2f)", c.bot_crossings);
    std::fprintf(f, "(internal_wiring %.2f)\n", c.internal_wiring);
    std::fprintf(f, "    (left_capacity %.2f)", c.left_capacity);
    std::fprintf(f, "(bot_capacity %.2f)\n", c.bot_capacity);
    // The density is computed from the unrounded values, so it can differ slightly from what the
    // printed two-digit figures give.
    std::fprintf(f, "    (density %.2f))\n", dlp_cell_density(c));
  }
  std::fputs(kRuler, f);
}

}  // namespace

// write_report gets the writer as a callback together with this function's own address, and its
// result is passed on unchanged. The density report below works the same way.
int report_dlp_violations(const char* destination, void* argument) {
  return write_report(destination, argument, report_dlp_violations, "violate.rpt", "DlpViolation", "$/violate.rpt",
                      "DlpViolation", write_violations);
}

int report_place_density(const char* destination, void* argument) {
  return write_report(destination, argument, report_place_density, "PlaceDensity.tmp", "PlaceDensity",
                      "$/PlaceDensity.rpt", "PlaceDensity", write_density_map);
}
