// Whole searches of one connection: the path's cost on an empty board, and
// on random boards a path whenever a grid search finds one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/library.h"
#include "database/routing/guides.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "maze_route_fixture.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "runtime/controls.h"
#include "runtime/run_flags.h"
#include "route/control/route_costs.h"
#include "route/control/router_trace.h"
#include "database/routing/router_state.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"

namespace {

class maze_search_test : public maze_route_test {};

TEST_F(maze_search_test, OnAnEmptyBoardThePathCostsNoMoreThanItsDistanceAndBend) {
  route_costs.per_unit_length = 0.01;
  route_costs.bend = 2;
  route_costs.probe = 1;
  struct ends {
    int32_t x1, y1, x2, y2;
  };
  const ends cases[] = {
      {10000, 10000, 10000, 16000},  // straight up
      {10000, 10000, 16000, 10000},  // straight across
      {10000, 10000, 14000, 13000},  // one bend
      {14000, 13000, 10000, 10000},  // the same, the other way
      {12000, 15000, 16000, 11000},
  };
  for (const ends& e : cases) {
    term_typ* a = pad_at(e.x1, e.y1);
    term_typ* b = pad_at(e.x2, e.y2);
    const bool found = route(a, b, {5000, 5000, 20000, 20000});
    ASSERT_TRUE(found) << e.x1 << "," << e.y1 << " -> " << e.x2 << "," << e.y2;
    const long long manhattan = std::llabs(static_cast<long long>(e.x1) - e.x2) + std::llabs(static_cast<long long>(e.y1) - e.y2);
    const int bends = e.x1 != e.x2 && e.y1 != e.y2 ? 1 : 0;
    // The seed and one probe per leg.
    const int bound = static_cast<int>(manhattan / 100) + bends * route_costs.bend + (2 + bends) * route_costs.probe;
    EXPECT_LE(route_costs.cost_limit, bound) << e.x1 << "," << e.y1 << " -> " << e.x2 << "," << e.y2;
    ASSERT_NE(maze.target_probe, nullptr);
    EXPECT_EQ(maze.target_shape, b->shape);
  }
}

TEST_F(maze_search_test, ATargetWalledInByKeepoutsIsNotReached) {
  term_typ* a = pad_at(2000, 2000);
  term_typ* b = pad_at(6000, 6000);
  // A ring around the target, thicker than the halo, with no gap.
  keepout({5000, 5000, 7000, 5200});
  keepout({5000, 6800, 7000, 7000});
  keepout({5000, 5000, 5200, 7000});
  keepout({6800, 5000, 7000, 7000});
  EXPECT_FALSE(route(a, b, {0, 0, 10000, 10000}));
  // With a gap in the top wall the search gets in.
  for (shape_typ* s : keepouts) {
    if (s->ylo == 6800) {
      unzone_shape(s);
      s->set(5000, 6800, 5800, 7000);
      zone_add_shape(s);
    }
  }
  EXPECT_TRUE(route(a, b, {0, 0, 10000, 10000}));
}

TEST_F(maze_search_test, TheSearchShowsItsConnectionBeforeTheDebugBucketAndAfterExpansionsAtLogLevelFour) {
  route_costs.per_unit_length = 0.01;
  route_costs.probe = 1;
  term_typ* a = pad_at(10000, 10000);
  term_typ* b = pad_at(14000, 13000);
  const int saved_level = log_level;
  auto search = [&](int level, int debug_cost) {
    log_level = level;
    route_costs.debug_cost = debug_cost;
    output_capture capture;
    EXPECT_TRUE(route(a, b, {5000, 5000, 20000, 20000}));
    route_costs.debug_cost = 0;
    log_level = saved_level;
    return capture.out();
  };
  const std::string plain = search(saved_level, 0);
  EXPECT_EQ(plain.find("Before Expansion"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("maze_run"), std::string::npos) << plain;
  // At log level 4 every expansion that adds probes shows the connection.
  const std::string traced = search(4, 0);
  EXPECT_NE(traced.find("maze_run\n Net N1 "), std::string::npos) << traced.substr(0, 2000);
  EXPECT_EQ(traced.find("Before Expansion"), std::string::npos);
  // Bucket 5 is reached on this board: the trace starts there, with the
  // connection shown before each expansion of the bucket.
  const std::string debug = search(saved_level, 5);
  const size_t shown = debug.find("Before Expansion\n Net N1 ");
  ASSERT_NE(shown, std::string::npos) << debug.substr(0, 2000);
  EXPECT_EQ(debug.find("* cost 5 "), debug.rfind("* cost", shown)) << "no probe is traced before the bucket";
}

TEST_F(maze_search_test, WithProbeTracingOnEveryQueuedProbeGoesToThePassTraceByItsNumber) {
  namespace fs = std::filesystem;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvmazetrace.XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  const fs::path old_dir = fs::current_path();
  fs::current_path(dir);
  const bool saved_engr = view_engr;
  view_engr = true;
  run_command_line("debug all");
  auto traced = [&](const char* probes) {
    run_command_line(probes);
    EXPECT_TRUE(trace_start_pass(1));
    route_costs.per_unit_length = 0.01;
    EXPECT_TRUE(route(pad_at(10000, 10000), pad_at(14000, 13000), {5000, 5000, 20000, 20000}));
    EXPECT_TRUE(trace_end_pass());
    // Each pass traced writes a file of its own: the one there now.
    std::stringstream text;
    for (const auto& e : fs::directory_iterator(dir)) {
      std::ifstream in(e.path());
      text << in.rdbuf();
      in.close();
      fs::remove(e.path());
    }
    return text.str();
  };
  const std::string off = traced("debug probes off");
  const std::string on = traced("debug probes on");
  const int queued = maze.probe_count;
  reset_router_trace();
  view_engr = saved_engr;
  fs::current_path(old_dir);
  fs::remove(dir);
  EXPECT_EQ(off.find("probe="), std::string::npos) << off;
  ASSERT_GT(queued, 1);
  EXPECT_NE(on.find("  001 probe="), std::string::npos) << on;
  char last[32];
  std::snprintf(last, sizeof last, "  %03d probe=", queued);
  EXPECT_NE(on.find(last), std::string::npos) << "the last probe queued is traced too";
}

TEST_F(maze_search_test, GuideStripsBesideAPadRowLetOnlyThatPartsConnectionsThrough) {
  // A row of three pads; the strips kept above and below it close a
  // corridor between two walls, so that a path across the row must cross
  // them.
  const design_box saved_boundary = signal_boundary;
  signal_boundary = design_box{0, 0, kMazeBoard, kMazeBoard};
  set_ctrl_value("smd_guides", 3);
  image_typ* row_image = builder->image("ROW");
  padstack_typ* row_pad = builder->smd_pad("R", 50);
  for (int i = 0; i < 3; ++i)
    builder->image_pin(row_image, std::to_string(i + 1).c_str(), (i - 1) * 300, 0, row_pad);
  place_typ* row = builder->component("R1", row_image, 5000, 5000);
  term_typ* own = builder->connect(net, row, "2");
  for (term_typ* t = row->pins; t; t = t->next_in_list) {
    for (shape_typ* s = t->shape; s; s = s->next) zone_add_shape(s);
    pad_terms.push_back(t);
  }
  keepout({0, 4800, 4649, 5200});
  keepout({5351, 4800, 10000, 5200});
  term_typ* above = pad_at(5000, 7000);
  term_typ* below = pad_at(5000, 3000);
  ASSERT_EQ(build_smd_guides(), 2);
  struct crossing {
    bool guides;
    term_typ* from;
    bool found;
  } cases[] = {
      {false, own, true}, {false, below, true},
      {true, own, true},  // the part's own pad escapes through its strip
      {true, below, false},
  };
  for (const crossing& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.guides ? "guides" : "no guides") << (c.from == own ? ", row pad" : ", other pad"));
    zone_smd_guides(c.guides);
    EXPECT_EQ(route(c.from, above, {0, 0, 10000, 10000}), c.found);
  }
  zone_smd_guides(false);
  set_ctrl_value("smd_guides", -1);
  signal_boundary = saved_boundary;
}

