// End caps and minimum areas of via arrays.  A via template that carries
// "overhang_by_wire" or "overhang_by_array" wants its longer overhang along
// the wires that leave it or along the array's long side, and a layer with a
// minimum area wants enough metal around each array on it.  The rule set is
// made from the templates and layers for one operation; the checker marks
// the vias that fall short, and the repair passes rebuild those vias with
// other overhangs.
#pragma once

#include <cstdint>

struct end_cap_entry;

// The rule set of the design as it stands (none when no template has a
// rule); its entries are freed with free_end_cap_entries.  The warnings of
// the set-up are emitted here.
end_cap_entry* build_end_cap_rules();

// The violations of every via of the nets not skipped, each marked; with
// announce the total is emitted.
int check_end_caps(bool announce);
// The same for the vias whose shapes lie in the box, marked without making
// the markers the design's yet (the area check puts them in).
int check_end_caps_in_area(bool announce, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);

// The end-cap markers of the design, one entry each, into the named report
// file ("$/endcap.rpt" by default) or the report window; 0, or 1 when the
// file cannot be opened.
int report_end_cap_violations(const char* destination, void* unused);

// The settings of the repair commands.
struct end_cap_repair_settings {
  bool check_clearance = true;
  bool push = true;
  bool area = false;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
};
end_cap_repair_settings& end_cap_repair();

// The repair passes: every end-cap marker of the design, or only those over
// the repair area.  Each rebuilds the vias it can and tells how many.
void fix_end_cap_pass();
void fix_end_cap_pass_area();

// The next multiple of the layer's pitch at or above v (v itself when the
// layer has no pitch).
int32_t raise_to_layer_pitch(int32_t v, int layer);
