#include "gui/draw/view_transform.h"

#include <algorithm>
#include <cmath>

#include "gui/draw/motion_state.h"
#include "platform/canvas.h"
#include "runtime/controls.h"
#include "runtime/messages.h"
#include "runtime/output.h"

namespace {

struct view_rec {
  platform::canvas* canvas = nullptr;
  view_window_rec windows[kZoomLevels + 1];
  int index = 0;
  double scale = 0, x_offset = 0, y_offset = 0;
  bool culled = false;
  view_window_rec cull;
};

view_rec& view() {
  static auto* v = new view_rec;
  return *v;
}

int motion = 0;

bool empty_box(const view_window_rec& w) { return w.xhi <= w.xlo || w.yhi <= w.ylo; }

// The scale that shows the whole window on the canvas, and the offsets that
// put its top left corner on the canvas's.
void load_view_window() {
  view_rec& v = view();
  const view_window_rec& w = v.windows[v.index];
  if (!v.canvas || empty_box(w)) {
    v.scale = 0, v.x_offset = 0, v.y_offset = 0;
    return;
  }
  const double sx = v.canvas->width() / std::max(1.0, static_cast<double>(w.xhi) - w.xlo);
  const double sy = v.canvas->height() / std::max(1.0, static_cast<double>(w.yhi) - w.ylo);
  v.scale = std::min(sx, sy);
  v.x_offset = -static_cast<double>(w.xlo) * v.scale;
  v.y_offset = static_cast<double>(w.yhi) * v.scale;
}

// Widens the box on its short side so that it has the canvas's aspect.
view_window_rec fit_to_canvas(view_window_rec b) {
  const view_rec& v = view();
  if (!v.canvas) return b;
  const double bw = std::max(1.0, static_cast<double>(b.xhi) - b.xlo);
  const double bh = std::max(1.0, static_cast<double>(b.yhi) - b.ylo);
  const double sx = v.canvas->width() / bw, sy = v.canvas->height() / bh;
  auto clamp32 = [](double d) {
    return static_cast<int32_t>(std::clamp(d, -2147483648.0, 2147483647.0));
  };
  if (sx > sy) {
    const double grow = v.canvas->width() / sy - bw;
    b.xlo = clamp32(b.xlo - std::trunc(grow / 2));
    b.xhi = clamp32(b.xhi + std::trunc(grow / 2));
  } else {
    const double grow = v.canvas->height() / sx - bh;
    b.ylo = clamp32(b.ylo - std::trunc(grow / 2));
    b.yhi = clamp32(b.yhi + std::trunc(grow / 2));
  }
  return b;
}

view_window_rec normalised(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  return view_window_rec{std::min(xlo, xhi), std::min(ylo, yhi), std::max(xlo, xhi), std::max(ylo, yhi)};
}

}  // namespace

int view_motion_state() { return motion; }
void set_view_motion_state(int state) { motion = state; }

void attach_view_canvas(platform::canvas* canvas) {
  view().canvas = canvas;
  view_rec& v = view();
  if (canvas && !empty_box(v.windows[v.index])) v.windows[v.index] = fit_to_canvas(v.windows[v.index]);
  load_view_window();
}

platform::canvas* view_canvas() { return view().canvas; }
view_window_rec current_view_window() { return view().windows[view().index]; }
int current_view_index() { return view().index; }

void view_zoom_level(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  view_rec& v = view();
  const view_window_rec b = normalised(xlo, ylo, xhi, yhi);
  if (empty_box(b)) {
    v.index = 0;
    v.windows[0] = view_window_rec{};
    load_view_window();
    return;
  }
  if (v.index < kZoomLevels) ++v.index;
  v.windows[v.index] = fit_to_canvas(b);
  load_view_window();
}

void view_zoom_base(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  view_rec& v = view();
  v.index = 0;
  v.windows[0] = fit_to_canvas(normalised(xlo, ylo, xhi, yhi));
  load_view_window();
}

