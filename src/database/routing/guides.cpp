#include "database/routing/guides.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "runtime/controls.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

struct guide_box {
  int32_t xlo, ylo, xhi, yhi;
};

// The areas of one kind of guide, with the terminals that hold them.  An
// unzoned area leaves its holder, so that zoning the whole design (which
// zones every special terminal's shapes) does not bring it back.
struct guide_set {
  explicit guide_set(const char* n) : name(n) {}
  const char* name;
  net_typ* net = nullptr;
  std::vector<std::pair<term_typ*, shape_typ*>> areas;
  // The part each area was kept for: the connections of its pads cross it.
  // The whole part, not the row alone: the inner strips of a part with two
  // close rows (a board-to-board connector) cover the pads of the other
  // row, which must still get out.
  std::unordered_map<const shape_typ*, const place_typ*> parts;
  // 0 never built, 2 built and zoned, 1 built and unzoned.
  int state = 0;

  // A new design drops the special nets, and with them what was built.
  void refresh() {
    if (net && guide_special_net(name, false) != net) *this = guide_set(name);
  }
  void zone(bool on) {
    for (auto& [holder, area] : areas) {
      holder->shape = on ? area : nullptr;
      if (area->zoned() == on) continue;
      if (on) zone_add_shape(area);
      else unzone_shape(area);
    }
    if (state != 0) state = on ? 2 : 1;
  }
};

guide_set reserve_set("Reserve_Guides");
guide_set smd_set("SMD_Guides");

// The guide set that records a new area of the net; none for another net.
// Both sets forget a last design's net first: a new design's net of one
// kind may take over the freed record of the other kind's net, and its
// areas would then be kept (and zoned, and served) as the other kind's.
guide_set* set_of(const net_typ* net) {
  reserve_set.refresh();
  smd_set.refresh();
  if (net && net == reserve_set.net) return &reserve_set;
  if (net && net == smd_set.net) return &smd_set;
  return nullptr;
}

// The largest width and height of the terminal's pad shapes on the layers.
void pad_extents(const term_typ* t, int first, int last, int32_t* width, int32_t* height) {
  *width = *height = 0;
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (s->zlo > last || s->zhi < first) continue;
    *width = std::max(*width, s->xhi - s->xlo);
    *height = std::max(*height, s->yhi - s->ylo);
  }
}

bool padstack_terminal(const term_typ* t) { return t->p_pads && t->node() != XYZ && t->node() != METAL; }

// One side of the row search: moves the box edge (up, down, right or left
// for side 0 to 3) pin by pin while the nearest pin beyond it passes.
void extend_row(term_typ* seed, pin_row_found& row, int side, int32_t step, int32_t pad_width, int32_t pad_height,
                pin_row_filter filter, const place_typ* component, bool check_pitch, int first, int last, bool mark) {
  const bool vertical = side < 2;
  const bool forward = side == 0 || side == 2;
  for (;;) {
    const int32_t edge = vertical ? (forward ? row.yhi : row.ylo) : (forward ? row.xhi : row.xlo);
    const int32_t depth = check_pitch && row.pitch > 0 ? row.pitch : step + (vertical ? pad_height : pad_width);
    int32_t xlo = row.xlo, xhi = row.xhi, ylo = row.ylo, yhi = row.yhi;
    if (vertical) {
      ylo = forward ? edge + 1 : edge - depth;
      yhi = forward ? edge + depth : edge - 1;
    } else {
      xlo = forward ? edge + 1 : edge - depth;
      xhi = forward ? edge + depth : edge - 1;
    }
    term_typ* nearest = nullptr;
    int64_t best = INT64_MAX;
    for (int layer = first; layer <= last; ++layer) {
      ZoneSearch* z = zone_search_box(xlo, ylo, xhi, yhi, layer, 0, 0);
      if (!z) continue;
      while (shape_typ* s = zone_search_next(z)) {
        if (s->objKind() != OBJ_TERM || s->zlo > last || s->zhi < first) continue;
        if (s->xhi < xlo || s->xlo > xhi || s->yhi < ylo || s->ylo > yhi) continue;
        term_typ* t = s->term();
        if (!t || t == seed) continue;
        const int32_t centre = vertical ? t->y : t->x;
        const int64_t d = forward ? int64_t{centre} - edge : int64_t{edge} - centre;
        if (d <= 0) continue;
        // Ties go to the lower coordinate across the row, so that the
        // search does not hang on the index's order.
        const int32_t across = vertical ? t->x : t->y;
        if (d < best || (d == best && nearest && across < (vertical ? nearest->x : nearest->y))) {
          best = d;
          nearest = t;
        }
      }
      z->release();
    }
    if (!nearest) return;
    if (filter && !filter(nearest)) return;
    if (component && (!nearest->isPinOrSmd() || nearest->component() != component)) return;
    if (check_pitch) {
      if (!padstack_terminal(nearest) || !padstack_terminal(seed)) return;
      if (vertical ? nearest->x != seed->x : nearest->y != seed->y) return;
      if (row.pitch == 0) row.pitch = static_cast<int32_t>(best);
      else if (best != row.pitch) return;
    }
    if (vertical) (forward ? row.yhi : row.ylo) = nearest->y;
    else (forward ? row.xhi : row.xlo) = nearest->x;
    ++row.count;
    if (mark) term_flag_set(nearest);
  }
}

