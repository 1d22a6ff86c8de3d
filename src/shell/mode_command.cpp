#include "shell/mode_command.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "database/interactive/mouse.h"
#include "database/term.h"
#include "geometry/area_points.h"
#include "gui/draw/view_state.h"
#include "gui/shell/canvas_events.h"
#include "gui/shell/placement_pick.h"
#include "interactive/edit/align_components.h"
#include "interactive/edit/irt_commands.h"
#include "interactive/route/routing_ghosts.h"
#include "place/commands/pick_mode_lines.h"
#include "place/commands/place_ops.h"
#include "reader/placement_section.h"
#include "runtime/command_hooks.h"
#include "runtime/display_hooks.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/work_files.h"
#include "route/global/congestion.h"
#include "route/global/groute_model.h"
#include "runtime/token_reader.h"
#include "selection/selection.h"
#include "selection/user_mode.h"
#include "undo/undo_commands.h"

namespace {

// A name matched on its first n characters, or whole when n is 0.
struct mode_word {
  const char* name;
  int n;
  int mode;
};

constexpr int kNeedsWord = -1;
// The mode of "edit groute_layer_dir".
constexpr int kGrouteLayerDir = 46;
enum row_flag : unsigned { IC_ONLY = 1, DATA_PREP_ONLY = 2, PAUSE_OK = 4, DATA_PREP_EXTRA = 8 };

struct mode_row {
  mode_word first;  // mode: the number of the word alone, or kNeedsWord
  const mode_word* seconds = nullptr;
  const mode_word* ic_seconds = nullptr;
  unsigned flags = 0;
};

bool matches(const char* word, const mode_word& w) {
  return w.n == 0 ? strcasecmp(word, w.name) == 0 : strncasecmp(word, w.name, static_cast<size_t>(w.n)) == 0;
}

// Lists end with a null name.
const mode_word kHighlight[] = {{"component_nets", 13, 61}, {}};
const mode_word kSelect[] = {{"net", 0, 75},           {"wire", 3, 76},          {"poly_wire", 4, 77},
                             {"io_port", 4, 78},       {"guides", 5, 79},        {"unroutes", 4, 79},
                             {"comp", 3, 80},          {"cluster", 3, 82},       {"super", 3, 87},
                             {"room", 3, 81},          {"image", 3, 86},         {"logical_part", 5, 92},
                             {"physical_part", 6, 93}, {"terminator", 4, 91},    {"pin", 0, 83},
                             {"subgate", 4, 84},       {"gate", 0, 85},          {"equivalent", 5, kNeedsWord},
                             {}};
const mode_word kEquivalent[] = {{"gate", 0, 90}, {"subgate", 4, 89}, {"pins", 3, 88}, {}};
const mode_word kMove[] = {{"component", 3, 64}, {"super", 3, 65}, {"virtual_pin", 3, 106}, {}};
const mode_word kEdit[] = {{"fence", 0, 47},          {"keepout", 0, 48},   {"place_boundary", 10, 49},
                           {"room", 0, 51},           {"region", 0, 50},    {"ruler", 0, 33},
                           {"polygon", 0, 34},        {"rowcolumn", 0, 52}, {"change_rowcol", 0, 53},
                           {"io_port", 0, 54},        {}};
const mode_word kEditIc[] = {
    {"global", 0, 7}, {"boundary", 0, 45}, {"port_texting", 4, 36}, {"groute_layer_dir", 8, kGrouteLayerDir}, {}};
const mode_word kPolygon[] = {{"polygon", 0, 42}, {}};
const mode_word kCutPolygon[] = {{"polygon", 0, 16}, {}};
constexpr int kMeasureMode = 0;
constexpr int kRepairNetMode = 28;
constexpr int kConvertMode = 43;
constexpr int kMirrorMode = 63;
constexpr int kPlaceMode = 66, kPlaceListMode = 67;
constexpr int kAlignMode = 58;
constexpr int kSpacingMode = 59;
constexpr int kSmallPatternMode = 56;
// The associate mode selects components by box, with its menu shown.
constexpr int kAssociateMode = 57;
const mode_word kRepair[] = {{"net", 0, kRepairNetMode}, {}};
const mode_word kDelete[] = {{"segment", 3, 17}, {"wire", 3, 18},   {"poly_wire", 4, 19}, {"io_port", 4, 20},
                             {"marker", 0, 21},  {"net", 0, 22},    {"keepout", 0, 24},   {}};
const mode_word kDeleteIc[] = {
    {"port_texting", 4, 23}, {"global_segment", 10, 25}, {"global_wire", 10, 26}, {"global_net", 10, 27}, {}};
const mode_word kCritic[] = {{"wire", 3, 10}, {}};
const mode_word kMerge[] = {{"poly_wire", 0, 39}, {"keepout", 0, 40}, {}};

// In table order: the first row whose word matches wins.
const mode_row kRows[] = {
    {{"measure", 3, 0}, nullptr, nullptr, PAUSE_OK},
    {{"highlight", 5, 1}, kHighlight, nullptr, PAUSE_OK},
    {{"check_area", 0, 2}, nullptr, nullptr, PAUSE_OK},
    {{"testgetpath", 0, 29}},
    {{"testgetremove", 0, 30}},
    {{"select", 3, kNeedsWord}, kSelect},
    {{"move", 3, kNeedsWord}, kMove},
    {{"flip", 0, 60}},
    {{"trade", 0, 70}},
    {{"align", 0, 55}},
    {{"edit_align", 0, kAlignMode}},
    {{"edit_spacing", 0, kSpacingMode}},
    {{"comp_push", 0, 68}},
    {{"lock", 0, 62}},
    {{"associate", 0, 57}},
    {{"apply_small_comp_pattern", 11, 56}},
    {{"swap_gate", 0, 71}},
    {{"swap_subgate", 0, 72}},
    {{"swap_pin", 0, 73}},
    {{"swap_terminator", 0, 74}},
    {{"pin_to_conductor", 4, 38}, nullptr, nullptr, DATA_PREP_ONLY | DATA_PREP_EXTRA},
    {{"conductor_to_pin", 4, 37}, nullptr, nullptr, DATA_PREP_ONLY | DATA_PREP_EXTRA},
    {{"fence", 4, 4}},
    {{"zazudud", 0, 35}},
    {{"edit", 0, 6}, kEdit, kEditIc},
    {{"conduit", 0, 3}, nullptr, nullptr, IC_ONLY},
    {{"change_via", 0, 11}},
    {{"rotate_via", 0, 12}},
    {{"change_wire", 0, 13}},
    {{"change_polygon", 0, 14}},
    {{"copying", 3, 5}, kPolygon},
    {{"pull", 0, 9}},
    {{"push", 3, 8}},
    {{"slide", 0, 8}},
    {{"cut", 3, 15}, kCutPolygon},
    {{"repair", 3, kNeedsWord}, kRepair},
    {{"delete", 3, kNeedsWord}, kDelete, kDeleteIc},
    {{"device_flip", 0, 94}},
    {{"device_fold", 0, 95}},
    {{"device_resize", 0, 96}},
    {{"device_reorder", 0, 97}},
    {{"device_space", 0, 98}},
    {{"zoom_click", 0, 109}},
    {{"zoom_query", 0, 110}},
    {{"critic", 3, kNeedsWord}, kCritic},
    {{"merge", 5, kNeedsWord}, kMerge},
    {{"pick_net", 0, 99}},
    {{"pin_attrib", 0, 100}},
    {{"reorder", 0, 101}},
    {{"reorder_by_comp", 0, 102}},
    {{"forget_fromto", 0, 103}},
    {{"add_virtual_pin", 0, 104}},
    {{"remove_virtual_pin", 0, 105}},
    {{"fix_pin", 0, 107}},
    {{"set_rules", 0, 108}},
    {{"change_conn", 0, 41}},
    {{"change_layer", 0, 44}},
    {{"convert_wire_to_polygon", 0, 43}},
};

const mode_word* find_word(const mode_word* list, const char* word) {
  for (const mode_word* w = list; w && w->name; ++w)
    if (matches(word, *w)) return w;
  return nullptr;
}

// The placement words name a mode of their own; from a command the
// configuration's numbers are used too.
int placement_mode(const char* word1, const char* word2, int* mode) {
  if (strncasecmp(word1, "pivot", 4) == 0) {
    *mode = 69;
  } else if (strcasecmp(word1, "mirror") == 0) {
    *mode = 63;
  } else if (strcasecmp(word1, "place") == 0) {
    *mode = strcasecmp(word2, "list") == 0 ? 67 : 66;
  } else {
    return 1;
  }
  return 0;
}

}  // namespace

