#include "gui/toolkit/toolkit_start.h"

#include <poll.h>

#include <chrono>
#include <cstring>
#include <vector>
#include <memory>

#include "gui/toolkit/form_window.h"
#include "gui/toolkit/main_frame.h"
#include "gui/toolkit/menu_widgets.h"
#include "platform/canvas.h"
#include "runtime/config_sources.h"

namespace {

std::unique_ptr<ZORWMainFrame>& frame() {
  static auto* f = new std::unique_ptr<ZORWMainFrame>;
  return *f;
}

// The menu bar of a run without a menu file or a "menubar.cfg": the
// commands a user needs to look at a board and to leave.
constexpr const char* kMenubar = R"((menubar
  (choice (label "File") (mnemonic "F")
    (menu file_menu
      (choice (label "Write Session") (mnemonic "S") (command "write session"))
      (separator 1)
      (choice (label "Quit") (mnemonic "Q") (command "quit"))))
  (choice (label "View") (mnemonic "V")
    (menu view_menu
      (choice (label "Zoom All") (mnemonic "A") (command "zoom all"))
      (choice (label "Zoom In") (mnemonic "I") (command "zoom in"))
      (choice (label "Zoom Out") (mnemonic "O") (command "zoom out"))
      (separator 1)
      (choice (label "Repaint") (mnemonic "R") (command "repaint")))))
)";

// The forms with which "quit -c" asks first, as small as their buttons.
constexpr const char* kQuitForm = R"((form "Quit"
  (action_area (special
    (pushbutton (label "Quit") (command "quit") (default))
    (pushbutton (label "Cancel") (use_as_cancel))))
  (widgets (label "Quit the program?"))))";
constexpr const char* kSaveQuitForm = R"((form "Quit"
  (action_area (special
    (pushbutton (label "Save and Quit") (command "write session; quit") (default))
    (pushbutton (label "Quit") (command "quit"))
    (pushbutton (label "Cancel") (use_as_cancel))))
  (widgets (label "The design has changes that are not saved."))))";

void register_own_definition(const char* name, const char* text) {
  if (!builtin_definition(name)) register_builtin_definition(name, text);
}

}  // namespace

void scan_menu_switches(int* count, char** args) {
  int out = 0;
  for (int i = 0; i < *count; ++i) {
    if (std::strcmp(args[i], "-m") == 0 || std::strcmp(args[i], "-menu") == 0) {
      if (i + 1 < *count) set_menu_file_name(args[++i]);
      continue;
    }
    args[out++] = args[i];
  }
  *count = out;
  args[out] = nullptr;
}

bool init_toolkit(const std::string& title) {
  if (frame()) return true;
  std::string error;
  frame() = ZORWMainFrame::open("", title, &error);
  if (!frame()) return false;
  register_own_definition(menubar_source_name(), kMenubar);
  register_own_definition("quit", kQuitForm);
  register_own_definition("save_quit", kSaveQuitForm);
  read_menubar_source(frame()->menubar());
  frame()->relayout();
  return true;
}

void realize_main_window() {
  if (frame()) frame()->showDesign();
}

ZORWMainFrame* get_main_frame() { return frame().get(); }

void toolkit_shutdown() {
  if (!frame()) return;
  close_all_form_windows();
  frame().reset();
  platform::release_drawing_caches();
}

bool messages_pending() {
  if (!frame()) return false;
  return frame()->pending() || form_windows_pending();
}

void gui_pump_one_message() {
  while (frame()) {
    if (frame()->pumpOne(false) || pump_form_windows()) return;
    std::vector<pollfd> waiting{{frame()->connection(), POLLIN, 0}};
    for (int fd : form_window_connections()) waiting.push_back({fd, POLLIN, 0});
    ::poll(waiting.data(), waiting.size(), -1);
  }
}

void pump_all_messages() {
  while (frame() && (frame()->pumpOne(false) || pump_form_windows())) {
  }
}

void gui_flush_messages() {
  if (!frame()) return;
  using clock = std::chrono::steady_clock;
  static clock::time_point last;
  const clock::time_point now = clock::now();
  if (now - last < std::chrono::milliseconds(100)) return;
  last = now;
  frame()->flushPaints();
}

void run_main_window() {
  for (;;) gui_pump_one_message();
}
