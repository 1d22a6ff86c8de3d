// The connections a routing pass takes and their order in the work list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_fixture.h"
#include "checks/connection_order.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/figures/design_bounds.h"
#include "geometry/shape.h"
#include "database/routing/router_state.h"
#include "database/routing/wire_grid.h"
#include "selection/selection.h"

namespace {

// Checks which unrouted connections a routing pass collects, the order that sorting gives them,
// and the penalty charged to a wire's ends. The fixture resets the global routing settings around
// each test, builds connections as via pairs and copies the linked work list into a vector for
// comparison. The sorting tests change a control or a mark, call sort_and_delay_wires and read the
// list again, so marks set earlier in a test still count later on. The penalty test calls
// wire_penalty directly on a drawn wire and leaves the list alone.
class ConnectionOrder : public ::testing::Test {
 protected:
  // These settings live outside the fixture, so a value left by an earlier test would otherwise
  // change the order or the set of wires seen here.
  void SetUp() override {
    signal_bounds = design_bounds;
    set_ctrl_value("sorting", 0);
    pass_order = pass_order_settings{};
    router_pass_kind = 0;
    set_layer_wire_grid(100, 1, 0, 0);
  }
  void TearDown() override {
    set_ctrl_value("sorting", 0);
    set_layer_wire_grid(-1, 1, 0, 0);
  }
  // An unrouted connection between two vias of the net, from (x, y) over
  // (dx, dy).
  wire_typ* connection(net_typ* n, int32_t x, int32_t y, int32_t dx, int32_t dy) {
    term_typ* a = board.via(n, x, y, 10);
    term_typ* b = board.via(n, x + dx, y + dy, 10);
    return board.builder().connection(n, a, b);
  }
  // Follows list_link from the head until null. The result is a copy of the pointers, so it keeps
  // the old order after a later sort relinks the wires.
  static std::vector<wire_typ*> work_list() {
    std::vector<wire_typ*> out;
    for (wire_typ* w = first_netless_wire(); w; w = w->list_link) out.push_back(w);
    return out;
  }
  check_board board{2, 10};
};

TEST_F(ConnectionOrder, SortModesOrderByLengthAndAreaWhileTroubleComesFirst) {
  net_typ* n = board.net("N");
  wire_typ* small = connection(n, 100000, 100000, 1000, 1000);  // length 2000, area ~1e6
  wire_typ* long_thin = connection(n, 200000, 100000, 5000, 0);  // length 5000, area ~5e3
  wire_typ* middle = connection(n, 300000, 100000, 1500, 1500);  // length 3000, area ~2.25e6
  struct row {
    int sorting;
    std::vector<wire_typ*> order;
  };
  // Mode 1 goes by falling length (5000, 3000, 2000), mode 2 by rising area (about 5e3, 1e6,
  // 2.25e6) and mode 3 by falling area. The three shapes are chosen so that each mode gives a
  // different order.
  for (const row& r : {row{1, {long_thin, middle, small}}, row{2, {long_thin, small, middle}},
                       row{3, {middle, small, long_thin}}}) {
    SCOPED_TRACE(r.sorting);
    set_ctrl_value("sorting", r.sorting);
    sort_and_delay_wires(false);
    EXPECT_EQ(work_list(), r.order);
  }
  // The pass default applies while "sorting" is not positive: mode 0 puts
  // the shortest first.
  set_ctrl_value("sorting", 0);
  pass_order.default_sort_mode = 0;
  sort_and_delay_wires(false);
  EXPECT_EQ(work_list(), (std::vector<wire_typ*>{small, middle, long_thin}));
  // A connection with trouble comes before all the others.
  small->work_word |= 3u << wire_route_marks::kExtraPenaltyShift;
  set_ctrl_value("sorting", 1);
  sort_and_delay_wires(false);
  EXPECT_EQ(work_list().front(), small);
  // Ordered by conflicts, trouble does not count.
  sort_and_delay_wires(true);
  // The mark on small is still set and mode 1 still applies, so the longest connection leads
  // again.
  EXPECT_EQ(work_list().front(), long_thin);
  for (wire_typ* w : work_list()) EXPECT_TRUE(w->work_word & wire_route_marks::kInList);
}

TEST_F(ConnectionOrder, ADelayedConnectionGoesAfterItsEqualsAndTheRequestIsUsedUp) {
  net_typ* n = board.net("N");
  // Two connections of one length: equal but for their place in the list.
  connection(n, 100000, 100000, 1000, 0);
  connection(n, 200000, 100000, 1000, 0);
  set_ctrl_value("sorting", 1);
  sort_and_delay_wires(false);
  // The first sort settles which of the two equals leads; the test takes that order as its
  // reference instead of assuming one.
  const std::vector<wire_typ*> plain = work_list();
  ASSERT_EQ(plain.size(), 2u);
  wire_typ* ahead = plain[0];
  ahead->work_word |= wire_route_marks::kDelayRequest;
  sort_and_delay_wires(false);
  EXPECT_EQ(work_list(), (std::vector<wire_typ*>{plain[1], ahead}));
  EXPECT_FALSE(ahead->work_word & wire_route_marks::kDelayRequest);
  // The list now starts in the swapped order, yet the sort must bring back the first one, so a tie
  // may not simply keep the current sequence.
  sort_and_delay_wires(false);
  EXPECT_EQ(work_list(), plain) << "the request counts once";
}

TEST_F(ConnectionOrder, InModeFourAConnectionWithinAGridPitchComesFirst) {
  net_typ* n = board.net("N");
  wire_typ* longer = connection(n, 100000, 100000, 40000, 0);
  // With the pitch of 100 from SetUp, 40 is under 50 and 100 is under 200. By length alone its 140
  // would come last, behind 40000 and 1000.
  wire_typ* tiny = connection(n, 200000, 100000, 40, 100);  // below half a pitch by below two
  wire_typ* shorter = connection(n, 300000, 100000, 500, 500);
  set_ctrl_value("sorting", 4);
  sort_and_delay_wires(false);
  EXPECT_EQ(work_list(), (std::vector<wire_typ*>{tiny, longer, shorter}));
}

TEST_F(ConnectionOrder, OnlyTheConnectionsThePassMayRouteEnterTheList) {
  net_typ* a = board.net("A");
  net_typ* b = board.net("B");
  wire_typ* kept = connection(a, 100000, 100000, 1000, 0);
  wire_typ* fixed = connection(a, 200000, 100000, 1000, 0);
  // Both ends are marked fixed, which keeps this connection out of the list although it lies
  // inside the bounds.
  fixed->from->flag_byte |= term_flag_byte::kFixed;
  fixed->to->flag_byte |= term_flag_byte::kFixed;
  connection(a, 10, 100000, 1000, 0);  // its first end lies outside the signal bounds
  wire_typ* other = connection(b, 300000, 100000, 1000, 0);
  // The box starts at 100, so the via at x = 10 falls outside, while the ends between 100000 and
  // 301000 stay inside.
  signal_bounds = design_box{100, 100, 900000, 900000};
  EXPECT_EQ(collect_penalty_nets(), 2);
  EXPECT_EQ(work_list(), (std::vector<wire_typ*>{kept, other}));

  // With one net selected only its connections are taken.
  select_net(b, SELECT_ON, false, false, false);
  update_selection_counts();
  EXPECT_EQ(collect_penalty_nets(), 1);
  EXPECT_EQ(work_list(), (std::vector<wire_typ*>{other}));
  // The selection is taken back so that it does not limit what later collections take.
  select_net(b, SELECT_OFF, false, false, false);
  update_selection_counts();

  // Marked off: taken only while it has trouble.
  kept->work_word |= wire_route_marks::kOff;
  EXPECT_TRUE(wire_wants_routing(kept)) << "an unrouted connection has trouble";
  kept->work_word = 0;
}

TEST_F(ConnectionOrder, PenaltyCountsTroubleUpToSixteenAndChargesTheLooseEnds) {
  net_typ* n = board.net("N");
  term_typ* a = board.via(n, 100000, 100000, 10);
  term_typ* b = board.via(n, 101000, 100000, 10);
  wire_typ* w = board.wire(n, 1, 20, {{100000, 100000}, {101000, 100000}});
  // Ties the wire to both vias, whose penalty counters are read below.
  w->setTerms(a, b, true);
  struct row {
    const char* name;
    uint32_t marks;
    uint8_t check_marks;
    bool layer_sets;
    int expected;
  };
  // The top byte of the marks adds its own value: 5 there plus 1 for the detour gives 6, while 40
  // is cut to 16.
  for (const row& r : {row{"clean", 0, 0, true, 0},
                       row{"conflict flag", wire_route_marks::kConflict, 0, true, 1},
                       row{"layer-set exemption counts with layer sets", wire_route_marks::kLayerSetExempt, 0, true,
                           1},
                       row{"and not without", wire_route_marks::kLayerSetExempt, 0, false, 0},
                       row{"two conflicts and a crossing", 0, 0x22, true, 2 + 2 + 1},
                       row{"a crossing of a redone connection", wire_route_marks::kRedone, 0x02, true, 2},
                       row{"extra byte and detour", (5u << 24) | wire_route_marks::kDetour, 0, true, 6},
                       row{"capped", 40u << 24, 0, true, 16}}) {
    SCOPED_TRACE(r.name);
    w->work_word = r.marks;
    w->shape->check_marks = r.check_marks;
    // Both counters start each row at zero, so what they hold afterwards is the charge of that row
    // alone.
    a->penalty_count = b->penalty_count = 0;
    EXPECT_EQ(wire_penalty(w, false, r.layer_sets), r.expected);
    EXPECT_EQ(a->penalty_count, r.expected);
    EXPECT_EQ(b->penalty_count, r.expected);
  }
  w->shape->check_marks = 0;
  w->work_word = 0;
}

}  // namespace
