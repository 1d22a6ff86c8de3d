// Key views: what a wire, pin or rectangle sees when it looks from one of
// its sides over a strip of given depth on one layer.  The side is split
// into intervals, each with the nearest net shape across it, or none.
#pragma once

#include <cstdint>

struct shape_typ;

// Directions of a view.
enum keyview_direction { KEYVIEW_UP = 1, KEYVIEW_DOWN = 2, KEYVIEW_RIGHT = 3, KEYVIEW_LEFT = 4 };

// One interval of the source's side and what is seen across it.
struct keyview_typ {
  keyview_typ* next = nullptr;
  shape_typ* shape = nullptr;  // the nearest visible net shape, or none
  int32_t lo = 0, hi = 0;      // along the side (x looking up or down, y looking right or left), inclusive
  int32_t edge = 0;            // across the strip: the seen shape's near side, or the strip's far side
  int32_t gap = 0;             // from the strip's near side to edge, never below 0
};

// The intervals seen from the shape (a rectangle, a circle or an orthogonal
// path) looking in the direction over distance on the layer, in increasing
// coordinate, or reversed for a path running down or left so that they
// follow the path.  Wire shapes and the shapes of pins, surface-mount pads
// and metal terminals are seen (a pour by its copper, see below); fixed
// terminal shapes are not.  None for any
// other source, outside the PCB boundary or when out of records.
keyview_typ* find_visible_net_shapes(shape_typ* shape, int direction, int32_t distance, int layer);
// Gives the records of the list back.
void free_visible_segments(keyview_typ* list);

// A pour is seen by the copper it leaves once poured again around the other
// nets, not by its outline, which covers the wires it was cleared from.
// Working that copper out is costly: while a scope is open each pour's is
// worked out once and kept, for a pass over a design whose copper does not
// change meanwhile.  Scopes may nest; the copper is forgotten when the
// outermost closes.
class keyview_pour_scope {
 public:
  keyview_pour_scope();
  ~keyview_pour_scope();
  keyview_pour_scope(const keyview_pour_scope&) = delete;
  keyview_pour_scope& operator=(const keyview_pour_scope&) = delete;
};
