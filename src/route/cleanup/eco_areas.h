// Eco areas: the boxes a change to a finished design routed through.  The
// wiring already in them is shrunk afterwards, so that its overhanging ends
// no longer crowd what the change laid beside them.
#pragma once

#include <vector>

#include "geometry/box.h"

struct shape_typ;

// One box on a range of layers (inclusive).
struct eco_area {
  box_typ box;
  int low = 0;
  int high = 0;
};
using eco_area_list = std::vector<eco_area>;

// Records a corridor: the box goes on the area list on the layers from low
// to high (low 0 counts as the first layer), and the part of the trunk the
// corridor ends on goes on the trunk list on the trunk's own layers.  A
// degenerate box or layer range records nothing; an area already recorded
// is not recorded twice.
void record_eco_area(eco_area_list& areas, eco_area_list& trunk_areas, const box_typ& box, int low, int high,
                     const shape_typ* trunk);

// Shrinks the wiring in the recorded areas: the wire ends at every terminal
// that stands in an area of either list, then the joints of every wire with
// a shape in an area of the first list.  Wires that are fixed are left as
// they are.  Gives the number of shrinks (also printed with debug output).
int shrink_wires_in_areas(const eco_area_list& areas, const eco_area_list& trunk_areas);
