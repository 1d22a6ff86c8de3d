#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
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

range below(double v, bool inclusive) {
  range r;
  r.has_upper = true, r.upper = v, r.upper_inclusive = inclusive;
  return r;
}
range between(double lo, bool lo_in, double hi, bool hi_in) {
  range r = below(hi, hi_in);
  r.has_lower = true, r.lower = lo, r.lower_inclusive = lo_in;
  return r;
}

TEST(EdgeChecks, WhatEachCheckMeasures) {
  // Two 10 x 10 squares 4 apart, a 3-wide bar, a cut 1 inside a metal edge
  // and one flush with it, and a diagonal strip 3 * sqrt(2) wide.
  layer pair = verify::merge({rect(0, 0, 10, 10), rect(14, 0, 24, 10)});
  layer bar = verify::merge({rect(0, 0, 30, 3)});
  layer metal = verify::merge({rect(0, 0, 20, 20)});
  layer cuts = verify::merge({rect(1, 5, 5, 9), rect(10, 0, 14, 4)});
  layer diagonal = verify::merge({{{0, 0}, {3, 0}, {23, 20}, {20, 20}}});
  // Corner to corner: 3 across and 4 up (5 apart), and 4 straight up from
  // a corner with no length of edge in common.
  layer diagonal_pair = verify::merge({rect(0, 0, 10, 10), rect(13, 14, 23, 24)});
  layer stacked_corners = verify::merge({rect(0, 0, 10, 10), rect(10, 14, 20, 24)});
  layer beyond_metal = verify::merge({rect(23, 24, 30, 30)});
  // A square's corner (2, 5) over a triangle's 45-degree side on y = x:
  // 3 / sqrt(2) apart, the foot at (3.5, 3.5).
  layer corner_to_slant = verify::merge({{{0, 0}, {10, 0}, {10, 10}}, rect(-3, 5, 2, 10)});
  layer u_shape = verify::merge({rect(0, 0, 24, 10), rect(0, 0, 10, 30), rect(14, 0, 24, 30)});
  struct row {
    std::string what;
    check_kind kind;
    range r;
    const layer* first;
    const layer* second;
    std::vector<verify::box> markers;
  };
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
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<verify::box> got;
    for (const verify::marker& m : verify::run_check(r.kind, r.r, *r.first, r.second)) got.push_back(m.at);
    EXPECT_EQ(got, r.markers);
  }
}

std::string describe(const verify::marker& m) {
  return "(" + std::to_string(m.at.x1) + "," + std::to_string(m.at.y1) + "," + std::to_string(m.at.x2) + "," +
         std::to_string(m.at.y2) + ") figures " + std::to_string(m.figure_a) + "/" + std::to_string(m.figure_b) +
         " distance^2 " + std::to_string(double(m.distance_num) / double(m.distance_den));
}

struct generated {
  check_oracle::layout l;
  layer m1, m2, cut, poly, diff, gate;
  explicit generated(unsigned seed, int figures) : l(check_oracle::generate(seed, figures)) {
    m1 = verify::merge(l.m1), m2 = verify::merge(l.m2), cut = verify::merge(l.cut);
    poly = verify::merge(l.poly), diff = verify::merge(l.diff);
    gate = verify::combine(poly, diff, verify::combine_op::and_);
  }
};

// The ways a range is written: below a bound, up to it, and between two
// (each either way round); as the kernel takes it, in internal units, and as a
// rules file writes it, in user units of half as many (the bound is even,
// the lower bound 2).
struct range_form {
  range r;
  std::string text;
};
range_form range_of(unsigned seed, double bound, const std::string& keyword) {
  const std::string b = std::to_string(int(bound) / 2);
  switch (seed % 4) {
    case 0: return {below(bound, false), keyword + " < " + b};
    case 1: return {below(bound, true), b + " >= " + keyword};
    case 2: return {between(2, false, bound, true), "1 < " + keyword + " <= " + b};
    default: return {between(2, true, bound, false), b + " > " + keyword + " >= 1"};
  }
}

