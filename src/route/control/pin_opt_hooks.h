// The two steps of pin optimisation run as router command kinds, so that
// the user can pause them and they are journalled like the other passes;
// the IC tools fill the table in at start-up.
#pragma once

struct pin_opt_phase_hook_table {
  void (*preprocess)() = nullptr;
  void (*assign)() = nullptr;
};
inline pin_opt_phase_hook_table pin_opt_phase_hooks;
