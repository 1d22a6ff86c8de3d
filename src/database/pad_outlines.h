// The exact outlines of a terminal's polygon pads whose router pieces lose
// copper at slanted sides and at the rim of the edges' aperture.  The router
// keeps its pieces; the check a user asks for measures against these.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct term_typ;

struct term_outline {
  int zlo = 0, zhi = 0;
  // The aperture of the edges (0 for bare edges).
  int32_t width = 0;
  // Relative to the terminal's origin, so a terminal moved without being
  // rebuilt keeps its outline in step.
  std::vector<std::pair<int32_t, int32_t>> corners;
};

// Null when the terminal has no such pad.
const std::vector<term_outline>* term_outlines(const term_typ* t);
void forget_term_outlines(const term_typ* t);
// How far an outline reaches past the box of its pieces, at most: the
// checker widens its search by it, since a pad's corner may be near a shape
// its pieces are not.
extern int32_t largest_outline_gap;
