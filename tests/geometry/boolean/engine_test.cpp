#include <gtest/gtest.h>

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "boolean_support.h"
#include "geometry/boolean/eman.h"
#include "geometry/boolean/lameld.h"
#include "geometry/boolean/slm.h"
#include "geometry/boolean/sla.h"
#include "geometry/boolean/drc_services.h"
#include "support/capture.h"
#include "support/temp_folder.h"

namespace {

ring rect(int x1, int y1, int x2, int y2) { return {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}}; }

long long total_area(const op_result& r) {
  long long a = 0;
  for (const ring& g : r.rings) a += twice_area(g);
  return a;
}

// Every result ring is counter-clockwise, crosses itself nowhere (its holes
// hang on vertical slits) and keeps to the vertex limit.
void expect_well_formed(const op_result& r, size_t max_vertices) {
  for (const ring& g : r.rings) {
    EXPECT_GE(g.size(), 3u);
    EXPECT_GT(twice_area(g), 0);
    EXPECT_FALSE(ring_crosses_itself(g));
    EXPECT_LE(g.size(), max_vertices);
  }
}

// Layer -1: all polygons as one layer (the one-layer merge).
bool inside_layer(const std::vector<layered_ring>& in, int layer, long long hx, long long hy) {
  int w = 0;
  for (const layered_ring& r : in) {
    if (layer >= 0 && r.layer != layer) continue;
    long long a = twice_area(r.pts);
    int s = a > 0 ? 1 : -1;
    w += s * winding_half(r.pts, hx, hy);
  }
  return w > 0;
}

bool expected_inside(int op, bool a, bool b) {
  switch (op) {
    case SLA_AND: return a && b;
    case SLA_AND_NOT: return a && !b;
    case SLA_XOR: return a != b;
    default: return a || b;
  }
}

