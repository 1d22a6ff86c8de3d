/*
 * Turns a wire's address and those of its two ends into text held in static storage, which callers
 * never free.
 */
#include "database/wire_refs.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "database/wire.h"

const char* format_wire_ref(const wire_typ* wire) {
  const void* from = wire ? wire->termFrom() : nullptr;
  const void* to = wire ? wire->termTo() : nullptr;
  // Rotating buffers of their own: three full addresses outgrow the number buffers.
  static char bufs[4][96];
  // Cycles 0, 1, 2, 3, 0, so a fifth call overwrites the first result.
  static int next = 0;
  char* buf = bufs[next];
  next = (next + 1) % 4;
  std::snprintf(buf, sizeof bufs[0], "0x%08" PRIxPTR "(0x%08" PRIxPTR "=>0x%08" PRIxPTR ")",
                reinterpret_cast<uintptr_t>(wire), reinterpret_cast<uintptr_t>(from), reinterpret_cast<uintptr_t>(to));
  return buf;
}
