// The compaction pass: the steps of every direction for the passes asked,
// the questions before a variable-size run, the overlap report and the
// summary of what moved.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/net.h"
#include "database/placement/place_data.h"
#include "database/routing/router_state.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "geometry/boolean/sla_bridge.h"
#include "geometry/shape.h"
#include "route/control/route_words.h"
#include "route/control/routing_params.h"
#include "route/global/box_capacity.h"
#include "route/global/gpath_ops.h"
#include "route/global/groute_model.h"
#include "route/global/groute_search.h"
#include "route/global/groute_stages.h"
#include "route/compaction/compaction_run.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"
#include "runtime/variables.h"
#include "undo/undo.h"
#include "selection/selection.h"

namespace compaction {

namespace {

bool stopped() { return route_attempt.stop_request != kStopNone; }

bool live_wire(const wire_typ* w) {
  return w->state() != WIRE_DELETED && w->shape && !w->fixed() && !wire_is_degenerate(w);
}

bool wire_has_fixed_shape(const wire_typ* w) {
  for (const shape_typ* s = w->shape; s; s = s->next)
    if (s->fixed()) return true;
  return false;
}

// The component's placement outline where it stands, as a polygon.
sla_ring placed_outline_ring(const place_typ* c) {
  sla_ring ring;
  for (const auto& [x, y] : component_placed_outline(c)) ring.push_back({x, y});
  return ring;
}

// Whether two placement outlines share area.  An outline of fewer than
// three corners (a circle's centre, a lone line) bounds no polygon, nor
// does a missing one: their boxes, which the caller has found to overlap,
// decide alone there.
bool polygons_overlap(const sla_ring& a, const sla_ring& b) {
  if (a.size() < 3 || b.size() < 3) return true;
  return polygon_rings_overlap(a, b);
}

// The overlap groups, in component order.
std::vector<std::vector<place_typ*>> overlap_groups() {
  std::vector<place_typ*> all;
  std::vector<box_typ> boxes;
  std::vector<sla_ring> outlines;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    box_typ b;
    if (!component_box(c, b)) continue;
    // Bodies overlap where their placement outlines do, pins or not.
    if (box_typ body; hooks.body_box && hooks.body_box(c, body)) b = body;
    all.push_back(c);
    boxes.push_back(b);
    outlines.push_back(placed_outline_ring(c));
  }
  std::vector<int> group_of(all.size(), -1);
  std::vector<std::vector<place_typ*>> groups;
  for (size_t p = 0; p < all.size(); ++p)
    for (size_t q = p + 1; q < all.size(); ++q) {
      const box_typ& a = boxes[p];
      const box_typ& b = boxes[q];
      if (a.xlo > b.xhi || a.ylo > b.yhi || a.xhi < b.xlo || a.yhi < b.ylo) continue;
      if (group_of[p] >= 0 && group_of[q] >= 0) continue;
      // Outlines that only touch leave the two free to move apart.
      if (a.xlo >= b.xhi || a.ylo >= b.yhi || a.xhi <= b.xlo || a.yhi <= b.ylo) continue;
      // Boxes of L-shaped or slanted outlines overlap where the bodies
      // themselves may stand clear of each other.
      if (!polygons_overlap(outlines[p], outlines[q])) continue;
      if (group_of[p] >= 0) {
        group_of[q] = group_of[p];
        groups[group_of[p]].push_back(all[q]);
      } else if (group_of[q] >= 0) {
        group_of[p] = group_of[q];
        groups[group_of[q]].push_back(all[p]);
      } else {
        group_of[p] = group_of[q] = static_cast<int>(groups.size());
        groups.push_back({all[p], all[q]});
      }
    }
  return groups;
}

std::string overlap_text(const std::vector<std::vector<place_typ*>>& groups, bool traced) {
  std::string text;
  int total = 0;
  for (const auto& group : groups) {
    text += traced ? "#Overlap group to be moved together \n#{\n#    " : "Overlap group to be moved together \n{\n    ";
    int column = 4;
    for (size_t i = 0; i < group.size(); ++i) {
      const std::string name = group[i]->name() ? group[i]->name() : "";
      text += name + "  ";
      column += static_cast<int>(name.size()) + 2;
      if (column >= 80 && i + 1 < group.size()) {
        text += traced ? "\n#    " : "\n    ";
        column = 4;
      }
    }
    text += traced ? "\n#} \n\n" : "\n}\n\n";
    total += static_cast<int>(group.size());
  }
  char line[96];
  std::snprintf(line, sizeof line,
                traced ? "#Total of %d components in some overlapping group. \n"
                       : "Total of %d components in some overlapping group. \n",
                total);
  return text + line;
}

// A global-routing pass in its estimate mode before each step: the room
// it leaves across each gap is what the gap may lose.  False when global
// routing could build no model of the design.
bool compaction_driver(int pass, const settings& s, int32_t* tile_size) {
  // The cells are measured over what the index holds, and a read leaves
  // the board's own keepouts (the outline among them) out of it: zoned as
  // a global route zones them, the room does not hang on whether a check
  // ran first.
  zone_whole_design(false);
  // The user's own global-routing words stay as they were for the next
  // global route.
  const int32_t mode = route_words.groute_mode, passes = route_words.groute_passes;
  route_words.groute_mode = 2;
  route_words.groute_passes = s.groute_passes;
  groute_outline_as_boundary = true;
  groute_pass(pass, s.pass_count);
  groute_outline_as_boundary = false;
  route_words.groute_mode = mode;
  route_words.groute_passes = passes;
  // The estimate's paths are no guides for the routing that follows the
  // moves: the objects they run between are about to move.
  forget_gpaths(false);
  *tile_size = groute.tile_size;
  return grun.ran != 0;
}

bool io_cell(const place_typ* c) { return c->electrical && (c->electrical->type & elec_type::kIoPad) != 0; }

int count_io(const run_tally& tally) {
  return static_cast<int>(std::count_if(tally.moved.begin(), tally.moved.end(), io_cell));
}

int count_blocks(const run_tally& tally) { return static_cast<int>(tally.moved.size()) - count_io(tally); }

}  // namespace