struct kind_row {
  std::string what;
  check_kind kind;
  double bound;
  bool two_layers;
  std::string keyword;
};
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
  static void SetUpTestSuite() { ilInitLisp(); }
  // The program of a rules block's body, compiled once for cells of the
  // scale (an unchanged file comes from the cache).
  const verify::rule_program& rules_of(const std::string& body, const check_oracle::fake_cell& cell) {
    std::string& path = paths[body];
    if (path.empty()) {
      path = (folder.path() / ("rules" + std::to_string(paths.size()) + ".rul")).string();
      std::ofstream(path) << "drcExtractRules(\n" << body << "\n)\n";
    }
    output_capture quiet;
    const verify::rule_program* program = verify_rules::compile_rules_file(path, cell);
    if (!program) ADD_FAILURE() << body << ": " << quiet.out() << quiet.err();
    static const verify::rule_program none;
    return program ? *program : none;
  }
  // The boxes of the markers a run leaves on the cell, in order.
  static std::vector<verify::box> marked(const check_oracle::fake_cell& cell) {
    std::vector<verify::box> out;
    for (const auto& m : cell.markers) out.push_back(m.first);
    std::sort(out.begin(), out.end());
    return out;
  }
  temp_folder folder;
  std::map<std::string, std::string> paths;
};

// One rule kind per case, so that the shards share the work.
class GeneratedLayouts : public GeneratedRules, public ::testing::WithParamInterface<kind_row> {};

TEST_P(GeneratedLayouts, AgreeWithEveryPairOfEdges) {
  const kind_row& k = GetParam();
  {
    long long found = 0, at_bound = 0;
    for (unsigned seed = 1; seed <= 100; ++seed) {
      generated g(seed, 200 + int(seed % 3) * 50);
      range_form form = range_of(seed, k.bound, k.keyword);
      const range& r = form.r;
      const layer& first = g.m1;
      const layer* second = !k.two_layers ? nullptr : k.kind == check_kind::enc ? &g.cut : &g.m2;
      std::vector<verify::marker> engine = verify::run_check(k.kind, r, first, second);
      std::vector<verify::marker> oracle = check_oracle::brute_check(k.kind, r, first, second);
      // Markers of one strip at two distances come in either order.
      auto order = [](const verify::marker& x, const verify::marker& y) {
        return std::tie(x.at, x.figure_a, x.figure_b) < std::tie(y.at, y.figure_a, y.figure_b) ||
               (std::tie(x.at, x.figure_a, x.figure_b) == std::tie(y.at, y.figure_a, y.figure_b) &&
                x.distance_num * y.distance_den < y.distance_num * x.distance_den);
      };
      std::sort(engine.begin(), engine.end(), order);
      std::sort(oracle.begin(), oracle.end(), order);
      ASSERT_EQ(engine.size(), oracle.size()) << k.what << " seed " << seed;
      for (size_t i = 0; i < engine.size(); ++i) {
        ASSERT_TRUE(engine[i] == oracle[i]) << k.what << " seed " << seed << " marker " << i << " at " << describe(engine[i])
                                            << " vs " << describe(oracle[i]);
        if (engine[i].distance_num == __int128(k.bound * k.bound) * engine[i].distance_den) ++at_bound;
      }
      found += long(engine.size());

      // The same check written in a rules file and run on a cell of the
      // layout's unmerged figures, two internal units to the user unit,
      // leaves the oracle's markers on the cell.
      check_oracle::fake_cell cell;
      cell.units = 2;
      cell.layers = {{"m1", g.l.m1}, {"m2", g.l.m2}, {"cut", g.l.cut}};
      const std::string layers = !k.two_layers ? "m1" : k.kind == check_kind::enc ? "m1 cut" : "m1 m2";
      const std::string check = "drc(" + layers + " " + form.text + ")";
      ASSERT_EQ(verify::run_rule_program(rules_of(check, cell), cell), int(oracle.size()))
          << k.what << " seed " << seed << ": " << check;
      std::vector<verify::box> expected;
      for (const verify::marker& m : oracle) expected.push_back(m.at);
      std::sort(expected.begin(), expected.end());
      ASSERT_EQ(marked(cell), expected) << k.what << " seed " << seed << ": " << check;
    }
    // The layouts exercise the check, bounds met exactly included.
    EXPECT_GT(found, 50) << k.what;
    EXPECT_GT(at_bound, 0) << k.what;
  }
}

