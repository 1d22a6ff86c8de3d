// Cutting a box out of wiring polygons and keepouts with the mouse: the
// operation behind "cut_polygon"; merging them and converting wire
// segments into them follow.  A cut that leaves one piece takes a
// notch or a hole out of the polygon; one that leaves several splits it,
// each piece a polygon of its own (a keepout's pieces keepouts of their
// own, named after it).  Each cut is one undoable command, and one that
// breaks the rules while checking is on changes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/boolean/sla_bridge.h"

struct shape_typ;
struct term_typ;

// The feedback of the cut mode while its box is dragged: the band's moving
// corner and the coordinate read-out go to (x2, y2), and dxdy reports the
// box's width and height.  Undo-neutral; 0 always.
int ghost_cut_polygon(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The box's width and height (each at most the largest length) as dxdy.
void show_box_size(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The command: 0 always (its messages say what failed).
int cut_polygon(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// "merge_poly_wire": the wiring polygons in the box (a click: under the
// point) that overlap others of their net on the same layers become one
// polygon each such cluster, as one undoable command; with one polygon
// picked OnlyOnePolyWirePicked says so, and with no cluster nothing
// changes.  0 always.
int merge_poly_wire(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// "merge_keepout": the same for the design's keepouts of one kind on the
// same layers; the first keepout of a cluster takes the union and the
// others go.  One keepout picked says OnlyOneKeepoutPicked.  0 always.
int merge_keepout(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// "convert_segment_to_polygon" and, with whole_wires, "convert_wire_to_
// polygon": the routed segments under a click or in a box (or the whole
// wires they belong to) become wiring polygons of their nets, one for each
// connected run of copper on a layer, their vertices on the manufacturing
// grid while w2p_snap is on; the segments go.  One undoable command; one
// that breaks the rules while checking is on changes nothing and
// violationInCvP says so.  0 always.
int convert_to_polygon(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool whole_wires);

// The outlines of the areas of a wiring polygon's or keepout's terminal, in
// the order of its shapes; none for a terminal that holds no area.
std::vector<sla_ring> polygon_term_rings(const term_typ* term);
// The terminal of the first wiring polygon or keepout (not fixed) with an
// area under the box, as the cut picks them; none when there is none.
term_typ* polygon_term_under(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// A rectangle that is an area by itself becomes a polygon of borders in
// the same place of its terminal's chain, and the rectangle goes, each
// step recorded for undo: a border edit then starts from one of its
// edges.  False (nothing done) for any other shape.
bool convert_rect_polygon(shape_typ* rect);
// The shapes of the terminal's area `index`: the one before its first in
// the terminal's chain (none for the terminal's first), its first and last,
// and its border through (x, y) (none when no border passes within one
// unit).  False when the terminal has no such area.
struct polygon_area_shape_set {
  shape_typ* prev = nullptr;
  shape_typ* head = nullptr;
  shape_typ* tail = nullptr;
  shape_typ* border = nullptr;
};
bool polygon_area_shapes(term_typ* term, size_t index, int32_t x, int32_t y, polygon_area_shape_set* out);
// A new wiring polygon over the outline on one layer, on an unassigned net
// of its own: a border with its pieces, or, for a rectangle (the outline's
// first and third points its corners), one rectangle shape with its
// terminal at the centre.  Each step recorded for undo; none when no area
// could be made.
term_typ* make_polygon_on_own_net(const sla_ring& ring, int layer, bool rectangle);
// The terminal's area `index` takes the outline: its shapes made again
// (a keepout marked changed, a net's copper broken up afresh), each step
// recorded for undo.  False when an outline could not be made.
bool replace_polygon_area(term_typ* term, size_t index, const sla_ring& ring);
