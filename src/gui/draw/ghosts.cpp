#include "gui/draw/ghosts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "gui/draw/draw_context.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_transform.h"
#include "platform/canvas.h"
#include "runtime/layout_mode.h"
#include "runtime/output.h"
#include "runtime/pool.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"

namespace {

typed_pool& pool() {
  static auto* p = new typed_pool("ghost_typ", sizeof(ghost_typ), 512, true);
  return *p;
}

struct crosshair_rec {
  bool on = false;
  int32_t x = 0, y = 0;
  int px = 0, py = 0;
  int style = 0, colour = 0;
};
struct cross_rec {
  bool on = false;
  int32_t x = 0, y = 0;
  int px = 0, py = 0;
  int colour = 0;
};
struct gauge_rec {
  bool on = false;
  int32_t x = 0, y = 0;
  int px = 0, py = 0;
  int64_t current = 0, minimum = 0, maximum = 0;
  bool has_minimum = false, has_maximum = false;
  int place_x = 0, place_y = 0;
  bool operator==(const gauge_rec& o) const {
    return on == o.on && x == o.x && y == o.y && px == o.px && py == o.py && current == o.current &&
           minimum == o.minimum && maximum == o.maximum && has_minimum == o.has_minimum &&
           has_maximum == o.has_maximum && place_x == o.place_x && place_y == o.place_y;
  }
};

// A target mark as drawn: the target's pixel point and size, the start of
// its arrow clipped to the canvas, its orientation and colour, and the
// item's world points (the diagonal directions are told in the world).
struct target_mark {
  int32_t tx, ty, size, sx, sy, style, colour;
  int32_t wx0, wy0, wx1, wy1;
  auto key() const { return std::tie(tx, ty, size, sx, sy, style); }
};
// The arrowheads round one target point: a bit per direction a route
// comes from.
struct target_group {
  int32_t tx, ty, size;
  unsigned bits;
  auto key() const { return std::tie(tx, ty, size); }
};
struct target_record {
  std::vector<target_mark> marks;
  std::vector<target_group> groups;
};
struct target_params_rec {
  int32_t size = 0;
  int colour = 0;
};

struct ghost_module {
  ghost_typ* main = nullptr;
  ghost_typ* wires = nullptr;
  ghost_typ* pending_wires = nullptr;
  ghost_typ* targets = nullptr;
  ghost_typ* pending_targets = nullptr;
  target_record drawn_targets;
  target_params_rec target_params;
  bool target_params_set = false;
  bool shown = false;
  // The canvas the shown ghosts are drawn on.
  const platform::canvas* shown_on = nullptr;
  int32_t off_x = 0, off_y = 0;
  int normal_mode = 0, highlight_mode = 2;
  crosshair_rec crosshair;
  cross_rec cross;
  gauge_rec gauge;
};

long long drawings = 0;

ghost_module& G() {
  static auto* g = new ghost_module;
  return *g;
}

ghost_typ* new_item(ghost_kind kind) {
  auto* g = static_cast<ghost_typ*>(pool().alloc());
  g->kind = kind;
  g->cap0 = g->cap1 = -1;
  return g;
}

// Colour -1 is no palette colour: every bit of what lies under it flips.
uint32_t colour_rgb(int colour) { return colour < 0 ? 0xFFFFFFu : slot_rgb(colour); }

// -- projection ----------------------------------------------------------------------------

// Sizes beyond what a canvas can draw are drawn at this many pixels.
constexpr int32_t kLargestPixels = 16000;

int32_t capped(int32_t size) {
  const int64_t most = static_cast<int64_t>(kLargestPixels) * units_per_pixel();
  return static_cast<int32_t>(std::min<int64_t>(size, most));
}
int pixel_size(int32_t size) { return size < 0 ? -1 : scale_length(capped(size)); }

enum : int { kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8 };
int outcode(double x, double y, const view_window_rec& w) {
  int c = 0;
  if (x < w.xlo) c |= kLeft;
  else if (x > w.xhi) c |= kRight;
  if (y < w.ylo) c |= kBelow;
  else if (y > w.yhi) c |= kAbove;
  return c;
}

// Cohen-Sutherland: the part of the segment inside the window; false when
// none is.
bool clip_to_window(double* x0, double* y0, double* x1, double* y1, const view_window_rec& w) {
  int c0 = outcode(*x0, *y0, w), c1 = outcode(*x1, *y1, w);
  for (int guard = 0; guard < 8; ++guard) {
    if (!(c0 | c1)) return true;
    if (c0 & c1) return false;
    const int c = c0 ? c0 : c1;
    double x = 0, y = 0;
    const double dx = *x1 - *x0, dy = *y1 - *y0;
    if (c & kAbove) x = *x0 + dx * (w.yhi - *y0) / dy, y = w.yhi;
    else if (c & kBelow) x = *x0 + dx * (w.ylo - *y0) / dy, y = w.ylo;
    else if (c & kRight) y = *y0 + dy * (w.xhi - *x0) / dx, x = w.xhi;
    else y = *y0 + dy * (w.xlo - *x0) / dx, x = w.xlo;
    if (c == c0) *x0 = x, *y0 = y, c0 = outcode(x, y, w);
    else *x1 = x, *y1 = y, c1 = outcode(x, y, w);
  }
  return !(c0 | c1);
}

bool window_empty(const view_window_rec& w) { return w.xhi <= w.xlo || w.yhi <= w.ylo; }

void to_pixel(double x, double y, int32_t* px, int32_t* py) {
  double dx = 0, dy = 0;
  world_to_pixel_d(x, y, &dx, &dy);
  *px = static_cast<int32_t>(std::floor(dx)), *py = static_cast<int32_t>(std::floor(dy));
}

void project(ghost_typ* g) {
  const ghost_module& m = G();
  const view_window_rec w = current_view_window();
  double x0 = g->x0 + (g->moves0 ? m.off_x : 0), y0 = g->y0 + (g->moves0 ? m.off_y : 0);
  double x1 = g->x1 + (g->moves1 ? m.off_x : 0), y1 = g->y1 + (g->moves1 ? m.off_y : 0);
  g->flags |= kGhostCulled;
  switch (g->kind) {
    case GHOST_LINE:
    case GHOST_WIRE:
    case GHOST_TARGET:
      if (!window_empty(w) && !clip_to_window(&x0, &y0, &x1, &y1, w)) return;
      break;
    case GHOST_BOX: {
      const double lx = std::min(x0, x1), hx = std::max(x0, x1), ly = std::min(y0, y1), hy = std::max(y0, y1);
      if (!window_empty(w)) {
        if (hx < w.xlo || lx > w.xhi || hy < w.ylo || ly > w.yhi) return;
        x0 = std::max<double>(lx, w.xlo), x1 = std::min<double>(hx, w.xhi);
        y0 = std::max<double>(ly, w.ylo), y1 = std::min<double>(hy, w.yhi);
      } else {
        x0 = lx, x1 = hx, y0 = ly, y1 = hy;
      }
      break;
    }
    default: {
      const double r = g->radius;
      if (!window_empty(w) && (x0 + r < w.xlo || x0 - r > w.xhi || y0 + r < w.ylo || y0 - r > w.yhi)) return;
      break;
    }
  }
  to_pixel(x0, y0, &g->px0, &g->py0);
  to_pixel(x1, y1, &g->px1, &g->py1);
  if (g->kind == GHOST_BOX) {
    // Pixels run downwards: the world's top edge is the smaller pixel y.
    const int32_t lx = std::min(g->px0, g->px1), hx = std::max(g->px0, g->px1);
    const int32_t ly = std::min(g->py0, g->py1), hy = std::max(g->py0, g->py1);
    g->px0 = lx, g->py0 = ly, g->px1 = hx, g->py1 = hy;
  }
  g->pwidth = pixel_size(g->width);
  g->pclearance = pixel_size(g->clearance);
  g->pradius = pixel_size(g->radius);
  g->flags &= ~kGhostCulled;
}

void project_list(ghost_typ* list) {
  for (ghost_typ* g = list; g; g = g->next) project(g);
}

void clamp_to_window(int32_t* x, int32_t* y) {
  const view_window_rec w = current_view_window();
  if (window_empty(w)) return;
  *x = std::clamp(*x, w.xlo, w.xhi);
  *y = std::clamp(*y, w.ylo, w.yhi);
}

// -- drawing -------------------------------------------------------------------------------

// The drawing context the ghosts draw with: none while the view has no
// canvas.  Ghosts shown on a canvas the view has since replaced (a window
// laid out anew) went with it: on this one they are not shown yet.
// The pixels the ghosts were drawn on are gone: nothing of them, the
// target marks included, is on the screen to be taken away.
void screen_lost(ghost_module& m) {
  m.shown = false, m.shown_on = nullptr;
  m.drawn_targets = target_record{};
}

cgc_dc* ghost_dc() {
  cgc_dc* dc = current_dc();
  ghost_module& m = G();
  if (m.shown && dc && m.shown_on && dc->canvas() != m.shown_on) screen_lost(m);
  return dc;
}

cgc state_gc(cgc_dc* dc, int state, int colour, int width) {
  cgc gc = dc->drawState(state);
  gc.rgb = colour_rgb(colour);
  gc.width = width <= 1 ? 0 : width;
  gc.fill = 0;
  return gc;
}

void draw_line_item(cgc_dc* dc, const ghost_typ* g) {
  cgc gc = state_gc(dc, 1, g->colour, g->pwidth);
  dc->drawThickLine(gc, g->px0, g->py0, g->px1, g->py1);
}

void draw_box_item(cgc_dc* dc, const ghost_typ* g) {
  cgc gc = state_gc(dc, 1, g->colour, 0);
  dc->drawRect(gc, g->px0, g->py0, g->px1 - g->px0 + 1, g->py1 - g->py0 + 1);
}

void draw_circle_item(cgc_dc* dc, const ghost_typ* g) {
  cgc gc = state_gc(dc, 1, g->colour, pixel_size(g->width));
  dc->drawCircle(gc, g->px0, g->py0, g->pradius);
}

// The outline of a wire widened by its clearance each side: the two long
// sides and a half circle of points round each end.
void draw_clearance_outline(cgc_dc* dc, const ghost_typ* g) {
  const double half = (g->pwidth + 2.0 * g->pclearance) / 2.0;
  const double dx = g->px1 - g->px0, dy = g->py1 - g->py0;
  const double length = std::hypot(dx, dy);
  const double ux = length > 0 ? dx / length : 1.0, uy = length > 0 ? dy / length : 0.0;
  constexpr int kSteps = 8;
  constexpr double kPi = 3.14159265358979323846;
  std::vector<int> xs, ys;
  auto end = [&](double cx, double cy, double from) {
    for (int i = 0; i <= kSteps; ++i) {
      const double a = from + kPi * i / kSteps;
      const double c = std::cos(a), s = std::sin(a);
      // About the wire's own direction.
      xs.push_back(static_cast<int>(std::lround(cx + half * (c * -uy + s * ux))));
      ys.push_back(static_cast<int>(std::lround(cy + half * (c * ux + s * uy))));
    }
  };
  end(g->px1, g->py1, 0.0);
  end(g->px0, g->py0, kPi);
  cgc gc = state_gc(dc, 2, g->colour, 0);
  dc->drawPolygon(gc, xs.data(), ys.data(), static_cast<int>(xs.size()));
}

void draw_wire_item(cgc_dc* dc, const ghost_typ* g) {
  if (!g->outline_only) {
    cgc gc = state_gc(dc, 1, g->colour, std::max(g->pwidth, 1));
    gc.fill = g->fill;
    if (g->pwidth > 1 && g->px0 == g->px1 && g->py0 == g->py1)
      dc->fillCircle(gc, g->px0, g->py0, g->pwidth / 2);
    else
      dc->drawThickLine(gc, g->px0, g->py0, g->px1, g->py1);
  }
  if (g->clearance != 0) draw_clearance_outline(dc, g);
}

void draw_item(cgc_dc* dc, const ghost_typ* g) {
  if (g->flags & kGhostCulled) return;
  ++drawings;
  switch (g->kind) {
    case GHOST_LINE: draw_line_item(dc, g); break;
    case GHOST_BOX: draw_box_item(dc, g); break;
    case GHOST_CIRCLE: draw_circle_item(dc, g); break;
    case GHOST_WIRE: draw_wire_item(dc, g); break;
    case GHOST_COMPLEX_VIA: out_printf("## Need to implement render_complex_via()\n"); break;
    default:
      if (trace_output_on) out_printf("## Shouldn't be calling render_target\n");
      break;
  }
}

// The full-window crosshair: its two lines meet in a pixel drawn once, so
// that the exclusive-or leaves no hole there.
void draw_crosshair(cgc_dc* dc) {
  ++drawings;
  const crosshair_rec& c = G().crosshair;
  cgc gc = state_gc(dc, 1, c.colour, 0);
  gc.style = 0;
  platform::canvas* canvas = dc->canvas();
  dc->drawThickLine(gc, 0, c.py, canvas->width() - 1, c.py);
  if (c.py > 0) dc->drawThickLine(gc, c.px, 0, c.px, c.py - 1);
  if (c.py + 1 < canvas->height()) dc->drawThickLine(gc, c.px, c.py + 1, c.px, canvas->height() - 1);
}

// The small cross, half-size 3 and two pixels thick, as one outline filled
// so that no pixel of it is drawn twice.
void draw_cross(cgc_dc* dc) {
  ++drawings;
  const cross_rec& c = G().cross;
  constexpr int h = 3, t = 1;
  const int x = c.px, y = c.py;
  const int xs[12] = {x - t, x + t, x + t, x + h, x + h, x + t, x + t, x - t, x - t, x - h, x - h, x - t};
  const int ys[12] = {y - h, y - h, y - t, y - t, y + t, y + t, y + h, y + h, y + t, y + t, y - t, y - t};
  cgc gc = state_gc(dc, 1, c.colour, 0);
  dc->fillPolygon(gc, xs, ys, 12);
}

// The length gauge: a line 32 pixels long from the point, scaled between
// the smallest and the largest of the length and its limits, a tick at
// each limit named "Min" or "Max" below it, the difference from the nearer
// limit above that one, and an X at the length; ticks and X in the colour
// of a limit the length meets, or of one it does not.
constexpr int kGaugeLength = 32;
constexpr int kGaugeSlot = 63, kLimitMetSlot = 64, kLimitMissedSlot = 65;
// Limits nearer than this many pixels would write their labels over each
// other: only the nearer one is shown.
constexpr int kLimitsApart = 25;
void draw_gauge(cgc_dc* dc) {
  ++drawings;
  const gauge_rec& g = G().gauge;
  if (!g.has_minimum && !g.has_maximum) return;
  const int64_t v = g.current;
  int64_t lo = v, hi = v;
  if (g.has_minimum) {
    if (v < g.minimum) hi = g.minimum;
    if (g.minimum < v) lo = g.minimum;
  }
  if (g.has_maximum) {
    if (g.maximum < lo) lo = g.maximum;
    if (hi < g.maximum) hi = g.maximum;
  }
  const bool meets_minimum = !g.has_minimum || v >= g.minimum, meets_maximum = !g.has_maximum || g.maximum >= v;
  constexpr int64_t kNoLimit = std::numeric_limits<int32_t>::max();
  const int64_t dmin = g.has_minimum ? v - g.minimum : kNoLimit, dmax = g.has_maximum ? v - g.maximum : kNoLimit;
  bool minimum_nearer = std::llabs(dmin) < std::llabs(dmax);
  if (g.has_maximum && v > g.maximum) minimum_nearer = false;
  if (!minimum_nearer && g.has_minimum && v < g.minimum) minimum_nearer = true;
  const double scale = hi != lo ? static_cast<double>(kGaugeLength) / static_cast<double>(hi - lo) : kGaugeLength;
  auto at = [&](int64_t value) { return static_cast<int>(std::trunc(scale * static_cast<double>(value - lo) + 0.5)); };
  const int pmin = at(g.minimum), pmax = at(g.maximum), pv = at(v);
  bool show_minimum = g.has_minimum, show_maximum = g.has_maximum;
  if (show_minimum && show_maximum && std::abs(pmax - pmin) < kLimitsApart) {
    if (minimum_nearer) show_maximum = false;
    else show_minimum = false;
  }
  const int x = g.px + g.place_x, y = g.py + g.place_y;
  dc->drawThickLine(state_gc(dc, 1, kGaugeSlot, 0), x, y, x + kGaugeLength, y);
  auto limit = [&](int p, bool met, const char* label, bool nearer, int64_t difference) {
    const int slot = met ? kLimitMetSlot : kLimitMissedSlot;
    const cgc gc = state_gc(dc, 1, slot, 0);
    const int px = x + p;
    dc->drawThickLine(gc, px, y - 4, px, y + 4);
    dc->drawThickLine(gc, px - 1, y - 4, px - 1, y + 4);
    // The labels take the state's colour: the state is the tick's for them
    // and as it was afterwards.
    const cgc saved = dc->drawState(1);
    dc->setDrawState(1, gc.rgb, 0, 1);
    dc->drawAlignedText(px, y + 6, label, 1, -1, 0, 1, 2);
    if (nearer) {
      char text[48];
      text[0] = '+';
      format_user_units(static_cast<int32_t>(difference), text + 1, 2);
      dc->drawAlignedText(px, y - 5, difference > 0 ? text : text + 1, 1, -1, 0, 1, 0);
    }
    dc->setDrawState(1, saved.rgb, saved.fill, saved.width);
  };
  if (show_minimum) limit(pmin, meets_minimum, "Min", minimum_nearer, dmin);
  if (show_maximum) limit(pmax, meets_maximum, "Max", !minimum_nearer, dmax);
  const cgc mark = state_gc(dc, 1, meets_minimum && meets_maximum ? kLimitMetSlot : kLimitMissedSlot, 0);
  const int mx = x + pv;
  dc->drawThickLine(mark, mx - 4, y - 4, mx + 4, y + 4);
  dc->drawThickLine(mark, mx - 4, y + 4, mx + 4, y - 4);
}

// -- target marks --------------------------------------------------------------------------

// The arrow glyph: nine segments from two tables of offsets; the straight
// one points down (y grows), its tail at the anchor.
constexpr int kStraightX[18] = {-4, -4, -3, -3, -2, -2, -1, -1, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4};
constexpr int kStraightY[18] = {7, 8, 7, 9, 8, 10, 0, 11, 0, 12, 0, 11, 8, 10, 7, 9, 7, 8};
constexpr int kDiagonalX[18] = {1, 2, 5, 6, 0, 3, 5, 6, -1, 6, 0, 6, 1, 6, 1, 6, -1, 6};
constexpr int kDiagonalY[18] = {-1, -1, -1, -1, 0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5};

// Directions in pixels: 1 down, 2 up, 3 right, 4 left, 5 to 8 the diagonals.
void draw_arrow(cgc_dc* dc, int x, int y, int direction, int colour) {
  struct glyph {
    const int *xs, *ys;
    int sx, sy;
  };
  static const glyph glyphs[8] = {
      {kStraightX, kStraightY, 1, 1},  {kStraightX, kStraightY, 1, -1}, {kStraightY, kStraightX, 1, 1},
      {kStraightY, kStraightX, -1, 1}, {kDiagonalX, kDiagonalY, 1, 1},  {kDiagonalX, kDiagonalY, -1, -1},
      {kDiagonalX, kDiagonalY, 1, -1}, {kDiagonalX, kDiagonalY, -1, 1},
  };
  if (direction < 1 || direction > 8) {
    if (view_engr) out_printf("## bad direction %d in draw_arrow\n", direction);
    return;
  }
  const glyph& g = glyphs[direction - 1];
  cgc gc = state_gc(dc, 1, colour, 0);
  for (int k = 0; k < 9; ++k)
    dc->drawThickLine(gc, x + g.sx * g.xs[2 * k], y + g.sy * g.ys[2 * k], x + g.sx * g.xs[2 * k + 1],
                      y + g.sy * g.ys[2 * k + 1]);
}

// The direction bits of a target group, each an arrowhead d pixels from
// the target on the side its route comes from, pointing away.
constexpr unsigned kFromBelow = 1, kFromAbove = 2, kFromRight = 4, kFromLeft = 8;
constexpr unsigned kFromBelowRight = 16, kFromBelowLeft = 32, kFromAboveRight = 64, kFromAboveLeft = 128;
void draw_arrows_around(cgc_dc* dc, int x, int y, int d, unsigned bits, int colour) {
  if (d < 0) return;
  struct around {
    unsigned bit;
    int dx, dy, direction;
  };
  static const around arrows[8] = {
      {kFromBelow, 0, 1, 1},      {kFromAbove, 0, -1, 2},     {kFromRight, 1, 0, 3},      {kFromLeft, -1, 0, 4},
      {kFromBelowRight, 1, 1, 5}, {kFromAboveLeft, -1, -1, 6}, {kFromAboveRight, 1, -1, 7}, {kFromBelowLeft, -1, 1, 8},
  };
  for (const around& a : arrows)
    if (bits & a.bit) draw_arrow(dc, x + a.dx * d, y + a.dy * d, a.direction, colour);
}

// The target mark at a pixel point, or, when the point lies off the
// canvas, an arrow at the canvas edge where its route leaves it.
constexpr int kTargetInset = 12;
void draw_target(cgc_dc* dc, int x0, int y0, int x, int y, int orientation, int colour) {
  const int right = dc->canvas()->width(), bottom = dc->canvas()->height();
  constexpr int i = kTargetInset;
  cgc gc = state_gc(dc, 1, colour, 0);
  auto bars = [&](bool vertical) {
    const int offsets[3][2] = {{-5, 10}, {0, 20}, {5, 10}};
    for (const auto& o : offsets) {
      if (vertical) dc->drawThickLine(gc, x + o[0], y - o[1], x + o[0], y + o[1]);
      else dc->drawThickLine(gc, x - o[1], y + o[0], x + o[1], y + o[0]);
    }
  };
  switch (orientation) {
    case 1:
      if (y <= 0) draw_arrow(dc, x, i, 2, colour);
      else if (y >= bottom) draw_arrow(dc, x, bottom - i, 1, colour);
      else bars(true);
      return;
    case 2:
      if (x <= 0) draw_arrow(dc, i, y, 4, colour);
      else if (x >= right) draw_arrow(dc, right - i, y, 3, colour);
      else bars(false);
      return;
    case 5:
    case 6: {
      view_window_rec inset{i, i, right - i, bottom - i};
      double sx = x0, sy = y0, ex = x, ey = y;
      if (!clip_to_window(&sx, &sy, &ex, &ey, inset)) return;
      const int mx = static_cast<int>(ex), my = static_cast<int>(ey);
      if (mx == x && my == y) {
        constexpr int X[6] = {-11, 3, -14, 14, -3, 11}, Y[6] = {-3, 11, -14, 14, -11, 3};
        const int flip = orientation == 5 ? -1 : 1;
        for (int k = 0; k < 6; k += 2)
          dc->drawThickLine(gc, x + X[k], y + flip * Y[k], x + X[k + 1], y + flip * Y[k + 1]);
      } else if (orientation == 5) {
        draw_arrow(dc, mx, my, i >= mx || i < my ? 8 : 7, colour);
      } else {
        draw_arrow(dc, mx, my, i < mx && i < my ? 5 : 6, colour);
      }
      return;
    }
    default:
      if (view_engr) out_printf("## Strange orientation %d in draw_target\n", orientation);
  }
}

// The marks of a target list, sorted and without repeats, and their
// groups by target point and size with the directions they come from.
target_record target_record_of(const ghost_typ* list) {
  target_record r;
  for (const ghost_typ* g = list; g; g = g->next) {
    if (g->flags & kGhostCulled) continue;
    // The projection left the start on the canvas, cut along the segment.
    r.marks.push_back({g->px1, g->py1, g->pwidth, g->px0, g->py0, g->mode, g->colour, g->x0, g->y0, g->x1, g->y1});
  }
  std::sort(r.marks.begin(), r.marks.end(), [](const target_mark& a, const target_mark& b) { return a.key() < b.key(); });
  r.marks.erase(std::unique(r.marks.begin(), r.marks.end(),
                            [](const target_mark& a, const target_mark& b) { return a.key() == b.key(); }),
                r.marks.end());
  for (const target_mark& m : r.marks) {
    unsigned bit = 0;
    const int64_t dx = static_cast<int64_t>(m.wx1) - m.wx0, dy = static_cast<int64_t>(m.wy1) - m.wy0;
    if (m.sx == m.tx && m.sy != m.ty) bit = m.ty < m.sy ? kFromBelow : kFromAbove;
    else if (m.sy == m.ty && m.sx != m.tx) bit = m.tx < m.sx ? kFromRight : kFromLeft;
    else if (dx != 0 && dx == dy) bit = dy < 0 ? kFromAboveRight : kFromBelowLeft;
    else if (dx != 0 && dx == -dy) bit = dy < 0 ? kFromAboveLeft : kFromBelowRight;
    else if (trace_output_on) out_printf("### strange target\n");
    if (!r.groups.empty() && r.groups.back().key() == std::tie(m.tx, m.ty, m.size)) r.groups.back().bits |= bit;
    else r.groups.push_back({m.tx, m.ty, m.size, bit});
  }
  return r;
}

// Draws what differs between the marks on the screen and the new ones:
// a mark in only one of them, and the arrowheads a group gains or loses.
void draw_target_changes(cgc_dc* dc, const target_record& old_record, const target_record& new_record) {
  auto mark = [&](const target_mark& m) {
    ++drawings;
    draw_target(dc, m.sx, m.sy, m.tx, m.ty, m.style, m.colour);
  };
  auto group = [&](const target_group& g, unsigned bits, int colour) {
    if (bits) ++drawings, draw_arrows_around(dc, g.tx, g.ty, g.size, bits, colour);
  };
  const std::vector<target_mark>&a = old_record.marks, &b = new_record.marks;
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    if (j == b.size() || (i < a.size() && a[i].key() < b[j].key())) mark(a[i++]);
    else if (i == a.size() || b[j].key() < a[i].key()) mark(b[j++]);
    else ++i, ++j;
  }
  // A group's arrows take the colour of its first mark.
  auto colour_of = [](const target_record& r, const target_group& g) {
    for (const target_mark& m : r.marks)
      if (std::tie(m.tx, m.ty, m.size) == g.key()) return m.colour;
    return -1;
  };
  const std::vector<target_group>&ga = old_record.groups, &gb = new_record.groups;
  i = j = 0;
  while (i < ga.size() || j < gb.size()) {
    if (j == gb.size() || (i < ga.size() && ga[i].key() < gb[j].key())) {
      group(ga[i], ga[i].bits, colour_of(old_record, ga[i]));
      ++i;
    } else if (i == ga.size() || gb[j].key() < ga[i].key()) {
      group(gb[j], gb[j].bits, colour_of(new_record, gb[j]));
      ++j;
    } else {
      group(gb[j], ga[i].bits ^ gb[j].bits, colour_of(new_record, gb[j]));
      ++i, ++j;
    }
  }
}