int parse_mode_name(const char* word1, const char* word2, const char* word3, const char* command, bool paused,
                    int* extra, int* mode, bool from_configuration) {
  *extra = 0;
  const mode_row* row = nullptr;
  for (const mode_row& r : kRows) {
    if ((r.flags & IC_ONLY) && !is_ic_mode()) continue;
    if ((r.flags & DATA_PREP_ONLY) && !data_preparation_mode()) continue;
    if (matches(word1, r.first)) {
      row = &r;
      break;
    }
  }
  if (!row) {
    int placed = 0;
    if (placement_mode(word1, word2, &placed) == 0) {
      if (paused) {
        emit_message("nocmdPauseMode", command);
        return 1;
      }
      *mode = placed;
      return 0;
    }
    report_unrecognized_token(word1, "mode");
    return 1;
  }
  if (paused && !(row->flags & PAUSE_OK)) {
    emit_message("nocmdPauseMode", command);
    return 1;
  }
  if (row->flags & DATA_PREP_EXTRA) *extra = 1;
  if (!*word2 || !row->seconds) {
    if (row->first.mode == kNeedsWord) {
      report_unexpected_eof(command);
      return 1;
    }
    *mode = row->first.mode;
    return 0;
  }
  const mode_word* w = find_word(row->seconds, word2);
  if (!w && is_ic_mode()) w = find_word(row->ic_seconds, word2);
  if (!w) {
    report_unrecognized_token(word2, command);
    return 1;
  }
  if (w->mode == kNeedsWord) {
    if (!*word3) {
      report_unexpected_eof(command);
      return 1;
    }
    w = find_word(kEquivalent, word3);
    if (!w) {
      report_unrecognized_token(word3, command);
      return 1;
    }
  }
  // Layer directions are drawn on the global-routing cells: without them,
  // or with cells made before the placement changed, there is nothing to
  // edit.
  if (w->mode == kGrouteLayerDir && !from_configuration && (!gcells_exist() || groute.placement_changed)) {
    gui_beep();
    emit_message(gcells_exist() ? "grHasNewPlacement" : "noGcell");
    *extra = 2;
    return 0;
  }
  *mode = w->mode;
  return 0;
}

