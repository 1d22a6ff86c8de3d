// A pad's copper where the user's editor has it, for the check a user asks
// for: the outline of a pad turned off the axes (or of a polygon pad) with
// its corners between the units, measured against a wire or via without
// rounding either.  The router keeps to its pieces and to corners on whole
// units; the figures a run prints are those of the copper the editor holds.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

struct shape_typ;
struct term_outline;
struct term_typ;

struct outline_in_measure {
  // The box the pair test meets in the outline's place: it holds the
  // whole of the copper, so every prefilter passes what the measure finds.
  const shape_typ* stand_in = nullptr;
  // The corners, absolute, in units.
  std::vector<std::pair<double, double>> corners;
  // Half the aperture its edges are drawn with (0 for bare edges).
  double rim = 0;
};

// The outline's copper placed at the terminal: its corners (or a round
// pad's centre, an oblong's axis ends) where the copper has them, and the
// rim its edges or width give.  No stand-in.
outline_in_measure placed_outline_copper(const term_outline& o, const term_typ* t);

// The outline the pair test now measures in the stand-in's place, or null.
const outline_in_measure* measured_outline();
void set_measured_outline(const outline_in_measure* o);

// Whether the shape is of a kind measured exactly: a circle, a box, or a
// straight path (round-ended, or square-ended by its outline).
bool measured_exactly(const shape_typ* s);

// Whether the shape, as the pair test holds it, comes nearer to the
// outline's copper than the clearance.
bool nearer_than_clearance(const shape_typ* s, const outline_in_measure& o, int32_t clearance);

// How far the shape's copper stands from the outline's, at most 0 where
// they meet;
// none for a shape of a kind not measured exactly.
std::optional<double> outline_gap(const shape_typ* s, const outline_in_measure& o);

// How far two outlines' copper stand apart, at most 0 where they meet.
double outlines_gap(const outline_in_measure& a, const outline_in_measure& b);