// Compares the result with the rule of the operation on every unit square
// centre (every step-th in each direction) that lies more than one unit from
// every input edge.
void expect_matches_raster(int op, const std::vector<layered_ring>& in, const op_result& r, int lo, int hi,
                           int step = 1) {
  int wrong = 0;
  for (int x = lo; x < hi; x += step) {
    for (int y = lo; y < hi; y += step) {
      long long hx = 2LL * x + 1, hy = 2LL * y + 1;
      if (near_edges(in, hx, hy, 1.0)) continue;
      bool a = inside_layer(in, 0, hx, hy);
      bool b = inside_layer(in, 1, hx, hy);
      bool want = op == 0 ? inside_layer(in, -1, hx, hy) : expected_inside(op, a, b);
      int w = 0;
      for (const ring& g : r.rings) w += winding_half(g, hx, hy);
      if (w != (want ? 1 : 0)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

ring random_polygon(std::mt19937& rng, int span) {
  std::uniform_int_distribution<int> nv(3, 8), c(0, span);
  ring r;
  int n = nv(rng);
  for (int i = 0; i < n; ++i) r.push_back({c(rng), c(rng)});
  return r;
}

TEST(BooleanEngine, TwoSquaresOverlappingInACornerMergeToEightVertices) {
  op_result r = run_op(0, {{0, rect(0, 0, 20, 20)}, {0, rect(10, 10, 30, 30)}});
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.rings.size(), 1u);
  EXPECT_EQ(r.rings[0].size(), 8u);
  EXPECT_EQ(twice_area(r.rings[0]), 2 * (400 + 400 - 100));
}

TEST(BooleanEngine, SquaresSharingAnEdgeMergeToSixVertices) {
  op_result r = run_op(0, {{0, rect(0, 0, 10, 10)}, {0, rect(10, 0, 20, 10)}});
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.rings.size(), 1u);
  EXPECT_EQ(r.rings[0].size(), 6u);
}

TEST(BooleanEngine, HoleHangsOnAVerticalSlitFromTheTopBoundary) {
  op_result r = run_op(SLA_AND_NOT, {{0, rect(0, 0, 100, 100)}, {1, rect(40, 40, 60, 60)}});
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.rings.size(), 1u);
  ring want = {{100, 100}, {60, 100}, {60, 60}, {60, 40}, {40, 40}, {40, 60}, {60, 60}, {60, 100}, {0, 100}, {0, 0}, {100, 0}};
  EXPECT_EQ(r.rings[0].size(), want.size());
  auto it = std::find_if(r.rings[0].begin(), r.rings[0].end(), [](sla_point p) { return p.x == 100 && p.y == 100; });
  ASSERT_NE(it, r.rings[0].end());
  std::rotate(r.rings[0].begin(), it, r.rings[0].end());
  for (size_t i = 0; i < want.size() && i < r.rings[0].size(); ++i) {
    EXPECT_EQ(r.rings[0][i].x, want[i].x) << i;
    EXPECT_EQ(r.rings[0][i].y, want[i].y) << i;
  }
}

TEST(BooleanEngine, OperandRulesOnEmptyAndOneSidedInput) {
  // AND with everything on layer 0 succeeds with nothing.
  op_result a = run_op(SLA_AND, {{0, rect(0, 0, 10, 10)}, {0, rect(5, 5, 15, 15)}});
  EXPECT_TRUE(a.ok);
  EXPECT_TRUE(a.rings.empty());
  // AND-NOT with nothing on layer 1 is the union of layer 0.
  op_result b = run_op(SLA_AND_NOT, {{0, rect(0, 0, 10, 10)}, {0, rect(5, 5, 15, 15)}});
  EXPECT_TRUE(b.ok);
  EXPECT_EQ(total_area(b), 2 * (100 + 100 - 25));
  // XOR with two polygons on one layer is their union.
  op_result c = run_op(SLA_XOR, {{0, rect(0, 0, 10, 10)}, {0, rect(5, 5, 15, 15)}});
  EXPECT_EQ(total_area(c), 2 * (100 + 100 - 25));
}

TEST(BooleanEngine, TurningSenseAndFigureEight) {
  ring ccw = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  ring cw(ccw.rbegin(), ccw.rend());
  // A triangle (not a rectangle) both ways round gives the same result.
  ring tri = {{0, 0}, {20, 0}, {0, 20}};
  ring tri_cw(tri.rbegin(), tri.rend());
  EXPECT_EQ(total_area(run_op(0, {{0, cw}})), 200);
  EXPECT_EQ(total_area(run_op(0, {{0, tri}})), total_area(run_op(0, {{0, tri_cw}})));
  // A figure eight whose larger lobe turns counter-clockwise: only that lobe.
  ring eight = {{0, 0}, {20, 20}, {20, 0}, {0, 20}};  // lobes of equal size cancel: make them unequal
  eight = {{0, 0}, {30, 30}, {30, 0}, {0, 10}};
  op_result r = run_op(0, {{0, eight}});
  ASSERT_TRUE(r.ok);
  expect_well_formed(r, 2047);
  expect_matches_raster(0, {{0, eight}}, r, -2, 32);
}

TEST(BooleanEngine, FiveVertexRectangleAndIntegerCoordinatesKept) {
  ring five = {{3, 4}, {13, 4}, {13, 9}, {3, 9}, {3, 4}};
  op_result r = run_op(0, {{0, five}});
  ASSERT_EQ(r.rings.size(), 1u);
  EXPECT_EQ(r.rings[0].size(), 4u);
  for (sla_point p : r.rings[0]) {
    EXPECT_TRUE(p.x == 3 || p.x == 13);
    EXPECT_TRUE(p.y == 4 || p.y == 9);
  }
}

TEST(BooleanEngine, CrossingPointsRoundToNearestUnit) {
  // Two diagonals crossing at (2.5, 2.5): the crossing vertex rounds to (3, 3).
  ring a = {{0, 0}, {5, 5}, {0, 5}};
  ring b = {{0, 5}, {5, 0}, {5, 5}};
  op_result r = run_op(SLA_AND, {{0, a}, {1, b}});
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.rings.size(), 1u);
  bool found = false;
  for (sla_point p : r.rings[0]) found |= p.x == 3 && p.y == 3;
  EXPECT_TRUE(found);
}

TEST(BooleanEngine, BadArgumentsFailWithTheirWarnings) {
  {
    output_capture cap;
    op_result r = run_op(SLA_AND, {{0, rect(0, 0, 1, 1)}}, 0);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(cap.out().find("Illegal maxVert argument should be positive -- 0"), std::string::npos);
  }
  {
    output_capture cap;
    op_result r = run_op(SLA_AND, {{0, rect(0, 0, 1, 1)}, {2, rect(0, 0, 1, 1)}});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(cap.out().find("Layer index is <0 or >1 -- 2"), std::string::npos);
  }
  // The next operation starts afresh.
  EXPECT_TRUE(run_op(0, {{0, rect(0, 0, 1, 1)}}).ok);
}

