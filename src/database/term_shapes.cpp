// A terminal's copper from its padstack: each template shape, given relative
// to the pin origin, is copied, rotated, mirrored and placed at the
// terminal, with its layers flipped for the other side of the board.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/keepout_windows.h"
#include "database/pad_outlines.h"
#include "database/rotate.h"
#include "database/term.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/routing/via_arrays.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// Whether any pad turned off the axes has been built: until one is, the
// router's search asks nothing of the outlines for the pieces it meets.
bool turned_outlines_made = false;

std::unordered_map<const term_typ*, std::vector<term_outline>>& outline_table() {
  // Never destroyed: terminals may still be freed while the program ends.
  static auto* table = new std::unordered_map<const term_typ*, std::vector<term_outline>>;
  return *table;
}

// A corner of an exact outline, relative to the terminal's origin: turned
// about the pin's exact place, which lies `rest` beyond the origin, where
// the copper has it, and rounded to the nearest unit.  The pieces are turned
// and cut by truncation, which draws a pad turned off the axes up to two
// units short of the copper its padstack gives; the outline stands for that
// copper.
void add_exact_corner(term_outline& o, int32_t cx, int32_t cy, double r, int mirror, const outline_rest& rest) {
  double tx = 0, ty = 0;
  turned_offset(cx, cy, &tx, &ty, r, mirror);
  int32_t px = 0, py = 0;
  rotate_offset_nearest(0, 0, cx, cy, &px, &py, r, mirror, rest.x, rest.y);
  o.corners.emplace_back(px, py);
  o.exact.emplace_back(rest.x + tx, rest.y + ty);
}

// The outline of a template polygon placed as its pieces were: the same
// rotation and mirror, the layers its first piece was given.
term_outline placed_outline(const pad_outline_typ& o, const shape_typ* pieces, double r, int mirror,
                            const outline_rest& rest) {
  term_outline out;
  out.zlo = pieces->zlo;
  out.zhi = pieces->zhi;
  out.width = o.width;
  for (const auto& [cx, cy] : o.corners) add_exact_corner(out, cx, cy, r, mirror, rest);
  return out;
}

// The box of an outline's corners about the origin (x, y): low x, low y,
// high x, high y.
std::array<int64_t, 4> corners_box(const term_outline& o, int32_t x, int32_t y) {
  int64_t lx = INT64_MAX, ly = INT64_MAX, hx = INT64_MIN, hy = INT64_MIN;
  for (const auto& [cx, cy] : o.corners)
    lx = std::min<int64_t>(lx, int64_t{x} + cx), hx = std::max<int64_t>(hx, int64_t{x} + cx),
    ly = std::min<int64_t>(ly, int64_t{y} + cy), hy = std::max<int64_t>(hy, int64_t{y} + cy);
  return {lx, ly, hx, hy};
}

// The pieces of a turned pad cover each turned piece of its padstack, so
// they may reach past the box of its outline's corners and rim.
// The box is the outline's corners_box, asked once for all the pieces of a
// large pad.
void widen_outline_slack(term_outline& o, const std::array<int64_t, 4>& box, const shape_typ* pieces) {
  const auto [lx, ly, hx, hy] = box;
  const int64_t rim = o.width / 2;
  int64_t reach = o.slack;
  for (const shape_typ* p = pieces; p; p = p->next)
    reach = std::max({reach, lx - rim - p->xlo, p->xhi - hx - rim, ly - rim - p->ylo, p->yhi - hy - rim});
  o.slack = static_cast<int32_t>(std::min<int64_t>(reach, INT32_MAX));
}

// The checker searches around each pad piece as far as the pad's outline
// may reach past it.  A pad turned off the axes is cut into other pieces
// than its padstack's, so its outline may stand farther from them: each
// corner (with its rim) is measured to the nearest piece the outline
// holds, and the largest such reach widens the search.
void widen_outline_gap(const term_outline& o, const shape_typ* pieces, int32_t x, int32_t y) {
  // A round or oblong pad's copper stands within a unit of its piece on
  // each axis (its centre rounded to the nearest one).
  if (o.kind) {
    largest_outline_gap = std::max<int32_t>(largest_outline_gap, 2);
    return;
  }
  const auto [lx, ly, hx, hy] = corners_box(o, x, y);
  const int32_t rim = o.width / 2;
  // The pieces the outline holds, found once: a large polygon pad has
  // thousands of corners and as many pieces.
  static std::vector<box_typ> held;
  held.clear();
  for (const shape_typ* p = pieces; p; p = p->next) {
    if (p->zhi < o.zlo || p->zlo > o.zhi) continue;
    if (p->xlo < lx - rim - o.slack || p->xhi > hx + rim + o.slack || p->ylo < ly - rim - o.slack ||
        p->yhi > hy + rim + o.slack)
      continue;
    held.push_back(*p);
  }
  if (held.empty()) {
    largest_outline_gap = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, std::max<int64_t>(largest_outline_gap, rim)));
    return;
  }
  int64_t reach = 0;
  // Most corners lie on a piece, mostly on the one the corner before lay
  // on: that piece is measured first, and a corner stops being measured as
  // soon as it is known to come no farther than the reach so far, which it
  // then leaves as it is.
  size_t last = 0;
  for (const auto& [cx, cy] : o.corners) {
    const int64_t px = int64_t{x} + cx, py = int64_t{y} + cy;
    const auto distance = [px, py](const box_typ& p) {
      const int64_t dx = std::max<int64_t>({0, p.xlo - px, px - p.xhi});
      const int64_t dy = std::max<int64_t>({0, p.ylo - py, py - p.yhi});
      return std::max(dx, dy);
    };
    int64_t nearest = distance(held[last]);
    for (size_t i = 0; i < held.size() && nearest > reach; ++i) {
      const int64_t d = distance(held[i]);
      if (d < nearest) nearest = d, last = i;
    }
    reach = std::max(reach, nearest);
  }
  largest_outline_gap = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, std::max<int64_t>(largest_outline_gap, reach + rim)));
}

