#include "gui/shell/zoom_gesture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "gui/draw/view_redraw.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "gui/shell/command_line.h"
#include "platform/canvas.h"
#include "runtime/output.h"
#include "runtime/work_files.h"

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int kClickPixels = 3, kStrokeStart = 5, kPointerMove = 3;
constexpr int kStepMs = 40;

void canvas_size(int* w, int* h) {
  platform::canvas* c = view_canvas();
  *w = c ? c->width() : 1;
  *h = c ? c->height() : 1;
}

// The canvas with the pen of a stroke's feedback, drawn in exclusive-or so
// that drawing it again takes it away; none without a canvas.
platform::canvas* feedback_canvas() {
  platform::canvas* c = view_canvas();
  if (!c) return nullptr;
  platform::pen p;
  p.rgb = 0xFFFFFF;
  p.mode = platform::pen_mode::xor_bits;
  c->set_pen(p);
  return c;
}

void xor_line(int x0, int y0, int x1, int y1) {
  if (platform::canvas* c = feedback_canvas()) c->line(x0, y0, x1, y1);
}

// The window half the size, centred at the pixel.
void click_zoom(int x, int y) {
  int32_t cx = 0, cy = 0;
  pixel_to_world(x, y, &cx, &cy);
  const view_window_rec v = current_view_window();
  const int64_t hw = (static_cast<int64_t>(v.xhi) - v.xlo) / 4, hh = (static_cast<int64_t>(v.yhi) - v.ylo) / 4;
  run_command(zoom_coord_line(static_cast<int32_t>(cx - hw), static_cast<int32_t>(cy - hh),
                              static_cast<int32_t>(cx + hw), static_cast<int32_t>(cy + hh), false)
                  .c_str());
}

// The window grown about its centre by the factor.
void zoom_out_about_centre(double factor) {
  const view_window_rec v = current_view_window();
  const double cx = (static_cast<double>(v.xlo) + v.xhi) / 2, cy = (static_cast<double>(v.ylo) + v.yhi) / 2;
  const double hw = (static_cast<double>(v.xhi) - v.xlo) * factor / 2, hh = (static_cast<double>(v.yhi) - v.ylo) * factor / 2;
  auto clamp = [](double d) { return static_cast<int32_t>(std::clamp(std::lround(d), -2000000000L, 2000000000L)); };
  run_command(zoom_coord_line(clamp(cx - hw), clamp(cy - hh), clamp(cx + hw), clamp(cy + hh), false).c_str());
}

// The current window as the command that gives it, run once the window
// the gesture started from is back: the journal holds one line for the
// whole gesture, and zoom previous goes back over it.
void settle_window(const saved_view& start, bool dynamic) {
  const view_window_rec now = current_view_window();
  restore_view(start);
  zoom_phase = 9;
  run_command(zoom_coord_line(now.xlo, now.ylo, now.xhi, now.yhi, dynamic).c_str());
  zoom_phase = 0;
  // A pan's line moves the view without painting, the canvas showing it
  // already; the line holds the window in user units, and where that lands
  // beside the window shown the canvas is painted for the window kept.
  const view_window_rec kept = current_view_window();
  if (!dynamic && view_canvas() && (kept.xlo != now.xlo || kept.ylo != now.ylo || kept.xhi != now.xhi || kept.yhi != now.yhi))
    redraw_view();
}

int elapsed_ms(clock_type::time_point since) {
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - since).count());
}

