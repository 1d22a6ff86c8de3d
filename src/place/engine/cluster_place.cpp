/*
 * Turns groups of components into rigid blocks and finds such a block a site on the placement
 * grid. Sizing comes first: plc_size_clusters gives a group a block size from the area of its
 * unplaced members and has them packed in a staging area beyond the board, from where a cluster
 * record is made. plc_place_cluster then needs that record, because the recorded offsets, turned
 * and mirrored by cl_layout_at, say where members go for a cell, rotation and side. Candidates are
 * tested and priced by moving the real components, so positions and connectivity change during a
 * search. The engine state, the connectivity tables and the shared room list carry results between
 * the steps.
 */
#include "place/engine/cluster_place.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "database/component.h"
#include "place/engine/candidate_eval.h"
#include "place/engine/connectivity.h"
#include "place/engine/engine_conn.h"
#include "place/engine/engine_services.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/pgroups.h"
#include "place/engine/place_commit.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/engine/zone_grid.h"
#include "place/model/group_clusters.h"
#include "place/model/place_rules.h"
#include "runtime/event_hooks.h"

namespace {

plc_engine_state& cl_engine() { return plc_engine; }

// Accepts null and answers false for it, so callers may pass a record's component unchecked.
bool cl_in_design(const place_typ* c) { return c && plc_engine.serial_of.count(c) != 0; }

bool cl_unplaced_member(const place_typ* c) { return cl_in_design(c) && !plc_is_placed(c) && !c->fixed(); }

// Picks the image by the side the component is on now, so the sizes below follow a change of side
// but ignore its rotation.
const plc_image_data& cl_image_of(const place_typ* c) { return plc_image(plc_side_image(c, c->side)); }

// Width and height here are layout units from the image's extents; cells_wide and cells_high
// elsewhere count grid cells.
int32_t cl_halo_w(const place_typ* c) { return std::abs(cl_image_of(c).xhi - cl_image_of(c).xlo); }
int32_t cl_halo_h(const place_typ* c) { return std::abs(cl_image_of(c).yhi - cl_image_of(c).ylo); }

// The footprint box of the component at the origin, rotation and side.
void cl_footprint_box(place_typ* c, int32_t x, int32_t y, int rotation, int side, int32_t* xlo, int32_t* ylo,
                   int32_t* xhi, int32_t* yhi) {
  // The cell comes back from the same call as the box and is dropped, as the callers need the box
  // alone.
  int32_t row = 0, col = 0;
  *xlo = *xhi = x, *ylo = *yhi = y;
  plc_origin_to_cell(c, &row, &col, rotation, side, x, y, xlo, ylo, xhi, yhi);
}

int cl_degrees_of(const place_typ* c) {
  // The stored rotation is divided by 100 and rounded to whole degrees, then brought into 0 to
  // 359: 27000 gives 270, and -9000 gives -90 and so 270.
  const int r = static_cast<int>(std::lround(c->rotation / 100.0)) % 360;
  return r < 0 ? r + 360 : r;
}

bool cl_outside_extent(place_typ* c) {
  // The comparisons are strict, so a footprint that just touches the extent's edge still counts as
  // inside.
  const plc_extent_box& x = cl_engine().plc_extent;
  int32_t xlo, ylo, xhi, yhi;
  cl_footprint_box(c, c->x, c->y, cl_degrees_of(c), c->side, &xlo, &ylo, &xhi, &yhi);
  // Parked beside the board a footprint may still reach over its edge: only
  // one standing wholly on the board counts as inside.
  return xlo < x.xlo || ylo < x.ylo || xhi > x.xhi || yhi > x.yhi;
}

// The members of the group's cluster record that keep an offset from its
// first member.
const macro_typ* cl_record_of(const pgroup& g) { return g.cluster.empty() ? nullptr : find_cluster(g.cluster.c_str()); }

// Having a relative place is not enough: the member must also name this record as its super
// cluster, or its offset belongs to another block. A null record gives false.
bool cl_keeps_offset(const place_typ* c, const macro_typ* m) {
  const place_fp_typ* fp = component_fp_if_any(c);
  return m && fp && fp->has_relative && fp->super_cluster == m->name;
}

// The pass mark of a member that found no site with its cluster.
void cl_mark_failed(place_typ* c) {
  // Replaces the low byte with 2 and keeps the higher bits, so flags of 0x1305 become 0x1302.
  if (place_pcb_auto_typ* r = plc_auto(c)) r->flags = (r->flags & ~0xFFu) | 2u;
}
bool cl_marked_failed(place_typ* c) {
  const place_pcb_auto_typ* r = plc_auto(c);
  return r && (r->flags & 0xFFu) == 2u;
}

// Takes placed and fixed members too, unlike the list gathered during packing, which holds just
// the members laid down there.
void cl_make_record(pgroup& g, int kind) {
  plc_member_list list;
  for (place_typ* c : g.members)
    if (cl_in_design(c)) plc_collect_member(list, c);
  plc_cluster_for_group(g.id, list, kind);
}

int cl_record_kind() { return cl_engine().cluster_type == 3 ? 4 : 2; }

// Null when no group carries the ordinal; the sizing skips such gaps.
pgroup* cl_group_of_ordinal(int32_t k) {
  for (pgroup& g : plc_pgroups.list)
    if (g.order_index == k) return &g;
  return nullptr;
}

}  // namespace

