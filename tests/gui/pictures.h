// Two pictures of the same size compared pixel by pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The share of the pixels that differ; 1 for pictures of different sizes.
inline double differing_share(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.size() != b.size() || a.empty()) return 1.0;
  size_t differ = 0;
  for (size_t k = 0; k < a.size(); ++k) differ += a[k] != b[k];
  return static_cast<double>(differ) / static_cast<double>(a.size());
}
