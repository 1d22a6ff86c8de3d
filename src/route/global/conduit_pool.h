// Conduits: rectangles of the routing area with a preferred routing
// direction per layer, on which global routing works.
#pragma once

#include <cstdint>
#include <vector>

namespace conduit_flags {
constexpr uint32_t kTall = 8;   // taller than wide
constexpr uint32_t kWide = 16;  // any other
}  // namespace conduit_flags

struct conduit_typ {
  conduit_typ* next = nullptr;
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  std::vector<uint8_t> directions;  // indexed 1 .. layer count
  uint32_t flags = 0;
  std::vector<int32_t> values;      // indexed 1 .. layer count
};

// A conduit record for the layers of the design, its fields zero.
conduit_typ* alloc_conduit(int layers);
void free_conduit_list(conduit_typ* first);
// The global conduit list that global routing reads.
extern conduit_typ* global_conduits;