// A padstack outline's layers and the box of its corners with their rim.
// A large polygon pad comes as thousands of pieces from an outline of as
// many corners: the box is found once a build, not once a piece.
struct outline_reach {
  int zlo, zhi;
  int32_t lx, ly, hx, hy, rim;
};

outline_reach reach_of(const pad_outline_typ& o) {
  int32_t lx = INT32_MAX, ly = INT32_MAX, hx = INT32_MIN, hy = INT32_MIN;
  for (const auto& [cx, cy] : o.corners) lx = std::min(lx, cx), hx = std::max(hx, cx), ly = std::min(ly, cy), hy = std::max(hy, cy);
  return {o.zlo, o.zhi, lx, ly, hx, hy, o.width / 2};
}

// Whether the template piece is one of the outline's: on its layers and
// inside its corners and their rim.
bool piece_of_outline(const shape_typ* tmpl, const outline_reach& o) {
  if (tmpl->shapeKind() != RECTANGLE || tmpl->zlo != o.zlo || tmpl->zhi != o.zhi) return false;
  const int32_t rim = o.rim;
  return tmpl->xlo >= o.lx - rim && tmpl->xhi <= o.hx + rim && tmpl->ylo >= o.ly - rim && tmpl->yhi <= o.hy + rim;
}

int cached_leading = -1;
int cached_trailing = -1;

bool near_zero(double r) { return std::fabs(r) < 0.000001; }

bool multiple_of_90(double r) {
  double m = std::fmod(std::fabs(r), 90.0);
  return m < 0.000001 || 90.0 - m < 0.000001;
}

// Whether the box template is placed turned off the axes, and so cut into
// pieces inside its slanted sides.
bool turned_box(const shape_typ* tmpl, double r, int mirror) {
  return tmpl->shapeKind() == RECTANGLE && !(near_zero(r) && mirror == 0) && !multiple_of_90(r);
}

// The turned corners of a box template, relative to the pin origin, on the
// layers its first piece was given.
term_outline turned_box_outline(const shape_typ* tmpl, const shape_typ* pieces, double r, int mirror,
                                const outline_rest& rest) {
  term_outline out;
  out.zlo = pieces->zlo;
  out.zhi = pieces->zhi;
  const int32_t px[4] = {tmpl->xlo, tmpl->xhi, tmpl->xhi, tmpl->xlo};
  const int32_t py[4] = {tmpl->ylo, tmpl->ylo, tmpl->yhi, tmpl->yhi};
  for (int i = 0; i < 4; ++i) add_exact_corner(out, px[i], py[i], r, mirror, rest);
  return out;
}

// A round or oblong template placed turned off the axes: its piece's
// centre, or axis ends, stand on the nearest unit, the copper between the
// units; the outline holds both.  An arc or a square-ended path keeps its
// piece.
bool turned_round(const shape_typ* tmpl, const shape_typ* piece, double r, int mirror) {
  if (near_zero(r) && mirror == 0) return false;
  if (multiple_of_90(r) || piece->next || piece->shapeKind() != tmpl->shapeKind()) return false;
  if (tmpl->shapeKind() == CIRCLE) return true;
  if (tmpl->shapeKind() != PATH || piece->squareAperture() || piece->squareMode()) return false;
  const int d = piece->dir();
  return !(d >= DIR_ARC_UR && d <= DIR_ARC_UL);
}

term_outline turned_round_outline(const shape_typ* tmpl, const shape_typ* piece, int32_t x, int32_t y, double r,
                                  int mirror, const outline_rest& rest) {
  term_outline out;
  out.zlo = piece->zlo;
  out.zhi = piece->zhi;
  out.kind = tmpl->shapeKind();
  out.width = tmpl->diameter;
  const auto add = [&](int32_t cx, int32_t cy, int32_t px, int32_t py) {
    double tx = 0, ty = 0;
    turned_offset(cx, cy, &tx, &ty, r, mirror);
    out.exact.emplace_back(rest.x + tx, rest.y + ty);
    out.corners.emplace_back(px - x, py - y);
  };
  add(tmpl->xpt, tmpl->ypt, piece->xpt, piece->ypt);
  if (out.kind == PATH) add(tmpl->xsize, tmpl->ysize, piece->xsize, piece->ysize);
  return out;
}

// The corners of a box rotated about (x, y), as offsets from (x, y) given
// relative to the pin origin.
void rotated_corners(const shape_typ* tmpl, int32_t x, int32_t y, double r, int mirror, int32_t cx[4], int32_t cy[4]) {
  const int32_t px[4] = {tmpl->xlo, tmpl->xhi, tmpl->xhi, tmpl->xlo};
  const int32_t py[4] = {tmpl->ylo, tmpl->ylo, tmpl->yhi, tmpl->yhi};
  for (int i = 0; i < 4; ++i) rotate_offset(x, y, px[i], py[i], &cx[i], &cy[i], r, mirror);
}

