// The engine's model built from design records.
#include <gtest/gtest.h>

#include "database/component.h"
#include "database/net.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/term.h"
#include "place/engine/connectivity.h"
#include "rules/constraint_methods.h"
#include "rules/high_speed_props.h"
#include "rules/method_rules.h"
#include "support/design_builder.h"

#include <iterator>
#include <string>
#include <vector>

// Builds small designs through the builder, runs the connectivity setup on them and compares the
// records in the global plc_conn with the design they came from. Nets, flags, placement state and
// rules must be in place before the setup call, which reads them. Each test clears the model
// before setup and again at its end, because its records point at nets and terms of a design local
// to the test.
TEST(PlaceConnectivitySetup, ModelFollowsTheDesign) {
  design_builder db{2};
  auto* pad = db.smd_pad("p", 10);
  auto* chip = db.image("chip");
  // The pin digit gives the y offset: "1" is at 0, "2" at 100 and "4" at 300.
  for (const char* pin : {"1", "2", "3", "4"}) db.image_pin(chip, pin, 0, 100 * (pin[0] - '1'), pad);
  auto* res = db.image("res");
  db.image_pin(res, "1", 0, 0, pad);
  db.image_pin(res, "2", 200, 0, pad);
  place_typ* u1 = db.component("U1", chip, 1000, 2000);
  place_typ* r1 = db.component("R1", res, 5000, 2000);
  u1->state_word |= place_state::kPlaced;
  net_typ* a = db.net("A");
  db.connect(a, u1, "1");
  db.connect(a, r1, "1");
  db.connect(a, u1, "2");  // a second pin of U1 on A: one entry in its list
  net_typ* gnd = db.net("GND");
  gnd->flags |= net_flags::kPowerNet;
  db.connect(gnd, r1, "2");
  db.connect(gnd, u1, "4");

  plc_conn.clear();
  plc_connectivity_setup(100);
  ASSERT_EQ(plc_conn.comps.size(), 2u);
  ASSERT_EQ(plc_conn.nets.size(), 2u);
  // Records are looked up by component, so the test does not depend on their order.
  const int iu = plc_comp_index(u1), ir = plc_comp_index(r1);
  ASSERT_GE(iu, 0);
  ASSERT_GE(ir, 0);
  EXPECT_EQ(plc_conn.comps[iu].serial, iu + 1);
  EXPECT_EQ(plc_conn.set.net_serial_count, 2);
  EXPECT_TRUE(plc_conn.comps[iu].placed);
  EXPECT_FALSE(plc_conn.comps[ir].placed);
  // Pins 1 and 2 are on A and pin 4 on GND: two distinct nets but three pin records. Pin 3 is
  // unconnected and adds nothing.
  EXPECT_EQ(plc_conn.comps[iu].net_count, 2);
  EXPECT_EQ(plc_conn.comps[iu].pins.size(), 3u);
  EXPECT_EQ(plc_conn.comps[iu].discrete, 0);
  EXPECT_EQ(plc_conn.comps[ir].discrete, 1);  // a two-pin image
  // With a setup argument of 100, the origin (1000, 2000) falls in column 1000 / 100 = 10, row
  // 2000 / 100 = 20.
  EXPECT_EQ(plc_conn.comps[iu].grid_col, 10);
  EXPECT_EQ(plc_conn.comps[iu].grid_row, 20);
  // Either net may come first; the fallback to the other record is right only because exactly two
  // nets were asserted.
  const plc_net_rec& na = plc_conn.nets[0].net == a ? plc_conn.nets[0] : plc_conn.nets[1];
  const plc_net_rec& ng = plc_conn.nets[0].net == gnd ? plc_conn.nets[0] : plc_conn.nets[1];
  EXPECT_FALSE(na.power);
  EXPECT_TRUE(ng.power);
  ASSERT_EQ(na.pins.size(), 3u);
  EXPECT_EQ(na.pin_count, a->pin_count);
  // Pin cells from the pins' own positions.
  const term_typ* pin2 = db.pin(u1, "2");
  int found = -1;
  // A net's pin list holds indices into plc_conn.pins, so the record is found by its term pointer.
  for (int p : na.pins)
    if (plc_conn.pins[p].term == pin2) found = p;
  ASSERT_GE(found, 0);
  const plc_pin_rec& second = plc_conn.pins[found];
  EXPECT_EQ(second.comp, iu);
  EXPECT_EQ(second.col, 10);
  // Pin 2 sits at y 2000 + 100, hence row 21, one above its component's row.
  EXPECT_EQ(second.row, 21);
  plc_conn.clear();
}

// A net that must run long does not pull its components together: the
// model keeps the net's minimum length from its rule, and nothing for a
// net with a maximum alone.
TEST(PlaceConnectivitySetup, NetsKeepTheirMinimumLength) {
  register_methods();
  design_builder db{2};
  auto* pad = db.smd_pad("p", 10);
  auto* res = db.image("res");
  db.image_pin(res, "1", 0, 0, pad);
  db.image_pin(res, "2", 200, 0, pad);
  const struct {
    const char* name;
    int32_t max, min;
    int32_t want;
  } cases[] = {{"none", kHsUnset, kHsUnset, 0}, {"minimum", kHsUnset, 30000, 30000},
               {"maximum only", 40000, kHsUnset, 0}, {"both", 40000, 12000, 12000}};
  std::vector<rule_typ*> rules;
  int32_t y = 1000;
  for (const auto& c : cases) {
    net_typ* n = db.net(c.name);
    db.connect(n, db.component((std::string("A") + c.name).c_str(), res, 1000, y), "1");
    db.connect(n, db.component((std::string("B") + c.name).c_str(), res, 5000, y), "1");
    y += 1000;
    // The "none" case keeps a net without its own rule.
    if (c.max == kHsUnset && c.min == kHsUnset) continue;
    n->own_rule = clone_rule(nullptr);
    rules.push_back(n->own_rule);
    method_limits l;
    l.max = c.max, l.min = c.min;
    hs_rule_store(n->own_rule, METHOD_LENGTH, SLOT_NET, l, 3);
  }
  plc_conn.clear();
  plc_connectivity_setup(100);
  size_t seen = 0;
  for (const auto& c : cases)
    for (const plc_net_rec& r : plc_conn.nets)
      if (r.name == c.name) {
        EXPECT_EQ(r.length_limit, c.want) << c.name;
        ++seen;
      }
  // Guards against a pass in which some net was never found and so never compared.
  EXPECT_EQ(seen, std::size(cases));
  plc_conn.clear();
  // The test owns the cloned rules, so nets drop their pointers before the rules are destroyed.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) n->own_rule = nullptr;
  for (rule_typ* r : rules) destroy_rule(r);
}
