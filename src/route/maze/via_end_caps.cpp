/*
 * Checks whether a via has enough metal around its cuts and on its layers, and adds a marker for
 * each shortfall, returning how many were made. Both public checks go through via_check, which
 * looks up the entry for the via's padstack rule in a linked list and runs the array or the wire
 * check, then the minimum-area check, as the entry's modes ask. Overhang shortfalls become a grown
 * pad box through mark_pad_extension, while area shortfalls are marked on the pad itself. The list
 * belongs to the caller, who ends it with free_end_cap_entries.
 */
#include "route/maze/via_end_caps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "checks/conflict_markers.h"
#include "database/library.h"
#include "database/power.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"

namespace {

namespace dir_bit = end_cap_dir;

// Ties a zone search to a scope, so that early returns in the scanning loops still release it.
// Copying is disabled because two copies would release the same search twice.
class zone_scan {
 public:
  zone_scan(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer)
      : z_(zone_search_begin(xlo, ylo, xhi, yhi, layer, layer, 0, 0, false, route_zone_index())) {}
  ~zone_scan() { z_->release(); }
  zone_scan(const zone_scan&) = delete;
  zone_scan& operator=(const zone_scan&) = delete;
  shape_typ* next() { return z_->next(); }

 private:
  ZoneSearch* z_;
};

// Diagonal and other directions give 0 and so add nothing to a mask.
int bit_of(int dir) {
  switch (dir) {
    case DIR_N: return dir_bit::kN;
    case DIR_S: return dir_bit::kS;
    case DIR_E: return dir_bit::kE;
    case DIR_W: return dir_bit::kW;
    default: return 0;
  }
}
int opposite_bit(int bit) {
  switch (bit) {
    case dir_bit::kN: return dir_bit::kS;
    case dir_bit::kS: return dir_bit::kN;
    case dir_bit::kE: return dir_bit::kW;
    case dir_bit::kW: return dir_bit::kE;
    default: return 0;
  }
}

// The via's shape that lies on the layer alone, or none.
shape_typ* single_layer_shape(const term_typ* via, int layer) {
  for (shape_typ* s = via->shape; s; s = s->next)
    if (s->zlo == layer && s->zhi == layer) return s;
  return nullptr;
}

int make_marker(term_typ* via, shape_typ* s, int layer, const box_typ& box, int32_t size, uint32_t kind, bool fix) {
  add_object_marker(via, s, layer, size, box.xlo, box.ylo, box.xhi, box.yhi, kind, fix);
  return 1;
}

// Marks the shortfall of the present overhang (x, y) against the needed one.
int mark_shortfall(term_typ* via, int layer, int32_t need_x, int32_t need_y, int32_t has_x, int32_t has_y, uint32_t kind,
                   bool fix) {
  // A surplus on one axis does not offset a lack on the other: needing 40 by 20 with 30 by 25
  // present asks for an extension of 10 by 0.
  const int32_t dx = need_x - has_x, dy = need_y - has_y;
  if (dx <= 0 && dy <= 0) return 0;
  return mark_pad_extension(via, layer, std::max(dx, 0), std::max(dy, 0), kind, fix);
}

// Sums what fn(row, side, layer) answers for each metal layer of each cut
// row (side 0 the upper layer, 1 the lower).
template <typename Fn>
int sum_over_metal(const end_cap_rule_typ& rule, Fn fn) {
  int made = 0;
  for (const end_cap_row_typ& row : rule.rows)
    for (int side = 0; side < 2; ++side)
      if (row.metal[side] > 0) made += fn(row, side, row.metal[side]);
  return made;
}

int wire_check(const end_cap_rule_typ& rule, term_typ* via, bool fix) {
  const bool quarter = via_quarter_turned(via);
  return sum_over_metal(rule, [&](const end_cap_row_typ& row, int side, int layer) {
    const int mask = via_wire_directions(via, layer);
    // A layer where no wire ends at the via is not checked.
    if (!mask) return 0;
    int32_t has_x = row.present[side][0], has_y = row.present[side][1];
    int32_t req_x = row.required[side][0], req_y = row.required[side][1];
    // The rule's values are for the unturned pad, so a quarter turn exchanges x and y.
    if (quarter) std::swap(has_x, has_y), std::swap(req_x, req_y);
    int32_t need_x = req_x, need_y = req_y;
    if (mask != 15) {
      // The larger overhang goes along the wires, the smaller across.
      const int32_t along = std::max(req_x, req_y), across = std::min(req_x, req_y);
      // With 10 and 30 required and one wire to the east, x needs 30 and y needs 10. Wires on both
      // axes make both need 30, and wires in all four directions keep the rule's own values.
      need_x = (mask & (dir_bit::kE | dir_bit::kW)) ? along : across;
      need_y = (mask & (dir_bit::kN | dir_bit::kS)) ? along : across;
    }
    return mark_shortfall(via, layer, need_x, need_y, has_x, has_y, end_cap_marker::kByWire, fix);
  });
}

int array_check(const end_cap_rule_typ& rule, term_typ* via, bool fix) {
  const bool quarter = via_quarter_turned(via);
  return sum_over_metal(rule, [&](const end_cap_row_typ& row, int side, int layer) {
    const int32_t rx = row.required[side][0], ry = row.required[side][1];
    const int32_t big = std::max(rx, ry), small = std::min(rx, ry);
    int32_t need_x = small, need_y = small;
    if (rule.array_rows != rule.array_columns) {
      // The long side of the array takes the larger overhang.
      bool wide = rule.array_rows < rule.array_columns;
      // An array of 2 rows and 5 columns is wide, so x takes the larger overhang; turned by a
      // quarter, y does.
      if (quarter) wide = !wide;
      need_x = wide ? big : small;
      need_y = wide ? small : big;
    }
    return mark_shortfall(via, layer, need_x, need_y, row.present[side][0], row.present[side][1],
                          end_cap_marker::kByArray, fix);
  });
}

// The width becomes a double before the product, so large boxes do not overflow 32 bits.
double box_area(const box_typ& b) { return static_cast<double>(b.xhi - b.xlo) * (b.yhi - b.ylo); }
double overlap_area(const box_typ& a, const box_typ& b) {
  const double w = std::min(a.xhi, b.xhi) - static_cast<double>(std::max(a.xlo, b.xlo));
  const double h = std::min(a.yhi, b.yhi) - static_cast<double>(std::max(a.ylo, b.ylo));
  return w > 0 && h > 0 ? w * h : 0.0;
}

bool counts_for_area(const shape_typ* s, const term_typ* via, int layer) {
  if (s->isDeleted() || s->zlo > layer || s->zhi < layer) return false;
  const int kind = s->objKind();
  // The range test depends on the order of the object kinds in their enumeration.
  if (kind < OBJ_WIRE || kind > OBJ_WIRE_KEEPOUT || !s->p_object || !s->canHaveNet()) return false;
  if (s->getNet() != via->net()) return false;
  return s->shapeKind() == RECTANGLE || s->isPath();
}

bool pin_or_smd(const shape_typ* s) {
  return s->objKind() == OBJ_TERM && s->term() && (s->term()->node() == PIN || s->term()->node() == SMD);
}

// A plane of the via's net whose copper reaches the via on the layer: the
// plane is metal enough on its own, whatever outline its polygon has.
bool own_plane_reaches(const shape_typ* s, const term_typ* via, int layer) {
  if (s->isDeleted() || s->objKind() != OBJ_TERM || !s->term() || s->zlo > layer || s->zhi < layer) return false;
  const term_typ* plane = s->term();
  return is_plane_copper(plane) && plane->net() == via->net() && plane_copper_reaches_term(plane, via) != nullptr;
}

// The metal area reached from the via's shape through overlapping shapes
// of its net on the layer; a pin or SMD pad met counts as enough.
double metal_area(term_typ* via, shape_typ* own, int layer, double need) {
  // Spreads from shape to shape and stops once the need is met, so the result serves only for
  // comparison with need. Each new shape adds its area less the overlap with the shape it was
  // reached from: a 100 by 20 pad and a 50 by 20 wire sharing 10 by 20 give 2000 + 1000 - 200 =
  // 2800.
  double area = box_area(*own);
  std::vector<const shape_typ*> reached{own}, queue{own};
  while (!queue.empty() && area < need) {
    const shape_typ* c = queue.back();
    queue.pop_back();
    zone_scan z(c->xlo, c->ylo, c->xhi, c->yhi, layer);
    while (shape_typ* s = z.next()) {
      // Without this test, two overlapping shapes would keep queueing each other.
      if (std::find(reached.begin(), reached.end(), s) != reached.end()) continue;
      if (s->p_object == via) continue;
      // Planes come before the general filter, which accepts only rectangles and paths and would
      // drop a polygon plane.
      if (own_plane_reaches(s, via, layer)) return need;
      if (!counts_for_area(s, via, layer)) continue;
      const double o = overlap_area(*c, *s);
      if (o <= 0) continue;
      if (pin_or_smd(s)) return need;
      reached.push_back(s);
      queue.push_back(s);
      area += box_area(*s) - o;
    }
  }
  return area;
}

int min_area_check(const end_cap_entry& entry, term_typ* via, bool fix) {
  int made = 0;
  for (const min_area_layer& l : entry.areas) {
    shape_typ* s = single_layer_shape(via, l.layer);
    if (!s) continue;
    const double area = metal_area(via, s, l.layer, l.area);
    if (area >= l.area) continue;
    // The missing area divided by the resolution, rounded to the nearest whole number, is the
    // marker's size. At a resolution of 1000, a lack of 1200 gives 1, while a lack of 400 gives 0
    // and no marker.
    const auto h = static_cast<int32_t>((l.area - area) / current_resolution() + 0.5);
    if (h > 0) made += make_marker(via, s, l.layer, *s, h, end_cap_marker::kMinArea, fix);
  }
  return made;
}

// The checks the via's entry asks for; the wire check needs current wire
// links.
int via_check(end_cap_entry* list, term_typ* via, bool fix, bool stale_links) {
  const end_cap_rule_typ* rule = via && via->p_pads ? via->p_pads->end_cap : nullptr;
  end_cap_entry* entry = rule ? find_end_cap_entry(list, rule) : nullptr;
  if (!entry) return 0;
  int made = 0;
  const bool array = rule->array_rows > 1 || rule->array_columns >= 2;
  // An array whose entry does not ask for the array check is treated like a single cut and may
  // still get the wire check. Stale links suppress only the wire check.
  if (!array || !(entry->modes & end_cap_mode::kByArray)) {
    if ((entry->modes & end_cap_mode::kByWire) && !stale_links) made += wire_check(*rule, via, fix);
  } else {
    made += array_check(*rule, via, fix);
  }
  if (entry->modes & end_cap_mode::kMinArea) made += min_area_check(*entry, via, fix);
  return made;
}

}  // namespace

