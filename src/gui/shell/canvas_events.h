// Canvas events and mouse behaviours: every mouse gesture over the design
// view ends as a call of a handler that the current editing mode
// installed, and usually as a journalled command.  The canvas turns the
// window's mouse messages into events; the dispatcher converts pixels to
// design units, keeps the button state and calls the installed behaviour.
#pragma once

#include <cstdint>

#include "database/interactive/mouse.h"

struct canvas_event {
  enum kind_t { other = -1, press = 1, release = 2, expose = 3, motion = 4, key_press = 5, key_release = 6 };
  int type = other;
  // Canvas pixels until the dispatcher converts them (pixel set), then
  // design units.
  int32_t x = 0, y = 0;
  int button = 0;  // 1 left, 2 middle, 3 right
  uint32_t time = 0;
  unsigned modifiers = 0;  // 1 shift, 2 control, 4 alt
  int clicks = 0;          // 1 for a select press, 2 for a double one
  bool pixel = false;
};

// The installed behaviour is the one record of the database's interactive
// state (which the editing tools set and undo gives back): five entries,
// press and motion (point entries, called with one point), drag and
// release (stroke entries, called with the press point and the current
// one) and space (a point entry).  An entry's kind says how its handler is
// called, or that its data names an interactive action run as a command
// line with the coordinates.
enum mouse_entry { kPressEntry = 0, kMotionEntry = 1, kDragEntry = 2, kReleaseEntry = 3, kSpaceEntry = 4 };
using point_fn = int (*)(int32_t x, int32_t y);
using point_event_fn = int (*)(int32_t x, int32_t y, const canvas_event& e);
using stroke_fn = int (*)(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
using stroke_event_fn = int (*)(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const canvas_event& e);
// An entry calling a function, and one running an action by name.
callback_entry function_entry(uint32_t kind, void* function);
callback_entry command_entry(uint32_t kind, const char* command);
void gui_get_mouse_behavior(mouse_behavior* out);
// Back to the behaviour of a start (tests).
void reset_mouse_behavior();

// The canvas's entry: dropped for a mode past the last, else dispatched.
void gui_canvas_event(int type, int32_t x, int32_t y, int button, uint32_t time, unsigned modifiers, int clicks);
// A device event in canvas pixels handed on as if the user had made it: a
// press comes as the canvas's select action gives it (one click).  The key
// code travels with key events, which the dispatcher passes over.
void dispatch_canvas_event(int type, int32_t px, int32_t py, int button, uint32_t time, unsigned modifiers, int key);
// The same at a design point, which becomes the view's pixel first (a view
// without a canvas takes design points for its pixels).
void replay_canvas_event(int type, int32_t x, int32_t y, int button, unsigned modifiers, int key);
void gui_event_handler(canvas_event e);
// The space key over the drawing window (or into an empty command line).
void gui_space_action(const canvas_event& e);
int default_space_function(int32_t x, int32_t y);

// Pointer driving by commands.
void gui_simulate_click(int32_t x, int32_t y);
void gui_simulate_motion(int32_t x, int32_t y);
void gui_last_pointer(int32_t* x, int32_t* y);
// The step of the cursor commands, and the moves by it from the last
// pointer point (design y grows upwards).
void gui_set_cursor_bump(int32_t dx, int32_t dy);
void gui_cursor_up();
void gui_cursor_down();
void gui_cursor_right();
void gui_cursor_left();

// The interactive mode's name ("UNKNOWN" past the last) is shown in the GUI
// variables "tool_mode" (every selecting mode as "select") and "gui_mode"
// (the catalogue's text for it when it has one); the canvas's cursor is
// the delete cursor in the deleting modes.
void gui_update_mode_name();
void gui_reset_mode();
void gui_set_cursor(int index);
