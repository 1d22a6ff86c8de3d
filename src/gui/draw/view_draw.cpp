#include "gui/draw/view_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <vector>

#include "database/display/colour_table.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "gui/draw/inspect_draw.h"
#include "gui/draw/repaint.h"
#include "gui/draw/shape_render.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/space_tile_draw.h"
#include "gui/draw/view_redraw.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "gui/draw/world_draw.h"
#include "platform/canvas.h"
#include "runtime/controls.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"

namespace {
int batch_depth = 0;
// Something was taken away inside the open batch: its end repaints.
bool batch_dirty = false;
long long requests = 0;
long long batch_repaints = 0;

// What stood in a box is taken away: at once outside a batch, by the one
// repaint at the batch's end inside one.
void undraw_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  if (!view_canvas()) return;
  if (batch_depth > 0) {
    batch_dirty = true;
    return;
  }
  int x0, y0, x1, y1;
  box_to_pixels(xlo, ylo, xhi, yhi, &x0, &y0, &x1, &y1);
  repaint_pixels(x0 - 1, y0 - 1, x1 - x0 + 3, y1 - y0 + 3);
}

}  // namespace

long long batch_repaint_count() { return batch_repaints; }
long long view_draw_count() { return requests; }

namespace gui_display {

void begin_batch_undraw() { ++batch_depth; }
void end_batch_undraw() {
  if (batch_depth <= 0) {
    if (trace_output_on) out_printf("## batching undraw would have gone negative\n");
    return;
  }
  if (--batch_depth == 0) {
    ++requests, ++batch_repaints;  // the outermost end repaints once
    if (batch_dirty) redraw_view();
    batch_dirty = false;
  }
}
int batch_undraw_depth() { return batch_depth; }
void draw_shape(const shape_typ* shape) {
  ++requests;
  if (shape) ::draw_shape(0, 0, shape);
}
void erase_shape(const shape_typ* shape) {
  ++requests;
  if (shape) undraw_box(shape->xlo, shape->ylo, shape->xhi, shape->yhi);
}
void repaint_area(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  ++requests;
  undraw_box(xlo, ylo, xhi, yhi);
}
void draw_connection(const wire_typ* wire) {
  ++requests;
  if (!wire || !view_canvas()) return;
  if (wire->shape) {
    for (const shape_typ* s = wire->shape; s; s = s->next) ::draw_shape(0, 0, s);
  } else if (wire->termFrom() && wire->termTo()) {
    set_world_colour(slot_rgb(colour_category::kGuide));
    set_world_fill(0);
    draw_world_line(wire->termFrom()->x, wire->termFrom()->y, wire->termTo()->x, wire->termTo()->y, 0);
  }
}
void erase_connection(const wire_typ* wire) {
  ++requests;
  if (!wire || !view_canvas()) return;
  if (wire->shape) {
    for (const shape_typ* s = wire->shape; s; s = s->next) undraw_box(s->xlo, s->ylo, s->xhi, s->yhi);
  } else if (wire->termFrom() && wire->termTo()) {
    const term_typ* a = wire->termFrom();
    const term_typ* b = wire->termTo();
    undraw_box(std::min(a->x, b->x), std::min(a->y, b->y), std::max(a->x, b->x), std::max(a->y, b->y));
  }
}
void draw_net_guides(const net_typ*, bool) { ++requests; }
void skip_dense_net_drawing(const net_typ* net) { gui_display::draw_net_guides(net, true); }
void redraw_terminal(const term_typ* term) {
  ++requests;
  if (!term) return;
  for (const shape_typ* s = term->shape; s; s = s->next) {
    ::draw_shape(0, 0, s);
    draw_pin_exit_marks(term, s);
  }
  if (inspect_terms_display) draw_terminal_label(term);
}
void draw_chain(const shape_typ* first) {
  ++requests;
  for (const shape_typ* s = first; s; s = s->next) ::draw_shape(0, 0, s);
}
void draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int state) {
  ++requests;
  draw_world_state_line(x1, y1, x2, y2, state);
}
void repaint_whole_view() {
  ++requests;
  redraw_view();
}
void clear_view() {
  ++requests;
  clear_view_canvas();
}
// A mark at a point: a small cross in the highlight colour, as wide as
// asked in pixels (at least five).
void draw_point(int32_t x, int32_t y, const char*, int size) {
  ++requests;
  if (!view_canvas()) return;
  const int32_t d = std::max(size, 5) * units_per_pixel() / 2;
  set_world_colour(slot_rgb(colour_category::kHighlight));
  draw_world_line(x - d, y - d, x + d, y + d, 0);
  draw_world_line(x - d, y + d, x + d, y - d, 0);
}
void view_window(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi) {
  const view_window_rec w = current_view_window();
  *xlo = w.xlo, *ylo = w.ylo, *xhi = w.xhi, *yhi = w.yhi;
}
// A box of the canvas's size only moves the view: the canvas scrolls and
// the strips that come into view are painted; any other box is a new zoom
// level.
void zoom_to_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, bool) {
  ++requests;
  platform::canvas* canvas = view_canvas();
  if (canvas && xhi > xlo && yhi > ylo) {
    int x0, y0, x1, y1;
    box_to_pixels(xlo, ylo, xhi, yhi, &x0, &y0, &x1, &y1);
    if (std::abs((x1 - x0) - canvas->width()) <= 3 && std::abs((y1 - y0) - canvas->height()) <= 3) {
      if (current_view_index() == 0 && std::abs(x0) <= 3 && std::abs(y0) <= 3) return;
      view_pan_level();
      // A gesture settling the window it has shown as it went has nothing
      // left to paint.
      if (zoom_phase == 9) {
        view_shift_pixels(x0, y0);
        return;
      }
      pan_by_pixels(x0, -y0);
      return;
    }
  }
  view_zoom_level(xlo, ylo, xhi, yhi);
  repaint_view(2);
}

void snap_point_to_pixel(int32_t* x, int32_t* y) {
  const double p = view_units_per_pixel();
  if (p <= 1.0) return;
  int32_t xlo, ylo, xhi, yhi;
  view_window(&xlo, &ylo, &xhi, &yhi);
  auto to_pixel = [p](int32_t v, int32_t origin) {
    return static_cast<int32_t>(origin + std::floor((static_cast<double>(v) - origin) / p) * p);
  };
  *x = to_pixel(*x, xlo);
  *y = to_pixel(*y, ylo);
}

}  // namespace gui_display