// Compares the footprint box at the trial position with that of each other component in the design
// list, wherever it stands, on the board or in staging. The cost grows with the number of
// components for each trial, which matters to the packing loop that calls it at every step.
int plc_position_conflicts(place_typ* c, int32_t x, int32_t y, int rotation, int side) {
  int32_t xlo, ylo, xhi, yhi;
  cl_footprint_box(c, x, y, rotation, side, &xlo, &ylo, &xhi, &yhi);
  for (place_typ* o = place_typ::firstPlace(); o; o = o->next) {
    if (o == c) continue;
    int32_t a, b, p, q;
    cl_footprint_box(o, o->x, o->y, cl_degrees_of(o), o->side, &a, &b, &p, &q);
    // Boxes that share an edge do not conflict: one ending at x 100 and one starting at x 100 may
    // stand side by side.
    if (a < xhi && xlo < p && b < yhi && ylo < q) return 1;
  }
  return 0;
}

// Sets one member down at the first free spot at or after (x, y), walking along a row in steps of
// s and wrapping to a new row at the stage limit. For kind 2 the axes swap and columns are filled
// instead. The spot used goes back through the cursor, from which the next member starts.
void plc_pack_cluster_member(place_typ* m, int32_t x, int32_t y, int kind, int32_t s, int32_t* row_w, int32_t* row_h,
                             int32_t* cursor_x, int32_t* cursor_y, int32_t* first_w, int32_t* first_h,
                             int* placed_count) {
  plc_engine_state& e = cl_engine();
  const plc_image_data& img = cl_image_of(m);
  const int32_t w = cl_halo_w(m), h = cl_halo_h(m);
  *row_w = std::max(*row_w, w), *row_h = std::max(*row_h, h);
  // These maxima outlive the group: plc_pack_cluster uses them to space the next block away from
  // this one.
  e.member_max_w = std::max(e.member_max_w, w), e.member_max_h = std::max(e.member_max_h, h);
  if (*placed_count == 0) *first_w = w, *first_h = h;
  // A step of zero would test the same spot again and again until the guard ran out.
  s = std::max<int32_t>(s, 1);
  // (x, y) is the box corner; the origin lies inside the box.
  const bool rows = kind != 2;
  // along and across are references to the parameters x and y, so moving them moves the position
  // tested and finally placed. The code below is thus written once for rows and columns.
  int32_t& along = rows ? x : y;
  int32_t& across = rows ? y : x;
  const int32_t size = rows ? w : h;
  const int32_t start = rows ? e.stage_start_x : e.stage_start_y;
  const int32_t limit = rows ? e.stage_limit_x : e.stage_limit_y;
  // Copied at entry, so the row positions worked out in the loop keep a fixed base while across
  // changes.
  const int32_t cursor_across = rows ? *cursor_y : *cursor_x;
  int32_t& first_across = rows ? *first_h : *first_w;
  const int32_t member_across = rows ? h : w;
  // A member that would overrun the limit begins a new row before any conflict test. With start 0,
  // limit 100, along 80 and size 30 the end would be 110, so along returns to 0; with s 5 and a
  // first height of 20, across moves to the cursor plus 30.
  if (along + size > limit) along = start, across = cursor_across + 2 * s + first_across;
  int rows_made = 1;
  // The corner is turned into an origin by taking off the image's low extent: corner 500 with xlo
  // -40 gives origin 540. The guard ends the walk after 100000 steps, and the member is then
  // placed at the last spot reached.
  for (int guard = 0; guard < 100000 && plc_position_conflicts(m, x - img.xlo, y - img.ylo, 0, m->side); ++guard) {
    along += s;
    if (along + size > limit) {
      along = start;
      // Rows are counted from the entry cursor, not from the row before. With cursor 200, s 5 and
      // a first height of 20 the first wrap gives 225; if this member is 30 high, that height
      // takes over and the second wrap gives 2 * 30 + 200 + 5 = 265.
      across = rows_made * first_across + cursor_across + s;
      ++rows_made;
      first_across = member_across;
      (rows ? e.member_max_h : e.member_max_w) = member_across;
    }
  }
  plc_place_comp(m, 0, x - img.xlo, y - img.ylo, 0.0, m->side, 0);
  plc_conn_sync_component(m);
  // The mark takes the member out of plc_pack_cluster's choice of the next largest one.
  if (place_pcb_auto_typ* r = plc_auto(m)) r->packed = 1;
  ++*placed_count;
  *cursor_x = x, *cursor_y = y;
}

