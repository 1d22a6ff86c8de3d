#include "gui/shell/demo_banner.h"

#include <algorithm>

#include "gui/toolkit/banner.h"
#include "gui/toolkit/leaves.h"
#include "gui/toolkit/managers.h"
#include "gui/toolkit/toolkit_start.h"
#include "runtime/controls.h"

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
  if (s.shown && std::min(want, kMostLines) == s.lines) return;
  if (s.column) {
    hide_banner(s.column);
    s = demo_banner_state{};
  }
  if (want > 0) create_demo_banner(want);
}
