// The pieces of the global router's model that are plain arithmetic: the
// interval lists, the track count of their gaps, the width classes, the
// layer cost scale and the charging of usage.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "route/global/groute_model.h"
#include "route/global/groute_stages.h"

namespace {

using span = std::pair<int32_t, int32_t>;

std::vector<span> spans(const gseg_typ* g) {
  std::vector<span> out;
  for (; g; g = g->next) out.push_back({g->lo, g->hi});
  return out;
}

gseg_typ* list_of(std::vector<span> v) {
  gseg_typ* l = nullptr;
  for (const span& s : v) gseg_insert(&l, s.first, s.second, false, false);
  return l;
}

TEST(global_model, IntervalsMergeIntoASortedDisjointList) {
  struct c {
    std::vector<span> before;
    span insert;
    std::vector<span> after;
    long long freed;
  };
  const c cases[] = {
      {{{1, 4}, {9, 12}}, {5, 9}, {{1, 4}, {5, 12}}, 0},
      {{{1, 4}, {6, 8}, {9, 12}}, {3, 10}, {{1, 12}}, 2},
      {{{1, 4}, {9, 12}}, {7, 6}, {{1, 4}, {9, 12}}, 0},
      {{{1, 4}, {9, 12}}, {6, 7}, {{1, 4}, {6, 7}, {9, 12}}, 0},
      {{{1, 4}}, {4, 6}, {{1, 6}}, 0},
      {{}, {2, 3}, {{2, 3}}, 0},
  };
  for (const c& k : cases) {
    gseg_free_all();
    gseg_typ* l = list_of(k.before);
    gseg_insert(&l, k.insert.first, k.insert.second, false, false);
    EXPECT_EQ(spans(l), k.after) << k.insert.first << ".." << k.insert.second;
    EXPECT_EQ(gseg_free_list_length(), k.freed);
    gseg_free_list_append(l);
  }
  gseg_free_all();
}

TEST(global_model, AMergeKeepsTheEdgeAndFullSpanMarksOfItsEnds) {
  gseg_typ* l = nullptr;
  gseg_insert(&l, 10, 20, true, false);
  gseg_insert(&l, 30, 40, false, true);
  gseg_insert(&l, 5, 35, false, false);
  ASSERT_EQ(spans(l), (std::vector<span>{{5, 40}}));
  EXPECT_EQ(l->flags & gseg_flags::kHardLo, 0);  // the new low end is not a hard edge
  EXPECT_EQ(l->flags & gseg_flags::kHardHi, 0);  // the high end stays the soft end at 40
  EXPECT_NE(l->flags & gseg_flags::kFullSpan, 0);
  gseg_free_list_append(l);
  gseg_free_all();
}

TEST(global_model, GapsCountWholePitchesOfTrack) {
  struct c {
    std::vector<span> list;
    int32_t pitch;
    int64_t units;
    bool any_gap;
  };
  const c cases[] = {
      {{{0, 0}, {200, 200}}, 200, 100, true},   // exactly one pitch
      {{{0, 0}, {199, 200}}, 200, 0, true},     // narrower than a pitch
      {{{0, 50}, {2000, 2000}}, 200, 900, true},
      {{{0, 100}, {100, 300}}, 200, 0, false},  // touching intervals merged: no gap
      {{{0, 10}, {410, 420}, {1000, 1000}}, 200, 400, true},
  };
  for (const c& k : cases) {
    gseg_typ* l = list_of(k.list);
    const gseg_count_result r = gseg_count_tracks(l, k.pitch, 100);
    EXPECT_EQ(r.units, k.units);
    EXPECT_EQ(r.any_gap, k.any_gap);
    gseg_free_list_append(l);
  }
  gseg_free_all();
}

TEST(global_model, WidthClassesAreStableAndZeroForNoWidth) {
  gwidth_class_clear();
  EXPECT_EQ(gwidth_class(0), 0);
  EXPECT_EQ(gwidth_class(-5), 0);
  const int a = gwidth_class(120);
  const int b = gwidth_class(80);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(gwidth_class(120), a);
  gwidth_class_clear();
}

TEST(global_model, LayerCostsMapToTheirFactors) {
  // Forbidden, the ends of the three stretches of the 0..100 scale, and
  // unset costs taking the caller's default.
  const std::pair<int, int32_t> cases[] = {{2048, 30000}, {25, 3}, {100, 6}, {2047, 11}, {0, 7}, {-1, 7}, {5, 1}};
  for (const auto& [cost, factor] : cases) EXPECT_EQ(groute_layer_cost_factor(cost, 7), factor) << cost;
}

// Usage charged into a row of tiles on one layer whose wire pitch is 100 and
// via pitch 100.
class usage_test : public ::testing::Test {
 protected:
  void SetUp() override {
    gtile_grid_delete();
    groute = groute_state{};
    glayer.n = 1;
    glayer.info.assign(2, glayer_info{});
    glayer.info[1].wire_pitch = 100;
    glayer.info[1].via_pitch = 100;
    glayer.info[1].via_blk_h = glayer.info[1].via_blk_v = 150;
    glayer.info[1].via_extra_h = glayer.info[1].via_extra_v = 50;
    gtile_grid.cols = 8, gtile_grid.rows = 1, gtile_grid.layers = 1;
    gtile_grid.cells.assign(8, nullptr);
    for (int c = 1; c <= 8; ++c) {
      gtile_typ* t = new gtile_typ{};
      t->col = static_cast<uint16_t>(c), t->row = 1, t->layer = 1;
      gtile_grid.cells[gtile_grid.cellIndex(c, 1, 1)] = t;
    }
  }
  void TearDown() override {
    gtile_grid_delete();
    glayer = groute_layer_tables{};
    groute = groute_state{};
  }
  gtile_typ* at(int c) { return gtile_grid.at(c, 1, 1); }
};

TEST_F(usage_test, ASegmentChargesItsEndBandsAndTheTilesBetween) {
  gtile_add_usage(at(3), gedge::kHighX, 100, true);
  for (int c = 4; c <= 5; ++c) gtile_add_usage(at(c), gedge::kAcrossH, 100, true);
  gtile_add_usage(at(6), gedge::kLowX, 100, true);
  EXPECT_EQ(at(3)->use_hx, 100);
  EXPECT_EQ(at(3)->use_lx, 0);
  EXPECT_EQ(at(3)->use_h, 0);
  for (int c = 4; c <= 5; ++c) {
    EXPECT_EQ(at(c)->use_h, 100);
    EXPECT_EQ(at(c)->use_hx, 100);
    EXPECT_EQ(at(c)->use_lx, 100);
    EXPECT_EQ(at(c)->via_use, 100);
  }
  EXPECT_EQ(at(6)->use_lx, 100);
  // Both bands of one tile make a crossing of it.
  gtile_add_usage(at(6), gedge::kHighX, 100, true);
  EXPECT_EQ(at(6)->use_h, 100);
}

TEST_F(usage_test, OneGenerationChargesATileOnceAndReleasingGivesItBack) {
  gtile_add_usage(at(2), gedge::kAcrossH, 100, true);
  gtile_add_usage(at(2), gedge::kAcrossH, 100, true);
  EXPECT_EQ(at(2)->use_h, 100);
  charge_generation_advance(128);
  gtile_add_usage(at(2), gedge::kAcrossH, 100, false);
  EXPECT_EQ(at(2)->use_h, 0);
  EXPECT_EQ(at(2)->use_hx, 0);
  charge_generation_advance(128);
  gtile_add_usage(at(2), gedge::kAcrossH, 300, false);  // never below 0
  EXPECT_EQ(at(2)->use_h, 0);
}

TEST_F(usage_test, AViaBlocksLessOfABandThatAWireAlreadyUses) {
  gtile_add_usage(at(1), gedge::kHighX, 100, true);
  gtile_add_usage(at(1), gedge::kVia, 0, true);
  EXPECT_EQ(at(1)->via_use, 100);
  EXPECT_EQ(at(1)->via_blk_hx, 50);
  EXPECT_EQ(at(1)->via_blk_lx, 150);
  EXPECT_EQ(at(1)->via_blk_hy, 150);
}

}  // namespace
