/*
 * Works out where a via can stand on a pin, using the bits compiled_rule_kind_test gives for the
 * terminal, and hands each placement to try_via_and_twin. launch_via_at_pin drives this: it either
 * walks the pad's own via sites or lets via_position_at_pin turn the probe into a point or a
 * region, with the maze window read from shared state. A second group finds vias centred on one
 * point by a zone search and uses the fixed flag of their shapes to mark a plant via as hidden.
 * Hiding and exposing flip that flag, and verify_plant_vias reads it to report mismatches.
 */
#include "route/fanout/pin_vias.h"

#include <algorithm>

#include "runtime/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "rules/via_grid.h"
#include "route/fanout/via_launch.h"
#include "route/fanout/via_table.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "rules/layer_set_rules.h"
#include "database/rule_record.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"

bool testpoint_insertion_active = false;

namespace {

namespace bits = via_at_smd_bits;

bool through(const term_typ* via) {
  int32_t size;
  int circular, lo, hi;
  via_size_and_layers(via, &size, &circular, &lo, &hi);
  return lo == 1 && hi == design_layer_count;
}

const padstack_typ* pad_of(const term_typ* via) { return via ? via->p_pads : nullptr; }

bool pin_via_microvia_on() { return microvia; }

struct box {
  int32_t xlo, ylo, xhi, yhi;
};

// The maze window: via points must lie inside it.
bool in_search_area(int32_t x, int32_t y) {
  // Both axes must be empty for the window to count as unset; if just one is, the test below still
  // applies to both.
  if (maze.xmin >= maze.xmax && maze.ymin >= maze.ymax) return true;  // no window set
  return x >= maze.xmin && x <= maze.xmax && y >= maze.ymin && y <= maze.ymax;
}

}  // namespace

void via_extent_over_layers(const term_typ* via, int low, int high, int32_t* xlo, int32_t* ylo, int32_t* xhi,
                            int32_t* yhi) {
  const padstack_typ* p = pad_of(via);
  *xlo = *ylo = *xhi = *yhi = 0;
  if (!p) return;
  // via_position_at_pin passes high below low when pad and via share no layer; the extent is then
  // taken over layers 0 to 255.
  if (high < low) {
    if (trace_output_on) out_printf("## escape via does not overlap shape\n");
    low = 0, high = 255;
  }
  bool any = false;
  for (const shape_typ* s = p->shapes; s; s = s->next) {
    if (s->zhi < low || s->zlo > high) continue;
    // The first matching shape seeds the box. Merging it with the initial zeros would stretch a
    // shape from 10 to 20 into 0 to 20.
    if (!any) *xlo = s->xlo, *ylo = s->ylo, *xhi = s->xhi, *yhi = s->yhi, any = true;
    else *xlo = std::min(*xlo, s->xlo), *ylo = std::min(*ylo, s->ylo), *xhi = std::max(*xhi, s->xhi),
         *yhi = std::max(*yhi, s->yhi);
  }
}

// The outputs are written only when 0 is returned. With neither the fit nor the grid bit, the via
// goes on the pin's origin and the pad's size is not looked at.
int via_at_smd_position(const term_typ* t, const term_typ* v, int32_t* out_x, int32_t* out_y) {
  if (!t || !v || !(t->flags2 & term_flags2::kViaPermitted)) return 1;
  const int m = compiled_rule_kind_test(t);
  if (m <= 0) {
    if (trace_output_on) out_printf("## via_at_smd_error\n");
    if (log_level > 2) out_printf("via_at_smd error\n");
    return 1;
  }
  if (!(m & bits::kThru) && through(v)) return 1;
  int32_t x = t->x, y = t->y;
  if (!(m & (bits::kFit | bits::kGrid))) {
    *out_x = x, *out_y = y;
    return 0;
  }
  // Seeded with the origin, the box becomes a single point for a terminal without shapes.
  box b{t->x, t->y, t->x, t->y};
  for (const shape_typ* s = t->shape; s; s = s->next)
    b.xlo = std::min(b.xlo, s->xlo), b.ylo = std::min(b.ylo, s->ylo), b.xhi = std::max(b.xhi, s->xhi),
    b.yhi = std::max(b.yhi, s->yhi);
  const padstack_typ* vp = pad_of(v);
  if (m & bits::kGrid) {
    // Snaps down first, and up only if that leaves the pad. With a pad from 12 to 28, its origin
    // at 20 and grid points at 0 and 25, down gives 0, which is off the pad, so up gives 25, which
    // is accepted.
    x = snap_x_to_via_grid(x, vp, -1);
    if (x < b.xlo) x = snap_x_to_via_grid(t->x, vp, 1);
    if (x < b.xlo || x > b.xhi) return 1;
    y = snap_y_to_via_grid(y, vp, -1);
    if (y < b.ylo) y = snap_y_to_via_grid(t->y, vp, 1);
    if (y < b.ylo || y > b.yhi) return 1;
  }
  if ((m & bits::kFit) && vp) {
    for (const shape_typ* s = vp->shapes; s; s = s->next) {
      // Only via shapes spanning all the pin's layers are held to the pad box. Their coordinates
      // are relative to the via's centre, hence the added x and y.
      if (s->zlo > t->zlo || s->zhi < t->zhi) continue;
      if (x + s->xlo < b.xlo || x + s->xhi > b.xhi || y + s->ylo < b.ylo || y + s->yhi > b.yhi) return 1;
    }
  }
  *out_x = x, *out_y = y;
  return 0;
}

