/*
 * Keeps seeding and converge grids under fixed names and copies one set at a time onto the
 * design's wire and via grids. Setup defines the names and turns on two flags in route_grids;
 * later switches look the grids up by name and do nothing once both flags are off. Completion
 * decides which set a seeding request applies. Separately, a named grid is turned into keep-out
 * lines whose owning net is remembered between calls, so that a rebuild replaces the old lines.
 */
#include "route/global/smart_grids.h"

#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/reader_state.h"
#include "database/routing/wire_grid.h"
#include "database/summary.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "route/fanout/grid_settings.h"
#include "rules/via_grid.h"
#include "runtime/display_hooks.h"
#include "undo/conflict_marker_removal.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/units.h"


namespace {

constexpr const char* kSeedingWire = "smart_seeding_wire";
constexpr const char* kConvergeWire = "smart_converge_wire";
constexpr const char* kSeedingVia = "smart_seeding_via";
constexpr const char* kConvergeVia = "smart_converge_via";

// The special net whose area terminal owns the keep-out lines.  A new
// design frees it with the other special nets, so it counts only while the
// special net list still holds it.
net_typ* keepout_net = nullptr;

// Only addresses are compared: the remembered net may already be freed, so it must not be
// dereferenced before this returns true.
bool keepout_net_alive() {
  for (net_typ* n = first_special_net(); n; n = n->next)
    if (n == keepout_net) return true;
  return false;
}

void report_change(const char* what, int32_t pitch) {
  emit_message("gridChanged", "PCB", what, fdbl("%7.4f", to_user_units(pitch)));
}

// An axis value other than kX or kY defines both directions.
void put_named_grid(const char* name, int32_t pitch, int32_t x_offset, int32_t y_offset, int axis) {
  if (axis != grid_axis::kY) define_grid(name, pitch, grid_axis::kX, x_offset);
  if (axis != grid_axis::kX) define_grid(name, pitch, grid_axis::kY, y_offset);
}

void apply_wire_grid(const char* name, bool report) {
  int32_t xs, ys, xo, yo;
  read_axis_grids(find_grid(name), find_grid(name), &xs, &ys, &xo, &yo);
  for (int z = 1; z <= design_layer_count; ++z) {
    set_layer_wire_grid(xs, z, grid_axis::kX, xo);
    set_layer_wire_grid(ys, z, grid_axis::kY, yo);
  }
  if (!report) return;
  report_change("wire x", xs);
  report_change("wire y", ys);
}

void apply_via_grid(const char* name, bool report) {
  int32_t xs, ys, xo, yo;
  read_axis_grids(find_grid(name), find_grid(name), &xs, &ys, &xo, &yo);
  set_via_grid(xs, nullptr, grid_axis::kX, xo);
  set_via_grid(ys, nullptr, grid_axis::kY, yo);
  if (!report) return;
  report_change("via x", xs);
  report_change("via y", ys);
}

double completion_percent() {
  int unroutes = 0;
  double ratio = 1.0;
  length_completion(&unroutes, &ratio);
  return ratio * 100.0;
}

// The first grid line at or above v.
int64_t first_line_at_or_above(int64_t v, int64_t pitch, int64_t offset) {
  // Division truncates towards zero, so the line found can lie below v and is then moved up one.
  // For pitch 10 and offset 0, 25 gives 20 and then 30, while -25 gives -20 at once. The pitch
  // must not be 0.
  int64_t k = (v - offset) / pitch;
  if (offset + k * pitch < v) ++k;
  return offset + k * pitch;
}

term_typ* keepout_terminal() {
  net_typ* net = keepout_net && keepout_net_alive() ? keepout_net : nullptr;
  if (net && net->first_term && net->first_term->node() == AREA) {
    // The check's markers point at the lines they found a via on.
    remove_markers_of_shapes(net->first_term->shape);
    delete_shape_chain(net->first_term->shape, true);
    // The terminal lives on without shapes, so its pointer is cleared lest it lead to the deleted
    // chain.
    net->first_term->shape = nullptr;
    return net->first_term;
  }
  net = create_sp_net();
  if (!net) return nullptr;
  keepout_net = net;
  const design_box b = signal_boundary_box();
  term_typ* t = new_terminal(AREA, b.xlo, b.ylo, 1, design_layer_count, 0.0);
  if (t) net->addTerm(t);
  return t;
}

shape_typ* keepout_line(term_typ* owner, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  shape_typ* s = new_shape();
  init_shape_fields(s, PATH, owner, OBJ_VIA_KEEPOUT, 0, x1, y1, x2, y2, 0, std::min(x1, x2), std::min(y1, y2),
                    std::max(x1, x2), std::max(y1, y2), 1, design_layer_count);
  // The checker tests via centres against the grid only for these lines.
  s->setPolygonBit(1u << 13, true);
  return s;
}

}  // namespace