TEST(BooleanEngine, ComboWithSmallVertexLimitIsCutAlongVerticalLines) {
  // A comb of 10 teeth: 40 vertices.
  ring comb = {{0, 0}, {200, 0}};
  for (int t = 9; t >= 0; --t) {
    comb.push_back({t * 20 + 20, 50});
    comb.push_back({t * 20 + 10, 50});
    comb.push_back({t * 20 + 10, 10});
    comb.push_back({t * 20, 10});
  }
  comb.pop_back();
  comb.push_back({0, 50});
  op_result whole = run_op(0, {{0, comb}});
  op_result r = run_op(0, {{0, comb}}, 8);
  ASSERT_TRUE(r.ok);
  EXPECT_GT(r.rings.size(), 1u);
  expect_well_formed(r, 8);
  EXPECT_EQ(total_area(r), total_area(whole));
}

TEST(BooleanEngine, RandomSetsAgreeWithRasterOracle) {
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> count(1, 4);
  const int ops[] = {SLA_AND, SLA_AND_NOT, SLA_OR, SLA_XOR, 0};
  for (int round = 0; round < 60; ++round) {
    std::vector<layered_ring> in;
    int n0 = count(rng), n1 = count(rng);
    for (int i = 0; i < n0; ++i) in.push_back({0, random_polygon(rng, 40)});
    for (int i = 0; i < n1; ++i) in.push_back({1, random_polygon(rng, 40)});
    for (int op : ops) {
      int limit = (round % 3 == 0) ? 12 : 2047;
      op_result r = run_op(op, in, limit);
      SCOPED_TRACE(testing::Message() << "round " << round << " op " << op);
      ASSERT_TRUE(r.ok);
      expect_well_formed(r, static_cast<size_t>(limit));
      expect_matches_raster(op, in, r, -1, 42);
    }
  }
}

// The four operations and the one-layer merge (0).
const int kAllOps[] = {SLA_AND, SLA_AND_NOT, SLA_OR, SLA_XOR, 0};

// Every case under every operation: well formed and as the raster oracle
// has it over [lo, hi).
void expect_cases_match_raster(const std::vector<std::vector<layered_ring>>& cases, int lo, int hi) {
  for (size_t k = 0; k < cases.size(); ++k) {
    for (int op : kAllOps) {
      SCOPED_TRACE(testing::Message() << "case " << k << " op " << op);
      op_result r = run_op(op, cases[k]);
      ASSERT_TRUE(r.ok);
      expect_well_formed(r, 2047);
      expect_matches_raster(op, cases[k], r, lo, hi);
    }
  }
}

// Edges steeper than the noding grid's cells are wide once crossed between
// two columns unseen; such inputs failed with "Bad data".
TEST(BooleanEngine, SteepEdgesCrossingBetweenGridColumnsAreNoded) {
  const std::vector<std::vector<layered_ring>> cases = {
      {{0, {{8, 1}, {4, 3}, {6, 2}, {1, 8}}}, {1, {{5, 0}, {6, 8}, {4, 5}, {0, 7}, {5, 2}}}},
      {{0, {{6, 2}, {3, 1}, {4, 4}, {4, 4}, {0, 5}, {3, 7}}}, {1, {{2, 0}, {3, 3}, {5, 5}, {1, 8}}}},
  };
  expect_cases_match_raster(cases, -1, 10);
}