// The marks on the screen become the given ones.
void show_targets(cgc_dc* dc, target_record next) {
  ghost_module& m = G();
  draw_target_changes(dc, m.drawn_targets, next);
  m.drawn_targets = std::move(next);
}

void draw_list(cgc_dc* dc, const ghost_typ* list) {
  for (const ghost_typ* g = list; g; g = g->next) draw_item(dc, g);
}

// Draws an item at once when the ghosts are on the screen.
void draw_if_shown(const ghost_typ* g) {
  if (!G().shown) return;
  if (cgc_dc* dc = ghost_dc()) draw_item(dc, g);
}

ghost_typ* push(ghost_typ** list, ghost_typ* g) {
  g->next = *list;
  *list = g;
  return g;
}

// -- flushing ------------------------------------------------------------------------------

struct wire_end {
  int32_t x, y, ox, oy;  // the end and the item's other end (world)
  ghost_typ* item;
};

bool same_look(const ghost_typ* a, const ghost_typ* b) {
  return a->width == b->width && a->clearance == b->clearance && a->colour == b->colour && a->fill == b->fill &&
         a->outline_only == b->outline_only && a->cap0 == b->cap0 && a->cap1 == b->cap1;
}

void collect_ends(ghost_typ* list, std::vector<wire_end>* ends) {
  for (ghost_typ* g = list; g; g = g->next) {
    if (g->kind != GHOST_WIRE) {
      std::fprintf(stderr, "## Internal error: trying to sort coordinates on ghost type %d\n", g->kind);
      continue;
    }
    g->matched = 0;
    if (g->flags & kGhostCulled) continue;
    ends->push_back({g->x0, g->y0, g->x1, g->y1, g});
    ends->push_back({g->x1, g->y1, g->x0, g->y0, g});
  }
}