pin_row_found search_direction(term_typ* seed, int32_t step, int direction, pin_row_filter filter,
                               const place_typ* component, bool check_pitch, int first, int last, bool mark) {
  pin_row_found row{seed->x, seed->y, seed->x, seed->y, 1, direction, 0};
  int32_t w = 0, h = 0;
  pad_extents(seed, first, last, &w, &h);
  if (mark) term_flag_set(seed);
  const int sides[2] = {direction == 1 ? 0 : 2, direction == 1 ? 1 : 3};
  for (int side : sides) extend_row(seed, row, side, step, w, h, filter, component, check_pitch, first, last, mark);
  return row;
}

// The area; kept for the part's pads when asked.
bool add_area(const place_typ* component, guide_box box, int direction, int first_layer, int last_layer, net_typ* net,
              bool kept_for_part) {
  const int32_t xlo = box.xlo, ylo = box.ylo, xhi = box.xhi, yhi = box.yhi;
  if (!net || xlo > xhi || ylo > yhi) return false;
  const design_box bounds = signal_boundary_box();
  if (xlo < bounds.xlo || ylo < bounds.ylo || xhi > bounds.xhi || yhi > bounds.yhi) return false;
  // The terminal only holds the area, out of the way at a corner.
  term_typ* holder = new_terminal(AREA, bounds.xlo, bounds.ylo, first_layer, last_layer, 0.0);
  if (!holder) return false;
  shape_typ* area = create_rect_shape(holder, OBJ_RESERVE_AREA, xlo, ylo, xhi, yhi, first_layer, last_layer);
  area->setDir(direction == 1 ? 1 : 3);
  area->setDiameter(std::min(xhi - xlo, yhi - ylo));
  holder->shape = area;
  net->addTerm(holder);
  zone_add_shape(area);
  if (guide_set* set = set_of(net)) {
    set->areas.emplace_back(holder, area);
    if (component && kept_for_part) set->parts[area] = component;
  }
  if (log_level >= 2)
    out_printf("## Guide area %s (%d %d %d %d) layers %d-%d\n", component && component->name() ? component->name() : "",
               xlo, ylo, xhi, yhi, first_layer, last_layer);
  return true;
}

