// The placement model's design-wide state: the placement boundary and the
// count of components that the placement grid has to make room for.
#pragma once

#include "database/design.h"

// The box the placement engine places into, in database units; all four
// zero while no placement boundary is set.
extern design_box plc_boundary;
bool plc_boundary_set();
// The area components are placed into: the placement boundary, else the
// board's.
design_box plc_placement_area();

// The design's total from-to length, in database units: the routed length
// of its wiring and the Manhattan span of its open connections, over the
// wires the length totals count (not the fixed or locked ones).  Protected
// wiring counts too: a designer's routed board reads its wiring as
// route-protected.
double total_fromto_length();

// Components without a property record or not typed small, as of the last
// count_sizable_components.
extern int plc_sizable_components;
int count_sizable_components();

// Above 0: a load reports every image whose origin lies outside its outline
// (plc_check_image_origins).  Stand-in until a command or design-file word
// gives the setting a value: none does, so it stays 0 and the check is off.
extern int plc_origin_check;

// Before a design is read: the place rules, rooms, clusters, part mappings,
// swap lists, violation words, placement grid, pass times and boundary of
// the last design go, since they point at its components and images or
// belong to it.
void reset_placement_model();