// A point of a template placed about the pin's exact place, `rest` beyond
// (x, y), to the nearest unit.  Circles, paths and boxes turned by quarter
// turns are drawn whole, so they stand where the check and the router both
// measure them; truncating their points would leave a keepout or a round
// pad of a turned part up to a unit off on each axis.
std::pair<int32_t, int32_t> placed_point(int32_t px, int32_t py, int32_t x, int32_t y, double r, int mirror,
                                         const outline_rest& rest) {
  int32_t ox = 0, oy = 0;
  rotate_offset_nearest(x, y, px, py, &ox, &oy, r, mirror, rest.x, rest.y);
  return {ox, oy};
}

}  // namespace

const std::vector<term_outline>* term_outlines(const term_typ* t) {
  auto it = outline_table().find(t);
  return it == outline_table().end() ? nullptr : &it->second;
}

void forget_term_outlines(const term_typ* t) { outline_table().erase(t); }

namespace {

std::unordered_map<const term_typ*, std::vector<keepout_window>>& window_table() {
  // Never destroyed, as the outlines: terminals may be freed at exit.
  static auto* table = new std::unordered_map<const term_typ*, std::vector<keepout_window>>;
  return *table;
}

}  // namespace

const std::vector<keepout_window>* keepout_windows(const term_typ* t) {
  auto it = window_table().find(t);
  return it == window_table().end() ? nullptr : &it->second;
}

void set_keepout_windows(const term_typ* t, std::vector<keepout_window> windows) {
  if (windows.empty()) window_table().erase(t);
  else window_table()[t] = std::move(windows);
}

void forget_keepout_windows(const term_typ* t) { window_table().erase(t); }

int32_t largest_outline_gap = 0;

void reset_outline_gap() {
  largest_outline_gap = 0;
  turned_outlines_made = false;
}

// A pad piece standing inside one of its terminal's exact outlines on the
// layer: the outline's index, or -1.
int outline_holding(const shape_typ* piece, int layer, const std::vector<term_outline>& list, const term_typ* t) {
  for (size_t i = 0; i < list.size(); ++i) {
    const term_outline& o = list[i];
    if (layer < o.zlo || layer > o.zhi) continue;
    const auto [lx, ly, hx, hy] = corners_box(o, t->x, t->y);
    if (o.kind ? piece->shapeKind() != o.kind : piece->shapeKind() != RECTANGLE) continue;
    const int64_t rim = o.width / 2 + o.slack;
    if (piece->xlo >= lx - rim && piece->xhi <= hx + rim && piece->ylo >= ly - rim && piece->yhi <= hy + rim)
      return static_cast<int>(i);
  }
  return -1;
}

bool turned_round_piece(const shape_typ* piece, int layer) {
  if (!piece || piece->objKind() != OBJ_TERM || !piece->p_object) return false;
  if (piece->shapeKind() != CIRCLE && piece->shapeKind() != PATH) return false;
  const term_typ* t = piece->term();
  const std::vector<term_outline>* list = term_outlines(t);
  if (!list) return false;
  const int i = outline_holding(piece, layer, *list, t);
  return i >= 0 && (*list)[static_cast<size_t>(i)].kind != 0;
}

namespace {

using outline_point = std::pair<double, double>;

// How far, at most, the copper of a pad turned off the axes stands past the
// pieces cut for it on each axis: its corners are turned about the pin's
// place and cut by truncation, and the pin's place is truncated too.
constexpr int64_t kTruncationReach = 2;

// How far a point is from a box, measured along x or y, whichever is more.
double box_reach(const outline_point& q, const shape_typ* p) {
  const double dx = std::max({0.0, p->xlo - q.first, q.first - p->xhi});
  const double dy = std::max({0.0, p->ylo - q.second, q.second - p->yhi});
  return std::max(dx, dy);
}

// The part of the polygon inside the box (low x, low y, high x, high y),
// clipped one side after the other.
std::vector<outline_point> clip_outline_to_box(std::vector<outline_point> poly, const double box[4]) {
  for (int side = 0; side < 4 && !poly.empty(); ++side) {
    const bool high = side >= 2;
    const int axis = side & 1;
    const auto inside = [&](const outline_point& q) {
      const double v = axis ? q.second : q.first;
      return high ? v <= box[side] : v >= box[side];
    };
    std::vector<outline_point> out;
    for (size_t i = 0; i < poly.size(); ++i) {
      const outline_point& a = poly[i];
      const outline_point& b = poly[(i + 1) % poly.size()];
      const bool ia = inside(a), ib = inside(b);
      if (ia) out.push_back(a);
      if (ia != ib) {
        const double va = axis ? a.second : a.first, vb = axis ? b.second : b.first;
        const double f = (box[side] - va) / (vb - va);
        out.emplace_back(a.first + f * (b.first - a.first), a.second + f * (b.second - a.second));
      }
    }
    poly = std::move(out);
  }
  return poly;
}

// The exact outline a pad's rectangle piece was cut from on the layer, or
// none for a piece of no pad with outlines.
const term_outline* outline_of_piece(const shape_typ* piece, int layer, int* index = nullptr) {
  if (!piece || piece->objKind() != OBJ_TERM || piece->shapeKind() != RECTANGLE || !piece->p_object) return nullptr;
  const term_typ* t = piece->term();
  const std::vector<term_outline>* list = term_outlines(t);
  if (!list) return nullptr;
  const int i = outline_holding(piece, layer, *list, t);
  if (i < 0) return nullptr;
  if (index) *index = i;
  return &(*list)[static_cast<size_t>(i)];
}

// What the router's search asks of a placed terminal's outlines at every
// piece it meets, found once: the tips of each one's exact corners.
void settle_outlines(std::vector<term_outline>& list) {
  const auto rel = [](double v) { return static_cast<int32_t>(std::clamp<double>(v, INT32_MIN, INT32_MAX)); };
  for (term_outline& o : list) {
    if (o.exact.empty()) continue;
    double lx = HUGE_VAL, ly = HUGE_VAL, hx = -HUGE_VAL, hy = -HUGE_VAL;
    for (const auto& [ex, ey] : o.exact)
      lx = std::min(lx, ex), hx = std::max(hx, ex), ly = std::min(ly, ey), hy = std::max(hy, ey);
    o.tips[0] = rel(std::floor(lx)), o.tips[1] = rel(std::floor(ly)), o.tips[2] = rel(std::ceil(hx)),
    o.tips[3] = rel(std::ceil(hy));
  }
}

}  // namespace

