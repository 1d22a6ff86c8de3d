#include "gui/shell/canvas_events.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "gui/shell/placement_pick.h"
#include "runtime/messages.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "selection/user_mode.h"

namespace {

constexpr int kLastMode = 110;

int last_mode_shown = -1;
int cursor_shown = -1;
int32_t bump_dx = 0, bump_dy = 0;

bool button_down = false;
int32_t press_x = 0, press_y = 0;
int32_t last_x = 0, last_y = 0;

const char* command_of(const callback_entry& h) { return static_cast<const char*>(h.data); }

void call_stroke(const callback_entry& h, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const canvas_event& e) {
  const char* command = command_of(h);
  switch (h.kind) {
    case 1:
      if (h.handler) reinterpret_cast<stroke_fn>(h.handler)(x0, y0, x1, y1);
      break;
    case 2:
      if (h.handler) reinterpret_cast<stroke_event_fn>(h.handler)(x0, y0, x1, y1, e);
      break;
    case 3:
      if (command) do_command_4(command, x0, y0, x1, y1, nullptr);
      break;
    case 4:
      if (command) do_command_box(command, x0, y0, x1, y1, nullptr);
      break;
    case 5:
    case 6:
      if (command) do_command_4(command, x0, y0, x1, y1, reinterpret_cast<action4_fn>(h.handler));
      break;
    case kStrokeWithModifiers:
      if (h.handler) reinterpret_cast<stroke_modifiers_fn>(h.handler)(x0, y0, x1, y1, e.modifiers);
      break;
    default:
      break;
  }
}

// The point kinds that take the point twice are the stroke kinds of a
// stroke that goes nowhere.
constexpr uint32_t kPointAsStroke[] = {0, 0, 0, 1, 2, 0, 3, 0, 0, 5, 5};

void call_point(const callback_entry& h, int32_t x, int32_t y, const canvas_event& e) {
  if (h.kind < std::size(kPointAsStroke) && kPointAsStroke[h.kind] != 0) {
    callback_entry as_stroke = h;
    as_stroke.kind = kPointAsStroke[h.kind];
    call_stroke(as_stroke, x, y, x, y, e);
    return;
  }
  const char* command = command_of(h);
  switch (h.kind) {
    case 1:
      if (h.handler) reinterpret_cast<point_fn>(h.handler)(x, y);
      break;
    case 2:
      if (h.handler) reinterpret_cast<point_event_fn>(h.handler)(x, y, e);
      break;
    case 5:
      if (command) do_command_2(command, x, y, nullptr);
      break;
    case 7:
    case 8:
      if (command) do_command_2(command, x, y, reinterpret_cast<action2_fn>(h.handler));
      break;
    case kPointWithModifiers:
      if (h.handler) reinterpret_cast<point_modifiers_fn>(h.handler)(x, y, e.modifiers);
      break;
    default:
      break;
  }
}

}  // namespace

callback_entry function_entry(uint32_t kind, void* function) { return callback_entry{kind, function, nullptr}; }

callback_entry command_entry(uint32_t kind, const char* command) {
  return callback_entry{kind, nullptr, const_cast<char*>(command)};
}

void gui_get_mouse_behavior(mouse_behavior* out) { *out = gui_current_mouse_behavior(); }

void reset_mouse_behavior() {
  gui_set_mouse_behavior(mouse_behavior{});
  button_down = false;
  press_x = press_y = last_x = last_y = 0;
}

void gui_canvas_event(int type, int32_t x, int32_t y, int button, uint32_t time, unsigned modifiers, int clicks) {
  canvas_event e;
  e.type = type, e.x = x, e.y = y, e.button = button, e.time = time, e.modifiers = modifiers & 7u;
  e.clicks = clicks, e.pixel = true;
  const int mode = user_mode();
  if (mode > kLastMode) return;
  // The placement pick modes read the events themselves.
  constexpr int kFirstPickMode = 55, kLastPickMode = 74, kHighlightComponentNets = 61;
  if (mode >= kFirstPickMode && mode <= kLastPickMode && mode != kHighlightComponentNets) {
    plc_pick_dispatch(e);
    return;
  }
  gui_event_handler(e);
}

void dispatch_canvas_event(int type, int32_t px, int32_t py, int button, uint32_t time, unsigned modifiers, int) {
  gui_canvas_event(type, px, py, button, time, modifiers, type == canvas_event::press ? 1 : 0);
}

