// The target boxes: the reaching probe's copy is cut down to the part
// through which a wire can really enter the goal, and its base point is put
// where the path will end; and the bridge where the two wavefronts meet.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>

#include "checks/conflict_check.h"
#include "checks/object_conflicts.h"
#include "runtime/controls.h"
#include "database/layers.h"
#include "database/term.h"
#include "database/wire.h"
#include "route/control/route_costs.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/seeding.h"
#include "route/maze/skyline.h"
#include "route/maze/slant_geometry.h"
#include "route/maze/target_test.h"
#include "database/route_control.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "route/bus_power/stub_trim.h"

namespace {

using namespace probe_flags;

bool vertical(const probe_typ* p) { return p->dir() == DIR_N || p->dir() == DIR_S; }

int32_t half_width(int layer) { return std::max(layer_route(layer).half_width, 0); }
int32_t pitch(int layer) {
  const layer_route_fields& r = layer_route(layer);
  return r.pitch > 0 ? r.pitch : std::max(r.wire_width + r.clearance, 1);
}

// The terminal's point, or the pad's centre.
void pad_point(const shape_typ* pad, int32_t* x, int32_t* y) {
  if (pad->objKind() == OBJ_TERM && pad->p_object) {
    *x = pad->term()->x, *y = pad->term()->y;
    return;
  }
  *x = (pad->xlo >> 1) + ((pad->xhi + 1) >> 1);
  *y = (pad->ylo >> 1) + ((pad->yhi + 1) >> 1);
}

// The common rules: cut the bridge across its direction to the window,
// move the point's cross coordinate into the cut range and make it the
// base point.
int cut_and_centre(probe_typ* b, const shape_typ* target, int32_t x, int32_t y, const box_typ& w, int* hit) {
  if (probe_short_of_target(b, target)) {
    *hit = 1;
    return 1;
  }
  return rtrta_probe_target_box(b, x, y, w);
}

int32_t clamp_sum(int32_t a, long long b) {
  return static_cast<int32_t>(std::clamp<long long>(static_cast<long long>(a) + b, INT_MIN, INT_MAX));
}

// A wire of the pad's own net through the stub box along the side's axis at
// its centre line, as wide as the box across: whether it conflicts with the
// design.  The stub is owned by the pad's terminal, so that the pad itself
// and its net's wiring do not count.
bool stub_conflicts(const shape_typ* pad, const box_typ& stub, int side, int layer) {
  shape_typ path;
  const bool vertical_side = side <= 2;
  const int32_t cx = (stub.xlo >> 1) + ((stub.xhi + 1) >> 1), cy = (stub.ylo >> 1) + ((stub.yhi + 1) >> 1);
  const int32_t x1 = vertical_side ? cx : (side == 3 ? stub.xlo : stub.xhi);
  const int32_t x2 = vertical_side ? cx : (side == 3 ? stub.xhi : stub.xlo);
  const int32_t y1 = vertical_side ? (side == 1 ? stub.ylo : stub.yhi) : cy;
  const int32_t y2 = vertical_side ? (side == 1 ? stub.yhi : stub.ylo) : cy;
  const int32_t width = vertical_side ? stub.xhi - stub.xlo : stub.yhi - stub.ylo;
  init_shape_fields(&path, PATH, pad->p_object, pad->objKind(), side, x1, y1, x2, y2, width, stub.xlo, stub.ylo,
                    stub.xhi, stub.yhi, layer, layer);
  return object_has_conflict(&path);
}

void shrink(box_typ& b, int32_t by) { b.xlo += by, b.ylo += by, b.xhi -= by, b.yhi -= by; }

// Puts the bridge's point inside a pad that does not fill its box, and
// charges a crossing when the wire's last leg, from where the bridge enters
// the pad's box to that point, would come too close to something else.
void enter_pad_inside(const shape_typ* pad, probe_typ* b, int layer) {
  const bool v = vertical(b);
  const int32_t h = half_width(layer);
  int32_t x = b->xpt, y = b->ypt;
  point_on_pad_copper(pad, v, h, &x, &y);
  const int32_t c = v ? x : y, along = v ? y : x;
  int32_t near = 0;
  switch (b->dir()) {
    case DIR_N: near = std::clamp(pad->ylo, b->ylo, std::max(b->ylo, b->yhi)); break;
    case DIR_S: near = std::clamp(pad->yhi, b->ylo, std::max(b->ylo, b->yhi)); break;
    case DIR_E: near = std::clamp(pad->xlo, b->xlo, std::max(b->xlo, b->xhi)); break;
    default: near = std::clamp(pad->xhi, b->xlo, std::max(b->xlo, b->xhi)); break;
  }
  b->setXYpt(x, y);
  const auto* t = pad->objKind() == OBJ_TERM && pad->p_object ? pad->term() : nullptr;
  if (!t || near == along) return;
  wire_typ leg;
  leg.setNet(t->net());
  const int32_t width = layer_route(layer).wire_width;
  const bool blocked = v ? segment_has_conflict(c, near, c, along, width, layer, &leg)
                         : segment_has_conflict(near, c, along, c, width, layer, &leg);
  if (blocked) probe_add_cost(b, route_costs.crossing);
}

// The copper of a terminal's polygon shapes on a layer: their summed area
// (a triangle's half its box) and the box of them all.
struct pad_copper {
  const term_typ* term = nullptr;
  int layer = 0;
  double area = 0;
  box_typ box;
};

// A pad cut into many shapes (a large polygon pad: some thousand) is asked
// about at every shape a probe reaches, and each ask walked all its shapes.
// The sums are kept only while one search seeds or expands: no terminal
// changes then (input that would change the design is refused until the
// search ends), whereas outside a search shapes are stored into terminals
// directly, and the marking before the seeds rebuilds reduced pads.  The
// slot a terminal takes decides only what is kept, never a result: the
// shapes are summed in list order either way.
struct pad_copper_memo {
  int depth = 0;
  pad_copper kept[64];
};
pad_copper_memo copper_memo;

void sum_pad_copper(const term_typ* t, int layer, double* area, box_typ* box) {
  for (const shape_typ* s = t->shape; s; s = s->next) {
    if (!s->polygonShape() || s->shapeKind() == PATH || s->zlo > layer || s->zhi < layer) continue;
    const double a = static_cast<double>(s->xhi - s->xlo) * static_cast<double>(s->yhi - s->ylo);
    *area += s->shapeKind() == TRIANGLE ? a / 2 : a;
    box->unite(*s);
  }
}

const pad_copper& kept_pad_copper(const term_typ* t, int layer) {
  const uintptr_t slot = (reinterpret_cast<uintptr_t>(t) / alignof(term_typ)) ^ static_cast<uintptr_t>(layer);
  pad_copper& c = copper_memo.kept[slot % std::size(copper_memo.kept)];
  if (c.term == t && c.layer == layer) return c;
  c.term = t, c.layer = layer, c.area = 0;
  c.box = box_typ{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  sum_pad_copper(t, layer, &c.area, &c.box);
  return c;
}

}  // namespace

pad_copper_scope::pad_copper_scope() {
  if (copper_memo.depth++ == 0)
    for (pad_copper& c : copper_memo.kept) c.term = nullptr;
}

pad_copper_scope::~pad_copper_scope() {
  if (--copper_memo.depth == 0)
    for (pad_copper& c : copper_memo.kept) c.term = nullptr;
}

bool pad_fills_box(const shape_typ* pad) {
  if (pad->shapeKind() == PATH) return pad->dir() <= DIR_W;
  // Triangles and trapezoids keep their slanted edges and are entered
  // through them.
  if (pad->shapeKind() != RECTANGLE || !pad->polygonShape()) return true;
  // A piece of a polygon pad that covers most of the pad's box (a rounded
  // rectangle) still leads straight to the terminal's point over copper; a
  // turned pad covers half its box or little more.  The rectangles inside a
  // nearly round pad cover only about three quarters of its box, and taking
  // those for turned leads sends their wires to odd ends on their rims.
  const term_typ* t = pad->objKind() == OBJ_TERM && pad->p_object ? pad->term() : nullptr;
  if (!t) return false;
  box_typ box = *pad;
  double copper = 0;
  if (copper_memo.depth > 0) {
    const pad_copper& c = kept_pad_copper(t, pad->zlo);
    copper = c.area;
    box.unite(c.box);
  } else {
    sum_pad_copper(t, pad->zlo, &copper, &box);
  }
  return copper >= 0.7 * static_cast<double>(box.xhi - box.xlo) * static_cast<double>(box.yhi - box.ylo);
}

void point_on_pad_copper(const shape_typ* pad, bool vertical_leg, int32_t h, int32_t* x, int32_t* y) {
  int32_t& c = vertical_leg ? *x : *y;
  int32_t& along = vertical_leg ? *y : *x;
  // Held h inside [lo, hi], or its middle when that is narrower than 2h.
  const auto inside = [h](int32_t v, int32_t lo, int32_t hi) {
    if (static_cast<long long>(lo) + h > static_cast<long long>(hi) - h) return (lo >> 1) + ((hi + 1) >> 1);
    return std::clamp(v, lo + h, hi - h);
  };
  if (pad->shapeKind() != PATH) {
    c = inside(c, vertical_leg ? pad->xlo : pad->ylo, vertical_leg ? pad->xhi : pad->yhi);
    along = inside(along, vertical_leg ? pad->ylo : pad->xlo, vertical_leg ? pad->yhi : pad->xhi);
    return;
  }
  const long long a1 = vertical_leg ? pad->xpt : pad->ypt, b1 = vertical_leg ? pad->ypt : pad->xpt;
  const long long a2 = vertical_leg ? pad->xsize : pad->ysize, b2 = vertical_leg ? pad->ysize : pad->xsize;
  c = static_cast<int32_t>(std::clamp<long long>(c, std::min(a1, a2), std::max(a1, a2)));
  if (a1 == a2) {
    along = static_cast<int32_t>(b1);
    return;
  }
  // The centre line at c, rounded to the nearer unit.
  const long long num = (b2 - b1) * (c - a1), den = a2 - a1;
  const long long q = num / den, r = num % den;
  const long long round = 2 * std::llabs(r) >= std::llabs(den) ? ((num < 0) == (den < 0) ? 1 : -1) : 0;
  along = static_cast<int32_t>(b1 + q + round);
}

bool probe_short_of_target(const probe_typ* b, const shape_typ* t) {
  switch (b->dir()) {
    case DIR_N: return static_cast<long long>(b->yhi) < static_cast<long long>(t->ylo) - 1 && (b->sflags & 0x10u);
    case DIR_S: return static_cast<long long>(b->ylo) > static_cast<long long>(t->yhi) + 1 && (b->sflags & 0x20u);
    case DIR_E: return static_cast<long long>(b->xhi) < static_cast<long long>(t->xlo) - 1 && (b->sflags & 0x40u);
    case DIR_W: return static_cast<long long>(b->xlo) > static_cast<long long>(t->xhi) + 1 && (b->sflags & 0x80u);
    default: return false;
  }
}

int rtrta_probe_target_box(probe_typ* b, int32_t x, int32_t y, const box_typ& w) {
  if (b->kind() == SLNT) return rtrta_slant_target_box(b, x, y, w);
  const bool v = vertical(b);
  const int32_t lo = std::max(v ? b->xlo : b->ylo, v ? w.xlo : w.ylo);
  const int32_t hi = std::min(v ? b->xhi : b->yhi, v ? w.xhi : w.yhi);
  if (lo > hi) return 1;
  if (b->kind() == RECT) {
    if (v) b->setXRange(lo, hi);
    else b->setYRange(lo, hi);
  } else if (v) {
    rtrprb_set_probe_xlo(b, lo, nullptr);
    rtrprb_set_probe_xhi(b, hi, nullptr);
  } else {
    rtrprb_set_probe_ylo(b, lo, nullptr);
    rtrprb_set_probe_yhi(b, hi, nullptr);
  }
  if (b->dead()) return 1;
  int32_t& cross = v ? x : y;
  const int32_t moved = std::clamp(cross, lo, hi);
  if (std::abs(static_cast<long long>(moved) - cross) > 1) probe_add_cost(b, route_costs.off_center);
  cross = moved;
  b->setXYpt(x, y);
  return 0;
}

int rtrta_slant_target_box(probe_typ* b, int32_t x, int32_t y, const box_typ& w) {
  const bool positive = (b->pflags & SPP45Dir) != 0;
  const diagonal_extent e = probe_diagonal_extent(b);
  const int32_t slo = positive ? e.dlo : e.slo, shi = positive ? e.dhi : e.shi;
  const int32_t wlo = positive ? w.ylo - w.xhi : w.ylo + w.xlo, whi = positive ? w.yhi - w.xlo : w.yhi + w.xhi;
  const int32_t lo = std::max(slo, wlo), hi = std::min(shi, whi);
  if (lo > hi) return 1;
  const bool v = vertical(b);
  if (v ? (y < b->ylo || y > b->yhi) : (x < b->xlo || x > b->xhi)) return 1;
  const int32_t d = positive ? y - x : y + x;
  if (d < lo || d > hi) {
    const int32_t to = d < lo ? lo : hi;
    if (v) x = positive ? y - to : to - y;
    else y = positive ? to + x : to - x;
    probe_add_cost(b, route_costs.off_center);
  }
  b->setXYpt(x, y);
  if (trace_output_on && rtrslaErrProbGeom(b)) out_printf("## Error in pbridge geometry: rtrta_slant_target_box()\n");
  return 0;
}

int pad_side_blocked(const shape_typ* pad, int side, int dir, int32_t coordinate, int layer) {
  const int exit = get_ctrl_value("exit_pad_side");
  if (exit == 0 || route_attempt.phase == 0) return kDeadCost;
  const int32_t w = layer_route(layer).wire_width;
  box_typ stub = *pad;
  switch (side) {
    case 1: stub.ylo = pad->yhi, stub.yhi = clamp_sum(coordinate, w / 2); break;
    case 2: stub.ylo = clamp_sum(coordinate, -(w / 2)), stub.yhi = pad->ylo; break;
    case 3: stub.xlo = pad->xhi, stub.xhi = clamp_sum(coordinate, w / 2); break;
    default: stub.xlo = clamp_sum(coordinate, -(w / 2)), stub.xhi = pad->xlo; break;
  }
  const bool empty = side <= 2 ? stub.yhi <= stub.ylo : stub.xhi <= stub.xlo;
  if (empty) return 0;
  // One wire width at the end of the pad the probe comes from.
  switch (dir) {
    case DIR_N: stub.yhi = std::min(stub.yhi, clamp_sum(stub.ylo, w)); break;
    case DIR_S: stub.ylo = std::max(stub.ylo, clamp_sum(stub.yhi, -w)); break;
    case DIR_E: stub.xhi = std::min(stub.xhi, clamp_sum(stub.xlo, w)); break;
    case DIR_W: stub.xlo = std::max(stub.xlo, clamp_sum(stub.xhi, -w)); break;
    default: break;
  }
  return stub_conflicts(pad, stub, side, layer) ? route_costs.crossing : 0;
}

int rect_target_box(const shape_typ* pad, probe_typ* b, int* hit) {
  int32_t tx, ty;
  pad_point(pad, &tx, &ty);
  const int layer = b->zlo;
  const int32_t h = half_width(layer);
  const int phase = route_attempt.phase;
  const bool metal = pad->objKind() == OBJ_TERM && pad->p_object && pad->term()->node() == METAL;
  box_typ w;
  const bool fills = pad_fills_box(pad);
  const bool v = vertical(b);
  if (metal || phase == 2 || phase == 3) {
    w = *pad;
    shrink(w, h);
    if (fills) w.unite(tx, ty, tx, ty);
    w.xlo = std::min(w.xlo, w.xhi), w.ylo = std::min(w.ylo, w.yhi);
  } else if (phase == 1) {
    const int32_t p = pitch(layer);
    w = {tx - p, ty - p, tx + p, ty + p};
    w.intersect(*pad);
  } else {
    w = {tx - h, ty - h, tx + h, ty + h};
  }
  if (!fills) {
    // Across the bridge the wire can only end where the centre line runs,
    // or half a wire width inside the piece.
    int32_t& lo = v ? w.xlo : w.ylo;
    int32_t& hi = v ? w.xhi : w.yhi;
    int32_t a = v ? pad->xpt : pad->ypt, z = v ? pad->xsize : pad->ysize;
    if (pad->shapeKind() != PATH) {
      a = (v ? pad->xlo : pad->ylo), z = (v ? pad->xhi : pad->yhi);
      if (static_cast<long long>(a) + h <= static_cast<long long>(z) - h) a += h, z -= h;
      else a = z = (a >> 1) + ((z + 1) >> 1);
    }
    lo = std::max(lo, std::min(a, z)), hi = std::min(hi, std::max(a, z));
    if (lo > hi) return 1;
  }
  const int32_t blo = v ? b->xlo : b->ylo, bhi = v ? b->xhi : b->yhi;
  if (blo > (v ? w.xhi : w.yhi) || bhi < (v ? w.xlo : w.ylo)) {
    const int32_t plo = v ? pad->xlo : pad->ylo, phi = v ? pad->xhi : pad->yhi;
    *hit = blo <= static_cast<long long>(phi) + h && bhi >= static_cast<long long>(plo) - h ? 1 : 0;
    return 1;
  }
  // Side exits: a window end beyond the point needs the side exit there.
  const int high_side = v ? 3 : 1, low_side = v ? 4 : 2;
  int32_t& wlo = v ? w.xlo : w.ylo;
  int32_t& whi = v ? w.xhi : w.yhi;
  const int32_t t = v ? tx : ty;
  if (whi > t) {
    if (pad_side_blocked(pad, high_side, b->dir(), whi, layer)) whi = std::max(wlo, t);
  } else if (pad_side_blocked(pad, low_side, b->dir(), whi, layer)) {
    probe_add_cost(b, std::min(route_costs.crossing, 100));
  }
  if (wlo < t) {
    if (pad_side_blocked(pad, low_side, b->dir(), wlo, layer)) wlo = std::min(whi, t);
  } else if (pad_side_blocked(pad, high_side, b->dir(), wlo, layer)) {
    probe_add_cost(b, std::min(route_costs.crossing, 100));
  }
  if (wlo > whi) {
    *hit = 1;
    return 1;
  }
  if (cut_and_centre(b, pad, tx, ty, w, hit)) return 1;
  if (!fills) enter_pad_inside(pad, b, layer);
  return 0;
}

int polygon_target_box(const shape_typ* pad, probe_typ* b, int* hit) {
  const int layer = b->zlo;
  const int32_t h = half_width(layer);
  const bool v = vertical(b);
  // What a wire launched from the pad back along the probe would cover: the
  // pad held half a wire width inside its ends across the probe.
  box_typ w = *pad;
  int32_t& wlo = v ? w.xlo : w.ylo;
  int32_t& whi = v ? w.xhi : w.yhi;
  if (static_cast<long long>(wlo) + h <= static_cast<long long>(whi) - h) {
    wlo += h;
    whi -= h;
  } else {
    wlo = whi = (wlo >> 1) + ((whi + 1) >> 1);
  }
  int32_t x = b->xpt, y = b->ypt;
  const term_typ* t = pad->objKind() == OBJ_TERM && pad->p_object ? pad->term() : nullptr;
  if (t && (t->node() == VIA || t->node() == XYZ)) {
    x = t->x, y = t->y;
  } else {
    x = std::clamp(x, w.xlo, std::max(w.xlo, w.xhi));
    y = std::clamp(y, w.ylo, std::max(w.ylo, w.yhi));
  }
  const int32_t blo = v ? b->xlo : b->ylo, bhi = v ? b->xhi : b->yhi;
  if (bhi < wlo || blo > whi) {
    // The nearer end of the probe, when it still lies on the pad grown by
    // half a wire width, leaving the pad through its side there.
    const bool below = bhi < wlo;
    const int32_t end = below ? bhi : blo;
    const int32_t plo = v ? pad->xlo : pad->ylo, phi = v ? pad->xhi : pad->yhi;
    if (end < static_cast<long long>(plo) - h || end > static_cast<long long>(phi) + h) return 1;
    const int side = v ? (below ? 4 : 3) : (below ? 2 : 1);
    if (pad_side_blocked(pad, side, b->dir(), end, layer)) probe_add_cost(b, std::min(route_costs.crossing, 100));
    probe_add_cost(b, route_costs.off_center);
    wlo = whi = end;
    (v ? x : y) = end;
  }
  return cut_and_centre(b, pad, x, y, w, hit);
}

int path_target_box(const shape_typ* pad, probe_typ* b, int* hit) {
  const int d = pad->dir();
  if (d > DIR_W) return 1;
  const int32_t cx = (pad->xlo >> 1) + ((pad->xhi + 1) >> 1), cy = (pad->ylo >> 1) + ((pad->yhi + 1) >> 1);
  int32_t tx, ty;
  pad_point(pad, &tx, &ty);
  if (tx != cx || ty != cy) probe_add_cost(b, route_costs.off_center);
  box_typ w = *pad;
  const int layer = b->zlo;
  if (vertical(b)) {
    if (pad_side_blocked(pad, 3, b->dir(), w.xhi, layer)) w.xhi = cx;
    if (pad_side_blocked(pad, 4, b->dir(), w.xlo, layer)) w.xlo = cx;
  } else {
    if (pad_side_blocked(pad, 1, b->dir(), w.yhi, layer)) w.yhi = cy;
    if (pad_side_blocked(pad, 2, b->dir(), w.ylo, layer)) w.ylo = cy;
  }
  return cut_and_centre(b, pad, cx, cy, w, hit);
}

int circle_target_box(const shape_typ* pad, probe_typ* b, bool bare, int* hit) {
  const int32_t cx = (pad->xlo >> 1) + ((pad->xhi + 1) >> 1), cy = (pad->ylo >> 1) + ((pad->yhi + 1) >> 1);
  const int layer = b->zlo;
  const int32_t h = bare ? 0 : half_width(layer);
  box_typ w;
  if (route_attempt.phase == 1) {
    const int32_t p = pitch(layer);
    w = {cx - p, cy - p, cx + p, cy + p};
    w.intersect(*pad);
  } else {
    w = {cx - h, cy - h, cx + h, cy + h};
    if (route_attempt.phase == 2) {
      box_typ inner = *pad;
      shrink(inner, h);
      if (inner.xlo <= inner.xhi && inner.ylo <= inner.yhi) w.unite(inner);
    }
  }
  return cut_and_centre(b, pad, cx, cy, w, hit);
}

namespace {

struct pad_corner {
  int32_t x, y;
};

// A slanted pad's corners, lower-left, lower-right, upper-right and
// upper-left, in a frame turned so that the probe runs north.
struct turned_pad {
  pad_corner c[4];
};

// Turns a point so that direction dir becomes north, and back.
pad_corner turn(pad_corner p, int dir) {
  switch (dir) {
    case DIR_S: return {-p.x, -p.y};
    case DIR_E: return {-p.y, p.x};
    case DIR_W: return {p.y, -p.x};
    default: return p;
  }
}
pad_corner turn_back(pad_corner p, int dir) {
  switch (dir) {
    case DIR_S: return {-p.x, -p.y};
    case DIR_E: return {p.y, -p.x};
    case DIR_W: return {-p.y, p.x};
    default: return p;
  }
}

box_typ turn_back(const box_typ& b, int dir) {
  const pad_corner a = turn_back({b.xlo, b.ylo}, dir), c = turn_back({b.xhi, b.yhi}, dir);
  return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

// The slanted-side flags of an outline: 1 and 2 north, 4 and 8 south, 0x10
// and 0x20 east, 0x40 and 0x80 west, the first of each pair for slope +1.
int outline_flags(const pad_corner c[4]) {
  const auto lean = [](long long d, int plus, int minus) { return d > 0 ? plus : (d < 0 ? minus : 0); };
  return lean(static_cast<long long>(c[2].y) - c[3].y, 0x01, 0x02) | lean(static_cast<long long>(c[1].y) - c[0].y, 0x04, 0x08) |
         lean(static_cast<long long>(c[2].x) - c[1].x, 0x10, 0x20) | lean(static_cast<long long>(c[3].x) - c[0].x, 0x40, 0x80);
}

// The y of the 45-degree (or level) edge a-b at x.
long long edge_y(pad_corner a, pad_corner b, long long x) {
  if (a.x == b.x) return std::max(a.y, b.y);
  const long long slope = (b.y > a.y) == (b.x > a.x) ? 1 : -1;
  return a.y == b.y ? a.y : a.y + slope * (x - a.x);
}

struct entry_window {
  box_typ box;
  long long score = -1;
  bool direct = false;
};

long long score_of(const box_typ& w, const box_typ& pad) {
  box_typ c = w;
  c.intersect(pad);
  return std::min(static_cast<long long>(c.xhi) - c.xlo, static_cast<long long>(c.yhi) - c.ylo);
}

// A straight probe going north (in the turned frame) with its x range
// [blo, bhi] and its top bhy: the facing bottom side when it is level,
// else the better of the slanted bottom and the sides leaning outward.
entry_window straight_entry(const pad_corner c[4], int32_t blo, int32_t bhi, int32_t bhy, int32_t h) {
  const int flags = outline_flags(c);
  const pad_corner ll = c[0], lr = c[1], ur = c[2], ul = c[3];
  const box_typ pad{std::min(ll.x, ul.x), std::min(ll.y, lr.y), std::max(lr.x, ur.x), std::max(ul.y, ur.y)};
  const long long top = pad.yhi;
  if (!(flags & 0x0c)) {
    // Level bottom: held half a wire inside an end whose side leans in,
    // and kept under that side where it passes over the window's end.
    long long xl = std::max(blo, ll.x), xr = std::min(bhi, lr.x), yh = std::min<long long>(top, bhy);
    if (flags & 0x40) xl = std::max<long long>(xl, static_cast<long long>(ll.x) + h);
    if (flags & 0x20) xr = std::min<long long>(xr, static_cast<long long>(lr.x) - h);
    if (flags & 0x40) yh = std::min(yh, edge_y(ll, ul, xl));
    if (flags & 0x20) yh = std::min(yh, edge_y(lr, ur, xr));
    entry_window e;
    e.direct = true;
    e.box = {static_cast<int32_t>(std::clamp<long long>(xl, INT_MIN, INT_MAX)), ll.y,
             static_cast<int32_t>(std::clamp<long long>(xr, INT_MIN, INT_MAX)),
             static_cast<int32_t>(std::clamp<long long>(yh, INT_MIN, INT_MAX))};
    e.score = xl > xr || yh < ll.y ? -1 : score_of(e.box, pad);
    if (e.score >= 0) return e;
  }
  entry_window best;
  const auto consider = [&](long long xl, long long yl, long long xr, long long yh) {
    if (xl > xr || yl > yh) return;
    entry_window e;
    e.box = {static_cast<int32_t>(xl), static_cast<int32_t>(yl), static_cast<int32_t>(xr), static_cast<int32_t>(yh)};
    e.score = score_of(e.box, pad);
    if (e.score > best.score) best = e;
  };
  if (flags & 0x0c)
    consider(std::max(blo, ll.x), std::max(ll.y, lr.y), std::min(bhi, lr.x), std::min<long long>(std::min(ul.y, ur.y), bhy));
  if (flags & 0x10) {
    const long long xr = std::min<long long>(bhi, static_cast<long long>(ur.x) - h);
    consider(std::max(blo, lr.x), edge_y(lr, ur, xr), xr, std::min(ur.y, bhy));
  }
  if (flags & 0x80) {
    const long long xl = std::max<long long>(blo, static_cast<long long>(ul.x) + h);
    consider(xl, edge_y(ll, ul, xl), std::min(bhi, ll.x), std::min(ul.y, bhy));
  }
  return best;
}

// A slant meeting the pad: of the two sides that face it (those parallel to
// its slanted sides left out), a side at 45 degrees is entered squarely.
// The window is a square into the pad from the middle of the part of the
// side that the slant covers, half as wide as that part.
entry_window slant_entry(const probe_typ* b, const pad_corner c[4], int flags) {
  const bool positive = (b->pflags & SPP45Dir) != 0;
  const int diag = slant_direction(b);
  struct side {
    int a, b, parallel, slants;
  };
  // Corners of each side, the flag that makes it parallel to the slant and
  // the flags that make it slanted.
  const side south{0, 1, 0, 0x0c}, north{3, 2, 0, 0x03}, east{1, 2, 0, 0x30}, west{0, 3, 0, 0xc0};
  side first, second;
  switch (diag) {
    case DIR_NE: first = south, first.parallel = 0x04, second = west, second.parallel = 0x40; break;
    case DIR_SW: first = east, first.parallel = 0x10, second = north, second.parallel = 0x01; break;
    case DIR_NW: first = south, first.parallel = 0x08, second = east, second.parallel = 0x20; break;
    case DIR_SE: first = north, first.parallel = 0x02, second = west, second.parallel = 0x80; break;
    default: return {};
  }
  const box_typ pad{std::min(c[0].x, c[3].x), std::min(c[0].y, c[1].y), std::max(c[1].x, c[2].x),
                    std::max(c[3].y, c[2].y)};
  const diagonal_extent ext = probe_diagonal_extent(b);
  const long long slo = positive ? ext.dlo : ext.slo, shi = positive ? ext.dhi : ext.shi;
  const auto coord = [&](pad_corner p) { return positive ? static_cast<long long>(p.y) - p.x : static_cast<long long>(p.y) + p.x; };
  const auto window = [&](const side& s) {
    entry_window e;
    if (flags & s.parallel) return e;
    const pad_corner a = c[s.a], z = c[s.b];
    const long long lo = std::max(slo, std::min(coord(a), coord(z))), hi = std::min(shi, std::max(coord(a), coord(z)));
    if (lo > hi) return e;
    const long long mid = lo + (hi - lo) / 2, half = (hi - lo) / 2;
    // The point of the side at the middle: along a level or upright side one
    // coordinate is fixed, along a slanted one both move with the diagonal.
    long long px, py;
    if (a.y == z.y) py = a.y, px = positive ? py - mid : mid - py;
    else if (a.x == z.x) px = a.x, py = positive ? mid + px : mid - px;
    else {
      // Square to the slant: the side runs along the other diagonal.
      const long long other = positive ? static_cast<long long>(a.y) + a.x : static_cast<long long>(a.y) - a.x;
      px = positive ? (other - mid) / 2 : (mid - other) / 2;
      py = positive ? mid + px : mid - px;
    }
    const bool east_going = diag == DIR_NE || diag == DIR_SE, north_going = diag == DIR_NE || diag == DIR_NW;
    long long xl = east_going ? px : px - half, xr = east_going ? px + half : px;
    long long yl = north_going ? py : py - half, yh = north_going ? py + half : py;
    switch (b->dir()) {
      case DIR_N: yh = std::min<long long>(yh, b->yhi); break;
      case DIR_S: yl = std::max<long long>(yl, b->ylo); break;
      case DIR_E: xr = std::min<long long>(xr, b->xhi); break;
      default: xl = std::max<long long>(xl, b->xlo); break;
    }
    if (xl > xr || yl > yh) return e;
    e.box = {static_cast<int32_t>(xl), static_cast<int32_t>(yl), static_cast<int32_t>(xr), static_cast<int32_t>(yh)};
    e.score = score_of(e.box, pad);
    e.direct = (flags & s.slants) != 0;
    return e;
  };
  entry_window chosen = window(first);
  const entry_window other = window(second);
  if (other.score >= 0 && (chosen.score < 0 || (other.direct && !chosen.direct) ||
                           (other.direct == chosen.direct && other.score > chosen.score)))
    chosen = other;
  return chosen;
}

}  // namespace

int slanted_pad_target_box(const shape_typ* pad, probe_typ* b, int* hit) {
  slanted_outline o;
  const int flags = rtrrt_tz_shrink_bdy(pad, o);
  // An outline that cannot be squared to 45 degrees is entered by its box.
  if (flags == 0) return rect_target_box(pad, b, hit);
  pad_corner c[4];
  for (int i = 0; i < 4; ++i) c[i] = {o.xs[i], o.ys[i]};
  entry_window e;
  if (b->kind() == SLNT) {
    e = slant_entry(b, c, flags);
  } else {
    const int d = b->dir();
    if (d < DIR_N || d > DIR_W) return 1;
    // In the turned frame the corners are sorted again: the side that was
    // on the left of a probe going east is at the bottom after the turn.
    static constexpr int kFrom[5][4] = {{0, 1, 2, 3}, {0, 1, 2, 3}, {2, 3, 0, 1}, {3, 0, 1, 2}, {1, 2, 3, 0}};
    pad_corner t[4];
    for (int i = 0; i < 4; ++i) t[i] = turn(c[kFrom[d][i]], d);
    const pad_corner lo = turn({b->xlo, b->ylo}, d), hi = turn({b->xhi, b->yhi}, d);
    e = straight_entry(t, std::min(lo.x, hi.x), std::max(lo.x, hi.x), std::max(lo.y, hi.y), half_width(b->zlo));
    if (e.score >= 0) e.box = turn_back(e.box, d);
  }
  if (e.score < 0) return 1;
  int32_t tx, ty;
  pad_point(pad, &tx, &ty);
  tx = std::clamp(tx, e.box.xlo, e.box.xhi);
  ty = std::clamp(ty, e.box.ylo, e.box.yhi);
  if (rtrta_probe_target_box(b, tx, ty, e.box)) return 1;
  if (!e.direct) {
    if (b->psource && is_probe(b->psource)) return 1;
    probe_add_cost(b, std::max(route_costs.off_center, 20));
  }
  return 0;
}

int tee_on_wire(const shape_typ* ws, probe_typ* b) {
  const int d = ws->dir();
  if (d < DIR_N || d > DIR_NW) return 1;
  const bool diagonal = d >= DIR_NE;
  if (diagonal && b->kind() == SLNT) {
    const bool wire_positive = d == DIR_NE || d == DIR_SW;
    if (((b->pflags & SPP45Dir) != 0) == wire_positive) return 1;
  }
  // The wire's centre line, trimmed clear of the pads of its ends.
  box_typ ext{std::min(ws->xpt, ws->xsize), std::min(ws->ypt, ws->ysize), std::max(ws->xpt, ws->xsize),
              std::max(ws->ypt, ws->ysize)};
  if (!diagonal && ws->objKind() == OBJ_WIRE && ws->p_object) {
    const wire_typ* w = ws->wire();
    for (const term_typ* t : {w->from, w->to})
      if (t && rtrrt_clear_of_owner(t, ext, b->zlo, d)) return 1;
  }
  // The wire belongs to the goal's side: the other side's than the probe's.
  const int layer = b->zlo;
  if (stub_trim(b->isSource() ? kTargetSideCode : kSourceSideCode, layer, b, &ext.xlo, &ext.ylo, &ext.xhi, &ext.yhi))
    return 1;
  const shape_typ* src = b->psource;
  int32_t px = src ? src->xpt : b->xpt, py = src ? src->ypt : b->ypt;
  if (src && is_probe(src)) px = static_cast<const probe_typ*>(src)->xpt, py = static_cast<const probe_typ*>(src)->ypt;
  int32_t tx, ty;
  if (diagonal) {
    const bool positive = d == DIR_NE || d == DIR_SW;
    const long long a = positive ? static_cast<long long>(ws->ypt) - ws->xpt : static_cast<long long>(ws->ypt) + ws->xpt;
    auto y_at = [&](long long x) { return positive ? a + x : a - x; };
    // The x extent moves inward onto the wire grid; the y ends follow.
    ext.xlo = snap_x_to_wire_grid(ext.xlo, layer, 0, 1);
    ext.xhi = snap_x_to_wire_grid(ext.xhi, layer, 0, -1);
    if (ext.xlo > ext.xhi) return 1;
    for (const int32_t x : {ext.xlo, ext.xhi}) {
      const long long y = y_at(x);
      if (y < INT_MIN || y > INT_MAX) return 1;
      if (snap_y_to_wire_grid(static_cast<int32_t>(y), layer, 0, -1) != y) probe_add_cost(b, route_costs.off_grid);
    }
    long long x = positive ? (static_cast<long long>(px) + py - a) / 2 : (static_cast<long long>(px) - py + a) / 2;
    x = std::clamp<long long>(x, ext.xlo, ext.xhi);
    // The nearer grid line within the extent.
    const int32_t down = snap_x_to_wire_grid(static_cast<int32_t>(x), layer, 0, -1);
    const int32_t up = snap_x_to_wire_grid(static_cast<int32_t>(x), layer, 0, 1);
    if (down >= ext.xlo && (x - down <= up - x || up > ext.xhi)) x = down;
    else if (up <= ext.xhi) x = up;
    const long long y = y_at(x);
    if (y < INT_MIN || y > INT_MAX) return 1;
    tx = static_cast<int32_t>(x);
    ty = static_cast<int32_t>(y);
  } else {
    // The extent snapped inward onto the grid along the wire.
    if (dir_class(d) == 2) {
      ext.xlo = snap_x_to_wire_grid(ext.xlo, layer, 0, 1);
      ext.xhi = snap_x_to_wire_grid(ext.xhi, layer, 0, -1);
    } else {
      ext.ylo = snap_y_to_wire_grid(ext.ylo, layer, 0, 1);
      ext.yhi = snap_y_to_wire_grid(ext.yhi, layer, 0, -1);
    }
    if (ext.xlo > ext.xhi || ext.ylo > ext.yhi) return 1;
    tx = std::clamp(px, ext.xlo, ext.xhi);
    ty = std::clamp(py, ext.ylo, ext.yhi);
  }
  switch (b->dir()) {
    case DIR_N:
      if (ws->yhi < b->ylo) return 1;
      break;
    case DIR_S:
      if (ws->ylo > b->yhi) return 1;
      break;
    case DIR_E:
      if (ws->xhi < b->xlo) return 1;
      break;
    case DIR_W:
      if (ws->xlo > b->xhi) return 1;
      break;
    default: break;
  }
  probe_add_cost(b, route_costs.tjoint_wire);
  if (b->kind() != SLNT) {
    // The single line through the tee point across the bridge's direction.
    if (vertical(b)) {
      const int32_t x = std::clamp(tx, b->xlo, b->xhi);
      if (diagonal) ty += (d == DIR_NE || d == DIR_SW) ? x - tx : tx - x;
      else if (x != tx && dir_class(d) == 1) return 1;
      tx = x;
      if (b->kind() == RECT) b->setXRange(tx, tx);
    } else {
      const int32_t y = std::clamp(ty, b->ylo, b->yhi);
      if (diagonal) tx += (d == DIR_NE || d == DIR_SW) ? y - ty : ty - y;
      else if (y != ty && dir_class(d) == 2) return 1;
      ty = y;
      if (b->kind() == RECT) b->setYRange(ty, ty);
    }
  }
  // Pulled into the bridge's range, the point can leave the wire's centre
  // line (past a corner, or past the trim at a pad): a wire ending there
  // would stop beside the wire instead of on it.
  if (tx < ext.xlo || tx > ext.xhi || ty < ext.ylo || ty > ext.yhi) return 1;
  if (probe_short_of_target(b, ws)) return 1;
  b->setXYpt(tx, ty);
  return 0;
}

int32_t wrong_way_run(const probe_typ* p, int layer_direction) {
  long long run = 0;
  for (const probe_typ* q = p; q && q->dir() != DIR_NONE; q = q->parentProbe()) {
    const probe_typ* up = q->parentProbe();
    if (!up || up->dir() == DIR_NONE) break;
    run += layer_direction == LAYER_HORIZONTAL ? std::llabs(static_cast<long long>(q->ypt) - up->ypt)
                                               : std::llabs(static_cast<long long>(q->xpt) - up->xpt);
  }
  return static_cast<int32_t>(std::min<long long>(run, INT_MAX));
}

void trim_slant_meeting(const probe_typ* slant, probe_typ* p) {
  const int32_t s = pitch(p->zlo);
  const int ds = slant->dir();
  const bool same_class = dir_class(ds) == dir_class(p->dir());
  const bool positive = (slant->pflags & SPP45Dir) != 0;
  box_typ want = *p;
  if (same_class) {
    const int32_t w = slant->xhi - slant->xlo, h = slant->yhi - slant->ylo;
    if (ds == DIR_N || ds == DIR_S) {
      const int32_t m = (w - h) >> 1;
      if ((ds == DIR_N) == positive) want.xlo = std::max(want.xlo, slant->xlo + m + s);
      else want.xhi = std::min(want.xhi, slant->xhi - m - s);
    } else {
      const int32_t m = (h - w) >> 1;
      if ((ds == DIR_E) == positive) want.ylo = std::max(want.ylo, slant->ylo + m + s);
      else want.yhi = std::min(want.yhi, slant->yhi - m - s);
    }
  } else {
    switch (ds) {
      case DIR_N: want.ylo = std::max(want.ylo, slant->ylo + s); break;
      case DIR_S: want.yhi = std::min(want.yhi, slant->yhi - s); break;
      case DIR_E: want.xlo = std::max(want.xlo, slant->xlo + s); break;
      default: want.xhi = std::min(want.xhi, slant->xhi - s); break;
    }
  }
  if (want.xlo > want.xhi || want.ylo > want.yhi) {
    probe_add_cost(p, std::min(std::max(route_costs.crossing, route_costs.wire_to_via_clearance), 20));
    return;
  }
  p->set(want.xlo, want.ylo, want.xhi, want.yhi);
}

void farthest_corner(probe_typ* p) {
  probe_point c[4];
  probe_corners(p, c);
  long long best = -1;
  int32_t bx = p->xpt, by = p->ypt;
  for (const probe_point& q : c) {
    const long long d = std::llabs(static_cast<long long>(q.x) - p->xpt) + std::llabs(static_cast<long long>(q.y) - p->ypt);
    if (d > best) best = d, bx = q.x, by = q.y;
  }
  p->setXYpt(bx, by);
}

probe_typ* wedge_partner(probe_typ* w, probe_typ* list) {
  const int32_t width = w->xhi - w->xlo, height = w->yhi - w->ylo;
  const uint32_t bits = w->pflags & 3u;
  const bool one = bits & 1u, two = bits & 2u;
  int32_t xlo = w->xlo, ylo = w->ylo, xhi = w->xhi, yhi = w->yhi;
  switch (w->dir()) {
    case DIR_N:
      if (one) xhi -= height;
      if (two) xlo += height;
      break;
    case DIR_S:
      if (one) xlo += height;
      if (two) xhi -= height;
      break;
    case DIR_E:
      if (one) yhi -= width;
      if (two) ylo += width;
      break;
    case DIR_W:
      if (one) ylo += width;
      if (two) yhi -= width;
      break;
    default: break;
  }
  w->set(xlo, ylo, xhi, yhi);
  w->setKind(RECT);
  w->pflags &= ~kSlantBits;
  for (probe_typ* p = list; p; p = p->nextProbe()) {
    if (p == w || p->kind() != WEDGE) continue;
    const bool x_overlap = p->xlo <= w->xhi && w->xlo <= p->xhi;
    const bool y_overlap = p->ylo <= w->yhi && w->ylo <= p->yhi;
    switch (w->dir()) {
      case DIR_E:
        if (static_cast<long long>(p->xlo) == static_cast<long long>(w->xhi) + 1 && y_overlap) return p;
        break;
      case DIR_W:
        if (static_cast<long long>(p->xhi) == static_cast<long long>(w->xlo) - 1 && y_overlap) return p;
        break;
      case DIR_N:
        if (static_cast<long long>(p->ylo) == static_cast<long long>(w->yhi) + 1 && x_overlap) return p;
        break;
      case DIR_S:
        if (static_cast<long long>(p->yhi) == static_cast<long long>(w->ylo) - 1 && x_overlap) return p;
        break;
      default: break;
    }
  }
  return nullptr;
}

int rtrta_bridge(probe_typ* t, probe_typ* other, probe_typ* b, probe_typ* reaching) {
  (void)reaching;
  const int limit = route_costs.cost_limit;
  const long long sum = static_cast<long long>(b->cost) + other->cost;
  if (sum > limit) return 1;
  const int32_t lv = current_wire_limits.limit_vias, lb = current_wire_limits.limit_bends;
  if (lv >= 0 && lv < b->vias + t->vias) return 1;
  if (lb >= 0 && lb < b->bends + t->bends + (dir_class(b->dir()) != dir_class(t->dir()) ? 1 : 0)) return 1;
  const layer_typ* rec = layer_record(b->zlo);
  const int ld = rec ? rec->direction : 0;
  int32_t way = layer_route(b->zlo).limit_way;
  if (way == -1) way = current_wire_limits.limit_way;
  if (way >= 0 && (ld == LAYER_HORIZONTAL || ld == LAYER_VERTICAL)) {
    long long run = ld == LAYER_HORIZONTAL ? std::llabs(static_cast<long long>(b->ypt) - t->ypt)
                                           : std::llabs(static_cast<long long>(b->xpt) - t->xpt);
    if (run > way) return 1;
    run += wrong_way_run(b, ld);
    if (run > way) return 1;
    run += wrong_way_run(t, ld);
    if (run > way) return 1;
  }
  b->length = static_cast<int32_t>(std::min<long long>(static_cast<long long>(b->length) + t->length, INT_MAX));
  // The meeting is where the two probes overlap.
  box_typ m = *b;
  m.intersect(*t);
  if (m.xlo > m.xhi || m.ylo > m.yhi) return 1;
  if (b->kind() == RECT) b->set(m.xlo, m.ylo, m.xhi, m.yhi);
  else rtrprb_clip_to_box(b, m);
  if (b->dead()) return 1;
  b->cost = static_cast<int16_t>(std::min<long long>(sum, kDeadCost));
  if (t->kind() == SLNT && !t->parentProbe() && b->kind() != SLNT) trim_slant_meeting(t, b);
  if ((b->kind() == SLNT) != (t->kind() == SLNT)) {
    const probe_typ* slant = b->kind() == SLNT ? b : t;
    const probe_typ* straight = b->kind() == SLNT ? t : b;
    const int sd = slant_direction(slant), od = straight->dir();
    const bool turn = (od == DIR_N && (sd == DIR_NE || sd == DIR_NW)) || (od == DIR_S && (sd == DIR_SW || sd == DIR_SE)) ||
                      (od == DIR_E && (sd == DIR_NE || sd == DIR_SE)) || (od == DIR_W && (sd == DIR_SW || sd == DIR_NW));
    if (turn) probe_add_cost(b, std::min(std::max(route_costs.crossing, route_costs.wire_to_via_clearance), 20));
  }
  int32_t gx, gy, ox, oy;
  get_layer_wire_grid(b->zlo, &gx, &gy, &ox, &oy);
  if ((gx > 1 || gy > 1) && rtrprb_snap_to_wire_grid(b, b->zlo)) {
    probe_add_cost(b, route_costs.off_grid);
    if (b->cost > limit) return 1;
  }
  rtrprb_refresh_base_point(b);
  if (dir_class(b->dir()) != dir_class(t->dir())) probe_add_cost(b, route_costs.bend);
  if (log_level >= 3) rtrprb_print_probe(" Bridge ", b);
  return 0;
}
