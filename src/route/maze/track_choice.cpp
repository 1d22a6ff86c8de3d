// The track of each straight probe of a found path: the one coordinate
// across the probe on which the wire runs.

#include <algorithm>

#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "database/routing/router_state.h"
#include "rules/via_grid.h"
#include "database/routing/wire_grid.h"
#include "database/zones/zone.h"
#include "route/control/pipelines.h"
#include "route/maze/track_assignment.h"
#include "route/maze/track_internal.h"
#include "database/route_control.h"
#include "database/rule_record.h"
#include "runtime/ptrset.h"

using namespace track;

namespace {

int layer_cost(int layer) {
  const layer_route_fields& r = layer_route(layer);
  return std::max(0, r.congestion[0]) + std::max(0, r.congestion[1]);
}

int32_t layer_limit_way(int layer) {
  const int32_t own = layer_route(layer).limit_way;
  return own >= 0 ? own : current_wire_limits.limit_way;
}

// The layer's wire clearance, scaled by the attempt's clearance scale.
int32_t scaled_clearance(int layer) {
  const int32_t c = layer_route(layer).clearance;
  return clearance_scale_factor != 0.0 ? static_cast<int32_t>(c * clearance_scale_factor) : c;
}

// Snaps [lo, hi] inward on the layer's wire grid along the axis (1 y, 2 x);
// false, leaving the range, when no grid line lies inside.
bool snap_inward(int32_t* lo, int32_t* hi, int layer, int axis) {
  const int32_t w = layer_route(layer).wire_width;
  const int32_t a = axis == 1 ? snap_y_to_wire_grid(*lo, layer, w, 1) : snap_x_to_wire_grid(*lo, layer, w, 1);
  const int32_t b = axis == 1 ? snap_y_to_wire_grid(*hi, layer, w, -1) : snap_x_to_wire_grid(*hi, layer, w, -1);
  if (a > b) return false;
  *lo = a, *hi = b;
  return true;
}

int32_t wire_grid_pitch(int layer, int axis) {
  int32_t gx = -1, gy = -1;
  get_layer_wire_grid(layer, &gx, &gy, nullptr, nullptr);
  return axis == 1 ? gy : gx;
}

// Whether the coordinate along the axis (1 y, 2 x) lies on the via's grid
// (the global via grid without a via).
bool on_via_grid(int32_t v, int axis, const padstack_typ* via) {
  return (axis == 1 ? snap_y_to_via_grid(v, via, 0) : snap_x_to_via_grid(v, via, 0)) == v;
}

// The first probe with a direction beyond the parent's via probes.
probe_typ* directed_parent(const probe_typ* p) {
  probe_typ* q = parent(p);
  while (q && is_via(q)) q = parent(q);
  return q;
}

bool hidden_neighbour(const probe_typ* q) {
  if (q->vias != 0) return false;
  if (q->isSource() && q->bends < route_attempt.hide_level[0]) return true;
  if (q->isTarget() && q->bends < route_attempt.hide_level[1]) return true;
  return false;
}

}  // namespace

int rtrtk_obstacle_density(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int layer) {
  int32_t xlo = std::min(x1, x2), xhi = std::max(x1, x2), ylo = std::min(y1, y2), yhi = std::max(y1, y2);
  xlo = std::max(xlo, design_bounds.xlo), ylo = std::max(ylo, design_bounds.ylo);
  xhi = std::min(xhi, design_bounds.xhi), yhi = std::min(yhi, design_bounds.yhi);
  int count = 0;
  ZoneIndex* index = route_zone_index();
  if (xlo <= xhi && ylo <= yhi && index && index->built()) {
    ZoneSearch* z = zone_search_begin(xlo, ylo, xhi, yhi, layer, layer, 2, 0, false, index);
    for (shape_typ* s = z->next(); s; s = z->next()) {
      if (s->objKind() == OBJ_PENALTY) {
        count += 2;
        continue;
      }
      if (s->objKind() != OBJ_TERM || s->isFixedTermShape()) continue;
      const term_typ* t = s->term();
      if (!t || t->net() == router_current_net) continue;
      const int node = t->node();
      if (node == XYZ || node == VIA || node == AREA) continue;
      count += 8;
    }
    z->release();
  }
  if (!is_ic_mode()) count += static_cast<int>(2.0 * router_randomizer().next());
  return count;
}

