// What the design view offers to the editing layers: drawing and erasing of
// shapes, connections and guides, batches of erasures with one repaint at
// the end, and the view window.  Without a display the requests are only
// counted; the window is kept so that undo can return to it.
#pragma once

#include <cstdint>

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

void begin_batch_undraw();
void end_batch_undraw();
int batch_undraw_depth();
// How many outermost batches have ended (each repainted once).
long long batch_repaint_count();
void draw_shape(const shape_typ* shape);
// Erases a shape by repainting its box.
void erase_shape(const shape_typ* shape);
void repaint_area(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
void draw_connection(const wire_typ* wire);
void erase_connection(const wire_typ* wire);
void draw_net_guides(const net_typ* net, bool draw);
void redraw_terminal(const term_typ* term);
// Debugging drawing: a shape chain, and a line between two points.
void draw_chain(const shape_typ* first);
void draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int state);
void repaint_whole_view();
// A text marker at a world point inside the view.
void draw_point(int32_t x, int32_t y, const char* text, int size);
// The window of the current split view.
void view_window(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi);
// Moves the point in place to the database point of the screen pixel it lies
// in (a round trip through the view transform).
void snap_point_to_pixel(int32_t* x, int32_t* y);
void zoom_to_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, bool keep_aspect);
// Drawing requests made so far (each draw, erase or repaint counts once).
long long view_draw_count();

// The ratsnest display: whether it is on, and its mode (1 last, 2 placed,
// 3 front, 4 back, 5 between, 6 power, 10 selected, 11 all, 12 highlighted).
extern bool ratsnest_enabled;
extern int ratsnest_mode;

// Ghost items (outlines shown while a tool works): added, and erased and
// freed one at a time or all (none given).
void* ghost_add_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void ghost_clear(void* ghost);
int ghost_count();

// Draws the guides of a net unless the net is too dense for the display
// mode.
void skip_dense_net_drawing(const net_typ* net);