// A rounded pad drawn as a polygon of many sides is left to its pieces:
// met by its copper on StickHub (many such pads turned 45 degrees) the
// table went from 4 unrouted and 30 conflicts to 7 and 63.
bool outline_met_by_copper(const term_outline& o) {
  return o.turned && o.kind == 0 && o.width <= 0 && o.exact.size() == 4 && o.corners.size() == 4;
}

bool widen_to_turned_tips(const shape_typ* piece, int layer, int32_t box[4]) {
  if (!turned_outlines_made || !piece || piece->shapeKind() != RECTANGLE) return false;
  const term_outline* o = outline_of_piece(piece, layer);
  if (!o || !o->turned || o->kind != 0 || o->width > 0 || o->exact.empty()) return false;
  const term_typ* t = piece->term();
  const int64_t tip[4] = {int64_t{t->x} + o->tips[0], int64_t{t->y} + o->tips[1], int64_t{t->x} + o->tips[2],
                          int64_t{t->y} + o->tips[3]};
  const int64_t side[4] = {piece->xlo, piece->ylo, piece->xhi, piece->yhi};
  bool widened = false;
  for (int i = 0; i < 4; ++i) {
    box[i] = static_cast<int32_t>(side[i]);
    // Truncation leaves a piece less than two units short on each axis: a
    // side nearer the tip than that stands for the tip.
    const int64_t short_by = i < 2 ? side[i] - tip[i] : tip[i] - side[i];
    if (short_by > 0 && short_by <= kTruncationReach) {
      box[i] = static_cast<int32_t>(tip[i]);
      widened = true;
    }
  }
  return widened;
}

const term_outline* bare_outline_of_piece(const shape_typ* piece, int layer, int* index) {
  int i = -1;
  const term_outline* o = outline_of_piece(piece, layer, &i);
  if (!o || !outline_met_by_copper(*o)) return nullptr;
  if (index) *index = i;
  return o;
}

shape_typ* new_pad_outline_shape(const shape_typ* piece, int layer) {
  const term_outline* outline = outline_of_piece(piece, layer);
  if (!outline || outline->corners.empty()) return nullptr;
  const term_outline& o = *outline;
  const term_typ* t = piece->term();
  const auto [lx, ly, hx, hy] = corners_box(o, t->x, t->y);
  const int64_t rim = o.width > 1 ? o.width / 2 : 0;
  const auto clamp = [](int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  shape_typ* s = new_shape();
  init_shape_fields(s, POLYGON, piece->p_object, OBJ_TERM, 0, clamp(lx - rim), clamp(ly - rim), clamp(hx + rim),
                    clamp(hy + rim), 0, clamp(lx - rim), clamp(ly - rim), clamp(hx + rim), clamp(hy + rim), o.zlo,
                    o.zhi);
  return s;
}

bool outline_cover_box(const shape_typ* piece, int layer, int64_t box[4], int64_t* slants) {
  int index = -1;
  const term_outline* outline = outline_of_piece(piece, layer, &index);
  if (!outline) return false;
  const term_outline& o = *outline;
  const term_typ* t = piece->term();
  const std::vector<term_outline>* list = term_outlines(t);
  // Pieces cut to cover an aperture's rim already hold the copper.
  if (o.width > 0 || o.corners.size() < 3) return false;
  std::vector<const shape_typ*> pieces;
  for (const shape_typ* p = t->shape; p; p = p->next)
    if (p->shapeKind() == RECTANGLE && p->zlo <= layer && layer <= p->zhi && outline_holding(p, layer, *list, t) == index)
      pieces.push_back(p);
  if (std::find(pieces.begin(), pieces.end(), piece) == pieces.end()) pieces.push_back(piece);
  std::vector<outline_point> poly;
  for (const auto& [cx, cy] : o.corners)
    poly.emplace_back(static_cast<double>(t->x) + cx, static_cast<double>(t->y) + cy);
  // How far the outline's edges stand from the nearest piece, at most,
  // found at points along each edge (and so short by half their spacing at
  // most).
  constexpr int kSteps = 32;
  double gap = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const outline_point& a = poly[i];
    const outline_point& b = poly[(i + 1) % poly.size()];
    const double spacing = std::hypot(b.first - a.first, b.second - a.second) / kSteps;
    for (int k = 0; k < kSteps; ++k) {
      const double f = static_cast<double>(k) / kSteps;
      const outline_point q{a.first + f * (b.first - a.first), a.second + f * (b.second - a.second)};
      double nearest = HUGE_VAL;
      for (const shape_typ* p : pieces) nearest = std::min(nearest, box_reach(q, p));
      gap = std::max(gap, nearest + spacing / 2);
    }
  }
  // Every point of the outline is within the gap of some piece, so the
  // outline's part near each piece, boxed, covers the whole of it.
  const double near[4] = {piece->xlo - gap - 1, piece->ylo - gap - 1, piece->xhi + gap + 1, piece->yhi + gap + 1};
  const std::vector<outline_point> part = clip_outline_to_box(std::move(poly), near);
  int64_t lo_x = piece->xlo, lo_y = piece->ylo, hi_x = piece->xhi, hi_y = piece->yhi;
  // The slanted extents too (y - x and x + y): the boxes of the pieces
  // along a pad turned off the axes step out past its slanted edges, and
  // together they stand as a staircase where there is no copper.
  int64_t lo_a = int64_t{piece->ylo} - piece->xhi, hi_a = int64_t{piece->yhi} - piece->xlo;
  int64_t lo_b = int64_t{piece->xlo} + piece->ylo, hi_b = int64_t{piece->xhi} + piece->yhi;
  for (const auto& [x, y] : part) {
    lo_x = std::min(lo_x, static_cast<int64_t>(std::floor(x))), hi_x = std::max(hi_x, static_cast<int64_t>(std::ceil(x)));
    lo_y = std::min(lo_y, static_cast<int64_t>(std::floor(y))), hi_y = std::max(hi_y, static_cast<int64_t>(std::ceil(y)));
    lo_a = std::min(lo_a, static_cast<int64_t>(std::floor(y - x))), hi_a = std::max(hi_a, static_cast<int64_t>(std::ceil(y - x)));
    lo_b = std::min(lo_b, static_cast<int64_t>(std::floor(x + y))), hi_b = std::max(hi_b, static_cast<int64_t>(std::ceil(x + y)));
  }
  // The turned corners, and the pin they turn about, are rounded to whole
  // units, so the copper a user's editor draws may stand up to two units
  // beyond them on each axis, and so twice that along a slant.
  constexpr int64_t kRounding = 2;
  box[0] = lo_x - kRounding, box[1] = lo_y - kRounding, box[2] = hi_x + kRounding, box[3] = hi_y + kRounding;
  if (slants) {
    slants[0] = lo_a - 2 * kRounding, slants[1] = hi_a + 2 * kRounding;
    slants[2] = lo_b - 2 * kRounding, slants[3] = hi_b + 2 * kRounding;
  }
  return true;
}

