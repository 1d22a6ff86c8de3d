/*
 * Sizes the box each image claims on the placement grid, starting from its base box and widening
 * it for rule spacings, wires and vias. plc_reset_halos puts boxes back to the rule spacing, while
 * plc_size_halos grows them image by image, measures the utilization after each growth and takes
 * back the one that passes the limit. The growth functions change only the edges in
 * plc_image_data, so the caller has to refresh the image before areas or utilization are read. The
 * utilization figures and the grid pitch live in the shared plc_engine state. Pair spacings depend
 * on the access marks, which plc_mark_access_images must set beforehand.
 */
#include "place/engine/halo_sizing.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/placement/place_data.h"
#include "database/rule_record.h"
#include "database/term.h"
#include "place/engine/area_estimate.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/place_grid.h"
#include "place/engine/place_engine_state.h"
#include "place/model/place_rules.h"
#include "route/fanout/via_table.h"
#include "rules/layer_rules.h"
#include "runtime/layout_mode.h"
#include "runtime/units.h"

namespace {

plc_engine_state& E() { return plc_engine; }

// Has to follow every change of an image's edges: plc_size_halos compares cell areas and measures
// with refresh off, and both rely on the cell size worked out here.
void refresh_image(const image_typ* image) {
  plc_image_fit_cells(plc_image(image));
  plc_utilization(0, 1.0, true, image, true);
}

// One component stands for the whole image in the spacing queries. It matches on the common image
// or on either side's image; null means the image has no component.
const place_typ* first_instance(const image_typ* image) {
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->pimage == image || c->images[0] == image || c->images[1] == image) return c;
  return nullptr;
}

double cell_area(const image_typ* image) {
  const plc_image_area& a = plc_image_area_of(image);
  return a.cell_w * a.cell_h;
}

}  // namespace

void plc_measure_utilization(bool refresh) {
  const plc_utilization_result u = plc_utilization(0, 1.0, refresh, nullptr, false);
  plc_engine_state& e = E();
  e.util_pct = u.pct;
  e.util_int_pct = u.int_pct;
  e.util_movable_pct = u.movable_pct;
}

// The box gets 2d wider in every case. From 0 to 100 with d 10: no edge gives -10 to 110, the low
// edge 0 to 120, the high edge -20 to 100, and both edges again -10 to 110.
void plc_halo_distribute(int32_t* lo, int32_t* hi, int32_t d, bool low_edge, bool high_edge) {
  if (!high_edge) *hi += d;
  if (low_edge) *hi += d;
  if (!low_edge) *lo -= d;
  if (high_edge) *lo -= d;
}

// One placed instance near an edge sets the flag for the whole image, since all instances share
// one halo. Near means less than three cells: with a pitch of 50, a distance of 149 counts and 150
// does not. Without placed instances all flags stay false and growth is even.
plc_halo_edges plc_image_edge_flags(const image_typ* image) {
  plc_halo_edges f;
  const plc_engine_state& e = E();
  const int32_t near_x = 3 * std::abs(e.grid.cell_pitch_x), near_y = 3 * std::abs(e.grid.cell_pitch_y);
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!plc_is_placed(c) || plc_side_image(c, c->side) != image) continue;
    ++f.placed;
    int32_t row = 0, col = 0, xlo = c->x, ylo = c->y, xhi = c->x, yhi = c->y;
    plc_origin_to_cell(c, &row, &col, plc_rotation_degrees(c), c->side, c->x, c->y, &xlo, &ylo, &xhi, &yhi);
    f.x_low |= xlo - e.plc_extent.xlo < near_x;
    f.y_low |= ylo - e.plc_extent.ylo < near_y;
    f.x_high |= e.plc_extent.xhi - xhi < near_x;
    f.y_high |= e.plc_extent.yhi - yhi < near_y;
  }
  return f;
}

