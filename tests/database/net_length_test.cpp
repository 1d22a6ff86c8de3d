// Net Manhattan lengths: the rectilinear Steiner tree on the Hanan grid
// against a spanning-tree oracle, the IC fall-backs and the two PCB methods.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "database/design.h"
#include "database/guide.h"
#include "database/net.h"
#include "database/net_length.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_runs.h"
#include "support/design_builder.h"

namespace {

struct net_length : ::testing::Test {
  design_builder b{2};
  padstack_typ* pad = b.through_pad("pad", 10);
  padstack_typ* via_pad = b.through_pad("via", 5);
  image_typ* one_pin = nullptr;
  int components = 0;

  ~net_length() override {
    ic_mode_flag = false;
    new_man_on = false;
    unsetenv("RST_LIMIT");
    reread_rst_limit();
  }

  // A bare pin terminal at the point (no shapes), on the net.
  static term_typ* point_pin(net_typ* n, int32_t x, int32_t y) {
    term_typ* t = make_terminal(PIN);
    t->init(x, y, 1, 1, 0.0);
    n->addTerm(t);
    return t;
  }
  // A one-pin component with a 20 x 20 pad at the point, its pin on the net.
  term_typ* pad_pin(net_typ* n, int32_t x, int32_t y) {
    if (!one_pin) {
      one_pin = b.image("ONE");
      b.image_pin(one_pin, "1", 0, 0, pad);
    }
    const std::string name = "U" + std::to_string(++components);
    return b.connect(n, b.component(name.c_str(), one_pin, x, y), "1");
  }
  static int64_t spanning_tree(const std::vector<std::pair<int32_t, int32_t>>& pts) {
    const size_t n = pts.size();
    std::vector<int64_t> best(n, INT64_MAX);
    std::vector<bool> in(n, false);
    best[0] = 0;
    int64_t total = 0;
    for (size_t k = 0; k < n; ++k) {
      size_t pick = n;
      for (size_t i = 0; i < n; ++i)
        if (!in[i] && (pick == n || best[i] < best[pick])) pick = i;
      in[pick] = true;
      total += best[pick];
      for (size_t i = 0; i < n; ++i) {
        const int64_t d = std::llabs(int64_t{pts[i].first} - pts[pick].first) +
                          std::llabs(int64_t{pts[i].second} - pts[pick].second);
        if (!in[i] && d < best[i]) best[i] = d;
      }
    }
    return total;
  }
};

TEST_F(net_length, TwoPinsAndAnL) {
  net_typ* two = b.net("two");
  point_pin(two, 0, 0);
  point_pin(two, 300, -400);
  EXPECT_EQ(RST_manhattan(two), 700);
  net_typ* ell = b.net("ell");
  point_pin(ell, 0, 0);
  point_pin(ell, 1000, 0);
  point_pin(ell, 0, 500);
  EXPECT_EQ(RST_manhattan(ell), 1500);
  net_typ* cross = b.net("cross");  // four arms of a plus: the centre is a Steiner point
  point_pin(cross, 0, 500);
  point_pin(cross, 1000, 500);
  point_pin(cross, 500, 0);
  point_pin(cross, 500, 1000);
  EXPECT_EQ(RST_manhattan(cross), 2000);
}

TEST_F(net_length, SteinerLengthLiesBetweenHalfPerimeterAndSpanningTree) {
  std::mt19937 random(20240613);
  std::uniform_int_distribution<int> count(2, 10);
  std::uniform_int_distribution<int32_t> coord(0, 40);
  int shorter = 0;
  for (int round = 0; round < 300; ++round) {
    net_typ* n = b.net(("r" + std::to_string(round)).c_str());
    std::vector<std::pair<int32_t, int32_t>> pts;
    const int k = count(random);
    for (int i = 0; i < k; ++i) {
      // Coarse coordinates make shared rows and columns, and doubled points.
      pts.emplace_back(coord(random) * 25, coord(random) * 25);
      point_pin(n, pts.back().first, pts.back().second);
    }
    int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
    for (auto [x, y] : pts) xlo = std::min(xlo, x), ylo = std::min(ylo, y), xhi = std::max(xhi, x), yhi = std::max(yhi, y);
    const int32_t rst = RST_manhattan(n);
    ASSERT_GE(rst, 0) << "round " << round;
    EXPECT_LE(rst, spanning_tree(pts)) << "round " << round;
    shorter += rst < spanning_tree(pts);
    EXPECT_GE(rst, int64_t{xhi} - xlo + yhi - ylo) << "round " << round;
  }
  EXPECT_GT(shorter, 100);  // Steiner points pay off in most sets
}

TEST_F(net_length, IcNetsTakeTheTreeAndFallBackWithoutIt) {
  ic_mode_flag = true;
  net_typ* n = b.net("n");
  term_typ* p = pad_pin(n, 0, 0);
  term_typ* q = pad_pin(n, 1000, 0);
  term_typ* r = pad_pin(n, 0, 500);
  add_guide(n, p, q);
  add_guide(n, q, r);  // the long way round
  // Pads of 20 x 20: the gaps are 980 and 480.
  EXPECT_EQ(guide_distance(q, r), 1460);
  EXPECT_EQ(net_manhattan_length(n, false), 1460);
  setenv("RST_LIMIT", "0", 1);
  reread_rst_limit();
  EXPECT_EQ(rst_limit(), 0);
  EXPECT_EQ(RST_manhattan(n), -1);
  EXPECT_EQ(net_manhattan_length(n, false), 980 + 1460);  // the sum of the connections
  unsetenv("RST_LIMIT");
  reread_rst_limit();
  EXPECT_EQ(rst_limit(), 500);

  // A grid of more than the limit falls back too.
  net_typ* wide = b.net("wide");
  term_typ* previous = nullptr;
  int64_t sum = 0;
  for (int i = 0; i < 30; ++i) {
    term_typ* t = pad_pin(wide, i * 100, i * 70);
    if (previous) {
      add_guide(wide, previous, t);
      sum += guide_distance(previous, t);
    }
    previous = t;
  }
  EXPECT_EQ(RST_manhattan(wide), -1);
  EXPECT_EQ(net_manhattan_length(wide, false), sum);
}

struct method_fixture : net_length {
  // A pin wired to a via that branches to two more pins, and loose pins.
  net_typ* make_net(const char* name, int loose_pins) {
    net_typ* n = b.net(name);
    term_typ* p = point_pin(n, 0, 0);
    term_typ* v = b.via(n, 1000, 0, via_pad);
    term_typ* near = point_pin(n, 1000, 300);
    term_typ* far = point_pin(n, 1000, -2000);
    b.wire(n, p, v, 1, 10, {{0, 0}, {1000, 0}});
    b.wire(n, v, near, 1, 10, {{1000, 0}, {1000, 300}});
    b.wire(n, v, far, 1, 10, {{1000, 0}, {1000, -2000}});
    for (int i = 0; i < loose_pins; ++i) point_pin(n, 5000 + i, 5000);
    return n;
  }
};

TEST_F(method_fixture, TheNewMethodMovesGuidesToPinsUnlessTheNetHasManyPins) {
  net_typ* old_way = make_net("old", 17);
  EXPECT_EQ(net_manhattan_length(old_way, true), 1000 + 300 + 2000);  // new_man is off
  new_man_on = true;
  net_typ* moved = make_net("moved", 17);  // 20 pins
  EXPECT_EQ(net_manhattan_length(moved, true), 1300 + 2300);  // the second guide lost its wire to the first
  net_typ* many = make_net("many", 18);  // 21 pins: the older method
  EXPECT_EQ(net_manhattan_length(many, true), 1000 + 300 + 2000);

  int32_t stored = 0;
  net_typ* counted = make_net("counted", 0);
  build_super(counted);
  new_man_on = false;
  EXPECT_EQ(compute_net_length(counted, &stored, false, nullptr), 3300);
  EXPECT_EQ(stored, 3300);
  EXPECT_EQ(counted->manhattan_length, 3300);
  EXPECT_EQ(counted->connection_count, 3);
  double euclid = 0.0;
  EXPECT_EQ(compute_net_length(counted, &stored, false, &euclid), 3300);  // the sum of guide lengths
  EXPECT_DOUBLE_EQ(euclid, 3300.0);
}

TEST_F(net_length, HeldNewManControlDependsOnTheMode) {
  ic_mode_flag = true;
  hold_new_man_control();
  EXPECT_TRUE(new_man_on);  // unset is on in IC mode
  ic_mode_flag = false;
  hold_new_man_control();
  EXPECT_FALSE(new_man_on);
}

}  // namespace
