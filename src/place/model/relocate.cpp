#include "place/model/relocate.h"

#include <cstdlib>

#include "database/component.h"
#include "place/engine/engine_services.h"
#include "place/engine/grid_occupancy.h"
#include "place/engine/grid_scans.h"
#include "place/engine/overlap.h"
#include "place/engine/place_engine_state.h"
#include "place/engine/place_grid.h"

namespace relocation {


struct point {
  int32_t x = 0, y = 0;
};

// What one search works with: the component and the neighbour in hand.
struct search {
  place_typ* c = nullptr;
  const image_typ* image = nullptr;
  int side = 0, rotation = 0, kind = 0;
  int32_t x = 0, y = 0;
  plc_box4 p, s;  // the component's pin and spacing boxes
  plc_box4 q, nb;  // the neighbour's
  bool last = false;  // the n-th neighbour
  int n = 0;
  int32_t row = 0, col = 0;  // the cell of the last point looked up
  int32_t fxl = 0, fyl = 0, fxh = 0, fyh = 0;  // and its footprint box
};

int turned_kind(int kind, int rotation) {
  if ((rotation == 90 || rotation == 270) && (kind == 1 || kind == 2)) return 3 - kind;
  return kind;
}

plc_box4 spacing_at(const search& t, point at) {
  plc_box4 b;
  plc_spacing_box(t.image, at.x, at.y, t.side, t.rotation, &b.xl, &b.xh, &b.yl, &b.yh);
  return b;
}

point less_residual(const search& t, point at) {
  place_pcb_auto_typ* record = plc_auto(t.c);
  return {at.x - record->offset_x, at.y - record->offset_y};
}

void look_up(search& t, point at) {
  plc_origin_to_cell(t.c, &t.row, &t.col, t.rotation, t.side, at.x, at.y, &t.fxl, &t.fyl, &t.fxh, &t.fyh);
}

point snap(search& t, point at) {
  look_up(t, at);
  point out = at;
  plc_cell_to_origin(t.c, t.row, t.col, t.rotation, t.side, &out.x, &out.y);
  return out;
}

// The placement check at the point, and the grid's room when the rule unit
// moves must keep it.
bool passes(search& t, point at) {
  look_up(t, at);
  if (plc_engine.rule_unit_moves == 1) {
    int status = GRID_OK;
    plc_grid_footprint(t.c, plc_auto(t.c)->serial, t.row, t.col, t.rotation, plc_cells_wide(t.image),
                       plc_cells_high(t.image), t.side, &status, grid_op::kTest, at.x, at.y, grid_parts::kFootprint);
    if (status != GRID_OK) return false;
  }
  return (plc_try_position(t.c, at.x, at.y, t.rotation, t.side) & 0xfff) == 0;
}

// Dropped without a check: an edge of the box at the candidate within half
// its size of the neighbour's opposite edge.
bool too_close(const search& t, point at) {
  const plc_box4 b = spacing_at(t, at);
  const int32_t hw = (b.xh - b.xl) / 2, hh = (b.yh - b.yl) / 2;
  return std::abs(t.nb.xh - b.xl) < hw || std::abs(t.nb.xl - b.xh) < hw || std::abs(t.nb.yh - b.yl) < hh ||
         std::abs(t.nb.yl - b.yh) < hh;
}

bool shares_edge(const search& t, const plc_box4& b) {
  return t.n > 1 && (b.xl == t.nb.xl || b.xh == t.nb.xh || b.yl == t.nb.yl || b.yh == t.nb.yh);
}

// A passing point taken further: less the residual, snapped and checked.
bool taken_further(search& t, point at, point* out) {
  *out = snap(t, less_residual(t, at));
  return passes(t, *out);
}

bool kinds_in(int a, int b, int other) { return (a == 0 || a == other) && (b == 0 || b == other); }

// One axis of a box: its low and high edges.
struct span {
  int32_t l = 0, h = 0;
};

// The coordinate that lines the component's edges on the axis up with the
// neighbour's (s its spacing span, n the neighbour's, q and p their pins).
int32_t edge_line(int32_t v, span s, span n, span q, span p) {
  const int32_t ol = s.l - n.l, oh = s.h - n.h;
  if (oh < ol) return q.h < p.h ? v - std::abs(oh) : v + std::abs(oh);
  return q.l < p.l ? v - std::abs(ol) : v + std::abs(ol);
}

// Along the axis: *v0 lines the nearer edges up, *v1 moves past the
// neighbour.
void step_past(int32_t v, span s, span n, int32_t* v0, int32_t* v1) {
  const bool low_nearer = std::abs(s.l - n.l) <= std::abs(s.h - n.h);
  const int32_t size = std::abs(n.h - n.l);
  *v0 = low_nearer ? v + (n.l - s.l) : v + (n.h - s.h);
  *v1 = (low_nearer && s.h <= n.h) || (!low_nearer && s.l < n.l) ? *v0 + size : *v0 - size;
}

// The clearance candidates; status 1 and the point when one passes.
int clearance_moves(search& t, int nk, point* out, bool* forced) {
  const int32_t x = t.x, y = t.y;
  const plc_box4 &p = t.p, &s = t.s, &q = t.q, &nb = t.nb;
  int32_t ya = y, xb = x, x0 = x, x1 = x, y0 = y, y1 = y;
  if (kinds_in(t.kind, nk, 1)) {
    ya = edge_line(y, {s.yl, s.yh}, {nb.yl, nb.yh}, {q.yl, q.yh}, {p.yl, p.yh});
    step_past(x, {s.xl, s.xh}, {nb.xl, nb.xh}, &x0, &x1);
  }
  if (kinds_in(t.kind, nk, 2)) {
    xb = edge_line(x, {s.xl, s.xh}, {nb.xl, nb.xh}, {q.xl, q.xh}, {p.xl, p.xh});
    step_past(y, {s.yl, s.yh}, {nb.yl, nb.yh}, &y0, &y1);
  }
  const bool tall = t.kind == 2 || nk == 2, wide = t.kind == 1 || nk == 1;
  const struct {
    point at;
    bool dropped;
  } candidates[] = {{{x0, ya}, tall}, {{xb, y0}, wide}, {{x1, ya}, tall}, {{xb, y1}, wide}};
  for (const auto& k : candidates) {
    if (k.dropped) continue;
    if (!shares_edge(t, spacing_at(t, k.at)) && too_close(t, k.at)) continue;
    if (passes(t, k.at) && taken_further(t, k.at, out)) return 1;
  }
  // The fifth goes on whatever its own check gives: pushed out of the
  // neighbour's box where it still lies in it.
  const point fifth{xb, ya};
  if (!t.last && !shares_edge(t, spacing_at(t, fifth)) && too_close(t, fifth)) return 0;
  passes(t, fifth);
  point o = less_residual(t, fifth);
  const plc_box4 b = spacing_at(t, o);
  const int32_t gxl = std::abs(nb.xl - b.xl), gxh = std::abs(nb.xh - b.xh);
  const int32_t gyl = std::abs(nb.yl - b.yl), gyh = std::abs(nb.yh - b.yh);
  const bool pushed = (b.xh <= nb.xl && b.xl < nb.xl) || (b.yh <= nb.yl && b.yl < nb.yl) ||
                      (nb.xh >= b.xl && nb.xh < b.xh) || (nb.yh >= b.yl && nb.yh < b.yh);
  if (!shares_edge(t, b) && pushed) {
    const bool moves_x = t.kind == 0 || t.kind == 1, moves_y = t.kind == 0 || t.kind == 2;
    bool x_done = false, y_done = false;
    if (b.xh < nb.xl && b.xl < nb.xl && moves_x) o.x += nb.xl - b.xh, x_done = true;
    if (b.yh < nb.yl && b.yl < nb.yl && moves_y) o.y += nb.yl - b.yh, y_done = true;
    if (b.xl < nb.xh && nb.xh < b.xh && moves_x && !x_done) {
      const int32_t a = nb.xh - b.xl, c = b.xh - nb.xh;
      if (a <= c) o.x += gxl <= gxh ? gxl : gxh;
      else o.x += gxh < gxl ? -gxh : gxl;
    }
    if (b.yl < nb.yh && nb.yh < b.yh && moves_y && !y_done) {
      const int32_t a = nb.yh - b.yl, c = b.yh - nb.yh;
      if (a <= c) o.y += gyl <= gyh ? gyl : gyh;
      else o.y += gyh < gyl ? -gyh : gyl;
    }
  }
  const point snapped = snap(t, o);
  if (passes(t, snapped)) {
    *out = snapped;
    return 1;
  }
  if (!t.last || (snapped.x == x && snapped.y == y)) return 0;
  const point one_axis = snapped.x != x ? point{snapped.x, y} : point{x, snapped.y};
  if (!passes(t, one_axis)) return 0;
  *out = one_axis;
  *forced = true;
  return 1;
}

// Confirms a clearance candidate with the shifts that take the component
// clear of the neighbour's edges; 3 when the final point passes.
int confirm(search& t, point at, bool forced) {
  plc_engine_state& e = plc_engine;
  place_pcb_auto_typ* record = plc_auto(t.c);
  e.best_offset_x = record->offset_x, e.best_offset_y = record->offset_y;
  const point o = less_residual(t, at);
  look_up(t, o);
  const int32_t fxl = t.fxl, fxh = t.fxh, fyl = t.fyl, fyh = t.fyh;
  point p = o;
  plc_cell_to_origin(t.c, t.row, t.col, t.rotation, t.side, &p.x, &p.y);
  const plc_box4 b = spacing_at(t, p);
  const plc_box4 &nb = t.nb, &q = t.q;
  // -1 not run, else the shift's own result.
  auto shift_axis = [&](bool along_x) {
    const int32_t cl = along_x ? b.xl : b.yl, ch = along_x ? b.xh : b.yh;
    const int32_t nl = along_x ? nb.xl : nb.yl, nh = along_x ? nb.xh : nb.yh;
    const int32_t ql = along_x ? q.xl : q.yl, qh = along_x ? q.xh : q.yh;
    const int32_t fl = along_x ? fxl : fyl, fh = along_x ? fxh : fyh;
    const int32_t base = along_x ? o.x : o.y;
    auto run = along_x ? plc_try_shift_x : plc_try_shift_y;
    const bool crosses = ((cl < nl && nl < ch) || (cl < nh && nh < ch)) && cl != nl && ch != nh;
    if (crosses || forced) return run(cl, ch, nl, nh, t.c, &p.x, &p.y, t.rotation, t.side, base, 0, 0);
    if (ch < nl && ql < fh) return run(cl, ch, nl, nh, t.c, &p.x, &p.y, t.rotation, t.side, base, ql - fh, 1);
    if (cl > nh && fl < qh) return run(cl, ch, nl, nh, t.c, &p.x, &p.y, t.rotation, t.side, base, qh - fl, 1);
    return -1;
  };
  const int sx = shift_axis(true), sy = shift_axis(false);
  const bool skip = (sx == 2 && sy != 0) || (sy == 2 && sx != 0);
  if (skip) return 0;
  const point final_point = snap(t, p);
  if (!passes(t, final_point)) return 0;
  look_up(t, final_point);
  e.overlap_target_x = final_point.x, e.overlap_target_y = final_point.y;
  return 3;
}

// The corners and sides of the neighbour's spacing box; 3 when one is
// confirmed.
int corner_moves(search& t, int nk) {
  plc_engine_state& e = plc_engine;
  const int32_t x = t.x, y = t.y;
  const int32_t oxl = t.s.xl - t.nb.xl, oxh = t.s.xh - t.nb.xh, oyl = t.s.yl - t.nb.yl, oyh = t.s.yh - t.nb.yh;
  const bool tall = t.kind == 2 || nk == 2, wide = t.kind == 1 || nk == 1;
  const struct {
    point at;
    bool dropped;
  } candidates[] = {{{x - oxl, y - oyl}, false}, {{x - oxl, y - oyh}, false}, {{x - oxh, y - oyl}, false},
                    {{x - oxh, y - oyh}, false}, {{x, y - oyl}, tall},         {{x - oxl, y}, wide},
                    {{x, y - oyh}, tall},         {{x - oxh, y}, wide}};
  for (const auto& k : candidates) {
    if (k.dropped) continue;
    if (!t.last && too_close(t, k.at)) continue;
    point snapped;
    if (!passes(t, k.at) || !taken_further(t, k.at, &snapped)) continue;
    place_pcb_auto_typ* record = plc_auto(t.c);
    e.best_offset_x = record->offset_x, e.best_offset_y = record->offset_y;
    const point again = snap(t, less_residual(t, snapped));
    // The caller commits at the target: it must be the confirmed origin.
    e.overlap_target_x = again.x, e.overlap_target_y = again.y;
    return 3;
  }
  return 0;
}

}  // namespace relocation

