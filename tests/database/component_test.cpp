// Components: the pins built for them and found by name, what placement is
// told when pins are built, the feature sizes behind the zone size, and the
// extents and name checks over components.
#include <gtest/gtest.h>

#include <string>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/rules.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

struct ComponentRecords : ::testing::Test {
  design_builder db{2};
  padstack_typ* pad = db.smd_pad("pad", 10);
  image_typ* dip = nullptr;

  void SetUp() override {
    dip = db.image("DIP");
    db.image_pin(dip, "1", -100, 0, pad);
    db.image_pin(dip, "2", 100, 0, pad);
  }

  // A component made by the factory with its pins built at its place.
  place_typ* placed(const char* name, image_typ* image, int32_t x, int32_t y, bool keep = false) {
    int created = 0;
    place_typ* c = get_component(name, image, x, y, 0, 0.0, 0, &created);
    resolve_component_images(c);
    build_component_pins(c, x, y, 0.0, 0, 0, keep);
    return c;
  }
};

TEST_F(ComponentRecords, BuiltPinsAreFoundByNameUntilTheyGo) {
  place_typ* c = placed("U7", dip, 1000, 0);
  term_typ* p1 = find_component_pin(c, "1");
  term_typ* p2 = find_component_pin(c, "2");
  ASSERT_NE(p1, nullptr);
  ASSERT_NE(p2, nullptr);
  EXPECT_EQ(p1->x, 900);
  EXPECT_EQ(p2->x, 1100);
  // Moving rebuilds the same terminals; each is still found once.
  build_component_pins(c, 0, 500, 0.0, 0, 0, false);
  EXPECT_EQ(find_component_pin(c, "1"), p1);
  EXPECT_EQ(p1->y, 500);
  // A pin that goes is forgotten by the table.
  p1->next_in_list = nullptr;
  p2->clearLinks(false);
  p2->detachShapes();
  p2->destroy();
  EXPECT_EQ(find_component_pin(c, "2"), nullptr);
  EXPECT_EQ(find_component_pin(c, "1"), p1);
}

// Without keep, placement takes the pose into the component's
// interactive-placement record and routed wires at fixed pins lose the
// selected mark of their ends; with keep nothing of that happens.
TEST_F(ComponentRecords, KeepLeavesPlacementStateAlone) {
  int created = 0;
  place_typ* c = get_component("U1", dip, 0, 0, 0, 0.0, 0, &created);
  resolve_component_images(c);
  c->flip_flags |= kFlipPlacementA;
  build_component_pins(c, 0, 0, 0.0, 0, 0, true);
  EXPECT_EQ(c->interactive, nullptr);
  net_typ* n = db.net("N");
  term_typ* pin = find_component_pin(c, "1");
  ASSERT_NE(pin, nullptr);
  n->addTerm(pin);
  term_typ* far = design_builder::point(n, XYZ, -100, 800);
  wire_typ* w = db.wire(n, pin, far, 1, 10, {{-100, 0}, {-100, 800}});
  ASSERT_NE(w, nullptr);
  pin->setFixedFlag(true);
  pin->setSelectedFlag(true);
  far->setSelectedFlag(true);

  build_component_pins(c, 0, 0, 90.0, 0, 1, true);
  EXPECT_EQ(c->interactive, nullptr);
  EXPECT_TRUE(pin->isSelected() && far->isSelected());

  build_component_pins(c, 0, 0, 90.0, 0, 1, false);
  ASSERT_NE(c->interactive, nullptr);
  EXPECT_TRUE(c->interactive->has_position);
  EXPECT_EQ(c->interactive->rotation, 9000);
  EXPECT_EQ(c->interactive->mirror_or_side, 1);
  EXPECT_FALSE(pin->isSelected());
  EXPECT_FALSE(far->isSelected());
}

TEST_F(ComponentRecords, InteractivePlacementRecordGoesWhenEmpty) {
  place_typ* c = placed("U1", dip, 0, 0, true);
  place_int_typ* r = new_place_int(c);
  EXPECT_EQ(new_place_int(c), r);
  r->extent = 5;
  release_empty_place_int(c);
  EXPECT_EQ(c->interactive, r) << "a record with something set stays";
  r->extent = 0;
  release_empty_place_int(c);
  EXPECT_EQ(c->interactive, nullptr);
}

// The pin size is half the mean of the pins not above twice the mean of all;
// width and clearance are the means of the layer rules, the design rule
// standing in where a layer has none.
TEST_F(ComponentRecords, FeatureSizesFollowPinsAndLayerRules) {
  const design_box saved_bounds = design_bounds;
  image_typ* big = db.image("BIG");
  db.image_pin(big, "1", 0, 0, db.smd_pad("huge", 1000));
  placed("U1", dip, 0, 0, true);    // two pins of size 40
  placed("U2", dip, 0, 500, true);  // two more
  placed("J1", big, 5000, 0, true);  // one of size 4000
  EXPECT_EQ(design_component_count(), 3);

  rule_typ r1, r2;
  r1.width = 8, r2.width = 12;
  r1.clearance[RULE_WIRE][RULE_WIRE] = 6, r2.clearance[RULE_WIRE][RULE_WIRE] = 10;
  layer_record(1)->layer_rule = &r1;
  layer_record(2)->layer_rule = &r2;
  design_bounds = design_box{0, 0, 10000, 6000};
  feature_sizes f;
  estimate_feature_sizes(f);
  EXPECT_EQ(f.pin_size, 20);
  EXPECT_EQ(f.width, 10);
  EXPECT_EQ(f.clearance, 8);
  EXPECT_EQ(f.half_extent, 8000);

  set_clearance_scale(1.5);
  estimate_feature_sizes(f);
  EXPECT_EQ(f.clearance, 12);
  set_clearance_scale(0.0);

  // An IC well layer does not count.
  ic_mode_flag = true;
  layer_record(2)->function = LAYER_FN_N_WELL;
  estimate_feature_sizes(f);
  EXPECT_EQ(f.width, 8);
  ic_mode_flag = false;
  layer_record(2)->function = LAYER_FN_UNKNOWN;

  // Without any width or clearance rule the pin size stands in, with a word.
  layer_record(1)->layer_rule = layer_record(2)->layer_rule = nullptr;
  {
    output_capture cap;
    estimate_feature_sizes(f);
    const std::string err = cap.err() + cap.out();
    EXPECT_NE(err.find("No width rule defined"), std::string::npos) << err;
    EXPECT_NE(err.find("No clearance rule defined"), std::string::npos) << err;
  }
  EXPECT_EQ(f.width, 20);
  EXPECT_EQ(f.clearance, 20);

  // The zone size now comes from the features: base 20 + 2 x 6 + 8, ten
  // times that against the pseudo inch of an inch design.
  layer_record(1)->layer_rule = layer_record(2)->layer_rule = &r1;
  reset_units();
  set_zone_size();
  EXPECT_EQ(pseudo_inch, 620);
  EXPECT_EQ(zone_size, 64);
  EXPECT_EQ(zone_shift, 6);
  layer_record(1)->layer_rule = layer_record(2)->layer_rule = nullptr;
  reset_units();
  design_bounds = saved_bounds;
}

