/*
 * Splits the placement grid of each board side into a coarse grid of zones and keeps, for each
 * zone, how full it is, which components lie in it and what it costs to place there. Setup chooses
 * the zone counts, derives boundaries both in database units and in grid lines, and from these the
 * capacities, blocked cells, position weights and net quotas. Entering a component adds its area
 * and net share to the zones its footprint overlaps, and leaving takes the same amounts out from
 * the remembered position. Searches read these figures to pick the emptiest zone or to offer the
 * zones' first cells as sites. The state is shared between plc_zone_grid and the zone fields of
 * plc_engine, so setup must come before the other calls, which do nothing useful without an
 * allocated grid.
 */
#include "place/engine/zone_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "database/component.h"
#include "place/engine/candidate_eval.h"
#include "place/engine/connectivity.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/engine/grid_scans.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/room_making.h"

// Zones are indexed by side, row and column. Rows and columns count from 1; index 0 exists in the
// vectors but stands for no zone.
plc_zone_grid_state plc_zone_grid;

namespace {

plc_engine_state& zone_engine() { return plc_engine; }

// The zone's grid rows (columns): from its first line to the line before
// the next zone's first, through the grid's last for the last zone.
void zone_span(const std::vector<int32_t>& first, int32_t zone, int32_t zones, int32_t lines, int32_t* lo,
               int32_t* hi) {
  *lo = first[static_cast<size_t>(zone)];
  *hi = zone == zones ? lines : first[static_cast<size_t>(zone) + 1] - 1;
}

// Boundaries in database units, and each zone's capacity in cells.
void coord_bounds(int32_t rows, int32_t cols) {
  plc_engine_state& e = zone_engine();
  plc_zone_grid_state& z = plc_zone_grid;
  const int32_t ylo = e.plc_extent.ylo, yhi = e.plc_extent.yhi, xlo = e.plc_extent.xlo, xhi = e.plc_extent.xhi;
  const int32_t step_y = std::abs(yhi - ylo) / rows, step_x = std::abs(xhi - xlo) / cols;
  // The boundary arrays count from 0 while zones count from 1: zone row r lies between entries r -
  // 1 and r.
  z.zone_row_y.assign(static_cast<size_t>(rows) + 3, 0);
  z.zone_col_x.assign(static_cast<size_t>(cols) + 3, 0);
  for (int32_t i = 0; i <= rows; ++i) z.zone_row_y[static_cast<size_t>(i)] = ylo + i * step_y;
  // The integer step drops a remainder, so the last boundary is set to the extent's edge. With 0
  // to 1000 in 3 rows the step is 333, giving 0, 333, 666 and then 1000 in place of 999.
  z.zone_row_y[static_cast<size_t>(rows)] = yhi;
  for (int32_t i = 0; i <= cols; ++i) z.zone_col_x[static_cast<size_t>(i)] = xlo + i * step_x;
  z.zone_col_x[static_cast<size_t>(cols)] = xhi;
  const double px = std::max<int32_t>(1, e.grid.cell_pitch_x), py = std::max<int32_t>(1, e.grid.cell_pitch_y);
  const double scale = e.zone_area_scale > 0 ? e.zone_area_scale : 1.0;
  for (int side = 0; side < 2; ++side)
    for (int32_t r = 1; r <= rows; ++r)
      for (int32_t c = 1; c <= cols; ++c) {
        double h = std::abs(z.zone_row_y[static_cast<size_t>(r)] - z.zone_row_y[static_cast<size_t>(r) - 1]);
        double w = std::abs(z.zone_col_x[static_cast<size_t>(c)] - z.zone_col_x[static_cast<size_t>(c) - 1]);
        // Zones before the last give up one pitch in each direction. A zone 1000 wide at pitch 100
        // counts 9 cells across, but 10 in the last column.
        if (r != rows) h -= py;
        if (c != cols) w -= px;
        z.zones[side][static_cast<size_t>(r)][static_cast<size_t>(c)].capacity = (w / px) * (h / py) / scale;
      }
}

// The first grid line of each zone: the lines shared out evenly, the first
// zones one line more until the remainder is used up.
void cell_bounds_along(std::vector<int32_t>& first, int32_t zones, int32_t lines) {
  first.assign(static_cast<size_t>(zones) + 3, 0);
  // With 11 lines in 3 zones, c is 3 and q is 2, so the starts are 1, 5 and 8 and the closing
  // entry is 11. The zones then hold 4, 3 and 4 lines, as the last one runs through the final line
  // and takes up what the starts leave.
  const int32_t c = lines / zones, q = lines % zones;
  first[1] = 1;
  for (int32_t i = 2; i <= zones; ++i)
    first[static_cast<size_t>(i)] = first[static_cast<size_t>(i) - 1] + c + (i <= q ? 1 : 0);
  // The entry after the last zone is the grid's last line.
  first[static_cast<size_t>(zones) + 1] = lines;
}

// Position weights rising towards the middle of the grid and falling
// beyond it.
void centre_weights(int32_t rows, int32_t cols) {
  plc_engine_state& e = zone_engine();
  const double sr = e.zone_weight_1, sc = e.zone_weight_2;
  const double hr = sr * std::max(rows, 2), hc = sc * std::max(cols, 2);
  // Starting one step below zero makes the first row weigh 0. With 4 rows and a step of 1 the half
  // height is 2, so the rows get 0, 1, 2, 1. The columns work alike, and a zone's weight is the
  // sum of the two.
  double er = -sr;
  bool falling_r = false;
  for (int32_t r = 1; r <= rows; ++r) {
    er += falling_r ? -sr : sr;
    if (er >= hr / 2) falling_r = true;
    double ec = -sc;
    bool falling_c = false;
    for (int32_t c = 1; c <= cols; ++c) {
      ec += falling_c ? -sc : sc;
      if (ec >= hc / 2) falling_c = true;
      for (int side = 0; side < 2; ++side)
        plc_zone_grid.zones[side][static_cast<size_t>(r)][static_cast<size_t>(c)].position_weight = er + ec;
    }
  }
}

// Fill in percent, with a negative usage taken as empty. The capacity must be above zero; callers
// test it before they ask.
double fill_of(const plc_zone& z) { return std::max(z.used, 0.0) * 100.0 / z.capacity; }

// A nonzero side means side 1. Row and column count from 1 and are not checked here.
plc_zone& zone_at(int side, int32_t row, int32_t col) {
  return plc_zone_grid.zones[side ? 1 : 0][static_cast<size_t>(row)][static_cast<size_t>(col)];
}

// The nets the component's pins are on, as the connectivity model counts
// them.
int component_net_count(const place_typ* c) {
  const int i = plc_comp_index(c);
  // A component without an index in the model has a negative one and counts no nets.
  return i >= 0 ? plc_conn.comps[static_cast<size_t>(i)].net_count : 0;
}

// Both the net total and the area total must use this same test, so that quotas and capacities
// describe the same set of components.
bool counts_in_quotas(place_typ* c) {
  const place_pcb_auto_typ* a = plc_auto(c);
  return a && a->is_discrete != 1;
}

// The capacity of the zones of the sides in use.
double capacity_sum() {
  const plc_engine_state& e = zone_engine();
  double sum = 0.0;
  for (int side = 0; side < (e.side_count == 2 ? 2 : 1); ++side)
    for (int32_t r = 1; r <= e.zone_rows; ++r)
      for (int32_t c = 1; c <= e.zone_cols; ++c) sum += zone_at(side, r, c).capacity;
  return sum;
}

// The share of the net counts each zone should hold.
void total_weight() {
  const plc_engine_state& e = zone_engine();
  int32_t total = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!counts_in_quotas(c)) continue;
    const int n = component_net_count(c);
    total += n;
    // On a two-sided board a component of mount kind 0 takes up zones on both sides, so its nets
    // count twice, just as plc_zone_enter_comp adds its share to both.
    if (e.side_count == 2 && plc_image(plc_side_image(c, c->side)).mount_kind == 0) total += n;
  }
  plc_zone_grid.total_weight = total;
}

