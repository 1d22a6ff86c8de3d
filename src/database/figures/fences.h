// Fences: axis-parallel rectangles that confine routing.  A connection whose
// two ends lie in one fence area stays inside it, and the maze search grows
// no probe out of a closed fence area.  Overlapping rectangles form one
// area; the boundary of the union is kept as thin edge shapes, zoned like
// other obstacles, owned by the special net "Fence_Net".
#pragma once

#include <cstdint>

struct net_typ;
struct point_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// The fence "open" mark of a fence terminal (in its contact byte): set while
// the current connection may cross that fence.
constexpr uint8_t kFenceOpen = 0x80;
// Area ids are one byte: at most this many fence rectangles.
constexpr int kMaxFenceRectangles = 255;

// Adds a fence rectangle; false when it was refused (too many rectangles).
bool build_fence_net(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool repaint);
// Adds each RECTANGLE of the chain, then repaints.
void build_fences_from_rects(const shape_typ* chain);
// Decomposes the closed ring into rectangles and adds them as fences;
// false for an empty ring.
bool build_fences_from_points(const point_typ* ring);
// The same from the outline's border pieces, which it takes and frees.
bool build_fences_from_border(shape_typ* border);
// Deletes every fence; with ask, only when there are fences and the user
// agrees.  True when the fences were deleted.
bool ok_to_delete_fences(bool ask);

// The fence net, or none when no fence was ever made.
net_typ* fence_net();
// The newest fence rectangle (the rectangles chain through next).
shape_typ* fence_list_head();
// The fence edges (the shape chain of the fence net's first terminal).
shape_typ* fence_edges();
bool fences_exist();
// The "soft_fence" control is set: fences only steer routing.
bool fences_soft();

// The area id of the first rectangle holding the point, -1 outside every
// rectangle, 0 when there is no fence at all.
int fence_area_at(int32_t x, int32_t y);
term_typ* fence_owner_at(int32_t x, int32_t y);
// The area at the terminal's location (in IC mode, else the first rectangle
// one of its shapes overlaps); true when it is at least 0.
bool term_fence_area(const term_typ* term, int* id);
bool wire_in_one_fence_area(const wire_typ* wire);
bool shape_touches_fence_area(const shape_typ* shape);
// Before a connection is routed: with soft fences, the fences of the areas
// of its two ends are opened when they differ (unless pass is negative).
void open_fences_of_connection(const wire_typ* connection, int pass);
// Cuts the probe (a box growing N, S, E or W) to the fence its base edge
// lies in; false when the probe may not be used.
bool clip_probe_to_fence(shape_typ* probe);
// Debug dump of the rectangles and edges.
void dump_fences();
