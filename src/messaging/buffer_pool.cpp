#include "messaging/buffer_pool.h"

#include <cstdlib>

bool message_buffer_pool::init() {
  if (table_) return true;
  table_ = static_cast<entry*>(std::calloc(kEntries, sizeof(entry)));
  counts_ = {};
  return table_ != nullptr;
}

char* message_buffer_pool::take(size_t size, source* how) {
  if (size > kLargest || !init()) {
    *how = source::too_large;
    return static_cast<char*>(std::malloc(size ? size : 1));
  }
  size_t rounded = (size + kStep - 1) / kStep * kStep;
  if (rounded == 0) rounded = kStep;
  for (size_t i = 0; i < kEntries; ++i) {
    entry& e = table_[i];
    if (e.in_use || (e.data && e.size < rounded)) continue;
    if (e.data) {
      ++counts_.reuses;
      *how = source::reused;
    } else {
      e.data = static_cast<char*>(std::malloc(rounded));
      if (!e.data) return nullptr;
      e.size = rounded;
      ++counts_.allocated;
      counts_.total += rounded;
      *how = source::allocated;
    }
    e.in_use = true;
    return e.data;
  }
  *how = source::table_full;
  return static_cast<char*>(std::malloc(size));
}

void message_buffer_pool::give(char* buffer) {
  if (!buffer) return;
  for (size_t i = 0; table_ && i < kEntries; ++i)
    if (table_[i].data == buffer) {
      table_[i].in_use = false;
      ++counts_.returns;
      return;
    }
  std::free(buffer);
}

void message_buffer_pool::purge() {
  for (size_t i = 0; table_ && i < kEntries; ++i) {
    entry& e = table_[i];
    if (e.in_use || !e.data) continue;
    counts_.total -= e.size;
    std::free(e.data);
    e = {nullptr, 0, false};
  }
}

bool message_buffer_pool::pooled(const char* buffer) const {
  for (size_t i = 0; buffer && table_ && i < kEntries; ++i)
    if (table_[i].data == buffer) return true;
  return false;
}
