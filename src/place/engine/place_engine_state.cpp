/*
 * Keeps the single engine record and the lookups that fill it on demand. Component records sit in
 * a vector indexed by serial, with a map from component to serial; image records sit in a map
 * keyed by image. Both are built on first request from the design's lists and then served from the
 * cache until a reset or, for components, a renumbering. The remaining functions are null-tolerant
 * queries on a component's state, type and lock bits.
 */
#include "place/engine/place_engine_state.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "database/component.h"
#include "database/library.h"
#include "database/placement/place_data.h"
#include "database/rotate.h"
#include "database/term.h"
#include "place/engine/area_estimate.h"
#include "place/engine/connectivity.h"
#include "place/engine/pgroups.h"
#include "place/engine/place_cost.h"
#include "place/engine/zone_grid.h"
#include "place/model/placement_grid.h"
#include "geometry/shape.h"
#include "runtime/event_hooks.h"

plc_engine_state plc_engine;

// Pointers and references handed out earlier by plc_auto or plc_image are invalid after this call,
// since the vector and map behind them are replaced.
void plc_engine_reset() {
  plc_engine = plc_engine_state{};
  // The connectivity model points into the design: a reset engine must not
  // cost with the components of a design that may be gone.
  plc_conn.clear();
  plc_cost = plc_cost_state{};
  plc_forget_image_areas();
  plc_pgroups_clear();
  // The zones list the components entered in them.
  plc_zone_grid = plc_zone_grid_state{};
}

place_pcb_auto_typ* plc_auto(place_typ* c) {
  if (!c) return nullptr;
  auto it = plc_engine.serial_of.find(c);
  if (it == plc_engine.serial_of.end()) {
    // A miss renumbers the whole design, which invalidates record pointers obtained earlier. A
    // second miss means the component is not in the design's list.
    plc_number_components();
    it = plc_engine.serial_of.find(c);
    if (it == plc_engine.serial_of.end()) return nullptr;
  }
  return &plc_engine.comp_records[static_cast<size_t>(it->second)];
}

void plc_number_components() {
  std::unordered_map<const place_typ*, place_pcb_auto_typ> kept;
  // Starts at 1 because entry 0 is a placeholder that lets a serial index the vectors directly.
  for (size_t k = 1; k < plc_engine.comp_records.size(); ++k)
    if (plc_engine.comp_records[k].component) kept[plc_engine.comp_records[k].component] = plc_engine.comp_records[k];
  plc_engine.comp_records.assign(1, place_pcb_auto_typ{});
  plc_engine.comp_by_number.assign(1, nullptr);
  plc_engine.serial_of.clear();
  int32_t serial = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    ++serial;
    place_pcb_auto_typ record;
    auto it = kept.find(c);
    if (it != kept.end()) record = it->second;
    // A kept record still carries its old serial: if the first of five components has left the
    // list, the last one goes from 5 to 4.
    record.component = c;
    record.serial = serial;
    plc_engine.comp_records.push_back(record);
    plc_engine.comp_by_number.push_back(c);
    plc_engine.serial_of[c] = serial;
  }
}

namespace {

// Half the larger side of the pad that a pin's padstack gives, taken the
// same in every direction so that the pin's turn does not matter.
int32_t pad_reach(const term_typ* pin) {
  const padstack_typ* pad = pin->p_pads;
  if (!pad) return 0;
  // Offsets are measured from the pin's origin, so an off-centre pad counts by its farther edge: x
  // from -5 to 25 gives 25.
  int32_t reach = std::max({std::abs(pad->xlo), std::abs(pad->ylo), std::abs(pad->xhi), std::abs(pad->yhi)});
  for (const shape_typ* s = pad->shapes; s; s = s->next)
    reach = std::max({reach, std::abs(s->xlo), std::abs(s->ylo), std::abs(s->xhi), std::abs(s->yhi)});
  return reach;
}

}  // namespace

