/*
 * Draws lines, boxes, circles, polygons and labels given in design units on the current drawing
 * context. A shape typically passes a cull test, takes the context with the shared colour and fill
 * applied, converts its points to pixels and hands them over. Colour, fill, the pen position,
 * dimming and the shape counter are state shared by all callers, so a caller sets the colour and
 * fill before it draws. The budget is only bookkeeping: the drawing functions neither count shapes
 * nor stop when it is spent, so the calling loop must do both.
 */
#include "gui/draw/world_draw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/draw/draw_context.h"
#include "gui/draw/view_transform.h"

namespace {
uint32_t colour = 0xFFFFFF;
int fill = 0;
long long shapes_drawn = 0;
// Objects the open step may still draw from `budget_start`; -1 no budget.
long long budget = -1;
long long budget_start = 0;
double pen_x = 0, pen_y = 0;

// The line context in the world colour and fill; none without a canvas.
cgc_dc* pen_ready() {
  // Colour and fill are applied again for every shape, so set_world_colour and set_world_fill work
  // even while there is no context.
  cgc_dc* dc = current_dc();
  if (!dc) return nullptr;
  dc->setLineColour(colour);
  dc->setLineFill(fill);
  dc->setWorldFill(fill);
  return dc;
}
}  // namespace

namespace {
// A value outside 0 to 1, such as this one, turns dimming off.
double dim_keep = -1.0;
uint32_t dim_background = 0;
// The colour everything is drawn in while one is pending (-1 none).
int64_t pending = -1;

uint32_t dimmed(uint32_t rgb) {
  // Written as a negated range test so that a NaN also leaves the colour unchanged.
  if (!(dim_keep >= 0.0 && dim_keep <= 1.0)) return rgb;
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    // Blends each channel towards the background and rounds. With keep 0.25, a channel of 55 over
    // a background of 255 becomes 255 - 50 = 205; keep 1 returns the colour itself and keep 0 the
    // background.
    const double c = (rgb >> shift) & 0xFFu, b = (dim_background >> shift) & 0xFFu;
    out |= static_cast<uint32_t>(b + (c - b) * dim_keep + 0.5) << shift;
  }
  return out;
}
}  // namespace

// Takes effect at the next set_world_colour; the colour already set is not dimmed afterwards.
void set_world_dimming(double keep, uint32_t background) {
  dim_keep = keep;
  dim_background = background & 0xFFFFFFu;
}

// A pending colour wins over the one asked for and is used undimmed.
void set_world_colour(uint32_t rgb) { colour = pending >= 0 ? static_cast<uint32_t>(pending) : dimmed(rgb & 0xFFFFFFu); }

void set_world_pending_colour(int64_t rgb) {
  // Any negative value ends the pending colour, but the current colour stays at it until
  // set_world_colour is called again.
  pending = rgb < 0 ? -1 : rgb & 0xFFFFFF;
  if (pending >= 0) colour = static_cast<uint32_t>(pending);
}
int64_t world_pending_colour() { return pending; }
uint32_t world_colour() { return colour; }
void set_world_fill(int f) { fill = f; }
int world_fill() { return fill; }

long long world_shapes_drawn() { return shapes_drawn; }
void count_world_shape() { ++shapes_drawn; }
void clear_world_shapes_drawn() {
  // A redraw within a step starts the counter again, and the step's budget
  // with it: what the step drew before was cleared from the canvas.
  shapes_drawn = 0;
  budget_start = 0;
}

void open_world_budget(long long objects) {
  budget = objects;
  budget_start = shapes_drawn;
}
void close_world_budget() { budget = -1; }
// A budget of 100 opened at count 40 is spent at 140. A budget of 0 is spent at once, while a
// negative one never is.
bool world_budget_spent() { return budget >= 0 && shapes_drawn - budget_start >= budget; }

void draw_world_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) {
  // A thick line reaches half its width past its end points, so the cull box grows by that much;
  // otherwise a line just outside the view would lose its visible edge.
  const int32_t h = width / 2;
  if (box_outside_view(std::min(x1, x2) - h, std::min(y1, y2) - h, std::max(x1, x2) + h, std::max(y1, y2) + h)) return;
  cgc_dc* dc = pen_ready();
  if (!dc) return;
  int px1, py1, px2, py2;
  world_to_pixel(x1, y1, &px1, &py1);
  world_to_pixel(x2, y2, &px2, &py2);
  cgc gc = dc->lineContext();
  gc.width = std::max(0, scale_length(width));
  // Widths that scale to one pixel or less are passed as 0: 7 units at scale 0.2 truncate to 1 and
  // become 0, while at 0.5 they give 3.
  if (gc.width <= 1) gc.width = 0;
  dc->drawThickLine(gc, px1, py1, px2, py2);
}

