// The command runner sits below the undo history, which brackets each
// command it runs, the command history window, which lists what was typed,
// the shell's rule recorder, and the view and wire grid to which the
// interactive commands snap their points; it reaches them through these
// hooks, which those floors fill in at start.  Unset, each does nothing.
#pragma once

#include <cstdint>
#include <string>

struct command_hook_table {
  void (*begin_nested_command)() = nullptr;
  void (*end_nested_command)() = nullptr;
  void (*start_command_undo_state)() = nullptr;
  void (*end_command_undo_state)() = nullptr;
  void (*report_undo_stack_usage)() = nullptr;
  void (*note_command_in_history)(bool not_rule, const char* text) = nullptr;
  int (*rule_compilation_state)() = nullptr;
  bool (*snap_point_to_layer_pitch)(int32_t* x, int32_t* y, int32_t width, int layer, int mode) = nullptr;
  double (*view_units_per_pixel)() = nullptr;
  // The did file the shell keeps open (recording or suspended): its path,
  // false when there is none.
  bool (*did_file_open)(std::string* path) = nullptr;
  // The shadow ratio the shell's shadow_ratio command set (0.01 to 0.99),
  // -1 while it was never set.
  double (*shadow_ratio)() = nullptr;
};
inline command_hook_table command_hooks;

// The runner's calls, under the names of the functions they reach.
namespace runner {
inline void begin_nested_command() {
  if (command_hooks.begin_nested_command) command_hooks.begin_nested_command();
}
inline void end_nested_command() {
  if (command_hooks.end_nested_command) command_hooks.end_nested_command();
}
inline void start_command_undo_state() {
  if (command_hooks.start_command_undo_state) command_hooks.start_command_undo_state();
}
inline void end_command_undo_state() {
  if (command_hooks.end_command_undo_state) command_hooks.end_command_undo_state();
}
inline void report_undo_stack_usage() {
  if (command_hooks.report_undo_stack_usage) command_hooks.report_undo_stack_usage();
}
inline void note_command_in_history(bool not_rule, const char* text) {
  if (command_hooks.note_command_in_history) command_hooks.note_command_in_history(not_rule, text);
}
inline int rule_compilation_state() {
  return command_hooks.rule_compilation_state ? command_hooks.rule_compilation_state() : 0;
}
inline bool snap_point_to_layer_pitch(int32_t* x, int32_t* y, int32_t width, int layer, int mode) {
  return command_hooks.snap_point_to_layer_pitch && command_hooks.snap_point_to_layer_pitch(x, y, width, layer, mode);
}
inline double view_units_per_pixel() {
  return command_hooks.view_units_per_pixel ? command_hooks.view_units_per_pixel() : 1.0;
}
inline bool did_file_open(std::string* path) { return command_hooks.did_file_open && command_hooks.did_file_open(path); }
inline double shadow_ratio() { return command_hooks.shadow_ratio ? command_hooks.shadow_ratio() : -1.0; }
}  // namespace runner
