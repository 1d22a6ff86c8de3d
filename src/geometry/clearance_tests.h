// The clearance primitives of the shape-pair tests and the box and range
// tests they share with the checker.  The pair tests keep the signature of a
// plain predicate: the clearance C of the check in progress is set here
// before a test, and a test that finds contact says so through the touch
// flag.
#pragma once

#include <cstdint>

#include "geometry/check_kinds.h"

struct box_typ;
struct shape_typ;

// Closed overlap tests of a shape's box.
bool box_intersects(const box_typ& box, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
bool box_overlaps_corners(const box_typ& box, int32_t lox, int32_t loy, int32_t hix, int32_t hiy);
// The first shape's box grown by the margin overlaps the second's (open
// intervals: shapes exactly the margin apart do not).
bool boxes_overlap_margin(const shape_typ* a, const shape_typ* b, int32_t margin);

// -- the clearance of the current check ------------------------------------------------

// Set by the rectangle-path and path-path tests when their contact stage
// finds contact; the checker reads and clears it.
extern int check_touch_flag;
inline bool same_net_checking() { return check_type_on(check_bit::kSameNet); }
inline bool corner_corner_check() { return check_type_on(check_bit::kCornerCorner); }

// The clearance C that the shape-pair tests and the point tests add: the
// clearance of the pair test in progress.
extern int32_t current_check_clearance;
inline void set_check_clearance(int32_t clearance) { current_check_clearance = clearance; }
inline int32_t check_clearance() { return current_check_clearance; }

// -- clearance primitives (all use the current clearance C) ---------------------------

// Two discs closer than r1 + r2 + C.
bool circles_within(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2);
// Two discs of diameters d1 and d2 closer than (d1 + d2) / 2 + C, measured
// in half units so that an odd diameter keeps its true radius.
bool circles_within_halves(int32_t x1, int32_t y1, int32_t d1, int32_t x2, int32_t y2, int32_t d2);
// The first disc, grown by C, lies strictly inside the second.
bool disc_inside_disc(int32_t x1, int32_t y1, int32_t r1, int32_t x2, int32_t y2, int32_t r2);
// Box A grown by c overlaps box B strictly in x and in y.
bool expanded_ranges_overlap(int32_t axlo, int32_t aylo, int32_t axhi, int32_t ayhi, int32_t bxlo, int32_t bylo,
                             int32_t bxhi, int32_t byhi, int32_t c);
// Open intervals overlap: a0 < b1 and b0 < a1.
inline bool ranges_overlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) { return a0 < b1 && b0 < a1; }
inline bool closed_ranges_overlap(int32_t a0, int32_t a1, int32_t b0, int32_t b1) { return !(b1 < a0 || a1 < b0); }
