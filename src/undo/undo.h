// The undoable edit primitives: each records the change record that reverses
// its edit (while recording is on) and then makes the edit with the plain
// operations of the database.  Undo operations of the record types call the
// same primitives, which record the inverse of the inverse, so that redo can
// replay them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "undo/undo_commands.h"
#include "database/ic/host_db.h"

struct gpath_typ;
struct marker_typ;
struct net_typ;
struct penalty_marker;
struct padstack_typ;
struct place_typ;
struct polygon_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;
struct via_marks;
struct guide_typ;
class ptrset;

// How the primitives draw what they change: 0 nothing, 1 highlight, 2 draw,
// 3 reverse draw, 4 collect the changed area.
extern int undo_graphics_mode;
// Whether undoing UndoZoomHereOnUndo moves the view.
extern bool undo_zooms_view;
void disable_undo_zoom();
void enable_undo_zoom();

// The design-change recording flag that the net change marking tests.
extern bool design_change_recording;
// The global-routing new-placement flag and the count of keepouts added.
extern bool gr_has_new_placement;
extern int new_keepout_add_count;

// Registers the record types of the undo core (called once at start-up).
void register_core_undo_record_types();

// -- the command frame ------------------------------------------------------------------

void record_compound_command_marker();
void irtu_PrintCmdUndo(const char* name);
void irtu_PrintCmdRedo(const char* name);
void trivial_cmd_start();
void trivial_cmd_finish();
void irtu_IncNewKeepoutAdd(int n);
void irtu_SetGrHasNewPlacement();
void irtu_PrintMessage(const char* text);

// -- drawing ------------------------------------------------------------------------------

