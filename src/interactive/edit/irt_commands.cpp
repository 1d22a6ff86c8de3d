#include "interactive/edit/irt_commands.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "database/interactive/ie_state.h"
#include "database/interactive/irt_state.h"
#include "database/interactive/mouse.h"
#include "database/layers.h"
#include "geometry/check_kinds.h"
#include "interactive/edit/change_layer.h"
#include "interactive/edit/change_polygon.h"
#include "interactive/edit/change_via.h"
#include "interactive/edit/change_wire.h"
#include "interactive/edit/copy_route.h"
#include "interactive/edit/object_edit.h"
#include "database/interactive/move_tool.h"
#include "runtime/messages.h"
#include "interactive/route/route_mouse.h"
#include "interactive/route/routing_ghosts.h"
#include "interactive/route/snap.h"
#include "runtime/command_hooks.h"
#include "runtime/command_registry.h"
#include "runtime/display_hooks.h"
#include "interactive/edit/polygon_borders.h"
#include "runtime/layout_mode.h"
#include "runtime/output.h"
#include "runtime/shell_state.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "undo/irt_state_undo.h"
#include "undo/undo.h"

namespace {

// How a word is entered and framed.
enum irt_word_flags : unsigned {
  kIcOnly = 1,    // registered in the IC layout mode only
  kFeedback = 2,  // run without the per-word frame (mouse feedback, rulers)
  kDrawn = 4,     // a feedback-group word whose changes are drawn at once
  kUserSameNet = 8,  // runs under the user's same-net checking switch
};

struct irt_word {
  const char* name;
  int option = 0;  // the command table's option value
  unsigned flags = 0;
};

// Option values: 0 for most words; 1 for the ruler words, which may run
// while paused and record nothing for undo; 2 for the topology words, whose
// lines the GUI's command recorder takes too.
constexpr int kRuler = 1;
constexpr int kTopology = 2;

// The words of the family that are built, in registration order (a
// failing entry leaves the words after it out).  A word joins the table
// when its behaviour is built; the order of the whole family runs from
// "check_area" to "convert_wire_to_polygon", the IC layout's own words
// last.
const irt_word kFamily[] = {
    // A check of the area must find what the user's check would find.
    {"check_area", 0, kUserSameNet},
    {"edit_abort"},
    {"edit_active_layer"},
    {"edit_autopush"},
    {"edit_checking"},
    {"edit_length_chart"},
    {"edit_length_diamond"},
    {"edit_click"},
    {"edit_cursor_absolute"},
    {"edit_cursor_up"},
    {"edit_cursor_down"},
    {"edit_cursor_right"},
    {"edit_cursor_left"},
    {"edit_set_cursor_bump"},
    {"edit_copy"},
    {"edit_copy_power"},
    {"edit_change_via"},
    {"edit_rotate_via"},
    {"edit_change_via_params"},
    {"edit_change_wire"},
    {"edit_change_wire_params"},
    {"edit_change_layer"},
    {"edit_change_layer_extend"},
    {"edit_change_layer_params"},
    {"edit_change_polygon"},
    {"edit_change_polygon_params"},
    {"edit_critic_wire"},
    {"ghost_edit", 0, kFeedback},
    {"ghost_edit_with_cut", 0, kFeedback},
    {"ghost_finish_target", 0, kFeedback},
    {"ghost_via_site", 0, kFeedback},
    {"ghost_critic_wire", 0, kFeedback},
    {"ghost_start_bus", 0, kFeedback},
    {"ghost_measure_cursor", 0, kFeedback},
    {"ghost_cut_polygon"},
    {"cut_polygon"},
    {"merge_poly_wire"},
    {"merge_keepout"},
    {"edit_pick_poly_border"},
    {"ghost_poly_border_add_pt", 0, kFeedback},
    {"edit_poly_border_add_pt"},
    {"ghost_poly_border_select", 0, kFeedback},
    {"edit_poly_border_select"},
    {"edit_poly_abort"},
    {"create_polygon_init"},
    {"ghost_poly_add_pt", 0, kFeedback},
    {"create_poly_add_pt"},
    {"edit_poly_finish"},
    {"edit_create_rect"},
    {"ghost_create_rect_init", 0, kFeedback},
    {"ghost_create_rect", 0, kFeedback},
    {"ghost_edit_polygon", 0, kFeedback},
    {"move_poly_border_pick"},
    {"ghost_poly_border_drop", 0, kFeedback},
    {"move_poly_border_drop"},
    {"edit_cut"},
    {"edit_delete_net"},
    {"edit_delete_segment"},
    {"edit_delete_wire"},
    {"edit_delete_poly_wire"},
    {"edit_delete_marker"},
    {"edit_delete_keepout"},
    {"edit_delete_io_port"},
    {"edit_delete_port"},
    {"edit_extend_pick_move"},
    {"edit_finish"},
    {"edit_irt_pt"},
    {"edit_move"},
    {"edit_pick"},
    {"edit_pick_preview", 0, kFeedback},
    {"edit_mirror_copy"},
    {"edit_pick_move"},
    {"edit_pin_snap"},
    {"edit_repair_net"},
    {"edit_ruler_point1", kRuler, kFeedback},
    {"ghost_ruler_point1", kRuler, kFeedback},
    {"ghost_ruler_add", kRuler, kFeedback},
    {"edit_ruler_add", kRuler, kFeedback},
    {"edit_ruler_delete_all", kRuler, kFeedback},
    {"edit_ruler_delete_last", kRuler, kFeedback},
    {"edit_ruler_hide_all", kRuler, kFeedback},
    {"edit_ruler_show_all", kRuler, kFeedback},
    {"edit_ruler_dump", kRuler, kFeedback},
    {"ghost_move", 0, kFeedback},
    {"edit_add_via"},
    {"edit_add_rotated_via"},
    {"edit_select_via_site"},
    {"edit_cancel_via_site"},
    {"edit_rotate_layer_up"},
    {"edit_rotate_layer_down"},
    {"edit_shift_layer_up"},
    {"edit_shift_layer_down"},
    {"edit_use_wire_width"},
    {"edit_use_pin_wide"},
    {"edit_use_pin_narrow"},
    {"edit_use_pin_width"},
    {"edit_use_default_width"},
    {"edit_use_width"},
    {"edit_gather_wires"},
    {"edit_bus_pitch"},
    {"edit_bus_via_search"},
    {"edit_global_pick_preview", 0, kFeedback},
    {"ghost_edit_global", 0, kFeedback},
    {"edit_global_delete_net"},
    {"edit_global_delete_wire"},
    {"edit_global_delete_segment"},
    {"edit_global_add_via"},
    {"edit_route_type"},
    {"edit_snap_angle"},
    {"edit_auto_via"},
    {"edit_use_layer_dir"},
    {"edit_multi_connect"},
    {"edit_auto_shield"},
    {"edit_auto_adjust_length"},
    {"edit_allow_floating_net"},
    {"edit_seg_style"},
    {"edit_rotate"},
    {"edit_rotate_default"},
    {"edit_rotate_increment"},
    {"edit_mirror"},
    {"edit_mirror_default"},
    {"edit_mirror_increment"},
    {"edit_lock_direction"},
    {"edit_enable_slide"},
    {"edit_allow_jog"},
    {"edit_viasearch"},
    {"edit_selectclosestvia"},
    {"edit_pick_copy"},
    {"edit_toggle_pick_copy"},
    {"edit_pick_copy_mode"},
    {"edit_objects_pick"},
    {"edit_set_reference_point"},
    {"edit_objects_pick_and_set_reference_point"},
    {"edit_objects_drop"},
    {"ghost_edit_objects_drop"},
    {"edit_rotate_increment_by"},
    {"edit_mirror_increment_by"},
    {"edit_copy_net_assignment"},
    {"edit_verifynets"},
    {"edit_pick_net_by_bundle", kTopology},
    {"edit_pick_net_by_class", kTopology},
    {"edit_pick_net_by_name", kTopology},
    {"convert_segment_to_polygon", 0, kIcOnly},
    {"convert_wire_to_polygon", 0, kIcOnly},
};

std::string lower_word(const char* word) {
  std::string s = word ? word : "";
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

struct family_entry {
  const irt_word* word;
  irt_word_handler handler = nullptr;
};

std::unordered_map<std::string, family_entry>& family() {
  static auto* table = [] {
    auto* t = new std::unordered_map<std::string, family_entry>;
    for (const irt_word& w : kFamily) (*t)[lower_word(w.name)] = family_entry{&w};
    return t;
  }();
  return *table;
}

const family_entry* find_entry(const char* word) {
  auto it = family().find(lower_word(word));
  if (it == family().end()) return nullptr;
  if ((it->second.word->flags & kIcOnly) && !is_ic_mode()) return nullptr;
  return &it->second;
}

// What every word runs inside, restored on every way out: the checker's
// same-net switch off (so that an edit is not refused for meeting its own
// net) and the command counter advanced, so that the selection counts know
// that a new command has begun.
struct word_frame {
  const bool same_net = (check_types.route & check_bit::kSameNet) != 0;
  const bool drawn;
  explicit word_frame(bool draw) : drawn(draw) {
    check_types.route &= ~check_bit::kSameNet;
    ++command_counter;
    if (drawn) undo_graphics_mode = 2;
  }
  // The primitives draw nothing between commands.
  ~word_frame() {
    if (drawn) undo_graphics_mode = 0;
    if (same_net) check_types.route |= check_bit::kSameNet;
    else check_types.route &= ~check_bit::kSameNet;
  }
};

}  // namespace

bool irt_set_handler(const char* word, irt_word_handler handler) {
  auto it = family().find(lower_word(word));
  if (it == family().end()) return false;
  it->second.handler = handler;
  return true;
}

int irt_cmd_parser(const char* word) {
  const family_entry* e = find_entry(word);
  if (!e || !e->handler) return -2;
  const unsigned flags = e->word->flags;
  if (flags & kFeedback) {
    word_frame frame((flags & kDrawn) != 0);
    return e->handler(word);
  }
  set_meta_mode("routing", "irouting");
  word_frame frame(true);
  if ((flags & kUserSameNet) && frame.same_net) check_types.route |= check_bit::kSameNet;
  return e->handler(word);
}

void irt_register_commands() {
  for (const irt_word& w : kFamily) {
    if ((w.flags & kIcOnly) && !is_ic_mode()) continue;
    const family_entry* e = find_entry(w.name);
    if (!e || !e->handler) continue;
    if (!add_cmd(w.name, 0, irt_cmd_parser, w.option)) return;
  }
}

void install_irt_commands() { add_command_family(irt_register_commands); }

namespace {

// The mouse entries of the modes.  Command entries name the word they run
// with the coordinates; function entries call a routine of this file.
callback_entry word_entry(uint32_t kind, const char* word) {
  return callback_entry{kind, nullptr, const_cast<char*>(word)};
}
template <class Fn>
callback_entry call_entry(uint32_t kind, Fn* fn) {
  return callback_entry{kind, reinterpret_cast<void*>(fn), nullptr};
}

constexpr int kEditMode = 6;
constexpr int kSlideMode = 8;
constexpr int kCopyPolygonMode = 42;
constexpr int kCopyRouteMode = 5;
constexpr int kCutMode = 15;
constexpr int kDeletePortMode = 23;
constexpr int kRepairNetMode = 28;
constexpr int kChangeViaMode = 11;
constexpr int kRotateViaMode = 12;
constexpr int kChangeWireMode = 13;
constexpr int kChangeLayerMode = 44;
constexpr int kChangePolygonMode = 14;
constexpr int kCutPolygonMode = 16;
constexpr int kEditPolygonMode = 34;
constexpr int kMergePolyWireMode = 39;
constexpr int kMergeKeepoutMode = 40;
constexpr int kConvertMode = 43;
constexpr int kDeleteKeepoutMode = 24;
constexpr int kCriticWireMode = 10;

struct box_mode {
  int mode;
  const char* word;
};
const box_mode kBoxModes[] = {
    {17, "edit_delete_segment"}, {18, "edit_delete_wire"},   {19, "edit_delete_poly_wire"},
    {20, "edit_delete_io_port"}, {21, "edit_delete_marker"}, {22, "edit_delete_net"},
    {kDeleteKeepoutMode, "edit_delete_keepout"}, {kRepairNetMode, "edit_repair_net"},
    {kChangeViaMode, "edit_change_via"}, {kRotateViaMode, "edit_rotate_via"}, {kChangeWireMode, "edit_change_wire"},
    {kChangePolygonMode, "edit_change_polygon"}, {kCriticWireMode, "edit_critic_wire"},
    {kMergePolyWireMode, "merge_poly_wire"}, {kMergeKeepoutMode, "merge_keepout"},
};

std::string point_text(const char* word, int32_t x, int32_t y) {
  return std::string(word) + " " + format_dbu(x) + " " + format_dbu(y);
}

void snap_to_grid(int32_t* x, int32_t* y) { runner::snap_point_to_layer_pitch(x, y, 0, -1, 0); }

int cut_press(int32_t x, int32_t y) {
  snap_to_grid(&x, &y);
  return run_command(point_text("ghost_line_init", x, y).c_str());
}

int cut_drag(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  snap_to_grid(&x1, &y1);
  snap_to_grid(&x2, &y2);
  snap_by_angle(x1, y1, &x2, &y2, nullptr, nullptr, irt_globals().snap_angle);
  return run_command(point_text("ghost_line_move", x2, y2).c_str());
}

// The cut always runs as a command line, so that the journal has it.
int cut_release(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  snap_to_grid(&x1, &y1);
  snap_to_grid(&x2, &y2);
  snap_by_angle(x1, y1, &x2, &y2, nullptr, nullptr, irt_globals().snap_angle);
  const std::string line = point_text("edit_cut", x1, y1) + " " + format_dbu(x2) + " " + format_dbu(y2);
  return run_command(line.c_str());
}

// The criticism mode's motion: the box a click there would criticise, as
// the typed word has it, so that a journal of the motion replays it.
int critic_motion(int32_t x, int32_t y) { return do_command_point("ghost_critic_wire", x, y, ghost_critic_wire); }

// Whether the routing edit mode is the one the mouse acts in: only then
// does each routing step put in the behaviour for what comes next.
bool edit_mode_on = false;

// Pick mode: a box or a click picks where a route starts.
mouse_behavior pick_behaviour() {
  mouse_behavior m;
  m.entries[0] = word_entry(5, "ghost_rect_init");
  m.entries[1] = call_entry(1, irt_pick_motion);
  m.entries[2] = word_entry(3, "ghost_rect_move");
  m.entries[3] = call_entry(1, irt_pick_release);
  return m;
}

// Route mode: each click a route point, the rubber band between clicks.
mouse_behavior route_behaviour() {
  mouse_behavior m;
  m.entries[1] = call_entry(1, irt_route_motion);
  m.entries[3] = call_entry(1, irt_route_click);
  return m;
}

// The slide mode's one behaviour asks at each event what the state is, so
// that an undo, which gives the state back, leaves the mouse acting on it:
// dropping picked objects, dragging a slid object, adding to picked
// objects, or picking.
bool objects_dropping() { return object_edit_mode() == 2 || object_edit_mode() == 4; }
bool copying_polygons() { return object_edit_mode() == 3; }

bool slide_dragging() { return move_tool().cmd_state == 0 && move_shape() != nullptr; }

std::string box_text(const char* word, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return point_text(word, x1, y1) + " " + format_dbu(x2) + " " + format_dbu(y2);
}

// A box of fewer than 8 pixels each way is a click at its centre.
bool large_pick_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const double pixel = runner::view_units_per_pixel();
  return std::abs(static_cast<double>(x2) - x1) > 8 * pixel || std::abs(static_cast<double>(y2) - y1) > 8 * pixel;
}

void box_centre(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t* cx, int32_t* cy) {
  *cx = ((x2 + 1) >> 1) + (x1 >> 1), *cy = ((y2 + 1) >> 1) + (y1 >> 1);
  snap_point_to_pixel(cx, cy);
  snap_to_grid(cx, cy);
}

int slide_press(int32_t x, int32_t y) {
  if (objects_dropping() || slide_dragging()) return 0;
  return run_command(point_text("ghost_rect_init", x, y).c_str());
}

int slide_motion(int32_t x, int32_t y) {
  if (objects_dropping()) {
    snap_drop_point(&x, &y);
    return run_command_quiet(point_text("ghost_edit_objects_drop", x, y).c_str());
  }
  snap_to_grid(&x, &y);
  if (slide_dragging()) return run_command_quiet(point_text("ghost_move", x, y).c_str());
  return run_command_quiet(point_text("update_coord", x, y).c_str());
}

int slide_drag(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (objects_dropping() || slide_dragging()) return 0;
  return do_command_4("ghost_rect_move", x1, y1, x2, y2, nullptr);
}

int slide_release(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (objects_dropping()) {
    snap_drop_point(&x1, &y1);
    return run_command(point_text("edit_objects_drop", x1, y1).c_str());
  }
  if (slide_dragging()) {
    snap_to_grid(&x2, &y2);
    return run_command(point_text("edit_move", x2, y2).c_str());
  }
  // The border is looked for round the point clicked, before any snap.
  int32_t bx = x2, by = y2;
  snap_to_grid(&x1, &y1);
  snap_to_grid(&x2, &y2);
  const int32_t lx = std::min(x1, x2), ly = std::min(y1, y2), hx = std::max(x1, x2), hy = std::max(y1, y2);
  int32_t cx = 0, cy = 0;
  box_centre(x1, y1, x2, y2, &cx, &cy);
  const bool large = large_pick_box(x1, y1, x2, y2);
  if ((object_edit_mode() == 1 || copying_polygons()) && objects_picked()) {
    if (large) return run_command(box_text("edit_objects_pick", lx, ly, hx, hy).c_str());
    return run_command(point_text("edit_set_reference_point", cx, cy).c_str());
  }
  // With sliding on, wiring under the box slides; otherwise (or with no
  // wiring there) the objects under it are picked to move.
  if (!copying_polygons() && move_tool().active_move_mode == 0 && slide_objects_in_box(lx, ly, hx, hy))
    return do_command_box("edit_pick_move", lx, ly, hx, hy, nullptr);
  if (copying_polygons() ? polygons_in_box(lx, ly, hx, hy) : objects_in_box(lx, ly, hx, hy)) {
    if (large) return run_command(box_text("edit_objects_pick", lx, ly, hx, hy).c_str());
    return run_command(point_text("edit_objects_pick_and_set_reference_point", cx, cy).c_str());
  }
  // A click on a polygon border that picks nothing else drags the border.
  if (!large && !copying_polygons()) {
    if (project_click_to_border(&bx, &by)) {
      snap_to_grid(&bx, &by);
      return run_command(point_text("move_poly_border_pick", bx, by).c_str());
    }
  }
  emit_message("nothingPicked");
  return 0;
}

// Space turns the dropping group; with shift it mirrors it instead, except
// on a board with a component in the group: a placed part cannot be turned
// over by a drop, so there space still turns it.
int slide_space(int32_t, int32_t, unsigned modifiers) {
  if (objects_dropping()) {
    const bool may_mirror = is_ic_mode() || object_edit().components.empty();
    if ((modifiers & 1) && may_mirror) return run_command("edit_mirror_increment_by default");
    return run_command("edit_rotate_increment_by default");
  }
  emit_message(objects_picked() ? "plsEnterRefPt1st" : "nothingPickedYet");
  return 0;
}

mouse_behavior slide_behaviour() {
  mouse_behavior m;
  m.entries[0] = call_entry(1, slide_press);
  m.entries[1] = call_entry(1, slide_motion);
  m.entries[2] = call_entry(1, slide_drag);
  m.entries[3] = call_entry(1, slide_release);
  m.entries[4] = callback_entry{kPointWithModifiers, reinterpret_cast<void*>(slide_space), nullptr};
  return m;
}

// Copy-route mode: a release with nothing picked picks the template (at
// the press point for one wire, the box for several); with a template it
// copies onto the targets under the box, or with shift held adds to or
// takes from the template.
int copy_route_release(int32_t x1, int32_t y1, int32_t x2, int32_t y2, unsigned modifiers) {
  const int32_t lx = std::min(x1, x2), ly = std::min(y1, y2), hx = std::max(x1, x2), hy = std::max(y1, y2);
  const bool single = edit_copy().pick_copy_mode == 1;
  if (!copy_route_has_template()) {
    if (single) return run_command(point_text("edit_pick_copy", x1, y1).c_str());
    return run_command(box_text("edit_pick_copy", lx, ly, hx, hy).c_str());
  }
  if (modifiers & 1) return run_command(box_text("edit_toggle_pick_copy", lx, ly, hx, hy).c_str());
  if (single) return run_command(box_text("edit_copy", lx, ly, hx, hy).c_str());
  return run_command(point_text("edit_copy", x1, y1).c_str());
}

mouse_behavior copy_route_behaviour() {
  mouse_behavior m;
  m.entries[0] = word_entry(5, "ghost_rect_init");
  m.entries[1] = word_entry(5, "update_coord");
  m.entries[2] = word_entry(3, "ghost_rect_move");
  m.entries[3] = callback_entry{kStrokeWithModifiers, reinterpret_cast<void*>(copy_route_release), nullptr};
  return m;
}

// Convert mode: a click or a box converts the segments it picks, with
// shift held the whole wires they belong to; the hint says so while the
// pointer moves.
void show_convert_hint() { emit_message("shftClk2ConvertWireOrSeg2Poly", "wire"); }

int convert_motion(int32_t x, int32_t y) {
  show_convert_hint();
  return run_command_quiet(point_text("update_coord", x, y).c_str());
}

int convert_release(int32_t x1, int32_t y1, int32_t x2, int32_t y2, unsigned modifiers) {
  const char* word = (modifiers & 1) ? "convert_wire_to_polygon" : "convert_segment_to_polygon";
  return do_command_box(word, x1, y1, x2, y2, nullptr);
}

// Change-layer mode: the box moves the segments it picks, with shift held
// the whole wires they belong to.
int change_layer_release(int32_t x1, int32_t y1, int32_t x2, int32_t y2, unsigned modifiers) {
  const char* word = (modifiers & 1) ? "edit_change_layer_extend" : "edit_change_layer";
  return do_command_box(word, x1, y1, x2, y2, nullptr);
}

mouse_behavior convert_behaviour() {
  mouse_behavior m;
  m.entries[0] = word_entry(5, "ghost_rect_init");
  m.entries[1] = call_entry(1, convert_motion);
  m.entries[2] = word_entry(3, "ghost_rect_move");
  m.entries[3] = callback_entry{kStrokeWithModifiers, reinterpret_cast<void*>(convert_release), nullptr};
  return m;
}

// A mode that picks keepouts or wiring polygons finds none while their
// display layer cannot be selected: entering it makes the layer
// selectable, says so once, and the panel's toggle follows.
void make_layer_selectable(layer_typ* layer, const char* message) {
  if (!layer || (layer->flags & layer_flags::kFlag0)) return;
  layer->flags |= layer_flags::kFlag0;
  set_layer_select_toggle(layer, layer_visible(layer));
  emit_message(message);
}

void refresh_mouse_mode() {
  if (edit_mode_on) irt_set_mouse_mode(true);
}

}  // namespace

