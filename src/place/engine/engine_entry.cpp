#include "place/engine/engine_entry.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/library.h"
#include "database/placement/place_data.h"
#include "place/engine/align.h"
#include "place/engine/candidate_eval.h"
#include "place/engine/cell_scale.h"
#include "place/engine/cluster_place.h"
#include "place/engine/clusters.h"
#include "place/engine/connectivity.h"
#include "place/engine/engine_conn.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/halo_sizing.h"
#include "place/engine/high_speed_weights.h"
#include "place/engine/image_sites.h"
#include "place/engine/improve.h"
#include "place/engine/overlap.h"
#include "place/engine/pgroups.h"
#include "place/engine/init_order.h"
#include "place/engine/interchange.h"
#include "place/engine/place_commit.h"
#include "place/engine/place_cost.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/engine/place_one.h"
#include "place/engine/room_making.h"
#include "place/engine/rotation.h"
#include "place/engine/util_goal.h"
#include "place/engine/zone_grid.h"
#include "place/model/net_box_record.h"
#include "place/model/place_history.h"
#include "place/model/place_model.h"
#include "place/model/place_properties.h"
#include "runtime/controls.h"
#include "runtime/display_hooks.h"
#include "runtime/event_hooks.h"
#include "runtime/output.h"
#include "runtime/shell_commands.h"
#include "runtime/units.h"
#include "runtime/variables.h"

namespace {

plc_engine_state& E() { return plc_engine; }

// Opens (direction 1) or closes (-1) a timer level; the CPU seconds now.
int timer_level(int direction) {
  int cpu = 0;
  time_level(direction, &cpu, nullptr);
  return cpu;
}

bool stop_check() { return plc_stop_requested(); }

// Stand-in until the placement model keeps the run records: the engine
// keeps them itself.
void add_run_record(int unplaced, int start, int end, int mode) {
  E().run_records.push_back({mode, unplaced, 0, 0, start, end});
}
void add_history_record(int start, int end, int kind, int subkind) { plc_add_history(start, end, kind, subkind); }

// The placement extent: the placement boundary when one is set, else the
// board's boundary.
void copy_board_box() {
  const design_box box = plc_boundary_set() ? plc_boundary : pcb_boundary_box();
  E().plc_extent = {box.yhi, box.xhi, box.ylo, box.xlo};
}

// Clears the grid of components and enters the placed ones again.
void reenter_components() {
  plc_grid_clear_components(E().grid.grid_rows, E().grid.grid_cols);
  plc_enter_fixed_components(nullptr);
}

// The engine area of an image: its footprint in cells, counted twice when
// it blocks both sides.
double image_area(const image_typ* image) {
  const plc_image_data& d = plc_image(image);
  return d.cells_wide * d.cells_high * (d.single_sided ? 1.0 : 2.0);
}

// What the constructive order leaves (discretes, components tied to
// nothing) is placed image by image, the biggest first: first the
// components that have a connectivity target, then all.  Stand-in until
// the passes for associated components, ordered nets and pairs, and supply
// pins exist: only these last two passes run.
void place_leftovers_by_image(bool selected_only) {
  std::vector<const image_typ*> images;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    const image_typ* image = plc_side_image(c, c->side);
    if (image && std::find(images.begin(), images.end(), image) == images.end()) images.push_back(image);
  }
  std::stable_sort(images.begin(), images.end(),
                   [](const image_typ* a, const image_typ* b) { return image_area(a) > image_area(b); });
  for (int pass = 6; pass <= 7; ++pass)
    for (const image_typ* image : images)
      for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
        if (plc_is_placed(c) || c->fixed() || plc_side_image(c, c->side) != image) continue;
        if (selected_only && !c->isSelected()) continue;
        if (pass == 6) {
          int has_connections = 0;
          plc_engine_cost(c, 1, c->side, &has_connections);
          if (!plc_engine.connected) continue;
        }
        plc_place_component_plain(c);
        if (stop_check()) return;
      }
}

// The constructive order chooses the components: a seed when nothing
// connected is placed, then each time the one most strongly tied to what is
// placed.
void initial_place_sequence(bool selected_only) {
  plc_order_reset();
  plc_order_calls.place_component = [](int i) { plc_place_component(plc_conn.comps[static_cast<size_t>(i)].place); };
  plc_order_calls.stop_requested = [] { return plc_stop_requested(); };
  plc_conn_copy_settings();
  plc_conn.set.selected_only = selected_only;
  if (plc_count_placed_per_net() == 0) plc_choose_seed_pair();
  if (stop_check()) return;
  plc_initial_place_sequence();
  if (stop_check()) return;
  place_leftovers_by_image(selected_only);
}

