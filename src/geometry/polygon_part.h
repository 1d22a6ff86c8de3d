// The polygon part: a shape that is one border edge or one piece of a
// polygon, followed by a pointer to its polygon.  Only what shapes need of
// it lives here so far; the polygon record and its parts grow here.
#pragma once

#include "geometry/shape.h"

struct polygon_typ;

struct PolygonPart : shape_typ {
  polygon_typ* polygon = nullptr;

  PolygonPart();
  // A part keeps its polygon when another shape is assigned to it.
  void assign(const shape_typ& source);
  void clear();
};

// A new part, a copy of the template when one is given.
PolygonPart* new_polygon_part(const shape_typ* tmpl);
// Destructs the part and gives it back to its pool.
void free_polygon_part(PolygonPart* part);
// Deletes the polygon the part belongs to and answers the shape that follows
// the polygon's last part.  A part without a polygon is deleted alone.
shape_typ* delete_polygon_of_part(PolygonPart* part);