// Packs the group's unplaced members from the largest down, by width or, for kind 2, by height.
// The first member chosen also fixes where the block's staging area starts. The cursor is shared
// between groups, so calls must follow in the order the blocks are to be staged.
void plc_pack_cluster(pgroup& g, int kind, int32_t ordinal, int32_t* cx, int32_t* cy) {
  plc_engine_state& e = cl_engine();
  const int32_t X = e.plc_extent.xhi, Y = e.plc_extent.yhi;
  if (ordinal == 1) e.stage_prev_w = g.size_w, e.stage_prev_h = g.size_h;
  const bool exact = !g.members.empty() && plc_keeps_exact_position(g.members.front());
  bool first = true;
  int32_t s = 0, row_w = 0, row_h = 0, first_w = 0, first_h = 0;
  int placed = 0;
  plc_member_list list;
  for (;;) {
    place_typ* best = nullptr;
    for (place_typ* c : g.members) {
      if (!cl_unplaced_member(c) || plc_auto(c)->packed) continue;
      const double v = kind == 2 ? cl_image_of(c).cells_high : cl_image_of(c).cells_wide;
      // Starting from -1 lets a member of zero cells be chosen, and the strict comparison below
      // keeps the earliest of equal members.
      const double b = !best ? -1.0 : kind == 2 ? cl_image_of(best).cells_high : cl_image_of(best).cells_wide;
      if (v > b) best = c;
    }
    if (!best) break;
    const int32_t w = cl_halo_w(best), h = cl_halo_h(best);
    if (first) {
      // The gap is a twentieth of width plus height of the largest member, at least 1: 300 by 100
      // gives 20.
      s = std::max<int32_t>((w + h) / 20, 1);
      if (ordinal == 1) {
        e.stage_start_x = e.plc_extent.xlo + s, e.stage_start_y = Y + 5 * s;
      } else if (kind != 2) {
        // The block goes beyond the previous one in y unless it would pass twice the board's y
        // extent or is wider than the previous block plus s; then a new column starts past
        // stage_max_x. With Y 1000, s 10, tallest member 100, block height 300 and cursor 1200 the
        // sum is 1650, below 2000, so a narrow enough block starts at y 1350.
        if (5 * s + e.member_max_h + g.size_h + *cy >= 2 * Y || s + e.stage_prev_w < g.size_w) {
          e.stage_start_x = e.stage_max_x + 5 * s, e.stage_start_y = Y + 5 * s;
        } else {
          e.stage_start_x = e.stage_prev_x, e.stage_start_y = *cy + 5 * s + e.member_max_h;
          // Tells the bookkeeping at the end to extend the marks of the current column rather than
          // start them afresh.
          e.stage_stacked = 1;
        }
      } else {
        // The same choice with the axes exchanged: blocks line up in x, and a new line of them
        // starts past stage_max_y.
        if (5 * s + e.member_max_w + g.size_w + *cx >= 2 * X || s + e.stage_prev_h < g.size_h) {
          e.stage_start_x = X + 5 * s, e.stage_start_y = e.stage_max_y + 5 * s;
        } else {
          e.stage_start_x = *cx + 5 * s + e.member_max_w, e.stage_start_y = e.stage_prev_y;
          e.stage_stacked = 1;
        }
      }
      // Worked out in 64 bits because start plus size, or twice the extent, may pass the 32-bit
      // range before the smaller value is taken.
      e.stage_limit_x = std::min<int64_t>(int64_t(e.stage_start_x) + g.size_w, 2 * int64_t(X));
      e.stage_limit_y = std::min<int64_t>(int64_t(e.stage_start_y) + g.size_h, 2 * int64_t(Y));
      *cx = e.stage_start_x, *cy = e.stage_start_y;
      first = false;
    }
    // Members of the same size are handled in one pass. The chosen member matches its own key, so
    // a pass marks at least one member packed and the outer loop comes to an end.
    const double key = kind == 2 ? cl_image_of(best).cells_high : cl_image_of(best).cells_wide;
    for (place_typ* c : g.members) {
      if (!cl_unplaced_member(c) || plc_auto(c)->packed) continue;
      if ((kind == 2 ? cl_image_of(c).cells_high : cl_image_of(c).cells_wide) != key) continue;
      // A member standing on the board keeps its place: it is left out of
      // the block.
      if (exact || !cl_outside_extent(c)) {
        // Marked without being moved, or the outer loop would choose this member again for ever.
        plc_auto(c)->packed = 1;
        continue;
      }
      plc_pack_cluster_member(c, *cx, *cy, kind, s, &row_w, &row_h, cx, cy, &first_w, &first_h, &placed);
      if (e.room_test_on != 1) plc_collect_member(list, c);
      process_pending_events();
    }
  }
  if (e.room_test_on != 1 && !list.empty()) {
    if (exact) plc_set_current_cluster(component_fp(g.members.front()).super_cluster);
    else plc_cluster_for_group(g.id, list, cl_record_kind());
  }
  // A power net's group keeps the cluster it was numbered with.
  if (e.room_test_on != 1 && !plc_current_cluster().empty() && placed > 0) g.cluster = plc_current_cluster();
  // When nothing was laid down, stage_prev_x, stage_prev_y and the stage maxima keep describing
  // the last block that was.
  if (placed == 0) return;
  // A stacked block widens the column's marks to the larger value, so that the next column clears
  // all blocks in it. A block that opens a column sets them to its own limits and size.
  if (e.stage_stacked) {
    e.stage_prev_x = e.stage_start_x, e.stage_prev_y = e.stage_start_y;
    e.stage_max_x = std::max(e.stage_max_x, e.stage_limit_x), e.stage_max_y = std::max(e.stage_max_y, e.stage_limit_y);
    e.stage_prev_w = std::max(e.stage_prev_w, g.size_w), e.stage_prev_h = std::max(e.stage_prev_h, g.size_h);
  } else {
    e.stage_prev_x = e.stage_start_x, e.stage_prev_y = e.stage_start_y;
    e.stage_max_x = e.stage_limit_x, e.stage_max_y = e.stage_limit_y;
    e.stage_prev_w = g.size_w, e.stage_prev_h = g.size_h;
  }
}