// Holding still: the window closes in on the pointer step by step until the
// button comes up.
void continuous_zoom(int px, int py, gesture_source& source) {
  const saved_view start = save_view();
  zoom_phase = 6;
  canvas_event e;
  for (;;) {
    bool released = false;
    while (source.next(&e, 0)) {
      if (e.type == canvas_event::release && e.button == 2) released = true;
      if (e.type == canvas_event::motion && (std::abs(e.x - px) > kPointerMove || std::abs(e.y - py) > kPointerMove))
        px = e.x, py = e.y;
    }
    if (released) break;
    zoom_phase = 3;
    const view_window_rec v = current_view_window();
    int32_t wx = 0, wy = 0;
    pixel_to_world(px, py, &wx, &wy);
    const double cx = (static_cast<double>(v.xlo) + v.xhi) / 2, cy = (static_cast<double>(v.ylo) + v.yhi) / 2;
    const double tx = cx + (wx - cx) / 5, ty = cy + (wy - cy) / 5;
    const double hw = (static_cast<double>(v.xhi) - v.xlo) * 0.45, hh = (static_cast<double>(v.yhi) - v.ylo) * 0.45;
    if (hw >= 2 && hh >= 2) {
      view_zoom_level(static_cast<int32_t>(tx - hw), static_cast<int32_t>(ty - hh), static_cast<int32_t>(tx + hw),
                      static_cast<int32_t>(ty + hh));
      redraw_view();
      source.show();
    }
    if (source.next(&e, kStepMs)) {
      if (e.type == canvas_event::release && e.button == 2) break;
      if (e.type == canvas_event::motion) px = e.x, py = e.y;
    }
  }
  settle_window(start, true);
}

}  // namespace

stroke_kind classify_stroke(int x0, int y0, int x1, int y1) {
  const int h = std::abs(x1 - x0), v = std::abs(y1 - y0);
  if (h <= kClickPixels && v <= kClickPixels) return stroke_kind::click;
  const bool up = y1 < y0;
  if (up && h * 6 < v) return stroke_kind::previous;
  if (v * 6 >= h) return up ? stroke_kind::box : stroke_kind::zoom_out;
  return x1 > x0 ? stroke_kind::all : stroke_kind::backwards;
}

double zoom_out_factor(int x0, int y0, int* x1, int* y1, int width, int height) {
  const double w = std::max(width, 1), hgt = std::max(height, 1);
  const double rx = hgt < w ? 100 : 100 * w / hgt;
  const double ry = w < hgt ? 100 : 100 * hgt / w;
  const double v = std::abs(*y1 - y0);
  const double fy = (ry + 2 * v) / ry, fx = (rx + 2.0 * (x0 - *x1)) / rx;
  if (fx > fy) {
    *y1 = static_cast<int>(y0 + (x0 - *x1) * hgt / w);
    return fx;
  }
  *x1 = static_cast<int>(x0 - w * (*y1 - y0) / hgt);
  return fy;
}

void zoom_stroke(int x0, int y0, int x1, int y1, bool perform) {
  switch (classify_stroke(x0, y0, x1, y1)) {
    case stroke_kind::click:
      if (perform) click_zoom(x1, y1);
      break;
    case stroke_kind::previous:
      if (perform) run_command_quiet("zoom previous");
      else xor_line(x0, y0, x1, y1);
      break;
    case stroke_kind::box:
      if (perform) {
        int32_t ax = 0, ay = 0, bx = 0, by = 0;
        pixel_to_world(x0, y0, &ax, &ay);
        pixel_to_world(x1, y1, &bx, &by);
        run_command(zoom_coord_line(ax, ay, bx, by, false).c_str());
      } else if (platform::canvas* c = feedback_canvas()) {
        c->rect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1, false);
      }
      break;
    case stroke_kind::zoom_out: {
      int w = 0, h = 0;
      canvas_size(&w, &h);
      int ex = x1, ey = y1;
      const double factor = zoom_out_factor(x0, y0, &ex, &ey, w, h);
      if (perform) zoom_out_about_centre(factor);
      else xor_line(x0, y0, ex, ey);
      break;
    }
    case stroke_kind::all:
      if (perform) run_command_quiet("zoom all");
      else xor_line(x0, y0, x1, y1);
      break;
    case stroke_kind::backwards:
      break;
  }
}