// Edges whose scaled ends lie more than 2^31 apart kept their order along
// the scan line only by overflow luck; these pairs failed with "Bad data".
TEST(BooleanEngine, EdgesSpanningMostOfTheCoordinateRangeKeepTheirOrder) {
  const std::vector<std::vector<layered_ring>> cases = {
      {{0, {{-220539270, 17379446}, {259055586, 31439254}, {59954182, -258119398}}},
       {1, {{-168587447, 125354915}, {-249034330, 148167092}, {-716605, 15044576}}}},
      {{0, {{-60345299, 225546029}, {-241122774, -81080809}, {17750882, 202743091}}},
       {1, {{201538235, -157177288}, {-2381616, 12926913}, {60652518, 71840861}}}},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "case " << k);
    double area[4];
    const int ops[] = {SLA_AND, SLA_AND_NOT, SLA_OR, SLA_XOR};
    for (int i = 0; i < 4; ++i) {
      op_result r = run_op(ops[i], cases[k]);
      ASSERT_TRUE(r.ok) << "op " << ops[i];
      expect_well_formed(r, 2047);
      area[i] = static_cast<double>(total_area(r));
    }
    double a = static_cast<double>(std::llabs(twice_area(cases[k][0].pts)));
    double b = static_cast<double>(std::llabs(twice_area(cases[k][1].pts)));
    // Crossing points round to whole units: the identities hold up to that.
    double tolerance = 1e-6 * (a + b);
    EXPECT_NEAR(area[0] + area[1], a, tolerance);
    EXPECT_NEAR(area[2], a + b - area[0], tolerance);
    EXPECT_NEAR(area[3], area[2] - area[0], tolerance);
  }
}

// Long bands across the whole set and many small shapes: the edges are
// noded strip by strip as they stream in, with long edges carried from
// strip to strip and crossings close to the strips' borders.
TEST(BooleanEngine, LongEdgesAcrossManyStripsAgreeWithRasterOracle) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> y0(0, 300), dy(-100, 100), px(0, 400), py(-100, 400), d(1, 20);
  std::vector<layered_ring> in;
  for (int i = 0; i < 60; ++i) {
    int a = y0(rng), b = a + dy(rng);
    in.push_back({0, {{0, a}, {400, b}, {400, b + 3}, {0, a + 3}}});
  }
  for (int i = 0; i < 500; ++i) {
    int x = px(rng), y = py(rng);
    if (i % 5 == 0)
      in.push_back({1, {{x, y}, {x + 7, y + 7}, {x, y + 14}, {x - 7, y + 7}}});  // on the diagonals
    else
      in.push_back({1, {{x, y}, {x + d(rng), y + d(rng) - 10}, {x + d(rng) - 10, y + d(rng)}}});
  }
  for (int op : kAllOps) {
    SCOPED_TRACE(testing::Message() << "op " << op);
    op_result r = run_op(op, in);
    ASSERT_TRUE(r.ok);
    // Rounding to whole units may twist a sliver of these thin bands into
    // a second lobe of its ring; every ring still turns counter-clockwise.
    for (const ring& g : r.rings) {
      EXPECT_GT(twice_area(g), 0);
      EXPECT_LE(g.size(), 2047u);
    }
    expect_matches_raster(op, in, r, -110, 420, 7);
  }
}

// A result's rings as plain points, to compare two results vertex for vertex.
std::vector<std::vector<std::pair<int32_t, int32_t>>> ring_points(const op_result& r) {
  std::vector<std::vector<std::pair<int32_t, int32_t>>> out;
  for (const ring& g : r.rings) {
    out.emplace_back();
    for (sla_point p : g) out.back().emplace_back(p.x, p.y);
  }
  return out;
}

// Grown copper gives the engine many edges twice or more (the round ends
// of neighbouring grown sides, one polygon on two layers).  A copy must be
// noded exactly as the edge it copies, bent through the same crossings and
// vertices, so that the two combine again: the result is the same, vertex
// for vertex, as with every ring given once.
TEST(BooleanEngine, RingsGivenSeveralTimesGiveTheSameResultAsOnce) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> y0(0, 300), dy(-100, 100), px(0, 400), py(-100, 400), d(1, 20);
  std::vector<layered_ring> rings;
  for (int i = 0; i < 30; ++i) {
    int a = y0(rng), b = a + dy(rng);
    rings.push_back({0, {{0, a}, {400, b}, {400, b + 3}, {0, a + 3}}});
  }
  for (int i = 0; i < 300; ++i) {
    int x = px(rng), y = py(rng);
    if (i % 4 == 0)
      rings.push_back({1, {{x, y}, {x + 7, y + 7}, {x, y + 14}, {x - 7, y + 7}}});
    else
      rings.push_back({1, {{x, y}, {x + d(rng), y + d(rng) - 10}, {x + d(rng) - 10, y + d(rng)}}});
  }
  // Some rings lie on both layers; in the second input some come twice or
  // three times.
  std::vector<layered_ring> once, copied;
  for (size_t i = 0; i < rings.size(); ++i) {
    once.push_back(rings[i]);
    copied.push_back(rings[i]);
    if (i % 2 == 0) copied.push_back(rings[i]);
    if (i % 6 == 0) copied.push_back(rings[i]);
    if (i % 5 == 0) {
      once.push_back({1 - rings[i].layer, rings[i].pts});
      copied.push_back(once.back());
    }
  }
  for (int op : {static_cast<int>(SLA_AND), static_cast<int>(SLA_AND_NOT), static_cast<int>(SLA_OR)}) {
    SCOPED_TRACE(testing::Message() << "op " << op);
    const op_result a = run_op(op, once), b = run_op(op, copied);
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    ASSERT_FALSE(a.rings.empty());
    EXPECT_EQ(ring_points(a), ring_points(b));
  }
}