// Sizes the groups not yet sized and, except in mode 15, packs them in ordinal order. Groups with
// id 0 are passed over. A stop request leaves at once, with the groups finished so far keeping
// their size and the cursor.
void plc_size_clusters() {
  plc_engine_state& e = cl_engine();
  // Marks left from an earlier run would keep members out of the packing loop.
  for (place_pcb_auto_typ& r : e.comp_records) r.packed = 0;
  plc_pgroups_sync();
  int32_t cx = e.pack_cursor_x, cy = e.pack_cursor_y;
  e.member_max_w = e.member_max_h = 0;
  std::vector<pgroup*> order;
  if (e.mode_code != 15) {
    for (size_t k = 1; k <= plc_pgroups.list.size(); ++k)
      if (pgroup* g = cl_group_of_ordinal(static_cast<int32_t>(k))) order.push_back(g);
  } else {
    for (pgroup& g : plc_pgroups.list) order.push_back(&g);
  }
  for (pgroup* gp : order) {
    pgroup& g = *gp;
    if (g.sized || g.id == 0) continue;
    double area = 0.0, sum_w = 0.0, sum_h = 0.0, max_w = 0.0, max_h = 0.0;
    int32_t count = 0;
    for (place_typ* c : g.members) {
      process_pending_events();
      if (plc_stop_requested()) return;
      if (!cl_unplaced_member(c)) continue;
      const plc_image_data& img = cl_image_of(c);
      area += img.cells_wide * img.cells_high;
      ++count;
      sum_w += img.cells_wide, sum_h += img.cells_high;
      max_w = std::max(max_w, img.cells_wide), max_h = std::max(max_h, img.cells_high);
    }
    g.area = area, g.member_count = count;
    // In mode 15 the area becomes a percentage of the total cells: 50 cells of 1000 give 5.
    if (e.mode_code == 15 && e.total_cells > 1.0) g.area = area / e.total_cells * 100.0;
    // With no unplaced member there is nothing to size or pack, but the group may still need its
    // cluster record. The test for an empty member list has to precede the use of front().
    if (count == 0) {
      if (!g.cluster.empty() || e.room_test_on == 1 || g.members.empty()) continue;
      if (plc_keeps_exact_position(g.members.front())) {
        const place_fp_typ* fp = component_fp_if_any(g.members.front());
        if (fp && !fp->super_cluster.empty()) plc_set_current_cluster(fp->super_cluster);
      } else {
        cl_make_record(g, cl_record_kind());
      }
      continue;
    }
    int32_t w, h;
    // Pack mode 1 makes a strip as wide as the widest member: area 1200 with width 20 gives height
    // 60. Other modes start from a square, here 34 by 34.
    if (e.pack_mode == 1) {
      w = std::max<int32_t>(1, static_cast<int32_t>(max_w));
      h = static_cast<int32_t>(area / w);
    } else {
      w = h = static_cast<int32_t>(std::sqrt(area));
    }
    // The block must hold its largest member in both directions: a square of 34 with a member 60
    // wide becomes 60 by 34.
    w = std::max(w, static_cast<int32_t>(max_w)), h = std::max(h, static_cast<int32_t>(max_h));
    if (e.pack_mode == 0) {
      // The remainder against the mean member size is added as slack, less than one mean member:
      // 34 with a mean of 10 becomes 38. A mean below one cell truncates to 0 and is skipped, as
      // the remainder would divide by zero.
      const int32_t mean_w = static_cast<int32_t>(sum_w / count), mean_h = static_cast<int32_t>(sum_h / count);
      if (mean_w > 0) w += w % mean_w;
      if (mean_h > 0) h += h % mean_h;
    }
    // The upper bound is raised to 1 because std::clamp requires it not to lie below the lower
    // one, which an empty grid would cause.
    w = std::clamp(w, 1, std::max(1, e.grid.grid_cols));
    h = std::clamp(h, 1, std::max(1, e.grid.grid_rows));
    g.size_cols = w, g.size_rows = h;
    if (e.grid.built()) plc_grid_offset_from_origin(h, w, &g.size_h, &g.size_w);
    else g.size_w = w * e.grid.cell_pitch_x, g.size_h = h * e.grid.cell_pitch_y;
    if (e.mode_code != 15) {
      // Cleared for each group, since plc_pack_cluster sets the flag but does not reset it.
      e.stage_stacked = 0;
      plc_pack_cluster(g, 1, g.order_index, &cx, &cy);
    }
    g.sized = 1;
    // Saved after each group rather than at the end, so an early return keeps the cursor of the
    // last finished block.
    e.pack_cursor_x = cx, e.pack_cursor_y = cy;
  }
  // Comes after the packing because that may have given groups their clusters. A successful lookup
  // leaves the name in the current cluster, which is read straight away.
  for (pgroup& g : plc_pgroups.list) {
    if (!g.cluster.empty() || g.members.empty()) continue;
    if (plc_cluster_of_members(g.members.front(), g.members)) g.cluster = plc_current_cluster();
  }
}

void plc_cluster_target(const pgroup& g, double* row, double* col) {
  *row = *col = 0.0;
  int n = 0;
  for (place_typ* c : g.members) {
    if (!cl_unplaced_member(c)) continue;
    int connected = 0;
    // Called for what it leaves in the engine: the member's target cell and whether it is
    // connected. Both must be read before the next member's call replaces them. With no unplaced
    // member the target stays at 0, 0.
    plc_engine_cost(c, 1, c->side, &connected);
    ++n;
    if (cl_engine().connected) *row += cl_engine().target_row, *col += cl_engine().target_col;
  }
  if (n > 0) *row /= n, *col /= n;
}

// Sums the cost of the unplaced members as if the whole block were already down, so that
// connections between members count. The real placed state is put back at the end.
void plc_cluster_internal_cost(const pgroup& g, double* cost, int kind) {
  *cost = 0.0;
  std::vector<int> members;
  for (place_typ* c : g.members) {
    if (!cl_in_design(c)) continue;
    plc_conn_sync_component(c);
    const int i = plc_comp_index(c);
    if (i >= 0) members.push_back(i);
  }
  for (place_typ* c : g.members) {
    if (!cl_unplaced_member(c)) continue;
    // Set again before each member is priced, so that every pricing starts with all members marked
    // placed.
    for (int i : members) plc_conn.comps[static_cast<size_t>(i)].placed = true;
    int connected = 0;
    *cost += plc_engine_cost(c, kind, c->side, &connected);
  }
  // Syncing from the components themselves removes the pretended placed marks, which later pricing
  // would otherwise take as real.
  for (place_typ* c : g.members)
    if (cl_in_design(c)) plc_conn_sync_component(c);
}

