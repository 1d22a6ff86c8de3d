/*
 * Adds up the cells the components claim and derives from the totals the slot counts, mean sizes
 * and grid steps, all stored in plc_engine. One pass over the components feeds the totals, and a
 * second over the images finds the smallest one. Cell sizes and instance counts come from the
 * image area records, so plc_image_grid_size must have filled these beforehand; a fresh record has
 * no instances and is passed over in the image loop.
 */
#include "place/engine/area_stats.h"

#include <algorithm>
#include <cmath>

#include "database/component.h"
#include "database/library.h"
#include "database/placement/place_data.h"
#include "place/engine/area_estimate.h"
#include "place/engine/grid_stats.h"
#include "place/engine/place_engine_state.h"

namespace {

plc_engine_state& area_stats_engine() { return plc_engine; }

// A component's claim: the whole cells of its current image.
double claimed_cells(const place_typ* c, double* w, double* h) {
  // The image is the one for the side the component stands on, and a component without one claims
  // nothing.
  const image_typ* image = plc_side_image(c, c->side);
  if (!image) return *w = *h = 0.0;
  const plc_image_area& a = plc_image_area_of(image);
  *w = std::trunc(a.cell_w), *h = std::trunc(a.cell_h);
  return *w * *h;
}

}  // namespace

bool plc_component_excluded(const place_typ* c) {
  constexpr uint8_t kPassive = elec_type::kDiscrete | elec_type::kResistor | elec_type::kCapacitor;
  return c && c->electrical && (c->electrical->type & kPassive) != 0;
}

void plc_area_statistics(int kind) {
  plc_engine_state& e = area_stats_engine();
  e.ref_cell_w_int = std::max(1, static_cast<int>(e.ref_cell_w));
  e.ref_cell_h_int = std::max(1, static_cast<int>(e.ref_cell_h));
  e.excluded_count = 0;
  e.smd_area_total = e.th_area_total = e.area_total = 0.0;
  e.placed_area = e.placed_smd_area = e.placed_th_area = 0.0;
  e.excluded_area = e.excluded_th_area = 0.0;
  double width_sum = 0.0, height_sum = 0.0;
  int components = 0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    ++components;
    double w = 0, h = 0;
    const double a = claimed_cells(c, &w, &h);
    const image_typ* image = plc_side_image(c, c->side);
    const bool through = image && plc_image(image).mount_kind == 0;
    // A through-hole part claims both sides; a surface-mount one both
    // sides' worth on a one-sided board, else its share of the other side.
    double claim = 2 * a;
    // For a 4 by 2 part the claim is 16 when through-hole or on a one-sided board, and 10 when
    // surface-mount on two sides with an extra_fraction of 0.25.
    if (!through && e.side_count == 2) claim = a * (1 + (image ? plc_image_area_of(image).extra_fraction : 0.0));
    (through ? e.th_area_total : e.smd_area_total) += claim;
    if (plc_is_placed(c)) {
      e.placed_area += claim;
      (through ? e.placed_th_area : e.placed_smd_area) += claim;
    }
    if (plc_component_excluded(c)) {
      e.excluded_area += through ? 2 * a : a;
      if (through) e.excluded_th_area += 2 * a;
      ++e.excluded_count;
    } else {
      width_sum += w, height_sum += h;
    }
  }
  e.area_total = e.smd_area_total + e.th_area_total;
  e.excluded_area = std::max(e.excluded_area, 1.0);
  // The floors of 1 keep the slot divisions below from dividing by zero.
  const double main = std::max(1.0, e.main_cell_w) * std::max(1.0, e.main_cell_h);
  const double main_param = std::max(1, e.main_cell_cols) * double(std::max(1, e.main_cell_rows));
  const double smd_left = e.smd_area_total - (e.excluded_area - e.excluded_th_area);
  const double th_left = e.th_area_total - e.excluded_th_area;
  // Claims on a one-sided board are doubled, hence the division by twice the main cell. With a
  // main cell of 12, 100 surface-mount cells give 4 slots and 50 through-hole cells give 2, each
  // quotient cut on its own.
  if (e.side_count != 2) {
    e.main_slots_needed = static_cast<int>(smd_left / (2 * main)) + static_cast<int>(th_left / (2 * main));
    // On one side the estimate of the first run is kept through later runs.
    if (kind == 0)
      e.slot_estimate = static_cast<int>(th_left / (2 * main_param)) + static_cast<int>(smd_left / (2 * main_param));
  } else {
    // A through-hole claim covers both sides and would count as two slots, so one is taken off
    // again: with a main cell of 12, a part claiming 24 gives 2 less 1.
    e.main_slots_needed =
        static_cast<int>((e.area_total - e.excluded_area) / main) - static_cast<int>(th_left / (2 * main));
    e.slot_estimate = static_cast<int>((e.area_total - e.excluded_area) / main_param) -
                      static_cast<int>(th_left / (2 * main_param));
  }
  e.placeable_count = std::max(1, components - e.excluded_count);
  // The mean is cut and then raised by one, so 2.5 gives 3 and an exact 3 gives 4.
  e.mean_comp_cols = static_cast<int>(width_sum / e.placeable_count) + 1;
  e.mean_comp_rows = static_cast<int>(height_sum / e.placeable_count) + 1;
  // When main_count exceeds 60 percent of the placeable components, each of them gets at least one
  // slot.
  if (e.main_count > 0.6 * e.placeable_count && e.main_slots_needed < e.placeable_count)
    e.main_slots_needed = e.placeable_count;
  e.excluded_ratio = e.excluded_count / e.placeable_count;
  // The smallest image that takes part sets the grid steps the passes use.
  double smallest = 0.0;
  bool found = false;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    const plc_image_area& a = plc_image_area_of(i);
    if (a.instances == 0) continue;
    // The first component that uses the image decides for all of its instances whether the image
    // takes part.
    const place_typ* first = nullptr;
    for (const place_typ* c = place_typ::firstPlace(); c && !first; c = c->next)
      if (c->pimage == i) first = c;
    if (plc_component_excluded(first)) continue;
    const double area = std::trunc(a.cell_w) * std::trunc(a.cell_h);
    // On equal areas the later image wins. If no image takes part, the grid steps keep their
    // former values.
    if (!found || area <= smallest) {
      found = true, smallest = area;
      e.grid_step_x = std::max(1, static_cast<int>(a.cell_w));
      e.grid_step_y = std::max(1, static_cast<int>(a.cell_h));
    }
  }
  double measure = 0.0;
  plc_congestion_flags(false, &measure);
  e.congestion_last = measure;
  if (kind == 0) e.congestion_first = measure;
}
