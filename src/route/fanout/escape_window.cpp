#include "route/fanout/escape_window.h"

#include <algorithm>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/term.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/fanout/fanout_rule.h"
#include "route/fanout/pin_arrays.h"
#include "route/maze/maze_state.h"
#include "route/maze/maze_window.h"
#include "runtime/shell_state.h"

namespace {

// The owner of every keep-out: a terminal of no net that lives for the
// whole run, so a probe meeting its shapes never takes them for anything
// it could join.
term_typ* keep_out_owner() {
  static term_typ* owner = [] {
    auto* t = new metal_term_typ;
    t->setNode(METAL);
    return t;
  }();
  return owner;
}

std::vector<shape_typ*>& keep_outs() {
  static std::vector<shape_typ*> list;
  return list;
}

box_typ pad_box(const term_typ* pin) {
  box_typ b;
  pin->bbox(&b.xlo, &b.ylo, &b.xhi, &b.yhi);
  return b;
}

bool empty(const box_typ& b) { return b.xhi < b.xlo || b.yhi < b.ylo; }

box_typ grown(const box_typ& b, int32_t by) { return {b.xlo - by, b.ylo - by, b.xhi + by, b.yhi + by}; }

bool meets(const box_typ& a, const box_typ& b) {
  return a.xlo <= b.xhi && b.xlo <= a.xhi && a.ylo <= b.yhi && b.ylo <= a.yhi;
}

int32_t pin_reach(const term_typ* pin) {
  int32_t r = 0;
  for (int z = std::max<int>(pin->zlo, 1); z <= std::min<int>(pin->zhi, design_layer_count); ++z)
    r = std::max(r, keep_out_reach(z));
  return r;
}

// An area keep-out that would reach the pin's own pad would stop the
// search before it starts: it gives way on the side that leaves most of it.
void add_area_clear_of_pin(box_typ k, const term_typ* pin) {
  if (empty(k)) return;
  const box_typ pad = pad_box(pin);
  const int32_t reach = pin_reach(pin) + 1;
  if (meets(grown(k, reach), pad)) {
    const box_typ cuts[4] = {{pad.xhi + reach, k.ylo, k.xhi, k.yhi},
                             {k.xlo, k.ylo, pad.xlo - reach, k.yhi},
                             {k.xlo, pad.yhi + reach, k.xhi, k.yhi},
                             {k.xlo, k.ylo, k.xhi, pad.ylo - reach}};
    box_typ best{1, 1, 0, 0};
    int64_t best_area = -1;
    for (const box_typ& c : cuts) {
      if (empty(c)) continue;
      const int64_t area = (static_cast<int64_t>(c.xhi) - c.xlo + 1) * (static_cast<int64_t>(c.yhi) - c.ylo + 1);
      if (area > best_area) best = c, best_area = area;
    }
    k = best;
  }
  if (!empty(k)) add_keep_out(k, 1, design_layer_count);
}

void clip_window(const box_typ& b) {
  maze.xmin = std::max(maze.xmin, b.xlo);
  maze.ymin = std::max(maze.ymin, b.ylo);
  maze.xmax = std::min(maze.xmax, b.xhi);
  maze.ymax = std::min(maze.ymax, b.yhi);
}

}  // namespace

bool pin_extent(const place_typ* component, box_typ* out) {
  bool any = false;
  box_typ b;
  for (const term_typ* p = component ? component->pins : nullptr; p; p = p->next_in_list) {
    const box_typ pb = pad_box(p);
    if (!any) b = pb;
    else b.set(std::min(b.xlo, pb.xlo), std::min(b.ylo, pb.ylo), std::max(b.xhi, pb.xhi), std::max(b.yhi, pb.yhi));
    any = true;
  }
  if (any && out) *out = b;
  return any;
}

int32_t keep_out_reach(int layer) {
  const layer_route_fields& r = layer_route(layer);
  return std::max<int32_t>(r.clearance, 0) + std::max<int32_t>(r.half_width, 0);
}

