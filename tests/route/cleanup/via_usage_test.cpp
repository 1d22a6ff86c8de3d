// Whether a via is still needed: one whose wires share a layer becomes a
// junction point there unless something pins it down.
#include <gtest/gtest.h>

#include "cleanup_fixture.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/routing/net_wiring.h"
#include "route/cleanup/via_usage.h"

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

}  // namespace