void draw_world_styled_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int style) {
  if (box_outside_view(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2))) return;
  cgc_dc* dc = pen_ready();
  if (!dc) return;
  int px1, py1, px2, py2;
  world_to_pixel(x1, y1, &px1, &py1);
  world_to_pixel(x2, y2, &px2, &py2);
  cgc gc = dc->lineContext();
  gc.width = 0;
  gc.style = style == 1 ? 1 : 0;
  dc->drawThickLine(gc, px1, py1, px2, py2);
}

void draw_world_pixel_arc(int32_t x, int32_t y, int radius, int start, int sweep) {
  if (radius < 0) return;
  // The radius is in pixels and does not change with the zoom; it is turned into design units only
  // for the cull test.
  const int32_t r = radius * units_per_pixel();
  if (box_outside_view(x - r, y - r, x + r, y + r)) return;
  cgc_dc* dc = pen_ready();
  if (!dc) return;
  int cx, cy;
  world_to_pixel(x, y, &cx, &cy);
  cgc gc = dc->lineContext();
  gc.width = 0;
  // Angles come in 64ths of a degree, so a sweep of 5760 is a quarter circle. Positive sweeps turn
  // anticlockwise on the screen because the sine is subtracted from the downward pixel row.
  const double a0 = start / 64.0 * M_PI / 180.0, da = sweep / 64.0 * M_PI / 180.0;
  // Steps of about four pixels along the arc, at least two.
  const int steps = std::clamp(static_cast<int>(std::fabs(da) * radius / 4.0), 2, 256);
  int qx = cx + static_cast<int>(std::lround(radius * std::cos(a0)));
  int qy = cy - static_cast<int>(std::lround(radius * std::sin(a0)));
  for (int k = 1; k <= steps; ++k) {
    const double a = a0 + da * k / steps;
    const int nx = cx + static_cast<int>(std::lround(radius * std::cos(a)));
    const int ny = cy - static_cast<int>(std::lround(radius * std::sin(a)));
    dc->drawThickLine(gc, qx, qy, nx, ny);
    // The next piece starts at the very pixel where this one ended, so rounding leaves no gaps.
    qx = nx, qy = ny;
  }
}

void draw_world_state_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int state) {
  cgc_dc* dc = current_dc();
  if (!dc) return;
  int px1, py1, px2, py2;
  world_to_pixel(x1, y1, &px1, &py1);
  world_to_pixel(x2, y2, &px2, &py2);
  // Width and style come from the context's state entry, not from the world settings; only state 0
  // borrows the world colour. There is no cull test here either.
  cgc gc = dc->drawState(state);
  gc.rgb = state == 0 ? colour : gc.rgb;
  dc->drawThickLine(gc, px1, py1, px2, py2);
}

void draw_world_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, bool outline) {
  if (box_outside_view(xlo, ylo, xhi, yhi)) return;
  cgc_dc* dc = pen_ready();
  if (!dc) return;
  int x1, y1, x2, y2;
  // Pixel rows grow downwards, so the top left corner pairs xlo with yhi. The corners must arrive
  // ordered, as they are not swapped here.
  world_to_pixel(xlo, yhi, &x1, &y1);
  world_to_pixel(xhi, ylo, &x2, &y2);
  // Fill 19 draws no interior, so with outline false such a box leaves nothing on the canvas.
  if (fill != 19) dc->drawBox(x1, y1, x2, y2);
  // The size counts both corner pixels: columns 10 to 14 give a width of 5.
  if (outline) dc->drawRect(dc->lineContext(), x1, y1, x2 - x1 + 1, y2 - y1 + 1);
}

void draw_world_circle(int32_t x, int32_t y, int32_t r, bool filled, int rings) {
  if (box_outside_view(x - r, y - r, x + r, y + r)) return;
  cgc_dc* dc = pen_ready();
  if (!dc) return;
  int px, py;
  world_to_pixel(x, y, &px, &py);
  const int pr = scale_length(r);
  if (filled && fill != 19) dc->fillCircle(dc->lineContext(), px, py, pr);
  // Further rings go inwards, each one pixel smaller than the last.
  for (int i = 0; i < rings; ++i) dc->drawCircle(dc->lineContext(), px, py, pr - i);
}