void plc_halo_grow_from_base(plc_image_data& d, int32_t s, const plc_halo_edges& edges, int32_t* total) {
  const int32_t w = d.base_xhi - d.base_xlo, h = d.base_yhi - d.base_ylo;
  // The halo is read at the high end alone, against the base box.
  const int32_t x_halo = d.xhi - d.base_xhi, y_halo = d.yhi - d.base_yhi;
  const int32_t dx = s - x_halo, dy = s - y_halo;
  // The quarter limit looks at the halo before the growth, so one call can go past it. With a base
  // width of 100, a halo of 10 and s 30, the test 10 <= 25 passes and the halo grows by 20.
  const bool x_allowed = x_halo <= w / 4, y_allowed = y_halo <= h / 4;
  if ((d.row_kind == 0 || d.row_kind == 2) && dx >= 0 && x_allowed) {
    plc_halo_distribute(&d.xlo, &d.xhi, dx, edges.x_low, edges.x_high);
    if (total) *total += dx;
  }
  if ((d.row_kind == 0 || d.row_kind == 1) && dy >= 0 && y_allowed) {
    plc_halo_distribute(&d.ylo, &d.yhi, dy, edges.y_low, edges.y_high);
    if (total && d.row_kind == 1) *total += dy;
  }
}

namespace {

struct axis_room {
  int32_t w, h;      // the base sides
  bool x_ok, y_ok;   // halo at most a quarter of the side
  int32_t x_cap, y_cap;  // a quarter of the side times the halo fraction
  int32_t x_halo, y_halo;
};

// Takes copies before any growth, so widening x cannot change the tests or caps for y in the same
// call.
axis_room room_of(const plc_image_data& d) {
  axis_room r;
  r.w = d.base_xhi - d.base_xlo, r.h = d.base_yhi - d.base_ylo;
  r.x_halo = d.xhi - d.base_xhi, r.y_halo = d.yhi - d.base_yhi;
  r.x_ok = r.x_halo <= r.w / 4, r.y_ok = r.y_halo <= r.h / 4;
  // With a width of 400 and a fraction of 0.5 the cap is 50, while x_ok holds up to a halo of 100.
  const double f = plc_engine.halo_fraction;
  r.x_cap = static_cast<int32_t>(r.w * f / 4), r.y_cap = static_cast<int32_t>(r.h * f / 4);
  return r;
}

// Integer halves drop the odd unit: 7 moves each end by 3.
void grow_split(int32_t* lo, int32_t* hi, int32_t by) {
  *lo -= by / 2;
  *hi += by / 2;
}

}  // namespace

void plc_halo_grow_to_target(plc_image_data& d, bool x_on, bool y_on, const plc_halo_edges& edges, int32_t target_x,
                             int32_t target_y, int32_t threshold_x, int32_t threshold_y, int32_t* total) {
  const axis_room r = room_of(d);
  // The thresholds are compared with the clipped targets. With target 60, cap 50 and halo 20 the
  // axis grows by 30, but a threshold of 55 holds it back although it lies below 60.
  const int32_t tx = std::min(target_x, r.x_cap), ty = std::min(target_y, r.y_cap);
  bool x_grew = false;
  if (x_on && r.x_halo < tx && threshold_x <= tx) {
    plc_halo_distribute(&d.xlo, &d.xhi, tx - r.x_halo, edges.x_low, edges.x_high);
    if (total) *total += tx - r.x_halo;
    x_grew = true;
  }
  if (y_on && r.y_halo < ty && threshold_y <= ty) {
    plc_halo_distribute(&d.ylo, &d.yhi, ty - r.y_halo, edges.y_low, edges.y_high);
    // Growth in y enters the total only if x is switched off or held, meaning x already stands at
    // its clipped target and its threshold lies above it. When both axes grow, only x is counted.
    const bool x_held = !x_grew && r.x_halo >= tx && threshold_x > tx;
    if (total && (!x_on || x_held)) *total += ty - r.y_halo;
  }
}

int32_t plc_halo_minimum_unit(double base_pitch) {
  const double pitch = plc_engine.engine_pitch, resolution = current_resolution();
  const char* unit = current_unit_name();
  const bool inch = unit && strcasecmp(unit, "inch") == 0, mil = unit && strcasecmp(unit, "mil") == 0;
  if ((inch && pitch == 0.1) || (mil && pitch == 100.0)) return static_cast<int32_t>(0.0125 * resolution);
  // A pitch of 0.5 against a base of 1.0 at resolution 1000 gives 250. A null unit name also ends
  // up here, because both unit tests are then false.
  return static_cast<int32_t>(std::min(pitch, base_pitch) * resolution / 2);
}

