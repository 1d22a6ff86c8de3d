/*
 * Turns what is picked, boxed or dragged in the view into command text and hands it to
 * run_command. For the component commands a box first becomes a list through touching_components,
 * and name_lines then spreads the names over as many lines as they need. Beside these stand
 * queries on the selection, on super clusters and on the next component to place, which read the
 * design's component list, the shared plc_settings and the place list. The state kept here is
 * small: the swap flag, the connection measure held between two calls, and the two hooks that lead
 * to the pick in progress.
 */
#include "place/commands/pick_mode_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <strings.h>
#include <vector>

#include "database/component.h"
#include "database/interactive/mouse.h"
#include "interactive/edit/align_components.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "place/model/floor_plan_model.h"
#include "place/commands/placement_pair_filter.h"
#include "place/files/placement_file.h"
#include "place/model/place_conflicts.h"
#include "runtime/layout_mode.h"
#include "runtime/units.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "selection/user_mode.h"

namespace {

// Raised only around the three lines of plc_journal_area_swap, so that code reached from
// run_command can ask for it through plc_area_swap_running.
bool area_swap_running = false;

// The word is spliced into the select, swap and unselect lines; the mode goes to set_select_mode
// once they have run.
struct area_swap_kind {
  const char* word;
  int mode;
};
// The order matters: the kind less one is the index, so kind 3 gives "pin" and mode 73.
constexpr area_swap_kind kAreaSwapKinds[] = {{"gate", 71}, {"subgate", 72}, {"pin", 73}, {"terminator", 74}};

double user(int32_t v) {
  double d = 0.0;
  to_user_units_d(v, &d);
  return d;
}

// Names gathered for one command word: a line runs as soon as it holds as
// many names as one line takes (one in the IC layout), the rest at the end.
struct name_lines {
  // The command is word + line + tail. The users below fill these members by position, so their
  // order here must stay as it is.
  std::string word;
  std::string line;
  int names = 0;
  std::string tail;
  // Twelve names outside the IC layout give one line of ten, run from here, and a second of two
  // that waits for flush. Nothing flushes on destruction, so a caller that leaves out the last
  // flush loses the waiting names.
  void add(const char* name) {
    line += " ";
    line += name;
    if (++names >= (is_ic_mode() ? 1 : 10)) flush();
  }
  // Without names nothing runs, so an empty box journals no bare command word. Word and tail
  // survive the flush, which lets the same object start the next line.
  void flush() {
    if (names == 0) return;
    run_command((word + line + tail).c_str());
    line.clear();
    names = 0;
  }
};

bool keeps_selected() { return (plc_settings.setting_flags & plc_setting_flag::kKeepSelected) != 0; }

const char* kComponentLines[] = {"select comp", "unselect comp"};

// A component without a box counts as area 0 and so ranks among the smallest.
int64_t box_area(const place_typ* c) {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int zlo = 0, zhi = 0;
  if (!component_bbox(c, &xlo, &ylo, &xhi, &yhi, &zlo, &zhi)) return 0;
  // The sides are widened before the multiplication, since the product of two 32-bit lengths can
  // exceed 32 bits.
  return int64_t{xhi - xlo} * int64_t{yhi - ylo};
}

// The smallest; of two alike the front one.
place_typ* click_choice(const std::vector<place_typ*>& candidates) {
  place_typ* best = nullptr;
  int64_t best_area = 0;
  for (place_typ* c : candidates) {
    const int64_t area = box_area(c);
    // With equal areas a side 0 component replaces a side 1 one found earlier; otherwise the
    // earlier one stays, so the result depends on list order only between two of the same side.
    if (!best || area < best_area || (area == best_area && best->side == 1 && c->side == 0)) best = c, best_area = area;
  }
  return best;
}

// Goes from shapes to their owners: a component with three touching shapes is added at the first
// and skipped at the other two. Shapes without an owner component are dropped.
std::vector<place_typ*> touching_components(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool with_locked) {
  std::vector<shape_typ*> touching;
  plc_find_touching_in_box(&touching, x1, y1, x2, y2);
  std::vector<place_typ*> found;
  for (shape_typ* s : touching) {
    place_typ* c = shape_owner_component(s, false);
    if (c && (with_locked || !plc_component_locked(c)) && std::find(found.begin(), found.end(), c) == found.end())
      found.push_back(c);
  }
  return found;
}

}  // namespace

std::vector<place_typ*> plc_components_in_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return touching_components(x1, y1, x2, y2, false);
}

