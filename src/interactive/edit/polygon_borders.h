// Drawing wiring polygons and editing the borders of wiring polygons and
// keepouts with the mouse: a new polygon vertex by vertex or a rectangle by
// a drag, re-shaping a border by a path drawn from one border to another,
// and moving a border parallel to itself.  Each command runs on the polygon
// edit tool's state (EPS), is journalled as its command line and, but for
// the feedback words, is one undoable step.
#pragma once

#include <cstdint>

#include "geometry/boolean/sla_bridge.h"

struct mouse_behavior;
struct shape_typ;

// The tool back in preview as "mode edit polygon" starts or is left: a
// path, candidates or picked polygon under way forgotten, each step
// recorded for undo inside the tool's bracket, so that undoing the switch
// brings them back with their menu.  Nothing when nothing is under way.
void reset_edit_polygon_tool();

// Re-shaping: pick a border, add path points, and (when the path leaves
// two areas) pick the one to keep.  0 always: the messages say what
// failed.
int edit_pick_poly_border(int32_t x, int32_t y);
int ghost_poly_border_add_pt(int32_t x, int32_t y);
int edit_poly_border_add_pt(int32_t x, int32_t y);
int ghost_poly_border_select(int32_t x, int32_t y);
int RPBSelectPolygon(int32_t x, int32_t y);
// Gives up the re-shape path or border move under way (one undoable step);
// nothing in preview.
int edit_poly_abort();

// A new polygon: the first vertex, the next ones (the one back on the first
// closes the polygon), and the automatic close of "Finish Polygon" (through
// one corner where the closing edge may not run straight).  A closed
// polygon is made on the routing layer on a net of its own, which then
// joins the net it overlaps; with checking on, one breaking the rules is
// refused and the path stays open.  0 always.
int create_polygon_init(int32_t x, int32_t y);
int ghost_poly_add_pt(int32_t x, int32_t y);
int create_poly_add_pt(int32_t x, int32_t y);
int EPFinish();
// A rectangle of the box's corners, made and checked as a closed polygon.
int edit_create_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The feedback in preview: the band of a rectangle drag from (x1, y1) with
// its size, and the cursor over the box of the pointer (the polygon cursor
// over a border).  Undo-neutral; 0 always.
int ghost_create_rect_init(int32_t x, int32_t y);
int ghost_create_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int ghost_edit_polygon(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Moving: pick a border (upright or 45 degrees), drag and drop it.  The
// pick installs the mouse behaviour of the drag; the drop gives back the
// behaviour the pick replaced.
int MovePolygonBorderPick(int32_t x, int32_t y);
int GhostPolygonBorderDrop(int32_t x, int32_t y);
int MovePolygonBorderDrop(int32_t x, int32_t y);
// The push direction of the picked border moved by (dx, dy), kept for the
// drop; none (with a trace) for a border that is neither.
void SetGlobalPushdirect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t dx, int32_t dy);
// The new border pieces that take the place of edge `edge` of the outline
// (the border shape `border`) moved by (dx, dy): unzoned paths of the
// border's owner kind, layers, width and owner, zero-length pieces left
// out, that a push round the moved border stands on; the caller deletes
// them.  None for a border that cannot move so.
shape_typ* border_push_chain(const shape_typ* border, const sla_ring& ring, int edge, int32_t dx, int32_t dy);
// The click moved onto the polygon border within three pixels of it;
// false, the point left as it is, when there is none.
bool project_click_to_border(int32_t* x, int32_t* y);

// The mouse behaviour of "mode edit polygon": a press runs the border word
// the tool's state asks for, motion its feedback word.
mouse_behavior edit_polygon_border_behavior();