bool pad_copper_in_window(const shape_typ* piece, int layer, const double window[4], int64_t box[4]) {
  const term_outline* outline = outline_of_piece(piece, layer);
  if (!outline || outline->kind != 0 || outline->width > 0 || outline->corners.size() < 3) return false;
  const term_outline& o = *outline;
  const term_typ* t = piece->term();
  const bool exact = o.exact.size() == o.corners.size();
  std::vector<outline_point> poly;
  for (size_t i = 0; i < o.corners.size(); ++i)
    poly.emplace_back(t->x + (exact ? o.exact[i].first : o.corners[i].first),
                      t->y + (exact ? o.exact[i].second : o.corners[i].second));
  const std::vector<outline_point> part = clip_outline_to_box(std::move(poly), window);
  if (part.empty()) return false;
  double lx = HUGE_VAL, ly = HUGE_VAL, hx = -HUGE_VAL, hy = -HUGE_VAL;
  for (const auto& [x, y] : part) lx = std::min(lx, x), ly = std::min(ly, y), hx = std::max(hx, x), hy = std::max(hy, y);
  box[0] = static_cast<int64_t>(std::floor(lx)), box[1] = static_cast<int64_t>(std::floor(ly));
  box[2] = static_cast<int64_t>(std::ceil(hx)), box[3] = static_cast<int64_t>(std::ceil(hy));
  return true;
}

void reset_flag4_layer_counts() { cached_leading = cached_trailing = -1; }

void count_flag4_layers(int* leading, int* trailing) {
  if (cached_leading < 0) {
    const int n = design_layer_count;
    int c = 0, h = 0;
    while (c < n && layer_record(c + 1) && (layer_record(c + 1)->flags & layer_flags::kFlag4)) ++c;
    while (h < n && layer_record(n - h) && (layer_record(n - h)->flags & layer_flags::kFlag4)) ++h;
    cached_leading = c;
    cached_trailing = h;
  }
  if (leading) *leading = cached_leading;
  if (trailing) *trailing = cached_trailing;
}

int term_shape_owner_kind(const shape_typ* tmpl) {
  switch (tmpl ? tmpl->objKind() : 0) {
    case 2: case 4: case 6: case 7: case 8: case 9: case 20: case 21: case 26: case 28: return tmpl->objKind();
    default: return OBJ_TERM;
  }
}

