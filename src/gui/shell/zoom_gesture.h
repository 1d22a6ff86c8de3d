// The middle button of the design view zooms and pans in any mode: a click
// zooms in at the pointer, a short stroke up means zoom previous, up and
// aslant the stroke's box, down zoom out, left to right zoom all; holding
// the button still zooms on towards the pointer, and a drag with control
// and shift held pans.  Every gesture ends as a zoom command line, so that
// the journal replays it exactly.
#pragma once

#include "gui/shell/canvas_events.h"

// What a gesture reads while the button is held.
struct gesture_source {
  virtual ~gesture_source() = default;
  // The next pointer motion or button release over the canvas, in canvas
  // pixels, waiting at most the time (-1: as long as it takes); false when
  // none came.
  virtual bool next(canvas_event* e, int timeout_ms) = 0;
  // Shows what has been drawn on the canvas.
  virtual void show() = 0;
};

enum class stroke_kind { click, previous, box, zoom_out, all, backwards };
// What a stroke in canvas pixels means.
stroke_kind classify_stroke(int x0, int y0, int x1, int y1);
// The factor a downward stroke zooms out by on a canvas of the size, and
// the stroke's end moved to keep the canvas's aspect.
double zoom_out_factor(int x0, int y0, int* x1, int* y1, int width, int height);
// Draws the stroke's feedback (perform false) or carries it out.
void zoom_stroke(int x0, int y0, int x1, int y1, bool perform);

// The gesture of a middle-button press; returns on its release.  The hold
// time (seconds) is how long a still button waits before zooming on.
void zoom_gesture(const canvas_event& press, double hold, gesture_source& source);
void pan_gesture(const canvas_event& press, gesture_source& source);
