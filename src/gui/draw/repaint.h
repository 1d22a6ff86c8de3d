// Repaint requests of the design view and their deferral while do files run.
#pragma once

// repaint_view, which the lower floors call too, is in the display hooks.
#include "runtime/display_hooks.h"

// Performs the repaint held back while repaints were deferred.
void flush_pending_repaint();
// Stops deferring repaints for the rest of the do file.
void stop_deferring_repaints();
// Decides again whether repaints are deferred (inside do files).
void recompute_repaint_deferral();
bool repaints_deferred();

// The view's own answers to the display hooks (install_display_hooks).
namespace gui_display {
// Requests a repaint of the design view (only counted while deferred).
void repaint_view(int kind);
}  // namespace gui_display