void plc_halo_grow_minimum(plc_image_data& d, int mode, int32_t a, int32_t floor, bool skip,
                           const plc_halo_edges& edges, int32_t* total) {
  const axis_room r = room_of(d);
  // Mode 1 fills up to the floor and ignores the edge flags: a halo of 4 with floor 10 moves both
  // ends by 6.
  if (mode == 1) {
    if (r.x_halo < floor && r.x_ok) {
      d.xhi += floor - r.x_halo, d.xlo -= floor - r.x_halo;
      if (total) *total += floor - r.x_halo;
    }
    if (r.y_halo < floor && r.y_ok) {
      d.yhi += floor - r.y_halo, d.ylo -= floor - r.y_halo;
      if (total) *total += floor - r.y_halo;
    }
    return;
  }
  if (skip) return;
  // Here the spacing is added on top of the present halo instead of filling up to it: a halo of 10
  // with a 30 and a cap of 25 grows by 25.
  const int32_t ax = std::min(a, r.x_cap), ay = std::min(a, r.y_cap);
  if ((d.row_kind == 0 || d.row_kind == 2) && r.x_ok) {
    plc_halo_distribute(&d.xlo, &d.xhi, ax, edges.x_low, edges.x_high);
    if (total) *total += ax;
  }
  if ((d.row_kind == 0 || d.row_kind == 1) && r.y_ok) {
    plc_halo_distribute(&d.ylo, &d.yhi, ay, edges.y_low, edges.y_high);
    if (total && d.row_kind == 1) *total += ay;
  }
}

int32_t plc_halo_grow_step(plc_image_data& d, int mode, int32_t step_x, int32_t step_y, bool preferred) {
  const axis_room r = room_of(d);
  const int32_t sx = std::min(step_x, r.x_cap), sy = std::min(step_y, r.y_cap);
  const bool decap = plc_engine.decap_front != 0;
  if (d.row_kind == 1) {
    if (r.x_ok) grow_split(&d.xlo, &d.xhi, sx);
  } else if (d.row_kind == 2) {
    if (r.y_ok) grow_split(&d.ylo, &d.yhi, sx);
  } else if (mode == 0 && preferred && decap) {
    // The image stands turned: the allowance of each axis widens the other.
    if (r.x_ok) grow_split(&d.ylo, &d.yhi, sx);
    if (r.y_ok) grow_split(&d.xlo, &d.xhi, sy);
  } else {
    if (r.x_ok) grow_split(&d.xlo, &d.xhi, sx);
    // With decap_front set, mode 1 grows a square image in x only.
    if (r.y_ok && (mode != 1 || !decap)) grow_split(&d.ylo, &d.yhi, sy);
  }
  // This is returned even if the quarter test stopped the growth, so it does not tell whether the
  // box changed.
  return sx / 2;
}

int32_t plc_halo_grow_half(plc_image_data& d, int mode, int32_t step_x, int32_t step_y, double fraction,
                           int32_t* y_step) {
  const axis_room r = room_of(d);
  int32_t t = fraction < 1.0 ? static_cast<int32_t>(fraction * step_y) : step_y;
  // The caller gets the scaled step before it is clipped: fraction 0.5 of a step of 80 reports 40,
  // even if a y cap of 30 then limits the growth.
  if (y_step) *y_step = t;
  const int32_t sx = std::min(step_x, r.x_cap);
  t = std::min(t, r.y_cap);
  if (mode == 1) {
    if (r.x_ok) grow_split(&d.xlo, &d.xhi, sx);
    if (r.y_ok) grow_split(&d.ylo, &d.yhi, sx);
    return r.x_ok || r.y_ok ? sx / 2 : 0;
  }
  if ((d.row_kind == 0 || d.row_kind == 1) && r.x_ok) grow_split(&d.xlo, &d.xhi, sx);
  if ((d.row_kind == 0 || d.row_kind == 2) && r.y_ok) grow_split(&d.ylo, &d.yhi, sx);
  if (d.row_kind == 2 && r.x_ok) grow_split(&d.xlo, &d.xhi, t);
  if (d.row_kind == 1 && r.y_ok) grow_split(&d.ylo, &d.yhi, t);
  if (!r.x_ok && !r.y_ok) return 0;
  return d.row_kind == 2 ? t / 2 : sx / 2;
}