// The old and the new set side by side: an item of one that the other
// holds as well (same ends, same look) is left on the screen as it is.
void mark_matching_wires() {
  std::vector<wire_end> ends;
  collect_ends(G().wires, &ends);
  collect_ends(G().pending_wires, &ends);
  std::sort(ends.begin(), ends.end(), [](const wire_end& a, const wire_end& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    if (a.ox != b.ox) return a.ox < b.ox;
    return a.oy < b.oy;
  });
  for (size_t i = 0; i < ends.size(); ++i) {
    ghost_typ* a = ends[i].item;
    if (a->matched) continue;
    for (size_t j = i + 1; j < ends.size(); ++j) {
      const wire_end& e = ends[j];
      if (e.x != ends[i].x || e.y != ends[i].y || e.ox != ends[i].ox || e.oy != ends[i].oy) break;
      ghost_typ* b = e.item;
      if (b == a || b->matched || !same_look(a, b)) continue;
      a->matched = b->matched = 1;
      break;
    }
  }
}

void draw_unmatched(cgc_dc* dc, ghost_typ* list) {
  for (ghost_typ* g = list; g; g = g->next) {
    if (!g->matched) draw_item(dc, g);
    g->matched = 1;
  }
}

}  // namespace

// -- showing and moving --------------------------------------------------------------------