// The candidates are gathered before any command runs, while their selected state is read again
// afterwards. Once "unselect all comp" has cleared the selection, they go to the select line; the
// unselect line serves a second area, where boxing a selected component takes it out.
void plc_select_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool click, bool second_area) {
  std::vector<place_typ*> candidates = plc_components_in_rect(x1, y1, x2, y2);
  if (click && candidates.size() > 1) candidates = {click_choice(candidates)};
  if (!keeps_selected() && !second_area) {
    bool any = false;
    // Stops at the first selected component; the search only saves journalling an unselect that
    // would change nothing.
    for (place_typ* c = place_typ::firstPlace(); c && !any; c = c->next) any = c->isSelected();
    if (any) run_command("unselect all comp");
  }
  name_lines select{kComponentLines[0], "", 0, ""}, unselect{kComponentLines[1], "", 0, ""};
  for (place_typ* c : candidates) {
    if (!c->isSelected()) select.add(c->name());
    else if (!keeps_selected()) unselect.add(c->name());
  }
  select.flush();
  unselect.flush();
}

void plc_select_rect_toggle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  name_lines select{kComponentLines[0], "", 0, ""}, unselect{kComponentLines[1], "", 0, ""};
  // Each component is visited once, so a line that runs early, at ten names, cannot turn a
  // component back.
  for (place_typ* c : plc_components_in_rect(x1, y1, x2, y2)) (c->isSelected() ? unselect : select).add(c->name());
  unselect.flush();
  select.flush();
}

std::vector<place_typ*> plc_selected_unlocked_components() {
  std::vector<place_typ*> out;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->isSelected() && !plc_component_locked(c)) out.push_back(c);
  return out;
}

place_typ* plc_first_selected_unlocked() {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->isSelected() && !plc_component_locked(c)) return c;
  return nullptr;
}

int plc_standalone_count(const std::vector<place_typ*>& components) {
  int n = 0;
  for (const place_typ* c : components) {
    const macro_typ* super = plc_super_cluster_of(c);
    // Three picked members of one cluster count as 1 when the anchor is among them and as 0 when
    // it is not.
    if (!super || plc_cluster_members(*super).empty() || macro_base_component(*super) == c) ++n;
  }
  return n;
}

void plc_unselect_moved(const std::vector<place_typ*>& components) {
  if (keeps_selected()) return;
  name_lines unselect{kComponentLines[1], "", 0, ""};
  for (place_typ* c : components)
    if (c->isSelected()) unselect.add(c->name());
  unselect.flush();
}

namespace {

// The file's mirror words, less their leading blank, and the command's own
// "reset".
const char* mirror_suffix(int mirror) {
  const char* suffix = mirror == 8 ? "(mirror reset)" : placement_mirror_text(mirror);
  // The result points into the text itself, one character on, and nothing is copied. An empty text
  // has no blank to skip and comes back as it is.
  return *suffix == ' ' ? suffix + 1 : suffix;
}

}  // namespace

void plc_journal_relocate(int32_t dx, int32_t dy, int flip, double turn, int mirror) {
  // Folds the turn into 0 up to but not including 360: -90 becomes 270 and 360 becomes 0. The
  // second step serves turns below -360: -450 leaves -90 after fmod, then 270.
  turn = std::fmod(turn + 360.0, 360.0);
  if (turn < 0) turn += 360.0;
  const char* suffix = mirror_suffix(mirror);
  char text[160];
  // A turn of 90 prints as "90" and 22.5 as "22.50". The test measures from the truncated value,
  // so 89.9999999 takes the second form and prints "90.00".
  if (std::fabs(turn - std::trunc(turn)) <= 1e-6)
    std::snprintf(text, sizeof text, "relocate %7.4f %7.4f %i %d %s", user(dx), user(dy), flip, static_cast<int>(turn),
                  suffix);
  else
    std::snprintf(text, sizeof text, "relocate %7.4f %7.4f %i %.2f %s", user(dx), user(dy), flip, turn, suffix);
  run_command(text);
}

void plc_journal_place(const place_typ* component, int32_t x, int32_t y, int side, double rotation, int mirror) {
  char text[128];
  const char* face = side ? "back" : "front";
  // The suffix holds the mirror the component ends up with, not the one asked for; outside the IC
  // layout, or for mirror 0, it stays empty.
  const char* suffix = is_ic_mode() && mirror ? mirror_suffix(plc_mirror_after(component, mirror)) : "";
  if (std::fabs(rotation - std::trunc(rotation)) <= 1e-6)
    std::snprintf(text, sizeof text, " %7.4f %7.4f %s %i %s", user(x), user(y), face, static_cast<int>(rotation),
                  suffix);
  else
    std::snprintf(text, sizeof text, " %7.4f %7.4f %s %.2f %s", user(x), user(y), face, rotation, suffix);
  // The name is joined as a string and not printed into the fixed buffer, so its length is not
  // bound by the buffer's size.
  run_command((std::string("place ") + component->name() + text).c_str());
}

