#include "gui/draw/repaint.h"

#include "runtime/shell_state.h"

// Without a view there is nothing to paint; requests are only counted so
// that a later view can tell whether one is pending.
namespace {
int pending_repaints = 0;
bool deferring = false;
}  // namespace

void flush_pending_repaint() { pending_repaints = 0; }
void stop_deferring_repaints() { deferring = false; }
void recompute_repaint_deferral() { deferring = do_file_depth > 0 && graphics_level > 0; }
void gui_display::repaint_view(int) { ++pending_repaints; }
