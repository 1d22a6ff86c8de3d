#include "interactive/edit/polygon_snap.h"

#include <cstdlib>
#include <limits>

alignment_aid::alignment_aid(int kind, sla_point snapped, sla_point unsnapped, int64_t tolerance)
    : kind_(kind), unsnapped_(unsnapped), best_(tolerance), current_(snapped) {
  offset_ = kind == 5 ? static_cast<int64_t>(snapped.y) - snapped.x : static_cast<int64_t>(snapped.x) + snapped.y;
}

void alignment_aid::offer(int64_t x, int64_t y) {
  if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max() ||
      y < std::numeric_limits<int32_t>::min() || y > std::numeric_limits<int32_t>::max())
    return;
  int64_t distance = 0;
  switch (kind_) {
    case 1: distance = std::llabs(y - unsnapped_.y); break;
    case 2: distance = std::llabs(x - unsnapped_.x); break;
    default: distance = 2 * std::llabs(x - unsnapped_.x); break;
  }
  if (distance >= best_) return;
  best_ = distance;
  current_ = sla_point{static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

void alignment_aid::consider(int32_t x, int32_t y, bool same_x, bool same_y, bool diagonal) {
  const int64_t cx = x, cy = y;
  const int64_t sx = current_.x, sy = current_.y;
  switch (kind_) {
    case 1:
      // The line x = sx: level with the vertex's y, or on a diagonal
      // through it.
      if (same_y) offer(sx, cy);
      if (diagonal) offer(sx, cy + (sx - cx)), offer(sx, cy - (sx - cx));
      break;
    case 2:
      if (same_x) offer(cx, sy);
      if (diagonal) offer(cx + (sy - cy), sy), offer(cx - (sy - cy), sy);
      break;
    case 5:
    case 6: {
      const bool rising = kind_ == 5;
      // The line y = x + offset (rising) or y = offset - x (falling).
      auto y_at = [&](int64_t t) { return rising ? t + offset_ : offset_ - t; };
      if (same_x) offer(cx, y_at(cx));
      if (same_y) offer(rising ? cy - offset_ : offset_ - cy, cy);
      if (diagonal) {
        // Where the other diagonal through the vertex crosses the line, when
        // that is a whole point.
        const int64_t twice = rising ? cx + cy - offset_ : offset_ - cy + cx;
        if (twice % 2 == 0) offer(twice / 2, y_at(twice / 2));
      }
      break;
    }
    default:
      break;
  }
}