void draw_world_polygon(const int32_t* xs, const int32_t* ys, int n, bool outline) {
  if (n < 2) return;
  const auto [xlo, xhi] = std::minmax_element(xs, xs + n);
  const auto [ylo, yhi] = std::minmax_element(ys, ys + n);
  if (box_outside_view(*xlo, *ylo, *xhi, *yhi)) return;
  cgc_dc* dc = pen_ready();
  if (!dc) return;
  std::vector<int> px(static_cast<size_t>(n)), py(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) world_to_pixel(xs[i], ys[i], &px[static_cast<size_t>(i)], &py[static_cast<size_t>(i)]);
  if (fill != 19) dc->fillPolygon(dc->lineContext(), px.data(), py.data(), n);
  // Unlike a box, a polygon with fill 19 gets its outline even when none was asked for, so it does
  // not vanish.
  if (outline || fill == 19) dc->drawPolygon(dc->lineContext(), px.data(), py.data(), n);
}

void pen_move_to(double x, double y) { pen_x = x, pen_y = y; }
void pen_move_by(double dx, double dy) { pen_x += dx, pen_y += dy; }
void pen_position(double* x, double* y) { *x = pen_x, *y = pen_y; }

void pen_draw_by(double dx, double dy) {
  const double x0 = pen_x, y0 = pen_y;
  // The pen advances before the cull test and the context check, so a stroke that is skipped still
  // leaves the following ones in place.
  pen_x += dx, pen_y += dy;
  auto clamp32 = [](double v) { return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)); };
  // The cull box is rounded outwards, so a stroke between whole units is not dropped at the view's
  // edge.
  if (box_outside_view(clamp32(std::floor(std::min(x0, pen_x))), clamp32(std::floor(std::min(y0, pen_y))),
                       clamp32(std::ceil(std::max(x0, pen_x))), clamp32(std::ceil(std::max(y0, pen_y)))))
    return;
  cgc_dc* dc = pen_ready();
  if (!dc) return;
  double ax, ay, bx, by;
  world_to_pixel_d(x0, y0, &ax, &ay);
  world_to_pixel_d(pen_x, pen_y, &bx, &by);
  // Consecutive strokes join because the end of one and the start of the next are the same pen
  // position, rounded the same way.
  dc->moveTo(static_cast<int>(std::lround(ax)), static_cast<int>(std::lround(ay)));
  dc->lineTo(static_cast<int>(std::lround(bx)), static_cast<int>(std::lround(by)), 0);
}

void draw_world_pixel(int32_t x, int32_t y) {
  if (box_outside_view(x, y, x, y)) return;
  cgc_dc* dc = pen_ready();
  if (!dc) return;
  int px, py;
  world_to_pixel(x, y, &px, &py);
  dc->drawPoint(dc->lineContext(), px, py);
}

void draw_point_label(int32_t x, int32_t y, const std::string& text, bool centred) {
  // Only the anchor point is tested: the label goes when its point leaves the view, however far
  // the text would reach.
  if (box_outside_view(x, y, x, y)) return;
  cgc_dc* dc = current_dc();
  if (!dc) return;
  int px, py;
  world_to_pixel(x, y, &px, &py);
  // An uncentred label starts four pixels left of and four below its point.
  if (!centred) px -= 4, py += 4;
  dc->drawText(px, py, text, 1, centred);
}

namespace {
bool inside_cull_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  const view_window_rec c = view_cull_box();
  return xlo >= c.xlo && ylo >= c.ylo && xhi <= c.xhi && yhi <= c.yhi;
}

// A closed outline through the world points, in pixels at pen width 0.
void pixel_outline(const int32_t* xs, const int32_t* ys, int n) {
  cgc_dc* dc = pen_ready();
  if (!dc) return;
  cgc gc = dc->lineContext();
  gc.width = 0;
  for (int i = 0; i < n; ++i) {
    int px1, py1, px2, py2;
    world_to_pixel(xs[i], ys[i], &px1, &py1);
    world_to_pixel(xs[(i + 1) % n], ys[(i + 1) % n], &px2, &py2);
    dc->drawThickLine(gc, px1, py1, px2, py2);
  }
}

void world_outline(const int32_t* xs, const int32_t* ys, int n, int32_t width) {
  // Each edge is culled on its own, so the sides of a large shape that lie out of view are
  // skipped. The modulo joins the last point to the first.
  for (int i = 0; i < n; ++i) draw_world_line(xs[i], ys[i], xs[(i + 1) % n], ys[(i + 1) % n], width);
}
}  // namespace

