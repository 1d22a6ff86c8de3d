// The pooled linked point that digitised areas and the point-list utilities
// use.  The digitising state and the "area" command grow here.
#pragma once

#include <cstdint>

struct point_typ {
  point_typ* next = nullptr;
  int32_t x = 0;
  int32_t y = 0;

  void copyXY(const point_typ& other) { x = other.x, y = other.y; }
};

// A fresh point from the pool (next, x and y cleared).
point_typ* new_point();
// Gives the point and every point linked after it back to the pool.
void free_point_chain(point_typ* first);
// Gives the one point back and sets the pointer to none.
void free_point_and_clear(point_typ** point);

// The closed outline digitised with the area tools, or none.
const point_typ* digitized_area_points();
