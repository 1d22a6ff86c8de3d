#include "checks/checks.h"

#include <algorithm>
#include <cmath>

#include "database/links.h"
#include "geometry/box.h"
#include "geometry/exact_geometry.h"
#include "geometry/point_lists.h"
#include "geometry/shape.h"
#include "geometry/shape_pair.h"
#include "geometry/zone.h"
#include "rules/rule_record.h"
#include "rules/rules.h"

uint32_t check_options = 0;
int check_touch_flag = 0;
bool acute_angle_rule = false;
bool check_single_object_mode = false;
bool check_ignore_option = false;

namespace {
int32_t current_clearance = 0;

using exact::ipt;
using wide = __int128;

int outline_of(const shape_typ* path, ipt v[4]) {
  int32_t px[4], py[4];
  shape_outline_points(path, px, py);
  for (int i = 0; i < 4; ++i) v[i] = {px[i], py[i]};
  return exact::dedupe(v, 4);
}

}  // namespace

bool box_intersects(const box_typ& b, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  return b.xlo <= xhi && xlo <= b.xhi && b.ylo <= yhi && ylo <= b.yhi;
}

bool box_overlaps_corners(const box_typ& b, int32_t lox, int32_t loy, int32_t hix, int32_t hiy) {
  return box_intersects(b, lox, loy, hix, hiy);
}

bool boxes_overlap_margin(const shape_typ* a, const shape_typ* b, int32_t margin) {
  return static_cast<int64_t>(a->xlo) - margin <= b->xhi && b->xlo <= static_cast<int64_t>(a->xhi) + margin &&
         static_cast<int64_t>(a->ylo) - margin <= b->yhi && b->ylo <= static_cast<int64_t>(a->yhi) + margin;
}

// The PCB rule's inter-layer records: one for the pair of layers, or one for
// layers that many apart; the first that sets the cell answers.
int32_t clearance_table_lookup(int type_a, int type_b, int layer_a, int layer_b) {
  if (type_a < 0 || type_a > 7 || type_b < 0 || type_b > 7) return -1;
  const int lo = std::min(layer_a, layer_b), hi = std::max(layer_a, layer_b);
  for (const inter_layer_typ* il = design_default_rule().inter_layer; il; il = il->next) {
    const bool applies = il->all_layers > 0 ? hi - lo == il->all_layers : il->first_layer == lo && il->last_layer == hi;
    const int32_t v = applies ? il->clearance[type_a][type_b] : -1;
    if (v < 0) continue;
    return clearance_scale_factor != 0.0 ? static_cast<int32_t>(v * clearance_scale_factor) : v;
  }
  return -1;
}

// Stand-in until the checker's inter-layer node rules are built: no node
// carries a clearance for layers outside its own.
int32_t node_layer_clearance(const net_typ*, const net_typ*, int, int, int, int, const shape_typ*, const shape_typ*) {
  return -1;
}

int find_conflicts(link_typ** out, shape_typ* shape, int flags, int mode) {
  int found = 0;
  int lo = shape->zlo ? shape->zlo : 1;
  int hi = shape->zlo ? shape->zhi : zone_index_for_kind(OBJ_WIRE)->layerCount();
  ZoneSearch* z = zone_search_begin(shape->xlo, shape->ylo, shape->xhi, shape->yhi, lo, hi, 0, 0, false,
                                    zone_index_for_kind(OBJ_WIRE));
  while (shape_typ* s = zone_search_next(z)) {
    if (s == shape) continue;
    push_link(out, s);
    ++found;
  }
  z->release();
  return found;
}

bool corner_spacing_ok(const net_typ*, const shape_typ* a, const shape_typ* b, int layer, int32_t clearance) {
  if (layer < std::max(a->zlo, b->zlo) || layer > std::min(a->zhi, b->zhi)) return true;
  return !shapes_within_clearance(a, b, clearance);
}

bool shape_conflicts(shape_typ* shape) {
  const net_typ* net = shape->canHaveNet() ? shape->getNet() : nullptr;
  const int32_t rule_clearance = pcb_design_rule ? pcb_design_rule->clearance[RULE_WIRE][RULE_WIRE] : 0;
  const int32_t clearance = rule_clearance < 0 ? 0 : scaled(rule_clearance);
  bool conflict = false;
  ZoneSearch* z = zone_search_around_record(shape, clearance, 0, 0, false, route_zone_index());
  while (shape_typ* other = z->next()) {
    if (other == shape) continue;
    const net_typ* other_net = other->canHaveNet() ? other->getNet() : nullptr;
    if (net && other_net == net) continue;
    if ((conflict = shapes_within_clearance(shape, other, clearance))) break;
  }
  z->release();
  return conflict;
}

// Stand-in until region rules are compiled: no wire or terminal is exempt
// from them.
bool region_exempt(const void* owner) { return false; }

void set_check_clearance(int32_t clearance) { current_clearance = clearance; }
int32_t check_clearance() { return current_clearance; }

bool circles_within(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2) {
  int64_t s = static_cast<int64_t>(r1) + r2 + current_clearance;
  int64_t dx = std::llabs(static_cast<int64_t>(x1) - x2), dy = std::llabs(static_cast<int64_t>(y1) - y2);
  if (dx > s || dy > s) return false;
  return static_cast<wide>(s) * s > static_cast<wide>(dx) * dx + static_cast<wide>(dy) * dy;
}

