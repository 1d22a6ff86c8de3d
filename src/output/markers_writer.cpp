/*
 * Writes the marker list as a parenthesised section headed by its resolution per inch, stopping at
 * the first marker that fails.
 */
#include "output/markers_writer.h"

#include "database/markers.h"
#include "database/units.h"
#include "output/output_files.h"
#include "output/wires_writer.h"

namespace {

// Database units per inch of the master unit.
int32_t dbu_per_inch() {
  // Inches per unit, indexed by the number lookup_unit gives; slot 0 is never used.
  static const double inches[] = {0.0, 1.0, 0.001, 1.0 / 2.54, 1.0 / 25.4, 1.0 / 25400.0, 1.0 / 25400000.0};
  const int unit = lookup_unit(master_unit_name());
  if (unit < 1 || unit > 6) return master_resolution();
  // Adding 0.5 rounds, as the cast truncates: a resolution of 1000 with 1 / 25.4 inch gives 25400.
  return static_cast<int32_t>(master_resolution() / inches[unit] + 0.5);
}

}  // namespace

int write_marker(FILE* f, const marker_typ* m) {
  file_writer w{f};
  w.put("  (marker ");
  if (m->shape) write_shape_descriptor(w, m->shape, nullptr);
  // A marker without a rule ID still gets its line, with nothing after the keyword.
  w.put("\n   (ruleID %s)\n", m->rule_id ? m->rule_id : "");
  if (m->info) w.put("   (info %s)\n", m->info);
  w.put("  )\n");
  return w.failed ? 1 : 0;
}

int write_markers(FILE* f) {
  if (!first_marker() || !(markers_read() || marker_list_changed())) return 0;
  file_writer w{f};
  if (!w.put(" (markers\n") || !w.put("  (resolution %s %d)\n", "INCH", dbu_per_inch())) return 1;
  for (const marker_typ* m = first_marker(); m; m = m->next)
    if (write_marker(f, m) != 0) return 1;
  return w.put(" )\n") ? 0 : 1;
}
