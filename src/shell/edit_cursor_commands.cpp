// "edit_click", "edit_cursor_absolute", the four cursor-key words and
// "edit_set_cursor_bump": the keyboard and a do file drive the installed
// mouse behaviour with them, so that a mode's clicks run without a mouse.
// None of them is journalled: the command lines the behaviour runs are.
#include "gui/shell/canvas_events.h"
#include "interactive/edit/irt_commands.h"
#include "runtime/token_reader.h"

namespace {

// Whether another word follows on the line (it is left to be read).
bool more_words() {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return false;
  unread_token();
  return true;
}

// [x y]: a press and at once a release at the point, or at the last cursor
// point when no point is given.
int edit_click_command(const char*) {
  int32_t x = 0, y = 0;
  if (more_words()) {
    int rx = 0, ry = 0;
    if (read_dimension(&rx) != 0 || read_dimension(&ry) != 0) return 1;
    x = rx, y = ry;
  } else {
    gui_last_pointer(&x, &y);
  }
  gui_simulate_click(x, y);
  return 0;
}

int edit_cursor_absolute_command(const char*) {
  int x = 0, y = 0;
  if (read_dimension(&x) != 0 || read_dimension(&y) != 0) return 1;
  gui_simulate_motion(x, y);
  return 0;
}

int edit_cursor_up_command(const char*) {
  gui_cursor_up();
  return 0;
}
int edit_cursor_down_command(const char*) {
  gui_cursor_down();
  return 0;
}
int edit_cursor_right_command(const char*) {
  gui_cursor_right();
  return 0;
}
int edit_cursor_left_command(const char*) {
  gui_cursor_left();
  return 0;
}

// dx [dy]: dy missing is dx.
int edit_set_cursor_bump_command(const char*) {
  int dx = 0;
  if (read_dimension(&dx) != 0) return 1;
  int dy = dx;
  if (more_words() && read_dimension(&dy) != 0) return 1;
  gui_set_cursor_bump(dx, dy);
  return 0;
}

}  // namespace

void install_edit_cursor_commands() {
  irt_set_handler("edit_click", edit_click_command);
  irt_set_handler("edit_cursor_absolute", edit_cursor_absolute_command);
  irt_set_handler("edit_cursor_up", edit_cursor_up_command);
  irt_set_handler("edit_cursor_down", edit_cursor_down_command);
  irt_set_handler("edit_cursor_right", edit_cursor_right_command);
  irt_set_handler("edit_cursor_left", edit_cursor_left_command);
  irt_set_handler("edit_set_cursor_bump", edit_set_cursor_bump_command);
}