// The grid search: wire centre lines on a 100-unit grid, each point and
// each step kept clear of every keepout grown by the halo.
class grid_search {
 public:
  grid_search(const std::vector<box_typ>& grown, int32_t size, int32_t step) : grown_(grown), size_(size), step_(step) {}

  bool path(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    const int n = size_ / step_ + 1;
    std::vector<char> seen(static_cast<size_t>(n) * n, 0);
    std::queue<std::pair<int, int>> q;
    q.push({x1 / step_, y1 / step_});
    seen[static_cast<size_t>(y1 / step_) * n + x1 / step_] = 1;
    while (!q.empty()) {
      const auto [i, j] = q.front();
      q.pop();
      if (i * step_ == x2 && j * step_ == y2) return true;
      const int di[] = {1, -1, 0, 0}, dj[] = {0, 0, 1, -1};
      for (int k = 0; k < 4; ++k) {
        const int a = i + di[k], b = j + dj[k];
        if (a < 0 || b < 0 || a >= n || b >= n || seen[static_cast<size_t>(b) * n + a]) continue;
        const box_typ seg{std::min(i, a) * step_, std::min(j, b) * step_, std::max(i, a) * step_, std::max(j, b) * step_};
        if (blocked(seg)) continue;
        seen[static_cast<size_t>(b) * n + a] = 1;
        q.push({a, b});
      }
    }
    return false;
  }

