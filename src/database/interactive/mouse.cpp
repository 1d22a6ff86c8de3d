#include "database/interactive/mouse.h"

namespace {
mouse_behavior& current() {
  static mouse_behavior m;
  return m;
}
}  // namespace

void gui_set_mouse_behavior(const mouse_behavior& behavior) { current() = behavior; }
mouse_behavior gui_current_mouse_behavior() { return current(); }