void rtrtk_narrow_to_via(probe_typ* p, const probe_typ* via) {
  const int layer = layer_of(p);
  const int32_t width = layer_route(layer).wire_width;
  if (is_horizontal(p->dir())) {
    if (via->ylo <= p->ylo && p->yhi <= via->yhi) return;
    int32_t c = std::max(snap_y_to_wire_grid(via->ylo, layer, width, -1), p->ylo);
    int32_t d = std::min(snap_y_to_wire_grid(via->yhi, layer, width, 1), p->yhi);
    if (d < c) return;
    p->ylo = c, p->yhi = d;
  } else if (is_vertical(p->dir())) {
    if (via->xlo <= p->xlo && p->xhi <= via->xhi) return;
    int32_t c = std::max(snap_x_to_wire_grid(via->xlo, layer, width, -1), p->xlo);
    int32_t d = std::min(snap_x_to_wire_grid(via->xhi, layer, width, 1), p->xhi);
    if (d < c) return;
    p->xlo = c, p->xhi = d;
  } else {
    return;
  }
  rtrprb_refresh_base_point(p);
}

void rtrtk_narrow_to_via_neighbours(probe_typ* p) {
  if (probe_typ* q = parent(p); is_via(q)) rtrtk_narrow_to_via(p, q);
  probe_typ* c = chain_child(p);
  while (is_via(c)) {
    rtrtk_narrow_to_via(p, c);
    if (c->length > 0) return;
    c = chain_child(c);
  }
  if (c && dir_class(c->dir()) == dir_class(p->dir()) && !route_attempt.pair_routing) rtrtk_narrow_to_via(p, c);
}

int rtrtk_snap_range_to_via_grid(const padstack_typ* via, int32_t via_pitch, int32_t lo, int32_t hi, int32_t* lo_out,
                                 int32_t* hi_out, int axis) {
  if (via_pitch <= 0) return 0;
  const int32_t a = axis == 1 ? snap_y_to_via_grid(lo, via, 1) : snap_x_to_via_grid(lo, via, 1);
  const int32_t b = axis == 1 ? snap_y_to_via_grid(hi, via, -1) : snap_x_to_via_grid(hi, via, -1);
  if (a > b) return -1;
  *lo_out = a, *hi_out = b;
  return 1;
}

int rtrtk_via_blocks_track(const probe_typ* p, int layer, int axis, padstack_typ** pad) {
  const shape_typ* up = p->psource;
  probe_typ* v = nullptr;
  if (up && up->dir() == 0) {
    v = as_probe(const_cast<shape_typ*>(up));
  } else if (probe_typ* c = chain_child(p); c && c->dir() == 0) {
    v = c;
  }
  if (!v || !pad_of(v)) return 0;
  const padstack_typ* ps = pad_of(v);
  if (pad) *pad = pad_of(v);
  int32_t width = ps->xhi - ps->xlo, height = ps->yhi - ps->ylo;
  if (width <= 0 && height <= 0) {
    // A padstack not yet summarised: its extent from its shapes.
    for (const shape_typ* s = ps->shapes; s; s = s->next)
      width = std::max(width, s->xhi - s->xlo), height = std::max(height, s->yhi - s->ylo);
  }
  const int32_t k = scaled_clearance(layer), w = layer_route(layer).wire_width;
  if (axis == 1) return height + k + w >= (p->yhi - p->ylo) ? 1 : 0;
  return width + k + w >= (p->xhi - p->xlo) ? 1 : 0;
}