using namespace relocation;

void plc_relocate_from_overlaps(int n, place_typ* c, const image_typ* image, int32_t* new_row, int32_t* new_col,
                                int row_kind, int32_t row, int32_t col, int32_t x, int32_t y, const plc_box4& pins,
                                const plc_box4& spacing, int side, int rotation, int, int* status) {
  plc_engine_state& e = plc_engine;
  if (e.front_back_move == 0) return;
  *status = 0;
  search t;
  t.c = c, t.image = image, t.side = side, t.rotation = rotation, t.kind = row_kind;
  t.x = x, t.y = y, t.p = pins, t.s = spacing, t.n = n;
  int32_t out_row = row, out_col = col;
  const int32_t half_x = e.grid.cell_pitch_x / 2, half_y = e.grid.cell_pitch_y / 2;
  const place_pcb_auto_typ* own = plc_auto(c);
  for (int i = 1; i <= n && *status != 3; ++i) {
    place_typ* q = plc_comp_by_index(e.occupants[static_cast<size_t>(i)]);
    if (!q || q == c) continue;
    const image_typ* q_image = plc_side_image(q, q->side);
    const plc_image_data& q_data = plc_image(q_image);
    const place_pcb_auto_typ* qr = plc_auto(q);
    if (q_data.mount_kind == 0 || (own->is_discrete == 1 && qr->is_discrete != 1)) continue;
    const int q_rotation = plc_rotation_degrees(q);
    plc_spacing_box(q_image, q->x, q->y, q->side, q_rotation, &t.nb.xl, &t.nb.xh, &t.nb.yl, &t.nb.yh);
    plc_pin_extent_box(q_image, q->x, q->y, q->side, q_rotation, &t.q.xl, &t.q.xh, &t.q.yl, &t.q.yh);
    const bool same_cell = qr->grid_row == row && qr->grid_col == col;
    if (same_cell && (q_image == image || (std::abs(t.nb.xl - spacing.xl) < half_x &&
                                           std::abs(t.nb.yl - spacing.yl) < half_y))) {
      *status = 0;
      break;
    }
    const int32_t nw = std::abs(t.nb.xh - t.nb.xl), nh = std::abs(t.nb.yh - t.nb.yl);
    if (std::abs(nw - (spacing.xh - spacing.xl)) < 4 * e.grid.cell_pitch_x ||
        std::abs(nh - (spacing.yh - spacing.yl)) < 4 * e.grid.cell_pitch_y)
      e.aligned_neighbour = q;
    t.last = i == n;
    const int nk = turned_kind(q_data.row_kind, q_rotation);
    point found;
    bool forced = false;
    *status = clearance_moves(t, nk, &found, &forced) == 1 ? confirm(t, found, forced) : 0;
    if (*status != 3) *status = corner_moves(t, nk);
    if (*status == 3) out_row = t.row, out_col = t.col;
  }
  if (*status != 3) *status = 0;
  *new_row = out_row, *new_col = out_col;
}
