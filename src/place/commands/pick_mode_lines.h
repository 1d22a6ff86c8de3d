// What the lock and the swap pick modes do with a box dragged over the
// view: journalled command lines, so that a replay of the journal does the
// same without the mouse.
#pragma once

#include <cstdint>
#include <vector>

// The swap modes' kinds: 1 gates, 2 subgates, 3 pins, 4 terminators.
// Runs "select area KIND" over the box, "swap KIND 1" and "unselect area
// KIND" over the box again (corners as given, in design units), then puts
// the user mode of the kind back for the next box.
void plc_journal_area_swap(int kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// True while those lines run: the swap passes then keep to what the box
// selected, and the gate and subgate selection keeps what was selected
// before it.
bool plc_area_swap_running();

// Every component touching the box, locked ones too, goes into "unlock
// component" lines when locked and into "lock component" lines when not.
void plc_journal_lock_toggle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

struct place_typ;

// The components whose shapes touch the box, each once, in list order,
// the locked ones left out.
std::vector<place_typ*> plc_components_in_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The journalled selection of a box: a click takes only the smallest
// component under it (the front one of two alike); unless keep-selected is on
// or a second box is drawn, "unselect all comp" goes first when anything is
// selected.  Then the candidates not selected go into "select comp" lines and,
// unless keep-selected, the selected ones into "unselect comp" lines.
void plc_select_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool click, bool second_area);
// With shift held: every candidate changes its selection.
void plc_select_rect_toggle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The first selected unlocked component of the list, and every one of them.
place_typ* plc_first_selected_unlocked();
std::vector<place_typ*> plc_selected_unlocked_components();
// The components picked that stand for themselves: no super cluster, one
// without members, or the anchor member of their super cluster.
int plc_standalone_count(const std::vector<place_typ*>& components);
// Unless keep-selected, "unselect comp" lines for those still selected.
void plc_unselect_moved(const std::vector<place_typ*>& components);
// "relocate DX DY FLIP TURN " of the selected set (the offset in design
// units, the turn in degrees: whole ones printed as an integer), with
// "(mirror M)" after it for a mirror code other than 0.
void plc_journal_relocate(int32_t dx, int32_t dy, int flip, double turn, int mirror = 0);
// The mirror code the mirror mode gives.
int plc_default_mirror();
// "place NAME X Y front|back ROTATION ", and in the IC layout, for a mirror
// asked of the component (a code of the mirror word), "(mirror M)" with the
// mirror it then has.
void plc_journal_place(const place_typ* component, int32_t x, int32_t y, int side, double rotation, int mirror = 0);
// "unplace comp NAME ".
void plc_journal_unplace(const place_typ* component);
// The next component for the place modes to offer.  In the place-list
// mode it is taken out of the place list (the members of its super cluster
// with it), passing over what was placed or locked since; otherwise it is
// the first of the design that is neither placed nor locked.  None when
// nothing is left.
place_typ* plc_next_to_place();
// What moves with a component picked alone: the members of its super
// cluster when it is in one that has members and is not selected itself,
// else the component.
std::vector<place_typ*> plc_moved_with(place_typ* component);
// The menu the place modes show while a component is offered: that of the
// place list in the place-list mode, else that of picking for a place
// without a location, or of placing at one.
const char* plc_place_menu();
// The place-location setting from the word after "mode place WORD":
// "no_location" 1, "overlap_allowed" 2, "location", any other word or none
// 3.
void plc_set_place_location(const char* word);
// Whether the place mode puts what it offers at a location (settings 2
// and 3).
bool plc_places_at_location();
// After a pick ends the setting is 3 again, but an "overlap_allowed" one
// of the place mode stays.
void plc_reset_place_location(bool place_mode);
// The place-list flag; turned on, the place list becomes the place
// sequence as "sequence" gave it, turned off it is emptied.
void plc_set_place_list(bool on);
// "edit_push DX DY " (the offset in design units): the selected components
// go by it, pushing their neighbours aside.
void plc_journal_push(int32_t dx, int32_t dy);
// The point a component is picked and moved by: the centre of its box while
// parts are worked by their centre, else its origin.
void plc_pick_point(const place_typ* component, int32_t* x, int32_t* y);
// An angle snapped to the nearest multiple of the increment (whole degrees);
// an angle of 0 or an increment of 1 or less stays as it is.
int plc_snap_angle_to_increment(int angle, int increment);
// The pattern mode's mouse: a box dragged over the view journals
// "apply_small_comp_pattern (component NAMES)" for the components it
// touches (10 names a line, 1 in the IC layout).
void plc_start_pattern_mode();
// The guide length of a pick: before, the Manhattan length of the nets at
// the selected unlocked components' pins is taken; after, the change is
// shown in "manhattan_diff".
void plc_measure_connection_length(bool after);
// The pick's status fields: "delta_degree" the turn the pivot mode would
// give ("DR: N"), "cursorcomp" the component held ("Ref: NAME", the super
// cluster's name for a member); the clear blanks both, the first clear the
// turn alone.
void plc_status_delta_degree(int degrees);
void plc_status_cursorcomp(const place_typ* component);
void plc_clear_delta_degree();
void plc_clear_pick_status();
// The step of the pivot mode in degrees.
int plc_pivot_increment();
// "trade" of the two selected.
void plc_journal_trade();
// The reference component under the point: the first of the list one of
// whose shapes holds the point; a super cluster's member answers with its
// anchor member.  None when nothing is there.
place_typ* plc_find_component_at(int32_t x, int32_t y);
// "align NAME " to the reference, then, unless keep-selected,
// "unselect all comp".
void plc_journal_align(const place_typ* reference);

// The ghost actions on the pick in progress: turn it by an angle, flip it
// to its other side (kind 1), show its guides while it moves (kind 0 off,
// 1 on, 2 the other way), keep it where it stands (in the place mode it is
// placed there, and the place modes offer the next), put the component
// offered back unplaced, let a pushed group go, or mirror it (kind: a code
// of the mirror word; 1 to 3 change those axes, 4 and 8 replace the
// mirror).  Two more hand the pick on: to the pivot mode, whose drop gives
// the turn back to the place pick, or to rest, as when it is let go for the
// move mode.  Nothing happens without a picked component, but the rest.
namespace plc_ghost {
constexpr int kTurn = 2, kFlip = 4, kGuides = 51, kKeep = 101, kUnplace = 102, kLetGo = 103, kMirror = 1000,
              kPivotMode = 1001, kIdle = 1002;
}
using plc_ghost_action_fn = void (*)(int code, int kind, double angle);
// The view's pick registers its actions and its end the first time it
// handles an event: before that there is no pick to act on.
void plc_set_pick_hooks(plc_ghost_action_fn action, void (*end)());
void plc_ghost_action(int code, int kind, double angle);
// Ends the pick in progress, as a change of mode does.
void plc_end_pick();