// Copies go into the noding as one segment carrying their summed
// contribution.  Only true copies may combine: segments sharing a left end
// and a right x, one segment on two layers, and more segments starting at
// one x than a strip takes in, must each keep their own.  Whatever the
// copies, the result is the one of every ring given once.
TEST(BooleanEngine, CopiesCombineOnlyWithTheirOwnSegment) {
  struct fixture {
    const char* name;
    std::vector<layered_ring> rings;
    int lo, hi;  // the raster's square; none when lo == hi
  };
  std::vector<fixture> fixtures;
  {
    // Thin triangles fanning from one point, neighbours on the other layer
    // sharing a side, and a second fan whose right ends lie a unit from the
    // first's.
    fixture f{"fan", {}, -5, 210};
    for (int i = 0; i < 40; ++i) f.rings.push_back({i % 2, {{0, 100}, {200, 4 * i}, {200, 4 * i + 4}}});
    for (int i = 0; i < 40; i += 3) f.rings.push_back({1, {{0, 100}, {200, 4 * i + 1}, {200, 4 * i + 2}}});
    f.rings.push_back({1, rect(50, 20, 150, 180)});
    fixtures.push_back(std::move(f));
  }
  {
    // Six hundred edges leaving x = 0 (more than a strip's share), crossed
    // by bands on the other layer.
    fixture f{"column", {}, 0, 0};
    for (int i = 0; i < 300; ++i) f.rings.push_back({0, rect(0, 3 * i, 40 + (i * 37) % 200, 3 * i + 2)});
    for (int i = 0; i < 8; ++i) f.rings.push_back({1, {{10, 100 * i}, {250, 100 * i + 60}, {250, 100 * i + 64}, {10, 100 * i + 5}}});
    fixtures.push_back(std::move(f));
  }
  struct copying {
    const char* name;
    int every, times;  // every `every`-th ring comes `times` more times
    bool turned;       // the copies run the other way round
  };
  const copying copyings[] = {{"each twice", 1, 1, false}, {"every third thrice", 3, 2, false},
                              {"each turned round", 1, 1, true}, {"every second turned, twice", 2, 2, true}};
  for (const fixture& f : fixtures) {
    for (const copying& c : copyings) {
      SCOPED_TRACE(testing::Message() << f.name << ", " << c.name);
      std::vector<layered_ring> copied;
      for (size_t i = 0; i < f.rings.size(); ++i) {
        copied.push_back(f.rings[i]);
        if (i % static_cast<size_t>(c.every) != 0) continue;
        layered_ring copy = f.rings[i];
        if (c.turned) std::reverse(copy.pts.begin(), copy.pts.end());
        for (int t = 0; t < c.times; ++t) copied.push_back(copy);
      }
      for (int op : {static_cast<int>(SLA_AND), static_cast<int>(SLA_AND_NOT), static_cast<int>(SLA_OR)}) {
        SCOPED_TRACE(testing::Message() << "op " << op);
        const op_result once = run_op(op, f.rings), many = run_op(op, copied);
        ASSERT_TRUE(once.ok);
        ASSERT_TRUE(many.ok);
        ASSERT_FALSE(once.rings.empty());
        EXPECT_EQ(ring_points(once), ring_points(many));
        if (f.lo < f.hi) expect_matches_raster(op, f.rings, many, f.lo, f.hi, 3);
      }
    }
  }
}