bool ghosts_shown() { return G().shown; }

void ghost_toggle() {
  ghost_module& m = G();
  cgc_dc* dc = ghost_dc();
  if (dc) {
    if (m.crosshair.on) draw_crosshair(dc);
    draw_list(dc, m.wires);
    draw_list(dc, m.main);
    // Hidden, the marks are forgotten; shown again, they come back with
    // the next flush.
    if (m.targets) show_targets(dc, target_record{});
    if (m.gauge.on) draw_gauge(dc);
    if (m.cross.on) draw_cross(dc);
  }
  m.shown = !m.shown;
  m.shown_on = m.shown && dc ? dc->canvas() : nullptr;
}

void ghost_show() {
  ghost_dc();
  if (!G().shown) ghost_toggle();
}

void ghost_hide() {
  ghost_dc();
  if (G().shown) ghost_toggle();
}

void ghost_move_to(int32_t x, int32_t y) {
  ghost_module& m = G();
  if (x == m.off_x && y == m.off_y) return;
  ghost_hide();
  m.off_x = x, m.off_y = y;
  // Only the main list follows the offset.
  project_list(m.main);
  ghost_show();
}

void ghost_reproject(bool hide_first) {
  ghost_module& m = G();
  if (hide_first) ghost_hide();
  if (m.crosshair.on) {
    clamp_to_window(&m.crosshair.x, &m.crosshair.y);
    to_pixel(m.crosshair.x, m.crosshair.y, &m.crosshair.px, &m.crosshair.py);
  }
  if (m.cross.on) to_pixel(m.cross.x, m.cross.y, &m.cross.px, &m.cross.py);
  if (m.gauge.on) to_pixel(m.gauge.x, m.gauge.y, &m.gauge.px, &m.gauge.py);
  project_list(m.wires);
  project_list(m.main);
  project_list(m.targets);
}

