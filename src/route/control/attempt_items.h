// The items of the net near the connection being attempted: for large nets
// the attempt works on a local list of terminals and wires around the maze
// window instead of the whole net.  The box is the maze window widened by
// the largest layer clearance; it is empty while no local list is in use.
#pragma once

#include <climits>

#include "geometry/box.h"

struct link_typ;

struct attempt_item_state {
  box_typ box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  // Set while one connection attempt runs.
  bool in_attempt = false;
  // Terminals and wires of the net (link items), or none.
  link_typ* items = nullptr;

  bool boxEmpty() const { return box.xlo > box.xhi || box.ylo > box.yhi; }
  void clearBox() { box = box_typ{INT_MAX, INT_MAX, INT_MIN, INT_MIN}; }
};
extern attempt_item_state attempt_items;