void add_keep_out(const box_typ& box, int zlo, int zhi) {
  if (empty(box) || zlo > zhi) return;
  shape_typ* s = new_shape();
  s->setShapeKind(RECTANGLE);
  s->set(box.xlo, box.ylo, box.xhi, box.yhi);
  s->setXYpt(static_cast<int32_t>((static_cast<int64_t>(box.xlo) + box.xhi) / 2),
             static_cast<int32_t>((static_cast<int64_t>(box.ylo) + box.yhi) / 2));
  s->setLayers(zlo, zhi);
  s->setOwner(keep_out_owner(), OBJ_TERM_OWNED);
  zone_add_shape(s);
  keep_outs().push_back(s);
}

void clear_keep_outs() {
  for (shape_typ* s : keep_outs()) {
    if (s->zoned()) unzone_shape(s);
    delete_shape(s);
  }
  keep_outs().clear();
}

int keep_out_count() { return static_cast<int>(keep_outs().size()); }

void apply_direction_rules(const term_typ* pin, const place_typ* component) {
  box_typ extent;
  if (fanout_rule.direction != 3 && pin_extent(component, &extent)) {
    if (fanout_rule.direction == 1) {
      clip_window(grown(extent, 1));
    } else if (fanout_rule.direction == 2) {
      // The pins' own ring stays open: only what lies inside it is kept out.
      box_typ k = extent;
      if (k.xhi - k.xlo >= 2 && k.yhi - k.ylo >= 2) k = grown(k, -1);
      add_area_clear_of_pin(k, pin);
    }
  }
  apply_location_rules(pin, component);
}

void apply_location_rules(const term_typ* pin, const place_typ* component) {
  if (fanout_rule.location == 0 || !component) return;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int zlo = 0, zhi = 0;
  if (!component_bbox(component, &xlo, &ylo, &xhi, &yhi, &zlo, &zhi)) return;
  const box_typ outline = grown(box_typ{xlo, ylo, xhi, yhi}, 1);
  if (fanout_rule.location == 1) clip_window(outline);
  else if (fanout_rule.location == 2) add_area_clear_of_pin(outline, pin);
}

void apply_side_exit_walls(const term_typ* pin, int exit_mask) {
  const box_typ pad = pad_box(pin);
  const int zlo = std::max<int>(pin->zlo, 1), zhi = std::min<int>(pin->zhi, design_layer_count);
  if (zlo > zhi) return;
  const int32_t reach = pin_reach(pin);
  // A wall line stands so far out that the band it keeps the wire's centre
  // from begins just beyond the pad's side and spans no more than that
  // side: the neighbouring sides stay open right up to the corners.
  const int32_t cx = static_cast<int32_t>((static_cast<int64_t>(pad.xlo) + pad.xhi) / 2);
  const int32_t cy = static_cast<int32_t>((static_cast<int64_t>(pad.ylo) + pad.yhi) / 2);
  auto span = [&](int32_t lo, int32_t hi, int32_t mid) {
    return lo + reach <= hi - reach ? std::make_pair(lo + reach, hi - reach) : std::make_pair(mid, mid);
  };
  const int32_t off = reach + 1;
  if (!(exit_mask & side_exit::kTop)) {
    const auto [a, b] = span(pad.xlo, pad.xhi, cx);
    add_keep_out({a, pad.yhi + off, b, pad.yhi + off}, zlo, zhi);
  }
  if (!(exit_mask & side_exit::kBottom)) {
    const auto [a, b] = span(pad.xlo, pad.xhi, cx);
    add_keep_out({a, pad.ylo - off, b, pad.ylo - off}, zlo, zhi);
  }
  if (!(exit_mask & side_exit::kRight)) {
    const auto [a, b] = span(pad.ylo, pad.yhi, cy);
    add_keep_out({pad.xhi + off, a, pad.xhi + off, b}, zlo, zhi);
  }
  if (!(exit_mask & side_exit::kLeft)) {
    const auto [a, b] = span(pad.ylo, pad.yhi, cy);
    add_keep_out({pad.xlo - off, a, pad.xlo - off, b}, zlo, zhi);
  }
}

