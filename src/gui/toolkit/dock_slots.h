// The docking scheme of the main frame: bars line up along its four edges,
// eight slots per edge, slot 0 nearest the edge.  A docked bar's id is its
// slot id; the frame keeps its bars in one ordered list, in which the bars
// of a side stand in slot order, and lays them out in that order, each
// taking its extent off the client area that is left.
#pragma once

#include <cstdint>
#include <vector>

namespace dock {

// Side codes, as placement codes and profiles give them.
enum side : int { left = 0, top = 1, right = 2, bottom = 3 };

// The alignment flag of a side (0x1000 left, 0x2000 top, 0x4000 right,
// 0x8000 bottom); the side of a flag, -1 for anything else.
int32_t alignment_of(int side_code);
int side_of_alignment(int32_t alignment);
// The first slot id of a side (top 59424, bottom 59432, left 59440, right
// 59448); the side of a slot id, -1 for an id of no slot (0 included).
int first_slot_id(int side_code);
int side_of_slot(int id);

struct rectangle {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// A bar as the frame docks and lays it out.
struct bar {
  int id = 0;                 // its slot id while docked, 0 never placed
  int32_t alignment = -1;     // the flag of the side it docked at last
  bool in_frame = false;      // docked in the main frame (not floating)
  bool hidden = false;
  bool resizable = false;
  int docked_width = 0, docked_height = 0;  // 0: the preferred size
  int preferred_width = 0, preferred_height = 0;
  // The margins around the bar's panel, set by the side it docks on.
  int margin_top = 3, margin_bottom = 3, margin_left = 3, margin_right = 3;
  // Whether the bar draws its border on its outer edge (the first bar of a
  // side, or a later one on the same side).
  bool edge_border = false;
  rectangle placed;  // where the last layout put it
};

class site {
 public:
  // The bars of the frame in its child order.
  const std::vector<bar*>& bars() const { return bars_; }
  uint8_t mask(int side_code) const { return masks_[side_code & 3]; }
  // The frame's bar holding the slot id, or none.
  bar* holder(int id) const;

  // Docks the bar after the last taken slot of the side; false, with the
  // bar where it was, when it is already on that side or the side is full.
  bool dock_on_side(bar* b, int side_code);
  // Docks the bar at the slot, the bars from there up to the first free
  // slot moving one further in; false when the side is full.  The side the
  // bar left is compacted.
  bool dock_at_slot(bar* b, int id);
  // The common step: the bar takes the id and its place in the list after
  // the bar of the side's slot below, and the margins of its side.
  void place_at_slot(bar* b, int id);
  // Renumbers the side's bars to consecutive slots from the first, in
  // their order, and sets the mask from the slots held.
  void compact_side(int side_code);
  void rebuild_slot_mask(int side_code);
  // The bar leaves the frame (it floats, or goes): its slot id stays, so
  // that it can return to it, until its side is compacted.
  void take_out(bar* b);
  // The side's margins and the outer-edge border: edge 0 or 1, or
  // negative for "the top, or a side an earlier bar has".
  void set_dock_side(bar* b, int side_or_alignment, int edge);

  // Lays the docked bars out in list order in the client rectangle; what
  // is left of it is the answer.
  rectangle layout(rectangle client);

 private:
  std::vector<bar*> bars_;
  uint8_t masks_[4] = {0, 0, 0, 0};
};

// Border codes of a frame's sizing border, as a hit test answers them.
enum border : int {
  border_left = 10, border_right = 11, border_top = 12, border_top_left = 13, border_top_right = 14,
  border_bottom = 15, border_bottom_left = 16, border_bottom_right = 17
};

// The sizes a frame may be given while it is sized by its border.
struct size_limits {
  int min_width = 1, min_height = 1, max_width = 1 << 20, max_height = 1 << 20;
};

// The outline of a frame sized by its border: from the rectangle it had
// when the border was taken, the edges the border code names move by the
// pointer's travel, the size stays within the limits (the edge that moves
// stops, the opposite one stays) and the outline is clipped to the bounding
// rectangle.  Any other code leaves the start as it is.
rectangle resized_outline(const rectangle& start, int code, int dx, int dy, const size_limits& limits,
                          const rectangle& bound);

}  // namespace dock
