// What interactive global routing and the interactive shape tools offer the
// undo records of shapes: whether interactive global routing runs, the
// shapes of edited global paths, in-place changes of rectangles and the
// hiding of shapes.  Each operation binds or records its undo as the undo
// core asks.
#pragma once

#include <cstdint>

struct shape_typ;

// True while interactive global routing is on.
bool igr_is_active();
void igr_set_active(bool on);

// The number of nets a global-path shape carries (1 when never set).
int igr_gpath_net_count(const shape_typ* shape);
void igr_set_gpath_net_count(const shape_typ* shape, int count);
// Forgets what is kept for a shape that goes.
void igr_forget_gpath_shape(const shape_typ* shape);

// An edited global path: a PATH between the points, bound to the undo id
// (or a fresh one) and recorded as created; entered in the zone index when
// asked.
shape_typ* create_edit_gpath_shape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t diameter, bool zone,
                                   int zlo, int dir, bool user_defined, int net_count, uint32_t id);
// A global-path RECTANGLE with its layer span (zLo 0: both halves take the
// layer), bound to the undo id and recorded as created; never zoned.
shape_typ* create_gpath_rect_shape(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t xpt, int32_t ypt,
                                   int32_t xsize, int32_t ysize, int layer, int dir, int32_t diameter,
                                   bool user_defined, int span_lo, int span_hi, int32_t delta, uint32_t id);

// Records the rectangle's corner, extent and layers, then sets the corner to
// (x, y), the extent, the box and the layers.
void modify_rectangle_shape(shape_typ* shape, int32_t x, int32_t y, int32_t width, int32_t height, int zlo, int zhi);

// Hides a shape (nothing when it is hidden or fixed already) and shows it
// again (only a hidden or fixed one), recording each change.
void hide_shape(shape_typ* shape);
void unhide_shape(shape_typ* shape);