namespace {

// The modes that start digitising an outline, with their menus; fences are
// always drawn orthogonally.  The row and column modes (52, 53) are absent:
// this command refuses them and nothing else enters them, so a row or column
// takes its outline from the "area" command in whatever mode is current.
struct define_mode {
  int code;
  const char* menu;
  bool fixed_orthogonal;
};
constexpr define_mode kDefineModes[] = {
    {45, "define_boundary", false},        {46, "define_gr_lyr_dir", false},   {47, "fence", true},
    {48, "define_keepout", false},         {49, "define_plc_boundary", false},
    {50, "define_digitize_region", false}, {51, "define_room", false},         {54, "define_io_port", false},
};

const define_mode* find_define_mode(int code) {
  for (const define_mode& m : kDefineModes)
    if (m.code == code) return &m;
  return nullptr;
}

// An outline half drawn in one define mode is not carried into another.
void leave_define_mode(int code) {
  if (!find_define_mode(code)) return;
  gui_set_menu(nullptr);
  clear_digitised_area();
  rubber_clear();
}

void enter_define_mode(int code) {
  const define_mode* m = find_define_mode(code);
  if (!m) return;
  gui_set_menu(m->menu);
  set_polygon_orthogonal(m->fixed_orthogonal || define_mode_orthogonal(code), code);
  clear_digitised_area();
  rubber_clear();
}

// The area modes of the selection switch: the dragged box (or the clicked
// point) becomes a command line, so that the journal replays the highlight,
// the check or the fence.
struct area_command_mode {
  int code;
  const char* word;
};
constexpr area_command_mode kAreaCommandModes[] = {{1, "hl_area"}, {2, "check_area"}, {4, "fence"}, {61, "hl_area"}};

// The measure mode: the press anchors the measuring line, the drag draws
// it and the release measures from the press to the release point (a click
// measures nothing); the pointer moving shows the measuring cursor at the
// point snapped to the pitch.
mouse_behavior measure_behaviour() {
  auto word = [](uint32_t kind, const char* w) { return callback_entry{kind, nullptr, const_cast<char*>(w)}; };
  mouse_behavior m;
  m.entries[0] = word(5, "ghost_measure_down");
  m.entries[1] = function_entry(1, reinterpret_cast<void*>(measure_motion));
  m.entries[2] = word(3, "ghost_measure");
  m.entries[3] = word(3, "measure");
  return m;
}

void enter_area_command_mode(int code) {
  for (const area_command_mode& m : kAreaCommandModes)
    if (m.code == code) gui_set_mouse_behavior(rubber_box_behavior("ghost_rect_move", m.word));
}

// The area-select modes: the dragged box becomes a "select area" line of
// the mode's kind, so that the journal replays the selection.  The swap
// modes pick by the same kinds.
struct area_select_mode {
  int code;
  const char* kind;
};
constexpr int kGuideSelectMode = 79;
constexpr area_select_mode kAreaSelectModes[] = {
    {75, "net"},          {76, "wire"},          {77, "poly_wire"},         {78, "io_port"},
    {79, "guide"},        {80, "component"},     {81, "room"},              {82, "cluster"},
    {87, "super"},        {86, "image"},         {92, "logical_part"},      {93, "physical_part"},
    {91, "terminator"},   {74, "terminator"},    {88, "equivalent pin"},    {89, "equivalent subgate"},
    {90, "equivalent gate"}, {83, "pin"},        {73, "pin"},               {84, "subgate"},
    {72, "subgate"},      {85, "gate"},          {71, "gate"},              {38, "pin_to_cond"},
    {57, "component"},
};

const area_select_mode* find_area_select_mode(int code) {
  for (const area_select_mode& m : kAreaSelectModes)
    if (m.code == code) return &m;
  return nullptr;
}

// Shift held toggles what the box holds instead of selecting it.
int area_select_release(int32_t x1, int32_t y1, int32_t x2, int32_t y2, unsigned modifiers) {
  const area_select_mode* m = find_area_select_mode(user_mode());
  if (!m) return 0;
  if (m->code == kGuideSelectMode) {
    // A guide is a line without width: a box drawn along it must still
    // reach it.
    const int32_t d = static_cast<int32_t>(2 * runner::view_units_per_pixel());
    int32_t lx = std::min(x1, x2) - d, ly = std::min(y1, y2) - d, hx = std::max(x1, x2) + d, hy = std::max(y1, y2) + d;
    snap_point_to_pixel(&lx, &ly);
    snap_point_to_pixel(&hx, &hy);
    x1 = lx, y1 = ly, x2 = hx, y2 = hy;
  }
  return send_area_select_command(m->kind, x1, y1, x2, y2, (modifiers & 1) == 0);
}

void enter_area_select_mode(int code) {
  if (!find_area_select_mode(code)) return;
  mouse_behavior m = rubber_box_behavior("ghost_rect_move", nullptr);
  m.entries[3] = callback_entry{kStrokeWithModifiers, reinterpret_cast<void*>(area_select_release), nullptr};
  gui_set_mouse_behavior(m);
}

}  // namespace

