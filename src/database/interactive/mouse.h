// The mouse behaviour of the drawing view: five callback entries (press,
// motion, release and two further events), each a kind, a handler and its
// data.  The interactive tools set it and undo restores it; the view reads
// it.
#pragma once

#include <cstdint>

struct callback_entry {
  uint32_t kind = 0;  // 0 none
  void* handler = nullptr;
  void* data = nullptr;
  bool operator==(const callback_entry&) const = default;
};
constexpr int kMouseEntries = 5;
struct mouse_behavior {
  callback_entry entries[kMouseEntries];
  bool operator==(const mouse_behavior&) const = default;
};

void gui_set_mouse_behavior(const mouse_behavior& behavior);
mouse_behavior gui_current_mouse_behavior();