shape_typ* term_edge_shape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int low, int high, term_typ* t) {
  shape_typ* s = new_shape();
  s->setShapeKind(POLYGON);
  s->setOwner(t, OBJ_TERM);
  s->setLayers(low, high);
  s->setBothPoints(x1, y1, x2, y2);
  s->set(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  s->setDirFromPoints();
  return s;
}

namespace {

// A box template at an angle off the axes: its four rotated corners make a
// polygon whose pieces are the pad's copper; only when the polygon yields no
// pieces do its edges stand for the pad.  A pad left as bare zero-width
// edges has nothing inside it to connect to or to leave from but its
// corners, which are where its neighbours crowd it, and the edges, met as
// diagonal obstacles, fence in the neighbouring pads as well.
shape_typ* rotated_outline_pieces(shape_typ* s, term_typ* t, const int32_t cx[4], const int32_t cy[4],
                                  int owner_kind) {
  shape_typ* border = nullptr;
  shape_typ** tail = &border;
  for (int i = 0; i < 4; ++i) {
    *tail = term_edge_shape(cx[i], cy[i], cx[(i + 1) % 4], cy[(i + 1) % 4], s->zlo, s->zhi, t);
    tail = &(*tail)->next;
  }
  s->destroy();
  shape_typ* pieces = nullptr;
  decompose_shape(border, &pieces, kDecomposeInner, false);
  shape_typ* head = border;
  if (pieces) {
    delete_shape_chain(border, false);
    head = pieces;
  }
  const bool paths = head->shapeKind() == POLYGON;
  for (shape_typ* p = head; p; p = p->next) {
    if (owner_kind != OBJ_TERM) p->setObjKind(owner_kind);
    if (paths) p->setShapeKind(PATH);
  }
  return head;
}

}  // namespace

bool turned_over_template_layers(const shape_typ* tmpl, int* lo, int* hi) {
  const int n = design_layer_count;
  if (!back_side_turns_planes_over()) {
    if (tmpl->zlo == 0) return false;
    int c = 0, h = 0;
    count_flag4_layers(&c, &h);
    *lo = n - std::max(tmpl->zhi - c, 1) - h + 1;
    *hi = n - std::max(tmpl->zlo - c, 1) - h + 1;
    return true;
  }
  // The stack turned over: the template's copper lands on the routing
  // layers between the turned-over places of its ends, or on a plane only.
  const layer_typ* top = nullptr;
  const layer_typ* bottom = nullptr;
  if (tmpl->zlo == 0) {
    const layer_reference* ref = find_layer_reference(tmpl->zhi);
    const layer_typ* named = ref && ref->name ? find_layer(ref->name) : nullptr;
    if (!is_plane_layer(named)) return false;
    top = bottom = stack_turned_over_layer(named);
  } else {
    top = stack_turned_over_layer(layer_record(tmpl->zhi));
    bottom = stack_turned_over_layer(layer_record(tmpl->zlo));
  }
  // Plane positions are counted after the routing layers: a routing layer
  // below (or a plane below) routing layer k stands at k + 1 / 2.
  auto place_of = [n](const layer_typ* l) -> double {
    if (!l) return -1;
    if (is_plane_layer(l)) return l->plane_below_layer + 0.5;
    return l->index >= 1 && l->index <= n ? l->index : -1;
  };
  const double from = place_of(top), to = place_of(bottom);
  if (from < 0 || to < 0) return false;
  const int first = static_cast<int>(std::ceil(std::min(from, to))), last = static_cast<int>(std::floor(std::max(from, to)));
  if (first > last || first < 1 || last > n) return false;
  *lo = first;
  *hi = last;
  return true;
}

shape_typ* term_shape_from_template(shape_typ* s, const shape_typ* tmpl, term_typ* t, int32_t x, int32_t y,
                                    double r, int mirror, bool flip, outline_rest rest) {
  const int owner_kind = term_shape_owner_kind(tmpl);
  s->setOwner(t, owner_kind);
  s->next = nullptr;
  int flipped_lo = 0, flipped_hi = 0;
  if (flip && turned_over_template_layers(tmpl, &flipped_lo, &flipped_hi)) {
    s->setZlo(flipped_lo);
    s->setZhi(flipped_hi);
  } else {
    s->setLayers(tmpl->zlo, tmpl->zhi);
  }
  const int kind = tmpl->shapeKind();
  shape_typ* result = s;
  if (near_zero(r) && mirror == 0) {
    const auto [bx, by] = placed_point(0, 0, x, y, 0.0, 0, rest);
    s->move(bx, by);
  } else if (kind == PATH) {
    const auto [x1, y1] = placed_point(tmpl->xpt, tmpl->ypt, x, y, r, mirror, rest);
    const auto [x2, y2] = placed_point(tmpl->xsize, tmpl->ysize, x, y, r, mirror, rest);
    s->setBothPoints(x1, y1, x2, y2);
    s->setDirFromPoints();
    s->updateBox();
  } else if (kind == CIRCLE) {
    const auto [cx, cy] = placed_point(tmpl->xpt, tmpl->ypt, x, y, r, mirror, rest);
    s->setXYpt(cx, cy);
    const int32_t half = circle_box_reach(tmpl->diameter);
    s->set(cx - half, cy - half, cx + half, cy + half);
  } else if (kind == POLYGON) {
    // An edge of a polygon (a keepout the part carries): its ends on the
    // nearest unit, as a path's.  Cut as a box of its ends with each corner
    // truncated toward the part's origin, the edge stood up to a unit off
    // the copper the check and the user's editor measure.  The edge keeps
    // its second end where a box keeps its size, so a quarter turn or the
    // back side must move that end too: placed as a box, the edge ran from
    // where the part stands to the image's own numbers near the origin, and
    // the polygon made of such edges barred most of the board.
    const auto [x1, y1] = placed_point(tmpl->xpt, tmpl->ypt, x, y, r, mirror, rest);
    const auto [x2, y2] = placed_point(tmpl->xsize, tmpl->ysize, x, y, r, mirror, rest);
    if (!multiple_of_90(r)) s->setShapeKind(PATH);
    s->setBothPoints(x1, y1, x2, y2);
    s->setDirFromPoints();
    s->updateBox();
    return s;
  } else if (!multiple_of_90(r)) {
    int32_t cx[4], cy[4];
    rotated_corners(tmpl, x, y, r, mirror, cx, cy);
    return rotated_outline_pieces(s, t, cx, cy, owner_kind);
  } else {
    const auto [ax, ay] = placed_point(tmpl->xlo, tmpl->ylo, x, y, r, mirror, rest);
    const auto [bx, by] = placed_point(tmpl->xhi, tmpl->yhi, x, y, r, mirror, rest);
    s->set(std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by));
    const auto [px, py] = placed_point(tmpl->xpt, tmpl->ypt, x, y, r, mirror, rest);
    s->setXYpt(px, py);
  }
  if (result->shapeKind() == PATH) {
    result->setDirFromPoints();
    const int d = result->dir();
    if (result->squareAperture() && tmpl->objKind() != OBJ_WIRE && d >= 1 && d <= 4) {
      result->setShapeKind(RECTANGLE);
      result->setCentreFromBox();
      result->setDir(1);
    }
  }
  if (result->shapeKind() == RECTANGLE) result->setXYsize(result->xhi - result->xlo, result->yhi - result->ylo);
  return result;
}