void irt_set_mouse_mode(bool force) {
  if (irt_any_state_active()) gui_set_mouse_behavior(route_behaviour());
  else if (force) gui_set_mouse_behavior(pick_behaviour());
}

bool irt_install_mode(int mode) {
  mouse_behavior m;
  if (mode == kEditMode) {
    irt_init_snap_angle();
    edit_mode_on = true;
    set_irt_gui_refresh_hook(refresh_mouse_mode);
    irt_set_mouse_mode(true);
    gui_set_variable("status_mode", "irouting", nullptr, 2);
    return true;
  }
  if (mode == kSlideMode || mode == kCopyPolygonMode) {
    irt_init_snap_angle();
    if (mode == kSlideMode) enter_object_move();
    else enter_copy_polygon_mode();
    gui_set_mouse_behavior(slide_behaviour());
    gui_set_variable("status_mode", "irouting", nullptr, 2);
    return true;
  }
  if (mode == kCopyRouteMode) {
    irt_init_snap_angle();
    enter_copy_route_mode();
    gui_set_mouse_behavior(copy_route_behaviour());
    return true;
  }
  if (mode == kCutMode) {
    irt_init_snap_angle();
    gui_set_menu("cut");
    m.entries[0] = call_entry(1, cut_press);
    m.entries[1] = word_entry(5, "ghost_ruler_point1");
    m.entries[2] = call_entry(1, cut_drag);
    m.entries[3] = call_entry(1, cut_release);
  } else if (mode == kEditPolygonMode) {
    reset_edit_polygon_tool();
    m = edit_polygon_border_behavior();
  } else if (mode == kCutPolygonMode) {
    // The band's own word reports the box's size as it is dragged.
    m = rubber_box_behavior("ghost_cut_polygon", "cut_polygon");
  } else if (mode == kConvertMode) {
    // Its words are the IC layout's own.
    if (!is_ic_mode()) return false;
    m = convert_behaviour();
  } else if (mode == kChangeLayerMode) {
    m = rubber_box_behavior("ghost_rect_move", "edit_change_layer");
    m.entries[3] = callback_entry{kStrokeWithModifiers, reinterpret_cast<void*>(change_layer_release), nullptr};
  } else if (mode == kDeletePortMode) {
    if (!is_ic_mode()) return false;
    m.entries[0] = word_entry(5, "edit_delete_port");
    m.entries[1] = word_entry(5, "update_coord");
  } else {
    const box_mode* found = nullptr;
    for (const box_mode& b : kBoxModes)
      if (b.mode == mode) found = &b;
    if (!found) return false;
    m = rubber_box_behavior("ghost_rect_move", found->word);
    if (mode == kCriticWireMode) {
      m.entries[1] = call_entry(1, critic_motion);
      ghost_clear(nullptr);
    }
  }
  gui_set_mouse_behavior(m);
  gui_set_variable("status_mode", "irouting", nullptr, 2);
  if (mode == kChangeViaMode) {
    gui_set_menu("change_via");
    enter_change_via_mode();
  } else if (mode == kChangeWireMode) {
    gui_set_menu("change_wire");
    enter_change_wire_mode();
  } else if (mode == kChangePolygonMode) {
    gui_set_menu("change_polygon");
    enter_change_polygon_mode();
  } else if (mode == kChangeLayerMode) {
    gui_set_menu("change_polygon");
    enter_change_layer_mode();
  }
  if (mode == kConvertMode) show_convert_hint();
  if (mode == kDeleteKeepoutMode || mode == kMergeKeepoutMode)
    make_layer_selectable(color_layers.keepout, "turningOnKeepoutSelectability");
  if (mode == kMergePolyWireMode) make_layer_selectable(color_layers.poly_wire, "turningOnPolyWireSelectability");
  return true;
}

void irt_leave_mode(int mode) {
  if (mode == kEditMode) edit_mode_on = false;
  if (mode == kEditPolygonMode) reset_edit_polygon_tool();
  if (mode == kCopyPolygonMode) enter_copy_polygon_mode();
  if (mode == kCopyRouteMode) leave_copy_route_mode();
  // The change and cut modes (and the merge, connection and layer modes
  // that share their menus) leave no menu or ghost of theirs behind.
  const bool own_menu = (mode >= kChangeViaMode && mode <= 16) || (mode >= 39 && mode <= 41) || mode == 44;
  if (mode == kConvertMode) ghost_clear(nullptr);
  if (!own_menu) return;
  gui_set_menu(nullptr);
  ghost_clear(nullptr);
}
