// Highlighting by code: nets and components with their host notices, pin
// words, off-grid objects against their grids, bends, dangling and
// redundant wiring, shields and the manufacturing grid.
#include <gtest/gtest.h>

#include <string>

#include "database/component.h"
#include "runtime/controls.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/grid_tests.h"
#include "rules/via_grid.h"
#include "database/routing/wire_grid.h"
#include "database/rule_record.h"
#include "rules/select/highlight.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"

namespace {

struct Highlight : ::testing::Test {
  design_builder db{2};
  net_typ* net = nullptr;

  void SetUp() override { net = db.net("N"); }
  // The grids and pitches are set through free functions, not held in the builder, so a test that
  // sets them would otherwise leave them to the next one.
  void TearDown() override {
    set_layer_wire_grid(-1, 1, 0, 0);
    set_via_grid(0, nullptr, 0, 0);
    reset_layer_pitches();
  }

  // Gives the wire two new terminals of its own at the first and last point, so two wires from
  // here share no terminal even where their ends coincide. The points must not be empty, since
  // front() and back() are read.
  wire_typ* wire(std::vector<std::pair<int32_t, int32_t>> points, int layer = 1) {
    term_typ* a = design_builder::point(net, XYZ, points.front().first, points.front().second);
    term_typ* b = design_builder::point(net, XYZ, points.back().first, points.back().second);
    return db.wire(net, a, b, layer, 10, points);
  }
  static int shape_count(const term_typ* t) {
    int n = 0;
    for (const shape_typ* s = t->shape; s; s = s->next) ++n;
    return n;
  }
  // Adds up the answers of shape_highlighted along the chain, so a path of three points with both
  // segments marked gives 2. An empty chain gives 0.
  static int marked(const shape_typ* first) {
    int n = 0;
    for (const shape_typ* s = first; s; s = s->next) n += shape_highlighted(s);
    return n;
  }
};

TEST_F(Highlight, NetHighlightTellsTheHostOnlyOfAChange) {
  wire_typ* w = wire({{0, 0}, {100, 0}});
  // The counter is not reset by the fixture, so the test compares against the value read here.
  const int notices = host_highlight_notice_count();
  highlight_net(net, true);
  highlight_net(net, true);
  EXPECT_EQ(host_highlight_notice_count(), notices + 1);
  EXPECT_EQ(marked(w->shape), 1);
  // Code 0 clears the highlight, which is a second change of the net and so brings a second
  // notice.
  highlight_by_code(nullptr, 0, -1);
  EXPECT_FALSE(net_highlighted(net));
  EXPECT_EQ(marked(w->shape), 0);
  EXPECT_EQ(host_highlight_notice_count(), notices + 2);
}

TEST_F(Highlight, OffGridCodesTakeTheirKindsOnly) {
  // Against the wire grid of 100, the wire at x = 0 is on grid and the one at x = 30 is off.
  // Against the via grid of 50, the via at 70, 70 is off as well.
  set_layer_wire_grid(100, 1, 0, 0);
  set_via_grid(50, nullptr, 0, 0);
  wire_typ* on = wire({{0, 0}, {0, 200}});
  wire_typ* off = wire({{30, 0}, {30, 200}});
  term_typ* via = design_builder::point(net, VIA, 70, 70);
  via->shape = nullptr;
  padstack_typ* pad = db.through_pad("P", 5);
  image_typ* img = db.image("R");
  db.image_pin(img, "1", 0, 0, pad);
  place_typ* c = db.component("U1", img, 0, 0);
  c->placement_extra |= 1u << 13;  // off its placement grid
  output_capture out;
  highlight_by_code(nullptr, 7, -1);  // "off_grid" alone: wires, pins and vias
  EXPECT_EQ(marked(on->shape), 0);
  EXPECT_EQ(marked(off->shape), 1);
  EXPECT_FALSE(component_highlighted(c));
  // 15 is 7 plus 8, and with that further bit the component is taken too. Under 7 it stayed
  // unmarked although its off-grid bit was already set.
  highlight_by_code(nullptr, 15, -1);
  EXPECT_TRUE(component_highlighted(c));
  const std::string text = out.err() + out.out();
  EXPECT_NE(text.find("Off grid: 1 wire segments, 1 vias, 0 pins."), std::string::npos) << text;
}

TEST_F(Highlight, BendsAndAngles) {
  wire_typ* ortho = wire({{0, 0}, {100, 0}, {100, 100}});
  wire_typ* diag = wire({{0, 500}, {100, 600}});
  output_capture out;
  // Neither the right-angled path nor the 45 degree one counts as all-angle, so this code must
  // find nothing and print nothing.
  highlight_by_code(nullptr, 92, -1);
  EXPECT_EQ(marked(ortho->shape) + marked(diag->shape), 0);
  EXPECT_EQ((out.err() + out.out()).find("all-angle"), std::string::npos) << "nothing off angle, nothing reported";
  highlight_by_code(nullptr, 45, -1);
  EXPECT_EQ(marked(diag->shape), 1);
  EXPECT_EQ(marked(ortho->shape), 0);
  highlight_by_code(nullptr, 90, -1);
  // The path has three points and so two segments, both running along an axis.
  EXPECT_EQ(marked(ortho->shape), 2);
  wire_typ* odd = wire({{0, 900}, {100, 930}});
  // The direction is set by hand so that code 92 has a segment to find: 100 across and 30 up is
  // neither along an axis nor at 45 degrees.
  odd->shape->setDir(DIR_ALL_ANGLE);
  highlight_by_code(nullptr, 92, -1);
  EXPECT_EQ(marked(odd->shape), 1);
}

TEST_F(Highlight, DanglingAndRedundantWiring) {
  term_typ* p1 = design_builder::point(net, METAL, 0, 0);
  term_typ* p2 = design_builder::point(net, METAL, 1000, 0);
  term_typ* v = design_builder::point(net, VIA, 0, 500);
  wire_typ* tree = db.wire(net, p1, p2, 1, 10, {{0, 0}, {1000, 0}});
  wire_typ* stub = db.wire(net, p1, v, 1, 10, {{0, 0}, {0, 500}});
  highlight_by_code(nullptr, 32, -1);
  EXPECT_EQ(marked(stub->shape), 1) << "a stub to a bare via leads to no pin";
  EXPECT_EQ(marked(tree->shape), 0);
  // Both calls clear the marks left by code 32, so that the marks counted further down come from
  // code 33.
  highlight_by_code(nullptr, 0, -1);
  highlight_net(net, false);
  // A second wire between the same two terminals closes a loop. Either of the two could go without
  // parting the pins, so both are expected to be marked, not just the later one.
  wire_typ* parallel = db.wire(net, p1, p2, 1, 10, {{0, 0}, {1000, 0}});
  highlight_by_code(nullptr, 33, -1);
  EXPECT_EQ(marked(parallel->shape), 1);
  EXPECT_EQ(marked(tree->shape), 1);
}

TEST_F(Highlight, NoManufacturingGridAnswersQuietly) {
  wire({{3, 0}, {3, 100}});
  output_capture out;
  EXPECT_EQ(highlight_manufacturing_off_grid(15, true), 0);
  EXPECT_EQ(out.err() + out.out(), "");
  // With a pitch of 5 the wire at x = 3 falls between two grid lines, while its y values 0 and 100
  // lie on them. The same call that answered 0 without a grid now answers 1.
  set_layer_pitch(5, 1, false, false, true);
  EXPECT_EQ(highlight_manufacturing_off_grid(15, true), 1);
}

// Fixes the two switches of highlight_pins and adds a result, because run_after_command_word is
// given a function that takes no arguments and returns int. The pin words themselves come from the
// command line set up there.
int highlight_pins_on() {
  highlight_pins(true, false);
  return 0;
}

TEST_F(Highlight, PinWordsSplitAtTheLastDash) {
  padstack_typ* pad = db.through_pad("P", 5);
  image_typ* img = db.image("R");
  db.image_pin(img, "A", 0, 0, pad);
  db.image_pin(img, "B", 100, 0, pad);
  place_typ* dashed = db.component("U-1", img, 0, 0);
  place_typ* other = db.component("U2", img, 500, 0);
  // Splitting U-1-A at the last dash gives component U-1 and pin A. A split at the first dash
  // would look for pin 1-A of a component U and mark nothing.
  run_after_command_word("pins U-1-A B", highlight_pins_on);
  EXPECT_TRUE(pin_highlighted(db.pin(dashed, "A")));
  EXPECT_FALSE(pin_highlighted(db.pin(other, "A")));
  // A pin name alone takes that pin of every component.
  EXPECT_TRUE(pin_highlighted(db.pin(dashed, "B")));
  EXPECT_TRUE(pin_highlighted(db.pin(other, "B")));
}

TEST_F(Highlight, ShieldedWiringWithItsShields) {
  wire_typ* inner = wire({{0, 0}, {100, 0}});
  wire_typ* loop = wire({{0, 50}, {100, 50}});
  wire_typ* plain = wire({{0, 500}, {100, 500}});
  inner->setShieldKind(InnerWire);
  loop->setShieldKind(ShieldLoop);
  // The link runs from the inner wire to its loop and not back, and code 27 must still mark both.
  inner->shield_list = new_link_to(loop);
  highlight_by_code(nullptr, 27, -1);
  EXPECT_EQ(marked(inner->shape), 1);
  EXPECT_EQ(marked(loop->shape), 1);
  EXPECT_EQ(marked(plain->shape), 0);
  // The test made this link, so it frees it and clears the pointer, leaving no wire that points at
  // freed links.
  free_links(inner->shield_list);
  inner->shield_list = nullptr;
}

// Code 28 takes the wires of nets whose rules ask for a shield that have
// none, from the length the "min_shield" control gives on.
TEST_F(Highlight, UnshieldedWiringOfNetsThatAskForShields) {
  net->own_rule = clone_rule(nullptr);
  // Level 2 asks for a shield here, as level 3 does on the class rule below, while level 1 turns
  // the request off.
  net->own_rule->shield = 2;
  wire_typ* long_bare = wire({{0, 0}, {400, 0}});
  wire_typ* short_bare = wire({{0, 100}, {100, 100}});
  wire_typ* shielded = wire({{0, 200}, {400, 200}});
  wire_typ* loop = wire({{0, 250}, {400, 250}});
  shielded->setShieldKind(InnerWire);
  // Wire and loop are linked to each other, so neither counts as bare although both belong to the
  // net that asks for shields.
  shielded->shield_list = new_link_to(loop);
  loop->shield_list = new_link_to(shielded);
  // Its own level 1 overrides what its class asks.
  net_typ* off = db.net("OFF");
  off->own_rule = clone_rule(nullptr);
  off->own_rule->shield = 1;
  rule_typ* shielding_class = clone_rule(nullptr);
  shielding_class->shield = 3;
  off->class_rule = shielding_class;
  wire_typ* off_wire = db.wire(off, design_builder::point(off, XYZ, 0, 900), design_builder::point(off, XYZ, 400, 900),
                               1, 10, {{0, 900}, {400, 900}});
  // A net with no rule of its own follows its class.
  net_typ* by_class = db.net("BYCLASS");
  by_class->class_rule = shielding_class;
  wire_typ* class_wire = db.wire(by_class, design_builder::point(by_class, XYZ, 0, 1200),
                                 design_builder::point(by_class, XYZ, 400, 1200), 1, 10, {{0, 1200}, {400, 1200}});
  // The lengths are chosen around this limit: the wires of 400 are long enough to be taken, the
  // one of 100 is not.
  set_ctrl_value("min_shield", 200);
  highlight_by_code(nullptr, 28, -1);
  EXPECT_EQ(marked(long_bare->shape), 1);
  // The terminals at both ends are marked along with the wire. Comparing marked shapes with the
  // count of shapes holds however many shapes a terminal has.
  EXPECT_EQ(marked(long_bare->from->shape) + marked(long_bare->to->shape),
            shape_count(long_bare->from) + shape_count(long_bare->to));
  EXPECT_EQ(marked(short_bare->shape), 0);
  EXPECT_EQ(marked(shielded->shape), 0);
  EXPECT_EQ(marked(off_wire->shape), 0);
  EXPECT_EQ(marked(class_wire->shape), 1);
  // The control is not part of the fixture, so it must not stay at 200 for later tests.
  set_ctrl_value("min_shield", -1);
  // Both nets point at the same class rule, so both pointers are cleared before it is destroyed,
  // and it is destroyed once.
  off->class_rule = by_class->class_rule = nullptr;
  destroy_rule(shielding_class);
  free_links(shielded->shield_list);
  free_links(loop->shield_list);
  shielded->shield_list = loop->shield_list = nullptr;
}

}  // namespace
