// The antenna check: the conductor figures joined through cut figures make
// nets; a net's antenna ratio is its antenna area (per layer times the
// layer's factor, combined over the layers by sum, minimum or maximum) over
// its gate area (gate figures on the net's reference-layer figures, combined
// the same way).  A net with gate area whose ratio the limit keeps (or does
// not ignore) gives one marker: the box of its gate figures.
#pragma once

#include <vector>

#include "verify/edge_checks.h"
#include "verify/layer_algebra.h"

namespace verify {

enum class area_mode { sum, min, max };

struct antenna_rule {
  std::vector<const layer*> conductors;
  struct via {
    const layer* cut;
    int lower, upper;  // indexes into conductors
  };
  std::vector<via> vias;
  int reference = 0;  // the conductor that the gates sit on
  std::vector<const layer*> gates;
  area_mode gate_mode = area_mode::sum;
  struct antenna {
    int conductor;
    double factor = 1;
  };
  std::vector<antenna> antennas;
  area_mode antenna_mode = area_mode::sum;
  bool has_limit = false;
  bool keep = true;  // false: the limit names the ratios to ignore
  range limit;
};

struct antenna_marker {
  box at;
  int net = 0;  // the net's least conductor figure, counted over the conductors in order
  double ratio = 0;
};

std::vector<antenna_marker> run_antenna(const antenna_rule& rule);

// Whether two figures share area (touching is not enough).
bool figures_overlap(const sla_ring& a, const sla_ring& b);
// Combines per-layer values as the mode asks.
double combine_areas(const std::vector<double>& values, area_mode mode);

}  // namespace verify