int32_t rtrtk_pick_track(probe_typ* p, int32_t lo, int32_t hi, int32_t d, int bias, int density, int layer, int axis,
                         int32_t* wire_pitch) {
  if (lo == hi) return lo;
  const int phase = route_attempt.phase;
  if (phase == 3) density = 0;
  const int32_t g = wire_grid_pitch(layer, axis);
  if (wire_pitch) *wire_pitch = g;
  if (g > 1 && !snap_inward(&lo, &hi, layer, axis)) lo = hi = (lo + hi) / 2;
  // The via beside the probe, whose grid the via-grid tracks follow.
  padstack_typ* via = nullptr;
  if (d > 0) {
    int32_t a, b;
    if (rtrtk_via_blocks_track(p, layer, axis, &via) && rtrtk_snap_range_to_via_grid(via, d, lo, hi, &a, &b, axis) == 1) {
      lo = a, hi = b;
      if (lo == hi) return lo;
    } else {
      d = 0;
    }
  }
  int32_t e = scaled_clearance(layer) + layer_route(layer).wire_width;
  if (g > 0 && e > 0) e = (e + g - 1) / g * g;
  if (e <= 0) return lo;
  const int32_t n = (hi - lo) / e + 1;
  const int32_t m = lo + e * (n / 2);
  if (n > 1) {
    if (bias == 0 && n > 3) {
      if (phase != 3 && e < d && on_via_grid(m, axis, via)) return m + e;
      return m;
    }
    int effective = phase;
    if (effective == 1) effective = is_ic_mode() ? -1 : 2;
    if (effective == 3) {
      if (!chain_child(p) || !parent(p)) {
        effective = -1;
      } else if (n > 3) {
        lo += e, hi -= e;
        effective = -1;
      } else if (!route_attempt.bus_mode) {
        if (g <= 1) return (lo + hi) / 2;
        effective = -1;
      } else {
        effective = 0;
      }
    }
    if (effective == 2) {
      if (n == 3 && bias == 0) return lo + e;
      if (n == 2 && bias == 0 && e < d && on_via_grid(lo, axis, via) != on_via_grid(hi, axis, via))
        return on_via_grid(lo, axis, via) ? hi : lo;
      if (n > 3) lo += e, hi -= e;
    } else if (effective == 0) {
      const layer_typ* l = layer_record(layer);
      const int dirn = l ? l->direction : 0;
      const bool crowded = (dirn == LAYER_HORIZONTAL && (density == 3 || density == 4)) ||
                           (dirn == LAYER_VERTICAL && (density == 1 || density == 2));
      if (n >= 3 && !crowded) return m;
    }
  }
  if (bias > 0) return hi;
  if (bias < 0) return lo;
  if (density > 0) return lo;
  if (density < 0) return hi;
  return m;
}

// A probe running along a pipeline takes the track between the rows' pins
// that the pipeline gives it, on the wire pitch counted from lo.
int32_t rtrtk_choose_track(probe_typ* p, int32_t lo, int32_t hi, int32_t via_pitch, int bias, int density, int layer,
                           int axis) {
  int32_t g = 0;
  const int32_t x = rtrtk_pick_track(p, lo, hi, via_pitch, bias, density, layer, axis, &g);
  if (!(p->sflags & probe_side::kPipe) || !p->jumped) return x;
  const pipeline_info* pipe = pipeline_of(p->jumped);
  // The track runs along the rows: a y for vertical rows (axis 1), an x
  // for horizontal ones.
  if (!pipe || pipe->rows.empty() || (pipe->rows.front()->direction == 1) != (axis == 1)) return x;
  return pipeline_track(*pipe, x, lo, hi, layer_route(layer).pitch);
}