void draw_rect_styled(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int min_size, int t) {
  const int32_t xlo = std::min(x1, x2), ylo = std::min(y1, y2), xhi = std::max(x1, x2), yhi = std::max(y1, y2);
  if (box_outside_view(xlo, ylo, xhi, yhi)) return;
  // A rectangle only partly in view is drawn edge by edge in design units. Its pixel width is
  // converted first: t = 3 at 5 units per pixel is 15 units. min_size plays no part on this path.
  if (!inside_cull_box(xlo, ylo, xhi, yhi)) {
    const int32_t xs[4] = {xlo, xlo, xhi, xhi}, ys[4] = {ylo, yhi, yhi, ylo};
    world_outline(xs, ys, 4, t < 2 ? 0 : t * units_per_pixel());
    return;
  }
  cgc_dc* dc = pen_ready();
  if (!dc) return;
  int left, top, right, bottom;
  world_to_pixel(xlo, yhi, &left, &top);
  world_to_pixel(xhi, ylo, &right, &bottom);
  int w = right - left, h = bottom - top;
  if (min_size > 0 && w < min_size) {
    // Grows the rectangle evenly about its middle, rounding up so that it reaches the minimum:
    // width 5 with minimum 10 gives d = 3 and width 11.
    const int d = (min_size - w + 1) / 2;
    left -= d, w += 2 * d;
  }
  if (min_size > 0 && h < min_size) {
    const int d = (min_size - h + 1) / 2;
    top -= d, h += 2 * d;
  }
  cgc gc = dc->lineContext();
  gc.width = 0;
  dc->drawRect(gc, left, top, w, h);
  const int k = (t - 1) >> 2;
  if (std::min(w, h) <= k || t <= 1) return;
  for (int i = 1; i < k; ++i) {
    dc->drawRect(gc, left - i, top - i, w + 2 * i, h + 2 * i);
    dc->drawRect(gc, left + i, top + i, w - 2 * i, h - 2 * i);
  }
  if (t % 2 == 0) dc->drawRect(gc, left + k, top + k, w - 2 * k, h - 2 * k);
}

void draw_diamond(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // The diamond is sized to go round the box. For a square of side 100, half is 50 and the tips
  // lie 100 from the centre, so the sides pass through the square's corners.
  const int32_t half = std::max((x2 - x1) / 2, (y2 - y1) / 2);
  // Each coordinate is halved before the addition so that the sum cannot overflow.
  const int32_t cx = ((x2 + 1) >> 1) + (x1 >> 1), cy = ((y2 + 1) >> 1) + (y1 >> 1);
  const int64_t gx1 = static_cast<int64_t>(x1) - half, gy1 = static_cast<int64_t>(y1) - half;
  const int64_t gx2 = static_cast<int64_t>(x2) + half, gy2 = static_cast<int64_t>(y2) + half;
  if (box_outside_view(static_cast<int32_t>(gx1), static_cast<int32_t>(gy1), static_cast<int32_t>(gx2),
                       static_cast<int32_t>(gy2)))
    return;
  if (!inside_cull_box(static_cast<int32_t>(gx1), static_cast<int32_t>(gy1), static_cast<int32_t>(gx2),
                       static_cast<int32_t>(gy2))) {
    const int32_t xs[4] = {static_cast<int32_t>(gx1), cx, static_cast<int32_t>(gx2), cx};
    const int32_t ys[4] = {cy, static_cast<int32_t>(gy1), cy, static_cast<int32_t>(gy2)};
    world_outline(xs, ys, 4, 0);
    return;
  }
  cgc_dc* dc = pen_ready();
  if (!dc) return;
  int px, py;
  world_to_pixel(cx, cy, &px, &py);
  int h = 2 * scale_length(half);
  // h is even here, so this catches 0 and 2 and keeps a tiny diamond visible, with tips four
  // pixels from its centre.
  if (h < 3) h = 4;
  cgc gc = dc->lineContext();
  gc.width = 0;
  const int xs[5] = {px - h, px, px + h, px, px - h}, ys[5] = {py, py - h, py, py + h, py};
  for (int i = 0; i < 4; ++i) dc->drawThickLine(gc, xs[i], ys[i], xs[i + 1], ys[i + 1]);
}

void draw_long_diamond(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int32_t g = std::min((x2 - x1) / 2, (y2 - y1) / 2);
  const int32_t cx = (x1 >> 1) + (x2 >> 1), cy = (y1 >> 1) + (y2 >> 1);
  if (box_outside_view(x1 - g, y1 - g, x2 + g, y2 + g)) return;
  // The box's corners alternate with tips pushed out by g from the middle of each side. A box
  // 0..100 by 0..40 has g = 20, with tips at (50, 60), (120, 20), (50, -20) and (-20, 20).
  const int32_t xs[8] = {x1, cx, x2, x2 + g, x2, cx, x1, x1 - g};
  const int32_t ys[8] = {y2, y2 + g, y2, cy, y1, y1 - g, y1, cy};
  if (inside_cull_box(x1 - g, y1 - g, x2 + g, y2 + g))
    pixel_outline(xs, ys, 8);
  else
    world_outline(xs, ys, 8, 0);
}
