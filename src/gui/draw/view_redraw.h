// Painting the whole design view onto its canvas, and the pictures made
// from it: an off-screen canvas written as a PNG file, or shown in a window.
#pragma once

#include <cstdint>
#include <string>

namespace platform {
class canvas;
}

// Clears the attached canvas to the background and draws the design;
// the shapes drawn (0 without a canvas).
long long redraw_view();
// The blocks and areas drawn for the dummy chip, over the design.
void draw_dummy_areas();
// Clears the attached canvas to the background without drawing the design.
void clear_view_canvas();
// How many full redraws have been made.
long long view_redraw_count();
// The shadow mode a redraw draws in for a "shadow_mode" control value: 4
// (the first pass dimmed) for any positive value, else a flat level 1 to 3
// (the first pass in shadow colour 1 to 3) when one was asked for, else
// the value itself (0 and below: no shadow).
int redraw_shadow_mode(int control);
// Asks for a flat shadow level 1 to 3 while the control is not positive;
// any other level asks for none.  No command word sets a flat level.
void set_flat_shadow_level(int level);
// Moves the canvas contents by (-dx, -dy) pixels and paints the strips that
// come into view (the corner they share once, with the column); a move by
// more than the canvas repaints the whole view.
void scroll_view(int dx, int dy);
// Moves the current view window by (dx, dy) pixels, dy counting upwards,
// and scrolls the canvas with it; with "no_repaint" 1 outside do files the
// view moves and the canvas stays as it was.
void pan_by_pixels(int dx, int dy);
// The view dragged by the pointer's motion (dx, dy) in canvas pixels: the
// picture follows the pointer.  A drag that is journalled elsewhere or
// suppressed moves nothing here.
void drag_pan(int dx, int dy, bool journal, bool suppress);
// The scroll bars of the view.  Along a bar, positions are design units:
// x for the horizontal bar, and for the vertical one measured downwards
// from the design's top (the bar runs down while y grows upwards).  The
// bar runs over the design's extent, widened to take the window shown, and
// its thumb is the window shown.
struct scroll_bar_span {
  int64_t lo = 0, hi = 0, thumb_lo = 0, thumb_hi = 0;
};
scroll_bar_span view_scroll_span(bool vertical);
// The pixels by which the view moves when the thumb's start goes to the
// position: x to the right, y upwards.
void scroll_offset(int32_t position, bool vertical, int* dx, int* dy);
// The thumb dragged to a position: the view follows at once.
void on_scroll_track(int32_t position, bool vertical);
// The thumb let go, or the view paged, at a position: the window it shows
// is run as a "zoom coord" line, which the journal keeps.
void on_scroll_position(int32_t position, bool vertical);
// Pans the canvas pixel (x, y) to the canvas's centre; a move mostly along
// one axis is taken along it alone (the other part under a quarter of it).
// Nothing without a canvas.
void zoom_center_at(int x, int y);
// Runs the "zoom coord" line of the canvas rectangle moved by (dx, dy)
// pixels (y downwards).
void zoom_center_offset(int dx, int dy);

// The design box of the strips the last scroll uncovered: the column's x
// range and the row's y range.
void get_scroll_exposed_rect(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi);
// Paints a rectangle of the canvas anew: its background, then the design
// that meets it.
void repaint_pixels(int x, int y, int w, int h);

// Draws the loaded design at "zoom all" onto an off-screen canvas of the
// size and writes it as a PNG file; the shapes drawn, or -1 with the reason
// in *error.  The view's own canvas and zoom are given back afterwards.
long long write_view_png(const std::string& path, int width, int height, std::string* error);
// The same drawing, onto a canvas the caller owns (left attached).
long long draw_view_at_zoom_all(platform::canvas* canvas);
