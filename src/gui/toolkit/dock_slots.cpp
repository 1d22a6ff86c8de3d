#include "gui/toolkit/dock_slots.h"

#include <algorithm>

namespace dock {

namespace {
constexpr int kFirstSlot = 59424;  // the top side's slot 0
constexpr int kSlotsPerSide = 8;
// Slot ids run top, bottom, left, right.
constexpr int kGroupOfSide[4] = {2, 0, 3, 1};
constexpr int kSideOfGroup[4] = {top, bottom, left, right};
}  // namespace

int32_t alignment_of(int side_code) {
  switch (side_code) {
    case left: return 0x1000;
    case right: return 0x4000;
    case bottom: return 0x8000;
    default: return 0x2000;
  }
}

int side_of_alignment(int32_t alignment) {
  switch (alignment) {
    case 0x1000: return left;
    case 0x2000: return top;
    case 0x4000: return right;
    case 0x8000: return bottom;
    default: return -1;
  }
}

int first_slot_id(int side_code) { return kFirstSlot + kSlotsPerSide * kGroupOfSide[side_code & 3]; }

int side_of_slot(int id) {
  if (id < kFirstSlot || id >= kFirstSlot + 4 * kSlotsPerSide) return -1;
  return kSideOfGroup[(id - kFirstSlot) / kSlotsPerSide];
}

bar* site::holder(int id) const {
  for (bar* b : bars_)
    if (b->in_frame && b->id == id) return b;
  return nullptr;
}

bool site::dock_on_side(bar* b, int s) {
  if (b->in_frame && side_of_slot(b->id) == s) return false;
  int slot = 0;
  for (int k = kSlotsPerSide - 1; k >= 0; --k)
    if (masks_[s] & (1u << k)) {
      slot = k + 1;
      break;
    }
  if (slot >= kSlotsPerSide) return false;
  masks_[s] = static_cast<uint8_t>(masks_[s] | (1u << slot));
  place_at_slot(b, first_slot_id(s) + slot);
  return true;
}

bool site::dock_at_slot(bar* b, int id) {
  const int s = side_of_slot(id);
  if (s < 0) return false;
  const int old = b->in_frame ? side_of_slot(b->id) : -1;
  const int first = first_slot_id(s), bit = id - first;
  int freed = bit;
  if (bar* there = holder(id); there && there != b) {
    freed = bit;
    while (freed < kSlotsPerSide && (masks_[s] & (1u << freed))) ++freed;
    if (freed >= kSlotsPerSide) return false;
    // From the last before the free slot down: each moves one further in.
    for (int k = freed - 1; k >= bit; --k)
      if (bar* moving = holder(first + k)) moving->id += 1;
  }
  place_at_slot(b, id);
  for (int k = bit; k <= freed; ++k) masks_[s] = static_cast<uint8_t>(masks_[s] | (1u << k));
  if (old >= 0) compact_side(old);
  return true;
}

void site::place_at_slot(bar* b, int id) {
  if (!b->in_frame) {
    b->in_frame = true;
    if (std::find(bars_.begin(), bars_.end(), b) == bars_.end()) bars_.push_back(b);
  }
  b->id = id;
  const int s = side_of_slot(id);
  // The bar goes after the side's bar of the slot below, or before the
  // side's first bar; the first of a side goes after the last bar of the
  // sides before it in slot order (top, bottom, left, right), a bottom bar
  // with none before it first of all, next to the status bar and the
  // command line, which are laid out before any bar; the first top bar
  // goes before every other, wherever it docks from.  So the list stays in
  // slot order side by side.
  bar* after = nullptr;
  bar* before = nullptr;
  bool to_front = false;
  int edge = 0;
  if (s >= 0) {
    for (int k = id - 1; k >= first_slot_id(s) && !after; --k)
      if (bar* found = holder(k); found && found != b) after = found;
    // A side that holds bars takes the bar before its first one (where the
    // side's dock bar stands in the frame's order).
    if (!after)
      for (bar* other : bars_)
        if (other != b && other->in_frame && side_of_slot(other->id) == s) {
          before = other;
          break;
        }
    if (after || before) {
      edge = 1;
    } else {
      edge = s == top || s == bottom ? 1 : -1;
      if (s != top) {
        for (int k = first_slot_id(s) - 1; k >= kFirstSlot && !after; --k)
          if (bar* found = holder(k); found && found != b) after = found;
        if (after && edge < 0) edge = 0;
        if (!after && s == bottom) to_front = true;
      } else {
        // The top's dock bar stands first of all the bars.
        to_front = true;
      }
    }
  }
  if (after || before || to_front) {
    bars_.erase(std::find(bars_.begin(), bars_.end(), b));
    auto at = to_front ? bars_.begin()
              : before ? std::find(bars_.begin(), bars_.end(), before)
                       : std::find(bars_.begin(), bars_.end(), after) + 1;
    bars_.insert(at, b);
  }
  set_dock_side(b, s, edge);
}

void site::compact_side(int s) {
  const int first = first_slot_id(s);
  std::vector<bar*> in_order;
  for (int k = 0; k < kSlotsPerSide; ++k)
    if (masks_[s] & (1u << k))
      if (bar* b = holder(first + k)) in_order.push_back(b);
  for (size_t i = 0; i < in_order.size(); ++i) in_order[i]->id = first + static_cast<int>(i);
  rebuild_slot_mask(s);
}

void site::rebuild_slot_mask(int s) {
  masks_[s] = 0;
  const int first = first_slot_id(s);
  for (int k = 0; k < kSlotsPerSide; ++k)
    if (holder(first + k)) masks_[s] = static_cast<uint8_t>(masks_[s] | (1u << k));
}

void site::take_out(bar* b) {
  b->in_frame = false;
  bars_.erase(std::remove(bars_.begin(), bars_.end(), b), bars_.end());
}

void site::set_dock_side(bar* b, int side_or_alignment, int edge) {
  int s = side_or_alignment;
  if (s == -1) s = side_of_alignment(b->alignment);
  else if (s >= 0x1000) s = side_of_alignment(s);
  if (s < 0 || s > 3) s = top;
  const int32_t flag = alignment_of(s);
  int e = edge == 0 ? 0 : 2;
  if (edge < 0) {
    e = 0;
    if (s == top) e = 2;
    for (bar* other : bars_) {
      if (other == b) break;
      if (other->alignment == flag) e = 2;
    }
  }
  switch (s) {
    case left:
      b->margin_top = 11, b->margin_bottom = 5, b->margin_left = e + 3, b->margin_right = b->resizable ? 10 : 3;
      break;
    case right:
      b->margin_top = 11, b->margin_bottom = 5, b->margin_left = b->resizable ? 10 : 3, b->margin_right = e + 3;
      break;
    case bottom:
      b->margin_top = b->resizable ? 10 : 3, b->margin_bottom = e + 3, b->margin_left = 9, b->margin_right = 3;
      break;
    default:
      b->margin_top = e + 3, b->margin_bottom = b->resizable ? 10 : 3, b->margin_left = 9, b->margin_right = 3;
      break;
  }
  b->edge_border = e != 0;
  b->alignment = flag;
}

rectangle site::layout(rectangle r) {
  for (bar* b : bars_) {
    const int s = side_of_alignment(b->alignment);
    if (b->hidden || !b->in_frame || s < 0) {
      b->placed = {};
      continue;
    }
    if (s == top || s == bottom) {
      const int h = std::min(b->docked_height ? b->docked_height : b->preferred_height, r.height());
      if (s == top) {
        b->placed = {r.left, r.top, r.right, r.top + h};
        r.top += h;
      } else {
        b->placed = {r.left, r.bottom - h, r.right, r.bottom};
        r.bottom -= h;
      }
    } else {
      const int w = std::min(b->docked_width ? b->docked_width : b->preferred_width, r.width());
      if (s == left) {
        b->placed = {r.left, r.top, r.left + w, r.bottom};
        r.left += w;
      } else {
        b->placed = {r.right - w, r.top, r.right, r.bottom};
        r.right -= w;
      }
    }
  }
  return r;
}

rectangle resized_outline(const rectangle& start, int code, int dx, int dy, const size_limits& limits,
                          const rectangle& bound) {
  if (code < border_left || code > border_bottom_right) return start;
  const bool moves_left = code == border_left || code == border_top_left || code == border_bottom_left;
  const bool moves_right = code == border_right || code == border_top_right || code == border_bottom_right;
  const bool moves_top = code == border_top || code == border_top_left || code == border_top_right;
  const bool moves_bottom = code == border_bottom || code == border_bottom_left || code == border_bottom_right;
  rectangle r = start;
  const auto within = [](int v, int lo, int hi) { return std::max(lo, std::min(v, std::max(lo, hi))); };
  if (moves_left) r.left = r.right - within(start.width() - dx, limits.min_width, limits.max_width);
  if (moves_right) r.right = r.left + within(start.width() + dx, limits.min_width, limits.max_width);
  if (moves_top) r.top = r.bottom - within(start.height() - dy, limits.min_height, limits.max_height);
  if (moves_bottom) r.bottom = r.top + within(start.height() + dy, limits.min_height, limits.max_height);
  // Only the moving edges stop at the bounding rectangle.
  if (moves_left) r.left = std::max(r.left, bound.left);
  if (moves_right) r.right = std::min(r.right, bound.right);
  if (moves_top) r.top = std::max(r.top, bound.top);
  if (moves_bottom) r.bottom = std::min(r.bottom, bound.bottom);
  return r;
}

}  // namespace dock
