// The placement operations and the placement lists that the placement files
// read and write: placing a component, removing it from the design, changing
// its image, the records of deleted, added and substituted components, the
// swap histories and the pin names before swapping.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct image_typ;
struct net_typ;
struct place_typ;
struct plc_pose;
struct term_typ;

// Places the component at x, y with the rotation (degrees), side and mirror
// code: its pins are rebuilt there and re-zoned, and it is marked changed.
void plc_place(place_typ* component, int32_t x, int32_t y, double rotation, int side, int mirror, int flag);
// What the component's image gives it beside its pins goes with it: its
// conductors are built again from the image at its pose (a via at its
// image place turned and mirrored into the pose, metal at the pose with
// its point at the centre of its copper; a component whose image changed
// gets the new image's conductors joined to its pins), and its keepout
// terminals take the keepouts of its side's image again, each with the
// image keepout's layers, node kind and turn, its shapes turned by that
// turn and the component's, on the side and mirrored as the component is.
// Undoing a move places the component again, so both follow it back.
void plc_move_conductors(place_typ* component);
void plc_move_keepout_terms(place_typ* component);
// The same after a move from the previous pose: on a chip, a move by
// quarter turns carries the keepouts as they stand (cuts kept).
void plc_move_keepout_terms(place_typ* component, const plc_pose& previous);
// The connections of a component that moved: those of its pins and
// conductors bridged where a pin or conductor now overlaps a terminal of
// its net on another component, un-bridged where it no longer does
// (the flag of the callers changes nothing here).  Nothing for a component
// that lies wholly off the design's extent, or while a design is read.
// Undoable.
void plc_update_comp_wires(place_typ* component, int flag);
// Removes the component and its pins from the design (compRemovedFrDsn),
// recorded as deleted when the design had it.
void plc_remove_component(place_typ* component);
// The same without the report or the record, for undo taking back a
// component it added.
void plc_discard_component(place_typ* component);
// A component the design had is listed as deleted, so that the next session
// says so; one this session added is not.
void plc_record_deleted_component(place_typ* component);
struct state_snapshot;
// Takes the component's pins and conductors off their nets (undoably; the
// nets broken into connections again with rebuild) and deletes them.  The
// undo state, when given, is recorded between the two, so that undo makes
// the pins again before the nets take them back.
void plc_remove_component_pins(place_typ* component, bool rebuild, state_snapshot* undo_state);
// Releases what placement keeps of the component; with keep off the
// component leaves the design (compRemovedFrDsn).
void plc_release_component(place_typ* component, bool keep);
// The placement status after components came or went.
void plc_refresh_status(bool changed);
// Repaints the area at once, again on undo.
void plc_redraw_area_now(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
// Takes the component's shapes off the zones and frees its conductors and
// pins, leaving it without pins: its removal and an image change share it.
void plc_discard_component_pins(place_typ* component);
// Gives the component another image and rebuilds its pins.
void plc_change_image(place_typ* component, image_typ* image);
// Loads an image from the image library ("<name>.i"); none when not found.
image_typ* plc_load_library_image(const char* name);
struct macro_typ;
// The components of a cluster, in its order (not its subclusters or ports).
std::vector<place_typ*> plc_cluster_members(const macro_typ& cluster);
// The super cluster of the name; none for another kind of cluster.
const macro_typ* plc_find_super_cluster(const char* name);
// The super cluster the component is a member of; none when it is in none.
const macro_typ* plc_super_cluster_of(const place_typ* component);
// Every member of the super cluster (locked ones aside) to where the
// cluster's pose, taken from its base component, puts it.
void plc_bring_super_to_anchor(const macro_typ& cluster);
// Whether the component stays where it is: locked in position (by the
// design, a placement file or the lock command) or protected.
bool plc_component_locked(const place_typ* component);
// Where components without a location are put: the parking columns
// beside the placement area, after the last one parked.
void plc_park_component(place_typ* component);
// The placement settings word that another command hands over
// ("align_base", "align_priority", or the event "read_placement"), its
// values read from the rest of the line: 1 after an error, else 0.
int plc_placement_setting(const char* word);
// Shows or hides the crossing histogram ("view histogram on|off"): the
// colour analysis that was on goes; shown, the counts are brought up to
// date through the settings word "histogram", which fits the view with the
// histogram's room; hidden, the view is fitted without it.
void view_histogram(bool on);
// The lists of a component's "place" entry that the placement model reads,
// after their keyword up to their ")": its place rule and its gates.  0
// when read.
int plc_read_place_rule(place_typ* component);
int plc_read_gates(place_typ* component);
// The placement hooks of pin building: a pin built at its place, then the
// component whose pins were built.
void plc_pin_placed(term_typ* pin);
void plc_component_placed(place_typ* component);
// Whether the placement model keeps an interactive-placement record for the
// component (IC designs).
bool plc_wants_interactive_record(const place_typ* component);

// While set (IC), the placement writer lists substitutions instead.
extern bool plc_instance_mode;
// Set when the ECO input may create images that are missing.
extern bool plc_eco_mode;
// Set when a placement file was read into the design.
extern bool plc_placement_read;
// Whether placing a component rebuilds its power nets as well
// ("rebuild_power_nets on|off"; on at start).
extern bool plc_rebuild_power_nets;

struct plc_name_record {
  std::string image;
  std::string component;
};
// Components deleted from the design, by image.
std::vector<plc_name_record>& plc_deleted_components();
// Images removed from the design (with deleted components to list).
std::vector<std::string>& plc_removed_images();
// Components a placement file named as added or substituted without
// installing them.
std::vector<plc_name_record>& plc_added_components();
std::vector<plc_name_record>& plc_substituted_components();

namespace swap_kind {
constexpr int kGates = 1;
constexpr int kSubgates = 2;
constexpr int kPins = 4;
constexpr int kTerminators = 16;
}  // namespace swap_kind
struct plc_swap_record {
  std::string from;
  std::string to;
  int kind = 0;
  double gain = 0.0;  // database units; report records only
};
// The swap report (0: every committed swap and swap command of the run)
// and the swap history read from a session (1).
std::vector<plc_swap_record>& plc_swap_history(int which);

// The name a pin had before pin swapping ("component-pin"), or none.
const char* plc_pin_name_before_swap(const term_typ* pin);
void plc_set_pin_name_before_swap(const term_typ* pin, const char* name);
// Every pin with such a name.
std::vector<const term_typ*> plc_pins_named_before_swap();

// The pins a net of the design file had before its first change
// ("component-pin", each once), so that a session can say what changed
// against the design it is read over.  The list lives as long as the
// design: undoing a change leaves its record, which then matches again.
struct plc_net_pin_change {
  std::string net;
  std::vector<std::string> base_pins;
};
std::vector<plc_net_pin_change>& plc_net_pin_changes();
// Takes the net's record, unless it has one or is not a design-file net.
void plc_snapshot_net_pins(const net_typ* net);
// Records the pins a session deletes from the net: they were on it in the
// design the session was written over.
void plc_record_deleted_pins(const std::vector<term_typ*>& pins, const net_typ* net);
// Pins on another net leave the list; pins on this one or none stay.
std::vector<term_typ*> plc_keep_pins_of_net(const std::vector<term_typ*>& pins, const net_typ* net);
// "component-pin" as a design file writes it (each name quoted when it
// must be), the name records hold.
std::string plc_pin_record_name(const term_typ* pin);

// The order "sequence" gave the components to place in, by name (a
// component may be deleted after it).
std::vector<std::string>& plc_place_sequence();
// What the place-list mode has still to offer, by name, the next first.
std::vector<std::string>& plc_place_list();

// Empties every list above.
void plc_clear_lists();

// -- undoable placement steps -------------------------------------------------------------
// Each pushes its undo record (while recording is on) and then makes the
// change; the undo of the record calls the matching step again.

struct shape_typ;

// The full placing of a component (pins rebuilt and re-zoned); recorded
// with the update flag.
void plc_undoable_place_comp(place_typ* component, int32_t x, int32_t y, double rotation, int side, int mirror);
// Stores the pose alone (no pins rebuilt); recorded without the flag.
void plc_undo_place_comp(place_typ* component, int32_t x, int32_t y, double rotation, int side, int mirror);
// Re-places the component through the full placing (which records).
void plc_undo_place_comp_update(place_typ* component, int32_t x, int32_t y, double rotation, int side, int mirror);
void plc_undoable_move_comp(place_typ* component, int32_t dx, int32_t dy);
// Action 1 sets, 0 clears the requested lock bits (position 0x1, gate 0x80,
// pin 0x100, subgate 0x400, image 0x4000); another action changes nothing
// and answers action - 1, else 0.
int plc_undoable_lock_comp(place_typ* component, int action, uint32_t bits);
void plc_undo_lock_comp(place_typ* component, int action, uint32_t bits);
void plc_undoable_set_place_info(place_typ* component, uint8_t value);
// The current component of the placement sequence.
extern place_typ* plc_current_component;
void plc_undoable_next_comp(place_typ* component);
void plc_undoable_update_comp_on_undo(place_typ* component);
void plc_undoable_update_comp_now(place_typ* component);
void plc_undoable_rebuild_term_links_on_undo(place_typ* component);
void plc_undoable_rebuild_term_links_now(place_typ* component);
void plc_undoable_unfix_dummy_wires_on_undo(place_typ* component);
void plc_undoable_unfix_dummy_wires_now(place_typ* component);
void plc_undoable_show_window_on_undo();
void plc_undoable_show_window_now();
void plc_record_dummy_undo();
// Wires of the component's pins that are only place holders (no shapes) and
// fixed lose their fixed mark.
void plc_unfix_dummy_wires(place_typ* component);

// Orientation of a shape or terminal: turned (degrees, quarter turns for
// shapes) and mirrored (bit 0 flips x, bit 1 flips y) about its own centre (a
// terminal's shapes about its point), in the
// order the flag gives, then moved by (dx, dy); dz set flips its layers to
// the other side of the layer stack.
void plc_undoable_orient_shape(shape_typ* shape, int32_t dx, int32_t dy, double rotation, int dz, int dm,
                               bool mirror_first = false);
void plc_undoable_orient_term(term_typ* term, int32_t dx, int32_t dy, double rotation, int dz, int dm,
                              bool mirror_first = false);
struct plc_orient_base_typ {
  int32_t x = 0, y = 0;
  int side = 0, mirror = 0;
  double rotation = 0.0;
};
extern plc_orient_base_typ plc_orient_base;
void plc_undoable_set_orient_base(int32_t x, int32_t y, int side, int mirror, double rotation);

// The alignment lines the align command shows; an added line is bound to
// the id (or a fresh one).
shape_typ* plc_align_lines();
shape_typ* plc_undoable_add_align_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t id);
void plc_undoable_delete_align_line(shape_typ* line, uint32_t id);

