// Drawing a found path: the tracked chain of probes becomes wires of the
// connection (PATH shapes between terminals), with VIA terminals where it
// changes layer, joined into one chain of super wires, linked, zoned and
// cleaned; a failed drawing takes back what it made.
#pragma once

#include <cstdint>

struct net_typ;
struct padstack_typ;
struct probe_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// Draws the chain that maze.target_probe heads into the run wire (or into a
// fresh copy of it with copy) and answers the first wire of the new chain;
// draw_failed tells whether usable wiring was made.  link adds new wires to
// the net, leave_zoned keeps their shapes zoned, show draws them on screen.
// The run wire is never freed here: when the drawing leaves it out of the
// new chain the caller still holds it, and lets it go or takes it back.
wire_typ* draw_maze_path(wire_typ* run_wire, bool copy, bool link, bool leave_zoned, bool show, bool* draw_failed);
// The clean-ups every new wire of the chain receives; the number of errors.
int draw_wiring(wire_typ* chain, bool leave_zoned, bool show, bool link);
// Joins the drawn wires (chained through run_link) into one chain from the
// from terminal towards the to terminal; loop and deleted wires go, except
// held (the wire the caller keeps a hold of), which only leaves the chain.
wire_typ* order_super_wires(wire_typ* chain, term_typ* from, term_typ* to, bool link, const wire_typ* held = nullptr);
void recover_leaked_wire(wire_typ* wire);
int leaked_wire_count();
// The draw errors of the last drawing: its faulty shapes and, when it was
// inspected, the overlaps of a path the search found clear.
int last_draw_error_count();
bool has_all_angle_wire(const wire_typ* wire);

// -- terminals made while drawing -------------------------------------------------

// An XYZ terminal at the point on one layer, in the net, with its point
// shape zoned.
term_typ* make_via_at(net_typ* net, int32_t x, int32_t y, int layer);
// Clamps the point into the shape (less half the width) across the probe's
// axis.
void pull_point_into_shape(const probe_typ* probe, const shape_typ* shape, int32_t* x, int32_t* y, int32_t width);
// Marks the wire or terminal on which the probe's chain starts (null: clears
// the mark set last); fixed terminals are not marked.
void mark_source_object(const probe_typ* probe);
// Whether the wire or terminal carries the source mark.
bool is_marked_source(const void* object);
// Tapers the wire at its pin ends; 0 when nothing was (or, dry, would be)
// tapered, else 1 from end, 2 to end, 3 both.  Split-off pieces come back as
// wires to put after the wire.
int taper_wire_at_pins(wire_typ* wire, wire_typ** piece_from, wire_typ** piece_to, bool phase_clean, bool dry_run);
// The width a new wire of the width takes where it ends on the pad on the
// layer: the pad's narrow side when the drawing narrows wires at pins there
// (the layer's rule allows it and its minimum width does not forbid it),
// else the width itself.
int32_t width_at_pin_end(const shape_typ* pad, int32_t width, int layer);
// A wire that ends on a rectangular pad's point, leaving it towards out, can
// still come too close to another net's pad that reaches into this one's box
// (a solder jumper's interlocking pads, a fine-pitch row nearer than the
// clearance); the end (x, y) is drawn back towards out, as little as clears
// it, while its round cap stays on the pad, or failing that while the end
// itself does.  Left where it is when no such end clears.
void pull_end_clear_of_other_pins(const shape_typ* pad, int out, int layer, int32_t width, int32_t* x, int32_t* y);

// -- joints and pieces ---------------------------------------------------------------

// IC mode or microvias: a rectangle or an axis-parallel non-wire PATH.
bool is_area_target_probe(const shape_typ* shape);
// The turn point of a cursor going in that direction into the probe.
void corner_on_probe(const probe_typ* probe, int going, int32_t x, int32_t y, int32_t* cx, int32_t* cy);
// The point where the two halves of a two-sided path meet.
void meeting_point(const probe_typ* a, const probe_typ* b, int32_t* x, int32_t* y);
// Cuts the probe so that it does not reach past the partner across its travel.
void fit_probe_to_partner(probe_typ* probe, const probe_typ* partner);
// Makes the two meeting probes touch; 0 (it always succeeds).
int join_meeting_probes(probe_typ** meet, probe_typ** partner, bool* cut);
// 1 with the joint filled in when two trapezoids at right angles need a
// 45-degree joint between them.
int rtrdr_joint_trapezoid(const probe_typ* first, const probe_typ* second, probe_typ* joint);

// -- merging and cleaning -------------------------------------------------------------

// Joins the source half (first) and the target half (second) of a two-sided
// drawing at their meeting XYZ terminal: the second chain, turned round, is
// appended to the first and the two wires at the meeting point become one
// (halves of different widths stay two, joined there).  False, with both
// chains left as they were, when a half has no wire at the meeting point or
// a wire without shapes that does not reach it.
bool merge_wiring(term_typ* xyz, wire_typ* first, wire_typ* second, bool link);
// Takes back a failed drawing: the chain's wires (with all, the run wire too)
// and the XYZ and VIA terminals they made that nothing else uses; inside a
// tee_rejoin_scope, a wire of the net that the drawing split to tee into is
// one wire again.
void clean_run_wire(wire_typ** run_wire, bool all);
// The drawing split the older wire at the junction it made, the newer wire
// taking the rest.  Records live for one connection attempt and the
// attempts it makes in turn; forget_tee_splits drops them when the next
// connection begins.  A drawing taken back outside a tee_rejoin_scope
// drops its records and leaves the pieces.
void note_tee_split(term_typ* junction, wire_typ* older, wire_typ* newer);
void forget_tee_splits();
// While one with `on` lives, a drawing taken back joins the wires it split.
// A take-over that does not stand must leave its nets' wires as they were,
// in the same order; elsewhere the later passes were measured to do better
// with the pieces left as they are.
class tee_rejoin_scope {
 public:
  explicit tee_rejoin_scope(bool on = true);
  ~tee_rejoin_scope();
  tee_rejoin_scope(const tee_rejoin_scope&) = delete;
  tee_rejoin_scope& operator=(const tee_rejoin_scope&) = delete;

 private:
  bool kept_;
};
bool meets_xyz_shape(const term_typ* xyz, const term_typ* terminal);
