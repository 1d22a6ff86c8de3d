#include "place/engine/cell_scale.h"

#include <algorithm>
#include <cmath>

#include "database/component.h"
#include "database/library.h"
#include "place/engine/area_estimate.h"
#include "place/engine/place_engine_state.h"
#include "runtime/event_hooks.h"

namespace {

plc_engine_state& scale_engine() { return plc_engine; }

// An image left out of the choices: no instance on the board, or one that
// fixed components use while fewer large components are fixed than take
// part (the set-up's count of image kinds marks those images).
bool left_out(const image_typ* image) {
  const plc_engine_state& e = plc_engine;
  if (plc_image_area_of(image).instances == 0) return true;
  return plc_image(image).fixed_use && e.fixed_large_count < e.placeable_count;
}

}  // namespace

void plc_fit_cell_scale(int* done, int pass_kind) {
  plc_engine_state& e = scale_engine();
  if (done) *done = 0;
  e.main_count = 0;
  e.main_replaced = 0;
  e.main_image = nullptr;
  // Stand-in until images carry the engine's class flags: no reference
  // cell is chosen, it stays one cell, and so does the halo step.
  e.ref_cell_w = e.ref_cell_h = 1.0;
  const image_typ* main = nullptr;
  double main_weight = 0.0;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    if (left_out(i)) continue;
    const double weight = plc_image_area_of(i).area_weight;
    if (!main || weight > main_weight) main = i, main_weight = weight;
  }
  if (main) {
    // A smaller image of at least a quarter of the main one's area, with
    // more instances, probes the board more finely.
    const plc_image_area& m = plc_image_area_of(main);
    const image_typ* smaller = nullptr;
    double smaller_weight = 0.0;
    for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
      if (i == main || left_out(i)) continue;
      const plc_image_area& a = plc_image_area_of(i);
      if (a.cell_w > 6 * a.cell_h || a.cell_h > 6 * a.cell_w) continue;
      if (a.cell_w >= m.cell_w / 2 || a.cell_h >= m.cell_h / 2) continue;
      if (a.instances <= m.instances || a.area_weight <= m.area_weight / 4) continue;
      if (!smaller || a.area_weight > smaller_weight) smaller = i, smaller_weight = a.area_weight;
    }
    if (smaller) {
      const plc_image_area& s = plc_image_area_of(smaller);
      if (2 * s.cell_w < m.cell_w && 2 * s.cell_h < m.cell_h && s.instances > m.instances)
        main = smaller, e.main_replaced = 1;
    }
    e.main_image = main;
    e.main_count = plc_image_area_of(main).instances;
    e.main_cell_w = plc_image_area_of(main).cell_w;
    e.main_cell_h = plc_image_area_of(main).cell_h;
  } else {
    e.main_cell_w = e.main_cell_h = 1.0;
  }
  if (pass_kind == 0) {
    e.main_cell_cols = static_cast<int>(e.main_cell_w);
    e.main_cell_rows = static_cast<int>(e.main_cell_h);
  }
  e.halo_step = std::min(e.ref_cell_w, e.ref_cell_h);
  e.ref_aspect = std::max(e.ref_cell_w / e.ref_cell_h, e.ref_cell_h / e.ref_cell_w) + 1;
  e.halo_step_int = std::max(1, static_cast<int>(e.halo_step));
  e.main_cell_w_int = std::max(1, static_cast<int>(e.main_cell_w));
  e.main_cell_h_int = std::max(1, static_cast<int>(e.main_cell_h));
  // A main cell too large for the grid to hold the components' share of it
  // would make every band the whole board.
  const int limit = std::max(1, e.side_count == 2 ? std::min(e.placeable_count / 2, 20) : std::min(e.placeable_count, 30));
  if (double(e.main_cell_w_int) * e.main_cell_h_int > double(e.grid.grid_rows) * e.grid.grid_cols / limit) {
    e.main_cell_w_int = std::min(e.main_cell_w_int, 15);
    e.main_cell_h_int = std::min(e.main_cell_h_int, 15);
  }
  // Stand-in until the component sizing and the grid occupancy statistics
  // exist: the area scale is not fitted (it stays 1.0, no slot lattice is
  // laid) and the dense-state switch keeps its value.
  e.area_scale = 1.0;
  process_pending_events();
  if (done) *done = 1;
}

const image_typ* plc_main_image() { return scale_engine().main_image; }
