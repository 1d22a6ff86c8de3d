#include "route/cleanup/power_gpaths.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "reader/global_wiring.h"
#include "route/cleanup/power_via_stacks.h"
#include "route/fanout/via_table.h"
#include "route/global/gpath_ops.h"

namespace {

// The boxes handed out and the nets they belong to, until the release.
struct power_gpath_record {
  std::unordered_set<const gpath_typ*> boxes;
  std::vector<net_typ*> nets;
  bool design_had_gpaths = false;
};

power_gpath_record& record() {
  static power_gpath_record r;
  return r;
}

bool holds_power_box(const wire_typ* w) {
  const auto& boxes = record().boxes;
  for (const gpath_typ* g = w->gpaths; g; g = g->nextGPath())
    if (boxes.count(g)) return true;
  return false;
}

int layer_class(int layer) {
  const layer_typ* l = layer_record(layer);
  if (!l) return 0;
  if (l->direction == LAYER_HORIZONTAL) return 1;
  if (l->direction == LAYER_VERTICAL) return 2;
  return 0;
}

box_typ grown(const box_typ& b, int32_t by) { return {b.xlo - by, b.ylo - by, b.xhi + by, b.yhi + by}; }

// The room a via step between two layers takes beside copper it leaves:
// the via's widest pad and the clearance on the near layer.
int32_t via_step_room(int from, int to) {
  const term_typ* via = select_via_for_layers_by_table(std::min(from, to), std::max(from, to), true);
  int32_t span = 0;
  for (const shape_typ* s = via ? via->shape : nullptr; s; s = s->next)
    span = std::max({span, s->xhi - s->xlo, s->yhi - s->ylo});
  return span + std::max(layer_route(from).clearance, 0);
}

}  // namespace

gpath_typ* add_gpath_box(wire_typ* w, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int low, int high) {
  if (!w || xlo > xhi || ylo > yhi) return nullptr;
  if (low > high) std::swap(low, high);
  low = std::clamp(low, 1, std::max(design_layer_count, 1));
  high = std::clamp(high, low, std::max(design_layer_count, 1));
  power_gpath_record& r = record();
  if (r.boxes.empty()) r.design_had_gpaths = design_has_gpaths();
  gpath_typ* g = new_net_gpath(w, nullptr);
  g->setNext(nullptr);
  g->setShapeKind(RECTANGLE);
  g->set(xlo, ylo, xhi, yhi);
  g->setLayers(low, high);
  set_gpath_layers(g, low, high);
  const int32_t across_x = xhi - xlo, across_y = yhi - ylo;
  g->setDir(across_x > across_y ? DIR_E : across_y > across_x ? DIR_N : DIR_NONE);
  append_gpath_chain(w->gpaths, g, w);
  r.boxes.insert(g);
  if (net_typ* n = w->net(); n && std::find(r.nets.begin(), r.nets.end(), n) == r.nets.end()) r.nets.push_back(n);
  return g;
}

void drop_wire_gpath(wire_typ* w) {
  if (!w || !w->gpaths) return;
  w->gpaths = nullptr;
  purge_orphan_gpaths(w->net());
}

int corridor_direction_class(const box_typ& box, int layer) {
  if (layer > 0) return layer_class(layer);
  const int64_t dx = int64_t{box.xhi} - box.xlo, dy = int64_t{box.yhi} - box.ylo;
  return dx > dy ? 1 : dy > dx ? 2 : 0;
}

int add_pin_trunk_gpath(wire_typ* w, const box_typ& corridor, bool along_x, int32_t width, int low, int high,
                        const shape_typ* pin_shape, const shape_typ* trunk) {
  if (!w || !pin_shape || !trunk || width <= 0) return 0;
  const int wanted = along_x ? 1 : 2;
  int lo = 0, hi = 0;
  for (int z = std::min(low, high); z <= std::max(low, high); ++z) {
    const int c = corridor_direction_class(corridor, z);
    if (c != wanted && c != 0) continue;
    if (!lo) lo = z;
    hi = z;
  }
  if (!lo) return 0;
  // The corridor leaves the wire room to turn around what lies in its way.
  box_typ box = corridor;
  const int64_t half = int64_t{5} * width / 2;
  if (along_x) {
    const int64_t mid = (int64_t{box.ylo} + box.yhi) / 2;
    box.ylo = static_cast<int32_t>(std::min<int64_t>(box.ylo, mid - half));
    box.yhi = static_cast<int32_t>(std::max<int64_t>(box.yhi, mid + half));
  } else {
    const int64_t mid = (int64_t{box.xlo} + box.xhi) / 2;
    box.xlo = static_cast<int32_t>(std::min<int64_t>(box.xlo, mid - half));
    box.xhi = static_cast<int32_t>(std::max<int64_t>(box.xhi, mid + half));
  }
  const int dir = along_x ? 2 : 1;
  int added = 0;
  // A bridge from the layers of a shape to the nearest corridor layer:
  // a box over the shape's part of the corridor on the layers between, and
  // the via step it takes.  The box leaves the wire room to leave the
  // shape and step beside it, where a via may not stand on a pad.
  auto bridge = [&](const shape_typ* s, const box_typ& over) {
    int from = 0, to = 0;
    if (s->zhi < lo) from = s->zhi, to = lo;
    else if (s->zlo > hi) from = s->zlo, to = hi;
    else return;
    const box_typ room = grown(over, width + via_step_room(from, to));
    if (add_gpath_box(w, room.xlo, room.ylo, room.xhi, room.yhi, std::min(from, to), std::max(from, to))) ++added;
    adjust_wire_via(w, dir, from, width, dir, to, width, false);
  };
  bridge(pin_shape, box_typ{pin_shape->xlo, pin_shape->ylo, pin_shape->xhi, pin_shape->yhi});
  if (gpath_typ* g = add_gpath_box(w, box.xlo, box.ylo, box.xhi, box.yhi, lo, hi)) {
    g->setDir(along_x ? DIR_E : DIR_N);
    ++added;
  }
  // The trunk's end of the corridor: where it overlaps the trunk.
  box_typ at_trunk{std::max(corridor.xlo, trunk->xlo), std::max(corridor.ylo, trunk->ylo),
                   std::min(corridor.xhi, trunk->xhi), std::min(corridor.yhi, trunk->yhi)};
  if (at_trunk.xlo > at_trunk.xhi || at_trunk.ylo > at_trunk.yhi) at_trunk = corridor;
  bridge(trunk, at_trunk);
  return added;
}

void release_power_gpaths() {
  power_gpath_record& r = record();
  for (net_typ* n : r.nets) {
    bool dropped = false;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->gpaths && holds_power_box(w)) {
        w->gpaths = nullptr;
        dropped = true;
      }
    if (dropped) purge_orphan_gpaths(n);
  }
  // A design that had no global paths before has none again.
  if (!r.boxes.empty() && !r.design_had_gpaths) set_design_has_gpaths(false);
  r.boxes.clear();
  r.nets.clear();
}
