#include "gui/toolkit/scroll_thumb.h"

#include <algorithm>

namespace {
constexpr int kGrip = 8;
}

void thumb_place(const scroll_track& t, int* from, int* size) {
  const int64_t range = std::max<int64_t>(t.hi - t.lo, 1);
  const int64_t shown = std::clamp<int64_t>(t.shown_hi - t.shown_lo, 0, range);
  const int length = std::max(t.length, 0);
  *size = std::min(static_cast<int>(std::max<int64_t>(length * shown / range, kGrip)), length);
  // Integer arithmetic, so that a thumb stands on the same pixel in every
  // picture of the same view.
  const int64_t travel = length - *size, rest = std::max<int64_t>(range - shown, 1);
  *from = static_cast<int>(std::clamp<int64_t>(travel * (t.shown_lo - t.lo) / rest, 0, travel));
}

int thumb_side(const scroll_track& t, int along) {
  int from = 0, size = 0;
  thumb_place(t, &from, &size);
  return along < from ? -1 : along >= from + size ? 1 : 0;
}

bool thumb_drag::press(const scroll_track& t, int along) {
  int from = 0, size = 0;
  thumb_place(t, &from, &size);
  grab_ = along >= from && along < from + size ? along - from : -1;
  return held();
}

int64_t thumb_drag::follow(const scroll_track& t, int along) const {
  int from = 0, size = 0;
  thumb_place(t, &from, &size);
  const int64_t shown = std::max<int64_t>(t.shown_hi - t.shown_lo, 0);
  const int64_t last = std::max(t.hi - shown, t.lo);
  const int travel = t.length - size;
  if (travel <= 0) return t.lo;
  const int64_t at = std::clamp<int64_t>(along - std::max(grab_, 0), 0, travel);
  // A thumb not moved leaves the view where it was: a pixel stands for
  // more than one value on a long range.
  if (at == from) return std::clamp(t.shown_lo, t.lo, last);
  return std::clamp(t.lo + (at * (last - t.lo) + travel / 2) / travel, t.lo, last);
}