// The improvement preparation shared by several schedules.
void improvement_preparation() {
  plc_grid_clear_escape_marks();
  E().simple_halo = 1;
  // Stand-in until the improvement set-up, the area statistics and the
  // engine core's set-up exist: nothing further is prepared.
  E().zone_entry_copy = 1;
  E().zone_phase = 0;
}

void zone_restart() {
  if (E().zone_grid_built) plc_zone_free();
  E().zone_grid_built = 0;
  E().zone_phase = 3;
}

// Every group formed since the last initial placement stands for the
// cluster its run made: a connectivity cluster or a net's group takes part
// in the cluster pass, a pair cluster of the super kind in the locked pass.
void admit_formed_groups(uint32_t pass) {
  for (pgroup& g : plc_pgroups.list)
    if (!(g.flags & (plc_pgroup_flags::kClusterGroup | plc_pgroup_flags::kPowerGroup)))
      g.flags = (g.flags & ~(plc_pgroup_flags::kGeneralPass | plc_pgroup_flags::kLockedPass)) | pass;
}

// "form_cluster" over the components in scope: each is paired with its
// best-connected partner, then pairs (super) or connectivity clusters
// (signal, or round a seed component) are grown and ordered for placement.
void form_clusters_run(int mode) {
  plc_engine_state& e = E();
  zone_restart();
  plc_zone_grid_setup();
  e.zone_grid_built = 1;
  e.enter_zones = 1;
  e.zone_phase = 0;
  e.zone_entry_copy = e.side_count == 2 ? 1 : 0;
  e.super_cluster_mode = mode == 4 ? 1 : 0;
  e.zone_grid_on = mode == 4 ? 0 : 1;
  e.zone_side_lock = 1;
  e.commit_count = 0;
  plc_conn_copy_settings();
  plc_clusters = plc_cluster_state{};
  plc_clusters.super_mode = mode == 4;
  plc_clusters.seed_mode = mode == 12;
  if (mode == 12) {
    plc_clusters.seed_component = plc_comp_index(e.cluster_seed);
    plc_clusters.seed_limit = e.cluster_limit;
  }
  // Clusters continue the numbers of the groups there are.
  plc_clusters.cluster_count = plc_pgroups.pgroup_count;
  plc_find_cluster_partners();
  if (stop_check()) return;
  reenter_components();
  if (mode == 4) plc_form_pair_clusters();
  else plc_form_clusters();
  if (stop_check()) return;
  for (pgroup& g : plc_pgroups.list) plc_pgroup_check(g.id);
  admit_formed_groups(mode == 4 ? plc_pgroup_flags::kLockedPass : plc_pgroup_flags::kGeneralPass);
  plc_net_order_setup();
  // Each cluster is sized and its members packed into a block beside the
  // board, which becomes the cluster record keeping their offsets.
  plc_size_clusters();
  e.super_cluster_mode = 0;
  e.zone_grid_on = 0;
}

// The clusters "form_cluster" formed, placed by the next "initplace": the
// connectivity clusters through the cluster pass (mode 7), the super
// kind's pair clusters through the locked pass (mode 8).
void place_clusters_run(int mode) {
  plc_engine_state& e = E();
  if (stop_check()) return;
  e.zone_phase = 0;
  if (mode == 7) {
    if (!e.zone_grid_built) {
      plc_zone_grid_setup();
      e.zone_grid_built = 1;
    }
    e.super_cluster_mode = 0;
    e.zone_side_lock = 1;
    e.zone_grid_on = 1;
    // The grid is cleared and the placed components entered again: fixed
    // components keep their cells.
    reenter_components();
    e.zone_entry_copy = e.side_count == 2 || e.ic_mode ? 1 : 0;
    plc_place_clusters(0);
    e.zone_entry_copy = 1;
    e.zone_grid_on = 0;
  } else {
    reenter_components();
    e.zone_side_lock = 1;
    e.super_cluster_mode = 1;
    e.zone_grid_on = 0;
    e.zone_entry_copy = e.side_count == 2 ? 1 : 0;
    plc_place_locked_clusters();
    e.zone_entry_copy = 1;
    e.super_cluster_mode = 0;
  }
  if (stop_check()) return;
  plc_evaluate_total_cost();
  e.zone_side_lock = 0;
  e.rounds_to_run = 2;
}

}  // namespace