 private:
  bool blocked(const box_typ& seg) const {
    for (const box_typ& g : grown_)
      if (g.meets(seg)) return true;
    return false;
  }
  std::vector<box_typ> grown_;
  int32_t size_, step_;
};

TEST_F(maze_search_test, FindsAPathWheneverTheGridSearchDoesAmongWiresAndViasOfAnotherNet) {
  constexpr int32_t kSize = 4000, kStep = 100, kHalo = 10 + 9;
  std::mt19937 random(20251214);
  auto grid_point = [&](int lo, int hi) { return static_cast<int32_t>(std::uniform_int_distribution<int>(lo, hi)(random)) * kStep; };
  auto any = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
  int routable = 0;
  for (int board = 0; board < 100; ++board) {
    TearDown();
    SetUp();
    const int32_t x1 = grid_point(3, 37), y1 = grid_point(3, 37);
    const int32_t x2 = grid_point(3, 37), y2 = grid_point(3, 37);
    if (std::abs(x1 - x2) + std::abs(y1 - y2) < 1000) continue;
    const box_typ near1{x1 - 150, y1 - 150, x1 + 150, y1 + 150}, near2{x2 - 150, y2 - 150, x2 + 150, y2 + 150};
    net_typ* other = builder->net("N2");
    padstack_typ* via_pad = builder->through_pad("V", 40);
    std::vector<shape_typ*> zoned;
    std::vector<box_typ> grown;
    const int count = any(6, 16);
    for (int k = 0; k < count; ++k) {
      const int32_t x = any(0, kSize), y = any(0, kSize);
      std::vector<shape_typ*> made;
      if (k % 2 == 0) {
        // A straight wire of another net, across or along the grid.
        const bool across = any(0, 1) == 1;
        const int32_t len = any(200, 2000);
        const int32_t xe = across ? std::min(x + len, kSize) : x, ye = across ? y : std::min(y + len, kSize);
        const box_typ g{std::min(x, xe) - 40 - kHalo, std::min(y, ye) - 40 - kHalo, std::max(x, xe) + 40 + kHalo,
                        std::max(y, ye) + 40 + kHalo};
        if (g.meets(near1) || g.meets(near2)) continue;
        term_typ* p = design_builder::point(other, XYZ, x, y);
        term_typ* q = design_builder::point(other, XYZ, xe, ye);
        wire_typ* w = builder->wire(other, p, q, 1, 60, {{x, y}, {xe, ye}});
        if (!w) continue;
        for (shape_typ* s = w->shape; s; s = s->next) made.push_back(s);
      } else {
        const box_typ g{x - 40 - kHalo, y - 40 - kHalo, x + 40 + kHalo, y + 40 + kHalo};
        if (g.meets(near1) || g.meets(near2)) continue;
        term_typ* v = builder->via(other, x, y, via_pad);
        for (shape_typ* s = v->shape; s; s = s->next) made.push_back(s);
      }
      for (shape_typ* s : made) {
        zone_add_shape(s);
        zoned.push_back(s);
        if (s->zlo <= 1 && s->zhi >= 1) grown.push_back({s->xlo - kHalo, s->ylo - kHalo, s->xhi + kHalo, s->yhi + kHalo});
      }
    }
    term_typ* a = pad_at(x1, y1);
    term_typ* b = pad_at(x2, y2);
    const bool grid = grid_search(grown, kSize, kStep).path(x1, y1, x2, y2);
    const bool found = route(a, b, {0, 0, kSize, kSize});
    if (grid) {
      ++routable;
      EXPECT_TRUE(found) << "board " << board << ": (" << x1 << "," << y1 << ") -> (" << x2 << "," << y2 << ")";
    }
    for (shape_typ* s : zoned) unzone_shape(s);
  }
  EXPECT_GT(routable, 30);
}

