// The state of interactive routing: the chain of edit states (one per wire
// being routed), the pointer to the state the current step works on, the
// global settings and bus parameters, the bus arrays, the rulers and the
// pull-tight area.  Every change goes through the undoable setters of
// undo/irt_state_undo.h; this header only holds the records.
#pragma once

#include <cstdint>
#include <vector>

struct net_typ;
struct place_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// One record per wire under interactive routing; a new one is all zero but
// for wire_status (1 active, 2 finished, 4 dropped) and edit_width.
struct irt_edit_state {
  irt_edit_state* next = nullptr;
  wire_typ* pick_wire = nullptr;
  wire_typ* pick_extend_wire = nullptr;
  term_typ* pick_term = nullptr;
  term_typ* actual_pick_term = nullptr;
  wire_typ* guide_wire = nullptr;
  wire_typ* template_wire = nullptr;
  wire_typ* draw_wire = nullptr;
  shape_typ* pick_shape = nullptr;
  term_typ* current_term = nullptr;
  net_typ* pick_net = nullptr;  // derived from the pick wire or terminal
  place_typ* pick_place = nullptr;
  uint32_t wire_status = 1;
  bool guide_was_picked = false;
  bool pick_term_was_via = false;
  int32_t via_site_radius = 0;
  int32_t cur_x = 0, cur_y = 0;
  int32_t edit_width = -1;  // -1 none chosen, -2 the rule width at the next point
  int32_t spacing = 0;
  int32_t index = 0;
  uint8_t layer = 0;
  int32_t edit_width_source = 0;
};

// Edit states are made and freed only here (the undoable creation and
// reset of undo/irt_state_undo.h call these).
irt_edit_state* irt_alloc_state();
void irt_free_state(irt_edit_state* state);
int irt_live_state_count();

// The net of a state: its pick terminal's, else its pick shape owner's,
// else its pick net; none for no state.
net_typ* irt_state_net(const irt_edit_state* state);

// The settings of interactive routing and of bus editing.
struct irt_global_state {
  int32_t last_x = 0, last_y = 0;  // the last pick or route click
  int32_t dx = 0, dy = 0;  // global deltas of bus routing
  irt_edit_state* edit_state = nullptr;  // the chain in use
  irt_edit_state* mouse_pick = nullptr;  // the state that follows the mouse
  irt_edit_state* first = nullptr;
  irt_edit_state* last = nullptr;
  int32_t num_bus_wires = 0;
  int32_t dropped_wires = 0;
  uint8_t z1 = 1, z2 = 2;
  bool gather_wires = false;
  int32_t bus_pitch_other_clr = -1;
  int32_t override_clr = -1;
  int32_t via_pattern = 1;
  int32_t br_mode = 0;
  int32_t bus_control = 1;
  int32_t bus_pitch_to_use = 1;
  int32_t bus_override = 1;  // 1 ignore, 2 use, 3 use from the next via
  bool bus_via_search = false;
  bool allow_floating_net = false;
  int32_t route_type = 0;  // 0 one segment, 1 two segments, 2 automatic
  bool auto_via = true;
  bool use_layer_dir = false;
  int32_t seg_style = 0;  // 0 orthogonal first, non-zero diagonal first
  bool auto_shield = false;
  bool auto_adjust_length = false;
  bool multi_connect = false;
  bool allow_tandem = false;
  bool shield_required = false;
  int32_t snap_angle = 2;  // 0 all angles, 1 orthogonal, 2 diagonal
  int32_t drag_clearance = 0, drag_colour = 0, drag_pattern = 0;
  // The bus editing state.
  int32_t bus_cut_status = 0;
  bool selecting_bus_target = false;
  int32_t bus_cursor_orientation = 0;
  int32_t bus_dropped_count = 0;
  bool picked_bus_wire = false;
  // Set between the opening and closing steps of a routing command frame.
  bool command_active = false;
};
irt_global_state& irt_globals();

// The state the current step works on, with its bus position (-1 none)
// and whether its rules were applied.
extern irt_edit_state* irt_state_p;
extern int32_t irt_state_pos;
extern bool irt_state_set_rules;

// One slot of the bus arrays per bus wire.
struct bus_wire_slot {
  int32_t dx = 0, dy = 0;
  wire_typ* wire = nullptr;
};
// The bus arrays; empty while none are allocated.
std::vector<bus_wire_slot>& bus_arrays();
bool bus_arrays_allocated();
void set_bus_arrays_allocated(bool on);

// A ruler of the ruler list (newest first).
using ruler_draw_fn = void (*)(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
struct ruler_typ {
  ruler_typ* next = nullptr;
  int32_t id = 0;
  bool hidden = false;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ruler_draw_fn draw = nullptr;
};
ruler_typ* first_ruler();
void set_first_ruler(ruler_typ* ruler);
// The ruler tool's state: whether the first click was seen, and the points.
struct ruler_state_typ {
  bool seen_first_click = false;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
ruler_state_typ& ruler_state();

// The area and state of interactive pull-tight.
struct pull_area_typ {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t state = 0;
};
pull_area_typ& pull_area();

// The refresh steps that follow a change of the state (the displays of the
// interactive tools): which one is named by the step.
enum irt_refresh_step {
  IRT_REFRESH_PICK,        // the pick display after a pick or extend wire changed
  IRT_REFRESH_SNAP,        // the snap angle
  IRT_REFRESH_ROUTE_MODE,  // the route mode
  IRT_REFRESH_VIA_PATTERN,
  IRT_REFRESH_BUS_CONTROL,
  IRT_REFRESH_BUS_PITCH,
  IRT_REFRESH_BUS_OVERRIDE,
  IRT_REFRESH_PULL_AREA,
  IRT_REFRESH_STATE_RULES,  // the routing rules of the current state
  IRT_REFRESH_EDIT_POSITION,
  IRT_REFRESH_LAYER_PAIR,
  IRT_REFRESH_GLOBAL_GUI,  // the GUI state of interactive global routing
  IRT_REFRESH_MOVE_FEEDBACK,  // the move tool's ghosts and mouse behaviour
  IRT_REFRESH_COPY_ROUTE,  // the nets of the copy-route pick and its mouse behaviour
  IRT_REFRESH_EDIT_OBJECT,  // the interactive-edit object's three refresh steps
  IRT_REFRESH_GUI,  // every edit state and the GUI variables
};
void irt_refresh(irt_refresh_step step);
// What interactive routing adds to the GUI refresh of each step: the mouse
// behaviour that fits the new state (registered by the routing commands).
void set_irt_gui_refresh_hook(void (*hook)());
// How often each step ran (tests and status).
int irt_refresh_count(irt_refresh_step step);

// Frees every edit state, bus array, ruler and setting without recording
// (a new design, tests).
void reset_irt_state();

// Sets once in a run, without recording, the defaults that depend on the
// kind of design: the snap angle (orthogonal in IC designs, diagonal
// otherwise), the PCB-mode flag and pin snapping (off in IC designs).
// The first routing command settles them, and so does a net check, whose
// wire checks read the PCB-mode flag.
void irt_init_snap_angle();
// The PCB-mode flag of interactive routing as the initialisation set it
// (true until then): the wire checks judge wire ends by it.
bool irt_pcb_mode_flag();
// Whether a route snaps to a terminal's position rather than the point
// clicked on it (on until the initialisation or the user turns it off).
// Stand-in until routes end on a terminal by it (irt_term_is_point): the
// option is kept and shown, and a route still ends where it was clicked.
bool irt_pin_snap();
// Stores the pin snap option, without the initialisation or the GUI.
void irt_store_pin_snap(bool on);