// The union of the members' boxes at their recorded relative places, not where they stand now, so
// moving components does not change it. Members already placed count too. With no usable element
// the default box is returned.
plc_cluster_box plc_cluster_extent(const macro_typ& m) {
  plc_cluster_box box;
  bool any = false;
  for (const macro_element& el : m.elements) {
    if (el.kind != 1 || !cl_in_design(el.component)) continue;
    const place_fp_typ* fp = component_fp_if_any(el.component);
    if (!fp || !fp->has_relative) continue;
    const relative_place& r = fp->relative;
    int32_t xlo, ylo, xhi, yhi;
    cl_footprint_box(el.component, r.x, r.y, static_cast<int>(std::lround(r.rotation)) % 360, r.side, &xlo, &ylo, &xhi,
                  &yhi);
    // The first box replaces the default one, whose values would otherwise be drawn into the
    // union.
    if (!any) box = {xlo, ylo, xhi, yhi}, any = true;
    box.xlo = std::min(box.xlo, xlo), box.ylo = std::min(box.ylo, ylo);
    box.xhi = std::max(box.xhi, xhi), box.yhi = std::max(box.yhi, yhi);
  }
  return box;
}

// Finds the origin that puts the lower-left corner of the turned box on (X, Y). On side 0 at 90
// degrees a box of x 10 to 50 and y 0 to 20 turns to x -20 to 0 and y 10 to 50, so the origin is
// (X + 20, Y - 10). The cases must agree with plc_member_origin, or members would land outside the
// tested area. A rotation other than the four leaves the origin at (X, Y).
void plc_cluster_origin_at(int32_t X, int32_t Y, const plc_cluster_box& b, int rotation, int32_t* ox, int32_t* oy,
                           int side) {
  *ox = X, *oy = Y;
  if (side == 0) {
    switch (rotation) {
      case 0: *ox = X - b.xlo, *oy = Y - b.ylo; break;
      case 90: *ox = X + b.yhi, *oy = Y - b.xlo; break;
      case 180: *ox = X + b.xhi, *oy = Y + b.yhi; break;
      case 270: *ox = X - b.ylo, *oy = Y + b.xhi; break;
      default: break;
    }
  } else {
    switch (rotation) {
      case 0: *ox = X + b.xhi, *oy = Y - b.ylo; break;
      case 90: *ox = X + b.yhi, *oy = Y + b.xhi; break;
      case 180: *ox = X - b.xlo, *oy = Y + b.yhi; break;
      case 270: *ox = X - b.ylo, *oy = Y - b.xlo; break;
      default: break;
    }
  }
}

// The member's turn is first taken relative to the reference. It is then added to the cluster
// rotation when the member's side matches the block's, and reduced by it otherwise. For right
// angles the result stays within 0 to 270: 270 plus 180 gives 90, and 90 minus 180 gives 270.
int plc_member_rotation(int member_rotation, int member_side, int side, int cluster_rotation, int reference_rotation) {
  int d = (member_rotation - reference_rotation) % 360;
  if (d < 0) d += 360;
  auto plus = [&] {
    int r = cluster_rotation + d;
    return r > 270 ? r - 360 : r;
  };
  auto minus = [&] {
    int r = d - cluster_rotation;
    return r < 0 ? r + 360 : r;
  };
  if (member_side == 0) return side == 0 ? plus() : minus();
  if (member_side == 1) return side == 0 ? minus() : plus();
  return d;
}

// The block turns as one: the offset is mirrored for the far side, then
// turned by the cluster rotation, the way the block's own box turns.
void plc_member_origin(int32_t cx, int32_t cy, int32_t dx, int32_t dy, int cluster_rotation, int side, int32_t* x,
                       int32_t* y) {
  // Mirroring must come before turning. An offset of (10, 0) on side 1 at 90 degrees becomes (-10,
  // 0) and then (0, -10); turned first it would end at (0, 10).
  if (side == 1) dx = -dx;
  int32_t fx = dx, fy = dy;
  switch (cluster_rotation) {
    case 90: fx = -dy, fy = dx; break;
    case 180: fx = -dx, fy = -dy; break;
    case 270: fx = dy, fy = -dx; break;
    default: break;
  }
  *x = cx + fx, *y = cy + fy;
}