// The strips of one side of a component's pad rows (1 top, 2 bottom, 3
// right, 4 left).
int smd_side_guides(const place_typ* c, const std::vector<const term_typ*>& pads, int32_t top, int32_t bottom,
                    int32_t right, int32_t left, int side, int minimum, int layer, net_typ* net) {
  int count = 0;
  int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
  int32_t depth_w = 0, depth_h = 0;
  for (const term_typ* t : pads) {
    const bool on_side = side == 1 ? t->y == top : side == 2 ? t->y == bottom : side == 3 ? t->x == right : t->x == left;
    if (!on_side) continue;
    int32_t a, b, cx, d;
    t->bbox(&a, &b, &cx, &d);
    if (count == 0) depth_w = cx - a, depth_h = d - b;
    ++count;
    xlo = std::min(xlo, a), ylo = std::min(ylo, b), xhi = std::max(xhi, cx), yhi = std::max(yhi, d);
  }
  if (count < minimum || count == 0) return 0;
  // Small parts leave less room beside their rows.
  if (pads.size() < 20) depth_w /= 2, depth_h /= 2;
  struct strip {
    int32_t xlo, ylo, xhi, yhi;
  };
  strip outer{}, inner{};
  switch (side) {
    case 1:
      outer = {xlo, yhi + 1, xhi, yhi + depth_h};
      inner = {xlo, ylo - depth_h, xhi, ylo - 1};
      break;
    case 2:
      outer = {xlo, ylo - depth_h, xhi, ylo - 1};
      inner = {xlo, yhi + 1, xhi, yhi + depth_h};
      break;
    case 3:
      outer = {xhi + 1, ylo, xhi + depth_w, yhi};
      inner = {xlo - depth_w, ylo, xlo - 1, yhi};
      break;
    default:
      outer = {xlo - depth_w, ylo, xlo - 1, yhi};
      inner = {xhi + 1, ylo, xhi + depth_w, yhi};
      break;
  }
  const int direction = side <= 2 ? 3 : 1;
  const design_box bounds = signal_boundary_box();
  int made = 0;
  for (const strip& s : {outer, inner}) {
    if (count <= 15) {
      // A short row only gets a strip that stays on the board and meets
      // nothing already there.
      if (s.xlo < bounds.xlo || s.ylo < bounds.ylo || s.xhi > bounds.xhi || s.yhi > bounds.yhi) continue;
      bool free = true;
      ZoneSearch* z = zone_search_box(s.xlo, s.ylo, s.xhi, s.yhi, layer, 0, 0);
      if (z) {
        while (shape_typ* o = zone_search_next(z)) {
          if (o->zlo > layer || o->zhi < layer) continue;
          if (o->xhi < s.xlo || o->xlo > s.xhi || o->yhi < s.ylo || o->ylo > s.yhi) continue;
          free = false;
          break;
        }
        z->release();
      }
      if (!free) continue;
    }
    made += add_area(c, {s.xlo, s.ylo, s.xhi, s.yhi}, direction, layer, layer, net, true);
  }
  return made;
}

}  // namespace

pin_row_found find_pin_row(term_typ* seed, int32_t step, int direction, pin_row_filter filter,
                           const place_typ* component, bool check_pitch, int first_layer, int last_layer, bool mark) {
  if (!seed) return {};
  if (direction == 1 || direction == 2)
    return search_direction(seed, step, direction, filter, component, check_pitch, first_layer, last_layer, mark);
  const pin_row_found v = search_direction(seed, step, 1, filter, component, check_pitch, first_layer, last_layer, false);
  const pin_row_found h = search_direction(seed, step, 2, filter, component, check_pitch, first_layer, last_layer, false);
  const int chosen = v.yhi - v.ylo > h.xhi - h.xlo ? 1 : 2;
  if (mark) return search_direction(seed, step, chosen, filter, component, check_pitch, first_layer, last_layer, true);
  return chosen == 1 ? v : h;
}

bool add_guide_area(const place_typ* component, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int direction,
                    int first_layer, int last_layer, net_typ* net) {
  return add_area(component, {xlo, ylo, xhi, yhi}, direction, first_layer, last_layer, net, false);
}

