#include "gui/toolkit/toolkit_start.h"

#include <cstring>
#include <memory>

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
  if (!builtin_definition(menubar_source_name())) register_builtin_definition(menubar_source_name(), kMenubar);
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
  frame().reset();
  platform::release_drawing_caches();
}

bool messages_pending() { return frame() && frame()->pending(); }

void gui_pump_one_message() {
  if (frame()) frame()->pumpOne(true);
}

void pump_all_messages() {
  while (frame() && frame()->pumpOne(false)) {
  }
}

void run_main_window() {
  for (;;) gui_pump_one_message();
}
