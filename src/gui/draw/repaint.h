// Repaint requests of the design view and their deferral while do files run.
#pragma once

// Performs the repaint held back while repaints were deferred.
void flush_pending_repaint();
// Stops deferring repaints for the rest of the do file.
void stop_deferring_repaints();
// Decides again whether repaints are deferred (inside do files).
void recompute_repaint_deferral();
// Requests a repaint of the design view (only counted while deferred).
void repaint_view(int kind);
