// Reports of shapes.  Only the one-line form the zone index's debug notes
// print lives here so far; the measure reports grow here.
#pragma once

struct shape_typ;

// Prints the shape's kind, layers, box, points and width, then its owner.
void print_shape_info(const shape_typ* s);