int term_typ::buildShapes(int32_t bx, int32_t by, double r, padstack_typ* padstack, bool flip, int mirror,
                          shape_typ* explicit_shapes, bool clear_flag14, outline_rest rest) {
  const shape_typ* templates = explicit_shapes;
  if (padstack) {
    templates = padstack->shapes;
    if (padstack->array & 1u) {
      if (padstack_typ* a = get_array_of_template(padstack->name, 1, 1, r)) templates = a->shapes;
      else if (trace_output_on) out_printf("### can't get a 1x1 array of this template %s\n", padstack->name);
    }
    if (padstack->flags & padstack_flags::kNoFlip) flip = false;
    if (padstack->flags & padstack_flags::kNoRotation) {
      r = 0.0;
      mirror = 0;
    }
  }
  const int n = design_layer_count;
  int low = n, high = 1;
  bool ranged = false;
  int64_t lx = INT32_MAX, ly = INT32_MAX, hx = int64_t{INT32_MIN} + 1, hy = int64_t{INT32_MIN} + 1;
  shape_typ* head = nullptr;
  shape_typ** tail = &head;
  std::vector<term_outline> outlines;
  // Each padstack outline's place in `outlines`, once a template of it is met.
  std::vector<int> placed(padstack && templates == padstack->shapes ? padstack->outlines.size() : 0, -1);
  std::vector<std::array<int64_t, 4>> placed_box(placed.size());
  std::vector<outline_reach> reaches;
  reaches.reserve(placed.size());
  for (size_t i = 0; i < placed.size(); ++i) reaches.push_back(reach_of(padstack->outlines[i]));
  for (const shape_typ* tmpl = templates; tmpl; tmpl = tmpl->next) {
    // Copper on no routing layer is not the terminal's: a template on a
    // plane layer, or one a part on the other side turns onto a plane.
    int flipped_lo = 0, flipped_hi = 0;
    if (flip ? !turned_over_template_layers(tmpl, &flipped_lo, &flipped_hi) : tmpl->zlo == 0) continue;
    shape_typ* s = new_shape(tmpl);
    s->clearObject();
    s->next = nullptr;
    s->setZoned(false);
    shape_typ* pieces = term_shape_from_template(s, tmpl, this, bx, by, r, mirror, flip, rest);
    bool in_outline = false;
    if (pieces && pieces->zlo != 0)
      for (size_t i = 0; i < placed.size(); ++i)
        if (piece_of_outline(tmpl, reaches[i])) {
          in_outline = true;
          if (placed[i] < 0) {
            placed[i] = static_cast<int>(outlines.size());
            outlines.push_back(placed_outline(padstack->outlines[i], pieces, r, mirror, rest));
            outlines.back().turned = !multiple_of_90(r);
            placed_box[i] = corners_box(outlines.back(), bx, by);
          }
          widen_outline_slack(outlines[static_cast<size_t>(placed[i])], placed_box[i], pieces);
        }
    // A box turned off the axes is cut into pieces inside its slanted
    // sides, which leave its corners bare: its four turned corners are its
    // outline, for the check and the wire ends read to measure against.
    if (!in_outline && pieces && pieces->zlo != 0 && pieces->shapeKind() != PATH && turned_box(tmpl, r, mirror)) {
      outlines.push_back(turned_box_outline(tmpl, pieces, r, mirror, rest));
      outlines.back().turned = true;
      widen_outline_slack(outlines.back(), corners_box(outlines.back(), bx, by), pieces);
    }
    // A round or oblong pad, or a keepout the part carries, likewise: its
    // piece is drawn about a centre on the nearest unit, its copper is
    // between the units.
    if (!in_outline && pieces && pieces->zlo != 0 && turned_round(tmpl, pieces, r, mirror)) {
      outlines.push_back(turned_round_outline(tmpl, pieces, bx, by, r, mirror, rest));
      widen_outline_slack(outlines.back(), corners_box(outlines.back(), bx, by), pieces);
    }
    for (shape_typ* p = pieces; p; p = p->next) {
      // Copper the padstack marks (connect off) stays so in every piece.
      if (tmpl->connect()) p->setConnect(true);
      low = std::min<int>(low, p->zlo);
      high = std::max<int>(high, p->zhi);
      if (p->zlo != 0 && p->zhi <= n) ranged = true;
      lx = std::min<int64_t>(lx, p->xlo);
      ly = std::min<int64_t>(ly, p->ylo);
      hx = std::max<int64_t>(hx, p->xhi);
      hy = std::max<int64_t>(hy, p->yhi);
    }
    *tail = pieces;
    while (*tail) tail = &(*tail)->next;
  }
  p_pads = padstack;
  shape = head;
  for (const term_outline& o : outlines) widen_outline_gap(o, head, bx, by);
  for (const term_outline& o : outlines) turned_outlines_made = turned_outlines_made || o.turned;
  if (outlines.empty()) {
    forget_term_outlines(this);
  } else {
    std::vector<term_outline>& list = outline_table()[this] = std::move(outlines);
    settle_outlines(list);
  }
  if (ranged) {
    zlo = static_cast<uint8_t>(low);
    zhi = static_cast<uint8_t>(high);
  } else {
    zlo = zhi = 0;
  }
  if (head) {
    const int64_t rr = std::max({std::llabs(x - lx), std::llabs(hx - x), std::llabs(y - ly), std::llabs(hy - y)});
    reach_radius = static_cast<int32_t>(std::min<int64_t>(rr, INT32_MAX));
  }
  if (padstack && (padstack->array & 3u)) kind_word |= term_kind::kViaArray;
  if (clear_flag14)
    for (shape_typ* s = head; s; s = s->next)
      if (s->objKind() != OBJ_REGION && s->objKind() != OBJ_TERM_OWNED && s->objKind() != OBJ_NO_RULES) s->clearFlag14();
  // Splitting multi-layer shapes per layer belongs to the zone index's
  // layer rules; nothing here needs it split.
  return 0;
}