// The capacities scaled so that together they are about the components'
// area: a zone's fill then says how its share of the components compares.
void scale_areas() {
  const plc_engine_state& e = zone_engine();
  const double px = std::max<int32_t>(1, e.grid.cell_pitch_x), py = std::max<int32_t>(1, e.grid.cell_pitch_y);
  double area = 0.0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!counts_in_quotas(c)) continue;
    const plc_image_data& front = plc_image(plc_side_image(c, 0));
    double a = (std::abs(front.xhi - front.xlo) / px) * (std::abs(front.yhi - front.ylo) / py);
    // Doubled for the same reason as in total_weight: such a component fills zones on both sides.
    if (e.side_count == 2 && plc_image(plc_side_image(c, c->side)).mount_kind == 0) a *= 2;
    area += a;
  }
  const double sum = capacity_sum();
  // Without capacity there is nothing to scale against, and the division below would fail.
  if (sum <= 0.0) return;
  // The 0.025 leaves a little room above an exact fit. With an area of 600 and a capacity sum of
  // 1000 the factor is 0.625, so a zone of 40 cells becomes 25 and the sum becomes 625.
  const double factor = area / sum + 0.025;
  for (auto& side : plc_zone_grid.zones)
    for (auto& zone_row : side)
      for (plc_zone& z : zone_row) z.capacity *= factor;
}

void set_quotas() {
  const plc_engine_state& e = zone_engine();
  // Needs the total from total_weight. The uniform factor of scale_areas cancels out here, since
  // only a zone's part of the sum matters.
  const double sum = capacity_sum();
  for (int side = 0; side < 2; ++side)
    for (int32_t r = 1; r <= e.zone_rows; ++r)
      for (int32_t c = 1; c <= e.zone_cols; ++c) {
        plc_zone& z = zone_at(side, r, c);
        const double q = sum > 0.0 ? plc_zone_grid.total_weight * z.capacity / sum : 0.0;
        // The fraction is cut off, and a zone gets at least 1. With a total of 300 and a zone
        // holding 25 of 625 cells the quota is 12.
        z.quota = std::max<int32_t>(1, static_cast<int32_t>(q));
      }
}

// The overlap of [lo, hi] with the zone's [zlo, zhi].
int32_t overlap_of(int32_t lo, int32_t hi, int32_t zlo, int32_t zhi) {
  // Ranges that lie apart or just touch give 0, which plc_zone_enter_comp takes as no overlap.
  return std::max(0, std::min(hi, zhi) - std::max(lo, zlo));
}

// Sets an overflow when there is one but does not clear an old one. Code that lowers the usage has
// to zero both overflow fields before calling this.
void update_overflows(plc_zone& z) {
  if (z.capacity < z.used) z.overflow = z.used - z.capacity;
  if (z.quota < z.weight) z.weight_overflow = z.weight - z.quota;
}

// The sides a footprint takes: its own, and the other as well for a
// through-hole image.
void link_comp(place_typ* c, int side, int32_t row, int32_t col, bool through) {
  // A component without a record is still listed in the zone; it just has no list of its own
  // locations. The two lists are kept in step by link_comp and unlink_comp.
  place_pcb_auto_typ* a = plc_auto(c);
  for (int s = 0; s < 2; ++s) {
    if (!through && s != side) continue;
    zone_at(s, row, col).comps.push_back(c);
    if (a) a->zonelocs.push_back({col, row, s});
  }
}

void unlink_comp(place_typ* c, int side, int32_t row, int32_t col, bool through) {
  place_pcb_auto_typ* a = plc_auto(c);
  for (int s = 0; s < 2; ++s) {
    if (!through && s != side) continue;
    std::vector<place_typ*>& comps = zone_at(s, row, col).comps;
    // Removes each occurrence of the component and does nothing if it is not listed.
    comps.erase(std::remove(comps.begin(), comps.end(), c), comps.end());
    if (!a) continue;
    auto& locs = a->zonelocs;
    locs.erase(std::remove_if(locs.begin(), locs.end(),
                              [&](const plc_zoneloc& l) { return l.col == col && l.row == row && l.side == s; }),
               locs.end());
  }
}

void forget_entries() {
  // Records are numbered from 1, so entry 0 is passed over. With both flags cleared,
  // plc_zone_leave and plc_zone_return do nothing for a component until it is entered again.
  for (size_t k = 1; k < zone_engine().comp_records.size(); ++k) {
    place_pcb_auto_typ& a = zone_engine().comp_records[k];
    a.zonelocs.clear();
    a.in_zones = a.zone_left = false;
  }
}

}  // namespace