TEST_F(maze_search_test, FindsAPathWheneverTheGridSearchDoes) {
  constexpr int32_t kSize = 4000, kStep = 100, kHalo = 10 + 9;
  std::mt19937 random(20240611);
  auto grid_point = [&](int lo, int hi) { return static_cast<int32_t>(std::uniform_int_distribution<int>(lo, hi)(random)) * kStep; };
  int routable = 0, checked = 0;
  for (int board = 0; board < 150; ++board) {
    TearDown();
    SetUp();
    const int32_t x1 = grid_point(3, 37), y1 = grid_point(3, 37);
    int32_t x2 = grid_point(3, 37), y2 = grid_point(3, 37);
    if (std::abs(x1 - x2) + std::abs(y1 - y2) < 1000) continue;
    const box_typ pad1{x1 - 50, y1 - 50, x1 + 50, y1 + 50}, pad2{x2 - 50, y2 - 50, x2 + 50, y2 + 50};
    std::vector<box_typ> grown;
    const int count = std::uniform_int_distribution<int>(6, 14)(random);
    for (int k = 0; k < count; ++k) {
      const int32_t x = std::uniform_int_distribution<int32_t>(0, kSize)(random);
      const int32_t y = std::uniform_int_distribution<int32_t>(0, kSize)(random);
      const int32_t w = std::uniform_int_distribution<int32_t>(50, 1500)(random);
      const int32_t h = std::uniform_int_distribution<int32_t>(50, 1500)(random);
      const box_typ b{x, y, std::min(x + w, kSize), std::min(y + h, kSize)};
      const box_typ g{b.xlo - kHalo, b.ylo - kHalo, b.xhi + kHalo, b.yhi + kHalo};
      const box_typ near1{pad1.xlo - 100, pad1.ylo - 100, pad1.xhi + 100, pad1.yhi + 100};
      const box_typ near2{pad2.xlo - 100, pad2.ylo - 100, pad2.xhi + 100, pad2.yhi + 100};
      if (g.meets(near1) || g.meets(near2)) continue;
      keepout(b);
      grown.push_back(g);
    }
    term_typ* a = pad_at(x1, y1);
    term_typ* b = pad_at(x2, y2);
    const bool grid = grid_search(grown, kSize, kStep).path(x1, y1, x2, y2);
    const bool found = route(a, b, {0, 0, kSize, kSize});
    ++checked;
    if (grid) {
      ++routable;
      EXPECT_TRUE(found) << "board " << board << ": (" << x1 << "," << y1 << ") -> (" << x2 << "," << y2 << ")";
    }
  }
  EXPECT_GT(routable, 40);
  EXPECT_GT(checked, routable - 1);
}