namespace {

// A probe that took the place of a wire to be shoved aside runs on that
// wire's centre line: the push after drawing moves only a wire the new one
// lies on exactly, and a track on the old wire's edge would leave the two
// overlapping.
void move_onto_jumped_line(const probe_typ* p, bool horizontal, int32_t low, int32_t high, int32_t* t) {
  const shape_typ* j = p->jumped;
  if (!(p->pflags & probe_flags::kJumpAsideKind) || !j || j->objKind() != OBJ_WIRE || !j->isPath()) return;
  const int d = j->dir();
  if (horizontal ? (d != DIR_E && d != DIR_W) : (d != DIR_N && d != DIR_S)) return;
  const int32_t line = horizontal ? j->ypt : j->xpt;
  if (line >= low && line <= high) *t = line;
}

// One mirror of the track choice: horizontal (E or W probe, a y) when
// horizontal is set, else vertical (N or S probe, an x).
void track_straight(probe_typ* p, int32_t via_pitch, bool horizontal) {
  using namespace probe_flags;
  int32_t& low = horizontal ? p->ylo : p->xlo;
  int32_t& high = horizontal ? p->yhi : p->xhi;
  if (low == high) {
    (horizontal ? p->ypt : p->xpt) = low;
    return;
  }
  if (!is_straight(p->dir())) return;
  const int layer = layer_of(p);
  const int axis = horizontal ? 1 : 2;
  int32_t lo = low, hi = high;
  snap_inward(&lo, &hi, layer, axis);
  const int32_t p2 = 2 * layer_route(layer).pitch;
  const int32_t w = layer_limit_way(layer);
  // The neighbour directions that lean the track up (towards hi) or down.
  const int up_dir = horizontal ? 1 : 3, down_dir = horizontal ? 2 : 4;
  auto band = [&](const probe_typ* q, bool above) {
    if (horizontal)
      return above ? rtrtk_obstacle_density(q->xlo, hi, q->xhi, hi + p2, q->zlo)
                   : rtrtk_obstacle_density(q->xlo, lo - p2, q->xhi, lo, q->zlo);
    return above ? rtrtk_obstacle_density(hi, q->ylo, hi + p2, q->yhi, q->zlo)
                 : rtrtk_obstacle_density(lo - p2, q->ylo, lo, q->yhi, q->zlo);
  };
  int bias = 0, density = 0;
  if (probe_typ* q = directed_parent(p)) {
    if (q->dir() == up_dir) {
      bias = -(1 + layer_cost(q->zlo));
      density = band(q, true);
      if (hidden_neighbour(q)) bias = -100;
    } else if (q->dir() == down_dir) {
      bias = 1 + layer_cost(q->zlo);
      density = -band(q, false);
      if (hidden_neighbour(q)) bias = 100;
    }
  }
  probe_typ* c = chain_child(p);
  while (is_via(c)) {
    if (w >= 0) {
      const int32_t clo = horizontal ? c->ylo : c->xlo, chi = horizontal ? c->yhi : c->xhi;
      lo = std::min(hi, std::max(clo, lo));
      hi = std::max(lo, std::min(chi, hi));
    }
    c = chain_child(c);
  }
  if (c) {
    if (c->dir() == up_dir) {
      bias += 1 + layer_cost(c->zlo);
      density -= band(c, false);
    } else if (c->dir() == down_dir) {
      bias -= 1 + layer_cost(c->zlo);
      density += band(c, true);
    }
  }
  int32_t t;
  if (preferred_track.on) {
    const int32_t want = horizontal ? preferred_track.y : preferred_track.x;
    const long long dl = std::llabs(static_cast<long long>(want) - lo), dh = std::llabs(static_cast<long long>(want) - hi);
    t = dl < dh ? lo : hi;
  } else {
    t = rtrtk_choose_track(p, lo, hi, via_pitch, bias, density, layer, axis);
  }
  move_onto_jumped_line(p, horizontal, low, high, &t);
  if (p->kind() == TZOID) {
    // The ends across the track move along the 45-degree sides to the track.
    const uint32_t f = p->pflags;
    const bool fwd = horizontal ? p->dir() == 3 : p->dir() == 1;
    const bool back = !fwd;
    int32_t& far_lo = horizontal ? p->xlo : p->ylo;
    int32_t& far_hi = horizontal ? p->xhi : p->yhi;
    if (((f & TPLeadP45) && fwd) || ((f & TPBaseP45) && back)) far_hi = far_hi + t - high;
    if (((f & TPLeadN45) && fwd) || ((f & TPBaseN45) && back)) far_hi = far_hi + low - t;
    if (((f & TPLeadP45) && back) || ((f & TPBaseP45) && fwd)) far_lo = far_lo + t - low;
    if (((f & TPLeadN45) && back) || ((f & TPBaseN45) && fwd)) far_lo = far_lo + high - t;
  }
  (horizontal ? p->ypt : p->xpt) = t;
  low = high = t;
}

}  // namespace

void rtrtk_track_horizontal(probe_typ* p, int32_t via_pitch_y) { track_straight(p, via_pitch_y, true); }
void rtrtk_track_vertical(probe_typ* p, int32_t via_pitch_x) { track_straight(p, via_pitch_x, false); }
