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
double pen_x = 0, pen_y = 0;

// The line context in the world colour and fill; none without a canvas.
cgc_dc* pen_ready() {
  cgc_dc* dc = current_dc();
  if (!dc) return nullptr;
  dc->setLineColour(colour);
  dc->setLineFill(fill);
  dc->setWorldFill(fill);
  return dc;
}
}  // namespace

void set_world_colour(uint32_t rgb) { colour = rgb & 0xFFFFFFu; }
uint32_t world_colour() { return colour; }
void set_world_fill(int f) { fill = f; }
int world_fill() { return fill; }

long long world_shapes_drawn() { return shapes_drawn; }
void count_world_shape() { ++shapes_drawn; }
void clear_world_shapes_drawn() { shapes_drawn = 0; }

void draw_world_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width) {
  const int32_t h = width / 2;
  if (box_outside_view(std::min(x1, x2) - h, std::min(y1, y2) - h, std::max(x1, x2) + h, std::max(y1, y2) + h)) return;
  cgc_dc* dc = pen_ready();
  if (!dc) return;
  int px1, py1, px2, py2;
  world_to_pixel(x1, y1, &px1, &py1);
  world_to_pixel(x2, y2, &px2, &py2);
  cgc gc = dc->lineContext();
  gc.width = std::max(0, scale_length(width));
  if (gc.width <= 1) gc.width = 0;
  dc->drawThickLine(gc, px1, py1, px2, py2);
}

void draw_world_state_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int state) {
  cgc_dc* dc = current_dc();
  if (!dc) return;
  int px1, py1, px2, py2;
  world_to_pixel(x1, y1, &px1, &py1);
  world_to_pixel(x2, y2, &px2, &py2);
  cgc gc = dc->drawState(state);
  gc.rgb = state == 0 ? colour : gc.rgb;
  dc->drawThickLine(gc, px1, py1, px2, py2);
}

void draw_world_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, bool outline) {
  if (box_outside_view(xlo, ylo, xhi, yhi)) return;
  cgc_dc* dc = pen_ready();
  if (!dc) return;
  int x1, y1, x2, y2;
  world_to_pixel(xlo, yhi, &x1, &y1);
  world_to_pixel(xhi, ylo, &x2, &y2);
  if (fill != 19) dc->drawBox(x1, y1, x2, y2);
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
  if (outline || fill == 19) dc->drawPolygon(dc->lineContext(), px.data(), py.data(), n);
}

void pen_move_to(double x, double y) { pen_x = x, pen_y = y; }
void pen_move_by(double dx, double dy) { pen_x += dx, pen_y += dy; }
void pen_position(double* x, double* y) { *x = pen_x, *y = pen_y; }

void pen_draw_by(double dx, double dy) {
  const double x0 = pen_x, y0 = pen_y;
  pen_x += dx, pen_y += dy;
  auto clamp32 = [](double v) { return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)); };
  if (box_outside_view(clamp32(std::floor(std::min(x0, pen_x))), clamp32(std::floor(std::min(y0, pen_y))),
                       clamp32(std::ceil(std::max(x0, pen_x))), clamp32(std::ceil(std::max(y0, pen_y)))))
    return;
  cgc_dc* dc = pen_ready();
  if (!dc) return;
  double ax, ay, bx, by;
  world_to_pixel_d(x0, y0, &ax, &ay);
  world_to_pixel_d(pen_x, pen_y, &bx, &by);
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