// A pad of another net in a row with the source pad, ending flush with it:
// the probes that leave the source pad keep its clearance zone, whichever
// side of the row the path leaves by and whichever way it then turns.
TEST_F(maze_search_test, ProbesLeavingAPadKeepClearOfTheNeighbourEndingFlushWithIt) {
  constexpr int32_t kHalo = kMazeClearance + 9;
  struct row_case {
    const char* what;
    int32_t dx, dy;  // the neighbour's offset from the source pad
    int32_t tx, ty;  // the target's
  };
  const row_case cases[] = {
      {"neighbour above, path east then north", 0, 125, 3000, 2500},
      {"neighbour below, path east then south", 0, -125, 3000, -500},
      {"neighbour right, path north then east", 125, 0, 2500, 3000},
      {"neighbour left, path north then west", -125, 0, -500, 3000},
  };
  net_typ* other = builder->net("N2");
  for (const row_case& c : cases) {
    SCOPED_TRACE(c.what);
    term_typ* a = pad_at(1000, 1000);
    term_typ* b = pad_at(1000 + c.tx, 1000 + c.ty);
    const std::string name = "X" + std::to_string(++pads);
    term_typ* n = builder->connect(other, builder->component(name.c_str(), smd, 1000 + c.dx, 1000 + c.dy), "1");
    for (shape_typ* s = n->shape; s; s = s->next) zone_add_shape(s);
    const box_typ zone{n->shape->xlo - kHalo, n->shape->ylo - kHalo, n->shape->xhi + kHalo, n->shape->yhi + kHalo};
    ASSERT_TRUE(route(a, b, {-1000, -1000, 5000, 5000}));
    for (const probe_typ* p = maze.target_probe; p; p = p->parentProbe()) {
      if (p->zlo > 1 || p->zhi < 1) continue;
      EXPECT_FALSE(p->xlo < zone.xhi && zone.xlo < p->xhi && p->ylo < zone.yhi && zone.ylo < p->yhi)
          << "probe (" << p->xlo << " " << p->ylo << " " << p->xhi << " " << p->yhi << ")";
    }
    for (shape_typ* s = n->shape; s; s = s->next) unzone_shape(s);
    TearDown();
    SetUp();
    other = builder->net("N2");
  }
}

TEST_F(maze_search_test, TheFirstRunOffAPinHidesAMovableViaBesideThePinForTheAttempt) {
  route_costs.per_unit_length = 0.01;
  route_costs.bend = 20;
  route_costs.probe = 1;
  term_typ* v = builder->via(builder->net("N2"), 1000, 1600, builder->through_pad("V", 40));
  for (shape_typ* s = v->shape; s; s = s->next) zone_add_shape(s);
  term_typ* a = pad_at(1000, 1000);
  term_typ* b = pad_at(1000, 4000);
  const box_typ window{0, 0, 5000, 5000};
  ASSERT_TRUE(route(a, b, window));
  const int detour = route_costs.cost_limit;
  EXPECT_FALSE(v->shape->fixed());
  // With a hide level the straight way through the via is open, and the via
  // stays hidden until the attempt's marks are cleared.
  route_attempt.hide_level[0] = 1;
  ASSERT_TRUE(route(a, b, window));
  const int straight = route_costs.cost_limit;
  EXPECT_LT(straight, detour);
  EXPECT_TRUE(v->shape->fixed());
  rtrrt_unmark_shapes();
  EXPECT_FALSE(v->shape->fixed());
  // A fixed via is never hidden: it is only met at zero clearance.
  v->setFixedFlag(true);
  route_attempt.hide_level[0] = 1;
  ASSERT_TRUE(route(a, b, window));
  EXPECT_GT(route_costs.cost_limit, straight);
  EXPECT_FALSE(v->shape->fixed());
  rtrrt_unmark_shapes();
  for (shape_typ* s = v->shape; s; s = s->next) unzone_shape(s);
}

