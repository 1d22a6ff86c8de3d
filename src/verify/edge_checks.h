// The spacing checks of the verification engine over merged layers.
//
// Each check measures between two parallel boundary edges whose extents,
// projected on their common direction, overlap over a positive length; the
// distance is the one between the edges' lines.  A pair whose distance lies
// in the check's range gives one marker: the box of the strip between the
// two edges over the common extent (rounded outwards to whole units).
//   width: two edges of one figure facing each other across its inside;
//   sep:   edges of two figures facing each other across the outside (two
//          figures of one layer, or a figure of each of two layers); and
//          corners of two figures, where no such edges overlap, measured
//          corner to corner: each corner lies in the other's outer wedge
//          (beyond both its edges), the marker is the box of the two points;
//          and a corner to an edge of another figure parallel to neither
//          of its edges, where the corner's foot lies inside the edge and
//          in the corner's outer wedge: the box of corner and foot;
//   enc:   an edge of the enclosing layer and an edge of the enclosed layer
//          that runs the same way on its inner side or on it;
//   notch: two edges of one figure facing each other across the outside;
//   ovlp:  edges of figures of two layers facing each other across the
//          inside both share.
// The area check measures each figure's area instead; its marker is the
// figure's box.
// Pairs with something between the edges count too, unless shielded asks
// otherwise: then a pair is dropped when a figure of the checked layers
// other than its own two shares area with the region between its facing
// parts, or, where that region is a line, runs through it.
//
// Options narrow the pairs measured: parallel keeps the pairs of parallel
// edges (no corner measures), notParallel only the corner measures;
// opposite drops the corner-to-corner measures and keeps those square to
// an edge; sameNet keeps the pairs whose two figures lie on one net, diffNet those
// on two known nets that differ.  The marker's shape says what a finding
// marks: the strip between the two (the default), the figures that hold
// the pair (fig both, figa the first layer's, figb the second's), or the
// parts of the edges that face each other (edge, edgea, edgeb; a corner
// measure marks its corner and the point it is measured to).  A length range
// keeps the pairs whose facing part of the first edge (length, lengtha) or
// of the second (lengthb) is that long.
#pragma once

#include <cstdint>
#include <vector>

#include "verify/layer_algebra.h"

namespace verify {

// An optional lower and upper bound, each inclusive or exclusive, in
// internal units.
struct range {
  bool has_lower = false, lower_inclusive = false;
  bool has_upper = false, upper_inclusive = false;
  double lower = 0, upper = 0;
};
// Whether num / den (a squared distance, or any non-negative value when
// squared is false) lies in the range; exact for whole-number bounds.
bool range_holds(const range& r, __int128 num, __int128 den, bool squared);

enum class check_kind { width, sep, enc, notch, ovlp, area };

struct marker {
  box at;
  int figure_a = -1, figure_b = -1;  // figure_b indexes the second layer
  // The facing part of each edge of the pair, from the first figure's and
  // from the second's (one point for a corner).
  edge edge_a, edge_b;
  __int128 distance_num = 0, distance_den = 1;  // the squared distance (the area for area)
  friend bool operator==(const marker& x, const marker& y) {
    return x.at == y.at && x.figure_a == y.figure_a && x.figure_b == y.figure_b &&
           x.distance_num * y.distance_den == y.distance_num * x.distance_den;
  }
};

enum class pair_nets { any, same, different };
enum class marker_shape { strip, fig, figa, figb, edge, edgea, edgeb };
struct check_options {
  bool parallel = false, not_parallel = false;
  // Only the measures square to an edge: no corner-to-corner ones.
  bool opposite = false;
  // No pair with another figure of the checked layers between its two.
  bool shielded = false;
  // The figures as drawn, which may overlap and abut: each is measured by
  // its own whole boundary.
  bool as_drawn = false;
  pair_nets nets = pair_nets::any;
  // The net of each figure of the first and second layer (-1: none).
  std::vector<int> nets_a, nets_b;
  marker_shape shape = marker_shape::strip;
  // The lengths the facing part of a pair's first edge and of its second
  // must have (a corner's part has length 0).
  bool has_length_a = false, has_length_b = false;
  range length_a, length_b;
};

// The markers of one check, ordered by their boxes.  `second` is read by the
// sep check of two layers and by enc (the enclosed layer); a sep check
// without it measures between the figures of `first`.
std::vector<marker> run_check(check_kind kind, const range& r, const layer& first, const layer* second,
                              const check_options& options = {});

// What the markers of a check mark, as the options' shape says: one box per
// strip, per figure or per facing edge part (each figure or edge part once,
// ordered); and, for a check whose findings make a layer, that layer (the
// figures themselves, or an edge layer of the edge parts).
struct shaped_findings {
  std::vector<box> boxes;
  layer made;
};
shaped_findings shape_markers(const std::vector<marker>& markers, const check_options& options, check_kind kind,
                              const layer& first, const layer* second);

}  // namespace verify
