// Removing dangling wires with the strings behind them, antennae and
// junction points doubled on another terminal.
#include <gtest/gtest.h>

#include "cleanup_fixture.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "reader/wiring_section.h"
#include "database/wiring_marks.h"
#include "route/cleanup/dangling.h"
#include "runtime/assertions.h"

namespace {

struct dangling : cleanup_test {
  void TearDown() override {
    power_route_active = false;
    cleanup_test::TearDown();
  }
  static int links(term_typ* t) {
    int n = 0;
    for (link_typ* l = t->rebuildLinks(); l; l = l->next)
      n += static_cast<wire_typ*>(l->item)->state() != WIRE_DELETED;
    return n;
  }
};

TEST_F(dangling, ADanglingStringGoesWithItsEnd) {
  struct row {
    const char* name;
    bool test_point;
    bool through_point;  // the string passes a two-wire junction point first
    bool removed;
  };
  const row rows[] = {
      {"a wire from a pin to a lone via", false, false, true},
      {"the via is a test point", true, false, false},
      {"a string through a junction point", false, true, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    term_typ* pin = pin_at(n, 0, 0);
    routed(n, pin, pin_at(n, 0, 300));  // keeps the pin a real end with another wire
    term_typ* middle = r.through_point ? point_at(n, 100, 0) : nullptr;
    term_typ* via = via_at(n, 200, 0);
    if (middle) {
      zoned_wire(n, pin, middle, {{0, 0}, {100, 0}});
      zoned_wire(n, middle, via, {{100, 0}, {200, 0}});
    } else {
      zoned_wire(n, pin, via, {{0, 0}, {200, 0}});
    }
    if (r.test_point) via->flags2 |= term_flags2::kTestpoint;
    // Routed wiring as the router leaves it: live, not set aside.
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) w->setType(WIRE_FRESH);
    EXPECT_EQ(remove_net_dangling_wires(n), r.removed ? 1 : 0);
    EXPECT_EQ(has_term(n, via), !r.removed);
    if (middle) {
      EXPECT_FALSE(has_term(n, middle));
    }
    EXPECT_TRUE(has_term(n, pin));
    EXPECT_EQ(links(pin), r.removed ? 1 : 2);
    EXPECT_EQ(live_wires(n), r.removed ? 1 : 2);
  }
}

// A re-routed ring of wiring that closes on one junction point is drawn as
// a wire from the point to itself of no length: it joins nothing, and the
// stub that led to the ring leads nowhere once it is gone.
TEST_F(dangling, AWireOfNoLengthFromAPointToItselfGoesWithTheStubToIt) {
  net_typ* n = b.net("sig");
  term_typ* pin = pin_at(n, 0, 0);
  routed(n, pin, pin_at(n, 0, 300));
  term_typ* point = point_at(n, 200, 0);
  zoned_wire(n, pin, point, {{0, 0}, {200, 0}});
  // As the drawing makes it: a connection whose ends became one point,
  // given its point of a path.
  zoned_wire(n, point, pin, {{200, 0}, {200, 0}})->setTermTo(point, true);
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net) w->setType(WIRE_FRESH);
  EXPECT_EQ(remove_net_dangling_wires(n), 1);
  EXPECT_FALSE(has_term(n, point));
  EXPECT_EQ(links(pin), 1);
  EXPECT_EQ(live_wires(n), 1);
}

TEST_F(dangling, APowerNetKeepsTheEndsUntilNothingNeedsThem) {
  net_typ* n = b.net("vcc");
  n->flags |= net_flags::kPowerNet;
  term_typ* pin = pin_at(n, 0, 0);
  term_typ* point = point_at(n, 100, 0);
  zoned_wire(n, pin, point, {{0, 0}, {100, 0}});
  EXPECT_EQ(remove_net_dangling_wires(n), 1);
  EXPECT_EQ(live_wires(n), 0);
  EXPECT_FALSE(has_term(n, point)) << "the point went once no wire needed it";
  EXPECT_TRUE(has_term(n, pin));
}

// A via with one routed stub and an unrouted connection onwards: an
// antenna, unless it is fixed, a test point or planted by a fanout.
TEST_F(dangling, AnAntennaViaStaysWhenFixedATestPointOrPlantedByAFanout) {
  struct row {
    const char* name;
    bool fixed, test_point, fanout;
    bool stays;
  };
  for (const row r : {row{"a plain via", false, false, false, false}, row{"a fixed via", true, false, false, true},
                      row{"a test point", false, true, false, true},
                      row{"a via the fanout planted", false, false, true, true}}) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    term_typ* pin = pin_at(n, 0, 0);
    term_typ* via = via_at(n, 100, 0);
    term_typ* far = pin_at(n, 500, 500);
    zoned_wire(n, pin, via, {{0, 0}, {100, 0}});
    b.wire(n, via, far, 0, 0, {});
    if (r.fixed) via->setFixedFlag(true);
    if (r.test_point) via->flags2 |= term_flags2::kTestpoint;
    via_marks marks;
    marks.attributes = r.fanout ? wiring_attr::kFanout : 0;
    set_terminal_wiring_marks(via, marks);
    EXPECT_EQ(remove_net_antennae(n), r.stays ? 0 : 1);
    EXPECT_EQ(has_term(n, via), r.stays);
    forget_terminal_wiring_marks(via);
  }
}

