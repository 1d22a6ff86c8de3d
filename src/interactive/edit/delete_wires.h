// Deleting and cutting wires with the mouse: the operations behind
// "edit_delete_wire", "edit_delete_segment" and "edit_cut".  Each runs as
// one undoable command, or as an undo-neutral one when the click picked
// nothing, so that "undo" gives back exactly what one click took.
#pragma once

#include <cstdint>
#include <vector>

struct shape_typ;

// The shapes of the owner kind that a click (x1 y1 equal to x2 y2) or a box
// reaches, each once; with one, only the first.
std::vector<shape_typ*> pick_shapes(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int obj_kind, bool one);

// A click that hit nothing: a beep, and a trace line when tracing.
void report_no_pick();

// Whether the wire or terminal owning the shape may be changed.  A
// protected net or owner is refused with the deleting or the cutting form
// of the message; owners of any other kind are refused silently.
bool check_delete_protection(const shape_typ* owner_shape, bool deleting);

// The wires under a point (x1 y1 equal to x2 y2) or touched by a box.  With
// segments only the picked segments go, splitting their wires; otherwise
// each picked wire goes whole, with the wires it continues through
// junctions.  A deleted wire between two different terminals stays as
// their unrouted connection.  0 always (a miss is not a failure).
int delete_segments_or_wires(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool segments);

// Inside an open command: the segments leave their wires, net by net,
// each wire split where a segment was and its ends tidied with the net.
void remove_wire_segments(const std::vector<shape_typ*>& segments);

// The net of the wire or terminal under a point, or every net that a box
// touches: their unprotected wires go whole, each deleted wire between two
// terminals left as their connection.  A protected net (and, for one net,
// a protected wire of it) is reported and stays.  One undoable command, or
// an undo-neutral one when nothing was picked.  0 always.
int delete_nets_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The violation marker under a point, or every one that a box touches,
// goes with its shapes; one undoable command, or an undo-neutral one when
// nothing was picked.  0 always.
int delete_markers_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The wiring polygon under a point, or every one that a box touches, goes
// with its terminal; protected ones stay and are reported.  One undoable
// command, or an undo-neutral one when nothing was picked.  0 always.
int delete_poly_wires_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Cuts the wire under a point, or every wire segment that the line from
// (x1, y1) to (x2, y2) crosses, at that point; the pieces meet at a new
// junction.  Reports how many segments were cut.  0 always.
int cut_wires(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The keepout area under a point (the first only), or every one a box
// touches, goes from its keepout, the keepout with its last area, as one
// undoable command; a protected one is reported and stays.  0 always.
int delete_keepouts_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The IO-port polygons under a point (the first only) or in a box go, as one
// undoable command; none reports noIOPortPicked.  0 always.
int delete_io_ports_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The port nearest in pick reach (8 pixels each way) of a point, on a
// visible layer: one on the active routing layer alone is taken before any
// other, else the last one found.  It goes as one undoable command; a miss
// is reported as one.  0 always.
int delete_port_near(int32_t x, int32_t y);
