// The copper of the wiring, however it is cut into wires: two outlines are
// equal when the wiring covers the same runs on the same layers with the same
// widths and has the same vias, even when one has a run in one wire and the
// other in several pieces.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct wiring_item {
  std::array<int64_t, 8> key{};
  bool operator<(const wiring_item& o) const { return key < o.key; }
  bool operator==(const wiring_item& o) const { return key == o.key; }
};
using wiring_outline = std::vector<wiring_item>;

// The outline of the wiring of the design's nets now.
wiring_outline current_wiring_outline();
