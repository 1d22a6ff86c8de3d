// Switch words of the placement command table that keep one setting each:
// "rebuild_power_nets on|off" (whether placing a component rebuilds its
// power nets too), "secondary_connection on|off" (the engine's switch), and
// "size_zoom", which prints the view's window in the form a do file can
// zoom back to.  The two switches take a word that is neither on nor off
// as leaving the setting as it was, and succeed whatever the word was.
// The placement settings that other commands hand over are read here too.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/keywords.h"
#include "database/layers.h"
#include "database/rebuild.h"
#include "interactive/edit/component_wire_moves.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "place/engine/place_engine_state.h"
#include "place/model/analysis_views.h"
#include "place/model/fit_view.h"
#include "route/global/congestion.h"
#include "rules/routing_controls.h"
#include "runtime/messages.h"
#include "runtime/display_hooks.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "undo/undo_commands.h"

bool plc_rebuild_power_nets = true;

namespace {

// The on/off word of a switch: 1 on, 0 off, -1 another word or none.
int read_switch_on_off() {
  char token[kTokenBuffer];
  int code = 0;
  int value = -1;
  if (read_token(&code, token) == 0) value = word_is(token, "on") ? 1 : word_is(token, "off") ? 0 : -1;
  plc_pass_over_statement();
  return value;
}

}  // namespace

int plc_rebuild_power_nets_word(const char*) {
  if (const int v = read_switch_on_off(); v >= 0) plc_rebuild_power_nets = v != 0;
  return 0;
}

int plc_high_speed_word(const char*) {
  if (const int v = read_switch_on_off(); v >= 0) plc_engine.high_speed = v;
  return 0;
}

int plc_secondary_connection_word(const char*) {
  if (const int v = read_switch_on_off(); v >= 0) plc_engine.secondary_connection = v;
  return 0;
}

namespace {

// The one word a switch takes, the rest of its statement passed over; an
// empty word when the line ends first.
std::string read_switch_word() {
  char token[kTokenBuffer];
  int code = 0;
  std::string word;
  if (read_token(&code, token) == 0) word = token;
  plc_pass_over_statement();
  return word;
}

void show_on_off(const char* variable, bool on) { gui_set_variable(variable, on ? "on" : "off", nullptr, 2); }

}  // namespace

int plc_keep_selected_word(const char*) {
  const std::string w = read_switch_word();
  if (word_is(w.c_str(), "on")) plc_settings.setting_flags |= plc_setting_flag::kKeepSelected;
  else if (word_is(w.c_str(), "off")) plc_settings.setting_flags &= ~plc_setting_flag::kKeepSelected;
  show_on_off("keep_sel", (plc_settings.setting_flags & plc_setting_flag::kKeepSelected) != 0);
  return 0;
}

// Unlike the other switches, a word that is neither on nor off is an error:
// the pick in progress depends on which way it went.
int plc_move_with_vector_word(const char* word) {
  const std::string w = read_switch_word();
  if (word_is(w.c_str(), "on")) plc_settings.move_with_vector = true;
  else if (word_is(w.c_str(), "off")) plc_settings.move_with_vector = false;
  else if (w.empty()) return report_unexpected_eof(word);
  else return report_unrecognized_token(w.c_str(), word);
  show_on_off("plc_force", plc_settings.move_with_vector);
  return 0;
}

int plc_splash_word(const char*) {
  const std::string w = read_switch_word();
  const char* t = w.c_str();
  if (word_is(t, "off")) plc_settings.splash_mode = 0;
  else if (word_is(t, "on") || word_is(t, "orthogonal")) plc_settings.splash_mode = 2;
  else if (word_is(t, "horizontal")) plc_settings.splash_mode = 4;
  else if (word_is(t, "vertical")) plc_settings.splash_mode = 5;
  const int mode = plc_settings.splash_mode;
  const char* shown = mode == 2 ? "orthogonal" : mode == 4 ? "horizontal" : mode == 5 ? "vertical" : "off";
  gui_set_variable("plc_splash", shown, nullptr, 2);
  return 0;
}

int plc_ripupmode_word(const char*) {
  static constexpr const char* kModes[] = {"none", "alap", "seg", "wire", "net"};
  const std::string w = read_switch_word();
  for (int m = 0; m < 5; ++m)
    if (w == kModes[m]) plc_settings.ripup_mode = m;
  return 0;
}

int plc_skip_io_frame_word(const char*) {
  const std::string w = read_switch_word();
  if (word_is(w.c_str(), "on")) plc_settings.skip_io_frame = true;
  else if (word_is(w.c_str(), "off")) plc_settings.skip_io_frame = false;
  show_on_off("plc_skip_io_frame", plc_settings.skip_io_frame);
  return 0;
}

