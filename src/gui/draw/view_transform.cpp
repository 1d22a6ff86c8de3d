/*
 * Holds one view record for the whole program and turns design coordinates into canvas pixels and
 * back. The zoom, shift and restore functions change the current window in the record, and the
 * scale and offsets that the conversions read are derived from that window. Code that replaces the
 * window or canvas therefore has to end in load_view_window, or drawing goes on with the old
 * transform. A split view replaces the same scale and offsets for a while, and load_split_view(0)
 * puts the full canvas back. Culling is separate: it compares world boxes with the current window
 * or a limited box.
 */
#include "gui/draw/view_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/draw/motion_state.h"
#include "database/design.h"
#include "database/layers.h"
#include "platform/canvas.h"
#include "runtime/controls.h"
#include "runtime/messages.h"
#include "runtime/output.h"

namespace {

// windows[index] is the window shown. A scale of 0 means there is no usable transform, because the
// canvas is missing or the window is empty, and the conversions and shifts test for it or yield
// constants.
struct view_rec {
  platform::canvas* canvas = nullptr;
  view_window_rec windows[kZoomLevels + 1];
  int index = 0;
  double scale = 0, x_offset = 0, y_offset = 0;
  bool culled = false;
  view_window_rec cull;
  int splits = 1;
  int rects[9][4] = {};
  std::vector<int> layer_split;  // by layer number
};

// Allocated once and never deleted, so the record can still be used while other static objects are
// destroyed at exit.
view_rec& view() {
  static auto* v = new view_rec;
  return *v;
}

int motion = 0;

void lay_out_rects(view_rec& v);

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
  // The subtraction is done in double because the width of a window can exceed the int32_t range.
  const double sx = v.canvas->width() / std::max(1.0, static_cast<double>(w.xhi) - w.xlo);
  const double sy = v.canvas->height() / std::max(1.0, static_cast<double>(w.yhi) - w.ylo);
  // The smaller scale lets both sides fit. A window 0..4000 by 0..2000 on an 800 x 600 canvas
  // gives 0.2 and 0.3, so 0.2 is kept; y_offset is then 400, which puts y = 2000 on pixel row 0
  // and y = 0 on row 400.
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
  // The side with the larger scale has room to spare and is the one widened. For a 4000 x 2000 box
  // on 800 x 600 that is the height: 600 / 0.2 - 2000 = 1000, half added below and half above,
  // giving 4000 x 3000. Ends past the int32_t range stop at its limits.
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
  lay_out_rects(v);
  // Only the current window takes the new canvas's aspect; the other levels keep the shape they
  // had.
  if (canvas && !empty_box(v.windows[v.index])) v.windows[v.index] = fit_to_canvas(v.windows[v.index]);
  load_view_window();
}

platform::canvas* view_canvas() { return view().canvas; }
view_window_rec current_view_window() { return view().windows[view().index]; }
int current_view_index() { return view().index; }

void view_zoom_level(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  view_rec& v = view();
  const view_window_rec b = normalised(xlo, ylo, xhi, yhi);
  // Tested before fitting, since fit_to_canvas counts a side of zero as 1 and could turn an empty
  // box into a real one.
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
  // The split layout and the cull box are not part of saved_view, so they stay as they are; the
  // scale and offsets are derived again.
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
    // The offset moves by whole pixels and the window follows from it. With scale 0.5 and xlo 100
    // the offset is -50; dx = 10 makes it -60 and xlo 120. xhi must move first, as it needs the
    // old xlo to keep the width.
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
  // The copied window is identical, so the scale and offsets remain valid without a reload.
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
  // The rectangle is taken one pixel larger on each side, so that objects touching its edge are
  // drawn too. It is stored in world units under the present transform, so shift or zoom the view
  // before calling this.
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
  // A scale of 0.3 gives 3; a scale of 2 would truncate to 0 and is raised to 1, so callers can
  // multiply by the result.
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

// Uses the pixel's centre: at scale 0.5 and offset 0, pixel 10 becomes 21, which world_to_pixel
// maps back to 10. Without a scale the pixel numbers are returned unchanged.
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
  // With no window to compare against, nothing is culled. Boxes that just touch the window's edge
  // count as inside.
  if (empty_box(w)) return false;
  return xhi < w.xlo || yhi < w.ylo || xlo > w.xhi || ylo > w.yhi;
}

