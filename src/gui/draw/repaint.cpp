#include "gui/draw/repaint.h"

#include "gui/draw/view_redraw.h"
#include "rules/program_settings.h"
#include "runtime/shell_state.h"

// While a do file runs with pending repaint on, requests are only counted
// and the view is painted once when the file is done.
namespace {
int pending_repaints = 0;
bool deferring = false;
}  // namespace

void flush_pending_repaint() {
  if (pending_repaints == 0) return;
  pending_repaints = 0;
  redraw_view();
}
void stop_deferring_repaints() { deferring = false; }
bool repaints_deferred() { return deferring; }
void recompute_repaint_deferral() { deferring = do_file_depth > 0 && settings.dofile_pending_repaint != 0; }
void gui_display::repaint_view(int) {
  if (deferring) {
    ++pending_repaints;
    return;
  }
  redraw_view();
}