int plc_size_zoom_word(const char*) {
  // It only prints: the undo history stays as it was.
  declare_undo_neutral();
  plc_pass_over_statement();
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  view_window(&xlo, &ylo, &xhi, &yhi);
  // format_dbu answers in one buffer: one call per value printed.
  out_printf("## zoom coord %s", format_dbu(xlo));
  out_printf(" %s", format_dbu(ylo));
  out_printf(" %s", format_dbu(xhi));
  out_printf(" %s\n", format_dbu(yhi));
  return 0;
}

namespace {

// "align_base center | origin | pin [top|bottom|left|right ...] |
// horizontal | y_coord | vertical | x_coord".
int read_align_base() {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof("align_base");
  int base = 0;
  if (word_is(token, "center")) base = 2;
  else if (word_is(token, "origin")) base = 1;
  else if (word_prefix(token, "horizontal", 5) || word_prefix(token, "y_coord", 5)) base = 7;
  else if (word_prefix(token, "vertical", 5) || word_prefix(token, "x_coord", 5)) base = 8;
  else if (word_is(token, "pin")) {
    bool top = false, bottom = false, left = false, right = false;
    while (read_token(&code, token) == 0) {
      top |= word_is(token, "top"), bottom |= word_is(token, "bottom");
      left |= word_is(token, "left"), right |= word_is(token, "right");
    }
    if (top) base = right ? 4 : 3;
    else if (bottom) base = right ? 6 : 5;
    else base = right ? 4 : 3;
  } else {
    plc_pass_over_statement();
    return report_unrecognized_token(token, "align_base");
  }
  plc_pass_over_statement();
  plc_settings.align_base = base;
  return 0;
}

// "align_priority row | column": which axis align tries first.
int read_align_priority() {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof("align_priority");
  plc_pass_over_statement();
  if (word_is(token, "row")) plc_settings.setting_flags &= ~plc_setting_flag::kAlignByColumn;
  else if (word_prefix(token, "column", 3)) plc_settings.setting_flags |= plc_setting_flag::kAlignByColumn;
  else return report_unrecognized_token(token, "align_priority");
  return 0;
}

}  // namespace

namespace {

// The integer after a setting word; fallback when it is none.
int read_setting_int(int fallback) {
  char token[kTokenBuffer];
  int code = 0;
  int value = fallback;
  if (read_token(&code, token) == 0) {
    char* end = nullptr;
    const long v = std::strtol(token, &end, 10);
    if (end != token && !*end) value = static_cast<int>(v);
  }
  plc_pass_over_statement();
  return value;
}

void set_bits(uint32_t& word, uint32_t bits, int on) {
  if (on > 0) word |= bits;
  else if (on == 0) word &= ~bits;
}

// The improvement passes that follow a placement, as the engine's bits.
struct pass_option {
  const char* word;
  int bits;
};
constexpr pass_option kPassOptions[] = {{"plc_rotate", 0x1},  {"plc_front_back", 0x2}, {"plc_center", 0x4},
                                        {"plc_align", 0x8},   {"plc_post_process", 0xf}};

// The engine's checking switches, read as on or off.
struct engine_switch {
  const char* word;
  int shortest;
  int plc_engine_state::*value;
};
constexpr engine_switch kEngineSwitches[] = {
    {"check_component_box_only", 19, &plc_engine_state::check_component_box_only},
    {"check_all_plc_objects", 13, &plc_engine_state::check_all_plc_objects},
    {"no_auto_plc_check", 15, &plc_engine_state::no_auto_plc_check},
    {"no_auto_plc_expansion", 16, &plc_engine_state::expansion},
};

void set_pass_options(int bits, bool on) {
  if (on) plc_engine.improve_passes |= bits;
  else plc_engine.improve_passes &= ~bits;
}

}  // namespace

int plc_post_process_word(const char*) {
  if (const int v = read_switch_on_off(); v >= 0) set_pass_options(0xf, v != 0);
  return 0;
}

int plc_checkmode_word(const char*) {
  // Bit 0x10 of the check options: a placement that breaks a rule is
  // refused rather than kept with its violation.
  constexpr int kReject = 0x10;
  const std::string w = read_switch_word();
  if (word_is(w.c_str(), "on")) plc_engine.check_mask |= kReject;
  else if (word_is(w.c_str(), "off")) plc_engine.check_mask &= ~kReject;
  // Stand-in until the zone grid is drawn in the view: "zone" shows nothing.
  const bool reject = (plc_engine.check_mask & kReject) != 0;
  show_on_off("check_mode", reject);
  show_on_off("check_modeII", reject);
  return 0;
}