void plc_journal_unplace(const place_typ* component) {
  run_command((std::string("unplace comp ") + component->name() + " ").c_str());
}

void plc_journal_push(int32_t dx, int32_t dy) {
  char text[64];
  std::snprintf(text, sizeof text, "edit_push %7.4f %7.4f ", user(dx), user(dy));
  run_command(text);
}

void plc_set_place_list(bool on) {
  plc_settings.place_list = on;
  // The sequence is taken once, here. Later placing, locking or deleting does not refresh it,
  // which is why take_from_place_list checks each name again.
  plc_place_list() = on ? plc_place_sequence() : std::vector<std::string>{};
}

namespace {

// The list's first component that may still be placed leaves it, and with
// it the members of its super cluster, which move with it; components
// placed, locked or deleted since the list was made are passed over.
place_typ* take_from_place_list() {
  // A reference, so the erasures below shorten the shared list itself.
  std::vector<std::string>& list = plc_place_list();
  while (!list.empty()) {
    place_typ* c = find_component(list.front().c_str());
    // The name goes only after the lookup, which reads it in place, and before the tests, so that
    // a component passed over is not met again.
    list.erase(list.begin());
    if (!c || (c->state_word & place_state::kPlaced) || plc_component_locked(c)) continue;
    if (const macro_typ* super = plc_super_cluster_of(c))
      for (const place_typ* m : plc_cluster_members(*super)) std::erase(list, std::string(m->name()));
    return c;
  }
  return nullptr;
}

}  // namespace

// In the place-list mode each call uses up entries, so call it once per offer. Otherwise it
// changes nothing and gives the same component until that one is placed or locked.
place_typ* plc_next_to_place() {
  if (plc_settings.place_list) return take_from_place_list();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (!(c->state_word & place_state::kPlaced) && !plc_component_locked(c)) return c;
  return nullptr;
}

// The result is never empty: a cluster without members falls back to the component alone.
std::vector<place_typ*> plc_moved_with(place_typ* component) {
  const macro_typ* super = plc_super_cluster_of(component);
  if (super && !component->isSelected()) {
    std::vector<place_typ*> members = plc_cluster_members(*super);
    if (!members.empty()) return members;
  }
  return {component};
}

const char* plc_place_menu() {
  if (plc_settings.place_list) return "place_list_menu";
  return plc_settings.place_location == 1 ? "pick_connect_menu" : "place_connect_menu";
}

void plc_set_place_location(const char* word) {
  plc_settings.place_location = 3;
  if (!word) return;
  // Only the first six characters count, in either case, so "NO_LOC" is enough; for the overlap
  // word the first seven, "overlap", are.
  if (strncasecmp(word, "no_location", 6) == 0) plc_settings.place_location = 1;
  else if (strncasecmp(word, "overlap_allowed", 7) == 0) plc_settings.place_location = 2;
}

bool plc_places_at_location() { return plc_settings.place_location != 1; }

void plc_reset_place_location(bool place_mode) {
  if (!place_mode || plc_settings.place_location != 2) plc_settings.place_location = 3;
}

void plc_pick_point(const place_typ* component, int32_t* x, int32_t* y) {
  *x = component->x, *y = component->y;
  // The origin is already stored by now and stands if the setting is off or the component has no
  // box.
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int zlo = 0, zhi = 0;
  if ((plc_settings.setting_flags & plc_setting_flag::kWorkOriginCentre) &&
      component_bbox(component, &xlo, &ylo, &xhi, &yhi, &zlo, &zhi))
    *x = xlo + (xhi - xlo) / 2, *y = ylo + (yhi - ylo) / 2;
}

void plc_measure_connection_length(bool after) {
  // Lives on between the two calls of a pick: the call before fills it, the call after reports
  // against it and then empties it, so no lengths carry over to the next pick.
  static net_length_measure measure;
  if (after) {
    measure.report();
    measure = net_length_measure();
    return;
  }
  const std::vector<place_typ*> picked = plc_selected_unlocked_components();
  measure = net_length_measure(std::vector<const place_typ*>(picked.begin(), picked.end()));
}

void plc_status_delta_degree(int degrees) {
  gui_set_variable("delta_degree", ("DR: " + std::to_string(degrees)).c_str(), nullptr, 2);
}

