#include "gui/shell/app_state.h"

#include <cstdio>

#include "gui/toolkit/toolkit_start.h"
#include "runtime/shell_state.h"

namespace {
unsigned busy_count = 0;
app_shown_state shown_state = app_shown_state::idle;

void update_app_state() {
  // Without graphics, or before the main window, nothing shows a state.
  if (graphics_level <= 0 || !get_main_frame()) return;
  // Stand-in until the main window has its state button ("control"): the
  // state is decided and kept, not yet shown.
  shown_state = busy_count > 0 ? app_shown_state::busy : app_shown_state::idle;
}
}  // namespace

void app_begin_busy() {
  ++busy_count;
  update_app_state();
}

void app_end_busy() {
  if (busy_count == 0) {
    std::fputs("## Internal control error\n", stderr);
  } else {
    --busy_count;
  }
  update_app_state();
}

unsigned app_busy_count() { return busy_count; }
app_shown_state app_state_shown() { return shown_state; }

void reset_app_state() {
  busy_count = 0;
  shown_state = app_shown_state::idle;
}