namespace {

// Where each member goes when the block's lower-left corner stands on the
// grid point of (row, col).
struct cl_member_place {
  place_typ* component = nullptr;
  int32_t x = 0, y = 0;
  int rotation = 0, side = 0;
};

// Works out positions without moving anything. The result is empty when the group has no record,
// the cell lies outside the grid lines, which are used from index 1, or no unplaced member keeps
// an offset; callers take that as no site. The box covers the whole record, even members left out
// of the result for being placed already.
std::vector<cl_member_place> cl_layout_at(const pgroup& g, int32_t row, int32_t col, int rotation, int side) {
  std::vector<cl_member_place> out;
  const macro_typ* m = cl_record_of(g);
  if (!m) return out;
  const plc_grid& grid = cl_engine().grid;
  if (row < 1 || col < 1 || row >= static_cast<int32_t>(grid.row_y.size()) ||
      col >= static_cast<int32_t>(grid.col_x.size()))
    return out;
  const plc_cluster_box box = plc_cluster_extent(*m);
  int32_t ox = 0, oy = 0;
  plc_cluster_origin_at(grid.col_x[static_cast<size_t>(col)], grid.row_y[static_cast<size_t>(row)], box, rotation, &ox,
                        &oy, side);
  const place_typ* base = macro_base_component(*m);
  const place_fp_typ* bfp = base ? component_fp_if_any(base) : nullptr;
  const int reference = bfp && bfp->has_relative ? static_cast<int>(std::lround(bfp->relative.rotation)) % 360 : 0;
  for (place_typ* c : g.members) {
    if (!cl_unplaced_member(c) || !cl_keeps_offset(c, m)) continue;
    const relative_place& r = component_fp_if_any(c)->relative;
    cl_member_place p;
    p.component = c;
    // A block going to the far side takes every member there: each is
    // first moved to the near side, then exchanged.
    const int own_side = side == 1 ? 0 : (r.side ? 1 : 0);
    p.rotation = plc_member_rotation(static_cast<int>(std::lround(r.rotation)) % 360, own_side, side, rotation,
                                     reference);
    plc_member_origin(ox, oy, r.x, r.y, rotation, side, &p.x, &p.y);
    // On side 0 a mixed block stays mixed, each member keeping its recorded side; on side 1 all
    // members go to side 1.
    p.side = side == 1 ? 1 : own_side;
    out.push_back(p);
  }
  return out;
}

}  // namespace

// Moves the real components, but leaves entering them through plc_commit_to_cell to
// plc_commit_cluster_at. The column comes before the row here, the reverse of the other functions.
// The sync is last so that connectivity sees the position after snapping.
void plc_place_cluster_at(const pgroup& g, int32_t col, int32_t row, int side, int rotation) {
  for (const cl_member_place& p : cl_layout_at(g, row, col, rotation, side)) {
    plc_set_comp_location(p.component, p.x, p.y, p.rotation, p.side);
    plc_snap_pins_to_grid(p.component);
    plc_conn_sync_component(p.component);
  }
}

// Status 0 means all members fit; the first that does not ends the test and leaves its code. With
// kFootprint alone the members' positions are not checked by plc_try_position, which makes it the
// cheaper first test.
void plc_try_group_at_cell(const pgroup& g, int32_t row, int32_t col, int rotation, int side, int* status,
                           int parts) {
  *status = 0;
  const std::vector<cl_member_place> places = cl_layout_at(g, row, col, rotation, side);
  if (places.empty()) {
    *status = GRID_BLOCKED;
    return;
  }
  for (const cl_member_place& p : places) {
    if (*status != 0) break;
    int32_t r = 0, c = 0, xlo, ylo, xhi, yhi;
    plc_origin_to_cell(p.component, &r, &c, p.rotation, p.side, p.x, p.y, &xlo, &ylo, &xhi, &yhi);
    const plc_extent_box& x = cl_engine().plc_extent;
    // Tested before the grid, so a member reaching past the extent is refused without asking for
    // its cells.
    if (xlo < x.xlo || ylo < x.ylo || xhi > x.xhi || yhi > x.yhi) {
      *status = GRID_BLOCKED;
      break;
    }
    int32_t w = 0, h = 0;
    plc_rotated_cells(p.component, p.side, p.rotation, &w, &h);
    plc_grid_footprint(p.component, plc_auto(p.component)->serial, r, c, p.rotation, w, h, p.side, status,
                       grid_op::kTest, p.x, p.y, parts);
    if (*status == 0 && parts != grid_parts::kFootprint)
      *status = plc_try_position(p.component, p.x, p.y, p.rotation, p.side) & 0xFFF;
  }
}

// Tries the block at the first cell of each usable zone, in windows that widen round the target,
// and keeps the cheapest site. Trial moves are not undone here, so the caller must hold the old
// positions.
void plc_zone_search_group_site(const pgroup& g, int rotation, int side, int32_t width, int32_t height,
                                double* best_cost, int32_t* best_row, int32_t* best_col, int* found, int cost_kind,
                                double target_row, double target_col) {
  plc_engine_state& e = cl_engine();
  *best_cost = 2147483647.0;
  *found = 0;
  if (!plc_zone_grid.allocated || e.zone_rows < 1 || e.zone_cols < 1) return;
  const plc_grid& grid = e.grid;
  const int s = side ? 1 : 0;
  // The rooms of the members: the list of the last member walked is the
  // block's, and a room that member is itself included in holds the block
  // to the zones near its target; the free-site sweep over the room box
  // then takes over.  The caller's list, which that sweep reads, is kept.
  std::vector<plc_room_cells>& rooms = plc_room_list();
  const std::vector<plc_room_cells> callers_rooms = rooms;
  for (place_typ* m : g.members) plc_build_room_list(m);
  // Looking at the first entry is enough, because a component's own rooms come first in the list.
  const bool confined = !rooms.empty() && rooms[0].own;
  const bool any_rooms = !rooms.empty();
  rooms = callers_rooms;
  // The destructor puts the flag back on every way out, including the return on a stop request.
  struct zone_flag_restore {
    plc_engine_state& e;
    int saved;
    ~zone_flag_restore() { e.zone_grid_on = saved; }
  } zone_flag{e, e.zone_grid_on};
  if (!any_rooms) e.zone_grid_on = 0;
  double row_window = std::trunc(3.0 * height), col_window = std::trunc(3.0 * width);
  for (int step = 1; step <= 6; ++step) {
    if (step > 1 && confined) break;
    // The factors multiply up: a height of 4 gives row windows of 12, 24, 72 and 288, so few steps
    // reach the whole grid.
    row_window *= step, col_window *= step;
    const bool last = step == 6 || row_window >= grid.grid_rows || col_window >= grid.grid_cols;
    if (last) row_window = grid.grid_rows, col_window = grid.grid_cols;
    for (int32_t r = 1; r <= e.zone_rows; ++r) {
      const int32_t first_row = e.zone_row_cell[static_cast<size_t>(r)];
      if (std::abs(first_row - target_row) > row_window || first_row + height > grid.grid_rows) continue;
      for (int32_t k = 1; k <= e.zone_cols; ++k) {
        const plc_zone& z = plc_zone_grid.zones[s][static_cast<size_t>(r)][static_cast<size_t>(k)];
        const int32_t first_col = e.zone_col_cell[static_cast<size_t>(k)];
        if (z.overflow > e.zone_overflow_limit || z.mark > 0) continue;
        if (std::abs(first_col - target_col) > col_window || first_col + width > grid.grid_cols) continue;
        int status = 0;
        // The footprint test screens out most of the work before the components are moved; the
        // full test and the pricing follow with the block standing at the site.
        plc_try_group_at_cell(g, first_row, first_col, rotation, side, &status, grid_parts::kFootprint);
        if (status != 0) continue;
        plc_place_cluster_at(g, first_col, first_row, side, rotation);
        plc_try_group_at_cell(g, first_row, first_col, rotation, side, &status, grid_parts::kAll);
        if (status != 0) continue;
        double cost = 0.0;
        plc_cluster_internal_cost(g, &cost, cost_kind);
        if (cost < *best_cost) *best_cost = cost, *best_row = first_row, *best_col = first_col, *found = 1;
        process_pending_events();
        if (plc_stop_requested()) return;
      }
    }
    // The first window that holds a site ends the search, so a cheaper one further out is not
    // looked for.
    if (*found || last) break;
  }
}