TEST_F(maze_search_test, TheFirstRunOffAPinHidesAMovableWireAlongItOnEvenPassesAndMeetsItsCentreLineOnOddOnes) {
  route_costs.per_unit_length = 0.01;
  route_costs.bend = 20;
  route_costs.probe = 1;
  net_typ* other = builder->net("N2");
  term_typ* p = design_builder::point(other, XYZ, 1000, 1300);
  term_typ* q = design_builder::point(other, XYZ, 1000, 2000);
  wire_typ* w = builder->wire(other, p, q, 1, 120, {{1000, 1300}, {1000, 2000}});
  ASSERT_NE(w, nullptr);
  zone_add_shape(w->shape);
  term_typ* a = pad_at(1000, 1000);
  term_typ* b = pad_at(1000, 4000);
  const box_typ window{0, 0, 5000, 5000};
  ASSERT_TRUE(route(a, b, window));
  const int detour = route_costs.cost_limit;
  route_pass_record pass;
  current_pass_record = &pass;
  for (const int number : {2, 3}) {
    pass.pass_number = number;
    route_attempt.hide_level[0] = 1;
    ASSERT_TRUE(route(a, b, window)) << number;
    EXPECT_LT(route_costs.cost_limit, detour) << number;
    EXPECT_EQ(w->shape->fixed(), number % 2 == 0) << number;
    rtrrt_unmark_shapes();
  }
  current_pass_record = nullptr;
  unzone_shape(w->shape);
}

// Two round pads of another net sit on a wall across the board, one a step
// up and across from the other.  Their boxes grown by the halo overlap, so
// that only their discs tell whether a wire passes between them: a search
// that measures the discs (the re-route of wiring in conflict with a pin)
// gets through exactly when they leave room, and no probe of the path
// comes into either disc.
TEST_F(maze_search_test, AWirePassesBetweenTwoRoundPadsExactlyWhenTheirDiscsLeaveRoom) {
  constexpr int32_t kRadius = 300;
  constexpr long long kReach = kRadius + kMazeClearance + 9;  // the disc the wire's centre keeps out of
  struct gap_case {
    const char* what;
    int32_t step;  // the second pad's offset from the first, along both axes
    bool found;
  };
  const gap_case cases[] = {
      {"discs apart, grown boxes overlapping", 560, true},
      {"discs too close for the wire", 420, false},
  };
  for (const gap_case& c : cases) {
    SCOPED_TRACE(c.what);
    padstack_typ* round = builder->padstack("ROUND", kRadius, {{1, 1}});
    round->shapes->setShapeKind(CIRCLE);
    round->shapes->setXYsize(0, 0);
    round->shapes->setDiameter(2 * kRadius);
    image_typ* hole = builder->image("HOLE");
    builder->image_pin(hole, "1", 0, 0, round);
    net_typ* other = builder->net("N2");
    const int32_t x1 = 2000, y1 = 2000, x2 = x1 + c.step, y2 = y1 + c.step;
    std::vector<term_typ*> holes;
    for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
      const std::string name = "H" + std::to_string(++pads);
      term_typ* t = builder->connect(other, builder->component(name.c_str(), hole, x, y), "1");
      ASSERT_NE(t, nullptr);
      ASSERT_EQ(t->shape->shapeKind(), CIRCLE);
      for (shape_typ* s = t->shape; s; s = s->next) zone_add_shape(s);
      pad_terms.push_back(t);
      holes.push_back(t);
    }
    // The wall: from the window's left edge into the first pad, from the
    // second pad to the right edge.
    keepout({-1000, y1 - 20, x1, y1 + 20});
    keepout({x2, y2 - 20, 5000, y2 + 20});
    term_typ* a = pad_at(4000, 500);
    term_typ* b = pad_at(500, 4000);
    route_attempt.round_pads_as_discs = true;
    EXPECT_EQ(route(a, b, {-1000, -1000, 5000, 5000}), c.found);
    route_attempt.round_pads_as_discs = false;
    for (const probe_typ* p = c.found ? maze.target_probe : nullptr; p; p = p->parentProbe()) {
      if (p->zlo > 1 || p->zhi < 1) continue;
      for (const term_typ* h : holes) {
        const long long dx = std::max({0LL, static_cast<long long>(p->xlo) - h->x, static_cast<long long>(h->x) - p->xhi});
        const long long dy = std::max({0LL, static_cast<long long>(p->ylo) - h->y, static_cast<long long>(h->y) - p->yhi});
        EXPECT_GE(dx * dx + dy * dy, kReach * kReach)
            << "probe (" << p->xlo << " " << p->ylo << " " << p->xhi << " " << p->yhi << ") pad at " << h->x << "," << h->y;
      }
    }
    TearDown();
    SetUp();
  }
}

}  // namespace
