// The exact outlines of a terminal's polygon pads whose router pieces differ
// from the copper: they fit inside slanted sides, or, for a pad drawn with
// an aperture, cover it and the rim in steps with square corners.  The
// router keeps to its pieces; the check a user asks for, and the wire ends
// read from a file, measure against these.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

struct shape_typ;
struct term_typ;

struct term_outline {
  int zlo = 0, zhi = 0;
  // The aperture of the edges (0 for bare edges).
  int32_t width = 0;
  // Relative to the terminal's origin, so a terminal moved without being
  // rebuilt keeps its outline in step.
  std::vector<std::pair<int32_t, int32_t>> corners;
  // The same corners where the copper has them, relative to the same
  // origin: a pad turned off the axes has its corners between the units,
  // and the user's editor measures the copper there, not at the nearest
  // unit the router's corners stand on.
  std::vector<std::pair<double, double>> exact;
  // How far its pieces reach past the box of its corners and rim: covering
  // pieces of a pad turned off the axes may.
  int32_t slack = 0;
  // 0 for a polygon; CIRCLE or PATH for a round or oblong pad of a part
  // turned off the axes, whose piece is drawn about a centre (or axis ends)
  // on the nearest unit: `exact` then holds the centre, or the axis's two
  // ends, where the copper has them, `corners` the piece's points, and
  // `width` the pad's width.
  int kind = 0;
  // Placed turned off the axes: its slanted sides stand between the units,
  // and its box holds far more than its copper.
  bool turned = false;
  // The box of `exact` rounded outward to whole units, relative to the same
  // origin (low x, low y, high x, high y): where the copper's tips are.
  // Found once when the pad is placed; the router's search asks for it at
  // every piece it meets.
  int32_t tips[4] = {0, 0, 0, 0};
};

// Null when the terminal has no such pad.
const std::vector<term_outline>* term_outlines(const term_typ* t);
void forget_term_outlines(const term_typ* t);
// The index of the terminal's outline on the layer that holds the pad
// piece (the piece stands inside its corners and rim, and is of the
// outline's kind: a box piece for a polygon), or -1.
int outline_holding(const shape_typ* piece, int layer, const std::vector<term_outline>& list, const term_typ* t);
// The outline with bare edges of a pad turned off the axes (a box or a
// polygon pad) that the pad piece was cut inside on the layer, with its
// index in the terminal's list; null for other pieces, and for outlines
// drawn with an aperture, whose pieces cover their copper.  Its `exact`
// corners are where the copper is.
const term_outline* bare_outline_of_piece(const shape_typ* piece, int layer, int* index = nullptr);
// Whether the router's search may meet the outline by its copper: a
// four-cornered pad with bare edges, turned off the axes.
bool outline_met_by_copper(const term_outline& o);
// The box of a piece of a pad turned off the axes (a box or a polygon),
// each side that stands at the copper's tip moved out to where the copper
// ends: the pieces are turned and cut by truncation and stand up to two
// units short of the copper at its tips, where a wire laid at the
// clearance from the piece comes nearer the copper than the clearance.
// Low x, low y, high x, high y; false when no side moves.
bool widen_to_turned_tips(const shape_typ* piece, int layer, int32_t box[4]);
// Whether the piece is the round or oblong piece of a pad (or keepout) of
// a part turned off the axes, drawn about a centre (or axis ends) on the
// nearest unit while its copper lies up to half a unit off on each axis.
bool turned_round_piece(const shape_typ* piece, int layer);
// The box that holds the part of its outline a pad piece stands for, when
// the piece is one of those cut inside an outline with bare edges (a pad
// turned off the axes, a polygon pad): the outline as far as it stands
// from its pieces, around the piece.  The boxes of all the pieces hold the
// whole outline.  False for other pieces, whose box holds their copper.
// Low x, low y, high x, high y.  With `slants`, also the bounds of that
// part and the piece along the slants, clipping the box to the pad's
// slanted edges: low and high y - x, low and high x + y.
bool outline_cover_box(const shape_typ* piece, int layer, int64_t box[4], int64_t* slants = nullptr);
// The box of the copper a pad piece stands for that lies inside the window
// (low x, low y, high x, high y), rounded outward to whole units, when the
// piece is one of those cut inside an outline with bare edges (a pad turned
// off the axes, a polygon pad): measured on the outline where the copper
// has its corners.  False for other pieces, and when none of the copper
// lies in the window.
bool pad_copper_in_window(const shape_typ* piece, int layer, const double window[4], int64_t box[4]);
// The pad a piece stands for, as the user's editor draws it: a new polygon
// shape of the terminal, on the outline's layers, whose box holds the
// outline's corners and rim; the caller deletes it (delete_shape).  Null
// when no outline on the layer holds the piece.  It is never zoned: a
// report or a visit describes the pad by it, while the conflict records
// keep the piece.
shape_typ* new_pad_outline_shape(const shape_typ* piece, int layer);
// The long axis of a part's lead turned off the axes at 45 degrees: the
// lead's centre (on the nearest unit), the unit step (sx, sy) along the
// axis outward, away from the part's centre, and how many steps the copper
// reaches from the centre that way.  False for other pads.
bool turned_lead_axis(const term_typ* t, int layer, int32_t* cx, int32_t* cy, int* sx, int* sy, double* tip);
// How far an outline reaches past the box of its pieces, at most: the
// checker widens its search by it, since a pad's corner may be near a shape
// its pieces are not.
extern int32_t largest_outline_gap;
// A new design starts with no outline gap of its own: the last design's
// would widen every search of this one (and its tiles' halos) for pads it
// does not have.  Nor has it turned pads until it places one: the last
// design's would send the router's search to the outlines at every pad
// piece it meets.
void reset_outline_gap();