double plc_evaluate_total_cost() {
  plc_engine_state& e = E();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) plc_conn_sync_component(c);
  const plc_net_evaluation ev = plc_evaluate_nets(e.grid.grid_rows, e.grid.grid_cols);
  e.total_cost = ev.total;
  e.evaluated_nets = ev.nets;
  e.column_crossings = ev.column_crossings;
  e.row_crossings = ev.row_crossings;
  return ev.total;
}

plc_crossing_counts crossing_counts() {
  const plc_congestion_record& r = plc_congestion();
  plc_crossing_counts c;
  c.columns = &r.column_counts;
  c.rows = &r.row_counts;
  c.column_count = r.column_counts.empty() ? 0 : static_cast<int>(r.column_counts.size()) - 1;
  c.row_count = r.row_counts.empty() ? 0 : static_cast<int>(r.row_counts.size()) - 1;
  c.column_total = E().column_crossings;
  c.row_total = E().row_crossings;
  return c;
}

int plc_count_unplaced() {
  int n = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (!plc_is_placed(c) && !c->fixed()) ++n;
  return n;
}

bool plc_all_comps_fixed() {
  int fixed = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->fixed()) ++fixed;
  return fixed >= design_component_count();
}

void plc_reset_and_reenter(const image_typ* image) {
  plc_reset_halos(1, 1, 1, image, image != nullptr);
  plc_measure_utilization(true);
  reenter_components();
}

void plc_set_pass_info(int round, int rounds) {
  char text[64] = "";
  if (round || rounds) std::snprintf(text, sizeof text, "Pass: %d of %d", round, rounds);
  gui_set_variable("passinfo", text, nullptr, 2);
}

namespace {

// After a class's interchange rounds: swapped components of unlike sizes
// may overlap their new neighbours.
void improvement_tail() {
  plc_engine_state& e = E();
  e.redraw_mode = 0;
  e.rule_unit_moves = 0;
  if (e.improve_passes & 0x2) plc_remove_overlaps(e.small_pass);
  e.redraw_mode = 1;
}

// After the initial phase every image stands at the rule spacing; then,
// while the board has room below the goal, the driver widens the halos to
// leave channels for the wires and vias between parts.  Stand-in until the
// image site lists place components on the slots the spreading pass lays
// out (without them the improvement phase's halos, as wide as its goal
// asks, only push the parts apart: with the stepped scan, legal 12 -> 11,
// within 1.3x 9 -> 6 boards, mean ratio 1.055 -> 1.285 on the bench
// boards): one reset, the goal and one driver run stand for the
// improvement phase.
void size_image_halos() {
  plc_engine_state& e = E();
  plc_reset_halos(1, 1, 1, nullptr, false);
  plc_measure_utilization(true);
  plc_side_area_percent();
  plc_set_util_goal();
  const double cap = e.halo_resize_cap;
  if (e.simple_halo == 0 && e.util_pct < e.util_goal - 3 &&
      (e.util_pct < cap || e.util_movable_pct < cap - 3 || e.util_int_pct < cap - 3))
    plc_size_halos();
  if (e.trace_on)
    out_printf("## halos: utilization %.2f%%, goal %.2f%%\n", e.util_pct, e.util_goal);
}

}  // namespace

