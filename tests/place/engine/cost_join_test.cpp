// The engine costs its candidates through the connectivity model and takes
// its parts in the constructive order: a component lands near what its nets
// tie it to, and the model follows every commit and every move.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/term.h"
#include "engine_fixture.h"
#include "place/commands/place_ops.h"
#include "place/engine/connectivity.h"
#include "place/engine/engine_conn.h"
#include "place/engine/engine_entry.h"
#include "place/engine/engine_services.h"
#include "place/engine/init_order.h"
#include "place/engine/place_cost.h"
#include "place/engine/place_engine_state.h"
#include "support/command_line.h"

namespace {

void initplace() {
  plc_engine.comp_scope = 9;
  place_typ* result = nullptr;
  EXPECT_EQ(test_main(0, 0, 1, 1, &result), 0);
}

void unplace(place_typ* c) {
  plc_park_component(c);
  plc_set_placed(c, false);
}

struct EngineCost : ::testing::Test {
  engine_board_fixture board;
};

TEST_F(EngineCost, AComponentIsPlacedOnTheSideItsNetsPullItTo) {
  // R1's only net runs to U1 and J1 on the left half; R2's nets run to U2
  // and J2 on the right (and to U1 in the middle).  Each is taken off alone,
  // so whatever it lands beside decides the cost.
  struct row {
    const char* name;
    bool left;
  };
  for (const row& r : {row{"R1", true}, row{"R2", false}}) {
    SCOPED_TRACE(r.name);
    plc_engine_reset();
    place_typ* c = find_component(r.name);
    unplace(c);
    initplace();
    ASSERT_TRUE(plc_is_placed(c));
    EXPECT_EQ(c->x < 10000, r.left) << "placed at x " << c->x;

    // The model holds the commit as the design has it.
    const int i = plc_comp_index(c);
    ASSERT_GE(i, 0);
    const plc_comp_rec& m = plc_conn.comps[static_cast<size_t>(i)];
    EXPECT_TRUE(m.placed);
    EXPECT_EQ(m.side, c->side);
    EXPECT_EQ(m.rotation, c->rotation);
    for (int p : m.pins) {
      const plc_pin_rec& pin = plc_conn.pins[static_cast<size_t>(p)];
      EXPECT_EQ(pin.x, pin.term->x);
      EXPECT_EQ(pin.y, pin.term->y);
    }
  }
}

TEST_F(EngineCost, TheTotalCostFollowsAComponentMovedAwayFromItsNets) {
  place_typ* r1 = find_component("R1");
  unplace(r1);
  initplace();
  ASSERT_TRUE(plc_is_placed(r1));
  const double near = plc_evaluate_total_cost();
  // Far from U1 and J1: the top right corner of the board.
  plc_set_comp_location(r1, 19000, 14000, r1->rotation / 100, r1->side);
  EXPECT_GT(plc_evaluate_total_cost(), near);
}

TEST_F(EngineCost, ThePlacementCostIsTheHalfPerimeterOfItsSignalNets) {
  // The interchange rounds stop on this figure: it is to measure the nets,
  // one box each, not the per-part sums that count a net once per part and
  // add the parts' escape and side penalties.
  initplace();
  const double total = plc_evaluate_total_cost();
  double boxes = 0.0;
  int nets = 0;
  for (const plc_net_rec& n : plc_conn.nets) {
    if (n.power || n.pin_count <= 1) continue;
    int clo = 1 << 30, chi = -(1 << 30), rlo = 1 << 30, rhi = -(1 << 30);
    for (int p : n.pins) {
      const plc_pin_rec& pin = plc_conn.pins[static_cast<size_t>(p)];
      clo = std::min(clo, pin.col), chi = std::max(chi, pin.col);
      rlo = std::min(rlo, pin.row), rhi = std::max(rhi, pin.row);
    }
    boxes += (chi - clo) + (rhi - rlo);
    ++nets;
  }
  EXPECT_EQ(nets, 4);
  EXPECT_GT(boxes, 0.0);
  EXPECT_DOUBLE_EQ(total, boxes);
  EXPECT_EQ(plc_cost.track_net_boxes, 0);
}

TEST_F(EngineCost, PartsArePlacedInTheConstructiveOrder) {
  // U1 and U2 share net B and are the only parts that are not discretes:
  // from scratch they are the seed pair; with U1 left on the board, U2 is
  // chosen as the part tied to it.  The discretes follow in either case.
  struct row {
    bool keep_u1;
    std::vector<std::string> order;
  };
  for (const row& r : {row{false, {"U1", "U2"}}, row{true, {"U2"}}}) {
    SCOPED_TRACE(r.keep_u1 ? "U1 stays" : "from scratch");
    plc_engine_reset();
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (!r.keep_u1 || std::string(c->name()) != "U1") unplace(c);
    initplace();
    std::vector<std::string> order;
    for (int i : plc_order.place_order) order.push_back(plc_conn.comps[static_cast<size_t>(i)].name);
    EXPECT_EQ(order, r.order);
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next) EXPECT_TRUE(plc_is_placed(c)) << c->name();
  }
}

}  // namespace

// "setupplace (small (under_smd off))" must leave a discrete its turn and
// side terms: the set-up word's value for off is not zero.
TEST(EngineCostSettings, UnderSmdReachesTheCostsOnlyWhenOn) {
  const struct {
    const char* typed;
    int costs_see;
  } rows[] = {{"setupplace (small (under_smd on))", 15},
              {"setupplace (small (under_smd off))", 9},
              {"setupplace (small (side both))", 15}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    plc_engine.under_smd = 0;
    int result = -1;
    run_command_line(r.typed, &result);
    EXPECT_EQ(result, 0);
    plc_conn_copy_settings();
    EXPECT_EQ(plc_cost.under_smd, r.costs_see);
  }
}
