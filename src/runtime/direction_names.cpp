/*
 * Turns a shape direction code into its fixed name by table lookup.
 */
#include "runtime/direction_names.h"

const char* direction_name(int dir) {
  static const char* const names[] = {"NODIRECTION", "NORTH",       "SOUTH",      "EAST",        "WEST",
                                      "NORTHEAST",   "SOUTHWEST",   "SOUTHEAST",  "NORTHWEST",   "UPPER_RIGHT",
                                      "LOWER_LEFT",  "LOWER_RIGHT", "UPPER_LEFT", "ALL_ANGLE"};
  // 13 is the last index of names, so the bound must grow with the table.
  return dir >= 0 && dir <= 13 ? names[dir] : "";
}
