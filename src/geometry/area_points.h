// The pooled linked point that digitised areas and the point-list utilities
// use, and the one outline that a user digitises for the commands that turn
// it into fences, areas, boundaries and ports.
#pragma once

#include <cstdint>

struct point_typ {
  point_typ* next = nullptr;
  int32_t x = 0;
  int32_t y = 0;

  void copyXY(const point_typ& other) { x = other.x, y = other.y; }
};

// A fresh point from the pool (next, x and y cleared).
point_typ* new_point();
// Gives the point and every point linked after it back to the pool.
void free_point_chain(point_typ* first);
// Gives the one point back and sets the pointer to none.
void free_point_and_clear(point_typ** point);

struct shape_typ;

// The outline digitised point by point, newest first: each point's next is
// the point digitised before it, so the chain ends at the first one.  None
// while nothing is digitised.
const point_typ* digitized_area_points();
int digitised_point_count();
// The layers whose view colour the outline is drawn in, as the layer
// words of the keepout and room define modes chose them; 0 and 0 (until
// one is chosen) stand for every layer.
void area_set_outline_layers(int zlo, int zhi);
void area_outline_layers(int* zlo, int* zhi);
// Holds more than one point and its newest point is its first one again.
bool digitised_area_closed();

// A new point at the head, unless it repeats the head; a point that goes on
// along the line of the last two moves the head there instead.
void add_digitised_point(int32_t x, int32_t y);
// Drops the newest point; nothing on an empty outline.
void remove_last_digitised_point();
// Empties the outline.
void clear_digitised_area();
// Closes the outline (two points become the rectangle they span; an open
// orthogonal outline gets the corner that keeps its closing edges
// orthogonal).  Refuses a two-point axis-parallel line with a message.
void close_area_polygon();

// Whether points picked in the view are kept orthogonal to the head.
bool polygon_orthogonal();
// Orthogonal digitising on or off while the view is in selection mode
// `mode`: fences and rows/columns refuse to leave it; the define modes that
// draw free outlines remember the choice as their own.
void set_polygon_orthogonal(bool on, int mode);
// The choice a define mode last made (on until it made one).
bool define_mode_orthogonal(int mode);

// The corner that closes an orthogonal outline whose second and first points
// are (ax, ay), (qx, qy), the point before its head (cx, cy) and its head
// (hx, hy).
void ortho_close_corner(int32_t ax, int32_t ay, int32_t qx, int32_t qy, int32_t cx, int32_t cy, int32_t hx,
                        int32_t hy, int32_t* x, int32_t* y);
// The two orthogonal corners through which the end (x2, y2) of a segment
// reaches (x3, y3), the preferred one in (ax, ay).
void ortho_corner_candidates(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t* ax,
                             int32_t* ay, int32_t* bx, int32_t* by);

// The outline as a closed chain of border pieces on layers zlo to zhi, from
// the head back to the first point; the outline is emptied.  1 (and no
// chain) when nothing is digitised.
int area_points_to_shapes(shape_typ** out, int zlo, int zhi);