bool confirm_protected_wires() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (net_typ::isSpecialNet(n)) continue;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && w->shape && (w->fixed() || wire_has_fixed_shape(w)))
        return confirm_message("okToCompactProtectedWires", "") != 0;
  }
  return false;
}

bool no_movable_wires() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (net_typ::isSpecialNet(n)) continue;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (live_wire(w)) return false;
  }
  return true;
}

bool report_overlap_groups() {
  const auto groups = overlap_groups();
  if (groups.empty()) return false;
  if (FILE* f = std::fopen("overlap.rpt", "w")) {
    const std::string text = overlap_text(groups, false);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  } else {
    emit_message("fileOpenFail", "overlap.rpt");
  }
  if (trace_output_on) out_printf("%s", overlap_text(groups, true).c_str());
  return confirm_message("okToCompactOverlappedComp", "overlap.rpt") != 0;
}

void run_compaction(bool move_wires) {
  const settings& s = current_settings();
  // A run starts unstopped, as every routing pass does: a route that
  // finished every connection leaves its "complete" mark behind, and read
  // as a stop it ended this run before its first step.
  route_attempt.stop_request = kStopNone;
  const int32_t start_width = design_bounds.xhi - design_bounds.xlo;
  const int32_t start_height = design_bounds.yhi - design_bounds.ylo;
  run_tally tally;
  gui_set_variable_int("total_pass", s.pass_count);

  if (s.variable_size) {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      if (n->flags & net_flags::kSelected) irtu_UnselectNet(n);
    update_selection_counts();
    if ((move_wires && confirm_routed_nets() != 0) || report_overlap_groups() || confirm_protected_wires()) {
      route_attempt.stop_request = kStopRequested;
      return;
    }
  } else if (move_wires && confirm_routed_nets() != 0) {
    route_attempt.stop_request = kStopRequested;
    return;
  }

  // Moving wires changes the room the next direction's gaps have, so each
  // direction gets an estimate of its own; blocks alone are measured once
  // per pass for all directions.
  const bool estimate_per_direction = s.variable_size || (move_wires && !no_movable_wires());
  bool going = true;
  for (int pass = 1; pass <= s.pass_count && going && !stopped(); ++pass) {
    gui_set_variable_int("route_pass", pass);
    for (int j = 0; j < 4 && s.directions[j] != 0 && going && !stopped(); ++j) {
      int32_t tile_size = 0;
      // Without a model of the design there is no room to measure.
      going = compaction_driver(pass, s, &tile_size) && !stopped();
      if (!going) break;
      const int changes = tally.changes;
      bool step_done = true;
      for (int k = j; k < 4 && s.directions[k] != 0 && step_done && !stopped(); ++k) {
        step_done = compaction_step(s.directions[k], s, move_wires, tile_size, tally);
        if (estimate_per_direction) break;
      }
      if (tally.changes != changes) groute_reinit();
      if (!step_done || !estimate_per_direction) break;
    }
  }
  // Even a run that moved nothing leaves the estimate's cells, measured
  // with the outline as their edge, and its lengths in place of the user's
  // last global route: a global route after compaction measures its own.
  groute_reinit();

  if (!s.variable_size) {
    emit_message("compactFixedSummary", direction_text(s), format_int(count_blocks(tally)),
                 format_int(count_io(tally)));
  } else {
    repaint_view(2);
    const int32_t width = design_bounds.xhi - design_bounds.xlo;
    const int32_t height = design_bounds.yhi - design_bounds.ylo;
    const double start_area = static_cast<double>(start_width) * start_height;
    const double area = static_cast<double>(width) * height;
    const double resolution = static_cast<double>(master_resolution());
    const double changed = (area - start_area) / (resolution * resolution);
    const int percent = start_area > 0 ? static_cast<int>((area - start_area) * 100.0 / start_area) : 0;
    emit_message("compactVariableSummary", direction_text(s), format_int(static_cast<int>((s.enlargement - 1.0) * 100.0)),
                 format_int(count_blocks(tally)), format_int(count_io(tally)), format_dbu(start_width), format_dbu(start_height),
                 format_dbu(width), format_dbu(height), format_real2(changed), format_int(percent));
  }
}

}  // namespace compaction