// The records are cleared along with the zones, because their locations and flags would otherwise
// refer to zones that are gone. Zero zone counts make the find functions answer 0.
void plc_zone_free() {
  forget_entries();
  plc_zone_grid = plc_zone_grid_state{};
  plc_engine.zone_rows = plc_engine.zone_cols = 0;
  plc_engine.zone_row_cell.clear();
  plc_engine.zone_col_cell.clear();
}

// Can be called again at any time to rebuild, since it frees the old grid first; component entries
// are lost then and must be made anew. A placement grid without rows or columns leaves the zones
// unallocated.
void plc_zone_grid_setup() {
  plc_engine_state& e = zone_engine();
  plc_zone_free();
  const int32_t R = e.grid.grid_rows, K = e.grid.grid_cols;
  if (R < 1 || K < 1) return;
  const int N = e.placeable_count;
  int phase = e.zone_phase;
  // f and g are the intended zone width and height in grid cells. Phase 3 takes them from the main
  // cell size unscaled, while the other phases scale them by the square root of pct_scale, so that
  // a zone's area follows pct_scale itself.
  double f = e.main_cell_w_int + 2.0 * e.halo_step_int, g = e.main_cell_h_int + 2.0;
  if (phase != 3) {
    const double s = std::sqrt(std::max(e.pct_scale, 0.0));
    f = (e.main_cell_w_int + e.halo_step_int) * s;
    g = (e.main_cell_h_int + e.halo_step_int) * s;
  }
  if (e.ic_mode) f = std::max(1, e.main_cell_w_int), g = std::max(1, e.main_cell_h_int);
  // Keeps the divisions below from dividing by zero and a zone from being smaller than a cell.
  f = std::max(f, 1.0), g = std::max(g, 1.0);
  // Keepouts use up zones, so the target grows by as many as they would fill. With 500 keepout
  // cells and zones of 10 by 5, 10 zones are added.
  const int blocked_zones = static_cast<int>(e.keepout_cells / (g * f));
  const int target = N + blocked_zones;
  int32_t rows = static_cast<int32_t>(R / g), cols = static_cast<int32_t>(K / f);
  if (phase != 3) {
    // The cast cuts towards zero, so small counts are not reduced: 10 rows give -1.5, cut to -1,
    // and become 9, while 6 rows give -0.9, cut to 0, and stay 6.
    rows += static_cast<int32_t>(-0.15 * rows);
    cols += static_cast<int32_t>(-0.15 * cols);
  }
  if (e.slot_estimate < N) e.slot_estimate = N;
  // From here on phase 3 behaves as phase 1, and it is stored that way too. The tests above that
  // look for 3 must therefore stay ahead of this.
  if (phase == 3) {
    phase = 1;
    e.slot_estimate = std::min(e.slot_estimate, rows * cols);
  }
  if (rows > N) rows = N;
  if (phase == 2 || phase == 1 || e.constructive_enabled != 1)
    for (int i = 1; i <= 20 && rows * cols < target; ++i) {
      if (cols < K) ++cols;
      if (rows * cols >= target || cols >= K) break;
      ++rows;
    }
  rows = std::max(rows, 2), cols = std::max(cols, 2);
  if (phase == 1 && e.mode_code == 1) rows = cols = 4;
  // A grid of fewer lines than zones would leave zones without a cell.
  rows = std::min(rows, R), cols = std::min(cols, K);
  e.zone_phase = phase;
  e.zone_rows = rows, e.zone_cols = cols;
  plc_zone_grid_state& z = plc_zone_grid;
  // One more row and column than needed, so that indices can start at 1. The fresh zones start
  // with no usage, which the blocked cell count below relies on.
  for (auto& side : z.zones) side.assign(static_cast<size_t>(rows) + 1, std::vector<plc_zone>(static_cast<size_t>(cols) + 1));
  z.allocated = true;
  coord_bounds(rows, cols);
  cell_bounds_along(e.zone_row_cell, rows, R);
  cell_bounds_along(e.zone_col_cell, cols, K);
  // The step is raised to at least the whole grid lines per zone in either direction and is not
  // lowered here.
  e.interchange_step = std::max({e.interchange_step, double(R / rows), double(K / cols)});
  // The order matters from here: the blocked counts need the cell bounds set above, scale_areas
  // needs the capacities from coord_bounds, and set_quotas needs both the total weight and the
  // capacities.
  total_weight();
  plc_zone_count_blocked();
  centre_weights(rows, cols);
  plc_zone_blockage_stats();
  scale_areas();
  set_quotas();
}

// Gives the window of w zones to either side of index, shifted to stay within 1 to count. With w =
// 2 and count = 10, index 5 gives 3 to 7, index 1 gives 1 to 5 and index 10 gives 6 to 10. When
// count is smaller than the window, as with 3 zones, the result is cut to 1 to 3.
void plc_zone_window(int32_t index, int32_t* low, int32_t* high, int32_t count, int32_t w) {
  *low = index - w;
  *high = index + w;
  if (*low <= 0) *low = 1, *high = 3 * w - 1;
  if (*high > count) {
    *low -= *high - count;
    *high = count;
  }
  *low = std::max(1, std::min(*low, count));
}

// Adds the blocked cells to the usage already there, so it must run on zones whose usage was just
// reset; a second run would count the keepouts twice.
void plc_zone_count_blocked() {
  plc_engine_state& e = zone_engine();
  if (!plc_zone_grid.allocated) return;
  for (int side = 0; side < 2; ++side)
    for (int32_t r = 1; r <= e.zone_rows; ++r) {
      int32_t r0, r1;
      zone_span(e.zone_row_cell, r, e.zone_rows, e.grid.grid_rows, &r0, &r1);
      for (int32_t c = 1; c <= e.zone_cols; ++c) {
        int32_t c0, c1;
        zone_span(e.zone_col_cell, c, e.zone_cols, e.grid.grid_cols, &c0, &c1);
        int n = 0;
        for (int32_t row = r0; row <= r1; ++row)
          for (int32_t col = c0; col <= c1; ++col)
            if (plc_grid_cell(col, row, side) == CELL_BLOCKED) ++n;
        // This does not touch the overflow, even if the blocked cells exceed the capacity; that is
        // worked out when a component next enters or leaves the zone.
        zone_at(side, r, c).used += n;
      }
    }
}

