// The push of neighbours as the push mode shows it while the cursor drags
// a group: how far the group can go and where it would push the
// components in its way, with nothing moved.
#pragma once

#include <cstdint>
#include <vector>

struct place_typ;

// A component the push would move, and by how much.
struct plc_push_move {
  place_typ* component = nullptr;
  int32_t dx = 0, dy = 0;
};

// The offset reached (along the larger axis of the one asked, as "push"
// goes; 0 0 when the group cannot move at all) and the neighbours pushed
// on the way, the group itself left out.
struct plc_push_reach {
  int32_t dx = 0, dy = 0;
  std::vector<plc_push_move> pushed;
};

// What pushing the set by the offset would do; the selected components do
// not push each other.
plc_push_reach plc_push_preview(const std::vector<place_typ*>& set, int32_t dx, int32_t dy);