// Takes the first cell that fits, row by row, without comparing costs. The room box comes from the
// shared list, which the caller must have filled. row and col hold the last cell tried even on
// failure, so found has to be checked first.
void plc_cluster_free_site(const pgroup& g, double target_row, double target_col, int rotation, int32_t w, int32_t h,
                           int side, int* found, int32_t* row, int32_t* col) {
  plc_engine_state& e = cl_engine();
  *found = 0;
  const int32_t rows = e.grid.grid_rows, cols = e.grid.grid_cols;
  // The box of the rooms that confine a member (the block kept inside it
  // where it fits), the window round the target, then the whole grid.
  struct window {
    int32_t r0, r1, c0, c1;
  };
  const int32_t tr = static_cast<int32_t>(target_row), tc = static_cast<int32_t>(target_col);
  std::vector<window> windows;
  if (!plc_room_list().empty()) {
    window room{0, 0, 0, 0};
    plc_room_box(plc_room_list(), &room.r0, &room.r1, &room.c0, &room.c1);
    room.r0 = std::max(1, room.r0), room.c0 = std::max(1, room.c0);
    // The last start row keeps the block inside the room: rows 10 to 30 with height 5 allow starts
    // up to 26. A block taller than the room still gets the one start at r0.
    room.r1 = std::max(room.r0, std::min(rows, room.r1) - h + 1);
    room.c1 = std::max(room.c0, std::min(cols, room.c1) - w + 1);
    windows.push_back(room);
  }
  windows.push_back({std::max(1, tr - h), std::min(rows, tr + h), std::max(1, tc - w), std::min(cols, tc + w)});
  // A block as large as the grid leaves this window empty, and its loops do not run.
  windows.push_back({1, rows - h - 1, 1, cols - w - 1});
  for (const window& win : windows)
    for (int32_t r = win.r0; r <= win.r1; ++r)
      for (int32_t c = win.c0; c <= win.c1; ++c) {
        int status = 0;
        plc_try_group_at_cell(g, r, c, rotation, side, &status, grid_parts::kFootprint);
        // In ic_mode the footprint test alone decides, and the components are not moved during the
        // sweep.
        if (status == 0 && !e.ic_mode) {
          plc_place_cluster_at(g, c, r, side, rotation);
          plc_try_group_at_cell(g, r, c, rotation, side, &status, grid_parts::kAll);
        }
        *row = r, *col = c;
        if (status == 0) {
          *found = 1;
          return;
        }
        process_pending_events();
        if (plc_stop_requested()) return;
      }
}

void plc_commit_cluster_at(const pgroup& g, int32_t row, int32_t col, int side, int rotation, int* placed) {
  plc_engine_state& e = cl_engine();
  *placed = 0;
  // Taken before the commits, since it lists unplaced members and a committed one would drop out.
  const std::vector<cl_member_place> places = cl_layout_at(g, row, col, rotation, side);
  // Out of the way first, so that no member meets another's old place.
  for (const cl_member_place& p : places) {
    // The parking origin lies twice the image's high y extent below the board: with ylo 0 and yhi
    // 30 it is at -60, so an unturned footprint tops out at -30, clear of the edge.
    const plc_image_data& img = cl_image_of(p.component);
    plc_set_comp_location(p.component, e.plc_extent.xlo - img.xlo, e.plc_extent.ylo - 2 * img.yhi,
                          cl_degrees_of(p.component), side == 1 ? 0 : p.component->side);
  }
  int all = 1;
  for (const cl_member_place& p : places) {
    int32_t r = 0, c = 0, xlo, ylo, xhi, yhi;
    plc_origin_to_cell(p.component, &r, &c, p.rotation, p.side, p.x, p.y, &xlo, &ylo, &xhi, &yhi);
    int32_t w = 0, h = 0;
    plc_rotated_cells(p.component, p.side, p.rotation, &w, &h);
    // The cell alone would round the member to the grid and spoil its offset; the forced position
    // carries the exact coordinates. It is switched off right after the commit so that later
    // commits are not bound to it.
    e.forced_position = 1, e.forced_x = p.x, e.forced_y = p.y;
    int done = 0;
    plc_commit_to_cell(p.component, r, c, p.side, p.rotation, w, h, &done, commit_kind::kOrdinary);
    e.forced_position = 0;
    // One refused member makes the whole block count as not placed, while the loop still goes on
    // to the rest.
    if (!done) all = 0;
    else if (place_pcb_auto_typ* a = plc_auto(p.component)) a->packed = 2;
  }
  *placed = all && !places.empty() ? 1 : 0;
}

