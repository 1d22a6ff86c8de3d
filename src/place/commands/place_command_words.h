// The handlers of the placement command words, each reading the rest of its
// line.  Only the placement command table calls them: it registers the
// words and runs each handler inside the steps every placement word shares.
#pragma once

#include <cstdint>
#include <vector>

struct place_typ;

// Reads the words of the command that its handler leaves, up to the end of
// its statement: the next command of the line ("a; b") stays.
void plc_pass_over_statement();
// What every move leaves behind: the engine builds its model again from
// the components as they now stand, then the view follows by the kind:
// 0 redrawn (every move by command), 1 fitted to the placement, 2
// repainted, 3 repainted unless it shows exactly the design boundary.
void plc_after_move(int kind = 0);

// Bits of the placement check options: the check reports what it found,
// and a placement that breaks a rule is refused.
namespace plc_check_option {
constexpr int kReport = 0x4;
constexpr int kReject = 0x10;
}  // namespace plc_check_option

// Where one component of a move by command goes.
struct plc_move_target {
  place_typ* component = nullptr;
  int32_t x = 0, y = 0;
  double rotation = 0.0;
  int side = 0, mirror = 0;
  bool mark_placed = false;
};
// Moves the components together: all of them go to their targets, and,
// while the check refuses placements that break a rule, each is checked
// there with the others already at theirs.  One refused keeps every one
// where it stood (its violations reported while the check reports); false
// then, and for an empty move.  With wiring_follows, once they stand the
// wiring at their pins follows them (wire ends pulled back onto the pins,
// connections bridged where pins now overlap); a caller that moves the
// wiring itself leaves it off.
bool plc_move_together(const std::vector<plc_move_target>& targets, bool wiring_follows = false);
// While set, a move that breaks a rule stands all the same: a component
// kept by the user where the place mode was told to allow overlaps
// ("overlap_allowed") stays where it is kept.
void plc_set_drop_keeps(bool on);
// A component's mirror code after a mirror operation (a code of the mirror
// word): 1 to 3 change those axes, 4 turns mirroring off, 8 clears it,
// others keep it.
int plc_mirror_after(const place_typ* component, int operation);

// Runs one engine task as an undoable command of the name over the scope
// the word set: the components the engine may move record where they stood
// first, since its trial moves are not recorded.  evaluate_first: the
// placement is costed before the task runs.
int plc_run_engine_task(const char* name, int task, bool evaluate_first = false);
bool plc_any_selected();
// Whether some component of the design is of the category (an elec_type
// bit).
bool plc_design_has_category(uint8_t category);
// Before the components go off the board: when one of them carries
// wiring, asks whether to delete it first.  True when wired components are
// to stay (no; or yes, for those whose wiring was protected).
bool plc_ask_unplace_wired(const std::vector<place_typ*>& which);
// The engine's part type bits of a category word of an interchange run (or
// a rotation run), "all" included; 0 for another word.  A category the
// design lacks is reported and still taken.
int plc_category_bits(const char* token, bool rotation);
// The scope of the engine's runs back to none (no scope, no cluster kind,
// no count or interchange passes, both sides).
void plc_reset_scope_settings();

// Whether the components a cluster run without seed or nets covers (every
// one the engine may move, or the selected ones) are all unplaced; false
// after the report.
bool plc_cluster_scope_unplaced(bool selected_only);

int plc_initplace_word(const char* word);
// "autoplace" [step]: the whole automatic placement in one command.
int plc_autoplace_word(const char* word);
int plc_interchange_word(const char* word);
int plc_associate_word(const char* word);
int plc_disassociate_word(const char* word);
int plc_setupplace_word(const char* word);
// "autorotate", "improve_rotate" and "improve_orient" [(type category ...)].
int plc_autorotate_word(const char* word);
int plc_decongest_word(const char* word);
int plc_nudge_word(const char* word);
int plc_form_cluster_word(const char* word);
int plc_uncluster_word(const char* word);
// "high_speed on|off", the engine's switch.
int plc_high_speed_word(const char* word);
int plc_unplace_word(const char* word);
int plc_site_word(const char* word);
int plc_room_rule_word(const char* word);
// "place_rule" target [rule text]: the text read into the target's place
// rules as the design file gives them.
int plc_place_rule_word(const char* word);
int plc_snap_place_word(const char* word);
int plc_place_status_file_word(const char* word);
int plc_swap_word(const char* word);
int plc_swap_all_word(const char* word);
int plc_place_word(const char* word);
int plc_flip_word(const char* word);
int plc_pivot_word(const char* word);
int plc_lock_word(const char* word);
int plc_unlock_word(const char* word);
int plc_trade_word(const char* word);
int plc_relocate_word(const char* word);
int plc_rebuild_power_nets_word(const char* word);
int plc_secondary_connection_word(const char* word);
int plc_size_zoom_word(const char* word);
// Switches of interactive placement, each shown in its GUI variable:
// "keep_selected on|off", "move_with_vector on|off", "splash off|on|
// orthogonal|horizontal|vertical", "ripupmode none|alap|seg|wire|net".
int plc_keep_selected_word(const char* word);
int plc_move_with_vector_word(const char* word);
int plc_splash_word(const char* word);
int plc_ripupmode_word(const char* word);
// "plc_post_process on|off": the improvement passes after a placement, all
// four at once.  "checkmode on|off|zone|test": whether a placement that
// breaks a rule is refused, shown in its GUI variables.
int plc_post_process_word(const char* word);
int plc_checkmode_word(const char* word);
// "update unroutes": the guides shown, all of them, every net broken up
// again.
int plc_update_word(const char* word);
// The placement displays of "show": window [x1 y1 x2 y2], interchange
// on|off, unroutes|guides <mode>, component_labels (type kind) (side s).
int plc_show(const char* word);
// "component_property" and "image_property" {name or pattern | property
// group} ...: placement properties given to components and images.
int plc_component_property_word(const char* word);
int plc_image_property_word(const char* word);
// "component_pin_property" component|selected {pin|selected|property} ...
// and "image_pin_property" image {pin|property} ...: user properties of
// pins.
int plc_component_pin_property_word(const char* word);
int plc_sequence_word(const char* word);
int plc_ghost_word(const char* word);
int plc_image_pin_property_word(const char* word);
// "skip_io_frame on|off", a cell's switch, shown in its GUI variable.
int plc_skip_io_frame_word(const char* word);
// "cut_keepout to_edge|clearance_rule|from_selected_pins|distance ...":
// opens the keepouts of IC cells round their pins.
int plc_cut_keepout_word(const char* word);
// The set options keepout_cut_clearance (image_type) and
// cut_keepout_clearance: a cut with a distance and a scope.
int plc_keepout_cut_setting(bool image_type);
int plc_align_word(const char* word);
int plc_push_word(const char* word);
int plc_edit_push_word(const char* word);