// -- adding --------------------------------------------------------------------------------

ghost_typ* ghost_add_line(int32_t x0, int32_t y0, int fixed0, int32_t x1, int32_t y1, int fixed1, int colour,
                          int32_t width) {
  ghost_typ* g = new_item(GHOST_LINE);
  g->x0 = x0, g->y0 = y0, g->x1 = x1, g->y1 = y1;
  g->moves0 = fixed0 == 0, g->moves1 = fixed1 == 0;
  g->colour = colour, g->width = width;
  push(&G().main, g);
  project(g);
  draw_if_shown(g);
  return g;
}

ghost_typ* ghost_add_box(int32_t x0, int32_t y0, int fixed0, int32_t x1, int32_t y1, int fixed1, int colour) {
  ghost_typ* g = new_item(GHOST_BOX);
  g->x0 = x0, g->y0 = y0, g->x1 = x1, g->y1 = y1;
  g->moves0 = fixed0 == 0, g->moves1 = fixed1 == 0;
  g->colour = colour;
  push(&G().main, g);
  project(g);
  draw_if_shown(g);
  return g;
}

int ghost_add_circle(int32_t x, int32_t y, int32_t radius, int fixed, int colour, int32_t line_width) {
  ghost_module& m = G();
  const uint8_t moves = fixed == 0;
  for (ghost_typ** at = &m.main; *at; at = &(*at)->next) {
    ghost_typ* g = *at;
    if (g->kind != GHOST_CIRCLE || g->x0 != x || g->y0 != y || g->radius != radius || g->moves0 != moves ||
        g->colour != colour || g->width != line_width)
      continue;
    // The same circle again takes it away; off the screen there is nothing
    // to erase.
    *at = g->next;
    draw_if_shown(g);
    pool().free(g);
    return 1;
  }
  ghost_typ* g = new_item(GHOST_CIRCLE);
  g->x0 = g->x1 = x, g->y0 = g->y1 = y;
  g->moves0 = g->moves1 = moves;
  g->radius = radius, g->colour = colour, g->width = line_width;
  push(&m.main, g);
  project(g);
  draw_if_shown(g);
  return 0;
}

