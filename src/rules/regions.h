// The design's rule regions: found by id, made with an id or an automatic
// one, and asked whether a shape or a point lies in them.
#pragma once

#include <cstdint>

#include "rules/rules.h"

// The region with that id (exact case), or none.
rule_region* find_region(const char* id);
// A new region appended to the design's list, with the id, or without one
// with the next automatic id ("AutoRegion" and a running number).
rule_region* make_region(const char* id);
// Enters the region's shapes in the region index.
void enter_region_index(rule_region* region);
// Whether the shape (its box, on its layers) meets one of the region's shapes.
bool shape_in_region(const rule_region* region, const shape_typ* shape);
// Whether some rule region holds the shape.
bool shape_in_any_region(const shape_typ* shape);
// Forgets every region (a new design).
void reset_regions();
// Set when a region got its shapes, and when a region's rules were read.
extern bool regions_present;
extern bool region_or_image_rules_present;