// Empties the zones but keeps their capacities, quotas, position weights, visits and marks, so the
// grid can be filled again without a new setup.
void plc_zone_clear_usage() {
  if (!plc_zone_grid.allocated) return;
  for (auto& side : plc_zone_grid.zones)
    for (auto& zone_row : side)
      for (plc_zone& z : zone_row) {
        z.used = z.overflow = 0.0;
        z.count = z.weight = z.weight_overflow = 0;
        z.comps.clear();
      }
  // The components' own records must be emptied too, or a later plc_zone_leave would subtract
  // usage that is no longer there.
  forget_entries();
  // The keepouts stay where they are.
  plc_zone_count_blocked();
}

void plc_zone_find_by_cell(int32_t col, int32_t row, int mode, int32_t* zone_col, int32_t* zone_row) {
  const plc_engine_state& e = zone_engine();
  auto along = [mode](const std::vector<int32_t>& first, int32_t zones, int32_t v) {
    // Without zones the answer is 0, which callers must not use as an index.
    if (zones < 1 || first.size() < static_cast<size_t>(zones) + 2) return 0;
    int32_t found = 0;
    if (mode == 0) {
      for (int32_t z = 1; z <= zones - 1 && !found; ++z)
        if (first[static_cast<size_t>(z)] <= v && v < first[static_cast<size_t>(z) + 1]) found = z;
    } else {
      for (int32_t z = 1; z <= zones && !found; ++z)
        if (first[static_cast<size_t>(z)] < v && v <= first[static_cast<size_t>(z) + 1]) found = z + 1;
    }
    // Lines before the first zone or at or past the start of the last are held to the end zones,
    // so with zones present the answer is at least 1.
    if (v <= first[1]) found = 1;
    if (v >= first[static_cast<size_t>(zones)]) found = zones;
    return std::min(found, zones);
  };
  *zone_row = along(e.zone_row_cell, e.zone_rows, row);
  *zone_col = along(e.zone_col_cell, e.zone_cols, col);
}

// Unlike plc_zone_find_by_cell, this counts from 0, and a coordinate at or past the last boundary
// gives the zone count itself, one more than the last valid index. With boundaries 0, 333, 666 and
// 1000, 333 gives 1 and 1000 gives 3. Callers have to stop their loops before the zone count.
void plc_zone_find_by_coord(int32_t x, int32_t y, int32_t* zone_col, int32_t* zone_row) {
  const plc_engine_state& e = zone_engine();
  auto along = [](const std::vector<int32_t>& bounds, int32_t zones, int32_t v) {
    if (zones < 1 || bounds.size() < static_cast<size_t>(zones) + 1) return 0;
    if (v <= bounds[0]) return 0;
    if (v >= bounds[static_cast<size_t>(zones)]) return zones;
    for (int32_t i = 0; i < zones; ++i)
      if (bounds[static_cast<size_t>(i)] <= v && v < bounds[static_cast<size_t>(i) + 1]) return i;
    return zones;
  };
  *zone_row = along(plc_zone_grid.zone_row_y, e.zone_rows, y);
  *zone_col = along(plc_zone_grid.zone_col_x, e.zone_cols, x);
}

// Mode 1 adds the footprint to the zones, mode -1 takes it out, and other modes just return a cost
// of 0. Since the amounts are computed afresh each time, taking out needs the same rotation, side
// and position as the entry had, or usage would be left behind.
void plc_zone_enter_comp(place_typ* c, int rotation, int side, int32_t x, int32_t y, int mode, double* cost) {
  plc_engine_state& e = zone_engine();
  *cost = 0.0;
  if (!plc_zone_grid.allocated || !c || (mode != 1 && mode != -1)) return;
  side = side ? 1 : 0;
  const int other = 1 - side;
  int32_t row = 1, col = 1, xlo = x, ylo = y, xhi = x, yhi = y;
  // Only the footprint corners are used from this call; the cell it yields is not needed.
  plc_origin_to_cell(c, &row, &col, rotation, side, x, y, &xlo, &ylo, &xhi, &yhi);
  const double px = std::max<int32_t>(1, e.grid.cell_pitch_x), py = std::max<int32_t>(1, e.grid.cell_pitch_y);
  double area = ((xhi - xlo) / px) * ((yhi - ylo) / py);
  // A footprint without area would divide by zero in the share below. Likewise a component without
  // nets counts as having one.
  if (area <= 1e-9) area = 1.0;
  double nets = component_net_count(c);
  if (nets <= 0) nets = 1.0;
  const bool through = plc_image(plc_side_image(c, side)).mount_kind == 0;
  const std::vector<int32_t>&ry = plc_zone_grid.zone_row_y, &cx = plc_zone_grid.zone_col_x;
  int32_t j0, i0, j1, i1;
  plc_zone_find_by_coord(xlo, ylo, &j0, &i0);
  plc_zone_find_by_coord(xhi, yhi, &j1, &i1);
  for (int32_t i = i0; i <= i1 && i < e.zone_rows; ++i)
    for (int32_t j = j0; j <= j1 && j < e.zone_cols; ++j) {
      const int32_t oy = overlap_of(ylo, yhi, ry[static_cast<size_t>(i)], ry[static_cast<size_t>(i) + 1]);
      const int32_t ox = overlap_of(xlo, xhi, cx[static_cast<size_t>(j)], cx[static_cast<size_t>(j) + 1]);
      if (ox <= 0 || oy <= 0) continue;
      const double a = (ox / px) * (oy / py);
      // The share of nets follows the share of area, rounded to nearest with exact halves going
      // down. With 5 nets split evenly over two zones, each gets 2.9999 cut to 2, so the shares
      // need not add up to the net count.
      const int32_t share = static_cast<int32_t>(a / area * nets + 0.4999);
      // Boundary indices count from 0 and zones from 1.
      const int32_t r = i + 1, k = j + 1;
      plc_zone& z = zone_at(side, r, k);
      plc_zone* o = through ? &zone_at(other, r, k) : nullptr;
      if (mode == 1) {
        // A through-hole footprint puts its full area and net share in the zones of both sides.
        for (plc_zone* q : {&z, o}) {
          if (!q) continue;
          q->used += a;
          q->weight += share;
        }
        ++z.count;
        link_comp(c, side, r, k, through);
        *cost += z.position_weight + (o ? o->position_weight : 0.0);
        update_overflows(z);
        // The count already includes this component, so one that is alone in a zone too small for
        // it is not charged for the overflow.
        if (z.capacity < z.used && z.count > 1) *cost += z.overflow;
        if (o) {
          ++o->count;
          update_overflows(*o);
          if (o->capacity < o->used && o->count > 1) *cost += o->overflow;
        }
      } else {
        for (plc_zone* q : {&z, o}) {
          if (!q) continue;
          // Cleared first because update_overflows just sets values; without this a zone that has
          // room again would keep its old overflow.
          q->overflow = 0.0;
          q->weight_overflow = 0;
          q->used -= a;
          q->weight -= share;
        }
        if (o) --o->count;
        --z.count;
        unlink_comp(c, side, r, k, through);
        update_overflows(z);
        if (o) update_overflows(*o);
      }
    }
  // Footprint area beyond the extent's top and right edges.
  const int32_t top = ry.empty() ? yhi : ry[static_cast<size_t>(e.zone_rows)];
  const int32_t right = cx.empty() ? xhi : cx[static_cast<size_t>(e.zone_cols)];
  // Charged in cells times the weight: a footprint 4 cells wide that sticks out 1 cell at the top
  // costs 40 at a weight of 10. Without boundaries, top and right equal the footprint's own edges
  // and nothing is added.
  if (yhi > top) *cost += ((xhi - xlo) / px) * ((yhi - top) / py) * e.zone_outside_weight;
  if (xhi > right) *cost += ((xhi - right) / px) * ((yhi - ylo) / py) * e.zone_outside_weight;
}