// ---------------------------------------------------------------------------
// Small shape tests

bool term_shape_covers(const shape_typ* chain, const term_typ* t) {
  for (const shape_typ* s = chain; s; s = s->next)
    if (s->zlo <= t->zhi && t->zlo <= s->zhi && s->contains(t->x, t->y)) return true;
  return false;
}

const shape_typ* term_piece_at(const term_typ* t, int32_t x, int32_t y, int layer) {
  for (const shape_typ* s = t ? t->shape : nullptr; s; s = s->next)
    if ((layer == 0 || (s->zlo <= layer && layer <= s->zhi)) && s->xlo <= x && x <= s->xhi && s->ylo <= y &&
        y <= s->yhi)
      return s;
  return nullptr;
}

bool point_on_term_copper(const term_typ* t, int32_t x, int32_t y, int layer) {
  return term_piece_at(t, x, y, layer) != nullptr;
}

bool shape_layers_meet(const shape_typ* s, const shape_typ* chain) {
  for (const shape_typ* o = chain; o; o = o->next)
    if (o->zlo <= s->zhi && s->zlo <= o->zhi && o->meets(*s)) return true;
  return false;
}

bool shape_chains_meet(const shape_typ* chain, const term_typ* t) {
  for (const shape_typ* s = chain; s; s = s->next)
    if (shape_layers_meet(s, t->shape)) return true;
  return false;
}

bool turned_lead_axis(const term_typ* t, int layer, int32_t* cx_out, int32_t* cy_out, int* sx, int* sy, double* tip) {
  const std::vector<term_outline>* list = term_outlines(t);
  if (!list || !t->component()) return false;
  for (const term_outline& o : *list) {
    if (layer < o.zlo || layer > o.zhi || o.kind != 0 || o.corners.size() < 3) continue;
    const bool exact = o.exact.size() == o.corners.size();
    std::vector<std::pair<double, double>> poly;
    double cx = 0, cy = 0;
    for (size_t i = 0; i < o.corners.size(); ++i) {
      poly.emplace_back(t->x + (exact ? o.exact[i].first : o.corners[i].first),
                        t->y + (exact ? o.exact[i].second : o.corners[i].second));
      cx += poly.back().first, cy += poly.back().second;
    }
    cx /= static_cast<double>(poly.size()), cy /= static_cast<double>(poly.size());
    // The longest side gives the lead's axis.
    double ax = 0, ay = 0, longest = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
      const auto& a = poly[i];
      const auto& b = poly[(i + 1) % poly.size()];
      const double l = std::hypot(b.first - a.first, b.second - a.second);
      if (l > longest) longest = l, ax = b.first - a.first, ay = b.second - a.second;
    }
    if (longest <= 0) continue;
    // Only a slanted lead: a straight one the router enters along the axes.
    if (std::abs(std::abs(ax) - std::abs(ay)) > 1e-3 * longest) return false;
    const place_typ* part = t->component();
    const int32_t centre_x = static_cast<int32_t>(std::lround(cx)), centre_y = static_cast<int32_t>(std::lround(cy));
    *cx_out = centre_x, *cy_out = centre_y;
    *sx = ax > 0 ? 1 : -1, *sy = ay > 0 ? 1 : -1;
    if (*sx * (centre_x - static_cast<double>(part->x)) + *sy * (centre_y - static_cast<double>(part->y)) < 0)
      *sx = -*sx, *sy = -*sy;
    double reach = -HUGE_VAL;
    for (const auto& [x, y] : poly) reach = std::max(reach, (*sx * (x - centre_x) + *sy * (y - centre_y)) / 2.0);
    *tip = reach;
    return reach > 0;
  }
  return false;
}