void plc_halo_pitch_adjust() {
  const plc_engine_state& e = E();
  const int32_t p = std::abs(e.grid.cell_pitch_y);
  if (e.side_count != 2 || p <= 0) return;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    plc_image_data& d = plc_image(i);
    if (d.mount_kind != 1) continue;
    for (int32_t* edge : {&d.xlo, &d.ylo, &d.xhi, &d.yhi}) {
      int32_t rest = std::abs(*edge) % p;
      // With a pitch of 1 every rest is 0 and so is p / 2; the 1 keeps all edges from matching.
      if (rest == 0) rest = 1;
      if (rest == p / 2) *edge -= 1;
    }
    refresh_image(i);
  }
}

// Each image takes half the spacing, so two neighbours together keep all of it. With sx 20 and sy
// 60, row kind 0 gains 10 on every side, kind 1 gains 30 in x and 10 in y, and kind 2 gains 10 in
// x and 30 in y.
void plc_inflate_halo(plc_image_data& d, int32_t sx, int32_t sy) {
  const int32_t along = d.row_kind == 1 ? sy : sx;
  const int32_t across = d.row_kind == 2 ? sy : sx;
  d.xlo -= along / 2, d.xhi += along / 2;
  d.ylo -= across / 2, d.yhi += across / 2;
}

// There is one saved box per image, so a new save replaces the last and a restore needs an earlier
// save. Mode 2 without an image does nothing.
void plc_image_checkpoint(int mode, const image_typ* image) {
  auto save = [](plc_image_data& d) {
    d.saved_xlo = d.xlo, d.saved_ylo = d.ylo, d.saved_xhi = d.xhi, d.saved_yhi = d.yhi;
  };
  auto restore = [](const image_typ* i) {
    plc_image_data& d = plc_image(i);
    d.xlo = d.saved_xlo, d.ylo = d.saved_ylo, d.xhi = d.saved_xhi, d.yhi = d.saved_yhi;
    refresh_image(i);
  };
  if (mode == 2) {
    if (image) restore(image);
    return;
  }
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    if (mode == 0) save(plc_image(i));
    else restore(i);
  }
}

// A through via spans layer 1 to the last layer and wins even over a smaller partial one: through
// 600 and partial 300 give 600. Definitions without a positive size are skipped.
int32_t plc_min_via_size() {
  int32_t through = 0, any = 0;
  const int last = std::max(design_layer_count, 1);
  for (const term_typ* v = first_via_definition(); v; v = v->next_in_list) {
    int32_t size = 0;
    int lo = 0, hi = 0;
    via_size_and_layers(v, &size, nullptr, &lo, &hi);
    if (size <= 0) continue;
    if (lo == 1 && hi == last && (through == 0 || size < through)) through = size;
    if (any == 0 || size < any) any = size;
  }
  return through > 0 ? through : any;
}

int32_t plc_outer_wire_width(int side) {
  // The default rule's width, never below 0, is the fallback; a layer rule replaces it only with a
  // positive width of its own.
  int32_t width = std::max(design_default_rule().width, 0);
  const int layer = side ? std::max(design_layer_count, 1) : 1;
  // Stand-in until the rules keep a second wire width and a global width
  // scale: the preferred width alone, unscaled.
  if (const rule_typ* own = layer_own_rule(layer); own && own->width > 0) width = own->width;
  return width;
}

// Asks for the clearance between the component and itself, which stands for two neighbours of the
// same kind. Pair rules are left out. An image without components gives 0 even if a component is
// passed along.
int32_t plc_required_spacing(const place_typ* component, const image_typ* image, int side) {
  const place_typ* c = image ? first_instance(image) : component;
  if (!c) return 0;
  plc_clear_object o;
  o.component = c;
  o.pair_rules = false;
  return std::max(0, plc_clear_between(o, o, side));
}

