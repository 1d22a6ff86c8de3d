// A scroll bar's thumb as every bar of the toolkit places and drags it:
// the trough stands for a range, the thumb for the part of it in sight.
#pragma once

#include <cstdint>

struct scroll_track {
  // The whole range, [lo, hi), and the part in sight, [shown_lo, shown_hi).
  int64_t lo = 0, hi = 0, shown_lo = 0, shown_hi = 0;
  // The trough's length in pixels.
  int length = 0;
};

// The thumb's first pixel along the trough and its length: as long as the
// share in sight but never shorter than a grip, its travel the trough less
// its length.
void thumb_place(const scroll_track& t, int* from, int* size);

// Which side of the thumb a point along the trough is: -1 before, 0 on it,
// 1 after.
int thumb_side(const scroll_track& t, int along);

// The thumb held by the pointer: it keeps the place where it was taken
// under the pointer.
class thumb_drag {
 public:
  // A press along the trough: true, and the thumb held, when it fell on it.
  bool press(const scroll_track& t, int along);
  bool held() const { return grab_ >= 0; }
  // The first value in sight with the thumb under the pointer at along,
  // kept within the range.
  int64_t follow(const scroll_track& t, int along) const;
  void letGo() { grab_ = -1; }

 private:
  int grab_ = -1;
};