void plc_zone_enter(place_typ* c, int rotation, int side, int32_t x, int32_t y) {
  place_pcb_auto_typ* a = plc_auto(c);
  if (!plc_zone_grid.allocated || !a) return;
  // Takes out an earlier entry first, so that moving a component or entering it twice does not
  // count it twice.
  plc_zone_leave(c);
  double cost = 0.0;
  plc_zone_enter_comp(c, rotation, side, x, y, 1, &cost);
  a->in_zones = true, a->zone_left = false;
  // This is what plc_zone_leave later subtracts with, so it must match the arguments of the entry
  // above.
  a->zone_x = x, a->zone_y = y, a->zone_rotation = rotation, a->zone_side = side;
}

// Works from the position remembered at entry, not the component's present one, so it can be
// called after the component has moved. A component that is not in the zones is left alone.
void plc_zone_leave(place_typ* c) {
  place_pcb_auto_typ* a = plc_auto(c);
  if (!plc_zone_grid.allocated || !a || !a->in_zones) return;
  double cost = 0.0;
  plc_zone_enter_comp(c, a->zone_rotation, a->zone_side, a->zone_x, a->zone_y, -1, &cost);
  // The remembered position stays in the record, and zone_left tells plc_zone_return that it may
  // be used.
  a->in_zones = false, a->zone_left = true;
  a->zonelocs.clear();
}

// Undoes a plc_zone_leave by entering the component where it was. It has no effect without a
// preceding leave, and entering clears the flag, so a second call does nothing.
void plc_zone_return(place_typ* c) {
  place_pcb_auto_typ* a = plc_auto(c);
  if (!plc_zone_grid.allocated || !a || !a->zone_left) return;
  plc_zone_enter(c, a->zone_rotation, a->zone_side, a->zone_x, a->zone_y);
}

void plc_zone_set_owner(place_typ* c, int side, int32_t zone_row, int32_t zone_col) {
  const plc_engine_state& e = zone_engine();
  // Positions outside the grid are ignored, including the 0 that the find functions give when
  // there are no zones.
  if (!plc_zone_grid.allocated || zone_row < 1 || zone_row > e.zone_rows || zone_col < 1 || zone_col > e.zone_cols)
    return;
  const place_pcb_auto_typ* a = plc_auto(c);
  // An owner key of 0 stands for a component without a record.
  zone_at(side, zone_row, zone_col).owner_key = a ? a->serial : 0;
}

void plc_zone_clear_route_demand() {
  for (auto& side : plc_zone_grid.zones)
    for (auto& zone_row : side)
      for (plc_zone& z : zone_row) {
        z.demand_h = z.demand_v = 0.0;
        z.bends = 0;
      }
}

void plc_zone_edge_fractions(int32_t col, int32_t row, int mode, double* col_fraction, double* row_fraction,
                             int col_toward_end, int row_toward_end, int32_t rows_per_zone, int32_t cols_per_zone) {
  const plc_engine_state& e = zone_engine();
  int32_t zc = 0, zr = 0;
  plc_zone_find_by_cell(col, row, mode, &zc, &zr);
  auto share = [](const std::vector<int32_t>& first, int32_t z, int32_t v, int toward_end, int32_t per_zone) {
    if (z < 1 || first.size() < static_cast<size_t>(z) + 2) return 0.0;
    const int32_t d = toward_end ? first[static_cast<size_t>(z) + 1] - v : v - first[static_cast<size_t>(z)];
    return double(d) / std::max<int32_t>(per_zone, 1);
  };
  *row_fraction = share(e.zone_row_cell, zr, row, row_toward_end, rows_per_zone);
  *col_fraction = share(e.zone_col_cell, zc, col, col_toward_end, cols_per_zone);
}