// A cut asked again after a few pieces near it changed starts its sweep
// from the state a kept sweep saved where their inputs still lead alike.
// Whatever changed, and wherever along the sweep, the result is vertex for
// vertex the one of a sweep from the start: the same input again, a piece
// moved near either end, one gone or added in the middle, an input that
// ends earlier or runs on further, another board between two of the first,
// another operation over the same input.
TEST(BooleanEngine, SweepsStartedFromAKeptOneGiveTheResultsOfSweepsFromTheStart) {
  std::mt19937 rng(11);
  auto pieces = [&](int count, int xlo, int xhi) {
    std::uniform_int_distribution<int> at(xlo, xhi), up(0, 940);
    std::vector<layered_ring> out;
    for (int i = 0; i < count; ++i) {
      layered_ring p{1, random_polygon(rng, 60)};
      const int dx = at(rng), dy = up(rng);
      for (sla_point& q : p.pts) q.x += dx, q.y += dy;
      out.push_back(std::move(p));
    }
    // In order of left x, so that an index tells where along the sweep a
    // piece lies.
    auto left = [](const layered_ring& r) {
      int x = r.pts[0].x;
      for (sla_point q : r.pts) x = std::min(x, q.x);
      return x;
    };
    std::stable_sort(out.begin(), out.end(), [&](const layered_ring& a, const layered_ring& b) { return left(a) < left(b); });
    return out;
  };
  auto board = [&](int width, int count) {
    // The pour's area along the whole board, other nets' copper over it.
    std::vector<layered_ring> b{{0, rect(0, 0, width, 1000)}};
    const std::vector<layered_ring> p = pieces(count, 0, width - 60);
    b.insert(b.end(), p.begin(), p.end());
    return b;
  };
  const std::vector<layered_ring> first = board(4000, 800), second = board(3000, 500);
  auto moved = [](std::vector<layered_ring> b, size_t i, int dx) {
    for (sla_point& q : b[i].pts) q.x += dx;
    return b;
  };
  auto without = [](std::vector<layered_ring> b, size_t from, size_t to) {
    b.erase(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(to));
    return b;
  };
  std::vector<layered_ring> more = first;
  more.insert(more.begin() + 400, {1, rect(2010, 500, 2030, 530)});
  std::vector<layered_ring> longer = first;
  for (const layered_ring& p : pieces(60, 4100, 4400)) longer.push_back(p);
  struct step {
    const char* name;
    std::vector<layered_ring> input;
    int op;
  };
  const int cut = SLA_AND_NOT;
  const std::vector<step> steps = {
      {"first board", first, cut},
      {"the same again", first, cut},
      {"a piece near the right end moved", moved(first, 790, 7), cut},
      {"a piece near the left end moved", moved(first, 6, -5), cut},
      {"a piece in the middle gone", without(first, 400, 401), cut},
      {"a piece in the middle added", more, cut},
      {"the pieces right of the middle gone", without(first, 420, first.size()), cut},
      {"the first board again", first, cut},
      {"pieces beyond its right end", longer, cut},
      {"another board", second, cut},
      {"the first board after the other", moved(first, 600, 3), cut},
      {"another operation over the same input", moved(first, 600, 3), static_cast<int>(SLA_OR)},
      {"the same input at the last state", first, cut},
  };
  slm_replay* kept = slmReplayCreate(2, 0);
  for (const step& s : steps) {
    SCOPED_TRACE(s.name);
    const op_result plain = run_op(s.op, s.input);
    op_result resumed;
    {
      const la_replay_scope scope(kept);
      resumed = run_op(s.op, s.input);
    }
    ASSERT_TRUE(plain.ok);
    ASSERT_TRUE(resumed.ok);
    ASSERT_FALSE(plain.rings.empty());
    EXPECT_EQ(ring_points(plain), ring_points(resumed));
  }
  slmReplayFree(kept);
}

