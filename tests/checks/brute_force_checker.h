// An independent conflict checker for the tests: every pair of copper
// shapes of the design is measured with Boost.Geometry against the
// clearance that the rules give it, without the zone index and without the
// checker's pair tests.  Its answer is the set of conflicting pairs, each
// with its layer and kind.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <vector>

struct shape_typ;

struct found_conflict {
  const shape_typ* a;
  const shape_typ* b;  // a < b
  int layer;
  bool crossover;
  bool operator<(const found_conflict& o) const {
    return std::tie(a, b, layer, crossover) < std::tie(o.a, o.b, o.layer, o.crossover);
  }
  bool operator==(const found_conflict& o) const {
    return a == o.a && b == o.b && layer == o.layer && crossover == o.crossover;
  }
};

// Every shape of the design's wires and terminals that the check walks.
std::vector<shape_typ*> design_copper_shapes();
// The brute-force answer over the given shapes.
std::set<found_conflict> brute_force_conflicts(const std::vector<shape_typ*>& shapes);
// The checker's answer: the pairs of the design's conflict markers, one per
// marker, on the marker's first layer.
std::set<found_conflict> checker_conflicts();
// A readable line for a pair (for failure messages).
std::string describe_conflict(const found_conflict& c);