ghost_typ* ghost_new_wire_item(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t clearance,
                               bool outline_only, int32_t cap0, int32_t cap1, int colour, int fill, int mode) {
  ghost_typ* g = new_item(GHOST_WIRE);
  g->x0 = x0, g->y0 = y0, g->x1 = x1, g->y1 = y1;
  g->width = width, g->clearance = clearance, g->outline_only = outline_only ? 1 : 0;
  g->cap0 = cap0, g->cap1 = cap1, g->colour = colour, g->fill = fill, g->mode = mode;
  return push(&G().pending_wires, g);
}

void ghost_add_wire(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t clearance,
                    bool outline_only, int32_t cap0, int32_t cap1, int colour, int fill, bool highlight) {
  if (!ghost_dc()) return;
  const ghost_module& m = G();
  project(ghost_new_wire_item(x0, y0, x1, y1, width, clearance, outline_only, cap0, cap1, colour, fill,
                              highlight ? m.highlight_mode : m.normal_mode));
}

void ghost_add_wire_mode(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, int32_t clearance,
                         bool outline_only, int colour, int fill, int mode) {
  if (!ghost_dc()) return;
  project(ghost_new_wire_item(x0, y0, x1, y1, width, clearance, outline_only, -1, -1, colour, fill, mode));
}