int cmd_mode(bool paused) {
  char words[3][kTokenBuffer] = {{0}, {0}, {0}};
  int code = 0;
  if (read_token(&code, words[0]) != 0) {
    report_unexpected_eof("mode");
    return 1;
  }
  for (int i = 1; i < 3; ++i)
    if (read_token(&code, words[i]) != 0) break;
  std::string line = "mode";
  for (auto& w : words)
    if (*w) line += std::string(" ") + w;
  rubber_clear();
  int extra = 0, mode = 0;
  if (parse_mode_name(words[0], words[1], words[2], line.c_str(), paused, &extra, &mode, false) != 0) return 1;
  if (extra == 2) return 0;
  // The mirror mode is entered only with the mirror it gives.
  int mirror = 0;
  const bool mirror_given = mode == kMirrorMode && place_mirror_code(words[1], &mirror, true) == 0;
  static const int kNotByCommand[] = {7, 25, 26, 27, 43, 52, 53, 63, 94, 95, 96, 97, 98};
  // The convert mode is entered by its word in the IC layout, where its
  // commands are; nothing else enters it.
  const bool convert_mode = mode == kConvertMode && is_ic_mode();
  if (extra != 1 && !convert_mode && !mirror_given)
    for (int refused : kNotByCommand)
      if (mode == refused) {
        emit_message("unknownObjectType", "command", line.c_str());
        return 1;
      }
  // A repaired net keeps no undo record: the user agrees before the mode
  // that repairs is entered.
  if (mode == kRepairNetMode && confirm_message("repairNetOK") != 0) return 0;
  // The switch is a step of its own in the undo list: undo goes back to the
  // mode before, with its tool.
  cancel_undo_neutral();
  // A placement pick begun before ends with the switch; "mode pivot N"
  // turns by steps of N degrees.
  plc_cancel_pick();
  if (mode == 69) plc_settings.pivot_increment = std::max(1, std::atoi(words[1]));
  if (mirror_given) plc_settings.default_mirror = mirror;
  // "mode place list" offers the components of the place sequence, in its
  // order; "mode place" the next unplaced one, the word after the one it
  // passes over telling where it goes.
  if (mode == kPlaceMode || mode == kPlaceListMode) plc_set_place_list(mode == kPlaceListMode);
  if (mode == kPlaceMode) plc_set_place_location(words[2]);
  run_as_undoable_command("mode", [&] { set_select_mode(mode); });
  return 0;
}

