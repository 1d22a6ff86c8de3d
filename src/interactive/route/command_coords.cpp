/*
 * Reads one dimension word, leaving the caller's value untouched on failure.
 */
#include "interactive/route/command_coords.h"

#include "runtime/token_reader.h"

bool read_command_coord(int32_t* value) {
  int v = 0;
  if (read_dimension(&v) != 0) return false;
  *value = static_cast<int32_t>(v);
  return true;
}
