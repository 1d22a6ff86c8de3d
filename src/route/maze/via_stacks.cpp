// Via stacks: where the found path changes several layers at one place,
// the vias either share one point (placed by the neighbours' tracks) or,
// when they must keep a spacing, are staired, spiralled or staggered by the
// layers' pattern rules, or placed around the reference point by search;
// consecutive vias are then joined by short wire segments.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "database/check_settings.h"
#include "database/layers.h"
#include "database/library.h"
#include "geometry/shape.h"
#include "database/term.h"
#include "rules/via_grid.h"
#include "route/fanout/via_launch.h"
#include "route/fanout/via_table.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/track_assignment.h"
#include "route/maze/track_internal.h"
#include "rules/layer_rules.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

using namespace track;

// With 0, and without the rule flag read by stack_via_flag, assign_stagger tries neither a shared
// point nor a pattern, and the stack goes straight to the search.
int via_stagger_switch = 1;

namespace {

constexpr uint32_t kPointFixed = 0x10000;
constexpr int kMaxStack = 256;

struct point2 {
  int32_t x = 0, y = 0;
};

// Until this call the box is the range of places the via may take; afterwards it is the chosen
// point alone. Tests against the range must therefore come first.
void collapse(probe_typ* v, int32_t x, int32_t y) {
  v->set(x, y, x, y);
  v->setXYpt(x, y);
}

point2 point_of(const probe_typ* v) { return {v->xpt, v->ypt}; }

bool stack_via_flag() {
  return pcb_design_rule && (pcb_design_rule->rule_flags & rule_flag_bits::kStackViaMask) != 0;
}

int32_t stack_pad_size(const padstack_typ* pad) {
  if (!pad) return 0;
  return pad->default_diameter > 0 ? pad->default_diameter : pad->size;
}

// The direction class of a neighbour for the position tables: 0 none, 1 N,
// 2 S, 3 E, 4 W, 5 diagonal.
int table_class(const shape_typ* s) {
  if (!s) return 0;
  const int d = s->dir();
  if (d >= DIR_N && d <= DIR_W) return d;
  return d >= DIR_NE && d <= DIR_NW ? 5 : 0;
}

int layer_pref(int layer) {
  const layer_typ* l = layer >= 1 ? layer_record(layer) : nullptr;
  return l ? l->direction : 0;
}

// L of the tables: the side a stack leans to between the two layers.
int32_t lean(const probe_typ* T, const shape_typ* child, const shape_typ* parent, bool x_axis) {
  // Reached only from table cells where child and parent run the same way, so neither is null. If
  // the parent's layer prefers this axis, the stack goes to the side the child heads for; else, if
  // the child's layer does, to the opposite side. On x from 0 to 100 with an eastward child that
  // is 100 or 0, and 50 when neither layer prefers the axis.
  const int32_t lo = x_axis ? T->xlo : T->ylo, hi = x_axis ? T->xhi : T->yhi, mid = lo + (hi - lo) / 2;
  const int pref = x_axis ? LAYER_HORIZONTAL : LAYER_VERTICAL;
  const int up = x_axis ? DIR_E : DIR_N;
  if (parent && layer_pref(parent->zlo) == pref) return child->dir() == up ? hi : lo;
  if (layer_pref(child->zlo) == pref) return child->dir() == up ? lo : hi;
  return mid;
}

// Rows are the child's direction class, columns the parent's, and the cell names the coordinate to
// take. A wire running across the axis has its coordinate fixed and so decides, the child before
// the parent. With a child going north and a parent going east, x comes from the child and y from
// the parent, the corner where the two wires meet.
int32_t table_value(const probe_typ* T, const shape_typ* child, const shape_typ* parent, bool x_axis) {
  const int r = table_class(child), c = parent ? table_class(parent) : 0;
  const int32_t lo = x_axis ? T->xlo : T->ylo, hi = x_axis ? T->xhi : T->yhi, mid = lo + (hi - lo) / 2;
  const int32_t C = child ? (x_axis ? child->xpt : child->ypt) : mid;
  const int32_t P = parent ? (x_axis ? parent->xpt : parent->ypt) : mid;
  enum code { m, Cc, Pc, LO, HI, L };
  static const code x_table[6][6] = {
      {m, Pc, Pc, LO, HI, m},      {Cc, Cc, Cc, Cc, Cc, Cc}, {Cc, Cc, Cc, Cc, Cc, Cc},
      {HI, Pc, Pc, L, HI, m},      {LO, Pc, Pc, LO, L, m},   {m, Pc, Pc, m, m, m},
  };
  static const code y_table[6][6] = {
      {m, LO, HI, Pc, Pc, m}, {HI, L, HI, Pc, Pc, m}, {LO, LO, L, Pc, Pc, m},
      {Cc, Cc, Cc, Cc, Cc, Cc}, {Cc, Cc, Cc, Cc, Cc, Cc}, {m, m, m, Pc, Pc, m},
  };
  switch ((x_axis ? x_table : y_table)[r][c]) {
    case Cc: return C;
    case Pc: return P;
    case LO: return lo;
    case HI: return hi;
    case L: return lean(T, child, parent, x_axis);
    default: return mid;
  }
}

// A wire probe between two consecutive vias of the stack, on the layer
// given, inserted between the child via v and its parent w.
bool insert_segment(probe_typ* v, probe_typ* w, int layer) {
  probe_typ* seg = rtrprb_alloc_probe(w, 3);
  if (!seg) return false;
  const point2 a = point_of(v), b = point_of(w);
  seg->set(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
  seg->setLayer(layer);
  int d;
  // The direction points from the parent's via to the child's: from (0, 0) to (0, 50) is north.
  // Equal points also give north, with a box of no length.
  if (a.x == b.x) d = b.y <= a.y ? DIR_N : DIR_S;
  else if (a.y == b.y) d = b.x <= a.x ? DIR_E : DIR_W;
  else d = DIR_N;
  seg->setDir(d);
  seg->setXYpt(b.x, b.y);
  seg->setKind(RECT);
  seg->pflags &= ~probe_flags::kSlantBits;
  seg->pflags |= probe_flags::kBit20;
  // From here on the segment stands between the two vias in both directions of the chain, so a
  // walk over the vias must fetch the next parent before it inserts.
  seg->psource = w;
  seg->next = v;
  v->psource = seg;
  w->next = seg;
  return true;
}

// -- patterns --------------------------------------------------------------------------

using via_list = std::vector<probe_typ*>;  // from T down to B

const via_pattern_typ* pattern_of(const rule_typ* r, int which) {
  if (!r) return nullptr;
  return which == 0 ? r->staired_via : which == 1 ? r->spiral_via : r->staggered_via;
}
bool pattern_on(const via_pattern_typ* p) { return p && (p->flags & 1u); }

// Half the pad of the via below the layer plus half that of the via above, the amount that turns
// an edge gap into a centre distance. It is 0 when either via or its padstack is missing.
int32_t rtrtk_half_via_sizes(int layer) {
  const term_typ* below_via = select_via_for_layers(layer - 1, layer);
  const term_typ* above_via = select_via_for_layers(layer, layer + 1);
  const padstack_typ* below = below_via ? below_via->p_pads : nullptr;
  const padstack_typ* above = above_via ? above_via->p_pads : nullptr;
  if (!below || !above) return 0;
  return stack_pad_size(below) / 2 + stack_pad_size(above) / 2;
}

// -1 means the pattern is off on this layer, which drops out when the largest step is taken. A gap
// of 100 with pads of 400 and 300 gives 100 + 200 + 150 = 450, or just 100 when gaps are measured
// between centres.
int32_t rtrtk_rule_step(int layer, int which) {
  const via_pattern_typ* p = pattern_of(layer_current_rule_view(layer), which);
  if (!pattern_on(p)) return -1;
  return p->min_gap + (design_check_settings.bbv_ctr2ctr ? 0 : rtrtk_half_via_sizes(layer));
}

void rtrtk_stack_layer_span(const probe_typ* B, const probe_typ* T, int* lo, int* hi) {
  *lo = INT_MAX, *hi = INT_MIN;
  for (const probe_typ* v = T; v; v = parent(v)) {
    *lo = std::min<int>(*lo, v->zlo), *hi = std::max<int>(*hi, v->zhi);
    if (v == B) break;
  }
}

int32_t rtrtk_max_via_spacing(const probe_typ* B, const probe_typ* T) {
  int32_t s = 0;
  for (const probe_typ* v = T; v; v = parent(v)) {
    // Here length is read as the spacing a via asks for. The position search overwrites the same
    // field with costs, so this has to run before it.
    s = std::max(s, v->length);
    if (v == B) break;
  }
  return s;
}

bool rtrtk_step_inside(const probe_typ* R, int dir, int32_t c, int32_t* x, int32_t* y) {
  int32_t nx = *x, ny = *y;
  switch (dir) {
    case DIR_N: ny += c; break;
    case DIR_S: ny -= c; break;
    case DIR_E: nx += c; break;
    default: nx -= c; break;
  }
  // Only the axis moved along is checked, and the point is stored even when it falls outside, so
  // the caller must reset it before another try.
  const bool ok = (dir == DIR_N || dir == DIR_S) ? (ny >= R->ylo && ny <= R->yhi) : (nx >= R->xlo && nx <= R->xhi);
  *x = nx, *y = ny;
  return ok;
}

struct stagger_start {
  point2 p0, p1;
  int dir = 0;
};

// Positions 0 and 1 and the first direction; false when the stack cannot
// start a pattern.
bool start_pattern(const probe_typ* T, int32_t c, stagger_start* st) {
  const probe_typ* W = chain_child(T);
  const probe_typ* R = parent(T);
  if (!W || !is_straight(W->dir()) || !R || !is_via(R)) return false;
  point2 p0;
  if (is_vertical(W->dir())) {
    // Takes the side of T from which R leaves more room to step. With T from 0 to 100 and R from 0
    // to 300, going east from 0 leaves 300 and going west from 100 leaves 100, so the pattern
    // starts at 0.
    p0.x = (T->xhi - R->xlo < R->xhi - T->xlo) ? T->xlo : T->xhi;
    p0.y = W->dir() == DIR_N ? T->yhi : T->ylo;
  } else {
    p0.y = (T->yhi - R->ylo < R->yhi - T->ylo) ? T->ylo : T->yhi;
    p0.x = W->dir() == DIR_E ? T->xhi : T->xlo;
  }
  const int horizontal_choice = p0.x == T->xhi ? DIR_W : DIR_E;
  const int vertical_choice = p0.y == T->yhi ? DIR_S : DIR_N;
  const int pref = layer_pref(T->zpt);
  int d;
  // The first step follows the preferred direction of T's layer. Without one it goes along the
  // shorter side of R, and if it would leave R the other axis is tried once.
  if (pref == LAYER_HORIZONTAL) d = horizontal_choice;
  else if (pref == LAYER_VERTICAL) d = vertical_choice;
  else d = (R->yhi - R->ylo > R->xhi - R->xlo) ? horizontal_choice : vertical_choice;
  point2 p1 = p0;
  if (!rtrtk_step_inside(R, d, c, &p1.x, &p1.y)) {
    d = is_straight(d) && (d == DIR_E || d == DIR_W) ? vertical_choice : horizontal_choice;
    p1 = p0;
    // Neither first step fits: the stack cannot start a pattern.
    if (!rtrtk_step_inside(R, d, c, &p1.x, &p1.y)) return false;
  }
  st->p0 = p0, st->p1 = p1, st->dir = d;
  return true;
}

int32_t pattern_step(const probe_typ* B, const probe_typ* T, int which, int32_t s) {
  int lo, hi;
  rtrtk_stack_layer_span(B, T, &lo, &hi);
  int32_t step = -1;
  // Only layers strictly inside the span count: for a stack from 1 to 4, layers 2 and 3. A layer
  // with the pattern off adds nothing, and the result does not fall below s.
  for (int z = lo + 1; z < hi; ++z) step = std::max(step, rtrtk_rule_step(z, which));
  return std::max(s, step);
}

bool beyond_far_side(const probe_typ* v, int dir, const point2& p) {
  switch (dir) {
    case DIR_N: return p.y > v->yhi;
    case DIR_S: return p.y < v->ylo;
    case DIR_E: return p.x > v->xhi;
    default: return p.x < v->xlo;
  }
}

point2 moved(point2 p, int dir, int32_t c) {
  switch (dir) {
    case DIR_N: p.y += c; break;
    case DIR_S: p.y -= c; break;
    case DIR_E: p.x += c; break;
    default: p.x -= c; break;
  }
  return p;
}

int rtrtk_staired_vias(const via_list& vias, int32_t s, std::vector<point2>* at) {
  const probe_typ* T = vias.front();
  const probe_typ* B = vias.back();
  if (!pattern_on(pattern_of(layer_current_rule_view(T->zpt), 0))) return 1;
  const int32_t c = pattern_step(B, T, 0, s);
  stagger_start st;
  if (!start_pattern(T, c, &st)) return 1;
  at->assign({st.p0, st.p1});
  for (size_t k = 2; k < vias.size(); ++k) {
    point2 p = moved((*at)[k - 1], st.dir, c);
    if (st.dir == DIR_N || st.dir == DIR_S) p.x = st.p0.x;
    else p.y = st.p0.y;
    if (beyond_far_side(vias[k], st.dir, p)) return 1;
    at->push_back(p);
  }
  return 0;
}

int rtrtk_spiral_vias(const via_list& vias, int32_t s, std::vector<point2>* at) {
  const probe_typ* T = vias.front();
  const probe_typ* B = vias.back();
  if (!pattern_on(pattern_of(layer_current_rule_view(T->zpt), 1))) return 1;
  const int32_t c = pattern_step(B, T, 1, s);
  if (B->xhi - B->xlo < c || B->yhi - B->ylo < c) return 1;
  stagger_start st;
  if (!start_pattern(T, c, &st)) return 1;
  at->assign({st.p0, st.p1});
  int before = 0, last = st.dir;
  int next = (last == DIR_E || last == DIR_W) ? (st.p0.y == T->yhi ? DIR_S : DIR_N) : (st.p0.x == T->xhi ? DIR_W : DIR_E);
  for (size_t k = 2; k < vias.size(); ++k) {
    const point2 p = moved((*at)[k - 1], next, c);
    const probe_typ* v = vias[k];
    const bool inside = (next == DIR_N || next == DIR_S) ? (p.y >= v->ylo && p.y <= v->yhi) : (p.x >= v->xlo && p.x <= v->xhi);
    if (!inside) return 1;
    at->push_back(p);
    before = last, last = next;
    // The axes alternate, and a step reverses the one before last: east, north, west, south. With
    // a step of 100 the vias go to (0, 0), (100, 0), (100, 100) and (0, 100), and a fifth is back
    // over the first.
    if (last == DIR_N || last == DIR_S) next = before == DIR_E ? DIR_W : DIR_E;
    else next = before == DIR_N ? DIR_S : DIR_N;
  }
  return 0;
}

int rtrtk_staggered_vias(const via_list& vias, int32_t s, std::vector<point2>* at) {
  const probe_typ* T = vias.front();
  const probe_typ* B = vias.back();
  if (!pattern_on(pattern_of(layer_current_rule_view(T->zpt), 2))) return 1;
  const int32_t c = pattern_step(B, T, 2, s);
  stagger_start st;
  if (!start_pattern(T, c, &st)) return 1;
  at->clear();
  // Two points in turn keep neighbours a step apart, while the first and third via share a place.
  for (size_t k = 0; k < vias.size(); ++k) at->push_back(k % 2 ? st.p1 : st.p0);
  return 0;
}

void apply_positions(const via_list& vias, const std::vector<point2>& at) {
  for (size_t k = 0; k < vias.size() && k < at.size(); ++k) collapse(vias[k], at[k].x, at[k].y);
}

via_list stack_vias(probe_typ* B, probe_typ* T) {
  via_list v;
  for (probe_typ* p = T; p && v.size() < static_cast<size_t>(kMaxStack); p = parent(p)) {
    v.push_back(p);
    if (p == B) break;
  }
  return v;
}

// 0 when a pattern was applied, 1 when none fits (nothing changes).
int stagger_patterns(int n, probe_typ* B, probe_typ* T) {
  const via_list vias = stack_vias(B, T);
  const int32_t s = rtrtk_max_via_spacing(B, T);
  std::vector<point2> at;
  bool fitted = false;
  // The staircase and the spiral are tried only from a count of three. An attempt refills the
  // list, so what a failed one left there does no harm, and the probes stay untouched until a
  // pattern has fitted.
  if (n >= 3) fitted = rtrtk_staired_vias(vias, s, &at) == 0 || rtrtk_spiral_vias(vias, s, &at) == 0;
  if (!fitted) fitted = rtrtk_staggered_vias(vias, s, &at) == 0;
  if (!fitted) return 1;
  apply_positions(vias, at);
  return 0;
}

void place_via_stack(probe_typ* B, probe_typ* T) {
  const shape_typ* child = chain_child(T);
  if (!child) child = maze.target_shape;
  const shape_typ* below = parent(B);
  const padstack_typ* pad = pad_of(T);
  // Both coordinates are worked out before the vias are collapsed, since collapsing T destroys the
  // range they are snapped into.
  const int32_t x = rtrtk_snap_into_via_range(pad, table_value(T, child, below, true), T->xlo, T->xhi, 1);
  const int32_t y = rtrtk_snap_into_via_range(pad, table_value(T, child, below, false), T->ylo, T->yhi, 2);
  for (probe_typ* v : stack_vias(B, T)) collapse(v, x, y);
}

int assign_stagger(probe_typ* B, probe_typ* T) {
  if (via_stagger_switch == 0 && !stack_via_flag()) return 0;
  if (trace_output_on) out_printf("## assign_stagger\n");
  int n = 1;
  bool reached = false;
  for (probe_typ* v = T; v; v = parent(v)) {
    if (v == B) {
      reached = true;
      break;
    }
    // The count is one more than the number of vias before B that ask for a spacing. None gives 1
    // and a shared point; one gives 2, which rules out the staircase and the spiral.
    if (v->length > 0) ++n;
  }
  if (!reached && trace_output_on) out_printf("## bad stagger via probe count\n");
  if (n == 1) {
    place_via_stack(B, T);
    return 1;
  }
  return stagger_patterns(n, B, T) == 0 ? 1 : 0;
}

int connect_via_stack(probe_typ* T) {
  for (probe_typ* v = T; v;) {
    probe_typ* w = parent(v);
    if (!w || !is_via(v) || !is_via(w)) break;
    // Vias on one point are joined too, by a segment of no length. For vias on layers 1-2 and 2-3
    // the larger zlo is 2, the layer they share.
    if (!insert_segment(v, w, std::max<int>(v->zlo, w->zlo))) return 1;
    v = w;
  }
  return 0;
}

bool in_box(const probe_typ* p, int32_t x, int32_t y) { return x >= p->xlo && x <= p->xhi && y >= p->ylo && y <= p->yhi; }

// The candidate (cx, cy) for V, one step from its parent when that is a via.
int try_via_position(probe_typ* V, int32_t ax, int32_t ay, int32_t px, int32_t py, int32_t cx, int32_t cy, int32_t step) {
  if (!in_box(V, cx, cy)) return 0;
  const probe_typ* P = parent(V);
  // Looks one via ahead: a place is refused if the parent via could not stand a step away from it
  // in any of the four directions.
  if (P && is_via(P) && !in_box(P, cx, cy + step) && !in_box(P, cx, cy - step) && !in_box(P, cx + step, cy) &&
      !in_box(P, cx - step, cy))
    return 0;
  const probe_typ* C = chain_child(V);
  const long long cost = std::llabs(static_cast<long long>(ay) - cy) + std::llabs(static_cast<long long>(ax) - cx) + (C ? C->length : 0);
  // A negative length means no candidate yet. An equal cost is accepted, so the last of several
  // equals wins. The four points of try_around cost the same, which makes the order of its offsets
  // a ranking: west beats east, then south, then north.
  if (V->length >= 0 && cost > V->length) return 0;
  V->length = static_cast<int32_t>(std::min<long long>(cost, INT_MAX));
  V->setXYpt(cx, cy);
  if (probe_typ* child = chain_child(V)) child->setXYpt(px, py);
  return 1;
}

// Tries the four points one step around (x, y) for S; true when one was taken.
bool try_around(probe_typ* S, int32_t x, int32_t y, int32_t step, int32_t px, int32_t py) {
  bool taken = false;
  const int32_t dx[4] = {0, 0, step, -step}, dy[4] = {step, -step, 0, 0};
  for (int i = 0; i < 4; ++i) taken |= try_via_position(S, x, y, px, py, x + dx[i], y + dy[i], step) != 0;
  return taken;
}

int32_t snap_up_to_grid(int32_t v, int axis, const padstack_typ* pad) {
  const int32_t s = axis == 0 ? snap_x_to_via_grid(v, pad, 1) : snap_y_to_via_grid(v, pad, 1);
  // A snap that rounds down would shrink the spacing, so the unsnapped value is kept then.
  return s < v ? v : s;
}

int32_t stagger_two_vias(probe_typ* B, probe_typ* T) {
  int32_t a = 0;
  for (probe_typ* v = B; v && v != T;) {
    probe_typ* up = chain_child(v);
    if (!up) break;
    a = std::max(a, via_spacing(pad_of(v), pad_of(up), (up->pflags & kPointFixed) != 0));
    v = up;
  }
  const int32_t step = std::max(snap_up_to_grid(a, 0, pad_of(T)), snap_up_to_grid(a, 1, pad_of(T)));
  probe_typ* S = parent(T);
  if (!S) return 0;
  int32_t rx = maze.tgt_x, ry = maze.tgt_y;
  if (const probe_typ* c = chain_child(T)) rx = c->xpt, ry = c->ypt;
  const int32_t cxlo = std::max(T->xlo, S->xlo), cxhi = std::min(T->xhi, S->xhi);
  const int32_t cylo = std::max(T->ylo, S->ylo), cyhi = std::min(T->yhi, S->yhi);
  // If the ranges do not overlap, the upper bound is raised to the lower one, so the snap gets a
  // range of one point instead of an inverted one.
  rx = rtrtk_snap_into_via_range(pad_of(T), rx, cxlo, std::max(cxlo, cxhi), 1);
  ry = rtrtk_snap_into_via_range(pad_of(T), ry, cylo, std::max(cylo, cyhi), 2);
  T->length = 0;
  // From here length is a cost: T starts at 0, and -1 lets S take its first fitting candidate
  // whatever it costs.
  S->length = -1;
  T->setXYpt(rx, ry);
  bool taken = try_around(S, rx, ry, step, rx, ry);
  if (!taken && S->yhi - S->ylo >= step) {
    // Moves T to the edge of S farther from the reference point, and S a step in from there. With
    // S from 0 to 100, a reference at 80 and a step of 90, neither 170 nor -10 fits, but 0 for T
    // and 90 for S does.
    const int32_t edge = (S->yhi - ry < ry - S->ylo) ? S->ylo : S->yhi;
    const int32_t inside = edge == S->ylo ? edge + step : edge - step;
    taken = try_via_position(S, rx, ry, rx, edge, rx, inside, step) != 0;
    if (taken) T->setXYpt(rx, edge), ry = edge;
  }
  if (!taken && S->xhi - S->xlo >= step) {
    const int32_t edge = (S->xhi - rx < rx - S->xlo) ? S->xlo : S->xhi;
    const int32_t inside = edge == S->xlo ? edge + step : edge - step;
    taken = try_via_position(S, rx, ry, edge, ry, inside, ry, step) != 0;
    if (taken) T->setXYpt(edge, ry);
  }
  if (!taken) {
    if (log_level >= 3) out_printf("## Stagger goof, vvsame %d\n## Stagger (%d,%d) (%d,%d)\n", step, T->xpt, T->ypt, S->xpt, S->ypt);
    return 0;
  }
  return step;
}

int build_stagger_chain(probe_typ* T, int32_t step) {
  probe_typ* Q = T;
  for (probe_typ* S = parent(Q); S && is_via(S); Q = S, S = parent(Q)) {
    // Clears the old value, a spacing or the result of stagger_two_vias, which would otherwise
    // count as a cost to beat.
    S->length = -1;
    const int32_t qx = Q->xpt, qy = Q->ypt;
    if (!try_around(S, qx, qy, step, qx, qy)) S->setXYpt(std::clamp(S->xpt, S->xlo, S->xhi), std::clamp(S->ypt, S->ylo, S->yhi));
    collapse(Q, qx, qy);
    collapse(S, S->xpt, S->ypt);
    if (!insert_segment(Q, S, std::max<int>(Q->zlo, S->zlo))) return 1;
  }
  collapse(Q, Q->xpt, Q->ypt);
  return 0;
}

int stagger_by_common_layer(probe_typ* T) {
  static int reports = 0, parent_reports = 0;
  if (trace_output_on && reports < 20) ++reports, out_printf("## assign_stagger\n");
  if (probe_typ* S = parent(T)) {
    const int32_t cxlo = std::max(T->xlo, S->xlo), cxhi = std::min(T->xhi, S->xhi);
    const int32_t cylo = std::max(T->ylo, S->ylo), cyhi = std::min(T->yhi, S->yhi);
    T->setXYpt(rtrtk_snap_into_via_range(pad_of(T), T->xpt, cxlo, std::max(cxlo, cxhi), 1),
               rtrtk_snap_into_via_range(pad_of(T), T->ypt, cylo, std::max(cylo, cyhi), 2));
  }
  probe_typ* Q = T;
  for (probe_typ* S = parent(Q); S && is_via(S); Q = S, S = parent(Q)) {
    int common;
    // The segment must lie on the layer where the two vias touch: Q on 3-4 and S on 1-3 share
    // layer 3.
    if (Q->zlo == S->zhi) common = Q->zlo;
    else if (Q->zhi == S->zlo) common = Q->zhi;
    else {
      if (trace_output_on && reports < 20) ++reports, out_printf("## can not get common layer \n");
      common = std::max(Q->zlo, S->zlo);
    }
    const int32_t qx = Q->xpt, qy = Q->ypt;
    if (Q->pflags & kPointFixed) {
      if (!in_box(S, qx, qy) && trace_output_on && parent_reports < 30)
        ++parent_reports, out_printf("## parent via does not contain child \n");
      S->setXYpt(qx, qy);
    } else {
      S->length = -1;
      if (!try_around(S, qx, qy, Q->length, qx, qy)) S->setXYpt(std::clamp(S->xpt, S->xlo, S->xhi), std::clamp(S->ypt, S->ylo, S->yhi));
    }
    collapse(Q, qx, qy);
    collapse(S, S->xpt, S->ypt);
    if (!insert_segment(Q, S, common)) return 1;
  }
  return 0;
}

}  // namespace

int rtrtk_assign_via_stacks(probe_typ* tail) {
  for (probe_typ* X = tail; X;) {
    probe_typ* Y = chain_child(X);
    if (!Y) break;
    // A stack needs two neighbouring probes without a direction; a lone via is passed over and
    // keeps its range.
    if (X->dir() != DIR_NONE || Y->dir() != DIR_NONE) {
      X = Y;
      continue;
    }
    // B is the end towards the parents; T moves along the children to the last via in the row.
    probe_typ* B = X;
    probe_typ* T = Y;
    while (probe_typ* up = chain_child(T)) {
      if (!is_via(up)) break;
      T = up;
    }
    if (assign_stagger(B, T) == 1) {
      if (connect_via_stack(T) != 0) return 1;
    } else {
      const int failed = stack_via_flag() ? stagger_by_common_layer(T) : build_stagger_chain(T, stagger_two_vias(B, T));
      if (failed) return 1;
      // Diagonal neighbours are joined only after a searched placement, once the vias at both ends
      // have their points.
      probe_typ* above = chain_child(T);
      if (above && is_diagonal(above->dir()) && rtrtk_diag_via_joint(T, above) != 0) return 1;
      probe_typ* below = parent(B);
      if (below && is_diagonal(below->dir()) && rtrtk_diag_via_joint_below(below, B) != 0) return 1;
    }
    X = chain_child(T);
  }
  return 0;
}
