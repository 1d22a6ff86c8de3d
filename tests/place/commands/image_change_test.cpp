// A component given another image where it stands: which new pins take the
// nets of the old ones (every pin of a name in a cell, the first on a
// board), the marks it is left with, and nets joined to the new pins at
// once or only when a deferral ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "place/commands/image_change.h"
#include "runtime/layout_mode.h"
#include "support/design_builder.h"

namespace {

struct ImageChange : ::testing::Test {
  design_builder b;
  padstack_typ* pad = nullptr;
  image_typ* old_image = nullptr;
  // Two pins named "1" and one "3": pin 2 of the old image has no
  // counterpart.
  image_typ* twin = nullptr;

  void build() {
    b.clear();
    design_builder::zone_test_board();
    pad = b.smd_pad("P", 10);
    old_image = b.image("OLD");
    b.image_pin(old_image, "1", -400, 0, pad);
    b.image_pin(old_image, "2", 400, 0, pad);
    twin = b.image("TWIN");
    b.image_pin(twin, "1", -600, 0, pad);
    b.image_pin(twin, "1", 0, 600, pad);
    b.image_pin(twin, "3", 600, 0, pad);
  }
  void TearDown() override {
    ic_mode_flag = false;
    b.clear();
  }
  // A design-file net of the component's pin and one pin of a second part.
  net_typ* design_net(const char* name, place_typ* c, const char* pin, place_typ* other, const char* other_pin) {
    net_typ* n = b.net(name);
    n->flags2 |= net_flags::kDesignNet;
    for (term_typ* t : {b.connect(n, c, pin), b.connect(n, other, other_pin)}) t->flags2 |= term_flags2::kDesignPin;
    return n;
  }
  static std::vector<const term_typ*> pins_on(const place_typ* c, const net_typ* n) {
    std::vector<const term_typ*> on;
    for (const term_typ* t = c->pins; t; t = t->next_in_list)
      if (t->pnet == n) on.push_back(t);
    return on;
  }
  static int open_connections(const net_typ* n) {
    int count = 0;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->isUnrouted() && w->state() != WIRE_DELETED) ++count;
    return count;
  }
};

TEST_F(ImageChange, PinsOfTheOldNamesTakeTheirNetsOnePerNameOnABoardEveryOneInACell) {
  const struct {
    bool ic;
    size_t on_n1;
  } rows[] = {{false, 1}, {true, 2}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.ic ? "cell" : "board");
    ic_mode_flag = r.ic;
    build();
    place_typ* u1 = b.component("U1", old_image, 5000, 5000);
    place_typ* u2 = b.component("U2", old_image, 9000, 5000);
    net_typ* n1 = design_net("N1", u1, "1", u2, "1");
    net_typ* n2 = design_net("N2", u1, "2", u2, "2");
    std::vector<net_typ*> must_join, serial;
    ASSERT_TRUE(plc_change_component_image(u1, twin, &must_join, &serial, true, false));
    EXPECT_EQ(u1->pimage, twin);
    const auto on_n1 = pins_on(u1, n1);
    ASSERT_EQ(on_n1.size(), r.on_n1);
    for (const term_typ* t : on_n1) {
      EXPECT_STREQ(t->name(), "1");
      EXPECT_TRUE(t->flags2 & term_flags2::kDesignPin) << "a pin put back counts as a design-file pin";
    }
    EXPECT_TRUE(pins_on(u1, n2).empty()) << "no pin of the new image is named 2";
    ASSERT_EQ(pins_on(u2, n2).size(), 1u) << "the other part keeps its pin";
    EXPECT_TRUE(must_join.empty() && serial.empty());
  }
}

TEST_F(ImageChange, ABaseComponentIsSubstitutedAnAddedOneStaysAdded) {
  const struct {
    uint32_t before;
    uint32_t after;
  } rows[] = {{0, place_state::kSubstituted}, {place_state::kAdded, place_state::kAdded}};
  for (const auto& r : rows) {
    build();
    place_typ* u1 = b.component("U1", old_image, 5000, 5000);
    u1->state_word |= r.before;
    ASSERT_TRUE(plc_change_component_image(u1, twin, nullptr, nullptr, true, false));
    EXPECT_EQ(u1->state_word & (place_state::kAdded | place_state::kSubstituted), r.after);
    // Asked again for the image it has now, it is left alone.
    EXPECT_FALSE(plc_change_component_image(u1, twin, nullptr, nullptr, true, false));
  }
}

TEST_F(ImageChange, ADeferredChangeJoinsTheNewPinsOnlyWhenTheDeferralEnds) {
  const struct {
    bool defer;
    bool apply;
    int open_at_end;
  } rows[] = {{false, false, 1}, {true, true, 1}, {true, false, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.defer) + std::to_string(r.apply));
    build();
    place_typ* u1 = b.component("U1", old_image, 5000, 5000);
    place_typ* u2 = b.component("U2", old_image, 9000, 5000);
    net_typ* n1 = design_net("N1", u1, "1", u2, "1");
    if (r.defer) plc_defer_net_breakups(true, false);
    plc_change_images({u1}, twin, false);
    if (r.defer) {
      EXPECT_EQ(open_connections(n1), 0) << "nothing joins the new pin while deferring";
      plc_defer_net_breakups(false, r.apply);
    }
    EXPECT_EQ(open_connections(n1), r.open_at_end);
  }
}

// A net the old cell made up to join its own pins is given back when no
// pin of the new image takes it; the design's nets stay.
TEST_F(ImageChange, AMadeUpNetNoNewPinTakesLeavesTheDesign) {
  ic_mode_flag = true;
  build();
  place_typ* u1 = b.component("U1", old_image, 5000, 5000);
  place_typ* u2 = b.component("U2", old_image, 9000, 5000);
  net_typ* joined = b.net("must_join_pin_net_1");
  b.connect(joined, u1, "1");
  b.connect(joined, u1, "2");
  design_net("N1", u2, "1", u2, "2");
  plc_change_images({u1}, twin, false);
  EXPECT_EQ(find_net("must_join_pin_net_1"), nullptr);
  EXPECT_NE(find_net("N1"), nullptr);
  for (const term_typ* t = u1->pins; t; t = t->next_in_list) EXPECT_EQ(t->pnet, nullptr) << t->name();
}

}  // namespace