// Vertical sides whose ends are shared with edges fanning out to the
// left, to the right or to both: the counts beside each vertical piece
// come from the lowest of those edges.
TEST(BooleanEngine, VerticalSidesWithEdgesFanningFromTheirEndsAgreeWithRasterOracle) {
  const std::vector<std::vector<layered_ring>> cases = {
      // Two edges end at the top of a vertical side from the left, two
      // start there to the right; a rectangle on the right has nothing on
      // the left at its upper corner.
      {{0, rect(0, 0, 10, 10)},
       {1, {{3, 4}, {10, 10}, {5, 10}}},
       {1, {{10, 10}, {20, 4}, {20, 16}}},
       {0, rect(10, 2, 18, 8)}},
      // Stacked rectangles alternating sides of one vertical line, with a
      // slanted band passing over them all.
      {{0, rect(0, 0, 10, 4)},
       {0, rect(10, 2, 20, 6)},
       {1, rect(0, 6, 10, 12)},
       {1, rect(10, 8, 20, 14)},
       {0, {{-2, 15}, {22, 17}, {22, 19}, {-2, 17}}}},
      // Diamonds meeting vertical sides at their left and right corners.
      {{0, rect(4, 0, 10, 20)},
       {1, {{10, 10}, {15, 5}, {20, 10}, {15, 15}}},
       {1, {{0, 14}, {4, 10}, {8, 14}, {4, 18}}},
       {0, {{10, 4}, {14, 0}, {18, 4}, {14, 8}}}},
  };
  expect_cases_match_raster(cases, -3, 24);
}

int pdv_files_in(const std::string& dir) {
  int n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdv") == 0) ++n;
    }
    closedir(d);
  }
  return n;
}

struct env_guard {
  std::string name;
  std::string old;
  bool had;
  env_guard(const char* n, const char* v) : name(n) {
    const char* o = getenv(n);
    had = o != nullptr;
    if (had) old = o;
    if (v)
      setenv(n, v, 1);
    else
      unsetenv(n);
  }
  ~env_guard() {
    if (had)
      setenv(name.c_str(), old.c_str(), 1);
    else
      unsetenv(name.c_str());
  }
};

// Many small diamonds: more than 5,000 edges in each layer.
std::vector<layered_ring> many_diamonds() {
  std::vector<layered_ring> in;
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 40; ++j) {
      int x = i * 30, y = j * 30;
      in.push_back({0, {{x, y + 10}, {x + 10, y}, {x + 20, y + 10}, {x + 10, y + 20}}});
      in.push_back({1, {{x + 5, y + 5}, {x + 25, y + 6}, {x + 24, y + 25}, {x + 6, y + 24}}});
    }
  return in;
}

TEST(BooleanEngineSpill, LargeSetsSpillToPrivateFilesAndMatchInMemory) {
  const std::string dir = make_temp_folder("kv_spill_").string();
  std::vector<layered_ring> in = many_diamonds();
  op_result memory, small_threshold, over_budget;
  {
    env_guard e("DRCTEMPDIR", dir.c_str());
    emanSetSpillThreshold(1000000);
    memory = run_op(SLA_XOR, in);
    // Input gathered within the memory budget stays in memory whatever
    // the threshold.
    emanSetSpillThreshold(2000);
    small_threshold = run_op(SLA_XOR, in);
    // Input larger than the memory budget goes to its layers unsorted and
    // is sorted on disk in runs.
    drcSetMemBudget(64 * 1024);
    over_budget = run_op(SLA_XOR, in);
    drcSetMemBudget(0);
  }
  ASSERT_TRUE(memory.ok);
  ASSERT_TRUE(small_threshold.ok);
  EXPECT_EQ(memory.rings.size(), small_threshold.rings.size());
  EXPECT_EQ(total_area(memory), total_area(small_threshold));
  // The very same rings, vertex for vertex, in the same order.
  auto same_rings = [&](const op_result& r) {
    if (!r.ok || r.rings.size() != memory.rings.size()) return false;
    for (size_t i = 0; i < memory.rings.size(); ++i) {
      if (memory.rings[i].size() != r.rings[i].size()) return false;
      for (size_t k = 0; k < memory.rings[i].size(); ++k)
        if (memory.rings[i][k].x != r.rings[i][k].x || memory.rings[i][k].y != r.rings[i][k].y) return false;
    }
    return true;
  };
  EXPECT_TRUE(same_rings(small_threshold));
  EXPECT_TRUE(same_rings(over_budget));
  EXPECT_EQ(pdv_files_in(dir), 0);
  EXPECT_EQ(emanSpillFileCount(), 0);
  rmdir(dir.c_str());
}

TEST(BooleanEngineSpill, MissingTempDirectoryWarnsAndWorksInMemory) {
  env_guard e("DRCTEMPDIR", "/nonexistent");
  output_capture cap;
  op_result r = run_op(SLA_AND, many_diamonds());
  std::string out = cap.out();
  EXPECT_NE(out.find("Can't write to DRCTEMPDIR /nonexistent"), std::string::npos);
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.rings.empty());
}

}  // namespace
