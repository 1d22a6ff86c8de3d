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
// From this many items on, a pass takes 11 bits rather than 8: a key of
// the plane's 40 to 50 bits then sorts in one or two passes fewer, and the
// larger counts still fit the first cache level.
constexpr size_t kWideDigitsFrom = 4096;
constexpr int kWideDigit = 11;
// Sorts by the low `bits` bits of the key, a digit at a time from the
// lowest.  Each pass is stable, so every width of digit gives one order.
template <class T, class Key>
void sort_bytes(std::vector<T>& items, std::vector<T>& spare, int bits, Key key) {
  const size_t n = items.size();
  int digit = 8;
  if (n >= kWideDigitsFrom && (bits + kWideDigit - 1) / kWideDigit < (bits + 7) / 8) digit = kWideDigit;
  const int passes = (bits + digit - 1) / digit;
  const size_t buckets = size_t{1} << digit;
  const uint64_t mask = buckets - 1;
  // Every pass's counts come from one walk over the items.
  static thread_local std::vector<uint32_t> counts;
  counts.assign(static_cast<size_t>(passes) * buckets, 0);
  uint32_t* const count = counts.data();
  for (size_t i = 0; i < n; ++i) {
    const uint64_t k = key(items[i]);
    for (int p = 0; p < passes; ++p) ++count[static_cast<size_t>(p) * buckets + ((k >> (digit * p)) & mask)];
  }
  spare.resize(n);
  for (int p = 0; p < passes; ++p) {
    uint32_t* const c = count + static_cast<size_t>(p) * buckets;
    uint32_t at = 0;
    for (size_t b = 0; b < buckets; ++b) {
      const uint32_t here = c[b];
      c[b] = at;
      at += here;
    }
    const T* from = items.data();
    T* to = spare.data();
    const int shift = digit * p;
    for (size_t i = 0; i < n; ++i) to[c[(key(from[i]) >> shift) & mask]++] = from[i];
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
  if constexpr (sizeof(T) <= sizeof(radix_detail::keyed)) {
    radix_detail::sort_bytes(items, spare, bits, packed);
  } else {
    static thread_local std::vector<radix_detail::keyed> keys, keys_spare;
    keys.resize(n);
    for (size_t i = 0; i < n; ++i) keys[i] = {packed(items[i]), static_cast<uint32_t>(i)};
    radix_detail::sort_bytes(keys, keys_spare, bits, [](const radix_detail::keyed& k) { return k.key; });
    spare.resize(n);
    for (size_t i = 0; i < n; ++i) spare[i] = items[keys[i].at];
    items.swap(spare);
  }
}
