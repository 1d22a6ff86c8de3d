// Which side of its component a pin should be left by: tests on component
// outlines (a chain of orthogonal or 45-degree PATH segments, each starting
// where the one before ends) and the nearest side of a component's box.
#pragma once
#include <cstdint>

#include "geometry/box.h"

struct shape_typ;
struct place_typ;
struct term_typ;

// Escape sides of a pin (ties are unions of bits) and codes of outline sides.
namespace escape_side {
constexpr int kLeft = 1, kRight = 2, kBottom = 4, kTop = 8;
}
namespace outline_side {
constexpr int kTop = 1, kBottom = 2, kRight = 3, kLeft = 4;
}
namespace outline_turn {
constexpr int kUndecided = 0, kClockwise = 1, kCounterClockwise = 2;
}

// 1 inside, 2 outside (also for an empty outline), 3 on the outline, 0 when
// a segment does not start where the one before it ends.  The vertical or
// horizontal segment nearest the point is given back (none when broken).
int point_in_outline(const shape_typ* outline, int32_t x, int32_t y, const shape_typ** closest);
bool point_inside_outline(const shape_typ* outline, int32_t x, int32_t y);

// The outline's turn (outline_turn), and the side a segment of an outline of
// that turn forms (outline_side; 0 for a diagonal or an undecided turn).
int outline_winding(const shape_typ* outline);
int shape_side_code(const shape_typ* segment, int winding);

// The box spanned by the x of the vertical and the y of the horizontal
// segments (INT_MAX / INT_MIN corners when a kind is missing); orthogonal
// is cleared by any other segment.  0 for no chain, else 1.
int shape_list_bbox(const shape_typ* chain, box_typ* box, bool* orthogonal);

// Empty, or four segments each vertical or horizontal.
bool outline_is_rectangular(const shape_typ* outline);

// The sides (escape_side bits) by which the pin leaves its component, and
// the coordinate of that side (0 for a union of sides); 0 when the pin has
// no component or the shape is not one of the pin's.
int pin_escape_side(const term_typ* pin, const place_typ* component, const shape_typ* pin_shape, int32_t* coordinate);
// The sides for a pin shape against an outline that is no rectangle.
int shape_escape_polygon_dir(const shape_typ* outline, const shape_typ* pin_shape, const shape_typ** closest);

// The coordinate of a side (escape_side bit) of a rectangular outline's box
// and 1; 1 without a coordinate for another outline; 0 for no single side.
int outline_side_coordinate(const place_typ* component, int side, int32_t* coordinate);
int box_side_coordinate(const box_typ& box, int side, int32_t* coordinate);

// The box a component's sides are measured against: its outline's when the
// outline is an orthogonal chain, else that of its pins and shapes.
box_typ component_side_box(const place_typ* component);

// Looking out of the search box toward the side, the coordinate of the
// nearest edge of another component (0 when none).  With side 0: 1 as soon
// as another component lies in the box.
int32_t nearest_component_edge(const place_typ* own, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int side);

// The sides (escape_side bits) by which a wire may reach the pin shape from
// outside its component, and the coordinate of that side when it is one
// side only (*has_boundary false for a union of sides).
int pin_shape_exit_sides(const term_typ* pin, const place_typ* component, const shape_typ* pin_shape,
                         int32_t* boundary, bool* has_boundary);
// The coordinate of the component's side (escape_side bit): its outline's
// edge, or for an outline that is no rectangle the edge of the box its sides
// are measured against.  0 for no single side.
int component_side_boundary(const place_typ* component, int side, int32_t* coordinate);
// The coordinate of the shape's box on the side; 0 for no single side.
int pin_side_boundary(const shape_typ* shape, int side, int32_t* coordinate);

// The exit sides of a pin as other routing reads them: six bits (0 north,
// 1 south, 2 east, 3 west, 4 up, 5 down; 63 leaves every side open), worked
// out on first use and kept with the pin until its pad, place or exit rules
// change.
int mark_via_used(const term_typ* pin);