int plc_update_word(const char* word) {
  const std::string w = read_switch_word();
  if (w.empty()) return report_unexpected_eof(word);
  if (!word_prefix(w.c_str(), "unroutes", 5)) return report_unrecognized_token(w.c_str(), word);
  layer_typ* guides = find_layer("Unroute");
  if (!guides) return emit_message("unknownObjectType", "layer", "Unroute"), 0;
  set_layer_view_toggle(guides, true);
  ratsnest_mode = 11;
  // Every net broken up anew, so that the guides follow the placement as
  // it stands.
  build_signal_connections();
  repaint_view(2);
  return 0;
}

void view_histogram(bool on) {
  set_layer_view_toggle(histogram_display_layer(), on);
  // Its own repaint would come before the fit's.
  if (std::strcmp(current_analysis_view(), "view_analysis_off") != 0) select_analysis_view("view_analysis_off");
  if (on) plc_placement_setting("histogram");
  else plc_fit_view();
}

int plc_placement_setting(const char* word) {
  if (word_prefix(word, "align_base", 7)) return read_align_base();
  if (word_prefix(word, "align_priority", 7)) return read_align_priority();
  plc_settings_typ& s = plc_settings;
  if (word_prefix(word, "keepout_cut_clearance", 11)) return plc_keepout_cut_setting(true);
  if (word_prefix(word, "cut_keepout_clearance", 11)) return plc_keepout_cut_setting(false);
  if (word_is(word, "work_origin")) {
    // The reference point a component is picked and moved by: its centre
    // or its origin.
    const std::string w = read_switch_word();
    if (word_is(w.c_str(), "center")) s.setting_flags |= plc_setting_flag::kWorkOriginCentre;
    else if (word_is(w.c_str(), "origin")) s.setting_flags &= ~plc_setting_flag::kWorkOriginCentre;
    const bool centre = (s.setting_flags & plc_setting_flag::kWorkOriginCentre) != 0;
    show_on_off("work_origin_on", centre);
    show_on_off("work_origin_off", !centre);
    return 0;
  }
  if (word_is(word, "move_wires")) {
    // What happens to a moved component's wires: nothing, extended,
    // extended only, or reconnected.
    static const char* const kShown[] = {"edit_wires_off", "edit_wires_extend", "edit_wires_extend_only",
                                         "edit_wires_reconnect"};
    const std::string w = read_switch_word();
    const int mode = irt_set_move_wires(w.c_str());
    if (mode >= 0)
      for (int k = 0; k < 4; ++k) show_on_off(kShown[k], k == mode);
    return 0;
  }
  if (word_is(word, "place_grid")) {
    s.place_grid = read_setting_int(s.place_grid);
    repaint_view(2);
    return 0;
  }
  if (word_is(word, "snap_way")) {
    const int v = read_setting_int(s.snap_way);
    s.snap_way = v < 0 ? -1 : v > 0 ? 1 : 0;
    return 0;
  }
  if (word_is(word, "show_shape")) {
    set_bits(s.display_flags, plc_display_flag::kShowShapes, read_switch_on_off());
    repaint_view(2);
    return 0;
  }
  if (word_is(word, "show_invalid")) {
    if (const int v = read_switch_on_off(); v >= 0) s.show_invalid = v != 0;
    repaint_view(2);
    return 0;
  }
  if (word_is(word, "move_orth")) return set_bits(s.setting_flags, plc_setting_flag::kMoveOrthogonal, read_switch_on_off()), 0;
  if (word_is(word, "no_critic_wire"))
    return set_bits(s.setting_flags, plc_setting_flag::kNoCriticalWires, read_switch_on_off()), 0;
  if (word_is(word, "decap_front")) {
    if (const int v = read_switch_on_off(); v >= 0) plc_engine.decap_front = v;
    return 0;
  }
  for (const pass_option& o : kPassOptions)
    if (word_is(word, o.word)) {
      if (const int v = read_switch_on_off(); v >= 0) set_pass_options(o.bits, v != 0);
      return 0;
    }
  for (const engine_switch& w : kEngineSwitches)
    if (word_prefix(word, w.word, w.shortest)) {
      int v = 0;
      const int failed = parse_on_off(w.word, false, &v);
      plc_pass_over_statement();
      if (!failed) plc_engine.*w.value = v;
      return 0;
    }
  if (word_is(word, "can_be_unpaired")) {
    if (const int v = read_switch_on_off(); v >= 0) {
      s.can_be_unpaired = v != 0;
      if (!v) emit_message("unpairNetforPlace");
    }
    return 0;
  }
  if (word_prefix(word, "cell_rows", 8)) {
    s.cell_rows = read_setting_int(1);
    return 0;
  }
  if (word_prefix(word, "histogram", 4)) {
    ensure_crossing_counts();
    plc_fit_view();
    return 0;
  }
  // Stand-in until the other placement settings are built (the cut-out
  // display, keepout cutting, the events after a placement file is read):
  // they are not handled here.
  return -2;
}