void plc_image_pair_spacing(const image_typ* a, const image_typ* b, int sides, int32_t* pad_pad, int32_t* pad_body,
                            int32_t* body_body) {
  *pad_pad = *pad_body = *body_body = 0;
  const place_typ* ca = a ? first_instance(a) : nullptr;
  const place_typ* cb = b ? first_instance(b) : nullptr;
  if (!ca || !cb) return;
  for (int side = 0; side < 2; ++side) {
    if (sides != 2 && side != sides) continue;
    // No pair may come closer than either component asks for itself: with own spacings of 8 and
    // 12, a pad rule of 10 still yields 12. Pad to body is asked in both directions, since the pad
    // may belong to either image.
    const int32_t floor = std::max(plc_required_spacing(ca, nullptr, side), plc_required_spacing(cb, nullptr, side));
    const auto between = [&](bool pad_a, bool pad_b) {
      plc_clear_object first, second;
      first.component = ca, first.pad = pad_a;
      second.component = cb, second.pad = pad_b;
      return std::max(floor, plc_clear_between(first, second, side));
    };
    *pad_pad = std::max(*pad_pad, between(true, true));
    *pad_body = std::max({*pad_body, between(true, false), between(false, true)});
    *body_body = std::max(*body_body, between(false, false));
  }
}

void plc_image_access_spacing(const image_typ* image, int mode, int32_t* pad_pad, int32_t* pad_body,
                              int32_t* body_body) {
  *pad_pad = *pad_body = *body_body = 0;
  if (!plc_image_has_pair_rules(image) || (mode != -2 && !plc_image(image).access_mark)) return;
  // The image itself is among the others, so the spacing between two of its own components counts
  // too.
  for (const image_typ* other = image_typ::firstImage(); other; other = other->next) {
    if (!plc_image_has_pair_rules(other)) continue;
    int32_t pp = 0, pb = 0, bb = 0;
    plc_image_pair_spacing(image, other, 2, &pp, &pb, &bb);
    *pad_pad = std::max(*pad_pad, pp);
    *pad_body = std::max(*pad_body, pb);
    *body_body = std::max(*body_body, bb);
  }
}

void plc_mark_access_images() {
  plc_engine_state& e = E();
  e.access_spacing_present = 0;
  for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
    plc_image_data& d = plc_image(i);
    d.access_mark = 0;
    if (!plc_image_has_pair_rules(i)) continue;
    int32_t pp = 0, pb = 0, bb = 0;
    // Mode -2 skips the mark test. The mark has just been cleared, so any other mode would return
    // zeros and no image could ever be marked.
    plc_image_access_spacing(i, -2, &pp, &pb, &bb);
    if (pp || pb || bb) d.access_mark = 1, e.access_spacing_present = 1;
  }
}

// Judged by the first component alone. An image without components, or whose first component has
// no electrical record, is not excluded.
bool plc_image_excluded(const image_typ* image) {
  const place_typ* c = first_instance(image);
  constexpr uint8_t kPassive = elec_type::kDiscrete | elec_type::kResistor | elec_type::kCapacitor;
  return c && c->electrical && (c->electrical->type & kPassive) != 0;
}

int plc_reset_halos(int iteration, int last, int keep, const image_typ* image, bool only_one) {
  int cells = 0;
  // The fallback of 1.0 keeps the division below from meeting a zero pitch.
  const double pitch = E().engine_pitch > 0 ? E().engine_pitch : 1.0;
  for (const image_typ* i = only_one ? image : image_typ::firstImage(); i; i = only_one ? nullptr : i->next) {
    plc_image_data& d = plc_image(i);
    d.xlo = d.base_xlo, d.ylo = d.base_ylo, d.xhi = d.base_xhi, d.yhi = d.base_yhi;
    // An image paired by the rules keeps the spacing of its closest pair on
    // each axis; with both pad and body spacings given, the smaller one
    // decides the cells it reports.
    int32_t along = 0, across = 0, g = 0;
    if (plc_image_has_pair_rules(i)) {
      int32_t pad_pad = 0, pad_body = 0, body_body = 0;
      // Mode -1 respects the access marks, so an image with pair rules gets no spacing until
      // plc_mark_access_images has marked it.
      plc_image_access_spacing(i, -1, &pad_pad, &pad_body, &body_body);
      along = pad_pad, across = body_body, g = std::min(along, across);
    } else {
      along = across = g = std::max(plc_required_spacing(nullptr, i, 0), plc_required_spacing(nullptr, i, 1));
    }
    if ((g != 0 && iteration == last) || (keep == 0 && E().simple_halo == 1)) {
      plc_inflate_halo(d, along, across);
      // Half the spacing in cells, rounded to the nearest: a spacing of 3 units at pitch 1 gives
      // 1.5 and reports 2.
      if (g != 0) cells = std::max(cells, static_cast<int>(to_user_units(g) / (2 * pitch) + 0.5));
    }
    refresh_image(i);
  }
  return cells;
}