void draw_shape_in_mode(shape_typ* shape);
void undraw_shape_in_mode(shape_typ* shape);
// In the ghost mode (1) a shape drawn or undrawn goes first to the hook the
// interactive floor registers; when the hook takes it as a ghost item the
// view is not drawn on.  Without a hook, or while it declines, the shape
// is drawn on the view as before.
using ghost_shape_hook = bool (*)(const shape_typ* shape);
void set_ghost_shape_hook(ghost_shape_hook hook);
void zone_and_draw_shape(shape_typ* shape);
void unzone_and_undraw_shape(shape_typ* shape);
void irtu_DrawAllOnUndo();
void irtu_DrawAllOnRedo();
void irtu_draw_all();
void irtu_DrawNetOnUndo(net_typ* net);
void irtu_DrawNetOnRedo(net_typ* net);
void irtu_draw_net(net_typ* net);
void irtu_DrawComponentOnUndo(place_typ* component);
void irtu_DrawComponentOnRedo(place_typ* component);
void irtu_draw_component(place_typ* component);
void irtu_DrawWireOnUndo(wire_typ* wire, bool erase_first);
void irtu_DrawWireOnRedo(wire_typ* wire, bool erase_first);
void irtu_draw_wire(wire_typ* wire, bool erase_first);
void irtu_RedrawNow(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void irtu_RedrawOnUndo(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void irtu_InitBoundRedraw();
void irtu_FinishBoundRedraw();
void irtu_FinishBoundRedrawOnUndo();
void bound_redraw_add_shape(const shape_typ* shape);
void bound_redraw_add_grown_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void bound_redraw_add_wire_ends(const wire_typ* wire);
// The changed-area box (empty: low above high).
void bound_redraw_box(int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi);
// Records the view window as UndoZoomHereOnUndo, and UndoZoomHereOnRedo.
void undo_record_view();
void undo_record_view_on_redo();

// -- nets ----------------------------------------------------------------------------------

void set_object_flag_undoable(net_typ* net, int value, int force);
void record_routing_modified(net_typ* net, bool no_op);
void record_all_routing_modified();
void irtu_SelectNet(net_typ* net);
// The last selected net (the current net of interactive routing); records
// the old one without comparing.
void irtu_SetLastNet(net_typ* net);
// GUI state that selection changes: the attribute (the list view's "select"
// mark) of items of a GUI list by index, and a GUI variable.
void irtu_GuiListvarAddSelectIndices(const char* list, const char* attribute, const int* indexes, int count);
void irtu_GuiListvarRemoveSelectIndices(const char* list, const char* attribute, const int* indexes, int count);
void irtu_GuiSetVariable(const char* name, const char* value, const char* default_value, int context);
// Global routing's records that exist already: a wire's guide, membership of
// a pointer set (only a change is recorded; false when nothing changed) and
// the count of extra global tiles.
void irtu_SetGuide(wire_typ* wire, guide_typ* guide);
bool ptrset_insert_undoable(ptrset* set, void* member);
bool ptrset_remove_undoable(ptrset* set, void* member);
void irtu_SetGlobalExtraGtilesNeeded(int count);
void irtu_UnselectNet(net_typ* net);
void irtu_SetNetName(net_typ* net, const char* name);
void irtu_SetNetPterm(net_typ* net, term_typ* term);
// A net of the design's list made (found when it exists: nothing is
// recorded then) or taken out of the list and the name table.  Undo and
// redo move the same record in and out, so that ids held elsewhere stay.
net_typ* irtu_create_net(const char* name);
void irtu_delete_net(net_typ* net);
// Puts a terminal that is on no net first on the net.
void irtu_add_term_to_net(term_typ* term, net_typ* net);
net_typ* irtu_CreateSpecialNet(const char* name, bool fixed, bool unassigned, uint32_t id);
void irtu_DeleteSpecialNet(net_typ* net, uint32_t id);
net_typ* irtu_CreateUnassignedNet(int number, bool fixed, uint32_t id);
void irtu_DeleteUnassignedNet(net_typ* net, uint32_t id);
void irtu_StartChangeTermNet(term_typ* term);
void irtu_FinishChangeTermNet(term_typ* term);
// The keepout-added mark of a net (refreshes the GUI list "keepout").
void irtu_SetNetKeepoutAdded(net_typ* net, bool flag);
// A deferred rebuild of the net's super wires: the first only records, the
// second rebuilds now; a command calls them before and after its edits.
void irtu_BuildSuperOnUndo(net_typ* net);
void build_super_now(net_typ* net);
// The same pair for the refill of a GUI list: 0 "ioport_in_net", 1 "keepout".
void irtu_UpdGUIListvarOnUndo(int list);
void irtu_UpdGUIListvarNow(int list);
// The running counter of "sp_net%d" names.
int special_net_counter();

// -- shapes --------------------------------------------------------------------------------

void record_create_shape(shape_typ* shape, bool zoning, uint32_t id);
void record_undo_delete_shape(shape_typ* shape, bool zoning, uint32_t id);
shape_typ* irtu_CreateShape(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t width, bool zone, int layer,
                            int dir, uint32_t id);
shape_typ* irtu_create_shape_copy(int32_t x, int32_t y, int32_t diameter, int zlo, int zhi, bool zone, uint32_t id);
shape_typ* irtu_create_shape_copy_2(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t xpt, int32_t ypt,
                                    int32_t xsize, int32_t ysize, int zlo, int zhi, bool zone, uint32_t id);
// A penalty marker re-made around a shape with the given fields: kind, owner
// kind, dir, box, layer, diameter and check-mark byte, the two references and
// the marker's connectivity marks.
shape_typ* irtu_create_shape_copy_3(int kind, int obj_kind, int dir, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi,
                                    int layer, int32_t diameter, uint8_t shape_flags, void* object1, void* object2,
                                    uint32_t marker_flags, bool zone, uint32_t id);
// A TRIANGLE or TRAPEZOID from its four corners (as triangle_vertices gives
// them), a piece of the polygon when asked; null when degenerate.
shape_typ* irtu_create_trapezoid_shape(void* owner, int obj_kind, const int32_t corners[8], int zlo, int zhi,
                                       bool polygon_part, polygon_typ* polygon, bool zone, uint32_t id);
void irtu_register_shape(shape_typ* shape, bool draw, bool zone);
void irtu_DeleteGPathShape(shape_typ* shape, bool unzone, uint32_t id);
void irtu_delete_shape(shape_typ* shape);
void irtu_ZoneAddShape(shape_typ* shape);
void irtu_UnzoneShape(shape_typ* shape);
void irtu_zone_shape_chain(shape_typ* first);
void irtu_unzone_shape_chain(shape_typ* first);
// New points of a path (dir 0: recomputed from them); the box follows unless
// the shape is zoned.
void irtu_ModifyWireShape(shape_typ* shape, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int dir);
void irtu_ModifyConnectBitInShape(shape_typ* shape, bool bit);
void irtu_InsertShpAsFirstOfWire(wire_typ* wire, shape_typ* shape);
shape_typ* irtu_RemoveFirstShapeOfWire(wire_typ* wire);
void irtu_InsertShpAsFirstOfTerm(term_typ* term, shape_typ* shape);
shape_typ* irtu_RemoveFirstShapeOfTerm(term_typ* term);
void irtu_ResetWireObject(shape_typ* shape, wire_typ* wire);
void irtu_ResetTermObject(shape_typ* shape);
void irtu_reset_term_object_of_shape(shape_typ* shape, term_typ* term, int obj_kind);
void irtu_reset_object_of_shape(shape_typ* shape);
void irtu_set_next_shape(shape_typ* shape, shape_typ* next, bool pass_owner, bool reset_old);
void irtu_link_shapes(shape_typ* shape, shape_typ* next);
shape_typ* irtu_ResetShapePtr(shape_typ* first);
void irtu_set_wire_first_shape(wire_typ* wire, shape_typ* shape);
void irtu_ResetWireShapePtr(wire_typ* wire);
void irtu_set_term_first_shape(term_typ* term, shape_typ* shape);
void irtu_ResetTermShapePtr(term_typ* term);
void irtu_remove_wire_shapes(wire_typ* wire, shape_typ* keep);
void irtu_remove_term_shapes(term_typ* term, shape_typ* keep);
// Deletes the shapes from first to last (one run of the terminal's chain),
// the others kept in their order.
void irtu_remove_term_shape_run(term_typ* term, shape_typ* first, shape_typ* last);
void irtu_register_term_shapes(term_typ* term, bool zone);
// The end-extension records, called by the shape's extension setters.
void record_shape_lead_ext(shape_typ* shape, int old_index);
void record_shape_trail_ext(shape_typ* shape, int old_index);

// The old-value recorders of the geometry kernel's undoable setters and of
// the move tool's shape variables.
void record_shape_kind(shape_typ* shape);
void record_polygon_shape(shape_typ* shape);
void record_polygon_start(shape_typ* shape);
void record_shape_zbounds(shape_typ* shape);
void record_shape_direct(shape_typ* shape);
void record_move_shape(shape_typ* old_shape, bool extend);
void irtu_SetShapeKeepoutStart(shape_typ* shape, bool flag);
// Cuts the chain after the shape and answers the tail (none: nothing done).
shape_typ* irtu_SplitShapeListAfter(shape_typ* shape);
void irtu_rejoin_shape_list(shape_typ* shape, shape_typ* tail);
// Reverses a path chain and answers its new first shape.
shape_typ* irtu_InvertShapePath(shape_typ* first);
gpath_typ* irtu_InvertGPathPath(gpath_typ* first);
// Stores the marker object in a list-head variable that lives for the run.
void irtu_SetGlobalShapePtr(penalty_marker** variable, penalty_marker* object);
shape_typ* irtu_remove_next_shape(shape_typ* prev);
void irtu_insert_shape_after(shape_typ* prev, shape_typ* shape);
// Gives a shape another owner, re-entering a zoned shape in the zone index
// when its owner kind changes (the kind decides where it is kept).
void set_shape_owner(shape_typ* shape, void* owner, int obj_kind);
void irtu_ResetMarkerObject(shape_typ* shape, marker_typ* marker);
void irtu_ResetMarkerShapePtr(marker_typ* marker, shape_typ* shape);
// A marker with copies of both texts on the marker list, bound to the id.
marker_typ* irtu_CreateMarker(const char* rule_id, const char* info, uint32_t id);
// Deletes the marker with its shapes; the record keeps the texts.
void irtu_DeleteMarker(marker_typ* marker, uint32_t id);
// Moves, turns by quarter turns (the rotation in degrees is rounded to one)
// and mirrors (bit 0 x, bit 1 y) a RECTANGLE, or a TRIANGLE or TRAPEZOID,
// about the reference point, which moves with the shape: each point p goes
// to ref + T(p - ref) + (dx, dy), T turning first when rotate_first is set,
// else mirroring first.
void UMoveRectangle(shape_typ* shape, int32_t dx, int32_t dy, double rotation, int mirror, bool rotate_first, int32_t x,
                    int32_t y);
void UMoveTrapezoid(shape_typ* shape, int32_t dx, int32_t dy, double rotation, int mirror, bool rotate_first, int32_t x,
                    int32_t y);
void UPositionPath(shape_typ* shape, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void UPositionCircle(shape_typ* shape, int32_t x, int32_t y);
// Drops the shape's cached rules and recomputes its box; the OnUndo half
// of the pair only records.
void irtu_FixPathEnvelope(shape_typ* shape);
void irtu_FixPathEnvelopeOnUndo(shape_typ* shape);

// -- terminals -----------------------------------------------------------------------------

void irtu_CreateTerm(term_typ* term, uint32_t id);
// A via at the point over the layers, on the net, with its fields; its
// creation is recorded under the id (or a fresh one).
term_typ* irtu_create_terminal(net_typ* net, int32_t x, int32_t y, int zlo, int zhi, padstack_typ* padstack,
                               term_typ* real, uint16_t ttype, uint8_t pin_type, bool selectable, uint32_t id);
void irtu_delete_terminal(term_typ* term, uint32_t id);
// Sets the marks a via keeps beside its record (its attributes, mirror,
// via number, supply mark), undoably.
void irtu_set_terminal_wiring_marks(const term_typ* term, const via_marks& marks);
// A METAL terminal for the copper of a wire at the point over the layers,
// its IO-port flag as given, on the net; and its deletion.
term_typ* irtu_CreateWireTerminal(net_typ* net, int32_t x, int32_t y, int zlo, int zhi, bool io_port, uint32_t id);
void irtu_DeleteWireTerminal(term_typ* term, uint32_t id);
// An AREA terminal for a keepout, on the net when one is given; and its
// deletion.
term_typ* irtu_CreateKeepoutTerminal(net_typ* net, int32_t x, int32_t y, int zlo, int zhi, uint32_t id);
void irtu_DeleteKeepoutTerminal(term_typ* term, uint32_t id);
// The net's fill pin (a METAL terminal without position) and its deletion,
// which keep the count of fill pins.
term_typ* irtu_CreateFillPin(net_typ* net, uint32_t id);
void irtu_DeleteFillPin(net_typ* net, uint32_t id);
void irtu_MoveTerm(term_typ* term, int32_t dx, int32_t dy);
void move_term_shapes(term_typ* term, int32_t dx, int32_t dy, bool draw);
void irtu_SetTermXY(term_typ* term, int32_t x, int32_t y);
// Puts the terminal's position at the centre of its first area piece.
void irtu_TryResetTermXY(term_typ* term);
void irtu_SetTermZBounds(term_typ* term, int zlo, int zhi);
void irtu_SetTermNode(term_typ* term, int node);
void irtu_SetTermOverlapped(term_typ* term, bool flag);
void irtu_SetTermPnear(term_typ* term, void* near_object);
void irtu_SetTermPnet(term_typ* term, net_typ* net);
void irtu_SetTermPterm(term_typ* term, term_typ* next);
void irtu_ChangeTermNet(term_typ* term, net_typ* net);
void irtu_SetTermName(term_typ* term, const char* name);
void irtu_SetTermFields(term_typ* term);
struct term_fields {
  padstack_typ* padstack = nullptr;
  term_typ* real = nullptr;
  double rotation = 0.0;
  uint16_t ttype = 0;
  uint16_t plc_info = 0;
  uint8_t pin_type = 0;
  uint8_t contact = 0;
  uint8_t flags = 0;  // bit 0 selectable, 1 diode, 2 well tie, 3 test point, 4 via array
  uint8_t testpoint_type = 0;
};
term_fields term_fields_of(const term_typ* term);
void irtu_SetTermFieldsTo(term_typ* term, const term_fields& fields);
void irtu_ConvertViaFields(term_typ* term, int node, uint8_t flag_byte, int rotation, int zlo, int zhi);
void irtu_convert_via(term_typ* term, int layer);
void irtu_DrawTerminal(term_typ* term);
void irtu_UndrawTerminal(term_typ* term);
void irtu_DrawTermOnUndo(term_typ* term);
void irtu_DrawTermOnRedo(term_typ* term);
void irtu_PowerTermOnRedo(term_typ* term);
void irtu_SelectTerm(term_typ* term, bool update);
void irtu_UnselectTerm(term_typ* term, bool update);
// Records UnSetShortTerm for the terminal's present short-ring successor.
void record_set_short_term(term_typ* term);

// -- wires ---------------------------------------------------------------------------------

wire_typ* irtu_full_create_wire(term_typ* from, term_typ* to, wire_typ* tmpl, int shield_kind, bool maintain,
                                bool record_maintain, uint32_t id);
wire_typ* irtu_create_wire(term_typ* from, term_typ* to, wire_typ* tmpl, bool maintain, uint32_t id);
void irtu_CreateWire(wire_typ* wire, wire_typ* tmpl, bool maintain, uint32_t id);
void irtu_delete_wire(wire_typ* wire, wire_typ* tmpl, bool maintain, bool record_maintain, uint32_t id);
// The records that irtu_delete_wire and irtu_delete_terminal would make,
// with the objects left as they are: undoing them makes the objects again
// under their ids.  A command that changes the wiring through the plain
// operations records the whole wiring so before it (and again as made
// after it): undo then takes away what the command left and puts back
// what was there.
void record_wire_as_deleted(wire_typ* wire);
// The words a wire carries beyond its ends and shapes (its kind, protection
// and the router's marks), for undo to give back to the wire it makes again
// after a deletion recorded next.
void record_wire_words(wire_typ* wire);
void record_terminal_as_deleted(term_typ* term);
// The record that irtu_CreateTerm would make, with the terminal's marks.
void record_terminal_as_made(term_typ* term);
void record_all_wiring_as_deleted();
void record_all_wiring_as_made();
// The same for one net's wiring, for a change through the plain operations
// that reaches no other net (one connection's search that pushes nothing
// aside): the record grows with the net, not the design.
void record_net_wiring_as_deleted(net_typ* net);
void record_net_wiring_as_made(net_typ* net);
void irtu_WireSetType(wire_typ* wire, uint16_t type);
void irtu_WireSetFixed(wire_typ* wire, bool fixed);
// Save the protection words of an object (a net with all its wires and
// terminals) before protecting, fixing or freeing it.
void irtu_SaveNetFlags(net_typ* net);
void irtu_SaveWireProtection(wire_typ* wire);
void irtu_SaveTermProtection(term_typ* term);
void irtu_SaveNetProtection(net_typ* net);
// Save a field of 1, 2 or 4 bytes of a lasting record (a layer, the PCB
// rule) before it changes; the record is found again by its undo id.
void irtu_SaveObjectWord(void* object, void* field, unsigned size);
// Save a user property of an object (its value, or that it has none)
// before it is set or removed.
void irtu_SaveUserProperty(void* object, int object_kind, const char* name);
// Sets a named control, saving its former value.
void irtu_SetControlValue(const char* name, int value);
void irtu_WireSetBridged(wire_typ* wire, bool bridged);
// Breaks the net into connections again through `breakup` as part of the
// command being recorded: the connections a breakup drops go first as
// records and those it makes are recorded as made, with their words, so
// that undo and redo give back exactly the connections and need no breakup
// of their own (which would make different ones).
void break_up_net_recorded(net_typ* net, const std::function<void(net_typ*)>& breakup);
// While one lives, every breakup of a net that the command being recorded
// asks for goes through break_up_net_recorded, so that undo and redo give
// back exactly the connections it dropped and made.
class recorded_breakups {
 public:
  recorded_breakups();
  ~recorded_breakups();
  recorded_breakups(const recorded_breakups&) = delete;
  recorded_breakups& operator=(const recorded_breakups&) = delete;
};
// Whether a breakup of the net now is to be recorded: inside a
// recorded_breakups scope of a command being recorded (not an undo, a redo
// or the taking back of a failed command), and not the net's own breakup
// under its records.
bool breakup_goes_on_record(const net_typ* net);
// The order of the wires and terminals of the nets (by undo id), recorded
// so that undo puts back a deleted wire or terminal, which it makes again
// at the head of its net, in its place.
void record_net_wire_order(const std::vector<uint32_t>& nets);
// The vias and wire points of the net left without wires; inside an
// undoable command each goes with its undo record.
void remove_dangling_terms_undoable(net_typ* net);
// A connection taken away so that undo makes it again as it was: its
// state, join type, marks and protection are put back after it.
void delete_connection_recorded(wire_typ* connection);
bool wire_bridged(const wire_typ* wire);
void irtu_WireSetUserDefinedFromTo(wire_typ* wire, bool flag);
void irtu_WireSetTermto(wire_typ* wire, term_typ* term, bool maintain, bool record_maintain);
void irtu_WireSetTermfrom(wire_typ* wire, term_typ* term, bool maintain, bool record_maintain);
void irtu_WireInvert(wire_typ* wire);
// Records UnWireInvert for a wire that its caller inverts.
void record_wire_invert(wire_typ* wire);
void irtu_ChangeWireNet(wire_typ* wire, net_typ* net);
void irtu_ChangeWireLayer(wire_typ* wire, int layer, int32_t width);
void irtu_WireSetLenerr(wire_typ* wire, bool redraw);
void irtu_WireResetLenerr(wire_typ* wire, bool redraw);
void irtu_WireSetErcerr(wire_typ* wire);
void irtu_WireResetErcerr(wire_typ* wire);
void irtu_DrawGuide(wire_typ* wire);
void irtu_UndrawGuide(wire_typ* wire);
void irtu_DrawGuidesOfNet(net_typ* net);
void irtu_UndrawGuidesOfNet(net_typ* net);
void irtu_SetShieldFrom(wire_typ* wire, int kind);
void irtu_AttachShield(wire_typ* inner, wire_typ* loop);
void irtu_DetachShield(wire_typ* inner, wire_typ* loop);
// Detaches the wire from every wire of its shield list, one recorded pair
// at a time, the inner wire of each pair first.
void irtu_detach_shields_from_wire(wire_typ* wire);
// Ends the wire at a terminal and continues it from there as a new wire,
// to the wire's old to-terminal, over the rest shapes (a chain already
// taken off the wire): a copy of the wire with its kind, protection and
// shield partners.  Without a terminal a bare point is made at the end of
// the shape (no shape: the start of the rest) on that shape's layer.  All
// undoable; the new wire, or none.
wire_typ* irt_split_wire_at_shape(shape_typ* shape, shape_typ* rest, wire_typ* wire, term_typ* term);
void irtu_ShiftShieldPointers(wire_typ* from, wire_typ* to);
void irtu_SelectWire(wire_typ* wire, bool update);
void irtu_UnselectWire(wire_typ* wire, bool update);
void irtu_SetWireSelect(wire_typ* wire, uint8_t marks);
void irtu_select_net_wires(net_typ* net, bool select, bool update);
// Joins the wire and the other wire across the terminal into the first one
// (a connecting segment closes a gap between their shapes), deletes the
// other wire and then the terminal; nothing for a fixed via.
void irtu_join_wires(term_typ* term, wire_typ* wire, wire_typ* other, bool maintain);

// -- components ----------------------------------------------------------------------------

void irtu_SelectComponent(place_typ* component);
void irtu_UnselectComponent(place_typ* component);
// The last selected component: records the old one, stores the new one.
void irtu_SetLastPlace(place_typ* component);
