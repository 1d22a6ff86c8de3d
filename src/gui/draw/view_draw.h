// What the design view offers to the editing layers: drawing and erasing of
// shapes, connections and guides, batches of erasures with one repaint at
// the end, and the view window.  Without a canvas the requests are only
// counted; the window is kept so that undo can return to it.
#pragma once

#include <cstdint>

// The requests the lower floors make too are in the display hooks; the
// view answers them with the functions below.
#include "runtime/display_hooks.h"

// How many outermost batches have ended (each repainted once).
long long batch_repaint_count();
// Drawing requests made so far (each draw, erase or repaint counts once).
long long view_draw_count();

// The view's own answers to the display hooks (install_display_hooks).
namespace gui_display {
void begin_batch_undraw();
void end_batch_undraw();
int batch_undraw_depth();
void draw_shape(const shape_typ* shape);
void erase_shape(const shape_typ* shape);
void repaint_area(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
void draw_connection(const wire_typ* wire);
void erase_connection(const wire_typ* wire);
void draw_net_guides(const net_typ* net, bool draw);
void skip_dense_net_drawing(const net_typ* net);
void redraw_terminal(const term_typ* term);
void draw_chain(const shape_typ* first);
void draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int state);
void repaint_whole_view();
void clear_view();
void draw_point(int32_t x, int32_t y, const char* text, int size);
void view_window(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi);
// A round trip through the view transform.
void snap_point_to_pixel(int32_t* x, int32_t* y);
void zoom_to_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, bool keep_aspect);
}  // namespace gui_display
