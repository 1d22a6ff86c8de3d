// Switch words of the placement command table that keep one setting each:
// "rebuild_power_nets on|off" (whether placing a component rebuilds its
// power nets too), "secondary_connection on|off" (the engine's switch), and
// "size_zoom", which prints the view's window in the form a do file can
// zoom back to.  The two switches take a word that is neither on nor off
// as leaving the setting as it was, and succeed whatever the word was.
// The placement settings that other commands hand over are read here too.
#include <cstdint>
#include <string>

#include "database/keywords.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "place/engine/place_engine_state.h"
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

int plc_placement_setting(const char* word) {
  if (word_prefix(word, "align_base", 7)) return read_align_base();
  if (word_prefix(word, "align_priority", 7)) return read_align_priority();
  // Stand-in until the other placement settings are built: the words and
  // events that reach here (read_placement after a placement file) change
  // nothing.
  return 0;
}
