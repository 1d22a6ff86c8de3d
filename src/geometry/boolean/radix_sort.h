// A stable sort on a 64-bit key, a byte at a time.  It compares nothing,
// so it mispredicts no branch on the data: the engine's sorts of noded
// pieces, segment ends and input edges spend most of their time on
// mispredicted comparisons otherwise.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace radix_detail {
struct keyed {
  uint64_t key;
  uint32_t at;
};
// Sorts by key, byte after byte from the lowest, `passes` bytes.
template <class T, class Key>
void sort_bytes(std::vector<T>& items, std::vector<T>& spare, int passes, Key key) {
  const size_t n = items.size();
  // Every pass's counts come from one walk over the items.
  uint32_t count[8][256];
  std::memset(count, 0, sizeof count[0] * passes);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t k = key(items[i]);
    for (int p = 0; p < passes; ++p) ++count[p][(k >> (8 * p)) & 0xFF];
  }
  spare.resize(n);
  for (int p = 0; p < passes; ++p) {
    uint32_t at = 0;
    for (uint32_t& c : count[p]) {
      const uint32_t here = c;
      c = at;
      at += here;
    }
    const T* from = items.data();
    T* to = spare.data();
    const int shift = 8 * p;
    for (size_t i = 0; i < n; ++i) to[count[p][(key(from[i]) >> shift) & 0xFF]++] = from[i];
    items.swap(spare);
  }
}
}  // namespace radix_detail

// Sorts `items` by key(item), keeping the order of equal keys; `spare` is
// scratch space whose contents are lost.  The keys are pairs of 32-bit
// words (a point's two coordinates, say): each word is taken relative to
// its least value and the two are packed into as few bits as their spreads
// need, so that a few passes sort keys spanning a small part of the plane.
// Items larger than a packed key and an index move only once, at the end.
template <class T, class Key>
void radixSortByKey(std::vector<T>& items, std::vector<T>& spare, Key key) {
  const size_t n = items.size();
  if (n < 2) return;
  uint32_t hi_min = UINT32_MAX, hi_max = 0, lo_min = UINT32_MAX, lo_max = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint64_t k = key(items[i]);
    const auto hi = static_cast<uint32_t>(k >> 32), lo = static_cast<uint32_t>(k);
    hi_min = std::min(hi_min, hi);
    hi_max = std::max(hi_max, hi);
    lo_min = std::min(lo_min, lo);
    lo_max = std::max(lo_max, lo);
  }
  auto width = [](uint32_t spread) { return spread ? 32 - __builtin_clz(spread) : 0; };
  const int lo_bits = width(lo_max - lo_min);
  const int bits = width(hi_max - hi_min) + lo_bits;
  if (bits == 0) return;
  auto packed = [&](const T& item) {
    const uint64_t k = key(item);
    return (static_cast<uint64_t>(static_cast<uint32_t>(k >> 32) - hi_min) << lo_bits) |
           (static_cast<uint32_t>(k) - lo_min);
  };
  const int passes = (bits + 7) / 8;
  if constexpr (sizeof(T) <= sizeof(radix_detail::keyed)) {
    radix_detail::sort_bytes(items, spare, passes, packed);
  } else {
    static thread_local std::vector<radix_detail::keyed> keys, keys_spare;
    keys.resize(n);
    for (size_t i = 0; i < n; ++i) keys[i] = {packed(items[i]), static_cast<uint32_t>(i)};
    radix_detail::sort_bytes(keys, keys_spare, passes, [](const radix_detail::keyed& k) { return k.key; });
    spare.resize(n);
    for (size_t i = 0; i < n; ++i) spare[i] = items[keys[i].at];
    items.swap(spare);
  }
}
