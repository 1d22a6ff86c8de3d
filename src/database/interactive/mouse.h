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

// Entry kinds whose handler is told the modifier keys held (1 shift,
// 2 control, 4 alt) with the points: a stroke (press point and current
// point) and a point.
constexpr uint32_t kStrokeWithModifiers = 11;
constexpr uint32_t kPointWithModifiers = 12;
using stroke_modifiers_fn = int (*)(int32_t x0, int32_t y0, int32_t x1, int32_t y1, unsigned modifiers);
using point_modifiers_fn = int (*)(int32_t x, int32_t y, unsigned modifiers);

void gui_set_mouse_behavior(const mouse_behavior& behavior);
mouse_behavior gui_current_mouse_behavior();

// The rubber-band box the box modes share: the press starts the band at
// its point, motion with the button up shows the pointer's coordinates, the
// drag runs drag_word with the press point and the moving corner, and the
// release runs release_word as a box command (a click, or a drag of less
// than five pixels, gives the point twice), so that the journal holds it.
// The words are kept, not copied.
mouse_behavior rubber_box_behavior(const char* drag_word, const char* release_word);
