// Where the design view looks and how design units (y upwards) become
// canvas pixels (y downwards): the canvas, the 17 view windows of the zoom
// history (0 the base view of "zoom all", 1 to 16 the zoom levels), the
// scale and offsets of the current one, and the box outside which objects
// are not drawn.
#pragma once

#include <cstdint>

namespace platform {
class canvas;
}

struct view_window_rec {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
};

constexpr int kZoomLevels = 16;

// Gives the view a canvas to draw on (none: the view has no pixels, and a
// zoom keeps the box it is given as it is).
void attach_view_canvas(platform::canvas* canvas);
platform::canvas* view_canvas();

// The current view window, and its index in the history.
view_window_rec current_view_window();
int current_view_index();
// Shows the box as a new zoom level (the level after 16 replaces level 16),
// fitted to the canvas's aspect; an empty box forgets the history.
void view_zoom_level(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
// The base view: the box fitted to the canvas, the history forgotten.
void view_zoom_base(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
// The whole view (canvas and history), to be given back after a picture
// drawn elsewhere.
struct saved_view {
  platform::canvas* canvas = nullptr;
  view_window_rec windows[kZoomLevels + 1];
  int index = 0;
};
saved_view save_view();
void restore_view(const saved_view& saved);
// Moves the current view window so that canvas pixel (dx, dy) becomes its
// top left corner (no new level).
void view_shift_pixels(int dx, int dy);
// Shows the current window as a level of its own when it is the base view
// (a pan leaves the base view as it was); true when it did.
bool view_pan_level();
// The pixel rectangle of a world box on the canvas (corners ordered).
void box_to_pixels(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int* x0, int* y0, int* x1, int* y1);

// Drawing may be limited to a rectangle of pixels (a strip uncovered by a
// scroll): objects outside it are culled.
void set_view_cull_pixels(int x, int y, int w, int h);
void clear_view_cull();
// The world box drawing is limited to: the view window, or the cull box.
view_window_rec view_cull_box();

// Pixels per design unit, and its reciprocal truncated (1 without a canvas).
double view_scale();
int units_per_pixel();
void world_to_pixel(int32_t x, int32_t y, int* px, int* py);
void world_to_pixel_d(double x, double y, double* px, double* py);
// The design point of a pixel.
void pixel_to_world(int px, int py, int32_t* x, int32_t* y);
// A length in pixels, truncated.
int scale_length(double length);
// True when the box lies wholly outside what the canvas shows.
bool box_outside_view(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);

// Lays the canvas out into the split views: the count from the "graphing"
// control, clamped to 1 to 8 with a warning for a value outside (the
// control is set to the count kept); each shown layer gets a split view in
// turn.  The count.
int layout_split_views();
int split_view_count();
// The split rectangle (0 the whole canvas, 1 to 8 the split views) in
// pixels: x0, y0 inclusive, x1, y1 exclusive.
void get_split_rect(int index, int* x0, int* y0, int* x1, int* y1);
// The split view a layer is drawn in (1 while there is one).
int layer_split_view(int layer);
// Makes the transform that of a split view (0: the whole canvas): the
// current view window's top left corner on the rectangle's.
void load_split_view(int index);
