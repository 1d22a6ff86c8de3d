// The kernels of detailed device placement: the placement's random
// sequence, the cooling schedule, the acceptance test and the cost of a
// violation.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ic/devplace/anneal.h"
#include "ic/devplace/comp_types.h"
#include "ic/devplace/controls.h"
#include "ic/devplace/place_model.h"
#include "ic/devplace/place_random.h"
#include "ic/devplace/place_run.h"
#include "ic/devplace/violations.h"

namespace {

TEST(DevicePlaceRandom, ResetStartsFromItsSeedAndOneSeedRepeatsTheSequence) {
  dlpRandomReset();
  EXPECT_EQ(dlpRandomNext(), 1432578259);
  dlpRandomSeed(1);
  std::vector<int32_t> first;
  for (int i = 0; i < 1000; ++i) first.push_back(dlpRandomNext());
  EXPECT_EQ(first[0], 16807);
  dlpRandomSeed(1);
  for (int i = 0; i < 1000; ++i) {
    const int32_t v = dlpRandomNext();
    ASSERT_EQ(v, first[static_cast<size_t>(i)]) << "draw " << i;
    ASSERT_GT(v, 0);
  }
  // Seeds at the ends of the range stay positive (the largest one is taken
  // back into the range).
  for (int32_t seed : {0, -5, INT32_MAX, INT32_MAX - 1, 127773, 127772}) {
    dlpRandomSeed(seed);
    for (int i = 0; i < 100; ++i) ASSERT_GT(dlpRandomNext(), 0) << "seed " << seed;
  }
}

TEST(DevicePlaceRandom, BoundedDrawsStayInTheirRanges) {
  dlpRandomSeed(7);
  EXPECT_EQ(dlpRandomBelow(0), 0);
  EXPECT_EQ(dlpRandomBelow(-3), 0);
  for (int i = 0; i < 500; ++i) {
    const int32_t b = dlpRandomBelow(5);
    ASSERT_GE(b, 0);
    ASSERT_LT(b, 5);
    const int32_t r = dlpRandomBetween(-3, 3);
    ASSERT_GE(r, -3);
    ASSERT_LE(r, 3);
    const double u = dlpRandomUnit();
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

TEST(DevicePlaceAnneal, CoolingFollowsTheModeTables) {
  struct cooling_case {
    double t;
    int mode;
    double want;
  };
  const cooling_case cases[] = {{49, 1, 39.2},       {200, 1, 188},    {199, 1, 179.1}, {10000, 2, 8000},
                                {10000, 1, 8800},    {40000, 1, 32000}, {1.0, 1, 0.5},  {3, 2, 2.1},
                                {100, 7, 75},        {-4, 1, -4},       {-4, 3, -3}};
  for (const cooling_case& c : cases) EXPECT_DOUBLE_EQ(dlpdpCoolTemperature(c.t, c.mode), c.want) << c.t << " mode " << c.mode;
}

TEST(DevicePlaceAnneal, AcceptanceTakesEveryGainAndFewerLossesWhenCold) {
  dlpRandomSeed(3);
  EXPECT_EQ(dlpdpAcceptTest(0, 0.0), 1);
  EXPECT_EQ(dlpdpAcceptTest(-10, 1.0), 1);
  EXPECT_EQ(dlpdpAcceptTest(1000000, 1.0), 0);
  int hot = 0, cold = 0;
  for (int i = 0; i < 2000; ++i) {
    hot += dlpdpAcceptTest(10, 100.0);
    cold += dlpdpAcceptTest(10, 2.0);
  }
  EXPECT_GT(hot, 1600);  // about 90 in 100
  EXPECT_LT(cold, 100);  // about 7 in 1000
}

TEST(DevicePlaceViolations, CostsWeighTheAreaByItsKind) {
  EXPECT_EQ(dlpvBitLengthPlusOne(0), 1);
  EXPECT_EQ(dlpvBitLengthPlusOne(1), 2);
  EXPECT_EQ(dlpvBitLengthPlusOne(3), 3);
  EXPECT_EQ(dlpvBitLengthPlusOne(4), 4);
  dlp_window_violation pair{0, {0, 0, 10, 5}, 0, 1, 2};
  // s = 15, L = 5.
  EXPECT_EQ(dlpvViolationCost(pair, true, false), 75);
  EXPECT_EQ(dlpvViolationCost(pair, false, false), 10 + 4 * 5 * 5);
  EXPECT_EQ(dlpvViolationCost(pair, false, true), 5 + 4 * 10 * 5);
  dlp_window_violation alone{6, {0, 0, 10, 5}, 0, 1, -1};
  EXPECT_EQ(dlpvViolationCost(alone, true, false), 8 * (5 + 4 * 10 * 5));
  EXPECT_EQ(dlpvViolationCost(alone, true, true), 8 * (10 + 4 * 5 * 5));
  // An area too large for 31 bits costs the most, never a negative cost.
  dlp_window_violation huge{7, {-2000000000, -2000000000, 2000000000, 2000000000}, 0, 1, -1};
  EXPECT_EQ(dlpvViolationCost(huge, true, false), INT32_MAX);
}

// One row 0..200 wide of devices 10 wide, with two fixed anchors outside
// it at x -100 and 300; nets given as pairs of component names.
struct quench_case {
  const char* name;
  std::vector<std::string> row;  // left to right
  std::vector<std::pair<std::string, std::string>> nets;
  std::vector<std::string> expected;  // left to right after quenching, "?" any
};

dlp_design quench_fixture_design(const quench_case& qc, std::vector<std::vector<int>>& rows) {
  dlp_design d;
  auto add = [&](const std::string& name, int32_t x, bool fixed) {
    dlp_comp c;
    c.name = name;
    c.type = 1;
    c.master = {0, 0, 10, 10};
    c.x = x;
    c.fixed = fixed;
    d.comps.push_back(c);
  };
  add("L", -100, true);
  add("R", 300, true);
  rows.assign(1, {});
  for (size_t i = 0; i < qc.row.size(); ++i) {
    add(qc.row[i], static_cast<int32_t>(20 * i), false);
    rows[0].push_back(static_cast<int>(d.comps.size() - 1));
  }
  auto index = [&](const std::string& n) {
    for (size_t i = 0; i < d.comps.size(); ++i)
      if (d.comps[i].name == n) return static_cast<int>(i);
    return -1;
  };
  d.comp_nets.resize(d.comps.size());
  for (const auto& [a, b] : qc.nets) {
    dlp_net n;
    n.pins = {{index(a), 5, 5}, {index(b), 5, 5}};
    // As the model builder marks a net between two devices: the wire
    // length the placement reports sums only such nets.
    n.distinct = 2;
    n.considered = true;
    d.comp_nets[static_cast<size_t>(index(a))].push_back(static_cast<int>(d.nets.size()));
    d.comp_nets[static_cast<size_t>(index(b))].push_back(static_cast<int>(d.nets.size()));
    d.nets.push_back(n);
  }
  dlp_segment s;
  s.box = {0, 0, 200, 10};
  s.allowed_types = ~0u;
  d.window.segments.push_back(s);
  d.window.min_width = d.window.min_height = 10;
  d.area = {-200, -10, 400, 20};
  return d;
}

TEST(DevicePlaceQuench, WindowsOfNeighboursTakeTheOrderThatShortensTheNets) {
  const std::vector<quench_case> cases = {
      {"three reversed", {"A", "B", "C"}, {{"A", "R"}, {"C", "L"}}, {"C", "B", "A"}},
      {"three already best", {"A", "B", "C"}, {{"A", "L"}, {"C", "R"}}, {"A", "B", "C"}},
      // Each window takes A further to the right; the others have no nets
      // and end in any order ("?").
      {"an end pulled across the row", {"A", "B", "C", "D"}, {{"A", "R"}}, {"?", "?", "?", "A"}},
      // Reversing three of the four only ties the cost: a change is kept
      // only when it is strictly better, so the chain stays.
      {"a chain of four reversed", {"A", "B", "C", "D"}, {{"L", "D"}, {"D", "C"}, {"C", "B"}, {"B", "A"}, {"A", "R"}},
       {"A", "B", "C", "D"}},
      {"the middle pair crossed", {"A", "B", "C", "D"}, {{"L", "A"}, {"A", "C"}, {"C", "B"}, {"B", "D"}, {"D", "R"}},
       {"A", "C", "B", "D"}},
      {"no nets: nothing moves", {"A", "B", "C", "D"}, {}, {"A", "B", "C", "D"}},
  };
  for (const quench_case& qc : cases) {
    SCOPED_TRACE(qc.name);
    std::vector<std::vector<int>> rows;
    dlp_design d = quench_fixture_design(qc, rows);
    const long long before = dlp_wire_length(d);
    if (!qc.nets.empty()) ASSERT_GT(before, 0);
    ASSERT_EQ(dlp_quench_rows(d, rows), 0);
    // The row list follows the placement, left to right, and the devices
    // stay apart inside the row.
    std::vector<std::string> got;
    int32_t end = 0;
    for (int ci : rows[0]) {
      const dlp_comp& c = d.comps[static_cast<size_t>(ci)];
      got.push_back(qc.expected[got.size()] == "?" ? "?" : c.name);
      EXPECT_GE(c.placed().xlo, end) << c.name;
      EXPECT_LE(c.placed().xhi, 200) << c.name;
      end = c.placed().xhi;
    }
    EXPECT_EQ(got, qc.expected);
    // A window changes the order only for a strictly shorter wiring.
    if (qc.expected != qc.row) EXPECT_LT(dlp_wire_length(d), before);
    else EXPECT_EQ(dlp_wire_length(d), before);
  }
}

// The tune-up mends what the quench left: never a longer wiring, the row
// kept legal, the same placement from the same seed, and the two controls
// it lowers for its run read as before afterwards.
TEST(DevicePlaceTuneUp, NeverLengthensTheWiringAndRepeatsBySeed) {
  const std::vector<quench_case> cases = {
      {"three reversed", {"A", "B", "C"}, {{"A", "R"}, {"C", "L"}}, {}},
      {"a chain of four reversed", {"A", "B", "C", "D"}, {{"L", "D"}, {"D", "C"}, {"C", "B"}, {"B", "A"}, {"A", "R"}}, {}},
      {"one device pulled to the right", {"A", "B", "C", "D"}, {{"A", "R"}}, {}},
  };
  dlp_register_controls();
  auto nets_length = [](const dlp_design& d) {
    long long total = 0;
    for (size_t n = 0; n < d.nets.size(); ++n) total += dlp_net_length(d, static_cast<int>(n));
    return total;
  };
  const double factor = dlp_control_real("dp_quit_temperature_factor");
  ASSERT_GT(factor, 0);
  const int quick = dlp_control_int("dp_quick_reject");
  for (const quench_case& qc : cases) {
    SCOPED_TRACE(qc.name);
    std::vector<std::vector<int32_t>> placed;
    for (int run = 0; run < 2; ++run) {
      std::vector<std::vector<int>> rows;
      dlp_design d = quench_fixture_design(qc, rows);
      const long long before = nets_length(d);
      dlpRandomSeed(7);
      ASSERT_EQ(runFinalTuneUp(d, rows, true), 0);
      // A device with a net across the row's free room must go nearer.
      if (qc.nets.size() == 1) EXPECT_LT(nets_length(d), before);
      else EXPECT_LE(nets_length(d), before);
      int32_t end = 0;
      std::vector<int32_t> xs;
      for (int ci : rows[0]) {
        const dlp_comp& c = d.comps[static_cast<size_t>(ci)];
        EXPECT_GE(c.placed().xlo, end) << c.name;
        EXPECT_LE(c.placed().xhi, 200) << c.name;
        end = c.placed().xhi;
      }
      for (const dlp_comp& c : d.comps) xs.push_back(c.x);
      placed.push_back(xs);
      EXPECT_EQ(dlp_control_real("dp_quit_temperature_factor"), factor);
      EXPECT_EQ(dlp_control_int("dp_quick_reject"), quick);
    }
    EXPECT_EQ(placed[0], placed[1]);
  }
}

// After a trial the annealing repacks only the stretch of a row that the
// change pushes.  Whatever the change (a device put in, taken out, moved
// along or made longer), the row must come out as packing the whole row
// puts it, legal exactly when that is, and the places handed back must
// undo the change's pushing.
TEST(DevicePlacePacking, RepackingWhatAChangePushesEqualsPackingTheWholeRow) {
  struct row_case {
    const char* name;
    int32_t pitch;
    int alignment;  // 1 bottom, 2 top, else the middle
    int devices;    // in a row 1000 long; more fill it tighter
  };
  const row_case cases[] = {{"loose, no grid, bottom", 0, 1, 30},
                            {"tight, on a grid of 7, top", 7, 2, 48},
                            {"nearly full, on a grid of 5, middle", 5, 0, 58}};
  reset_dlp_comp_types();
  dlp_comp_type* a = dlp_find_type("undefined");
  dlp_comp_type* b = dlp_find_type("feedthrough");
  ASSERT_TRUE(a && b);
  dlp_set_spacing(*a, *a, 3, 0, false);
  dlp_set_spacing(*a, *b, 5, 0, false);
  dlp_set_spacing(*b, *b, 1, 0, false);
  enum change { put_in, take_out, move_along, lengthen };
  for (const row_case& rc : cases) {
    SCOPED_TRACE(rc.name);
    dlp_segment s;
    s.box = {0, 100, 1000, 140};
    s.alignment = rc.alignment;
    s.pitch = rc.pitch;
    std::mt19937 rng(11);
    int legal_after = 0, illegal_after = 0;
    for (int round = 0; round < 300; ++round) {
      dlp_design d;
      std::vector<int> list;
      for (int i = 0; i <= rc.devices; ++i) {
        dlp_comp c;
        c.type = (rng() % 3 == 0 ? b : a)->index;
        const int32_t w = 4 + static_cast<int32_t>(rng() % 16);
        c.master = {-w / 2, -5, w - w / 2, 5 + static_cast<int32_t>(rng() % 20)};
        c.x = static_cast<int32_t>(rng() % 1000);
        c.y = 50;
        d.comps.push_back(c);
        // The last device waits outside the row for a change to put it in.
        if (i < rc.devices) list.push_back(i);
      }
      dlp_pack_segment(d, s, list);
      if (!dlp_segment_is_packed(d, s, list)) continue;
      auto low = [&](int ci) { return d.comps[static_cast<size_t>(ci)].placed().xlo; };
      const change what = static_cast<change>(round % 4);
      size_t first = 0;
      const int newcomer = rc.devices;
      const int picked = list[rng() % list.size()];
      const std::vector<std::pair<int32_t, int32_t>> start = [&] {
        std::vector<std::pair<int32_t, int32_t>> p;
        for (const dlp_comp& c : d.comps) p.emplace_back(c.x, c.y);
        return p;
      }();
      std::vector<dlp_place_before> before;
      auto record = [&](int ci) { before.push_back({ci, d.comps[static_cast<size_t>(ci)].x, d.comps[static_cast<size_t>(ci)].y}); };
      auto insert_by_place = [&](int ci) {
        const auto at = std::partition_point(list.begin(), list.end(), [&](int k) { return low(k) < low(ci); });
        first = static_cast<size_t>(at - list.begin());
        list.insert(at, ci);
      };
      if (what == put_in) {
        record(newcomer);
        d.comps[static_cast<size_t>(newcomer)].x = static_cast<int32_t>(rng() % 1000);
        insert_by_place(newcomer);
      } else if (what == take_out || what == move_along) {
        const auto at = std::find(list.begin(), list.end(), picked);
        first = static_cast<size_t>(at - list.begin());
        list.erase(at);
        if (what == move_along) {
          record(picked);
          d.comps[static_cast<size_t>(picked)].x = static_cast<int32_t>(rng() % 1000);
          insert_by_place(picked);
        } else if (first == list.size()) {
          continue;  // nothing after the last one to push
        }
      } else {
        first = static_cast<size_t>(std::find(list.begin(), list.end(), picked) - list.begin());
        d.comps[static_cast<size_t>(picked)].master.xhi += 9;
      }
      // Packing the whole row from the same state is the reference.
      std::vector<int> whole = list;
      const std::vector<dlp_comp> changed = d.comps;
      dlp_pack_segment(d, s, whole);
      const bool whole_legal = dlp_segment_is_packed(d, s, whole);
      std::vector<std::pair<int32_t, int32_t>> want;
      for (const dlp_comp& c : d.comps) want.emplace_back(c.x, c.y);
      d.comps = changed;
      const bool legal = dlp_repack_segment(d, s, list, first, first, before);
      ASSERT_EQ(whole, list) << "round " << round;
      for (size_t i = 0; i < d.comps.size(); ++i)
        ASSERT_EQ(std::make_pair(d.comps[i].x, d.comps[i].y), want[i]) << "round " << round << ", device " << i;
      ASSERT_EQ(legal, whole_legal) << "round " << round;
      (legal ? legal_after : illegal_after)++;
      for (auto it = before.rbegin(); it != before.rend(); ++it)
        d.comps[static_cast<size_t>(it->comp)].x = it->x, d.comps[static_cast<size_t>(it->comp)].y = it->y;
      for (size_t i = 0; i < d.comps.size(); ++i)
        ASSERT_EQ(std::make_pair(d.comps[i].x, d.comps[i].y), start[i]) << "undone, round " << round << ", device " << i;
    }
    // Each case meets changes that fit and changes that overfill the row.
    EXPECT_GT(legal_after, 10);
    if (rc.devices >= 48) {
      EXPECT_GT(illegal_after, 0);
    }
  }
  reset_dlp_comp_types();
}

}  // namespace