// -- flushing and clearing -----------------------------------------------------------------


void ghost_free_list(ghost_typ* list) {
  while (list) {
    ghost_typ* next = list->next;
    pool().free(list);
    list = next;
  }
}

void ghost_clear(int keep_screen) {
  ghost_module& m = G();
  if (!keep_screen) ghost_hide();
  m.shown = false;
  m.shown_on = nullptr;
  m.crosshair.on = m.cross.on = m.gauge.on = false;
  ghost_free_list(m.main);
  ghost_free_list(m.wires);
  ghost_free_list(m.pending_wires);
  m.main = m.wires = m.pending_wires = nullptr;
  // The marks went with the hiding (or go with the caller's repaint):
  // none is left to compare with, and none waits for the next flush.
  ghost_free_list(m.targets);
  ghost_free_list(m.pending_targets);
  m.targets = m.pending_targets = nullptr;
  m.drawn_targets = target_record{};
}

void ghost_remove(ghost_typ* item) {
  for (ghost_typ** at = &G().main; *at; at = &(*at)->next) {
    if (*at != item) continue;
    *at = item->next;
    draw_if_shown(item);
    pool().free(item);
    return;
  }
}

// -- markers -------------------------------------------------------------------------------

void ghost_set_crosshair(int32_t x, int32_t y, int style, int colour) {
  ghost_module& m = G();
  crosshair_rec next = m.crosshair;
  next.on = true, next.x = x, next.y = y, next.style = style, next.colour = colour;
  clamp_to_window(&next.x, &next.y);
  to_pixel(next.x, next.y, &next.px, &next.py);
  cgc_dc* dc = m.shown ? ghost_dc() : nullptr;
  const bool same = m.crosshair.on && next.px == m.crosshair.px && next.py == m.crosshair.py &&
                    next.colour == m.crosshair.colour;
  if (dc && m.crosshair.on && !same) draw_crosshair(dc);
  const bool was_on = m.crosshair.on;
  m.crosshair = next;
  if (dc && (!was_on || !same)) draw_crosshair(dc);
}

void ghost_set_crosshair_style(int style) {
  ghost_module& m = G();
  cgc_dc* dc = m.shown && m.crosshair.on ? ghost_dc() : nullptr;
  if (dc) draw_crosshair(dc);
  m.crosshair.style = style;
  if (dc) draw_crosshair(dc);
}

namespace {
// A marker taken off: erased while the ghosts are shown.
void clear_marker(bool* on, void (*draw)(cgc_dc*)) {
  if (!*on) return;
  if (G().shown)
    if (cgc_dc* dc = ghost_dc()) draw(dc);
  *on = false;
}
}  // namespace

void ghost_clear_crosshair() { clear_marker(&G().crosshair.on, draw_crosshair); }

void ghost_set_cross_marker(int32_t x, int32_t y, int colour) {
  ghost_module& m = G();
  cgc_dc* dc = ghost_dc();
  if (!dc) return;
  cross_rec next{true, x, y, 0, 0, colour};
  clamp_to_window(&next.x, &next.y);
  to_pixel(next.x, next.y, &next.px, &next.py);
  const bool same = m.cross.on && next.px == m.cross.px && next.py == m.cross.py && next.colour == m.cross.colour;
  if (same) {
    m.cross = next;
    return;
  }
  if (m.shown && m.cross.on) draw_cross(dc);
  m.cross = next;
  if (m.shown) draw_cross(dc);
}

