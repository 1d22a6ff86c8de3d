// The undoable setters of the interactive routing state: each records the
// value it replaces (nothing when the value does not change, unless said)
// and then stores the new one; undoing a record calls the same setter with
// the recorded value.  Setters of edit-state fields work on irt_state_p and
// do nothing without one.
#pragma once

#include <cstdint>

struct irt_edit_state;
struct net_typ;
struct place_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// -- fields of the current edit state -------------------------------------------------

void irt_set_pick_shape(shape_typ* shape);
void irt_set_pick_place(place_typ* component);
void irt_set_pick_extend_wire(wire_typ* wire);
// With no wire the state's net is cleared (after removing the old net's pick
// highlight when asked); with a wire it becomes the wire's net.
void irt_set_pick_wire(wire_typ* wire, bool unhighlight);
void irt_exchange_pick_extend_wire();
void irt_set_pick_term(term_typ* term);
void irt_set_actual_pick_term(term_typ* term);
void irt_set_pick_term_was_via(bool flag);
// Pick terminal, actual pick terminal and the was-via flag together.
void irt_pick_term(term_typ* term);
// With move also the current point, to the terminal's position or (0, 0).
void irt_set_current_term(term_typ* term, bool move);
void irt_set_draw_wire(wire_typ* wire);
void irt_set_guide_wire(wire_typ* wire);
void irt_set_template_wire(wire_typ* wire);
void irt_set_guide_was_picked(bool flag);
void irt_set_via_site_radius(int32_t radius);
// Always records.
void irt_set_cur_xy(int32_t x, int32_t y);
// Always records; the source tells where the width came from.
void irt_set_edit_width(int32_t width, int32_t source);
void irt_set_spacing(int32_t spacing);
void irt_set_state_index(int32_t index);
void irt_set_state_layer(int layer);
void irt_set_wire_status(uint32_t status);
// The undo action of the never-recorded last-cursor type: a trace line only.
void irtu_set_last_cursor(int32_t x, int32_t y);

// -- the chain of edit states ----------------------------------------------------------

// A new state (wire status 1, edit width -1) bound to the id, or to a fresh
// one; recorded.
irt_edit_state* irt_new_edit_state(uint32_t id);
// Empties the state through the setters, drops it as mouse-pick state,
// restores the previous current state (none when it was this one), records
// its deletion and frees it.
void irt_reset_state(irt_edit_state* state, uint32_t id);
// Every edit state goes, recorded.  The references to the states go before
// the states: undo makes a state again before it puts back what named it,
// which it finds by its id.
void irt_discard_edit_states();
void irt_set_edit_state(irt_edit_state* state);  // always records
void irt_set_mouse_pick(irt_edit_state* state);  // always records
void irt_set_next_state(irt_edit_state* state, irt_edit_state* next);  // always records
void irt_set_first_last_states(irt_edit_state* first, irt_edit_state* last);
// Makes the state current; the command net is recomputed from it.
void irt_set_state_ptr(irt_edit_state* state, int32_t position, bool set_rules);

// -- options of interactive routing ----------------------------------------------------

// The active layer pair (z1 the routing layer, z2 the layer a via goes to).
// With exactly one signal layer on view, the view moves to the new routing
// layer; otherwise the routing layer is shown beside the others.
void irt_set_current_layer(int z1, int z2, bool quiet);
// Shows the routing layer z1 as the one new wiring goes on (the pencil
// layer's variables).
void irt_update_width_display();
// The only signal layer on view; 0 when none or several are.
int irt_single_visible_layer();
// The net's interactive highlight; always records.
void irt_set_hl_net(net_typ* net, bool on, bool redraw);
// Always records; the default is set first, so that the first routing
// command keeps this angle and undo gives back the default.
void irt_set_snap_angle(int angle);
void irt_set_route_mode(int mode);
void irt_set_route_type(int type);
void irt_set_seg_style(int style);
void irt_set_auto_via(bool flag);
void irt_set_use_layer_dir(bool flag);
void irt_set_multi_connect(bool flag);
void irt_set_auto_shield(bool flag);
void irt_set_auto_adjust_length(bool flag);
void irt_set_allow_floating_net(bool flag);
void irt_set_allow_tandem(bool flag);
void irt_set_shield_required(bool flag);
void irt_set_via_pattern(int pattern);
// The via pattern's name ("perp", "diag_1", ...), "" outside the table.
const char* irt_via_pattern_name(int pattern);
void irt_set_drag_attr(int32_t clearance, int32_t colour, int32_t pattern);  // always records

// -- bus editing -------------------------------------------------------------------------

void irt_set_num_bus_wires(int32_t count);
void irt_set_global_deltas(int32_t dx, int32_t dy);
// The bus arrays for n wires (recorded), freed (recorded; nothing when there
// are none or n is 0) and put in reverse order (recorded).
void alloc_bus_data(int32_t n);
void free_bus_data(int32_t n);
void reverse_bus_data();
void set_bus_cut_status(int32_t status);
void set_selecting_bus_target(bool flag);
// Orientations 1 to 4 set the global deltas; "irt_auto_cursor_mode" is on
// only for orientation 0.
void set_bus_cursor_orientation(int32_t orientation);
void irt_set_bus_control(int32_t control);
void irt_set_bus_pitch(int32_t kind, int32_t other_clearance);
void irt_set_gather_wires(bool flag);
void irt_set_dropped_wires(int32_t count);
void irt_set_bus_override(int32_t kind, int32_t clearance);
void irt_set_bus_via_search(bool flag);
void set_picked_bus_wire(bool flag);  // always records

// -- rulers and pull-tight ---------------------------------------------------------------

// A ruler at the head of the list, under the id (a fresh one for 0); drawn
// unless hidden when asked.  Recorded.
struct ruler_typ* insert_ruler(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool hidden,
                               void (*draw)(int32_t, int32_t, int32_t, int32_t), int32_t id, bool draw_it);
// Removes the ruler with the id (recorded); an unknown id is an internal
// error and changes nothing.
void delete_ruler(int32_t id);
void set_ruler_state(bool seen_first_click, int32_t x1, int32_t y1, int32_t x2, int32_t y2);  // always records
void set_pull_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void set_pull_state(int32_t state);