net_typ* guide_special_net(const char* name, bool make) {
  for (net_typ* n = first_special_net(); n; n = n->next)
    if (n->name && std::strcmp(n->name, name) == 0) return n;
  return make ? new_special_net(name, true, true, true) : nullptr;
}

net_typ* reserve_guides_net() {
  reserve_set.refresh();
  return reserve_set.net;
}
net_typ* smd_guides_net() {
  smd_set.refresh();
  return smd_set.net;
}

int reserve_guides(int mode, int32_t grow, int layer_span) {
  reserve_set.refresh();
  if (mode == -1) {
    reserve_set.zone(false);
    return 0;
  }
  const int setting = get_ctrl_value("reserve_guides");
  if (setting == 0) return 0;
  const int minimum = setting < 0 ? 5 : setting;
  if (reserve_set.net && mode == 1) {
    reserve_set.zone(true);
    return 0;
  }
  net_typ* net = guide_special_net(reserve_set.name, true);
  if (!net) return 0;
  reserve_set.net = net;
  // One generation for the whole search: a pin belongs to one row at most.
  term_flag_client client;
  client.acquire(__FILE__, __LINE__);
  int made = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    for (term_typ* pin = c->pins; pin; pin = pin->next_in_list) {
      if (pin->zlo != pin->zhi || term_flag_test_and_set(pin, false)) continue;
      const int layer = pin->zlo;
      const int32_t step = 2 * layer_route(layer).pitch;
      const pin_row_found row = find_pin_row(pin, step, 0, nullptr, c, false, layer, layer, true);
      if (row.count < minimum) continue;
      const int first = std::max(1, layer - layer_span);
      const int last = std::min(design_layer_count, layer + layer_span);
      made += add_area(c, {row.xlo - grow, row.ylo - grow, row.xhi + grow, row.yhi + grow}, row.direction, first, last,
                       net, true);
    }
  }
  client.release();
  return made;
}

int smd_guide_state() {
  smd_set.refresh();
  return smd_set.state;
}

int build_smd_guides() {
  if (smd_guide_state() != 0) {
    zone_smd_guides(true);
    return 0;
  }
  const int setting = get_ctrl_value("smd_guides");
  if (setting == 0) return 0;
  const int minimum = setting < 0 ? 15 : setting;
  net_typ* net = guide_special_net(smd_set.name, true);
  if (!net) return 0;
  smd_set.net = net;
  smd_set.state = 2;
  int made = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    std::vector<const term_typ*> pads;
    int32_t left = INT32_MAX, bottom = INT32_MAX, right = INT32_MIN, top = INT32_MIN;
    int low = INT_MAX, high = INT_MIN;
    for (const term_typ* t = c->pins; t; t = t->next_in_list) {
      if (t->node() != SMD || t->zlo != t->zhi) continue;
      pads.push_back(t);
      left = std::min(left, t->x), right = std::max(right, t->x);
      bottom = std::min(bottom, t->y), top = std::max(top, t->y);
      low = std::min<int>(low, t->zlo), high = std::max<int>(high, t->zhi);
    }
    if (static_cast<int>(pads.size()) < minimum || low != high) continue;
    for (int side = 1; side <= 4; ++side)
      made += smd_side_guides(c, pads, top, bottom, right, left, side, minimum, low, net);
  }
  return made;
}

void zone_smd_guides(bool on) {
  const int state = smd_guide_state();
  if (state == 0 || (!on && state != 2)) return;
  smd_set.zone(on);
}

bool is_smd_guide_strip(const shape_typ* area) {
  if (!area || area->objKind() != OBJ_RESERVE_AREA) return false;
  smd_set.refresh();
  return smd_set.parts.count(area) > 0;
}

bool guide_serves(const shape_typ* area, const term_typ* t) {
  if (!area || !t || area->objKind() != OBJ_RESERVE_AREA) return false;
  for (guide_set* set : {&reserve_set, &smd_set}) {
    set->refresh();
    auto it = set->parts.find(area);
    if (it != set->parts.end()) return t->component() == it->second;
  }
  return false;
}
