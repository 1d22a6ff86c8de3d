/*
 * Turns image extents into grid cells and sums them into utilization percentages for the placement
 * area and fill ratios for the rooms. The sizes live in one record per image, shared by all the
 * functions here and filled by plc_image_grid_size. Both plc_utilization and plc_room_fill read
 * those records, so the images must be sized over the current grid first, which a refresh run of
 * plc_utilization does. The report follows that order: it runs test_main, refreshes and sums, then
 * fills the rooms.
 */
#include "place/engine/area_estimate.h"

#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "checks/report_output.h"
#include "database/component.h"
#include "database/library.h"
#include "place/engine/engine_entry.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"
#include "place/model/floor_plan_model.h"
#include "place/model/placement_grid.h"
#include "runtime/layout_mode.h"
#include "runtime/output.h"

namespace {

constexpr int kSmallPinLimit = 3;

// The records are keyed by image address. A reference handed out stays valid while other records
// are added, because an unordered_map does not move its elements, and it ends when the map is
// cleared.
std::unordered_map<const image_typ*, plc_image_area>& image_areas() {
  static std::unordered_map<const image_typ*, plc_image_area> areas;
  return areas;
}

bool user_grid_set() {
  const plc_place_grid_setting& g = plc_place_grid();
  return g.smd[0].pitch > 0 || g.smd[1].pitch > 0 || g.pin[0].pitch > 0 || g.pin[1].pitch > 0;
}

bool surface_mount(const image_typ* image) { return plc_image(image).mount_kind != 0; }


int instance_count(const image_typ* image) {
  int n = 0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->pimage == image) ++n;
  return n;
}

// The first of the rooms confining the component, the hard ones first;
// null when none.
const std::string* first_confining_room(const place_typ* c) {
  // The pointer returned goes into the component's own room list, so it holds only while that list
  // is unchanged.
  const place_fp_typ* fp = component_fp_if_any(c);
  if (!fp) return nullptr;
  for (int role : {kIncludeHard, kIncludeSoft})
    if (!fp->rooms.lists[role].empty()) return &fp->rooms.lists[role].front();
  return nullptr;
}

}  // namespace

bool plc_image_counts_for_area(const image_typ* image, bool ic) {
  if (plc_engine.side_count != 1 || !surface_mount(image)) return true;
  // The two modes differ at exactly three pins: such an image counts outside IC mode and is left
  // out in it.
  return ic ? image->pin_count > kSmallPinLimit : image->pin_count >= kSmallPinLimit;
}

plc_image_area& plc_image_area_of(const image_typ* image) { return image_areas()[image]; }

void plc_forget_image_areas() { image_areas().clear(); }

void plc_image_grid_size(const image_typ* image) {
  if (!image) return;
  plc_image_area& a = plc_image_area_of(image);
  const plc_engine_state& e = plc_engine;
  // The margin decides what happens to an exact fit once the size is cut to whole cells. A width
  // of 3.0 becomes 3.999 and counts as 3 cells with 0.999, but becomes 4.001 and counts as 4 with
  // 1.001; a width of 2.5 gives 3 either way.
  const double margin = !is_ic_mode() && user_grid_set() ? 1.001 : 0.999;
  const plc_image_data& extent = plc_image(image);
  // Sized by the halo box, the extent the engine places.
  const double px = e.grid.cell_pitch_x > 0 ? e.grid.cell_pitch_x : 1;
  const double py = e.grid.cell_pitch_y > 0 ? e.grid.cell_pitch_y : 1;
  double w = std::fabs(double(extent.xhi) - extent.xlo) / px;
  double h = std::fabs(double(extent.yhi) - extent.ylo) / py;
  w = std::max(w, 1.0);
  h = std::max(h, 1.0);
  a.raw_w = a.cell_w = w;
  a.raw_h = a.cell_h = h;
  if (!is_ic_mode() || e.expansion) {
    // An image that nearly spans the grid gets no margin, so the margin cannot push its size past
    // the grid. The raw sizes set above stay without it in each case.
    if (a.cell_w + 2 < e.grid.grid_cols) a.cell_w += margin;
    if (a.cell_h + 2 < e.grid.grid_rows) a.cell_h += margin;
  }
  a.instances = instance_count(image);
  // An image without instances, or one that does not count, leaves here with its size updated and
  // its area_weight as it was.
  if (a.instances == 0) return;
  if (!plc_image_counts_for_area(image, is_ic_mode())) return;
  const double c = a.cell_w * a.cell_h * a.instances;
  if (!surface_mount(image) || e.side_count == 1) a.area_weight = 2 * c;
  else a.area_weight = c * (1 + a.extra_fraction);
}