namespace {

// The layers from t to the last one; the last layer alone when t lies
// beyond it.
target_layer_range tail_from(int t, int n) { return t <= n ? target_layer_range{t, n} : target_layer_range{n, n}; }

}  // namespace

bool microvia_nested_retry = false;

target_layer_range choose_target_layers(const term_typ* pin, uint32_t depth, const std::vector<int>& to_layers,
                                        layer_span targets) {
  const int n = std::max(design_layer_count, 1);
  const int zlo = pin->zlo, zhi = pin->zhi;
  target_layer_range r{1, n};
  int count = static_cast<int>(depth & fanout_depth::kCountMask);
  if (microvia &&
      (depth & (fanout_depth::kOpposite | fanout_depth::kUp | fanout_depth::kDown))) {
    if (microvia_nested_retry && n >= 4 && count > n / 2 - 1) {
      // "up" stacks from the last layer, every other way from the first.
      const bool from_start = (depth & fanout_depth::kUp) ? zhi == n : zlo == 1;
      count = std::min(count, n - 3);
      if (!from_start) count = n - count - 2;
    }
    // "up" and "down" take a count of 0 as one layer, "opposite" as all.
    if (!(depth & fanout_depth::kOpposite) && count == 0) count = 1;
    depth = fanout_depth::kOpposite | static_cast<uint32_t>(count);
  }
  if (!to_layers.empty()) {
    r.first = *std::min_element(to_layers.begin(), to_layers.end());
    r.last = *std::max_element(to_layers.begin(), to_layers.end());
  } else if (depth & fanout_depth::kOpposite) {
    if (count == 0) count = 255;
    const int after = n - zhi, before = zlo - 1;
    if (after < before) {
      // Up, no farther than the highest target lies.
      const int c = targets.empty() ? count : std::min(count, zlo - targets.lo);
      r = {1, std::max(zlo - c, 1)};
    } else if (after > before) {
      const int c = targets.empty() ? count : std::min(count, targets.hi - zlo);
      r = tail_from(zhi + c, n);
    }
  } else if (depth & fanout_depth::kUp) {
    r = {1, std::max(zlo - std::max(count, 1), 1)};
  } else if (depth & fanout_depth::kDown) {
    r = tail_from(zhi + std::max(count, 1), n);
  } else if (depth == 0 && pin->node() == SMD) {
    // A pad with no depth rule: its escape windows tell the way when its
    // own layers take no routing; otherwise it goes one layer towards the
    // side with more layers.
    maze_fences.escape_layers.reset();
    create_escape_window(const_cast<term_typ*>(pin));
    int w1 = 0, w2 = 0;
    for (int z = 1; z <= n; ++z)
      if (maze_fences.escape_layers.test(static_cast<size_t>(z))) {
        if (!w1) w1 = z;
        w2 = z;
      }
    if (!w1) return choose_target_layers(pin, fanout_depth::kOpposite | 1, to_layers, targets);
    const bool single = zlo == zhi;
    if (zlo < w2) {
      r = tail_from(single ? w2 + 1 : zhi + (w2 - zlo + 1), n);
    } else if (w1 < zlo) {
      r = {1, std::max(single ? w1 - 1 : zlo - (zlo - w1 + 1), 1)};
    } else if (zhi == 1) {
      r = tail_from(zhi + 1, n);
    } else if (zhi == n) {
      r = {1, std::max(n - 1, 1)};
    }
  }
  r.first = std::clamp(r.first, 1, n);
  r.last = std::clamp(r.last, r.first, n);
  return r;
}

bool depth_reachable(layer_span seeded, target_layer_range range, layer_span targets) {
  if (targets.empty()) return true;
  if (seeded.hi >= range.first)
    return range.last >= seeded.lo || (targets.hi >= seeded.lo && range.last >= targets.lo);
  return seeded.hi >= targets.lo && targets.hi >= range.first;
}
