/*
 * Holds the design's boxes and a few settings as plain globals, and answers the mode questions by
 * combining flags from several headers. Nothing is cached: each predicate reads its flags at the
 * call, so an answer changes as soon as a flag does.
 */
#include "database/design.h"

#include "database/component.h"

design_box design_bounds;
design_box signal_boundary;
design_box pcb_boundary;

namespace {
// Both extents must be strictly positive, so the default box of zeros and a box of no width, such
// as xlo = xhi = 500, both give way to design_bounds.
design_box or_design_bounds(const design_box& b) {
  return b.xlo < b.xhi && b.ylo < b.yhi ? b : design_bounds;
}
}  // namespace

design_box signal_boundary_box() { return or_design_bounds(signal_boundary); }
design_box pcb_boundary_box() { return or_design_bounds(pcb_boundary); }
const char* design_kind_word = "PCB";

bool via_at_smd_given = false;
const char* via_at_smd_word = "via_at_smd";
int design_component_count() {
  int n = 0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) ++n;
  return n;
}

#include "geometry/shape.h"
#include "database/reader_state.h"
#include "runtime/strings.h"
#include "runtime/shell_state.h"

int test_point_state = 0;

bool is_pcb_mode() { return !ic_mode_flag; }
bool ic_interlayer_rules() { return ic_mode_flag && ic_interlayer_rules_byte; }
bool new_polygon_decomposition_on() { return new_polygon_decomposition == 1 || new_polygon_decomposition == 2; }
bool ic_test_point_state1() { return ic_mode_flag && test_point_state == 1; }
bool ic_test_point_state2() { return ic_mode_flag && test_point_state == 2; }
bool ic_search_tapering() { return ic_mode_flag && search_tapering; }
bool is_quorin_host() { return !ic_mode_flag && host_cad_name && strings_equal(host_cad_name, "quorin", false); }
bool ic_mode_or_shape_flag(const shape_typ* s) { return ic_mode_flag || (s && s->squareAperture()); }
bool ic_or_mode_flag() { return (ic_mode_flag || microvia) && rotate_via; }