saved_view save_view() {
  const view_rec& v = view();
  saved_view s;
  s.canvas = v.canvas;
  for (int i = 0; i <= kZoomLevels; ++i) s.windows[i] = v.windows[i];
  s.index = v.index;
  return s;
}

void restore_view(const saved_view& s) {
  view_rec& v = view();
  v.canvas = s.canvas;
  for (int i = 0; i <= kZoomLevels; ++i) v.windows[i] = s.windows[i];
  v.index = s.index;
  load_view_window();
}

void view_shift_pixels(int dx, int dy) {
  view_rec& v = view();
  if (v.scale <= 0) return;
  view_window_rec& w = v.windows[v.index];
  if (dx != 0) {
    v.x_offset -= dx;
    const int32_t xlo = static_cast<int32_t>(std::trunc(-v.x_offset / v.scale));
    w.xhi += xlo - w.xlo;
    w.xlo = xlo;
  }
  if (dy != 0) {
    v.y_offset -= dy;
    const int32_t yhi = static_cast<int32_t>(std::trunc(v.y_offset / v.scale));
    w.ylo += yhi - w.yhi;
    w.yhi = yhi;
  }
}

bool view_pan_level() {
  view_rec& v = view();
  if (v.index != 0) return false;
  v.windows[1] = v.windows[0];
  v.index = 1;
  return true;
}

void box_to_pixels(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int* x0, int* y0, int* x1, int* y1) {
  int ax, ay, bx, by;
  world_to_pixel(xlo, yhi, &ax, &ay);
  world_to_pixel(xhi, ylo, &bx, &by);
  *x0 = std::min(ax, bx), *x1 = std::max(ax, bx), *y0 = std::min(ay, by), *y1 = std::max(ay, by);
}

void set_view_cull_pixels(int x, int y, int w, int h) {
  view_rec& v = view();
  int32_t ax, ay, bx, by;
  pixel_to_world(x - 1, y + h, &ax, &ay);
  pixel_to_world(x + w, y - 1, &bx, &by);
  v.cull = normalised(ax, ay, bx, by);
  v.culled = true;
}

void clear_view_cull() { view().culled = false; }

view_window_rec view_cull_box() {
  const view_rec& v = view();
  return v.culled ? v.cull : v.windows[v.index];
}

double view_scale() { return view().scale; }

int units_per_pixel() {
  const double s = view().scale;
  return s > 0 ? std::max(1, static_cast<int>(1.0 / s)) : 1;
}

void world_to_pixel_d(double x, double y, double* px, double* py) {
  const view_rec& v = view();
  *px = v.x_offset + x * v.scale;
  *py = v.y_offset - y * v.scale;
}

void world_to_pixel(int32_t x, int32_t y, int* px, int* py) {
  double dx, dy;
  world_to_pixel_d(x, y, &dx, &dy);
  // Far outside the canvas only the side matters.
  *px = static_cast<int>(std::clamp(std::floor(dx), -1e6, 1e6));
  *py = static_cast<int>(std::clamp(std::floor(dy), -1e6, 1e6));
}

void pixel_to_world(int px, int py, int32_t* x, int32_t* y) {
  const view_rec& v = view();
  if (v.scale <= 0) {
    *x = px, *y = py;
    return;
  }
  *x = static_cast<int32_t>(std::lround((px + 0.5 - v.x_offset) / v.scale));
  *y = static_cast<int32_t>(std::lround((v.y_offset - (py + 0.5)) / v.scale));
}

int scale_length(double length) { return static_cast<int>(length * view().scale); }

bool box_outside_view(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  const view_window_rec w = view_cull_box();
  if (empty_box(w)) return false;
  return xhi < w.xlo || yhi < w.ylo || xlo > w.xhi || ylo > w.yhi;
}

int layout_split_views() {
  int count = get_ctrl_value("graphing");
  if (count < 1 || count > 8) {
    emit_message("splitViewOutRange", format_int(count));
    count = std::clamp(count, 1, 8);
    set_ctrl_value("graphing", count);
  }
  return count;
}
