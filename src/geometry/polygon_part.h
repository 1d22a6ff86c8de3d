// Polygons and polygon parts.  A polygon of the design is a chain of border
// edges (one shape per edge) plus pieces (rectangles, triangles, trapezoids)
// whose union is its area.  A polygon part is a shape that carries a link
// to its polygon record.  This unit makes parts, turns rectangles into
// borders, decomposes polygons and circles into pieces (the trapezoid
// decomposition first, the slab decomposition as the fallback), and cuts
// rectangular windows out of rectangle sets.
#pragma once

#include <cstdint>

#include "geometry/shape.h"

struct polygon_typ;
struct shape_builder_state;

struct PolygonPart : shape_typ {
  // The polygon record the part belongs to, or none.
  polygon_typ* wholePolygon = nullptr;

  PolygonPart();
  // Records the change for undo when recording is on, then sets the polygon.
  void setPolygon(polygon_typ* polygon);
  // As for any shape; the copy or the cleared part belongs to no polygon.
  void assign(const shape_typ& source);
  void clear();
};

// A new part, a copy of the template when one is given (the copy is not
// zoned, has no next shape and has the pair mark cleared).
PolygonPart* new_polygon_part(const shape_typ* tmpl);
// Destructs the part and gives it back to its pool.
void free_polygon_part(PolygonPart* part);
// Deletes the polygon the part belongs to and answers the shape that follows
// the polygon's last part.  A part without a polygon is deleted alone.
shape_typ* delete_polygon_of_part(PolygonPart* part);

// The vertex node of a decomposition ring.
struct polyp_typ {
  polyp_typ* prev = nullptr;
  polyp_typ* next = nullptr;
  int32_t x = 0, y = 0;
  uint8_t visited = 0;
};

// -- constructors of parts -------------------------------------------------------------

// A RECTANGLE part: dir N, centre and size from the corners, no width.
PolygonPart* polygon_part_rect(void* owner, int objKind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int zlo,
                               int zhi);
PolygonPart* polygon_part_make(int kind, int objKind, int dir, int32_t xpt, int32_t ypt, int32_t xsize, int32_t ysize,
                               int32_t diameter, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2, void* owner, int zlo,
                               int zhi);
// As polygon_part_make with the layers of the layer context (none: 0..1),
// appended to the chain (head, tail).
PolygonPart* polygon_part_append(int kind, int objKind, int dir, int32_t xpt, int32_t ypt, int32_t xsize,
                                 int32_t ysize, int32_t diameter, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2,
                                 void* owner, const shape_builder_state* context, shape_typ** head, shape_typ** tail,
                                 PolygonPart** out);
shape_typ* copy_chain_to_polygon_parts(const shape_typ* chain);
// A border edge (polygonShape, optional polygonStart, dir from the points,
// box recomputed); the undo id names it for a redo.
PolygonPart* polygon_border_edge(int kind, int objKind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int zlo,
                                 int zhi, int32_t diameter, bool start, int undo_id);
PolygonPart* plain_border_edge(int kind, int objKind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int zlo, int zhi,
                               int32_t diameter, bool start);
// The four border edges of a rectangle, counter-clockwise from its lower
// left corner; PATH edges for a zoned rectangle, POLYGON edges otherwise.
shape_typ* rect_to_polygon(shape_typ* rect);
// The border of the shape's owner as a new chain.
void rect_shape_to_polygon_parts(const shape_typ* shape, shape_typ** out);
void set_next_with_owner(shape_typ* shape, shape_typ* next, bool with_owner);
// Mark bits: 1 polygonShape, 2 polygonStart.
void ensure_polygon_marks(shape_typ* shape, int marks);

// -- decomposition ------------------------------------------------------------------------

// Mode bits of the decomposition entries.
constexpr int kDecomposeInner = 1;
constexpr int kDecomposeNoCentre = 2;
// Rectangles that cover the polygon and the rim its edges' aperture draws,
// in steps fine enough that a wire ending anywhere on them still meets its
// copper: what a router must keep its clearance from (a pad drawn with a
// rim, which pieces without it would let wires into).
constexpr int kDecomposeCover = 4;

// Decomposes the chain (a polygon border, a large circle, or with path_flag a
// PATH chain read as a polygon) into pieces on *out; true when the polygon
// was replaced by one rectangle.
bool decompose_shape(shape_typ* chain, shape_typ** out, int mode, bool path_flag);
bool decompose_shape_alt(shape_typ* chain, shape_typ** out, int mode, bool path_flag, int unused1, int unused2);
bool decompose_polygon(shape_typ* border, shape_typ** out, int mode);
// The trapezoid decomposition, else the slab decomposition.
void decompose_polygon_parts(shape_typ* border, shape_typ** out, bool* simplified);
void set_decompose_inner(bool on);
// The decomposition step for a polygon of that shape.
int32_t decompose_step(const shape_typ* shape);
// Rectangles covering the circle, appended to the current shape chain.
void circle_to_rects(const shape_typ* circle, int32_t step);
// The rectangles covering a circle of any size, in the steps its layer's
// wiring gives (those decompose_shape makes of a large circle), as a chain
// of their own.
shape_typ* circle_pieces(const shape_typ* circle);
// The rectangles of a TRIANGLE or TRAPEZOID (inner approximation).
void trapezoid_to_rects(const shape_typ* shape, shape_typ** out);
void chain_trapezoids_to_rects(shape_typ** holder);
// Cuts the window out of a RECTANGLE; true when the rectangle was replaced
// (deleted, its pieces on *out).
bool cut_rect_by_window(int32_t wx1, int32_t wy1, int32_t wx2, int32_t wy2, shape_typ* rect, shape_typ** out);
void cut_windows_from_rects(shape_typ** out, shape_typ* rects, const shape_typ* windows, int32_t margin);
// The rectangles, taken over, with the box of each window cut out: the
// pieces meet the window's edge and each other exactly, as copper does,
// where cut_windows_from_rects keeps a unit off.
shape_typ* cut_windows_abutting(shape_typ* rects, const shape_typ* windows);
// The shapes, taken over, with the windows (rectangles; other kinds are
// passed over) removed, into *result: each rectangle, each circle and each
// segment of a path that a window meets becomes rectangles that cover it
// (a round path end a circle of its own, made rectangles only where a
// window meets it) with the windows cut out, a unit off them as
// cut_windows_from_rects keeps, or with abutting meeting their edge as
// copper does; every other shape stays as it is.  The windows stay the
// caller's.
void subtract_shapes(shape_typ* shapes, shape_typ** result, const shape_typ* windows, bool abutting = false);

// Counters of the decomposition.
struct decomposition_counters {
  long rectangles = 0;
  long decompositions = 0;
  long simplified = 0;
};
decomposition_counters& decomposition_stats();