void plc_status_cursorcomp(const place_typ* component) {
  const macro_typ* super = plc_super_cluster_of(component);
  gui_set_variable("cursorcomp", ("Ref: " + (super ? super->name : std::string(component->name()))).c_str(), nullptr,
                   2);
}

void plc_clear_delta_degree() { gui_set_variable("delta_degree", "", nullptr, 2); }

void plc_clear_pick_status() {
  plc_clear_delta_degree();
  gui_set_variable("cursorcomp", "", nullptr, 2);
}

int plc_pivot_increment() { return plc_settings.pivot_increment; }
int plc_default_mirror() { return plc_settings.default_mirror; }

int plc_snap_angle_to_increment(int angle, int increment) {
  if (angle == 0 || increment <= 1) return angle;
  // Adding half the increment before the integer division rounds up from the middle: with 45, an
  // angle of 50 gives 72 / 45 = 1 and so 45, while 70 gives 92 / 45 = 2 and so 90.
  return increment * ((angle + increment / 2) / increment);
}

void plc_journal_trade() { run_command("trade "); }

place_typ* plc_find_component_at(int32_t x, int32_t y) {
  // A locked component is a reference as good as any.
  std::vector<place_typ*> under = touching_components(x, y, x, y, true);
  if (under.empty()) return nullptr;
  const macro_typ* super = plc_super_cluster_of(under.front());
  place_typ* anchor = super ? macro_base_component(*super) : nullptr;
  // A cluster without a base component answers with the member that was hit.
  return anchor ? anchor : under.front();
}

void plc_journal_align(const place_typ* reference) {
  run_command((std::string("align ") + reference->name() + " ").c_str());
  if (!keeps_selected()) run_command("unselect all comp");
}

namespace {

// The release of the pattern mode's box.
int pattern_release(int32_t x1, int32_t y1, int32_t x2, int32_t y2, unsigned) {
  // The bracket opened in the word is closed by the tail on every line, so each line of a long
  // list is a complete command.
  name_lines apply{"apply_small_comp_pattern (component", "", 0, ")"};
  for (place_typ* c : touching_components(x1, y1, x2, y2, true)) apply.add(c->name());
  apply.flush();
  return 0;
}

}  // namespace

void plc_start_pattern_mode() {
  mouse_behavior m = rubber_box_behavior("ghost_rect_move", nullptr);
  // The cast drops the function's type, so the compiler no longer checks the parameters of
  // pattern_release against what a kStrokeWithModifiers entry is called with; change them
  // together.
  m.entries[3] = callback_entry{kStrokeWithModifiers, reinterpret_cast<void*>(pattern_release), nullptr};
  gui_set_mouse_behavior(m);
}

bool plc_area_swap_running() { return area_swap_running; }

void plc_journal_area_swap(int kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Keeps the table index below within its four rows; another kind journals nothing and leaves the
  // select mode alone.
  if (kind < 1 || kind > 4) return;
  const area_swap_kind& k = kAreaSwapKinds[kind - 1];
  char box[128];
  // The box is printed once and used for both select and unselect, so the two lines name exactly
  // the same area.
  std::snprintf(box, sizeof box, " %7.4f %7.4f %7.4f %7.4f", user(x1), user(y1), user(x2), user(y2));
  const std::string word = k.word;
  area_swap_running = true;
  run_command(("select area " + word + box).c_str());
  run_command(("swap " + word + " 1").c_str());
  run_command(("unselect area " + word + box).c_str());
  area_swap_running = false;
  // The next box swaps in the same mode.
  set_select_mode(k.mode);
}

void plc_journal_lock_toggle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const std::vector<place_typ*> components = touching_components(x1, y1, x2, y2, true);
  name_lines unlock{"unlock component", "", 0, ""}, lock{"lock component", "", 0, ""};
  for (place_typ* c : components) (c->lock & place_lock::kPosition ? unlock : lock).add(c->name());
  unlock.flush();
  lock.flush();
}

namespace {
// Both stay null until plc_set_pick_hooks runs, and the two callers below then do nothing. Setting
// replaces both at once, so passing null for one switches it off.
plc_ghost_action_fn ghost_action_hook = nullptr;
void (*end_pick_hook)() = nullptr;
}  // namespace

void plc_set_pick_hooks(plc_ghost_action_fn action, void (*end)()) {
  ghost_action_hook = action;
  end_pick_hook = end;
}

void plc_ghost_action(int code, int kind, double angle) {
  if (ghost_action_hook) ghost_action_hook(code, kind, angle);
}

void plc_end_pick() {
  if (end_pick_hook) end_pick_hook();
}