INSTANTIATE_TEST_SUITE_P(EdgeChecks, GeneratedLayouts, ::testing::ValuesIn(generated_kinds),
                         [](const ::testing::TestParamInfo<kind_row>& info) { return info.param.what; });

TEST(FigureOverlap, ABoxSharesAreaOnlyWithTheInsideOfAFigure) {
  // A frame (its hole joined by a slit), a triangle under y = x and an
  // octagon: a cut or gate box against figures of any shape.
  const sla_ring frame =
      verify::combine(verify::merge({rect(0, 0, 30, 30)}), verify::merge({rect(10, 10, 20, 20)}), verify::combine_op::and_not)
          .figures.at(0);
  const sla_ring triangle = {{0, 0}, {20, 0}, {20, 20}};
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
    EXPECT_EQ(verify::figures_overlap(r.box, *r.figure), r.overlap);
    EXPECT_EQ(verify::figures_overlap(*r.figure, r.box), r.overlap);
  }
}

using AntennaCheck = GeneratedRules;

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
    rule.conductors = {&g.poly, &g.m1, &g.m2};
    rule.vias = {{&g.cut, 0, 1}, {&g.cut, 1, 2}};
    rule.reference = 0;
    rule.gates = {&g.gate};
    rule.antennas = {{1, 1.0}, {2, 0.5}};
    rule.antenna_mode = seed % 2 ? verify::area_mode::sum : verify::area_mode::max;
    rule.has_limit = true;
    rule.keep = seed % 3 != 0;
    rule.limit = seed % 4 ? between(1, true, 1e9, false) : below(8, true);
    std::vector<verify::antenna_marker> engine = verify::run_antenna(rule);
    std::vector<verify::antenna_marker> oracle = check_oracle::brute_antenna(rule);
    std::sort(engine.begin(), engine.end(), [](const verify::antenna_marker& a, const verify::antenna_marker& b) {
      return std::tie(a.at, a.ratio) < std::tie(b.at, b.ratio);
    });
    ASSERT_EQ(engine.size(), oracle.size()) << "seed " << seed;
    for (size_t i = 0; i < engine.size(); ++i) {
      EXPECT_EQ(engine[i].at, oracle[i].at) << "seed " << seed;
      EXPECT_EQ(engine[i].ratio, oracle[i].ratio) << "seed " << seed;
    }
    found += long(engine.size());

    // Written as rules, on a cell of the unmerged figures.
    check_oracle::fake_cell cell;
    cell.units = 2;
    cell.layers = {{"m1", g.l.m1}, {"m2", g.l.m2}, {"cut", g.l.cut}, {"poly", g.l.poly}, {"diff", g.l.diff}};
    const std::string word = rule.keep ? "keep" : "ignore";
    const std::string check = connect + "drcAntenna(polyd gate(gates) antenna(" + (seed % 2 ? "sum" : "max") +
                              " m1d m2d) factor(m2d 0.5) " +
                              (seed % 4 ? "1 <= " + word + " < 1000000000" : word + " <= 8") + ")";
    ASSERT_EQ(verify::run_rule_program(rules_of(check, cell), cell), int(oracle.size())) << "seed " << seed << ": " << check;
    std::vector<verify::box> expected;
    for (const verify::antenna_marker& m : oracle) expected.push_back(m.at);
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(marked(cell), expected) << "seed " << seed << ": " << check;
  }
  EXPECT_GT(found, 100);
}

}  // namespace
