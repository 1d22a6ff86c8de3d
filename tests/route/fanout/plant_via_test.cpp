// Plant vias: hidden under a via that stands on them, exposed when it goes,
// and the check that exactly one of them is active at each point.
#include <gtest/gtest.h>

#include <string>

#include "database/library.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "route/fanout/pin_vias.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

class plant_via_test : public ::testing::Test {
 protected:
  void SetUp() override {
    design_builder::zone_test_board();
    pad = db.through_pad("V", 20);
    net = db.net("N");
  }
  void TearDown() override {
    for (term_typ* t : zoned)
      for (shape_typ* s = t->shape; s; s = s->next) unzone_shape(s);
  }
  term_typ* via_at(int32_t x, int32_t y, bool plant, bool hidden) {
    term_typ* v = db.via(net, x, y, pad);
    if (plant) v->ttype |= term_type::kPlantVia;
    for (shape_typ* s = v->shape; s; s = s->next) {
      s->setFixed(hidden);
      zone_add_shape(s);
    }
    zoned.push_back(v);
    return v;
  }
  static bool hidden(const term_typ* t) { return t->shape && t->shape->fixed(); }
  design_builder db{4};
  padstack_typ* pad = nullptr;
  net_typ* net = nullptr;
  std::vector<term_typ*> zoned;
};

TEST_F(plant_via_test, EachPointHasExactlyOneActiveVia) {
  via_at(1000, 1000, true, true);  // hidden under a real via: sound
  via_at(1000, 1000, false, false);
  via_at(3000, 1000, true, true);  // hidden with nothing above it
  via_at(5000, 1000, true, false);  // active under an active via
  via_at(5000, 1000, false, false);
  output_capture out;
  verify_plant_vias();
  const std::string text = out.out();
  EXPECT_NE(text.find("## Plant via hidden but no other via is active\n"), std::string::npos) << text;
  EXPECT_NE(text.find("## Plant via and another via both active\n"), std::string::npos) << text;
  EXPECT_NE(text.find("## 3 plant vias verified\n"), std::string::npos) << text;
  EXPECT_NE(text.find("## 2 plant via errors\n"), std::string::npos) << text;
}

TEST_F(plant_via_test, TheViaAboveHidesAndExposesThePlantVia) {
  term_typ* plant = via_at(2000, 2000, true, false);
  term_typ* real = via_at(2000, 2000, false, false);
  hide_plant_via(real);
  EXPECT_TRUE(hidden(plant));
  expose_plant_via(real);
  EXPECT_FALSE(hidden(plant));
  // A second real via at the point keeps the plant via hidden.
  hide_plant_via(real);
  via_at(2000, 2000, false, false);
  expose_plant_via(real);
  EXPECT_TRUE(hidden(plant));
}

}  // namespace