// Spreads the weight of a connection between two pins over the zones of an L-shaped path, choosing
// the less loaded of the two possible corners. Demand is kept on side 0 alone. Pin 1 is to lie in
// the lower or the same zone column: the horizontal run counts upwards from zc1, and pin 2 is
// measured from its zone's first column.
void plc_zone_add_route_demand(int32_t zr1, int32_t zc1, int32_t zr2, int32_t zc2, int32_t col1, int32_t row1,
                               int32_t col2, int32_t row2, int extra_bends, double weight) {
  const plc_engine_state& e = zone_engine();
  if (!plc_zone_grid.allocated || e.zone_rows < 1 || e.zone_cols < 1) return;
  auto inside = [&](int32_t r, int32_t c) { return r >= 1 && r <= e.zone_rows && c >= 1 && c <= e.zone_cols; };
  if (!inside(zr1, zc1) || !inside(zr2, zc2)) return;
  const int32_t B = std::max<int32_t>(1, e.grid.grid_rows / e.zone_rows);
  const int32_t D = std::max<int32_t>(1, e.grid.grid_cols / e.zone_cols);
  const bool same_row = zr1 == zr2, same_col = zc1 == zc2;
  // Each pin's share runs to the edge of its zone that faces the other
  // pin, a zone in the last row or column included: measured to the far
  // edge, a pin next to a last zone would ask for its zone's other side.
  const int row_flag_1 = zr1 < zr2, col_flag_1 = zc1 < zc2, row_flag_2 = zr2 < zr1;
  double cf1 = 0, rf1 = 0, cf2 = 0, rf2 = 0;
  plc_zone_edge_fractions(col1, row1, 0, &cf1, &rf1, col_flag_1, row_flag_1, B, D);
  plc_zone_edge_fractions(col2, row2, 0, &cf2, &rf2, 0, row_flag_2, B, D);
  // Within a single zone row the two edge shares make no sense, so the distance between the pins
  // is used instead: rows 5 and 7 with 3 lines per zone give 2/3. The same holds for columns.
  if (same_row) rf1 = std::abs(row2 - row1) / double(B);
  if (same_col) cf1 = std::abs(col2 - col1) / double(D);

  // A path: its horizontal run along one zone row, its vertical run along
  // one zone column; the corner is where they meet.
  struct path {
    int32_t h_row, v_col;
  };
  const int32_t low = std::min(zr1, zr2), high = std::max(zr1, zr2);
  // With pin 1 in zone row 2, column 3 and pin 2 in row 5, column 7, the first path runs along row
  // 2 and then column 7, and the second along row 5 and column 3. Their corners are (2, 7) and (5,
  // 3).
  const int32_t high_col = zr1 <= zr2 ? zc2 : zc1, low_col = zr1 <= zr2 ? zc1 : zc2;
  const path first{low, high_col}, second{high, low_col};
  auto& zones = plc_zone_grid.zones[0];
  auto at = [&](int32_t r, int32_t c) -> plc_zone& { return zones[static_cast<size_t>(r)][static_cast<size_t>(c)]; };
  auto cost = [&](const path& p) {
    double sum = 0.0;
    for (int32_t c = std::min(zc1, zc2); c <= std::max(zc1, zc2); ++c) sum += at(p.h_row, c).demand_h;
    for (int32_t r = low; r <= high; ++r) sum += at(r, p.v_col).demand_v;
    return sum;
  };
  // On equal demand the first path wins. The choice has to be made before any demand is added
  // below, as it would count itself otherwise.
  const path& p = cost(second) < cost(first) ? second : first;
  // The horizontal run from pin 1's zone column to pin 2's.
  if (same_col) {
    at(p.h_row, zc1).demand_h += weight * cf1;
  } else {
    for (int32_t c = zc1 + 1; c < zc2; ++c) at(p.h_row, c).demand_h += weight;
    // The end zones get just the part between the pin and the facing edge, while the zones between
    // them get the full weight.
    at(p.h_row, zc1).demand_h += weight * cf1;
    at(p.h_row, zc2).demand_h += weight * cf2;
  }
  if (same_row) {
    at(zr1, p.v_col).demand_v += weight * rf1;
  } else {
    for (int32_t r = low + 1; r < high; ++r) at(r, p.v_col).demand_v += weight;
    at(zr1, p.v_col).demand_v += weight * rf1;
    at(zr2, p.v_col).demand_v += weight * rf2;
  }
  plc_zone& corner = at(p.h_row, p.v_col);
  // Pins in the same grid column or row are joined by a straight line, which has no bend. The
  // extra bends are booked on the corner zone either way.
  if (col1 != col2 && row1 != row2) ++corner.bends;
  corner.bends += extra_bends;
}

// Looks for a zone that is itself lightly filled and has lightly filled neighbours. If no zone
// qualifies, the answer stays at row 1, column 1 of side 0, so callers cannot tell that case from
// a real pick.
void plc_zone_pick_by_fill(int32_t* col, int32_t* row, int* side, int visit_limit, int half_width) {
  const plc_engine_state& e = zone_engine();
  *col = *row = 1;
  *side = 0;
  if (!plc_zone_grid.allocated) return;
  double lowest = std::numeric_limits<double>::infinity(), best_sum = lowest;
  const int sides = e.side_count == 2 ? 2 : 1;
  for (int s = 0; s < sides; ++s)
    for (int32_t r = 1; r <= e.zone_rows; ++r)
      for (int32_t c = 1; c <= e.zone_cols; ++c) {
        const plc_zone& z = plc_zone_grid.zones[s][static_cast<size_t>(r)][static_cast<size_t>(c)];
        // Zones visited more often than the limit are passed over, and so are those without
        // capacity, whose fill cannot be computed.
        if (z.visits > visit_limit || z.capacity <= 0) continue;
        const double fill = fill_of(z);
        // A zone has to be at least as empty as the lowest seen so far, and its window sum must
        // also beat the best. The lowest fill is updated even when the sum does not win: after a
        // zone of 20 percent with sum 300, one of 10 percent with sum 400 is not picked but still
        // rules out a later one of 15.
        if (fill > lowest) continue;
        lowest = fill;
        int32_t r0, r1, c0, c1;
        plc_zone_window(r, &r0, &r1, e.zone_rows, half_width);
        plc_zone_window(c, &c0, &c1, e.zone_cols, half_width);
        double sum = 0.0;
        for (int32_t wr = r0; wr <= r1; ++wr)
          for (int32_t wc = c0; wc <= c1; ++wc) {
            const plc_zone& q = plc_zone_grid.zones[s][static_cast<size_t>(wr)][static_cast<size_t>(wc)];
            if (q.capacity > 0) sum += fill_of(q);
          }
        if (sum < best_sum) {
          best_sum = sum;
          *col = c, *row = r, *side = s;
        }
      }
}

