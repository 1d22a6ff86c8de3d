// Drawing in design units: each primitive culls what lies outside the
// view, goes through the view transform and draws into the current drawing
// context.  Nothing is drawn while no canvas is attached.
#pragma once

#include <cstdint>
#include <string>

// The colour (0xRRGGBB) and fill pattern the primitives draw with.
void set_world_colour(uint32_t rgb);
uint32_t world_colour();
// The dimmed palette of the shadow display: while on, every colour set is
// drawn that share of the way from the background to itself (a share
// outside 0 to 1 turns it off).
void set_world_dimming(double keep, uint32_t background);
// A pending colour (0xRRGGBB; negative none): while one is pending every
// colour set draws in it instead, as the flat shadow levels draw the
// design in one shadow colour.
void set_world_pending_colour(int64_t rgb);
int64_t world_pending_colour();
void set_world_fill(int fill);
int world_fill();

// A wide line with round ends (width in design units; 0 a hairline).
void draw_world_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width);
// A hairline in the world colour: style 0 solid, 1 dashed.
void draw_world_styled_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int style);
// An arc of the circle about (x, y) through the pixel radius, from the start
// angle over the sweep (sixty-fourths of a degree, counter-clockwise as
// seen), as a hairline in the world colour.
void draw_world_pixel_arc(int32_t x, int32_t y, int radius, int start, int sweep);
// A hairline in drawing state 0 to 3 (1 to 3 exclusive-or).
void draw_world_state_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int state);
void draw_world_box(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, bool outline);
// A circle of radius r: filled, and with `rings` outline rings.
void draw_world_circle(int32_t x, int32_t y, int32_t r, bool filled, int rings);
void draw_world_polygon(const int32_t* xs, const int32_t* ys, int n, bool outline);
void draw_world_pixel(int32_t x, int32_t y);
// A label at a design point in the text that stands out against the
// background: centred on the point, or starting four pixels left of it and
// four below.  Nothing when the point lies outside the view.
void draw_point_label(int32_t x, int32_t y, const std::string& text, bool centred);

// A rectangle's outline, at least `min_size` pixels across each way (0 no
// least size), `thickness` pixels thick about its sides (below 2: one).
void draw_rect_styled(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int min_size, int thickness);
// A diamond about the box's centre, reaching past the box by the larger of
// its half extents, and at least four pixels from its centre.
void draw_diamond(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The box's outline with a point on each side, out by the smaller of its
// half extents: a long, thin box that stays readable as a diamond would not.
void draw_long_diamond(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The world pen of stroke text: a position in design units; a draw moves
// it and draws a hairline from where it stood (it moves even when the line
// lies outside the view).
void pen_move_to(double x, double y);
void pen_move_by(double dx, double dy);
void pen_draw_by(double dx, double dy);
void pen_position(double* x, double* y);

// Objects drawn since the counter was last cleared (each shape once).
long long world_shapes_drawn();
void count_world_shape();
void clear_world_shapes_drawn();
// While a view moves each step draws at most so many objects, whatever the
// step draws (its sketch, or the design in full where the sketch finds
// little of its own): the user's drag stays smooth on a board of many
// wires.  Opened afresh at each step, closed when the view stands still.
void open_world_budget(long long objects);
void close_world_budget();
bool world_budget_spent();