// Seeks one site for the whole block, first through the zones and then by the free-site sweep.
// not_placed starts at 1 and is cleared only after all members are committed. A group without a
// record returns untouched and unmarked.
void plc_place_cluster(const pgroup& g, int* not_placed) {
  plc_engine_state& e = cl_engine();
  *not_placed = 1;
  const macro_typ* m = cl_record_of(g);
  if (!m) return;
  // The rooms of the first member they confine confine the block.
  struct room_list_scope {
    ~room_list_scope() { plc_room_list().clear(); }
  } rooms_freed;
  plc_room_list().clear();
  for (place_typ* c : g.members) {
    if (!cl_unplaced_member(c) || cl_marked_failed(c)) continue;
    plc_build_room_list(c);
    if (!plc_room_list().empty()) break;
  }
  // The turns the block may take: those the members permit on their sides.
  int permitted = 15;
  for (place_typ* c : g.members) {
    if (!cl_unplaced_member(c) || cl_marked_failed(c)) continue;
    e.flip_code = e.saved_flip_code = c->mirror;
    int r[4] = {0, 0, 0, 0};
    plc_permitted_orients(c, c->side, &r[0], &r[1], &r[2], &r[3]);
    int bits = 0;
    for (int k = 0; k < 4; ++k)
      if (r[k]) bits |= 1 << k;
    // Bit k stands for a turn of 90 * k degrees, and the block may take just the turns all its
    // members permit: 0 and 180 (5) with 0 and 90 (3) leaves 0 (1).
    permitted &= bits;
  }
  const int mask = (e.large_orient_mask | permitted) & permitted;
  const plc_cluster_box box = plc_cluster_extent(*m);
  const int32_t pitch_x = std::max<int32_t>(1, e.grid.cell_pitch_x), pitch_y = std::max<int32_t>(1, e.grid.cell_pitch_y);
  const int32_t cols_wide = std::max<int32_t>(1, (box.xhi - box.xlo) / pitch_x);
  const int32_t rows_high = std::max<int32_t>(1, (box.yhi - box.ylo) / pitch_y);
  // The members go back where they stood when the block finds no site.
  struct saved_place {
    place_typ* c;
    int32_t x, y;
    int rotation, side;
  };
  std::vector<saved_place> saved;
  for (place_typ* c : g.members)
    if (cl_unplaced_member(c)) saved.push_back({c, c->x, c->y, cl_degrees_of(c), c->side});
  const int sides = e.side_count == 2 ? 2 : 1;
  bool have = false;
  double best = 2147483647.0;
  int32_t best_row = 0, best_col = 0;
  int best_side = 0, best_rotation = 0;
  const int trials = std::clamp(e.rotation_trials, 1, 4);
  // Turns are tried in order and the first that yields a site ends the search, so costs are
  // compared between sides but not between rotations.
  for (int t = 1; t <= trials && !have; ++t) {
    const int rotation = 90 * (t - 1);
    if (!(mask & (1 << (t - 1)))) continue;
    const bool turned = rotation == 90 || rotation == 270;
    // A quarter turn exchanges the block's width and height in cells.
    const int32_t w = turned ? rows_high : cols_wide, h = turned ? cols_wide : rows_high;
    for (int side = 0; side < sides; ++side) {
      double tr = 0.0, tc = 0.0;
      // Measured anew for each side, since the search before may have left the members at a trial
      // position.
      plc_cluster_target(g, &tr, &tc);
      double cost = 0.0;
      int32_t row = 0, col = 0;
      int found = 0;
      plc_zone_search_group_site(g, rotation, side, w, h, &cost, &row, &col, &found, 10, tr, tc);
      if (found && cost < best) {
        have = true, best = cost, best_row = row, best_col = col, best_side = side, best_rotation = rotation;
      }
      process_pending_events();
      if (plc_stop_requested()) return;
    }
    // The sweep runs only when the zones gave nothing on either side, and the first side with a
    // free cell is taken without pricing.
    if (!have) {
      for (int side = 0; side < sides && !have; ++side) {
        double tr = 0.0, tc = 0.0;
        plc_cluster_target(g, &tr, &tc);
        int found = 0;
        int32_t row = 0, col = 0;
        plc_cluster_free_site(g, tr, tc, rotation, w, h, side, &found, &row, &col);
        if (found) have = true, best_row = row, best_col = col, best_side = side, best_rotation = rotation;
      }
    }
  }
  if (have) {
    int placed = 0;
    plc_commit_cluster_at(g, best_row, best_col, best_side, best_rotation, &placed);
    *not_placed = placed ? 0 : 1;
    return;
  }
  for (const saved_place& s : saved) {
    // The mark keeps the member out of the room and rotation tests of a later call for this group.
    cl_mark_failed(s.c);
    plc_place_comp(s.c, 0, s.x, s.y, s.rotation, s.side, e.redraw_mode);
    plc_conn_sync_component(s.c);
  }
}