int grid_smart_command(int32_t wire, int32_t via, int32_t x_offset, int32_t y_offset) {
  if (wire < 0 || via < 0) {
    emit_message("smartReqGrid");
    return 1;
  }
  // Rounds the via grid up to a multiple of the wire grid: wire 25 and via 60 give 75. A wire grid
  // of 0 skips this and so avoids dividing by zero.
  if (wire > 0 && via % wire != 0) via = (via / wire + 1) * wire;
  const between_via_grids between = compute_between_via_grids(wire, via);
  // The wire grid serves for both seeding and converging; only the via grid differs between the
  // two sets.
  setup_smart_grids(wire, between.two_between, wire, via, x_offset, y_offset);
  // The routing tables and the completion are brought up to date for the
  // grids the command put on.
  compute_summary();
  return 0;
}

void setup_smart_grids(int32_t seeding_wire, int32_t seeding_via, int32_t converge_wire, int32_t converge_via,
                       int32_t x_offset, int32_t y_offset, int axis) {
  // The flags must be on and the four grids defined before the last call, which returns early with
  // both flags off and finds the grids by name.
  route_grids.smart_wire_on = route_grids.smart_via_on = true;
  put_named_grid(kSeedingWire, seeding_wire, x_offset, y_offset, axis);
  put_named_grid(kConvergeWire, converge_wire, x_offset, y_offset, axis);
  put_named_grid(kSeedingVia, seeding_via, x_offset, y_offset, axis);
  put_named_grid(kConvergeVia, converge_via, x_offset, y_offset, axis);
  smart_seeding_grid();
}

void smart_seeding_grid() {
  if (!route_grids.smart_wire_on && !route_grids.smart_via_on) return;
  // Exactly 50 percent still seeds; only above that does the request turn into a converge.
  if (completion_percent() > 50.0) {
    smart_converge_grid();
    return;
  }
  apply_wire_grid(kSeedingWire, true);
  apply_via_grid(kSeedingVia, true);
}

void smart_converge_grid() {
  if (route_grids.smart_wire_on) apply_wire_grid(kConvergeWire, true);
  if (route_grids.smart_via_on) apply_via_grid(kConvergeVia, true);
}

// A value of 3 ends both kinds. Each flag is cleared after its converge grid is applied, so a
// repeated call does nothing and cannot overwrite a grid set in the meantime.
void end_smart_grid(int which) {
  if ((which & smart_grid_bits::kWire) && route_grids.smart_wire_on) {
    apply_wire_grid(kConvergeWire, false);
    route_grids.smart_wire_on = false;
  }
  if ((which & smart_grid_bits::kVia) && route_grids.smart_via_on) {
    apply_via_grid(kConvergeVia, false);
    route_grids.smart_via_on = false;
  }
}

int build_via_keepout_grid() {
  grid_info_typ* grid = find_grid("viakeepout");
  // The grid is checked before keepout_terminal is called, because that call deletes the lines of
  // the previous build.
  if (!grid) return 0;
  term_typ* owner = keepout_terminal();
  if (!owner) return 0;
  int32_t xs, ys, xo, yo;
  read_axis_grids(grid, grid, &xs, &ys, &xo, &yo);
  const design_box b = signal_boundary_box();
  shape_typ* chain = nullptr;
  int lines = 0;
  auto add = [&](shape_typ* s) {
    s->next = chain;
    chain = s;
    ++lines;
  };
  // A pitch of 0 or less leaves out this direction; it would otherwise divide by zero or never end
  // the loop. From 5 to 30 with pitch 10 and offset 0, lines fall at 10, 20 and 30. The 64-bit
  // counter keeps the last step from overflowing near the 32-bit limit.
  if (xs > 0)
    for (int64_t x = first_line_at_or_above(b.xlo, xs, xo); x <= b.xhi; x += xs)
      add(keepout_line(owner, static_cast<int32_t>(x), b.ylo, static_cast<int32_t>(x), b.yhi));
  if (ys > 0)
    for (int64_t y = first_line_at_or_above(b.ylo, ys, yo); y <= b.yhi; y += ys)
      add(keepout_line(owner, b.xlo, static_cast<int32_t>(y), b.xhi, static_cast<int32_t>(y)));
  // The next build finds these lines through the owner's shape pointer, so the finished chain has
  // to be hung there.
  owner->shape = chain;
  zone_shape_chain(chain);
  repaint_whole_view();
  return lines;
}