bool via_quarter_turned(const term_typ* via) {
  // std::fmod keeps the sign, so -90 has to be raised to 270 before the comparison. Half a degree
  // of deviation is tolerated.
  double r = std::fmod(via->rotation(), 360.0);
  if (r < 0) r += 360.0;
  return std::fabs(r - 90.0) < 0.5 || std::fabs(r - 270.0) < 0.5;
}

int via_wire_directions(const term_typ* via, int layer) {
  int mask = 0;
  zone_scan z(via->x, via->y, via->x, via->y, layer);
  while (shape_typ* s = z.next()) {
    if (s->isDeleted() || s->objKind() != OBJ_WIRE || !s->isPath() || !s->wire()) continue;
    if (s->wire()->net() != via->net() || s->zlo != layer) continue;
    const int b = bit_of(s->dir());
    // A path that starts at the via leaves in its own direction; one that ends there lies on the
    // opposite side, so an eastward path ending at the via sets the west bit. A wire that merely
    // passes over the centre sets nothing.
    if (s->xpt == via->x && s->ypt == via->y) mask |= b;
    else if (s->xsize == via->x && s->ysize == via->y) mask |= opposite_bit(b);
  }
  return mask;
}

end_cap_entry* new_end_cap_entry(const end_cap_rule_typ* rule, int modes, std::vector<min_area_layer> areas) {
  auto* e = new end_cap_entry;
  e->rule = rule;
  e->modes = modes;
  e->areas = std::move(areas);
  return e;
}