// The halo belongs to the image, so every component that shares it is affected. An image used on
// both sides is handled once.
bool plc_shrink_halo_to_rule(const place_typ* c) {
  bool changed = false;
  for (int side = 0; side < 2; ++side) {
    const image_typ* image = plc_side_image(c, side);
    if (!image || (side == 1 && image == plc_side_image(c, 0))) continue;
    // This has to be a copy: the reset writes to the same record, and a reference would compare
    // the new box with itself.
    const plc_image_data before = plc_image(image);
    // Passing iteration equal to last makes the reset apply the rule spacing and not stop at the
    // base box.
    plc_reset_halos(1, 1, 1, image, true);
    const plc_image_data& after = plc_image(image);
    changed |= before.xlo != after.xlo || before.ylo != after.ylo || before.xhi != after.xhi || before.yhi != after.yhi;
  }
  return changed;
}

void plc_size_halos() {
  plc_engine_state& e = E();
  plc_image_checkpoint(0, nullptr);
  const int32_t via = plc_min_via_size(), wire = plc_outer_wire_width(0);
  const int32_t pitch = std::abs(e.grid.cell_pitch_y);
  // With via 600, wire 200 and pitch 500, near is 1000 and far is 1800; the pitch decides only on
  // coarse grids.
  const int32_t near = std::max(via + 2 * wire, pitch / 2);
  const int32_t far = std::max(2 * via + 3 * wire, pitch);
  // Stand-in until the improvement loop steers the halos to the goal: the
  // driver grows no further than the goal, where the loop would hold them.
  const double limit = std::min(e.halo_util_limit, e.util_goal);
  for (int iteration = 1; iteration <= 2; ++iteration) {
    // The excluded images and those fixed components use are left out.  An
    // image the utilization does not count is left out too: its growth
    // would take room that the limit never sees.  Stand-in until the
    // images of a group follow their leader's halo: every image with
    // instances grows by itself.
    for (const image_typ* i = image_typ::firstImage(); i; i = i->next) {
      // The marks are rebuilt in each iteration, so an image grown in the first can grow again in
      // the second.
      const bool out = plc_image_excluded(i) || plc_image(i).fixed_use || !plc_image_counts_for_area(i, is_ic_mode());
      plc_image(i).done_mark = out ? 1 : 0;
    }
    // Each step takes the largest image not yet grown from this one on (the
    // first image of the list among them, so that it too keeps room).
    for (const image_typ* p = image_typ::firstImage(); p; p = p->next) {
      const image_typ* q = nullptr;
      for (const image_typ* i = p; i; i = i->next)
        if (plc_image_area_of(i).instances > 0 && !plc_image(i).done_mark && (!q || cell_area(i) > cell_area(q)))
          q = i;
      if (!q) continue;
      plc_image_data& d = plc_image(q);
      d.done_mark = 1;
      const plc_halo_edges edges = plc_image_edge_flags(q);
      int32_t target = near;
      if (iteration == 2) {
        const int pins = q->pin_count;
        // With mount kind 0, every image below 30 pins keeps the near target. With other kinds
        // only 6 to 29 pins do, so one with 4 pins gets the far target.
        const bool middling = d.mount_kind == 0 ? pins < 30 : pins >= 6 && pins <= 29;
        target = middling ? near : far;
      }
      int32_t total = 0;
      plc_halo_grow_from_base(d, target, edges, &total);
      refresh_image(q);
      plc_measure_utilization(false);
      // All three figures must be over. With a limit of 70, readings of 71, 68 and 66 let the
      // growth stand, because 66 is not above 67.
      if (e.util_pct > limit && e.util_movable_pct > limit - 3 && e.util_int_pct > limit - 3) {
        // The saved box dates from the start of this function, so an image stopped in the second
        // iteration also loses what it gained in the first. The break ends only the current
        // iteration.
        plc_image_checkpoint(2, q);
        plc_measure_utilization(false);
        break;
      }
    }
    if (e.util_pct > 80 && e.util_movable_pct > 75 && e.util_int_pct > limit - 3) break;
  }
  // Measures once more so that the engine state is current even if no image was eligible and
  // nothing was measured in the loops.
  plc_measure_utilization(false);
}