// Offers the first cell of each suitable zone to plc_eval_cell, in windows that widen around the
// target until something is found. Zones that overflow beyond the limit, carry a mark, or start
// too close to the grid's end for the footprint are skipped.
void plc_zone_search_site(place_typ* component, int rotation, int side, int cost_kind, int32_t width, int32_t height,
                          plc_best_candidate* best, int eval_mode, double target_row, double target_col) {
  plc_engine_state& e = zone_engine();
  // Starts at the largest 32-bit integer with found at 0, so a result left from an earlier search
  // cannot end this one early.
  best->cost = 2147483647.0;
  best->found = 0;
  if (!plc_zone_grid.allocated || e.zone_rows < 1 || e.zone_cols < 1) return;
  const plc_grid& g = e.grid;
  const int s = side ? 1 : 0;
  // The windows grow by the step number each time, so that a crowded
  // neighbourhood soon gives way to the whole grid.
  double row_window = std::trunc(6.0 * height), col_window = std::trunc(6.0 * width);
  for (int step = 1; step <= 6; ++step) {
    // The factors build on each other: for a height of 2 the row window is 12, 24, 72 and then 288
    // lines. Once either window spans the grid, both are opened fully and that step is the last.
    row_window *= step, col_window *= step;
    const bool last = step == 6 || row_window >= g.grid_rows || col_window >= g.grid_cols;
    if (last) row_window = g.grid_rows, col_window = g.grid_cols;
    for (int32_t r = 1; r <= e.zone_rows; ++r) {
      const int32_t first_row = e.zone_row_cell[static_cast<size_t>(r)];
      if (std::abs(first_row - target_row) > row_window || first_row + height > g.grid_rows) continue;
      for (int32_t k = 1; k <= e.zone_cols; ++k) {
        const plc_zone& z = zone_at(s, r, k);
        const int32_t first_col = e.zone_col_cell[static_cast<size_t>(k)];
        if (z.overflow > e.zone_overflow_limit || z.mark > 0) continue;
        if (std::abs(first_col - target_col) > col_window || first_col + width > g.grid_cols) continue;
        // Handed over through the engine state, not as an argument, so it must be set anew for
        // each zone and put back to 0 after the search.
        e.zone_site_weight = e.zone_grid_on == 1 ? z.position_weight * 1000.0 : 0.0;
        if (eval_mode != pricing::kDistance && eval_mode != pricing::kCost) continue;
        int legal = 0;
        plc_eval_cell(component, first_row, first_col, rotation, side, cost_kind, width, height, best, eval_mode,
                      target_row, target_col, &legal);
      }
    }
    // Checked after a whole step, so the zones of one window compete with each other before the
    // search ends.
    if (best->found || last) break;
  }
  e.zone_site_weight = 0.0;
}

// Picks the emptiest zone by plc_zone_pick_by_fill and tries to place the component in the window
// of two zones around it. The visits are zeroed first because the pick allows none.
void plc_zone_pick_window(place_typ* component, int rotation, int side, int* placed) {
  plc_engine_state& e = zone_engine();
  *placed = 0;
  if (!plc_zone_grid.allocated) return;
  for (int s = 0; s < (e.ic_mode ? 1 : 2); ++s)
    for (auto& zone_row : plc_zone_grid.zones[s])
      for (plc_zone& z : zone_row) z.visits = 0;
  int32_t col = 1, row = 1;
  int picked_side = 0;
  plc_zone_pick_by_fill(&col, &row, &picked_side, 0, 2);
  ++plc_zone_grid.zones[picked_side][static_cast<size_t>(row)][static_cast<size_t>(col)].visits;
  int32_t c0, c1, r0, r1;
  plc_zone_window(col, &c0, &c1, e.zone_cols, 2);
  plc_zone_window(row, &r0, &r1, e.zone_rows, 2);
  // The upper limits are the first lines of the window's last zones, not their last lines, so the
  // window reaches up to the start of those zones.
  const int32_t col_hi = std::min(e.grid.grid_cols, e.zone_col_cell[static_cast<size_t>(c1)]);
  const int32_t col_lo = std::max(e.zone_col_cell[static_cast<size_t>(c0)], 1);
  const int32_t row_hi = std::min(e.grid.grid_rows, e.zone_row_cell[static_cast<size_t>(r1)]);
  const int32_t row_lo = std::max(e.zone_row_cell[static_cast<size_t>(r0)], 1);
  plc_place_in_window(component, rotation, side, placed, col_hi, col_lo, row_hi, row_lo, col, row);
}

void plc_zone_reset_marks(int kind) {
  // Works only while zone_grid_on is 1. Clearing the marks opens the zones to plc_zone_search_site
  // again, and kind 0 drops the position weights as well.
  if (!plc_zone_grid.allocated || zone_engine().zone_grid_on != 1) return;
  for (auto& side : plc_zone_grid.zones)
    for (auto& zone_row : side)
      for (plc_zone& z : zone_row) {
        z.mark = 0.0;
        if (kind == 0) z.position_weight = 0.0;
      }
}

// Works out the percentage of blocked cells in each zone and whether the blocked zones form a band
// with free zones before and after it.
void plc_zone_blockage_stats() {
  plc_engine_state& e = zone_engine();
  plc_zone_grid_state& zg = plc_zone_grid;
  zg.row_blocked.assign(static_cast<size_t>(e.zone_rows) + 1, 0);
  zg.banded_blockage = 0;
  zg.zones_over_blockage = 0;
  if (!zg.allocated) return;
  const std::vector<int32_t>&rc = e.zone_row_cell, &cc = e.zone_col_cell;
  for (int side = 0; side < 2; ++side)
    for (int32_t r = 1; r <= e.zone_rows; ++r) {
      // A zone's rows run from its first line to the line before the next
      // zone's first (the last zone's last line is not counted).
      const int32_t r0 = rc[static_cast<size_t>(r)], r1 = rc[static_cast<size_t>(r) + 1] - 1;
      int32_t over = 0;
      for (int32_t k = 1; k <= e.zone_cols; ++k) {
        const int32_t c0 = cc[static_cast<size_t>(k)], c1 = cc[static_cast<size_t>(k) + 1] - 1;
        int32_t v = 0;
        for (int32_t row = r0; row <= r1; ++row)
          for (int32_t col = c0; col <= c1; ++col)
            if (plc_grid_cell(col, row, side) == CELL_BLOCKED) ++v;
        // A last zone of a single line has no rows or columns by this count, so the cells are held
        // to at least 1 to avoid dividing by zero.
        const int32_t cells = std::max(1, (r1 - r0 + 1) * (c1 - c0 + 1));
        plc_zone& z = zone_at(side, r, k);
        z.blocked_pct = v * 100 / cells;
        if (z.blocked_pct > kZoneBlockageThreshold) ++over;
      }
      zg.row_blocked[static_cast<size_t>(r)] = over;
    }
  for (int side = 0; side < (e.ic_mode ? 1 : 2); ++side) {
    int32_t leads = 0, blocks = 0, afters = 0;
    for (int32_t r = 1; r <= e.zone_rows; ++r) {
      int32_t lead = 0, blocked = 0, after = 0;
      for (int32_t k = 1; k <= e.zone_cols; ++k) {
        const bool over = zone_at(side, r, k).blocked_pct > kZoneBlockageThreshold;
        // Free zones before the first blocked one count as lead and those after it as after,
        // including gaps between blocked zones.
        if (over) ++zg.zones_over_blockage, ++blocked;
        else if (blocked == 0) ++lead;
        else ++after;
      }
      if (lead > 0 && blocked > 0 && after > 0) leads += lead, blocks += blocked, afters += after;
    }
    // Rows count only if they have all three parts. Three rows of 2 free, 3 blocked and 3 free
    // zones give 6, 9 and 9 and set the flag; two such rows give a lead of 4, which is not enough.
    if (leads > 4 && blocks > 4 && afters > 4) zg.banded_blockage = 1;
  }
}