// Stand-in until the initial placement run chooses the pitch from the
// images and the utilisation: half the smallest footprint side, at most
// 200 cells across the extent.
void plc_initplace_run() {
  plc_engine_state& e = E();
  copy_board_box();
  const int32_t width = e.plc_extent.xhi - e.plc_extent.xlo, height = e.plc_extent.yhi - e.plc_extent.ylo;
  if (width <= 0 || height <= 0) return;
  int32_t smallest = INT32_MAX;
  plc_free_all_image_sites();
  e.image_data.clear();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    const plc_image_data& image = plc_image(plc_side_image(c, 0));
    const int32_t side = std::min(image.xhi - image.xlo, image.yhi - image.ylo);
    if (side > 0) smallest = std::min(smallest, side);
  }
  int32_t pitch = smallest == INT32_MAX ? std::max(width, height) / 50 : smallest / 2;
  pitch = std::max({pitch, std::max(width, height) / 200, int32_t{1}});
  const double per_unit = current_resolution() > 0 ? current_resolution() : 1;
  e.engine_pitch = pitch / per_unit;
  e.cols_real = double(width) / pitch;
  e.rows_real = double(height) / pitch;
  plc_build_grid();
  plc_mark_access_images();
  plc_build_keepout_boxes();
  plc_mark_keepout_cells();
  e.keepout_cells = e.keepout_cells_front + e.keepout_cells_back;
  e.placeable_count = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (!c->fixed()) ++e.placeable_count;
  // The area estimate measures the images as they are.
  if (e.mode_code == 15) return;
  e.util_goal = e.side_count == 2 ? 85.0 : 90.0;
  e.halo_resize_cap = 85.0;
  e.area_scale = e.size_scale = 1.0;
  e.spread_more = e.congested = e.congested_at_setup = e.waste_flag = 0;
  plc_improve_setup(0);
  if (stop_check()) return;
  size_image_halos();
  int fitted = 0;
  plc_fit_cell_scale(&fitted, 0);
  if (stop_check()) return;
  plc_grid_clear_escape_marks();
  // The spreading pass: the area scale and the slot lattice of the main
  // cell for the room the halos leave.
  plc_fit_cell_scale(&fitted, 2);
  if (stop_check()) return;
  // Every image in use gets its raster of sites on the lattice the
  // spreading pass laid out.
  plc_build_image_sites(fitted);
  if (stop_check()) return;
  // The members of the design's clusters are numbered into placement
  // groups.
  plc_form_cluster_pgroups();
}

void plc_interchange_rounds(int n) {
  plc_engine_state& e = E();
  e.rounds_to_run = n;
  e.redraw_mode = 0;
  e.round_start = 1;
  e.interchange_move_kind = 10;
  if (!e.ic_mode) {
    e.align_mark_mode = 1;
    plc_align_pass(0, align_variant::kMarking, 1);
    e.align_mark_mode = 0;
  }
  e.interchange_step *= 0.1;
  if (e.zone_phase < 0) {
    plc_set_pass_info(0, 0);
    e.redraw_mode = 1;
    return;
  }
  double previous = 0.0;
  for (int round = 1; round <= e.rounds_to_run; ++round) {
    const int start = timer_level(1);
    plc_set_pass_info(round, e.rounds_to_run);
    e.interchange_step *= 2.0;
    e.round_start = 1;
    e.interchange_move_kind = 10;
    e.zone_weight_1 = e.zone_weight_2 = 2.0;
    if (round % 2 == 0) e.interchange_move_kind = 10;
    if (round % 2 == 1 || round == e.rounds_to_run - 1) e.interchange_move_kind = 2;
    if (round % 3 == 0) e.interchange_move_kind = 11;
    plc_interchange_round();
    const double total = plc_evaluate_total_cost();
    add_history_record(start, timer_level(-1), e.history_kind, e.history_subkind);
    repaint_view(2);
    if (total == previous) break;
    previous = total;
    if (stop_check()) break;
  }
  plc_set_pass_info(0, 0);
  e.redraw_mode = 1;
}