TEST_F(dangling, AntennaeGoPassAfterPass) {
  // pin -Q1- p1 -Q2- p2, and p2 holds only an unrouted wire to a second pin.
  net_typ* n = b.net("antenna");
  term_typ* pin = pin_at(n, 0, 0);
  term_typ* p1 = point_at(n, 100, 0);
  term_typ* p2 = point_at(n, 200, 0);
  term_typ* far = pin_at(n, 500, 500);
  zoned_wire(n, pin, p1, {{0, 0}, {100, 0}});
  zoned_wire(n, p1, p2, {{100, 0}, {200, 0}});
  wire_typ* open = b.wire(n, p2, far, 0, 0, {});
  EXPECT_EQ(remove_net_antennae(n), 2);
  EXPECT_FALSE(has_term(n, p1));
  EXPECT_FALSE(has_term(n, p2));
  ASSERT_TRUE(is_live(n, open));
  EXPECT_TRUE((open->from == pin && open->to == far) || (open->from == far && open->to == pin));
  EXPECT_EQ(live_wires(n), 1);
}

TEST_F(dangling, APointOnAViaMergesIntoIt) {
  net_typ* n = b.net("doubled");
  term_typ* via = via_at(n, 100, 0);
  term_typ* point = point_at(n, 100, 0, 2);
  term_typ* pin = pin_at(n, 300, 0);
  wire_typ* joint = zoned_wire(n, point, via, {{100, 0}, {100, 0}}, 2);
  wire_typ* onward = zoned_wire(n, point, pin, {{100, 0}, {300, 0}}, 2);
  EXPECT_EQ(merge_points_into_coincident_terms(n), 1);
  EXPECT_FALSE(is_live(n, joint));
  EXPECT_FALSE(has_term(n, point));
  EXPECT_EQ(onward->from, via);
}

TEST_F(dangling, TheUnusedPinsNetLetsGoOfItsUnwiredPins) {
  net_typ* n = b.net("+UNUSED_PINS+");
  term_typ* lone = pin_at(n, 0, 0);
  term_typ* wired = pin_at(n, 500, 0);
  term_typ* other = pin_at(n, 500, 300);
  zoned_wire(n, wired, other, {{500, 0}, {500, 300}});
  const int alarms = assertion_count;
  clean_net_dangling_wiring(n);
  EXPECT_EQ(assertion_count, alarms);
  EXPECT_FALSE(has_term(n, lone));
  EXPECT_EQ(lone->net(), nullptr);
  EXPECT_TRUE(has_term(n, wired));
  EXPECT_TRUE(has_term(n, other));
}

// A connection routed again in a clean pass may arrive at a via of its old
// string on the layer the via's other wire runs on: the tidy after the
// pass makes such a via the junction point it is, so that no written file
// holds a via joined on one layer only.
TEST_F(dangling, TheTidyAfterAPassTurnsAViaJoinedOnOneLayerIntoAPoint) {
  struct row {
    const char* name;
    int layer_a, layer_b;
    bool power;
    bool stays_via;
  };
  const row rows[] = {
      {"both wires on layer 2", 2, 2, false, false},
      {"wires on layers 2 and 3", 2, 3, false, true},
      {"a power net's via is its own clean-up's", 2, 2, true, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    if (r.power) n->flags |= net_flags::kPowerNet;
    term_typ* via = via_at(n, 100, 0);
    zoned_wire(n, pin_at(n, 0, 0), via, {{0, 0}, {100, 0}}, r.layer_a);
    zoned_wire(n, via, pin_at(n, 200, 0), {{100, 0}, {200, 0}}, r.layer_b);
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) w->setType(WIRE_FRESH);
    remove_dangling_wires();
    ASSERT_TRUE(has_term(n, via));
    EXPECT_EQ(via->node() == VIA, r.stays_via);
    EXPECT_EQ(live_wires(n), 2) << "the wiring stays as it was";
  }
}

TEST_F(dangling, NothingIsRemovedWhilePowerRoutingRuns) {
  net_typ* n = b.net("busy");
  term_typ* pin = pin_at(n, 0, 0);
  term_typ* via = via_at(n, 200, 0);
  zoned_wire(n, pin, via, {{0, 0}, {200, 0}});
  power_route_active = true;
  remove_dangling_wires();
  EXPECT_TRUE(has_term(n, via));
  EXPECT_EQ(live_wires(n), 1);
}

}  // namespace