// Replaces the weights set by centre_weights. With with_fixed set, zones opposite placed
// components of mount kind 1 also get dearer.
void plc_zone_set_fixed_weights(int with_fixed) {
  plc_engine_state& e = zone_engine();
  plc_zone_grid_state& zg = plc_zone_grid;
  if (!zg.allocated) return;
  for (auto& side : zg.zones)
    for (auto& zone_row : side)
      for (plc_zone& z : zone_row) z.position_weight = 0.0;
  // A board crowded with keepouts keeps the parts off its first column.
  if (e.total_cells > 0 && e.keepout_cells / e.total_cells > 0.1)
    for (int side = 0; side < 2; ++side)
      for (int32_t r = 1; r <= e.zone_rows; ++r)
        zone_at(side, r, 1).position_weight = (e.zone_weight_2 + e.zone_weight_1) * 5000.0;
  if (!with_fixed) return;
  zg.fixed_weighted_count = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!plc_is_placed(c)) continue;
    const image_typ* image = plc_side_image(c, c->side);
    if (plc_image(image).mount_kind != 1) continue;
    // The stored rotation is in hundredths of a degree, so 9000 becomes 90. An angle that is not a
    // quarter turn is treated as 0, and this is written back to the component.
    int rotation = static_cast<int>(c->rotation * 0.01);
    if (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270) rotation = 0, c->rotation = 0;
    const place_pcb_auto_typ* a = plc_auto(c);
    int32_t row = 1, col = 1, xlo, ylo, xhi, yhi;
    plc_origin_to_cell(c, &row, &col, rotation, c->side, c->x - (a ? a->offset_x : 0), c->y - (a ? a->offset_y : 0),
                       &xlo, &ylo, &xhi, &yhi);
    int32_t w = plc_cells_wide(image), h = plc_cells_high(image);
    if (rotation == 90 || rotation == 270) std::swap(w, h);
    int32_t zc0, zr0, zc1, zr1;
    plc_zone_find_by_cell(col, row, 0, &zc0, &zr0);
    // This corner lies one cell past the footprint, so a zone that begins right behind it is
    // weighted as well.
    plc_zone_find_by_cell(col + w, row + h, 0, &zc1, &zr1);
    const int other = c->side ? 0 : 1;
    // The weight goes to the other side of the board and adds up where components share a zone. A
    // footprint of 3 by 8 cells adds 16 to each zone.
    for (int32_t r = std::max(zr0, 1); r <= zr1; ++r)
      for (int32_t k = std::max(zc0, 1); k <= zc1; ++k) zone_at(other, r, k).position_weight += 2.0 * std::max(w, h);
    ++zg.fixed_weighted_count;
  }
}

// Sums the position weights of the zones under a footprint whose first cell is at col and row. A
// footprint reaching beyond the grid gives 0, so this cannot serve as a test of whether it fits.
double plc_zone_weight_under(int side, place_typ* c, int rotation, int32_t col, int32_t row, int mode) {
  const plc_engine_state& e = zone_engine();
  if (!plc_zone_grid.allocated || !c) return 0.0;
  const image_typ* image = plc_side_image(c, side);
  int32_t w = plc_cells_wide(image), h = plc_cells_high(image);
  if (rotation == 90 || rotation == 270) std::swap(w, h);
  if (col + w - 1 > e.grid.grid_cols || row + h - 1 > e.grid.grid_rows) return 0.0;
  if (mode == 2) {
    int empty = 0, found = 0, blocked = 0;
    // Mode 2 scans the same rectangle on the opposite side, and the weight counts only if
    // something is there.
    plc_grid_scan_rect(col, col + w - 1, row, row + h - 1, side ? 0 : 1, 0, &empty, &found, &blocked);
    if (found == 0) return 0.0;
    bool fixed_smd = false;
    // The occupants are numbered from 1, and the size check keeps the loop inside the list if the
    // scan reports more than it holds.
    for (int k = 1; k <= found && static_cast<size_t>(k) < e.occupants.size(); ++k) {
      const place_typ* q = plc_comp_by_index(e.occupants[static_cast<size_t>(k)]);
      if (q && q->fixed() && plc_image(plc_side_image(q, q->side)).mount_kind == 1) fixed_smd = true;
    }
    // The weight applies if one of the occupants is a fixed component of mount kind 1, or,
    // whatever the occupants are, if discrete_dominated is set.
    if (!fixed_smd && e.discrete_dominated == 0) return 0.0;
  }
  int32_t zc0, zr0, zc1, zr1;
  plc_zone_find_by_cell(col, row, 0, &zc0, &zr0);
  // The last cell of the footprint itself, so a zone that merely adjoins it is not added.
  plc_zone_find_by_cell(col + w - 1, row + h - 1, 0, &zc1, &zr1);
  double sum = 0.0;
  for (int32_t r = std::max(zr0, 1); r <= zr1; ++r)
    for (int32_t k = std::max(zc0, 1); k <= zc1; ++k) sum += zone_at(side, r, k).position_weight;
  return sum;
}