void plc_engine_setup(int default_scope, int evaluate_first, int mode, place_typ** result) {
  plc_engine_state& e = E();
  (void)result;
  // Per-run set-up.
  plc_number_components();
  e.commit_count = e.newly_placed_count = e.deferred_count = 0;
  e.swap_total = 0;
  e.mode_code = mode;
  e.simple_halo = 0;
  if (e.ic_mode) e.improve_passes = 0;
  e.front_back_move = (e.improve_passes & 0x20) ? 1 : 0;
  e.quick = (e.improve_passes & 0x10) ? 1 : 0;
  if (get_ctrl_value("density_move") > 0) e.improve_passes = 0;
  int scope = default_scope;
  if (e.comp_scope == 9) scope = 9, e.comp_count = 0;
  else if (e.comp_scope == 10) scope = 7;
  if (e.cluster_type == 3 || e.cluster_type == 6) {
    if (scope == 9) scope = 11;
    else if (scope == 7) scope = 12;
  }
  // Count the components to place, each classed large or small anew: a
  // type changed since the load may ask for what its pins do not allow.
  e.selected_only = 0;
  int selected = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    classify_component_size(c);
    plc_auto(c)->flags &= ~plc_auto_flags::kCounted;
    if (c->fixed()) continue;
    if (c->isSelected()) {
      e.selected_only = 1;
      if (!plc_is_placed(c) && !(mode == 1 && plc_is_small(c))) ++selected;
    }
  }
  if (selected > 0 && (e.comp_count == 0 || selected < e.comp_count)) e.comp_count = selected;
  e.abort = 0;
  e.constructive_enabled = 1;
  e.rotation_trials = 4;
  e.zone_weight_1 = e.zone_weight_2 = 2.0;
  e.retry_count = 1;
  e.defer_count = 1;
  e.overfull_stage = 0;
  e.area_top = e.area_bottom = e.area_sides = e.area_all = 0.0;
  if (e.large_orient_mask == 0) e.large_orient_mask = 1;
  if (e.small_orient_mask == 0) e.small_orient_mask = 15;
  e.front_penalty = e.back_penalty = 0.0;
  if (e.large_side == 1) {
    e.side_count = 1;
    if (e.large_side_pref & 1) e.front_penalty = 20000.0, e.simple_halo = 1;
  } else if (e.large_side == 2) {
    e.side_count = 2;
    e.side_weight_same = 100.0, e.side_weight_other = 5.0;
    if ((e.large_side_pref & 1) || e.large_side_pref == 0) {
      e.side_weight_other = 500.0;
      e.simple_halo = 1;
      if (e.large_side_pref & 1) e.front_penalty = 20000.0;
      else e.back_penalty = 20000.0;
    }
  } else {
    e.side_count = 1;
    if (e.large_side_pref == 0) e.back_penalty = 20000.0, e.simple_halo = 1;
  }
  if (e.setup_state == 0) {
    if (e.grid.built()) plc_free_grid();
    int placed_large = 0, large = 0, placed_or_fixed = 0, n = 0;
    e.power_total = 0.0;
    e.power_comp_count = e.height_comp_count = 0;
    e.room_count = e.power_room_count = e.height_room_count = 0;
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
      ++n;
      place_pcb_auto_typ* record = plc_auto(c);
      record->flags &= ~(0xFFu | plc_auto_flags::kNoOffset);
      record->cost = 0.0;
      record->offset_x = record->offset_y = 0;
      // A part off the board no longer stands where a cluster's packing
      // put it.
      if (!plc_is_placed(c)) record->packed = 0;
      if (c->electrical && c->electrical->power > 0) e.power_total += c->electrical->power, ++e.power_comp_count;
      if (c->electrical && c->electrical->height > 0) ++e.height_comp_count;
      const image_typ* image = plc_side_image(c, 0);
      const int pins = image ? image->pin_count : 0;
      if (pins > 3) {
        ++large;
        if (plc_is_placed(c)) ++placed_large;
      }
      if (plc_is_placed(c) || c->fixed()) ++placed_or_fixed;
    }
    if (placed_large == large || n == 0 || placed_or_fixed == n) e.simple_halo = 1;
    e.setup_state = 1;
    e.last_placed_row = e.last_placed_col = 2;
    plc_reset_auto_nets();
    // The connectivity model is new: the members of the placement groups
    // carry their numbers there again.
    plc_pgroups_sync();
    if (e.decap_front == 1) e.prefer_same_side_small = 1;
    if (e.prefer_same_side_small == 1) e.decap_front = 1;
    e.size_growth = get_ctrl_value("size_incr") > 0 || e.prefer_same_side_small || e.decap_front ? 1 : 0;
    e.side_weight_same = e.ic_mode ? 25.0 : 5.0;
    e.side_weight_other = 5.0;
    if (e.large_side == 2) {
      e.side_count = 2;
      e.side_weight_same = 50.0;
      if ((e.large_side_pref & 1) || e.large_side_pref == 0) e.side_weight_other = 500.0;
    } else {
      e.side_count = 1;
    }
    e.zone_phase = 0;
    if (e.zone_grid_built) plc_zone_free();
    e.zone_grid_built = 0;
    if (e.ic_mode && e.expansion == 0) e.simple_halo = 1;
    if (mode == 4 || mode == 5 || mode == 6 || mode == 7 || mode == 8 || mode == 9 || mode == 12 || mode == 15 ||
        mode == 20)
      e.simple_halo = 1;
    // While rooms hold members the halo refinement does not run, and the
    // rooms do not confine the last passes of the searches.
    e.room_relax = plc_count_group_rooms();
    if (e.room_relax > 0) e.simple_halo = 1;
    plc_initplace_run();
    if (mode == 15) {
      e.setup_state = 0;
      return;
    }
    if (stop_check()) {
      e.setup_state = 0;
      return;
    }
    plc_conn_grid_setup();
    if (e.high_speed) plc_high_speed_weights();
    e.refine_saved = e.refine_on;
    if (stop_check()) return;
    // The zone grid over the placement grid, sized with the blockage
    // feedback of a re-sizing.
    e.zone_phase = 2;
    plc_zone_grid_setup();
    e.zone_grid_built = 1;
  }
  if (stop_check()) return;
  e.aspect_weight_x = e.aspect_weight_y = 1.0;
  if (e.ic_mode && e.grid.row_mode == 1 && e.grid.grid_cols > 0) {
    double r = double(e.grid.grid_rows) / e.grid.grid_cols;
    const bool more_rows = r > 1.0;
    if (r < 1.0 && r > 0.0) r = 1.0 / r;
    if (r > 1.2) {
      if (more_rows) e.aspect_weight_x = r;
      else e.aspect_weight_y = 1.5 * r;
    }
  }
  e.aspect_weight_x_saved = e.aspect_weight_x, e.aspect_weight_y_saved = e.aspect_weight_y;
  e.zone_phase = 0;
  // Entering the placed components again also covers a placement file read
  // or components changed since the set-up.
  reenter_components();
  if (e.setup_state == 2) e.setup_state = 1;
  // Components moved since the last run (a placement file, a move command)
  // stand where the design has them.
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) plc_conn_sync_component(c);
  plc_conn_copy_settings();
  if (evaluate_first) plc_evaluate_total_cost();

  // The schedule of the mode.
  switch (mode) {
    case 10:
    case 11:
      improvement_preparation();
      reenter_components();
      repaint_view(2);
      return;
    case 70:
      if (stop_check()) return;
      improvement_preparation();
      reenter_components();
      plc_improve_rotation();
      e.rule_unit_moves = 0;
      // A turned surface-mount component may now overlap a neighbour.
      plc_remove_overlaps(0);
      plc_remove_overlaps(1);
      plc_evaluate_total_cost();
      return;
    case 60: {
      // The interchange report tells of the last interchange run only.
      plc_clear_interchange_log();
      const int rounds = e.interchange_rounds > 0 ? e.interchange_rounds : 8;
      if (e.interchange_types & 0x8) {
        e.small_pass = 0;
        if (e.high_speed) plc_high_speed_weights();
        e.zone_phase = 0, e.zone_entry_copy = 1;
        plc_grid_clear_escape_marks();
        e.history_subkind = 1;
        plc_interchange_rounds(rounds);
        if (stop_check()) return;
        plc_evaluate_total_cost();
        improvement_tail();
      }
      if (e.interchange_types & (0x1 | 0x2 | 0x1000)) {
        e.small_pass = 1;
        if (e.high_speed) plc_high_speed_weights();
        e.zone_entry_copy = 1;
        plc_grid_clear_escape_marks();
        const int t = e.interchange_types;
        if (t == 0x2) e.history_subkind = 4;
        else if (t == 0x1) e.history_subkind = 3;
        else if (t == 0x1000) e.history_subkind = 5;
        else if ((t & 0x1103) == 0x1103) e.history_subkind = 2;
        plc_interchange_rounds(rounds);
        if (stop_check()) return;
        plc_evaluate_total_cost();
        improvement_tail();
      }
      return;
    }
    case 200:
      return;
    default:
      break;
  }
  if (mode == 6 || mode == 20) {
    // "form_cluster" over the nets it names: the components of each power
    // net (or each signal net) become one placement group.  The next
    // initplace places the power groups (mode 9) or the signal nets'
    // groups (the cluster pass of mode 7).
    // The numbering orders the groups by the nets they share; the groups
    // are then sized and packed beside the board.
    e.room_test_on = mode == 6 ? 1 : 0;
    if (mode == 6) plc_number_power_groups(e.cluster_nets);
    else plc_number_net_groups(e.cluster_nets), admit_formed_groups(plc_pgroup_flags::kGeneralPass);
    plc_size_clusters();
    e.room_test_on = 0;
    if (stop_check()) return;
    zone_restart();
    plc_zone_grid_setup();
    e.zone_grid_built = 1;
    e.enter_zones = 1;
    e.zone_phase = 0;
    e.zone_side_lock = 1;
    reenter_components();
    e.zone_side_lock = 0;
    return;
  }
  if (mode == 9) {
    // Stand-in until the zone grid gives each group its window: the rooms
    // are not tested (with no room window every candidate would be
    // refused).
    e.zone_side_lock = 0;
    e.zone_entry_copy = 1;
    e.zone_phase = 0;
    e.refine_on = 1;
    e.super_cluster_mode = 0;
    e.zone_grid_on = 1;
    plc_place_power_groups();
    e.zone_grid_on = 0;
    return;
  }
  if (mode == 50) {
    // Stand-in until the discrete placement exists: this run places
    // nothing.
    return;
  }
  // The cluster runs come after the net groups' numbering, which
  // "form_cluster (type signal) (net ...)" asks for with its cluster kind.
  if (scope == 11 || scope == 12) {
    if (mode == 4 || mode == 5 || mode == 12) form_clusters_run(mode);
    else if (mode == 7 || mode == 8) place_clusters_run(mode);
    return;
  }
  if (!e.constructive_enabled) return;
  e.enter_zones = 1;
  // The zones' position weights afresh for the constructive placement, with
  // the steep steps of this one call.
  e.zone_weight_1 = e.zone_weight_2 = 50.0;
  plc_zone_set_fixed_weights(e.discrete_dominated);
  e.zone_weight_1 = e.zone_weight_2 = 2.0;
  e.zone_phase = 0;
  e.zone_side_lock = 1;
  e.rotation_trials = 4;
  e.commit_count = 0;
  reenter_components();
  if (stop_check()) return;
  e.zone_entry_copy = 1;
  e.discrete_pass = 0;
  e.rule_unit_moves = (e.improve_passes & (0x4 | 0x8)) ? 1 : 0;
  initial_place_sequence(e.selected_only != 0 && scope == 7);
  if (stop_check()) return;
  e.zone_side_lock = 0;
  plc_evaluate_total_cost();
  // The centring pass is not run, whatever improve_passes says: moving each
  // large component to the middle between its neighbours spread the parts
  // of the placement table's boards (mean ratio to the designer's wire
  // length 1.054 before, 1.090 with it; longer on ten boards of twelve).
  e.align_mark_mode = 0;
  if (e.improve_passes & 0x8) {
    plc_align_pass(0, align_variant::kFull, 0);
    if (stop_check()) return;
    plc_evaluate_total_cost();
  }
  // The rotation pass is not run at the end of an initial placement or an
  // interchange, whatever improve_passes says: on the open-hardware boards
  // of the placement table it lengthened the nets on seven boards of
  // twelve (mean ratio to the designer's 1.054 before, 1.076 with it at
  // both ends): its cost weighs the first pin of each net and the turn
  // terms, not the nets' spans.  The rotation words run it.
  e.rule_unit_moves = 0;
  plc_evaluate_total_cost();
}

int test_main(int default_scope, int evaluate_first, int reserved, int mode, place_typ** result) {
  (void)reserved;
  plc_engine_state& e = E();
  const int saved_check_mask = e.check_mask;
  if (result) *result = nullptr;
  if (plc_all_comps_fixed()) return 0;
  // Stand-in until the GUI's pause menu is reachable from the placement
  // floor: the run keeps the GUI as it is.
  e.engine_idle = 0;
  e.check_mask &= ~0x4;
  if (e.setup_state == 0) e.place_state_flags &= ~0x4;
  const int start = timer_level(1);
  e.trace_on = get_ctrl_value("plc_print") >= 1 ? 1 : 0;
  if (e.trace_on) out_printf("## placement run mode %d\n", mode);
  plc_engine_setup(default_scope, evaluate_first, mode, result);
  e.abort = 0;
  const int end = timer_level(-1);
  e.comp_count = 0;
  e.check_mask = saved_check_mask;
  e.place_state_flags &= ~0x4;
  add_run_record(plc_count_unplaced(), start, end, mode);
  if (e.history_kind == 2 || e.history_kind == 3 || e.history_kind == 11)
    add_history_record(start, end, e.history_kind, e.history_subkind);
  e.engine_idle = 1;
  return 0;
}