// The probe's kind is set before the rules are checked, so a false return can still leave the
// probe changed.
bool via_position_at_pin(const shape_typ* s, probe_typ* p, const term_typ* v, bool k) {
  const term_typ* t = s ? s->term() : nullptr;
  if (!t || !p || !v) return false;
  p->setKind(RECT);
  // No position is set here: the probe keeps the one it came with.
  if (t->node() == XYZ) return true;
  if (t->isVia()) {
    p->setPointAndBox(t->x, t->y);
    return true;
  }
  const int m = compiled_rule_kind_test(t);
  if (!(m & bits::kThru) && through(v)) return false;
  const bool fit = (m & bits::kFit) != 0;
  box e{0, 0, 0, 0};
  const padstack_typ* vp = pad_of(v);
  // If neither applies, e stays zero and the via's centre may use the whole pad.
  if (fit || k) {
    int vl = vp ? vp->zlo : 0, vh = vp ? vp->zhi : 0;
    via_extent_over_layers(v, std::max<int>(s->zlo, vl), std::min<int>(s->zhi, vh), &e.xlo, &e.ylo, &e.xhi, &e.yhi);
  }
  // The parameter is reused: from here on k says whether the rule demands the via grid.
  k = (m & bits::kGrid) != 0;
  const bool region = is_ic_mode() || pin_via_microvia_on() || (t->node() == METAL && s->shapeKind() == RECTANGLE);
  if (region) {
    box r{};
    bool empty_axis[2] = {false, false};
    for (int axis = 0; axis < 2; ++axis) {
      const bool x_axis = axis == 0;
      const int32_t search_lo = x_axis ? maze.xmin : maze.ymin, search_hi = x_axis ? maze.xmax : maze.ymax;
      const bool windowed = search_lo < search_hi;
      // The centre's range is the pad shrunk by the via's extent: a pad from 0 to 100 and an
      // extent from -20 to 20 leave 20 to 80.
      int32_t lo = (x_axis ? s->xlo - e.xlo : s->ylo - e.ylo);
      int32_t hi = (x_axis ? s->xhi - e.xhi : s->yhi - e.yhi);
      if (windowed) lo = std::max(lo, search_lo), hi = std::min(hi, search_hi);
      if (lo > hi) {
        if (fit) return false;
        lo = hi = x_axis ? (s->xlo + s->xhi) / 2 : (s->ylo + s->yhi) / 2;
      }
      int32_t a = lo, b = hi;
      const int empty = x_axis ? snap_x_range_to_via_grid(&a, &b, vp, -1) : snap_y_range_to_via_grid(&a, &b, vp, -1);
      // With no grid point in the range, the via fails if the grid is demanded; otherwise the
      // middle of the range is used, snapped only if the result is not below lo.
      if (empty) {
        if (k) return false;
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t u = x_axis ? snap_x_to_via_grid(mid, vp, -1) : snap_y_to_via_grid(mid, vp, -1);
        a = b = u >= lo ? u : mid;
        empty_axis[axis] = true;
      }
      if (x_axis) r.xlo = a, r.xhi = b;
      else r.ylo = a, r.yhi = b;
    }
    (void)empty_axis;
    p->set(r.xlo, r.ylo, r.xhi, r.yhi);
    p->setXYpt(r.xlo + (r.xhi - r.xlo) / 2, r.ylo + (r.yhi - r.ylo) / 2);
    return true;
  }
  int32_t x = t->x, y = t->y;
  if (k) {
    x = snap_x_to_via_grid(x, vp, 0);
    y = snap_y_to_via_grid(y, vp, 0);
    if (x < s->xlo || x > s->xhi || y < s->ylo || y > s->yhi) return false;
    if (s->shapeKind() == CIRCLE) {
      // Compares squared distances in 64 bits, as the products can exceed 32. For a diameter of
      // 100 the limit is 2500: an offset of (30, 40) just passes, while (40, 40) gives 3200 and
      // fails.
      const int64_t dx = int64_t{x} - t->x, dy = int64_t{y} - t->y, dia = s->xhi - s->xlo;
      if (dia * dia / 4 < dx * dx + dy * dy) return false;
    }
  }
  if (fit && (x + e.xlo < s->xlo || x + e.xhi > s->xhi || y + e.ylo < s->ylo || y + e.yhi > s->yhi)) return false;
  if (!in_search_area(x, y)) return false;
  p->setPointAndBox(x, y);
  return true;
}

term_typ* fit_via_array(const shape_typ* s, term_typ* v, int, bool scale_up, bool scale_down) {
  const padstack_typ* vp = pad_of(v);
  if (!s || !vp) return nullptr;
  const int32_t w = s->xhi - s->xlo, h = s->yhi - s->ylo;
  const int32_t W = vp->xhi - vp->xlo, H = vp->yhi - vp->ylo;
  // Via arrays are not made yet: only the template itself can fit.
  if (scale_up && w >= W && h >= H) return nullptr;
  if (scale_down) {
    if (w >= W && h >= H) return nullptr;
    return v;
  }
  return nullptr;
}