void free_end_cap_entries(end_cap_entry* list) {
  while (list) {
    // The link is read before its entry is deleted.
    end_cap_entry* next = list->next;
    delete list;
    list = next;
  }
}

end_cap_entry* find_end_cap_entry(end_cap_entry* list, const end_cap_rule_typ* rule) {
  // Rules are matched by address, not by content, and the first match wins.
  for (; list; list = list->next)
    if (list->rule == rule) return list;
  return nullptr;
}

// Passes the links as current, so the wire check is not held back here, whereas check_via_end_caps
// asks the via itself.
int check_via_end_cap(end_cap_entry* list, term_typ* via, bool fix) { return via_check(list, via, fix, false); }

int check_via_end_caps(end_cap_entry* rules, term_typ* via, bool report) {
  return via_check(rules, via, report, via && via->linksStale());
}

int mark_pad_extension(term_typ* via, int layer, int32_t dx, int32_t dy, uint32_t kind, bool fix) {
  shape_typ* s = via ? single_layer_shape(via, layer) : nullptr;
  if (!s) return 0;
  // The extension is added on both sides of each axis, so dx = 10 widens the box by 20, while the
  // marker's size stays the larger of dx and dy.
  const box_typ grown{s->xlo - dx, s->ylo - dy, s->xhi + dx, s->yhi + dy};
  return make_marker(via, s, layer, grown, std::max(dx, dy), kind, fix);
}