// The opening and closing steps of the align (0), space (1), push (2) and
// relocate (3) commands.
void plc_cmd_frame_start(int kind);
void plc_cmd_frame_finish(int kind);
int plc_cmd_frame_depth();

// Bits of the placement flag word.
namespace plc_setting_flag {
constexpr uint32_t kWorkOriginCentre = 0x1;
constexpr uint32_t kAlignByColumn = 0x2;
constexpr uint32_t kKeepSelected = 0x100;
constexpr uint32_t kAlignOneAxis = 0x200;
constexpr uint32_t kMoveOrthogonal = 0x1000;
constexpr uint32_t kNoCriticalWires = 0x2000;
}  // namespace plc_setting_flag

// Bits of the placement display flags.
namespace plc_display_flag {
constexpr uint32_t kShowInterchange = 0x10;
constexpr uint32_t kShowShapes = 0x1000;
}  // namespace plc_display_flag

// The settings of interactive placement.
struct plc_settings_typ {
  // Selected IO ports move with the selected components.
  bool io_port_active = true;
  int snap = 0;        // 0, 1 all angle, 2 ortho, 3 diagonal, 4 x, 5 y
  int move_wires = 0;  // 0 none, 1 extend, 2 extend only, 3 reconnect
  int pick_base = 0;   // 0 work origin, 1 cursor
  int align_way = 0;   // 0 closest, 1 horizontal, 2 vertical
  int align_type = 0;  // 0 picked object, 1 same net, 2 same pin
  bool relocate_picked = false;
  int32_t relocate_x = 0, relocate_y = 0;
  uint32_t setting_flags = plc_setting_flag::kWorkOriginCentre;
  // What "align" lines components up by: 1 origin, 2 centre, 3 to 6 the
  // top left, top right, bottom left or bottom right pin, 7 a horizontal
  // and 8 a vertical line at the align coordinate; 0 until it is set.
  int align_base = 0;
  int32_t align_coordinate = 0;
  // How moving clears the way: wiring ripped up 0 none, 1 alap, 2 seg,
  // 3 wire (the first), 4 net; neighbours splashed aside 0 off, 2 orthogonal,
  // 4 horizontal, 5 vertical.
  int ripup_mode = 3;
  int splash_mode = 0;
  bool move_with_vector = false;
  // The step the pivot mode turns by, in degrees ("mode pivot N"; 1 when
  // none is given).
  int pivot_increment = 1;
  // The mirror code the mirror mode gives what it picks ("mode mirror M").
  int default_mirror = 0;
  // The place modes offer the components of the place list alone ("mode
  // place list"), not the next unplaced one.
  bool place_list = false;
  // Where the place mode puts what it offers: 1 no location ("mode place
  // WORD no_location"), 2 a location, overlaps allowed ("overlap_allowed"),
  // 3 a location ("location", or no word).
  int place_location = 3;
  // A cell's IO frame is passed over when picking and moving.
  bool skip_io_frame = false;
  uint32_t display_flags = 0;
  // The component labels drawn: 1 ref_des, 2 image_id, 3 logical_part_id,
  // 4 physical_part_id, 5 comp_pin_id, 6 cluster_id, 7 pin_id,
  // 8 virtual_pin_id, 9 io_port_id (0 until chosen); on which side
  // (0 both, 1 front, 2 back).
  int label_kind = 0;
  int label_side = 0;
  // The place grid shown, the way snapping rounds (-1, 0, 1), whether
  // invalid placements are shown, whether nets may be unpaired for
  // placement, the cell rows count.
  int place_grid = 0;
  int snap_way = 0;
  bool show_invalid = false;
  bool can_be_unpaired = true;
  int cell_rows = 0;
};
extern plc_settings_typ plc_settings;
void plc_undoable_set_io_port_active(bool on);
void plc_undoable_set_snap(int mode);
void plc_undoable_set_move_wires(int mode);
void plc_undoable_set_pick_base(int base);
void plc_undoable_set_align_way(int way);
void plc_undoable_set_align_type(int type);
void plc_undoable_set_relocate_state(bool picked, int32_t x, int32_t y);

struct shape_typ;
// Whether a placement check must test the pair: 0 no (always during a
// whole-design check or without placement checking), 2 both ways, any
// other value this order only.
int placement_pair_rule(const shape_typ* a, const shape_typ* b);
// Whether two pins conflict under the placement check.
bool placement_pin_pair_rule(const shape_typ* a, const shape_typ* b);