void replay_canvas_event(int type, int32_t x, int32_t y, int button, unsigned modifiers, int key) {
  int px = x, py = y;
  if (view_scale() > 0) world_to_pixel(x, y, &px, &py);
  dispatch_canvas_event(type, px, py, button, 0, modifiers, key);
}

void gui_event_handler(canvas_event e) {
  const mouse_behavior installed = gui_current_mouse_behavior();
  const callback_entry* entry = installed.entries;
  if (e.pixel) {
    int32_t wx = 0, wy = 0;
    pixel_to_world(e.x, e.y, &wx, &wy);
    e.x = wx, e.y = wy, e.pixel = false;
  }
  switch (e.type) {
    case canvas_event::press:
      if (button_down && trace_output_on) std::fprintf(stderr, "## gui_event_handler saw BUTTONPRESS while mouse down\n");
      press_x = e.x, press_y = e.y;
      button_down = true;
      call_point(entry[kPressEntry], e.x, e.y, e);
      break;
    case canvas_event::release:
      if (!button_down) {
        if (trace_output_on) std::fprintf(stderr, "## gui_event_handler saw BUTTONRELEASE while mouse up\n");
        break;
      }
      button_down = false;
      call_stroke(entry[kReleaseEntry], press_x, press_y, e.x, e.y, e);
      break;
    case canvas_event::motion:
      last_x = e.x, last_y = e.y;
      if (button_down && entry[kDragEntry].kind != 0) call_stroke(entry[kDragEntry], press_x, press_y, e.x, e.y, e);
      else call_point(entry[kMotionEntry], e.x, e.y, e);
      break;
    default:
      break;
  }
}

void gui_space_action(const canvas_event& e) {
  int32_t x = e.x, y = e.y;
  if (e.pixel) pixel_to_world(e.x, e.y, &x, &y);
  const callback_entry space = gui_current_mouse_behavior().entries[kSpaceEntry];
  // The tools install their behaviour in the database's record, below the
  // window: an empty space entry there is the default space function.
  if (space.kind == 0) {
    if (trace_output_on) std::fprintf(stderr, "## Hmm... why didn't we call default_space_function() ?\n");
    default_space_function(x, y);
    return;
  }
  call_point(space, x, y, e);
}

int default_space_function(int32_t, int32_t) { return run_command("edit_rotate_layer_up"); }

void gui_simulate_click(int32_t x, int32_t y) {
  const mouse_behavior installed = gui_current_mouse_behavior();
  canvas_event e;
  e.x = x, e.y = y;
  call_point(installed.entries[kPressEntry], x, y, e);
  call_stroke(installed.entries[kReleaseEntry], x, y, x, y, e);
  last_x = x, last_y = y;
}

void gui_simulate_motion(int32_t x, int32_t y) {
  last_x = x, last_y = y;
  canvas_event e;
  e.x = x, e.y = y;
  call_point(gui_current_mouse_behavior().entries[kMotionEntry], x, y, e);
}

void gui_last_pointer(int32_t* x, int32_t* y) { *x = last_x, *y = last_y; }

void gui_set_cursor_bump(int32_t dx, int32_t dy) { bump_dx = dx, bump_dy = dy; }
void gui_cursor_up() { gui_simulate_motion(last_x, last_y + bump_dy); }
void gui_cursor_down() { gui_simulate_motion(last_x, last_y - bump_dy); }
void gui_cursor_right() { gui_simulate_motion(last_x + bump_dx, last_y); }
void gui_cursor_left() { gui_simulate_motion(last_x - bump_dx, last_y); }

void gui_set_cursor(int index) {
  if (index == cursor_shown || graphics_level <= 0) return;
  // Stand-in until the toolkit draws cursors of its own: the drawing
  // window keeps the display's arrow, and the index is only remembered.
  cursor_shown = index;
}

void gui_update_mode_name() {
  const int mode = user_mode();
  if (mode == last_mode_shown) return;
  const std::string name = user_mode_name(mode);
  const bool deleting = mode >= 17 && mode <= 28;
  if (graphics_level > 0) gui_set_cursor(deleting ? 1 : 0);
  gui_set_variable("tool_mode", name.rfind("select", 0) == 0 ? "select" : name.c_str(), nullptr, 2);
  const std::string key = name + "ModeName";
  char* shown = message_text_if_defined(key.c_str());
  gui_set_variable("gui_mode", shown ? shown : name.c_str(), nullptr, 2);
  delete[] shown;
  last_mode_shown = mode;
}

void gui_reset_mode() {
  set_user_mode_directly(0);
  gui_update_mode_name();
}
