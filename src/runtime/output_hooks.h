// While the program shows its output window, console output goes there; the
// window belongs to the toolkit floors above, which fill in these hooks.
#pragma once

struct output_hook_table {
  bool (*output_window_exists)() = nullptr;
  void (*output_window_append)(const char* text) = nullptr;
};
inline output_hook_table output_hooks;

// The writer's calls, under the names of the window's functions; no window
// while unset.
namespace console {
inline bool output_window_exists() { return output_hooks.output_window_exists && output_hooks.output_window_exists(); }
inline void output_window_append(const char* text) {
  if (output_hooks.output_window_append) output_hooks.output_window_append(text);
}
}  // namespace console