void launch_via_at_pin(term_typ* t, probe_typ* p, shape_typ* s, int layer, int c, bool esc, term_typ* v) {
  if (!t || !p || !v) return;
  const padstack_typ* vp = pad_of(v);
  if (testpoint_insertion_active && t->isVia() && vp && vp->zlo == vp->zhi) return;
  const padstack_typ* tp = t->p_pads;
  // A pad with via sites gets one try per site, and via_position_at_pin is not asked.
  if (t->node() == SMD && tp && !tp->sites.empty()) {
    for (const padstack_typ::via_site& site : tp->sites) {
      // Sites are relative to the pad's origin; the pad is placed unturned
      // here (turned pads give their sites through the component's placement).
      const int32_t x = t->x + site.x, y = t->y + site.y;
      p->setPointAndBox(x, y);
      try_via_and_twin(p, s, layer, c, esc, t, v, false);
    }
    return;
  }
  bool twin = false;
  term_typ* placed = v;
  if (!via_position_at_pin(s, p, v, false)) {
    term_typ* rotated = rotated_twin_of(v);
    // The rotated twin is tried only after the via itself found no place, and only in IC or
    // microvia mode with power_array_via_mode off. The twin flag tells try_via_and_twin that the
    // swap has been made.
    if (power_array_via_mode || !(is_ic_mode() || pin_via_microvia_on()) || !rotated ||
        !via_position_at_pin(s, p, rotated, false))
      return;
    placed = rotated;
    twin = true;
  }
  try_via_and_twin(p, s, layer, c, esc, t, placed, twin);
}

// -- plant vias -------------------------------------------------------------------------

namespace {

bool plant_via(const term_typ* t) { return t && t->isVia() && (t->ttype & term_type::kPlantVia); }

// Calls fn for each via shape centred exactly on the point, until fn returns false. A via with
// several shapes there can be reported more than once. The search is released on both ways out of
// the loop.
template <typename Fn>
void for_each_via_shape_at(int32_t x, int32_t y, int lo, int hi, Fn fn) {
  ZoneSearch* z = zone_search_begin(x, y, x, y, lo, hi, 2, OBJ_TERM, false, route_zone_index());
  while (shape_typ* s = zone_search_next(z)) {
    if (s->xpt != x || s->ypt != y) continue;
    term_typ* t = s->term();
    if (t && t->isVia() && !fn(s, t)) break;
  }
  z->release();
}

void set_inactive(const term_typ* t, bool on) {
  for (shape_typ* s = t->shape; s; s = s->next) s->setFixed(on);
}

}  // namespace

// Any other via on the point that is not a plant via, on any layer, keeps the plant via hidden.
void expose_plant_via(const term_typ* v) {
  if (!v) return;
  const term_typ* found = nullptr;
  bool real_via = false;
  for_each_via_shape_at(v->x, v->y, 1, design_layer_count, [&](shape_typ*, term_typ* t) {
    if (t == v) return true;
    if (plant_via(t)) {
      found = t;
      return true;
    }
    real_via = true;
    return false;
  });
  if (real_via) return;
  if (!found) {
    if (trace_output_on) out_printf("## Unable to expose plant via\n");
    return;
  }
  set_inactive(found, false);
}

// Unlike exposing, this needs a plant via with exactly the same layer span as v.
void hide_plant_via(const term_typ* v) {
  if (!v) return;
  const term_typ* found = nullptr;
  for_each_via_shape_at(v->x, v->y, v->zlo, v->zhi, [&](shape_typ*, term_typ* t) {
    if (t != v && plant_via(t) && t->zlo == v->zlo && t->zhi == v->zhi) {
      found = t;
      return false;
    }
    return true;
  });
  if (!found) {
    if (trace_output_on) out_printf("## Unable to hide plant via\n");
    return;
  }
  set_inactive(found, true);
}

void verify_plant_vias() {
  int examined = 0, errors = 0;
  auto error = [&](const char* text) {
    // Only the first ten messages are printed, but errors counts them all for the summary.
    if (errors++ < 10) out_printf("%s", text);
  };
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (term_typ* p = n->first_term; p; p = p->pterm) {
      if (!plant_via(p) || !p->shape) continue;
      ++examined;
      const shape_typ* first = p->shape;
      const bool hidden = first->fixed();
      int others = 0;
      for_each_via_shape_at(first->xpt, first->ypt, first->zlo, first->zlo, [&](shape_typ* s, term_typ* t) {
        if (t == p || s->fixed() || t->zlo != p->zlo || t->zhi != p->zhi) return true;
        ++others;
        if (!hidden) error("## Plant via and another via both active\n ");
        return true;
      });
      if (hidden && others == 0) error("## Plant via hidden but no other via is active\n ");
    }
  out_printf("## %d plant vias verified\n", examined);
  if (errors) out_printf("## %d plant via errors\n", errors);
}