namespace {

// The split views' rectangles by count: halves, quadrants, then 2 x 3 and
// 2 x 4, the long side across the canvas's longer way relative to the
// design's shape.
void lay_out_rects(view_rec& v) {
  const int w = v.canvas ? v.canvas->width() : 0, h = v.canvas ? v.canvas->height() : 0;
  auto set = [&v](int i, int x0, int y0, int x1, int y1) {
    v.rects[i][0] = x0, v.rects[i][1] = y0, v.rects[i][2] = x1, v.rects[i][3] = y1;
  };
  for (int i = 0; i <= 8; ++i) set(i, 0, 0, w, h);
  const int64_t ew = static_cast<int64_t>(design_bounds.xhi) - design_bounds.xlo;
  const int64_t eh = static_cast<int64_t>(design_bounds.yhi) - design_bounds.ylo;
  // Compares the design's aspect with the canvas's. On 800 x 600 a design 2000 high is wide from a
  // width of 2666 on.
  const bool wide = h > 0 && ew >= static_cast<int64_t>(static_cast<double>(w) * static_cast<double>(eh) / h);
  const int c = v.splits, xm = w / 2, ym = h / 2;
  if (c == 2) {
    if (wide)
      set(1, 0, 0, w, ym), set(2, 0, ym, w, h);
    else
      set(1, 0, 0, xm, h), set(2, xm, 0, w, h);
  } else if (c == 3 || c == 4) {
    set(1, 0, 0, xm, ym), set(2, xm, 0, w, ym), set(3, 0, ym, xm, h), set(4, xm, ym, w, h);
  } else if (c >= 5) {
    // Columns by rows: wide designs get two columns (numbered down each),
    // tall ones two rows (numbered along each).
    const int across = c <= 6 ? 3 : 4;
    for (int k = 0; k < across; ++k)
      for (int side = 0; side < 2; ++side) {
        const int i = side * across + k + 1;
        if (wide)
          set(i, side * xm, k * h / across, side ? w : xm, (k + 1) * h / across);
        else
          set(i, k * w / across, side * ym, (k + 1) * w / across, side ? h : ym);
      }
  }
  // The rectangles past the count repeat the first ones.
  for (int i = c + 1; i <= 8; ++i) {
    // With three views, rectangle 4 repeats 1 and 5 repeats 2. With five, the sixth cell laid out
    // above is overwritten by the first, so that part of the canvas belongs to no view.
    const int from = c >= 2 ? (i - 1) % c + 1 : 0;
    for (int j = 0; j < 4; ++j) v.rects[i][j] = v.rects[from][j];
  }
}

}  // namespace

int layout_split_views() {
  int count = get_ctrl_value("graphing");
  if (count < 1 || count > 8) {
    emit_message("splitViewOutRange", format_int(count));
    count = std::clamp(count, 1, 8);
    set_ctrl_value("graphing", count);
  }
  view_rec& v = view();
  v.splits = count;
  lay_out_rects(v);
  // Each shown layer in turn takes the next split view.
  v.layer_split.assign(static_cast<size_t>(design_layer_count) + 1, 1);
  int next = 0;
  for (int layer = 1; layer <= design_layer_count; ++layer) {
    const layer_typ* rec = layer_record(layer);
    if (!rec || !rec->visible) continue;
    // With four views the fifth shown layer is back in view 1. Hidden layers use up no turn and
    // keep the 1 assigned above.
    v.layer_split[static_cast<size_t>(layer)] = next % count + 1;
    ++next;
  }
  return count;
}

int split_view_count() { return view().splits; }

void get_split_rect(int index, int* x0, int* y0, int* x1, int* y1) {
  if (index > 8) index = (index & 7) + 1;
  const int* r = view().rects[std::clamp(index, 0, 8)];
  *x0 = r[0], *y0 = r[1], *x1 = r[2], *y1 = r[3];
}

int layer_split_view(int layer) {
  const view_rec& v = view();
  if (v.splits <= 1 || layer < 0 || static_cast<size_t>(layer) >= v.layer_split.size()) return 1;
  return v.layer_split[static_cast<size_t>(layer)];
}

void load_split_view(int index) {
  view_rec& v = view();
  // Starting from the full canvas transform means index 0, or a single view, needs nothing more.
  load_view_window();
  if (index <= 0 || v.splits <= 1 || v.scale <= 0) return;
  const view_window_rec& w = v.windows[v.index];
  int x0, y0, x1, y1;
  get_split_rect(index, &x0, &y0, &x1, &y1);
  const double sx = (x1 - x0) / std::max(1.0, static_cast<double>(w.xhi) - w.xlo);
  const double sy = (y1 - y0) / std::max(1.0, static_cast<double>(w.yhi) - w.ylo);
  v.scale = std::min(sx, sy);
  v.x_offset = x0 - static_cast<double>(w.xlo) * v.scale;
  v.y_offset = static_cast<double>(w.yhi) * v.scale + y0;
}