void zoom_gesture(const canvas_event& press, double hold, gesture_source& source) {
  if (press.type != canvas_event::press) return;
  const int x0 = press.x, y0 = press.y;
  const clock_type::time_point start = clock_type::now();
  const int hold_ms = static_cast<int>(hold * 1000);
  canvas_event e;
  int px = x0, py = y0;
  bool stroke = false;
  for (;;) {
    const int left = hold_ms - elapsed_ms(start);
    if (left <= 0) break;
    if (!source.next(&e, left)) continue;
    if (e.type == canvas_event::release && e.button == press.button) {
      zoom_stroke(x0, y0, e.x, e.y, true);
      focus_drawing_window();
      return;
    }
    if (e.type != canvas_event::motion) continue;
    px = e.x, py = e.y;
    if (hold < 1.0) break;
    if (std::abs(px - x0) > kStrokeStart || std::abs(py - y0) > kStrokeStart) {
      stroke = true;
      break;
    }
  }
  if (!stroke) {
    continuous_zoom(px, py, source);
    focus_drawing_window();
    return;
  }
  // The stroke: its feedback follows the pointer until the button comes up.
  // A stroke down is a zoom out shown as it grows: the window moves with
  // the pointer, and goes back when the stroke turns into another one.
  const saved_view start_view = save_view();
  bool zoomed_out = false;
  int live_x = x0, live_y = y0;
  auto follow = [&](int x, int y) {
    if (classify_stroke(x0, y0, x, y) != stroke_kind::zoom_out) {
      if (zoomed_out) {
        zoom_phase = 4;
        restore_view(start_view);
        redraw_view();
        zoomed_out = false;
      }
      zoom_stroke(x0, y0, x, y, false);
      return;
    }
    if (zoomed_out && std::abs(x - live_x) <= 2 && std::abs(y - live_y) <= 2) return;
    int w = 0, h = 0;
    canvas_size(&w, &h);
    int ex = x, ey = y;
    const double factor = zoom_out_factor(x0, y0, &ex, &ey, w, h);
    restore_view(start_view);
    const view_window_rec v = current_view_window();
    const double cx = (static_cast<double>(v.xlo) + v.xhi) / 2, cy = (static_cast<double>(v.ylo) + v.yhi) / 2;
    const double hw = (static_cast<double>(v.xhi) - v.xlo) * factor / 2, hh = (static_cast<double>(v.yhi) - v.ylo) * factor / 2;
    zoom_phase = 1;
    view_zoom_level(static_cast<int32_t>(cx - hw), static_cast<int32_t>(cy - hh), static_cast<int32_t>(cx + hw),
                    static_cast<int32_t>(cy + hh));
    redraw_view();
    zoomed_out = true;
    live_x = x, live_y = y;
  };
  // Feedback drawn in exclusive-or is taken away by drawing it again; a
  // live zoom out has none.
  auto unfollow = [&](int x, int y) {
    if (classify_stroke(x0, y0, x, y) != stroke_kind::zoom_out) zoom_stroke(x0, y0, x, y, false);
  };
  follow(px, py);
  source.show();
  for (;;) {
    if (!source.next(&e, -1)) continue;
    if (e.type == canvas_event::motion) {
      unfollow(px, py);
      px = e.x, py = e.y;
      follow(px, py);
      source.show();
      continue;
    }
    if (e.type == canvas_event::release && e.button == press.button) {
      unfollow(px, py);
      if (zoomed_out) {
        settle_window(start_view, true);
      } else {
        zoom_phase = 0;
        source.show();
        zoom_stroke(x0, y0, e.x, e.y, true);
      }
      break;
    }
  }
  focus_drawing_window();
}

void pan_gesture(const canvas_event& press, gesture_source& source) {
  if (press.type != canvas_event::press) return;
  const saved_view start = save_view();
  int lx = press.x, ly = press.y;
  bool moved = false;
  canvas_event e;
  for (;;) {
    if (!source.next(&e, -1)) continue;
    if (e.type != canvas_event::motion && !(e.type == canvas_event::release && e.button == press.button)) continue;
    if (e.x != lx || e.y != ly) {
      // The picture follows the pointer: the canvas scrolls and only what
      // comes into view is drawn.
      drag_pan(e.x - lx, e.y - ly, false, false);
      source.show();
      lx = e.x, ly = e.y;
      moved = true;
    }
    if (e.type == canvas_event::release) break;
  }
  if (moved) settle_window(start, false);
  focus_drawing_window();
}