// The reference stays valid while other images are added, because the map does not move its
// elements. A null image gets an entry too, with a zero box.
plc_image_data& plc_image(const image_typ* image) {
  auto it = plc_engine.image_data.find(image);
  if (it != plc_engine.image_data.end()) return it->second;
  plc_image_data data;
  if (image) {
    bool any = false;
    for (const term_typ* p = image->pins; p; p = p->next_in_list) {
      const int32_t r = pad_reach(p);
      // The first pin seeds the box, so the origin is not drawn into it. Pins at x 100 and 300
      // with reach 20 give 80 to 320.
      if (!any) {
        data.xlo = p->x - r, data.ylo = p->y - r, data.xhi = p->x + r, data.yhi = p->y + r;
        any = true;
      } else {
        data.xlo = std::min(data.xlo, p->x - r), data.ylo = std::min(data.ylo, p->y - r);
        data.xhi = std::max(data.xhi, p->x + r), data.yhi = std::max(data.yhi, p->y + r);
      }
      ++data.pin_count;
    }
    // Copied before the outline is merged, so that this box covers pads only.
    data.pad_xlo = data.xlo, data.pad_ylo = data.ylo, data.pad_xhi = data.xhi, data.pad_yhi = data.yhi;
    // The image's outline belongs to the box the engine sizes and places.
    if (image->outline) {
      int32_t xlo, ylo, xhi, yhi;
      rect_list_bbox(image->outline, &xlo, &ylo, &xhi, &yhi);
      // An inverted box has no extent and is skipped.
      if (xlo <= xhi && ylo <= yhi) {
        // Without pins the box is still all zero, and merging would stretch it to the origin.
        if (!any) data.xlo = xlo, data.ylo = ylo, data.xhi = xhi, data.yhi = yhi;
        data.xlo = std::min(data.xlo, xlo), data.ylo = std::min(data.ylo, ylo);
        data.xhi = std::max(data.xhi, xhi), data.yhi = std::max(data.yhi, yhi);
      }
    }
    data.mount_kind = plc_image_through_pin(image) ? 0 : 1;
  }
  data.base_xlo = data.xlo, data.base_ylo = data.ylo, data.base_xhi = data.xhi, data.base_yhi = data.yhi;
  data.saved_xlo = data.xlo, data.saved_ylo = data.ylo, data.saved_xhi = data.xhi, data.saved_yhi = data.yhi;
  // Uses the pitch in force at this first request; a cached image needs another fit when the pitch
  // changes.
  plc_image_fit_cells(data);
  return plc_engine.image_data.emplace(image, data).first->second;
}

void plc_image_fit_cells(plc_image_data& data) {
  // The footprint covers the whole halo box: its extent over the cell pitch,
  // rounded up.
  const int32_t px = plc_engine.grid.cell_pitch_x, py = plc_engine.grid.cell_pitch_y;
  // Without a pitch the sizes keep their previous values, 1 by 1 for a new record.
  if (px > 0 && py > 0) {
    // Dividing as double keeps the fraction for the rounding: width 250 at pitch 100 gives 3
    // cells. A zero width still takes one.
    data.cells_wide = std::max(1.0, std::ceil(static_cast<double>(data.xhi - data.xlo) / px));
    data.cells_high = std::max(1.0, std::ceil(static_cast<double>(data.yhi - data.ylo) / py));
  }
}

const image_typ* plc_side_image(const place_typ* c, int side) {
  if (!c) return nullptr;
  // Any nonzero side selects the second image; a side without its own image falls back to the
  // common one.
  const image_typ* image = c->images[side ? 1 : 0];
  return image ? image : c->pimage;
}

bool plc_is_placed(const place_typ* c) { return c && (c->state_word & place_state::kPlaced) != 0; }

void plc_set_placed(place_typ* c, bool placed) {
  if (!c) return;
  if (placed) c->state_word |= place_state::kPlaced;
  else c->state_word &= ~place_state::kPlaced;
}

bool plc_is_small(const place_typ* c) {
  constexpr uint8_t kSmallKinds = elec_type::kSmall | elec_type::kDiscrete | elec_type::kResistor |
                                  elec_type::kCapacitor;
  return c && c->electrical && (c->electrical->type & kSmallKinds) != 0;
}

int plc_kind_bits(const place_typ* c) {
  if (!c || !c->electrical) return 0;
  const elec_type_word t = c->electrical->type;
  // Bits combine, so a discrete resistor gives 0x1001. A component whose only kind is kSmall gives
  // 0 here, though plc_is_small accepts it.
  return ((t & elec_type::kDiscrete) ? 0x1 : 0) | ((t & elec_type::kCapacitor) ? 0x2 : 0) |
         ((t & elec_type::kLarge) ? 0x8 : 0) | ((t & elec_type::kResistor) ? 0x1000 : 0);
}

bool plc_keeps_exact_position(const place_typ* c) { return c && (c->lock & place_lock::kPosition) != 0; }

// The engine's own abort, or the user's stop of the pass.
bool plc_stop_requested() { return plc_engine.abort != 0 || stop_pass_requested(); }
