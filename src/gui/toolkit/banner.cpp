/*
 * Keeps the single banner bar and its column in one static record. Creating hands a new bar to the
 * main frame, showing sizes and docks it once, and hiding removes it; show and hide act only for
 * the column on record.
 */
#include "gui/toolkit/banner.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "gui/toolkit/control_bar.h"
#include "gui/toolkit/main_frame.h"
#include "gui/toolkit/managers.h"
#include "gui/toolkit/toolkit_start.h"

namespace {

struct banner_state {
  ZORWControlBar* bar = nullptr;
  ZORWColumn* column = nullptr;
  bool shown = false;
};

banner_state& banner() {
  static banner_state state;
  return state;
}

}  // namespace

ZORWControlBar* banner_bar() { return banner().bar; }

ZORWColumn* create_banner(const char* name, const char* caption) {
  ZORWMainFrame* frame = get_main_frame();
  if (!frame) return nullptr;
  if (banner().bar) hide_banner(banner().column);
  auto bar = std::make_unique<ZORWControlBar>("ZORBanner", caption, false);
  // Must come before the move below, which leaves bar empty.
  auto* column = new ZORWColumn(name, bar.get());
  banner().bar = frame->adoptControlBar(std::move(bar));
  banner().column = column;
  banner().shown = false;
  return column;
}

void show_banner(ZORWColumn* column) {
  banner_state& b = banner();
  ZORWMainFrame* frame = get_main_frame();
  if (!b.bar || b.shown || !frame || !column || column != b.column) {
    std::fprintf(stderr, "Internal synchronization problem with banner window\n");
    return;
  }
  b.shown = true;
  b.bar->computePreferredSize(1);
  // A client width of 90 gives 30; below 18 the floor of 6 applies.
  b.bar->dock.docked_width = std::max(frame->clientWidth() / 3, 6);
  frame->dockControlBar(b.bar, 21);
}

void hide_banner(ZORWColumn* column) {
  banner_state& b = banner();
  if (!b.bar || column != b.column) return;
  ZORWControlBar* bar = b.bar;
  // Cleared before the removal, so banner_bar() no longer returns a bar that is going away.
  b = banner_state{};
  if (ZORWMainFrame* frame = get_main_frame()) frame->removeControlBar(bar);
}
