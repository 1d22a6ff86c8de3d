// Sorting a singly linked list of any records by a signed 32-bit key, in
// place and stable, one 8-bit digit per pass from the lowest, with no
// memory taken beyond two tables of 256 record addresses on the stack.
#pragma once

#include <cstdint>

// key(record) gives the key; set_next(record, record or none) sets a link;
// next(record) gives the following record.  passes: the digits sorted (at
// least 1; 4 sorts the whole key, negative keys before the others).  The
// new head; none for an empty list.
template <typename T, typename Key, typename SetNext, typename Next>
T* radix_sort_list(T* head, int passes, Key key, SetNext set_next, Next next) {
  if (!head) return nullptr;
  if (passes < 1) passes = 1;
  if (passes > 4) passes = 4;
  T* tail = nullptr;
  for (int p = 0; p < passes; ++p) {
    T* heads[256] = {};
    T* tails[256] = {};
    for (T* r = head; r;) {
      T* following = next(r);
      const int digit = static_cast<int>((static_cast<int32_t>(key(r)) >> (8 * p)) & 255);
      set_next(r, nullptr);
      if (tails[digit]) set_next(tails[digit], r);
      else heads[digit] = r;
      tails[digit] = r;
      r = following;
    }
    head = tail = nullptr;
    for (int d = 0; d < 256; ++d) {
      if (!heads[d]) continue;
      if (tail) set_next(tail, heads[d]);
      else head = heads[d];
      tail = tails[d];
    }
  }
  // The order is that of the unsigned digits: the negative keys came last.
  if (static_cast<int32_t>(key(head)) < 0) return head;
  T* before = nullptr;
  T* r = head;
  while (r && static_cast<int32_t>(key(r)) >= 0) before = r, r = next(r);
  if (!r) return head;
  set_next(tail, head);
  set_next(before, nullptr);
  return r;
}