void leave_select_mode(int mode) {
  leave_define_mode(mode);
  irt_leave_mode(mode);
  if (mode == kAlignMode) leave_align_mode();
  if (mode == kSpacingMode) leave_spacing_mode();
  if (mode == kAssociateMode) gui_set_menu(nullptr);
}

void enter_select_mode(int mode) {
  // A mode with no mouse behaviour of its own leaves the mouse idle: the
  // mode before must not go on acting under its name.
  gui_set_mouse_behavior(mode == kMeasureMode ? measure_behaviour() : mouse_behavior{});
  irt_install_mode(mode);
  enter_area_command_mode(mode);
  enter_area_select_mode(mode);
  if (mode == kAlignMode) enter_align_mode();
  if (mode == kSpacingMode) enter_spacing_mode();
  if (mode == kSmallPatternMode) plc_start_pattern_mode();
  if (mode == kAssociateMode) gui_set_menu("associate_menu");
  enter_define_mode(mode);
}

int send_area_select_command(const char* kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool plain) {
  std::string line = std::string("select area ") + kind;
  for (int32_t v : {x1, y1, x2, y2}) line += std::string(" ") + format_dbu(v);
  if (!plain) line += " toggle";
  return run_command(line.c_str());
}

void install_select_mode_hooks() {
  user_mode_hooks.leave = leave_select_mode;
  user_mode_hooks.enter = enter_select_mode;
  user_mode_hooks.show = gui_update_mode_name;
}