bool disc_inside_disc(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2) {
  int64_t s = static_cast<int64_t>(r2) - current_clearance - r1;
  int64_t dx = std::llabs(static_cast<int64_t>(x1) - x2), dy = std::llabs(static_cast<int64_t>(y1) - y2);
  if (dx > s || dy > s) return false;
  return static_cast<wide>(s) * s > static_cast<wide>(dx) * dx + static_cast<wide>(dy) * dy;
}

bool expanded_ranges_overlap(int32_t axlo, int32_t aylo, int32_t axhi, int32_t ayhi, int32_t bxlo, int32_t bylo,
                             int32_t bxhi, int32_t byhi, int32_t c) {
  return static_cast<int64_t>(axlo) - c < bxhi && bxlo < static_cast<int64_t>(axhi) + c &&
         static_cast<int64_t>(aylo) - c < byhi && bylo < static_cast<int64_t>(ayhi) + c;
}

void shape_outline_points(const shape_typ* s, int32_t xs[4], int32_t ys[4]) {
  int32_t lead, trail;
  s->extensionLengths(lead, trail);
  double hw = s->diameter >> 1;
  double x1 = s->xpt, y1 = s->ypt, x2 = s->xsize, y2 = s->ysize;
  double dx = x2 - x1, dy = y2 - y1, len = std::sqrt(dx * dx + dy * dy);
  double ux = 1, uy = 0;
  if (len > 0) ux = dx / len, uy = dy / len;
  double nx = -uy, ny = ux;
  double bx = x1 - lead * ux, by = y1 - lead * uy, fx = x2 + trail * ux, fy = y2 + trail * uy;
  auto put = [&](int i, double x, double y) {
    xs[i] = static_cast<int32_t>(std::llround(x));
    ys[i] = static_cast<int32_t>(std::llround(y));
  };
  put(0, bx + hw * nx, by + hw * ny);
  put(1, fx + hw * nx, fy + hw * ny);
  put(2, fx - hw * nx, fy - hw * ny);
  put(3, bx - hw * nx, by - hw * ny);
}

bool box_path_outline_test(const box_typ& box, const shape_typ* path) {
  ipt b[4] = {{box.xlo, box.ylo}, {box.xlo, box.yhi}, {box.xhi, box.yhi}, {box.xhi, box.ylo}};
  int nb = exact::dedupe(b, 4);
  ipt p[4];
  int np = outline_of(path, p);
  return exact::convex_within(b, nb, p, np, current_clearance);
}

bool path_path_outline_test(const shape_typ* a, const shape_typ* b) {
  ipt pa[4], pb[4];
  int na = outline_of(a, pa), nb = outline_of(b, pb);
  return exact::convex_within(pa, na, pb, nb, current_clearance);
}

bool rect_path_clearance(const shape_typ* rect, const shape_typ* path, int32_t c) {
  if (path->diameter <= 0) return rect_to_line(*rect, path->xpt, path->ypt, path->xsize, path->ysize, c);
  int32_t saved = current_clearance;
  current_clearance = c;
  bool r = box_path_outline_test(*rect, path);
  current_clearance = saved;
  return r;
}

namespace {
shape_typ& scratch(int side) {
  static shape_typ* s = new shape_typ[2];
  return s[side];
}

// The form in which the pair test sees a path.
const shape_typ* prepared(const shape_typ* s, int side) {
  if (s->shapeKind() != PATH) return s;
  int d = s->dir();
  if (d >= DIR_N && d <= DIR_W && s->squareMode()) {
    shape_typ& r = scratch(side);
    r = *s;
    r.setShapeKind(RECTANGLE);
    r.setDiameter(0);
    r.setCentreFromBox();
    r.setXYsize(s->xhi - s->xlo, s->yhi - s->ylo);
    return &r;
  }
  if (d >= DIR_ARC_UR && d <= DIR_ARC_UL) {
    shape_typ& r = scratch(side);
    r = *s;
    r.setShapeKind(ARC);
    return &r;
  }
  int64_t dx = std::llabs(static_cast<int64_t>(s->xsize) - s->xpt);
  int64_t dy = std::llabs(static_cast<int64_t>(s->ysize) - s->ypt);
  if (dx != 0 && dy != 0 && dx != dy && d != DIR_ALL_ANGLE) {
    shape_typ& r = scratch(side);
    r = *s;
    r.setDir(DIR_ALL_ANGLE);
    return &r;
  }
  return s;
}
}  // namespace

bool shapes_within_clearance(const shape_typ* a, const shape_typ* b, int32_t clearance) {
  if (!expanded_ranges_overlap(a->xlo, a->ylo, a->xhi, a->yhi, b->xlo, b->ylo, b->xhi, b->yhi, clearance))
    return false;
  const shape_typ* pa = prepared(a, 0);
  const shape_typ* pb = prepared(b, 1);
  set_check_clearance(clearance);
  return shape_pair_test(pa, pb) != 0;
}

conflict_record* design_conflicts = nullptr;

bool conflict_still_found(const conflict_record* c) {
  if (!c || !c->first || !c->second || !c->first->zoned() || !c->second->zoned()) return false;
  link_typ* found = nullptr;
  find_conflicts(&found, c->first, 0, 0);
  bool seen = false;
  for (link_typ* l = found; l; l = l->next)
    if (l->item == c->second) seen = true;
  free_links(found);
  return seen;
}
