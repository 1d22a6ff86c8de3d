/*
 * Keeps at most one strip of text lines in the main window, described by a single static state
 * that is reset as a whole when the strip is taken down. A new size in the "banner" setting hides
 * the old strip and builds another. Requests to show a file in mode 2 fill the existing lines, and
 * other requests go to the report window.
 */
#include "gui/shell/demo_banner.h"

#include <algorithm>
#include <optional>
#include <string>

#include "gui/shell/report_window.h"
#include "gui/toolkit/banner.h"
#include "gui/toolkit/control_bar.h"
#include "gui/toolkit/leaves.h"
#include "gui/toolkit/managers.h"
#include "gui/toolkit/toolkit_start.h"
#include "gui/toolkit/main_frame.h"
#include "runtime/controls.h"
#include "runtime/strings.h"
#include "runtime/variables.h"

namespace {

constexpr int kMostLines = 25;

struct demo_banner_state {
  ZORWColumn* column = nullptr;
  ZORWLabel* labels[kMostLines] = {};
  int lines = 0;
  bool flag = false, shown = false;
};

demo_banner_state& state() {
  static demo_banner_state s;
  return s;
}

}  // namespace

int demo_banner_lines() { return state().shown ? state().lines : 0; }

void create_demo_banner(int lines) {
  demo_banner_state& s = state();
  // One banner at a time: set_banner_lines clears the state first when it wants another size.
  if (s.column) return;
  ZORWColumn* column = create_banner("diz_ed_demoShell", "demo");
  if (!column) return;
  const int n = std::clamp(lines, 0, kMostLines);
  for (int i = 0; i < n; ++i) s.labels[i] = new ZORWLabel("line", column, " ");
  show_banner(column);
  s.column = column;
  s.lines = n;
  s.flag = s.shown = true;
}

void set_banner_lines() {
  if (!get_main_frame()) return;
  const int want = std::max(get_ctrl_value("banner"), 0);
  demo_banner_state& s = state();
  // The limit is applied before comparing, so a setting of 40 matches a banner of 25 lines and
  // does not rebuild it at each call.
  if (s.shown && std::min(want, kMostLines) == s.lines) return;
  if (s.column) {
    hide_banner(s.column);
    s = demo_banner_state{};
  }
  if (want > 0) create_demo_banner(want);
}

void show_banner_text(const char* path) {
  demo_banner_state& s = state();
  if (!s.shown || !s.column) return;
  const std::optional<std::string> text = read_whole_file(path);
  if (!text) return;
  size_t at = 0;
  for (int i = 0; i < s.lines; ++i) {
    std::string line;
    if (at < text->size()) {
      // Without a further newline find gives npos, and min turns that into the end of the text.
      // For "a\r\nb" the lines are "a" and "b"; then at is 5, past the size of 4, and the
      // remaining labels become blank.
      const size_t end = std::min(text->find('\n', at), text->size());
      line = text->substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      at = end + 1;
    }
    s.labels[i]->setValue(line.empty() ? " " : line.c_str());
  }
  // A user's setexpr makes the plain entry, the program's own setting the
  // "@" one: either names the banner.
  char* title = gui_get_variable_string("banner_title", 0);
  if (!title) title = gui_get_variable_string("banner_title", 1);
  if (title) {
    if (ZORWControlBar* bar = banner_bar()) bar->setCaption(title);
    // The string belongs to this function, so it is freed even when there is no bar to take it.
    free_string(title);
  }
  if (ZORWMainFrame* frame = get_main_frame()) frame->relayout();
}

void gui_display::gui_show_file(const char* path, const char* header, const char* title, int mode) {
  if (mode == 2 && state().shown) {
    show_banner_text(path);
    return;
  }
  report_window(path, header, title, true);
}
