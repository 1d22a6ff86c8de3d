#include "database/interactive/mouse.h"

namespace {
mouse_behavior& current() {
  static mouse_behavior m;
  return m;
}
}  // namespace

void gui_set_mouse_behavior(const mouse_behavior& behavior) { current() = behavior; }
mouse_behavior gui_current_mouse_behavior() { return current(); }

mouse_behavior rubber_box_behavior(const char* drag_word, const char* release_word) {
  auto word = [](uint32_t kind, const char* w) { return callback_entry{kind, nullptr, const_cast<char*>(w)}; };
  mouse_behavior m;
  m.entries[0] = word(5, "ghost_rect_init");
  m.entries[1] = word(5, "update_coord");
  m.entries[2] = word(3, drag_word);
  m.entries[3] = word(4, release_word);
  return m;
}
