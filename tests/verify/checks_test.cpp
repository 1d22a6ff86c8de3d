/*
 * Checks the geometry rule engine in two ways: tables of small figures whose markers are worked
 * out by hand, and generated layouts where a brute-force oracle says what must be found. A
 * generated layout is merged once, and the same merged layers and range go to both engine and
 * oracle. Most generated tests then write the same check as rules text and run it on a fake cell
 * holding the unmerged rings, at two internal units to the user unit, so lengths in the text are
 * half those given to the kernel. Marker lists are sorted before such comparisons, while the
 * tables compare them in the order returned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "check_oracle.h"
#include "lang/core/il.h"
#include "lang/verify_rules/rules_compiler.h"
#include "support/capture.h"
#include "support/temp_folder.h"
#include "verify/antenna.h"
#include "verify/edge_checks.h"
#include "verify/rule_program.h"

namespace {

using verify::check_kind;
using verify::layer;
using verify::range;

using check_oracle::rect;

// Leaves the lower side as range's defaults have it, so callers get a one-sided range unless they
// add a lower bound themselves.
range below(double v, bool inclusive) {
  range r;
  r.has_upper = true, r.upper = v, r.upper_inclusive = inclusive;
  return r;
}
// The upper side comes from below, and the lower is added to it. Equal inclusive bounds accept a
// single value: between(0, true, 0, true) takes only a distance of 0, which is how a flush edge is
// picked out.
range between(double lo, bool lo_in, double hi, bool hi_in) {
  range r = below(hi, hi_in);
  r.has_lower = true, r.lower = lo, r.lower_inclusive = lo_in;
  return r;
}

// Boxes are compared without sorting, so each row lists its markers in the order run_check returns
// them. Adding a figure to a shared layer changes the expectation of every row that uses it.
TEST(EdgeChecks, WhatEachCheckMeasures) {
  // Two 10 x 10 squares 4 apart, a 3-wide bar, a cut 1 inside a metal edge
  // and one flush with it, and a diagonal strip 3 * sqrt(2) wide.
  layer pair = verify::merge({rect(0, 0, 10, 10), rect(14, 0, 24, 10)});
  // Its area is 30 * 3 = 90, which the two area rows use as their bound: accepted by 89 < area <=
  // 90, refused by area < 90.
  layer bar = verify::merge({rect(0, 0, 30, 3)});
  // Used as the wide figure that no width bound of 4 catches, and as the first layer of the
  // two-layer rows. The first square of the pair lies wholly inside it, and the second crosses its
  // right side at x = 20.
  layer metal = verify::merge({rect(0, 0, 20, 20)});
  // The first cut is 1 from the metal's left side at x = 0. The second lies on its bottom side at
  // y = 0, so its enclosure is 0 and its marker is a box of no height, 10, 0, 14, 0.
  layer cuts = verify::merge({rect(1, 5, 5, 9), rect(10, 0, 14, 4)});
  // The slanted sides lie on y = x and y = x - 3. Their facing parts run from (1.5, 1.5) to (20,
  // 20) and from (3, 0) to (21.5, 18.5), and the integer box that holds both, rounded outward, is
  // 1, 0, 22, 20.
  layer diagonal = verify::merge({{{0, 0}, {3, 0}, {23, 20}, {20, 20}}});
  // Corner to corner: 3 across and 4 up (5 apart), and 4 straight up from
  // a corner with no length of edge in common.
  layer diagonal_pair = verify::merge({rect(0, 0, 10, 10), rect(13, 14, 23, 24)});
  // The lower square's top side and the upper square's bottom side share only x = 10, so the
  // measure is a vertical line of length 4 and its box has no width.
  layer stacked_corners = verify::merge({rect(0, 0, 10, 10), rect(10, 14, 20, 24)});
  // Its corner (23, 24) is 3 across and 4 up from the metal's corner (20, 20), a distance of
  // exactly 5, so it meets an inclusive bound of 5 without any rounding.
  layer beyond_metal = verify::merge({rect(23, 24, 30, 30)});
  // A square's corner (2, 5) over a triangle's 45-degree side on y = x:
  // 3 / sqrt(2) apart, the foot at (3.5, 3.5).
  layer corner_to_slant = verify::merge({{{0, 0}, {10, 0}, {10, 10}}, rect(-3, 5, 2, 10)});
  // The arms end at x = 10 and start again at x = 14 above a base 10 high. The notch is therefore
  // 4 wide and runs from y = 10 to y = 30, all within one merged figure.
  layer u_shape = verify::merge({rect(0, 0, 24, 10), rect(0, 0, 10, 30), rect(14, 0, 24, 30)});
  // The layers are held by pointer, so they must outlive the table; second is null for a check of
  // one layer.
  struct row {
    std::string what;
    check_kind kind;
    range r;
    const layer* first;
    const layer* second;
    std::vector<verify::box> markers;
  };
  // The ovlp row expects two equal boxes for each square because each overlap is measured in both
  // directions. The first overlap is 10 by 10; the second is 6 across, from x = 14 to x = 20, and
  // 10 along, so all four measures are within the inclusive bound of 10. The slant row's box 2, 3,
  // 4, 5 holds the line from (2, 5) to its foot (3.5, 3.5), rounded outward.
  const row rows[] = {
      {"sep exactly at an exclusive bound", check_kind::sep, below(4, false), &pair, nullptr, {}},
      {"sep exactly at an inclusive bound", check_kind::sep, below(4, true), &pair, nullptr, {{10, 0, 14, 10}}},
      {"sep below a lower bound", check_kind::sep, between(5, false, 8, false), &pair, nullptr, {}},
      {"sep corner to corner below its bound", check_kind::sep, below(5, false), &diagonal_pair, nullptr, {}},
      {"sep corner to corner at its bound", check_kind::sep, below(5, true), &diagonal_pair, nullptr, {{10, 10, 13, 14}}},
      {"sep corner to corner above a lower bound", check_kind::sep, between(4, false, 6, false), &diagonal_pair, nullptr,
       {{10, 10, 13, 14}}},
      {"sep of corners one above the other", check_kind::sep, below(5, false), &stacked_corners, nullptr, {{10, 10, 10, 14}}},
      {"sep corner to corner across two layers", check_kind::sep, below(5, true), &metal, &beyond_metal,
       {{20, 20, 23, 24}}},
      {"sep from a corner to a 45-degree side", check_kind::sep, below(3, false), &corner_to_slant, nullptr,
       {{2, 3, 4, 5}}},
      {"sep from a corner to a 45-degree side beyond the bound", check_kind::sep, below(2, true), &corner_to_slant,
       nullptr, {}},
      {"width of a bar", check_kind::width, below(4, false), &bar, nullptr, {{0, 0, 30, 3}}},
      {"width at a lower bound", check_kind::width, between(3, false, 4, false), &bar, nullptr, {}},
      {"a wide square has no width fault", check_kind::width, below(4, false), &metal, nullptr, {}},
      {"enc of cuts: 1 inside, and flush", check_kind::enc, below(2, false), &metal, &cuts,
       {{0, 5, 1, 9}, {10, 0, 14, 0}}},
      {"the flush cut alone at enc == 0", check_kind::enc, between(0, true, 0, true), &metal, &cuts, {{10, 0, 14, 0}}},
      // The diagonal strip is 3 / sqrt(2) wide across its slanted sides.
      {"width across 45-degree sides", check_kind::width, between(2, false, 3, false), &diagonal, nullptr, {{1, 0, 22, 20}}},
      {"sep between the squares' layers", check_kind::sep, below(5, false), &metal, &pair, {}},
      {"ovlp of the squares into the metal", check_kind::ovlp, below(10, true), &metal, &pair,
       {{0, 0, 10, 10}, {0, 0, 10, 10}, {14, 0, 20, 10}, {14, 0, 20, 10}}},  // across and along
      {"a notch of a U", check_kind::notch, below(5, false), &u_shape, nullptr, {{10, 10, 14, 30}}},
      {"the area of the bar", check_kind::area, between(89, false, 90, true), &bar, nullptr, {{0, 0, 30, 3}}},
      {"no figure this small", check_kind::area, below(90, false), &bar, nullptr, {}},
  };
  // A failing row does not stop the others, and the trace puts the row's text in the failure
  // message.
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<verify::box> got;
    for (const verify::marker& m : verify::run_check(r.kind, r.r, *r.first, r.second)) got.push_back(m.at);
    EXPECT_EQ(got, r.markers);
  }
}

// Each row goes through two steps: run_check picks the pairs that pass the range and the options,
// then shape_markers turns those pairs into the boxes to mark. A row can therefore fail because of
// the choice of pairs or because of their shape.
TEST(EdgeChecks, WhatTheModifiersChooseAndMark) {
  // Two 10 x 10 squares 4 apart; two squares whose corners face 3 across
  // and 4 up; a metal square and a square beyond its corner on a second
  // layer; a 3-wide bar.
  layer pair = verify::merge({rect(0, 0, 10, 10), rect(14, 0, 24, 10)});
  layer diagonal_pair = verify::merge({rect(0, 0, 10, 10), rect(13, 14, 23, 24)});
  layer metal = verify::merge({rect(0, 0, 20, 20)});
  layer beyond_metal = verify::merge({rect(23, 24, 30, 30)});
  // The facing parts of its long sides are 30 long. The length rows rely on this: 29 < length < 31
  // keeps the fault, while 30 < length < 40 drops it because the lower bound is exclusive.
  layer bar = verify::merge({rect(0, 0, 30, 3)});
  // A bar 2 beyond the metal's right side, facing it over 3.
  layer beside_metal = verify::merge({rect(22, 5, 40, 8)});
  // A square's corner (2, 5) over a triangle's 45-degree side on y = x.
  layer corner_to_slant = verify::merge({{{0, 0}, {10, 0}, {10, 10}}, rect(-3, 5, 2, 10)});
  using verify::marker_shape;
  using verify::pair_nets;
  // Nets are given by figure index, one entry per figure, with -1 for a figure on no net. For a
  // check of one layer, a holds the nets of both sides of a pair and b stays empty; for two layers
  // each has its own list.
  auto with = [](marker_shape shape, bool parallel, bool not_parallel, pair_nets nets, std::vector<int> a,
                 std::vector<int> b) {
    verify::check_options o;
    o.shape = shape, o.parallel = parallel, o.not_parallel = not_parallel, o.nets = nets;
    o.nets_a = std::move(a), o.nets_b = std::move(b);
    return o;
  };
  // Changes only the marker shape and leaves the choice of pairs open, so the shape rows show
  // marking alone.
  auto shaped = [&](marker_shape shape) { return with(shape, false, false, pair_nets::any, {}, {}); };
  // A length range on the first edge's facing part, or on the second's.
  auto lengths = [&](bool of_second, const range& r) {
    // The flag and the range must be set on the same side, which is why both choices hang on
    // of_second. The other side keeps its defaults.
    verify::check_options o;
    (of_second ? o.has_length_b : o.has_length_a) = true;
    (of_second ? o.length_b : o.length_a) = r;
    return o;
  };
  // One option is switched on in each, so that its effect is seen on its own. For shielded, the
  // bar from x = 11 to 13 lies in the gap from 10 to 14: the two gaps of 1 beside it remain, and
  // the gap of 4 across it goes.
  verify::check_options opposite, as_drawn, shielded;
  opposite.opposite = true, as_drawn.as_drawn = true, shielded.shielded = true;
  // The two squares with a bar in their gap; the metal, the square beyond
  // its corner and a small square across the line between the corners.
  layer pair_and_bar = verify::merge({rect(0, 0, 10, 10), rect(14, 0, 24, 10), rect(11, 2, 13, 8)});
  // The line from (20, 20) to (23, 24) passes through about (21, 21.3) and (22, 22.7), inside the
  // small square, so the long measure is shielded. The short one from (20, 20) to (21, 21) has
  // nothing in between and stays.
  layer beyond_and_between = verify::merge({rect(23, 24, 30, 30), rect(21, 21, 22, 23)});
  // A square beyond the corner 4 across and 4 up, and one whose corner
  // touches the line between the two corners.
  layer beyond_and_touching = verify::merge({rect(24, 24, 30, 30), rect(22, 18, 26, 22)});
  // Two 3-wide bars drawn one on the other, not merged.
  const layer abutting({rect(0, 0, 30, 3), rect(0, 3, 30, 6)});
  // Rows take whole option sets, and an empty pair of braces in that place means a plain check.
  // The abutting layer is built straight from its rings because merging would make one bar 6 wide,
  // leaving no width under 4 to find.
  struct row {
    std::string what;
    check_kind kind;
    range r;
    const layer* first;
    const layer* second;
    verify::check_options options;
    std::vector<verify::box> markers;
  };
  // Length rows measure the facing part, not the gap: the two squares face each other over 10, so
  // length <= 10 keeps the pair and length < 10 drops it. A corner measure has a part of length 0,
  // so it fails 0 < length but passes length < 1. The touching row has its corners at (20, 20) and
  // (24, 24), about 5.66 apart, and the other square meets that line only at (22, 22).
  const row rows[] = {
      {"fig marks both squares of the gap", check_kind::sep, below(4, true), &pair, nullptr, shaped(marker_shape::fig),
       {{0, 0, 10, 10}, {14, 0, 24, 10}}},
      {"figa of one layer marks both as fig", check_kind::sep, below(4, true), &pair, nullptr,
       shaped(marker_shape::figa), {{0, 0, 10, 10}, {14, 0, 24, 10}}},
      {"edge marks the two facing sides", check_kind::sep, below(4, true), &pair, nullptr, shaped(marker_shape::edge),
       {{10, 0, 10, 10}, {14, 0, 14, 10}}},
      {"figa marks the first layer's figure", check_kind::sep, below(5, true), &metal, &beyond_metal,
       shaped(marker_shape::figa), {{0, 0, 20, 20}}},
      {"figb marks the second layer's figure", check_kind::sep, below(5, true), &metal, &beyond_metal,
       shaped(marker_shape::figb), {{23, 24, 30, 30}}},
      {"edge of a corner measure marks the two corners", check_kind::sep, below(5, true), &metal, &beyond_metal,
       shaped(marker_shape::edge), {{20, 20, 20, 20}, {23, 24, 23, 24}}},
      {"edgeb marks the second layer's corner", check_kind::sep, below(5, true), &metal, &beyond_metal,
       shaped(marker_shape::edgeb), {{23, 24, 23, 24}}},
      {"fig of a width fault marks its figure once", check_kind::width, below(4, false), &bar, nullptr,
       shaped(marker_shape::fig), {{0, 0, 30, 3}}},
      {"edge of a width fault marks both long sides", check_kind::width, below(4, false), &bar, nullptr,
       shaped(marker_shape::edge), {{0, 0, 30, 0}, {0, 3, 30, 3}}},
      {"parallel keeps the gap between sides", check_kind::sep, below(4, true), &pair, nullptr,
       with(marker_shape::strip, true, false, pair_nets::any, {}, {}), {{10, 0, 14, 10}}},
      {"parallel drops the corner measure", check_kind::sep, below(5, true), &diagonal_pair, nullptr,
       with(marker_shape::strip, true, false, pair_nets::any, {}, {}), {}},
      {"notParallel keeps the corner measure", check_kind::sep, below(5, true), &diagonal_pair, nullptr,
       with(marker_shape::strip, false, true, pair_nets::any, {}, {}), {{10, 10, 13, 14}}},
      {"notParallel drops the gap between sides", check_kind::sep, below(4, true), &pair, nullptr,
       with(marker_shape::strip, false, true, pair_nets::any, {}, {}), {}},
      {"sameNet keeps a gap on one net", check_kind::sep, below(4, true), &pair, nullptr,
       with(marker_shape::strip, false, false, pair_nets::same, {3, 3}, {}), {{10, 0, 14, 10}}},
      {"sameNet drops a gap between two nets", check_kind::sep, below(4, true), &pair, nullptr,
       with(marker_shape::strip, false, false, pair_nets::same, {3, 4}, {}), {}},
      {"diffNet keeps a gap between two nets", check_kind::sep, below(4, true), &pair, nullptr,
       with(marker_shape::strip, false, false, pair_nets::different, {3, 4}, {}), {{10, 0, 14, 10}}},
      {"diffNet drops a gap on one net", check_kind::sep, below(4, true), &pair, nullptr,
       with(marker_shape::strip, false, false, pair_nets::different, {3, 3}, {}), {}},
      {"a figure on no net is on neither one net nor two", check_kind::sep, below(4, true), &pair, nullptr,
       with(marker_shape::strip, false, false, pair_nets::different, {-1, 4}, {}), {}},
      {"the nets of two layers are each layer's", check_kind::sep, below(5, true), &metal, &beyond_metal,
       with(marker_shape::strip, false, false, pair_nets::same, {7}, {7}), {{20, 20, 23, 24}}},
      {"length keeps a run as long as its bound", check_kind::sep, below(4, true), &pair, nullptr,
       lengths(false, below(10, true)), {{10, 0, 14, 10}}},
      {"length drops a run longer than its bound", check_kind::sep, below(4, true), &pair, nullptr,
       lengths(false, below(10, false)), {}},
      {"length with a lower bound keeps a longer run", check_kind::sep, below(4, true), &pair, nullptr,
       lengths(false, between(9, false, 100, false)), {{10, 0, 14, 10}}},
      {"a corner measure has no length", check_kind::sep, below(5, true), &diagonal_pair, nullptr,
       lengths(false, between(0, false, 100, false)), {}},
      {"a corner measure is under any upper length", check_kind::sep, below(5, true), &diagonal_pair, nullptr,
       lengths(false, below(1, false)), {{10, 10, 13, 14}}},
      {"lengthb measures the second layer's part", check_kind::sep, below(2, true), &metal, &beside_metal,
       lengths(true, below(3, false)), {}},
      {"lengthb at its inclusive bound", check_kind::sep, below(2, true), &metal, &beside_metal,
       lengths(true, below(3, true)), {{20, 5, 22, 8}}},
      {"length of a width fault is the bar's length", check_kind::width, below(4, false), &bar, nullptr,
       lengths(false, between(29, false, 31, false)), {{0, 0, 30, 3}}},
      {"a width fault shorter than the length asked", check_kind::width, below(4, false), &bar, nullptr,
       lengths(false, between(30, false, 40, false)), {}},
      {"opposite keeps the gap between sides", check_kind::sep, below(4, true), &pair, nullptr, opposite,
       {{10, 0, 14, 10}}},
      {"opposite drops the corner to corner measure", check_kind::sep, below(5, true), &diagonal_pair, nullptr,
       opposite, {}},
      {"opposite drops it across two layers", check_kind::sep, below(5, true), &metal, &beyond_metal, opposite, {}},
      {"opposite keeps a corner square to a 45-degree side", check_kind::sep, below(3, false), &corner_to_slant,
       nullptr, opposite, {{2, 3, 4, 5}}},
      {"as drawn each of two abutting bars is narrow", check_kind::width, below(4, false), &abutting, nullptr,
       as_drawn, {{0, 0, 30, 3}, {0, 3, 30, 6}}},
      {"their shared side is no gap between them", check_kind::sep, below(4, false), &abutting, nullptr, as_drawn, {}},
      {"without shielded a bar in the gap does not hide it", check_kind::sep, below(4, true), &pair_and_bar, nullptr,
       {}, {{10, 0, 14, 10}, {10, 2, 11, 8}, {13, 2, 14, 8}}},
      {"shielded drops the gap with a bar in it", check_kind::sep, below(4, true), &pair_and_bar, nullptr, shielded,
       {{10, 2, 11, 8}, {13, 2, 14, 8}}},
      {"shielded drops a corner measure across a figure", check_kind::sep, below(5, true), &metal,
       &beyond_and_between, shielded, {{20, 20, 21, 21}}},
      {"a figure touching the line does not shield it", check_kind::sep, below(6, true), &metal,
       &beyond_and_touching, shielded, {{20, 18, 22, 20}, {20, 20, 24, 24}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Both calls need the same options, kind and layers, since the markers refer to figures by
    // their index in those layers.
    const auto found = verify::run_check(r.kind, r.r, *r.first, r.second, r.options);
    EXPECT_EQ(verify::shape_markers(found, r.options, r.kind, *r.first, r.second).boxes, r.markers);
  }
  // The findings made a layer: the figures themselves, or an edge layer of
  // the facing parts running as their figures' boundaries run.
  const auto gap = verify::run_check(check_kind::sep, below(4, true), pair, nullptr);
  // The same findings are asked for as a layer rather than as boxes, the form in which a later
  // step could take them as input.
  const layer figures = verify::shape_markers(gap, shaped(marker_shape::fig), check_kind::sep, pair, nullptr).made;
  EXPECT_FALSE(figures.edge_layer);
  EXPECT_EQ(figures.figures.size(), 2u);
  const layer sides = verify::shape_markers(gap, shaped(marker_shape::edge), check_kind::sep, pair, nullptr).made;
  // These two stop the test on failure, because the loop below would pass without checking
  // anything if there were no edges.
  ASSERT_TRUE(sides.edge_layer);
  ASSERT_EQ(sides.edges.size(), 2u);
  for (const verify::edge& e : sides.edges) {
    // The left square's right side runs up, the right square's left side down.
    const bool left = e.p.x == 10;
    // Equal x makes the part vertical, and the signed difference below then checks its length and
    // its direction together. A part 10 long that runs the wrong way fails.
    EXPECT_EQ(e.p.x, e.q.x);
    EXPECT_EQ(e.q.y - e.p.y, left ? 10 : -10);
  }
}

// The squared distance is kept as a fraction so that comparisons are exact. It becomes a double
// only here, for printing, so two markers that differ may still print alike.
std::string describe(const verify::marker& m) {
  return "(" + std::to_string(m.at.x1) + "," + std::to_string(m.at.y1) + "," + std::to_string(m.at.x2) + "," +
         std::to_string(m.at.y2) + ") figures " + std::to_string(m.figure_a) + "/" + std::to_string(m.figure_b) +
         " distance^2 " + std::to_string(double(m.distance_num) / double(m.distance_den));
}

// One layout in both forms: l keeps the rings as generated, for runs through a rules file, and the
// layers are their merged form, for direct calls to the kernel and the oracle.
struct generated {
  check_oracle::layout l;
  layer m1, m2, cut, poly, diff, gate;
  explicit generated(unsigned seed, int figures) : l(check_oracle::generate(seed, figures)) {
    m1 = verify::merge(l.m1), m2 = verify::merge(l.m2), cut = verify::merge(l.cut);
    poly = verify::merge(l.poly), diff = verify::merge(l.diff);
    // Poly and diff must already be merged here. The result is the reference for the antenna
    // test's gates, and the rules text forms the same layer with geomAnd.
    gate = verify::combine(poly, diff, verify::combine_op::and_);
  }
};

// The ways a range is written: below a bound, up to it, and between two
// (each either way round); as the kernel takes it, in internal units, and as a
// rules file writes it, in user units of half as many (the bound is even,
// the lower bound 2).
struct range_form {
  // The two members must describe the same condition. If one changes alone, the run through a
  // rules file no longer agrees with the oracle.
  range r;
  std::string text;
};
// For example, a bound of 6 with seed 2 gives 2 < v <= 6 for the kernel and "1 < width <= 3" for
// the file. An odd bound would be cut by the whole-number division and the two would part; a bound
// of 2 or less would leave nothing between the lower and upper bounds.
range_form range_of(unsigned seed, double bound, const std::string& keyword) {
  const std::string b = std::to_string(int(bound) / 2);
  switch (seed % 4) {
    case 0: return {below(bound, false), keyword + " < " + b};
    case 1: return {below(bound, true), b + " >= " + keyword};
    case 2: return {between(2, false, bound, true), "1 < " + keyword + " <= " + b};
    default: return {between(2, true, bound, false), b + " > " + keyword + " >= 1"};
  }
}

// The text in what also ends the test's name, so it may hold only letters, digits and underscores
// and must differ from row to row.
struct kind_row {
  std::string what;
  check_kind kind;
  double bound;
  bool two_layers;
  std::string keyword;
};
// The bounds are even to suit range_of. In the tests a row of two layers takes m1 first and m2
// second, except that enc takes the cuts as its second layer.
const kind_row generated_kinds[] = {
    {"width", check_kind::width, 6, false, "width"},
    {"sep_of_one_layer", check_kind::sep, 6, false, "sep"},
    {"sep_of_two_layers", check_kind::sep, 6, true, "sep"},
    {"enc_of_cuts_by_metal", check_kind::enc, 4, true, "enc"},
    {"notch", check_kind::notch, 6, false, "notch"},
    {"ovlp_of_two_layers", check_kind::ovlp, 6, true, "ovlp"},
};

// Runs rules files on cells of generated layouts.
class GeneratedRules : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so the runtime is up before any rules file is
  // compiled.
  static void SetUpTestSuite() { ilInitLisp(); }
  // The program of a rules block's body, compiled once for cells of the
  // scale (an unchanged file comes from the cache).
  const verify::rule_program& rules_of(const std::string& body, const check_oracle::fake_cell& cell) {
    // Looking up a new body adds an empty entry, which both marks it as not yet written and makes
    // the map's size a fresh number for the file name. The reference stays good because later
    // insertions do not move a map's entries.
    std::string& path = paths[body];
    if (path.empty()) {
      path = (folder.path() / ("rules" + std::to_string(paths.size()) + ".rul")).string();
      // The stream is a temporary, closed at the end of the statement, so the whole file is on
      // disk before the compiler opens it.
      std::ofstream(path) << "drcExtractRules(\n" << body << "\n)\n";
    }
    // Holds back what the compiler prints, so that it appears only as part of a failure message.
    output_capture quiet;
    const verify::rule_program* program = verify_rules::compile_rules_file(path, cell);
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and the caller gets an empty program to go on with. Its marker count will then
    // usually fail as well.
    if (!program) ADD_FAILURE() << body << ": " << quiet.out() << quiet.err();
    static const verify::rule_program none;
    return program ? *program : none;
  }
  // The boxes of the markers a run leaves on the cell, in order.
  static std::vector<verify::box> marked(const check_oracle::fake_cell& cell) {
    // Labels are dropped and repeats kept, so two markers on the same box still count as two when
    // compared with the oracle's list.
    std::vector<verify::box> out;
    for (const auto& m : cell.markers) out.push_back(m.first);
    std::sort(out.begin(), out.end());
    return out;
  }
  // Both members belong to one test's fixture object, so the paths are forgotten together with the
  // folder they point into.
  temp_folder folder;
  std::map<std::string, std::string> paths;
};

// One rule kind per case, so that the shards share the work.
class GeneratedLayouts : public GeneratedRules, public ::testing::WithParamInterface<kind_row> {};

// Each seed is checked twice. First the engine's markers must equal the oracle's in every respect
// that marker equality covers; then the rules file's run must leave the same number of markers and
// the same boxes.
TEST_P(GeneratedLayouts, AgreeWithEveryPairOfEdges) {
  const kind_row& k = GetParam();
  {
    long long found = 0, at_bound = 0;
    for (unsigned seed = 1; seed <= 100; ++seed) {
      // The figure count goes with the seed: 200, 250 or 300 as seed % 3 is 0, 1 or 2.
      generated g(seed, 200 + int(seed % 3) * 50);
      range_form form = range_of(seed, k.bound, k.keyword);
      const range& r = form.r;
      const layer& first = g.m1;
      // Null tells both engine and oracle that the check is of one layer against itself.
      const layer* second = !k.two_layers ? nullptr : k.kind == check_kind::enc ? &g.cut : &g.m2;
      std::vector<verify::marker> engine = verify::run_check(k.kind, r, first, second);
      std::vector<verify::marker> oracle = check_oracle::brute_check(k.kind, r, first, second);
      // Markers of one strip at two distances come in either order.
      auto order = [](const verify::marker& x, const verify::marker& y) {
        // Fractions are compared by cross-multiplying, which needs positive denominators and
        // avoids division: 9/2 comes before 5/1 because 9 * 1 < 5 * 2. Without this last key,
        // markers with the same box and figures could pair up wrongly below.
        return std::tie(x.at, x.figure_a, x.figure_b) < std::tie(y.at, y.figure_a, y.figure_b) ||
               (std::tie(x.at, x.figure_a, x.figure_b) == std::tie(y.at, y.figure_a, y.figure_b) &&
                x.distance_num * y.distance_den < y.distance_num * x.distance_den);
      };
      std::sort(engine.begin(), engine.end(), order);
      std::sort(oracle.begin(), oracle.end(), order);
      // Must stop the test on a mismatch, since the loop indexes both lists by the engine's size.
      ASSERT_EQ(engine.size(), oracle.size()) << k.what << " seed " << seed;
      for (size_t i = 0; i < engine.size(); ++i) {
        ASSERT_TRUE(engine[i] == oracle[i]) << k.what << " seed " << seed << " marker " << i << " at " << describe(engine[i])
                                            << " vs " << describe(oracle[i]);
        // Tests whether the squared distance equals the squared bound without dividing: for a
        // bound of 6, the numerator must be 36 times the denominator. Only seeds whose range
        // includes its upper bound, those with seed % 4 of 1 or 2, can add to this count.
        if (engine[i].distance_num == __int128(k.bound * k.bound) * engine[i].distance_den) ++at_bound;
      }
      found += long(engine.size());

      // The same check written in a rules file and run on a cell of the
      // layout's unmerged figures, two internal units to the user unit,
      // leaves the oracle's markers on the cell.
      check_oracle::fake_cell cell;
      // Must agree with the halving in range_of; at any other scale the text would ask for
      // different distances than r.
      cell.units = 2;
      cell.layers = {{"m1", g.l.m1}, {"m2", g.l.m2}, {"cut", g.l.cut}};
      // The names follow the order of first and second above, which matters for enc: the metal
      // encloses and the cuts are enclosed.
      const std::string layers = !k.two_layers ? "m1" : k.kind == check_kind::enc ? "m1 cut" : "m1 m2";
      const std::string check = "drc(" + layers + " " + form.text + ")";
      // The run returns how many markers it made, so a wrong count is reported with the rule's
      // text before any boxes are compared.
      ASSERT_EQ(verify::run_rule_program(rules_of(check, cell), cell), int(oracle.size()))
          << k.what << " seed " << seed << ": " << check;
      std::vector<verify::box> expected;
      for (const verify::marker& m : oracle) expected.push_back(m.at);
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(marked(cell), expected) << k.what << " seed " << seed << ": " << check;
    }
    // The layouts exercise the check, bounds met exactly included.
    EXPECT_GT(found, 50) << k.what;
    // An empty list on both sides would also agree, so these totals over all seeds make sure that
    // the comparison had something to compare, at the bound too.
    EXPECT_GT(at_bound, 0) << k.what;
  }
}

// What a check with modifiers marks, reckoned from the oracle's pairs: each
// figure of a pair, or each facing edge part, once.
std::vector<verify::box> marks_of(const std::vector<verify::marker>& pairs, verify::marker_shape shape, bool two,
                                  const layer& first, const layer* second) {
  using verify::marker_shape;
  // The figure shapes mark whole figures by their bounds; the others mark facing edge parts. A
  // strip is not handled here, so callers take its boxes straight from the pairs.
  const bool figures = shape == marker_shape::fig || shape == marker_shape::figa || shape == marker_shape::figb;
  // With one layer, both sides are marked whatever the shape's letter says. With two, a shape
  // ending in a leaves out the second side and one ending in b leaves out the first.
  const bool a = !two || (shape != marker_shape::figb && shape != marker_shape::edgeb);
  const bool b = !two || (shape != marker_shape::figa && shape != marker_shape::edgea);
  std::set<std::tuple<int, int, int, int, int, int>> seen;  // side, figure or part
  std::vector<verify::box> out;
  auto add = [&](int side, int figure, const verify::edge& e) {
    // Side 1 reads through second, so two may be true only when second is not null; the callers
    // work it out that way.
    const layer& on = side == 1 ? *second : first;
    // A figure needs just its side and index, and zeros fill the rest so that both kinds of key
    // share one set. An edge key also holds the figure, so equal parts of two different figures
    // are both marked.
    const auto key = figures ? std::make_tuple(side, figure, 0, 0, 0, 0)
                             : std::make_tuple(side, e.p.x, e.p.y, e.q.x, e.q.y, e.figure);
    // A figure or part seen in an earlier pair is skipped: a square with gaps on two sides is in
    // two pairs but is marked once.
    if (!seen.insert(key).second) return;
    // An edge may run in either direction, so its ends are put in order to give a proper box. A
    // corner's part has equal ends and gives a box that is a single point.
    out.push_back(figures ? verify::bounds(on.figures[size_t(figure)])
                          : verify::box{std::min(e.p.x, e.q.x), std::min(e.p.y, e.q.y), std::max(e.p.x, e.q.x),
                                        std::max(e.p.y, e.q.y)});
  };
  for (const verify::marker& m : pairs) {
    if (a) add(0, m.figure_a, m.edge_a);
    // With one layer both ends go in as side 0, so a figure that is first in one pair and second
    // in another is still marked once.
    if (b) add(two ? 1 : 0, m.figure_b, m.edge_b);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Options are mixed by the seed, so one run joins several of them. Seed 17, for example, gives
// edgeb, notParallel, opposite, shielded, different nets and a first part at least 4 long.
TEST_P(GeneratedLayouts, ModifiersAgreeWithEveryPairOfEdges) {
  using verify::marker_shape;
  const kind_row& k = GetParam();
  const marker_shape shapes[] = {marker_shape::fig, marker_shape::figa, marker_shape::figb,
                                 marker_shape::edge, marker_shape::edgea, marker_shape::edgeb};
  long long found = 0;
  for (unsigned seed = 1; seed <= 100; ++seed) {
    generated g(seed, 200 + int(seed % 3) * 50);
    const range r = range_of(seed, k.bound, k.keyword).r;
    const layer& first = g.m1;
    const layer* second = !k.two_layers ? nullptr : k.kind == check_kind::enc ? &g.cut : &g.m2;
    // Seeded from the layout's own seed, so a failing seed gives the same nets when run again.
    std::mt19937 rng(seed);
    verify::check_options o;
    // Of one layer, figb and edgeb are refused by the rules; they mark as
    // fig and edge.
    o.shape = shapes[seed % 6];
    // The two remainders of 5 exclude each other, so parallel and notParallel are never asked for
    // together, while opposite and shielded follow other remainders and may join either.
    o.parallel = seed % 5 == 1, o.not_parallel = seed % 5 == 2, o.opposite = seed % 7 == 3, o.shielded = seed % 3 == 2;
    o.nets = seed % 3 == 0 ? verify::pair_nets::any : seed % 3 == 1 ? verify::pair_nets::same : verify::pair_nets::different;
    // Runs at least 4 long, or the second's part shorter than 6: corners
    // have parts of no length.
    o.has_length_a = seed % 4 == 1, o.length_a = between(4, true, 1e6, false);
    // The second part's length is asked for only when there is a second layer.
    o.has_length_b = seed % 4 == 2 && second != nullptr, o.length_b = below(6, false);
    // Few nets, some figures on none, so that pairs of each kind occur.
    for (size_t i = 0; i < first.figures.size(); ++i) o.nets_a.push_back(int(rng() % 4) - 1);
    if (second)
      for (size_t i = 0; i < second->figures.size(); ++i) o.nets_b.push_back(int(rng() % 4) - 1);
    const std::vector<verify::marker> oracle = check_oracle::brute_check(k.kind, r, first, second, o);
    // Decides whether marks_of keeps the two sides apart, and is true only when second is set.
    const bool two = second != nullptr && k.kind != check_kind::width && k.kind != check_kind::notch;
    const std::vector<verify::box> expected = marks_of(oracle, o.shape, two, first, second);
    const auto engine = verify::run_check(k.kind, r, first, second, o);
    // The number of pairs is compared before the marks, so a wrong choice of pairs shows up even
    // where dropping repeated marks would hide it.
    ASSERT_EQ(engine.size(), oracle.size()) << k.what << " seed " << seed;
    ASSERT_EQ(verify::shape_markers(engine, o, k.kind, first, second).boxes, expected) << k.what << " seed " << seed;
    found += long(expected.size());
  }
  // Notches lie within one figure, so no pair of them is on two nets.
  EXPECT_GT(found, 20) << k.what;
}

// Each figure as drawn on its own: overlapping and abutting figures are
// not joined.
layer as_drawn(const std::vector<sla_ring>& figures) {
  layer out;
  for (const sla_ring& f : figures) {
    // Merging a ring on its own brings it to the same form as the merged layers without joining it
    // to its neighbours. All figures that come of it are added, so indexes in the result need not
    // match those of the input.
    const layer one = verify::merge({f});
    out.figures.insert(out.figures.end(), one.figures.begin(), one.figures.end());
  }
  return out;
}

// The figure and edge modes, parallel, opposite, raw, shielded and length
// written in a rules file mark the cell as the oracle's pairs say.
TEST_P(GeneratedLayouts, ModifiersOfARulesFileMarkTheCell) {
  // One word is tried per seed, and 30 seeds over nine words use each at least three times. figb
  // and edgeb are left out because the rules refuse them for one layer.
  const kind_row& k = GetParam();
  const char* const words[] = {"fig",         "figa",     "edge", "edgea",   "parallel",
                               "notParallel", "opposite", "raw",  "shielded"};
  for (unsigned seed = 1; seed <= 30; ++seed) {
    generated g(seed, 200);
    const range_form form = range_of(seed, k.bound, k.keyword);
    const std::string word = words[seed % 9];
    // These stand in for the merged layers when the word is raw. The oracle must then see
    // overlapping and abutting figures apart, as the rules run does.
    const layer drawn_m1 = as_drawn(g.l.m1), drawn_second = as_drawn(k.kind == check_kind::enc ? g.l.cut : g.l.m2);
    const bool raw = word == "raw";
    const layer& first = raw ? drawn_m1 : g.m1;
    const layer* second = !k.two_layers ? nullptr : raw ? &drawn_second : k.kind == check_kind::enc ? &g.cut : &g.m2;
    verify::check_options o;
    // For raw no option is set: the difference lies wholly in the layers handed to the oracle. The
    // last branch maps the four shape words and takes whatever is left as edgea, so a new word
    // needs its own branch before it.
    if (word == "parallel") o.parallel = true;
    else if (word == "notParallel") o.not_parallel = true;
    else if (word == "opposite") o.opposite = true;
    else if (word == "shielded") o.shielded = true;
    else if (!raw) o.shape = word == "fig" ? verify::marker_shape::fig : word == "figa" ? verify::marker_shape::figa
                 : word == "edge" ? verify::marker_shape::edge : verify::marker_shape::edgea;
    // Some checks also ask for runs at least 4 long (8 internal units).
    const bool long_runs = seed % 4 == 3;
    if (long_runs) {
      o.has_length_a = true;
      // Only a lower bound is set, so a run of any length from 8 up passes. Corner measures, whose
      // parts have no length, drop out.
      o.length_a.has_lower = o.length_a.lower_inclusive = true, o.length_a.lower = 8;
    }
    const bool two = second != nullptr && k.kind != check_kind::width && k.kind != check_kind::notch;
    const std::vector<verify::marker> oracle = check_oracle::brute_check(k.kind, form.r, first, second, o);
    std::vector<verify::box> expected;
    // A strip gives one box per pair, repeats included, while the other shapes mark each figure or
    // part once. The count expected of the run is therefore the size of this list and not of the
    // oracle's.
    if (o.shape == verify::marker_shape::strip) {
      for (const verify::marker& m : oracle) expected.push_back(m.at);
      std::sort(expected.begin(), expected.end());
    } else {
      expected = marks_of(oracle, o.shape, two, first, second);
    }
    check_oracle::fake_cell cell;
    cell.units = 2;
    cell.layers = {{"m1", g.l.m1}, {"m2", g.l.m2}, {"cut", g.l.cut}};
    const std::string layers = !k.two_layers ? "m1" : k.kind == check_kind::enc ? "m1 cut" : "m1 m2";
    // Seed 3 on two metal layers, for example, writes "drc(m1 m2 3 > sep >= 1 edgea length >= 4)",
    // the 4 being the 8 internal units set above.
    const std::string check = "drc(" + layers + " " + form.text + " " + word + (long_runs ? " length >= 4" : "") + ")";
    ASSERT_EQ(verify::run_rule_program(rules_of(check, cell), cell), int(expected.size())) << check;
    ASSERT_EQ(marked(cell), expected) << k.what << " seed " << seed << ": " << check;
  }
}

// Every row runs all three parameterised tests, and its own text ends their names, so a single
// kind can be chosen by a filter.
INSTANTIATE_TEST_SUITE_P(EdgeChecks, GeneratedLayouts, ::testing::ValuesIn(generated_kinds),
                         [](const ::testing::TestParamInfo<kind_row>& info) { return info.param.what; });

// Touching along an edge or at a point must count as no overlap. The box that fills the frame's
// hole shares its whole outline with the frame and still gives false.
TEST(FigureOverlap, ABoxSharesAreaOnlyWithTheInsideOfAFigure) {
  // A frame (its hole joined by a slit), a triangle under y = x and an
  // octagon: a cut or gate box against figures of any shape.
  const sla_ring frame =
      verify::combine(verify::merge({rect(0, 0, 30, 30)}), verify::merge({rect(10, 10, 20, 20)}), verify::combine_op::and_not)
          .figures.at(0);
  // The slant is y = x with the inside below it. Boxes 2, 6, 6, 10 and 6, 2, 10, 6 both have a
  // corner on it at (6, 6), but the first lies above the line and the second below, so only the
  // second overlaps.
  const sla_ring triangle = {{0, 0}, {20, 0}, {20, 20}};
  // The cut corner nearest the origin runs along x + y = 10. A box from the origin to (5, 5) just
  // touches it, one to (6, 6) reaches 12 and so goes inside, and one ending at (4, 4) stays short
  // of it.
  const sla_ring octagon = {{10, 0}, {30, 0}, {40, 10}, {40, 30}, {30, 40}, {10, 40}, {0, 30}, {0, 10}};
  struct row {
    std::string what;
    const sla_ring* figure;
    sla_ring box;
    bool overlap;
  };
  const row rows[] = {
      {"inside the frame's hole", &frame, rect(12, 12, 18, 18), false},
      {"filling the hole, touching all round", &frame, rect(10, 10, 20, 20), false},
      {"across the hole's edge", &frame, rect(8, 12, 11, 14), true},
      {"within the frame's side", &frame, rect(2, 2, 8, 28), true},
      {"around the whole frame", &frame, rect(-1, -1, 31, 31), true},
      {"on the frame's outer edge from outside", &frame, rect(30, 5, 34, 9), false},
      {"above the slant, touching it at a corner", &triangle, rect(2, 6, 6, 10), false},
      {"on the slant along its corner", &triangle, rect(6, 2, 10, 6), true},
      {"across the slant", &triangle, rect(8, 6, 12, 10), true},
      {"in the octagon's cut corner, touching its side at a point", &octagon, rect(0, 0, 5, 5), false},
      {"in the octagon's cut corner, apart from its side", &octagon, rect(1, 1, 4, 4), false},
      {"reaching into the cut corner's side", &octagon, rect(0, 0, 6, 6), true},
      {"deep inside the octagon", &octagon, rect(15, 15, 25, 25), true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Overlap does not depend on which figure comes first, so each row is asked both ways round.
    EXPECT_EQ(verify::figures_overlap(r.box, *r.figure), r.overlap);
    EXPECT_EQ(verify::figures_overlap(*r.figure, r.box), r.overlap);
  }
}

using AntennaCheck = GeneratedRules;

// The rule is built twice, as a structure for the engine and oracle and as text for the cell. The
// two must change together: layers, vias, factors, mode and limit.
TEST_F(AntennaCheck, GeneratedLayoutsAgreeWithEveryNetsAreas) {
  // The rules of the same check: poly, m1 and m2 joined through the cuts,
  // the gates where poly crosses diffusion.
  const std::string connect =
      "polyd = geomOr(poly) m1d = geomOr(m1) m2d = geomOr(m2) cutd = geomOr(cut)\n"
      "geomConnect(via(cutd polyd m1d) via(cutd m1d m2d))\n"
      "gates = geomAnd(polyd diff)\n";
  long long found = 0;
  for (unsigned seed = 1; seed <= 100; ++seed) {
    generated g(seed, 200);
    verify::antenna_rule rule;
    // The other fields refer to conductors by their place in this list: 0 is poly, 1 is m1 and 2
    // is m2. The pointers lead into g, which must outlive the rule.
    rule.conductors = {&g.poly, &g.m1, &g.m2};
    // Each via names the two conductors it joins, so the cuts connect poly to m1 and m1 to m2, as
    // the two via terms of the rules text do.
    rule.vias = {{&g.cut, 0, 1}, {&g.cut, 1, 2}};
    rule.reference = 0;
    rule.gates = {&g.gate};
    // Each entry is a conductor's place and its factor, so m2 counts at half its area, matching
    // factor(m2d 0.5) in the text.
    rule.antennas = {{1, 1.0}, {2, 0.5}};
    rule.antenna_mode = seed % 2 ? verify::area_mode::sum : verify::area_mode::max;
    rule.has_limit = true;
    rule.keep = seed % 3 != 0;
    // The limit is a ratio of areas and has no unit, so unlike the distances of the edge checks it
    // is written in the text unhalved. Every fourth seed asks for ratios up to 8, the others for 1
    // or more.
    rule.limit = seed % 4 ? between(1, true, 1e9, false) : below(8, true);
    std::vector<verify::antenna_marker> engine = verify::run_antenna(rule);
    std::vector<verify::antenna_marker> oracle = check_oracle::brute_antenna(rule);
    // Only the engine's list is sorted, so brute_antenna must return its markers already in order
    // of box and then ratio.
    std::sort(engine.begin(), engine.end(), [](const verify::antenna_marker& a, const verify::antenna_marker& b) {
      return std::tie(a.at, a.ratio) < std::tie(b.at, b.ratio);
    });
    ASSERT_EQ(engine.size(), oracle.size()) << "seed " << seed;
    for (size_t i = 0; i < engine.size(); ++i) {
      EXPECT_EQ(engine[i].at, oracle[i].at) << "seed " << seed;
      // Ratios are compared for exact equality, so engine and oracle must reach the same number to
      // the last bit.
      EXPECT_EQ(engine[i].ratio, oracle[i].ratio) << "seed " << seed;
    }
    found += long(engine.size());

    // Written as rules, on a cell of the unmerged figures.
    check_oracle::fake_cell cell;
    cell.units = 2;
    cell.layers = {{"m1", g.l.m1}, {"m2", g.l.m2}, {"cut", g.l.cut}, {"poly", g.l.poly}, {"diff", g.l.diff}};
    const std::string word = rule.keep ? "keep" : "ignore";
    // Seed 12, for example, ends in "antenna(max m1d m2d) factor(m2d 0.5) ignore <= 8)", being
    // even, a multiple of 3 and a multiple of 4.
    const std::string check = connect + "drcAntenna(polyd gate(gates) antenna(" + (seed % 2 ? "sum" : "max") +
                              " m1d m2d) factor(m2d 0.5) " +
                              (seed % 4 ? "1 <= " + word + " < 1000000000" : word + " <= 8") + ")";
    ASSERT_EQ(verify::run_rule_program(rules_of(check, cell), cell), int(oracle.size())) << "seed " << seed << ": " << check;
    std::vector<verify::box> expected;
    for (const verify::antenna_marker& m : oracle) expected.push_back(m.at);
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(marked(cell), expected) << "seed " << seed << ": " << check;
  }
  // Guards against layouts that give no antenna markers, on which every comparison above would
  // hold trivially.
  EXPECT_GT(found, 100);
}

}  // namespace