TEST_F(ComponentRecords, EdgeRowsByPointsAndByShapes) {
  image_typ* grid = db.image("GRID");
  const int32_t points[5][2] = {{0, 0}, {100, 0}, {0, 100}, {100, 100}, {50, 50}};
  for (int i = 0; i < 5; ++i)
    db.image_pin(grid, std::to_string(i + 1).c_str(), points[i][0], points[i][1], pad);
  place_typ* c = placed("G1", grid, 1000, 1000, true);
  component_edge_row rows[5];
  component_edge_rows(c, false, rows);
  struct expect_row {
    int count;
    int32_t xlo, ylo, xhi, yhi;
  };
  const expect_row by_points[5] = {{5, 1000, 1000, 1100, 1100},
                                   {2, 1000, 1100, 1100, 1100},
                                   {2, 1000, 1000, 1100, 1000},
                                   {2, 1100, 1000, 1100, 1100},
                                   {2, 1000, 1000, 1000, 1100}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].count, by_points[i].count);
    EXPECT_EQ(rows[i].xlo, by_points[i].xlo);
    EXPECT_EQ(rows[i].ylo, by_points[i].ylo);
    EXPECT_EQ(rows[i].xhi, by_points[i].xhi);
    EXPECT_EQ(rows[i].yhi, by_points[i].yhi);
    EXPECT_EQ(rows[i].zlo, 1);
    EXPECT_EQ(rows[i].zhi, 1);
  }
  component_edge_rows(c, true, rows);
  EXPECT_EQ(rows[0].count, 5) << "a pin counts once, whatever its shapes";
  EXPECT_EQ(rows[0].xlo, 990);
  EXPECT_EQ(rows[0].yhi, 1110);
  EXPECT_EQ(rows[1].count, 2);
  EXPECT_EQ(rows[1].ylo, 1090);
}

TEST_F(ComponentRecords, WireSpansInUserUnits) {
  {
    output_capture quiet;
    set_master_unit("MIL", 1000);
  }
  place_typ* u = placed("U1", dip, 0, 0, true);
  place_typ* k = placed("K1", dip, 1000, 500, true);
  net_typ* n = db.net("N");
  term_typ* a = find_component_pin(u, "1");
  term_typ* b = find_component_pin(k, "1");
  n->addTerm(a);
  n->addTerm(b);
  db.connection(n, a, b);
  const component_wire_span s = component_wire_spans(u);
  EXPECT_EQ(s.pins, 2);
  EXPECT_EQ(s.links, 1);
  EXPECT_DOUBLE_EQ(s.span, 1.5);  // 1000 across and 500 up, in mils
  output_capture quiet;
  reset_units();
}

TEST_F(ComponentRecords, SpecialCharacterInComponentNames) {
  db.component("A_1", dip, 0, 0);
  bool chars[256] = {};
  EXPECT_FALSE(has_special_char_in_component_names(chars));
  EXPECT_TRUE(chars['_'] && chars['A'] && chars['1']);
  db.component("B*2", dip, 0, 0);
  output_capture cap;
  EXPECT_TRUE(has_special_char_in_component_names(chars));
  EXPECT_NE((cap.err() + cap.out()).find("appears in a place name"), std::string::npos);
}

TEST_F(ComponentRecords, IcCellsGetOneComponentPerImage) {
  image_typ* inv = db.image("INV");
  db.image_pin(inv, "A", 0, 0, pad);
  db.component("X1", dip, 0, 0);
  db.component("X2", dip, 300, 0);
  db.component("X3", inv, 600, 0);
  const design_box saved_bounds = design_bounds;
  design_bounds = design_box{-50, -60, 700, 80};
  ic_mode_flag = true;
  hide_components();
  EXPECT_EQ(make_components_for_images(), 2);
  ic_mode_flag = false;
  for (const char* name : {"DIP", "INV"}) {
    place_typ* c = find_component(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_TRUE(c->state_word & place_state::kAdded);
    EXPECT_NE(c->pins, nullptr) << "placed with its pins";
  }
  design_box b;
  ASSERT_TRUE(saved_component_bounds(&b));
  EXPECT_EQ(b.xlo, -50);
  EXPECT_EQ(b.yhi, 80);
  EXPECT_TRUE(add_saved_bounds_keepout());
  design_bounds = saved_bounds;
}

}  // namespace