void ghost_clear_cross_marker() { clear_marker(&G().cross.on, draw_cross); }

void ghost_set_length_gauge(int32_t x, int32_t y, int64_t current, int64_t minimum, int64_t maximum, bool has_minimum,
                            bool has_maximum, int place_x, int place_y) {
  ghost_module& m = G();
  gauge_rec next;
  next.on = true, next.x = x, next.y = y;
  clamp_to_window(&next.x, &next.y);
  to_pixel(next.x, next.y, &next.px, &next.py);
  next.current = current, next.minimum = minimum, next.maximum = maximum;
  next.has_minimum = has_minimum, next.has_maximum = has_maximum;
  next.place_x = place_x, next.place_y = place_y;
  if (next == m.gauge) return;
  cgc_dc* dc = m.shown ? ghost_dc() : nullptr;
  if (dc && m.gauge.on) draw_gauge(dc);
  m.gauge = next;
  if (dc) draw_gauge(dc);
}

void ghost_clear_length_gauge() { clear_marker(&G().gauge.on, draw_gauge); }

long long ghost_drawings() { return drawings; }
const ghost_typ* ghost_main_list() { return G().main; }
const ghost_typ* ghost_wire_list() { return G().wires; }
const ghost_typ* ghost_pending_wires() { return G().pending_wires; }
const ghost_typ* ghost_target_list() { return G().targets; }
bool ghost_target_params_set() { return G().target_params_set; }
int ghost_offset_x() { return G().off_x; }
int ghost_offset_y() { return G().off_y; }

// -- the view's painting -------------------------------------------------------------------

ghost_paint_scope::ghost_paint_scope(bool clears_canvas) {
  ghost_module& m = G();
  // Not ghost_dc: an off-screen picture drawn meanwhile leaves the ghosts
  // on the view's canvas as they are.
  cgc_dc* dc = current_dc();
  if (!m.shown || !dc || dc->canvas() != m.shown_on) return;
  was_shown_ = true;
  // The pixels kept are where the ghosts were drawn, whatever the view's
  // transform has become since.
  if (clears_canvas) screen_lost(m);
  else ghost_hide();
}

ghost_paint_scope::~ghost_paint_scope() {
  if (!was_shown_) return;
  ghost_reproject(false);
  ghost_show();
}

// -- the display hooks ---------------------------------------------------------------------

namespace gui_display {

// The ghost colour of the palette.
constexpr int kGhostSlot = 62;

// Callers below the view add an outline and expect to see it: the ghosts
// are shown with it.
void* ghost_add_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ghost_typ* g = ::ghost_add_line(x1, y1, 1, x2, y2, 1, kGhostSlot, 0);
  ghost_show();
  return g;
}

void ghost_clear(void* ghost) {
  if (ghost) ghost_remove(static_cast<ghost_typ*>(ghost));
  else ::ghost_clear(0);
}

void ghost_add_wire(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, int colour, bool highlight) {
  ::ghost_add_wire(x1, y1, x2, y2, width, 0, false, -1, -1, colour, 0, highlight);
}

void ghost_add_circle(int32_t x, int32_t y, int32_t radius, int colour) { ::ghost_add_circle(x, y, radius, 1, colour, 0); }

void ghost_set_crosshair(int32_t x, int32_t y, int colour) { ::ghost_set_crosshair(x, y, 0, colour); }

void ghost_flush() {
  ghost_module& m = G();
  cgc_dc* dc = ghost_dc();
  if (m.shown && dc) {
    mark_matching_wires();
    // What only one of the two sets holds: the old items are erased, the
    // new ones drawn.
    draw_unmatched(dc, m.wires);
    draw_unmatched(dc, m.pending_wires);
  }
  ghost_free_list(m.wires);
  m.wires = m.pending_wires;
  m.pending_wires = nullptr;
  if (trace_output_on && m.targets && !m.target_params_set) out_printf("## target_ghosts set but no target_params_set\n");
  if (m.shown && dc) show_targets(dc, target_record_of(m.pending_targets));
  ghost_free_list(m.targets);
  m.targets = m.pending_targets;
  m.pending_targets = nullptr;
  ghost_show();
}

void ghost_add_target(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t size, int style, int colour) {
  if (!ghost_dc()) return;
  ghost_typ* g = new_item(GHOST_TARGET);
  g->x0 = x0, g->y0 = y0, g->x1 = x1, g->y1 = y1;
  g->width = size, g->mode = style, g->colour = colour;
  push(&G().pending_targets, g);
  project(g);
}

void ghost_set_target_params(int32_t size, int colour) {
  ghost_module& m = G();
  m.target_params = {size, colour};
  m.target_params_set = true;
}

void length_chart_ghost(int32_t x, int32_t y, int32_t current, int32_t minimum, int32_t maximum, bool has_minimum,
                        bool has_maximum, int orientation) {
  // Pixels from the point to the gauge line's start, clear of the pointer
  // with its labels: to the right at the pointer's height, or centred
  // below with room for the difference above the line.
  const int place_x = orientation == 1 ? 8 : -kGaugeLength / 2, place_y = orientation == 1 ? 0 : 8 + 12;
  ::ghost_set_length_gauge(x, y, current, minimum, maximum, has_minimum, has_maximum, place_x, place_y);
}

void length_chart_ghost_end() { ::ghost_clear_length_gauge(); }

void ghost_reset_modes() {
  ghost_module& m = G();
  m.target_params_set = false;
  if (is_ic_mode()) m.normal_mode = 3, m.highlight_mode = 3;
  else m.normal_mode = 0, m.highlight_mode = 2;
}

}  // namespace gui_display
