// Whether a via is still needed: one whose wires share a layer becomes a
// junction point there unless something pins it down.
#include <gtest/gtest.h>

#include "cleanup_fixture.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/routing/net_wiring.h"
#include "reader/wiring_section.h"
#include "database/wiring_marks.h"
#include "route/cleanup/via_usage.h"
#include "database/rule_record.h"

namespace {

struct via_usage : cleanup_test {
  void TearDown() override {
    wiring_edit_mode = false;
    cleanup_test::TearDown();
  }
};

TEST_F(via_usage, AViaStaysWhileItIsNeeded) {
  struct row {
    const char* name;
    int layer_a, layer_b;  // 0: no second wire
    bool edit_mode;
    uint32_t flags2;
    bool fixed;
    int expected;
  };
  const row rows[] = {
      {"both wires on layer 3", 3, 3, false, 0, false, 0},
      {"wires on layers 3 and 4", 3, 4, false, 0, false, 1},
      {"one wire outside the edit mode", 3, 0, false, 0, false, 1},
      {"one wire in the edit mode", 3, 0, true, 0, false, 0},
      {"a test point", 3, 3, false, term_flags2::kTestpoint, false, 1},
      {"a test point in the edit mode", 3, 3, true, term_flags2::kTestpoint, false, 0},
      {"a fixed via", 3, 3, false, 0, true, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    term_typ* via = via_at(n, 100, 0);
    zoned_wire(n, pin_at(n, 0, 0), via, {{0, 0}, {100, 0}}, r.layer_a);
    if (r.layer_b) zoned_wire(n, via, pin_at(n, 200, 0), {{100, 0}, {200, 0}}, r.layer_b);
    via->flags2 |= r.flags2;
    via->setFixedFlag(r.fixed);
    wiring_edit_mode = r.edit_mode;
    EXPECT_EQ(check_via_usage(via, 0, 0), r.expected);
    if (r.expected == 0) {
      EXPECT_EQ(via->node(), XYZ);
      EXPECT_EQ(via->zlo, r.layer_a);
      EXPECT_EQ(via->zhi, r.layer_a);
    } else {
      EXPECT_EQ(via->node(), VIA);
    }
  }
}

// A wire the filter throws away for its conflicts becomes an open
// connection that keeps the layer it ran on.  Outside the filter's tidy-up
// it still keeps the via; passed over, the via's two wires of one layer
// make it a junction point, and the open connection ends there.
TEST_F(via_usage, AnOpenConnectionThatKeptItsLayerNoLongerHoldsTheVia) {
  for (bool open_passed : {false, true}) {
    SCOPED_TRACE(open_passed ? "open connections passed" : "as the passes tidy");
    net_typ* n = b.net(open_passed ? "passed" : "kept");
    term_typ* via = via_at(n, 100, 0);
    zoned_wire(n, pin_at(n, 0, 0), via, {{0, 0}, {100, 0}}, 3);
    zoned_wire(n, via, pin_at(n, 100, 100), {{100, 0}, {100, 100}}, 3);
    wire_typ* thrown = b.connection(n, via, pin_at(n, 200, 0));
    thrown->layer = 4;
    ASSERT_TRUE(thrown->isUnrouted());
    check_net_via_usage(n, 0, open_passed);
    if (open_passed) {
      EXPECT_EQ(via->node(), XYZ);
      EXPECT_EQ(via->zlo, 3);
      EXPECT_EQ(via->zhi, 3);
    } else {
      EXPECT_EQ(via->node(), VIA);
    }
  }
}

// A via where three wires meet on one layer is a T-junction: the net's
// rule decides whether it may stay one without the via.
TEST_F(via_usage, AThreeWireViaFollowsTheNetsJunctionRule) {
  struct row {
    const char* name;
    uint8_t tjunction, junction_type;
    int expected;
  };
  const row rows[] = {
      {"no junction rule", 0, 0, 0},
      {"tjunction on", 1, 0, 0},
      {"tjunction off", 2, 0, 1},
      {"junctions at terminals only", 1, 2, 1},
      {"junctions at plane terminals only", 1, 3, 1},
      {"junction type all", 1, 1, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    rule_typ rule;
    rule.tjunction = r.tjunction;
    rule.junction_type = r.junction_type;
    net_typ* n = b.net(r.name);
    n->own_rule = &rule;
    term_typ* via = via_at(n, 100, 0);
    zoned_wire(n, pin_at(n, 0, 0), via, {{0, 0}, {100, 0}}, 2);
    zoned_wire(n, via, pin_at(n, 200, 0), {{100, 0}, {200, 0}}, 2);
    zoned_wire(n, via, pin_at(n, 100, 200), {{100, 0}, {100, 200}}, 2);
    EXPECT_EQ(check_via_usage(via, 0, 0), r.expected);
    EXPECT_EQ(via->node(), r.expected ? VIA : XYZ);
    n->own_rule = nullptr;
  }
}

// The wires of a fanout via were fanout wires only because they led to
// it: once it is a plain junction they are ordinary wiring.
TEST_F(via_usage, ConvertingAFanoutViaFreesItsWires) {
  for (const bool fanout_via : {true, false}) {
    SCOPED_TRACE(fanout_via ? "fanout via" : "plain via");
    net_typ* n = b.net(fanout_via ? "fan" : "plain");
    term_typ* via = via_at(n, 100, 0);
    wire_typ* a = zoned_wire(n, pin_at(n, 0, 0), via, {{0, 0}, {100, 0}}, 2);
    wire_typ* c = zoned_wire(n, via, pin_at(n, 200, 0), {{100, 0}, {200, 0}}, 2);
    a->attributes |= wire_attr::kFanout;
    c->attributes |= wire_attr::kFanout;
    if (fanout_via) {
      via_marks marks;
      marks.attributes = wiring_attr::kFanout;
      set_terminal_wiring_marks(via, marks);
    }
    ASSERT_EQ(check_via_usage(via, 0, 0), 0);
    EXPECT_EQ((a->attributes & wire_attr::kFanout) != 0, !fanout_via);
    EXPECT_EQ((c->attributes & wire_attr::kFanout) != 0, !fanout_via);
    forget_terminal_wiring_marks(via);
  }
}

TEST_F(via_usage, UnviaLeavesPowerNetsAlone) {
  net_typ* power = b.net("gnd");
  power->flags |= net_flags::kPowerNet;
  term_typ* via = via_at(power, 100, 0);
  zoned_wire(power, pin_at(power, 0, 0), via, {{0, 0}, {100, 0}}, 2);
  zoned_wire(power, via, pin_at(power, 200, 0), {{100, 0}, {200, 0}}, 2);
  net_typ* signal = b.net("sig");
  term_typ* other = via_at(signal, 100, 500);
  zoned_wire(signal, pin_at(signal, 0, 500), other, {{0, 500}, {100, 500}}, 2);
  zoned_wire(signal, other, pin_at(signal, 200, 500), {{100, 500}, {200, 500}}, 2);
  check_all_via_usage(0);
  EXPECT_EQ(via->node(), VIA);
  EXPECT_EQ(other->node(), XYZ);
}


// A pin's escape via that the routing went on from on the escape's own
// layer escapes nothing: it becomes a junction point there, and its wires
// are ordinary wiring.  While anything still needs it as a via (wiring on
// another layer, a connection still to be routed from it, a test point) it
// stays the escape it was.
TEST_F(via_usage, AnEscapeViaLeftOnOneLayerBecomesAJunction) {
  struct row {
    const char* name;
    int route_layer;  // the layer the routing left the via on; 0: still open
    bool supply;      // a supply net with no plane layer
    uint32_t flags2;
    bool converted;
  };
  const row rows[] = {
      {"routed on from the via on the escape's layer", 2, false, 0, true},
      {"the same on a supply net without a plane", 2, true, 0, true},
      {"routed on from the via on another layer", 3, false, 0, false},
      {"its connection still open at the via", 0, false, 0, false},
      {"a test point on the same layer", 2, false, term_flags2::kTestpoint, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    if (r.supply) n->flags |= net_flags::kPowerNet;
    term_typ* via = via_at(n, 100, 0);
    wire_typ* escape = zoned_wire(n, pin_at(n, 0, 0), via, {{0, 0}, {100, 0}}, 2);
    escape->attributes |= wire_attr::kFanout;
    if (r.route_layer) zoned_wire(n, via, pin_at(n, 100, 300), {{100, 0}, {100, 300}}, r.route_layer);
    else b.connection(n, via, pin_at(n, 100, 300));
    via->flags2 |= r.flags2;
    via_marks marks;
    marks.attributes = wiring_attr::kFanout;
    set_terminal_wiring_marks(via, marks);
    EXPECT_EQ(release_escape_vias_on_one_layer(n), r.converted ? 1 : 0);
    EXPECT_EQ(via->node(), r.converted ? XYZ : VIA);
    EXPECT_EQ(via_has_fanout_attribute(via), !r.converted);
    EXPECT_EQ((escape->attributes & wire_attr::kFanout) != 0, !r.converted);
    if (r.converted) {
      EXPECT_EQ(via->zlo, 2);
      EXPECT_EQ(via->zhi, 2);
    }
    forget_terminal_wiring_marks(via);
  }
}

// An escape whose via the routing left with nothing else on it leads
// nowhere.  On a signal net the dangling-wire removal takes it; on a supply
// net without a plane, which that removal leaves alone, the escape goes
// here with its via, and the pin keeps the rest of its wiring.
TEST_F(via_usage, ASupplyEscapeLeadingNowhereGoesWithItsVia) {
  for (const bool supply : {true, false}) {
    SCOPED_TRACE(supply ? "supply net" : "signal net");
    net_typ* n = b.net(supply ? "supply" : "signal");
    if (supply) n->flags |= net_flags::kPowerNet;
    term_typ* pin = pin_at(n, 0, 0);
    term_typ* via = via_at(n, 100, 0);
    wire_typ* escape = zoned_wire(n, pin, via, {{0, 0}, {100, 0}}, 2);
    wire_typ* routed = zoned_wire(n, pin, pin_at(n, 0, 300), {{0, 0}, {0, 300}}, 2);
    via_marks marks;
    marks.attributes = wiring_attr::kFanout;
    set_terminal_wiring_marks(via, marks);
    EXPECT_EQ(release_escape_vias_on_one_layer(n), supply ? 1 : 0);
    EXPECT_EQ(has_term(n, via), !supply);
    EXPECT_EQ(is_live(n, escape), !supply);
    EXPECT_TRUE(is_live(n, routed));
    forget_terminal_wiring_marks(via);
  }
}

}  // namespace