plc_utilization_result plc_utilization(int widening, double scale, bool refresh, const image_typ* image,
                                       bool single) {
  plc_utilization_result r;
  if (refresh) {
    if (single) {
      plc_image_grid_size(image);
      return r;
    }
    for (const image_typ* i = image_typ::firstImage(); i; i = i->next) plc_image_grid_size(i);
  }
  // With single set the result stays all zero; the caller finds the new size in the image's
  // record.
  if (single) return r;
  const plc_engine_state& e = plc_engine;
  if (e.simple_halo == 1 && scale > 1.1) scale = 1.1;
  // Stand-in until images carry the engine's class flags and the halo step:
  // no image is marked for widening, so the widening kinds change nothing.
  (void)widening;
  const bool ic = is_ic_mode();
  int components = 0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) ++components;
  double area = 0.0, cells = 0.0;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    const plc_image_area& a = plc_image_area_of(i);
    const int n = a.instances;
    if (n == 0 || !plc_image_counts_for_area(i, ic)) continue;
    double W = a.cell_w, H = a.cell_h;
    double w = std::trunc(W), h = std::trunc(H);
    // Each side grows by the root of the scale, so the area grows by the scale itself: 1.21 makes
    // each side 1.1 times as long. The whole-cell sizes were taken before this, so int_pct does
    // not follow the scale.
    W *= std::sqrt(scale);
    H *= std::sqrt(scale);
    const double one = W * H;
    double v = one * n, c = n * w * h;
    if (!surface_mount(i) || e.side_count == 1) {
      v *= 2, c *= 2;
    } else {
      v += v * a.extra_fraction;
      c += std::trunc(c * a.extra_fraction);
    }
    // A lone instance that covers a quarter of the cells or more is left out once there are more
    // than five components. On 10000 cells a single 60 by 50 image, 3000 cells, adds nothing,
    // while two of them add their full area.
    if (n > 1 || components <= 5 || one < e.total_cells / 4) area += v, cells += c;
  }
  // The grid keeps no reserved ring yet.
  const double ring = 0.0;
  double keepouts = e.keepout_cells;
  if (e.side_count == 1 && e.mode_code == 15) keepouts *= 2;
  const double occupied = e.keepout_occupied_cells;
  r.area = area;
  if (e.total_cells > 0) {
    r.pct = (area + ring + keepouts - occupied) * 100 / e.total_cells;
    r.int_pct = (cells + keepouts + ring - occupied) * 100 / e.total_cells;
    // With 1000 cells, an area of 300, keepouts of 200 and 50 of those occupied, pct is 450 of
    // 1000, or 45, and movable_pct is 300 of 850, or about 35.3.
    const double movable = e.total_cells - keepouts + occupied;
    r.movable_pct = movable > 0 ? (area + ring) * 100 / movable : 0.0;
  }
  return r;
}

std::vector<plc_room_fill_entry> plc_room_fill(double util_pct) {
  std::vector<plc_room_fill_entry> out;
  const std::vector<room_typ>& rooms = floor_plan().rooms;
  for (const room_typ& room : rooms) {
    int32_t c0 = 1, r0 = 1, c1 = 1, r1 = 1;
    int exact = 0;
    plc_grid_cell_of_point(room.xlo, room.ylo, &c0, &r0, &exact);
    plc_grid_cell_of_point(room.xhi, room.yhi, &c1, &r1, &exact);
    plc_room_fill_entry entry;
    entry.name = room.name;
    entry.cell_area = double(c1 - c0) * double(r1 - r0);
    if (room.side == 2) entry.cell_area *= 2;
    double claimed = 0.0;
    for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
      // Only the first confining room is charged, so a component that lists several rooms is
      // claimed once over the whole report.
      const std::string* first = first_confining_room(c);
      if (!first || *first != room.name || !c->pimage) continue;
      const plc_image_area& a = plc_image_area_of(c->pimage);
      claimed += a.cell_w * a.cell_h;
    }
    entry.fill = entry.cell_area > 1e-8 ? claimed / entry.cell_area : util_pct;
    out.push_back(entry);
  }
  return out;
}

namespace {

const char* side_text(int side) { return side == 0 ? "the front side" : side == 1 ? "the back side" : "both sides"; }

void area_body(FILE* f, void* argument) {
  const plc_area_request request = argument ? *static_cast<plc_area_request*>(argument) : plc_area_request{};
  out_fprintf(f, "== Placement Area Estimation Report ===================\n\n");
  if (request.malformed) return;
  plc_engine_state& e = plc_engine;
  // The estimate runs test_main on the shared engine state, so it is not started while the engine
  // is busy.
  if (!e.engine_idle) {
    out_fprintf(f, "\n## Please issue the command again after the system becomes idle.\n");
    return;
  }
  // The requested side must be in place for both test_main and the utilization run, and the
  // engine's own setting is put back only after both.
  const int saved_side = e.large_side;
  e.large_side = request.side;
  place_typ* none = nullptr;
  test_main(0, 0, 1, 15, &none);
  const plc_utilization_result u = plc_utilization(0, 1.0, true, nullptr, false);
  e.large_side = saved_side;
  out_fprintf(f, "## The estimated percentage of area utilization for components on\n");
  out_fprintf(f, "   %s: %5.2f%s\n", side_text(request.side), u.pct, "%");
  const std::vector<plc_room_fill_entry> rooms = plc_room_fill(u.pct);
  if (rooms.empty()) return;
  out_fprintf(f, "\n## The estimated percentage of area utilization for rooms:\n\n");
  for (const plc_room_fill_entry& room : rooms) out_fprintf(f, "   Room %s: %5.2f%s\n", room.name.c_str(), room.fill * 100, "%");
}

}  // namespace

int report_area_estimation(const char* destination, void* argument) {
  return write_report(destination, argument, report_area_estimation, "plc_area.tmp", "Placement Area Estimation",
                      "$/plc_area.rpt", "Placement Area Estimation", area_body);
}
