// Conduits: rectangles of the routing area with a preferred routing
// direction per layer, on which global routing works.
#pragma once

#include <cstdint>
#include <vector>

namespace conduit_flags {
constexpr uint32_t kKindMask = 3;    // 1 a user conduit, 2 an extracted one
constexpr uint32_t kUser = 1;
constexpr uint32_t kExtracted = 2;
constexpr uint32_t kSuperseded = 4;  // to be deleted
constexpr uint32_t kTall = 8;        // a vertical conduit (taller than wide when cut from a polygon)
constexpr uint32_t kWide = 16;       // a horizontal conduit
}  // namespace conduit_flags

// "No free-track count" in conduit_typ::values.
constexpr int32_t kNoTracks = 2147483647;

struct conduit_typ {
  conduit_typ* next = nullptr;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  // Per layer (1 .. layer count): 0 none, 1 vertical, 2 horizontal, 3 both.
  std::vector<uint8_t> directions;
  uint32_t flags = 0;
  // Per layer: the free tracks across the conduit, kNoTracks when not counted.
  std::vector<int32_t> values;
};

// A conduit record for the layers of the design, its fields zero.
conduit_typ* alloc_conduit(int layers);
void free_conduit_list(conduit_typ* first);
// The global conduit list that global routing reads.
extern conduit_typ* global_conduits;
