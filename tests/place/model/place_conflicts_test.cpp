// What the searches of the place index find around a component body: other
// bodies on its side, place keepouts, and, for conflicts, the pins of other
// components under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "place/model/place_conflicts.h"
#include "reader/keepouts.h"
#include "database/net.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// U1 a chip on the front, R1 a resistor whose body (and first pin) runs
// into U1's, R2 on the back straight under U1, R3 on the front clear of U1
// by 20 mil, R4 over the place keepout, J1 a header whose first pin sits
// under U1's corner.
std::string conflict_board(const std::string& board_rules) {
  return two_layer_board_head({.name = "touch.dsn"}) + R"(    (place_keepout (rect signal 1500 0 2000 400))
    )" + board_rules + R"(
  )
  (placement
    (component CHIP (place U1 400 400 front 0))
    (component RES (place R1 560 400 front 0) (place R3 400 255 front 0) (place R4 1520 400 front 0)
      (place R2 400 400 back 0))
    (component HDR (place J1 290 510 front 0))
  )
  (library
    (image CHIP (outline (rect signal -120 -100 120 100))
      (pin sq 1 -100 50) (pin sq 2 100 50) (pin sq 3 100 -50) (pin sq 4 -100 -50))
    (image HDR (pin th 1 0 0) (pin th 2 0 100))
    (image RES (outline (rect signal -60 -25 60 25)) (pin sq 1 -40 0) (pin sq 2 40 0))
    (padstack sq (shape (rect TOP -20 -20 20 20)) (attach off))
    (padstack th (shape (rect TOP -20 -20 20 20)) (shape (rect BOTTOM -20 -20 20 20)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network (net A (pins U1-1 J1-1)))
)
)";
}

constexpr int32_t kDbu = 10;  // per mil

struct touch_board {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  std::filesystem::path folder;
  std::vector<shape_typ*> bodies;
  explicit touch_board(const std::string& rules) : folder(load_design_text(conflict_board(rules), "kv_place_touch")) {
    // A body over each component's outline, on the signal layer of its side.
    body("U1", 120, 100);
    for (const char* r : {"R1", "R2", "R3", "R4"}) body(r, 60, 25);
    // The board's place keepout, entered in the place index as placing
    // will hold it.
    for (const design_keepout& k : design_keepouts())
      if (k.net && k.owner_kind == OBJ_PLACE_KEEPOUT)
        for (term_typ* t = k.net->first_term; t; t = t->pterm)
          for (shape_typ* s = t->shape; s; s = s->next)
            if (!s->zoned() && zone_add_shape(s)) keepouts.push_back(s);
    EXPECT_FALSE(keepouts.empty());
  }
  std::vector<shape_typ*> keepouts;
  ~touch_board() {
    for (shape_typ* s : bodies) {
      unzone_shape(s);
      s->component()->shapes = nullptr;
      delete_shape(s);
    }
    for (shape_typ* s : keepouts) unzone_shape(s);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  void body(const char* name, int32_t half_w, int32_t half_h) {
    place_typ* c = find_component(name);
    ASSERT_TRUE(c) << name;
    const int layer = c->side == 0 ? 1 : design_layer_count;
    shape_typ* s = create_rect_shape(c, OBJ_COMPONENT, c->x - half_w * kDbu, c->y - half_h * kDbu,
                                     c->x + half_w * kDbu, c->y + half_h * kDbu, layer, layer);
    c->shapes = s;
    zone_add_shape(s);
    bodies.push_back(s);
  }
};

// The names of what a search found: a component's name, "keepout", or a
// pin as COMPONENT-PIN.
std::set<std::string> names(const std::vector<shape_typ*>& found) {
  std::set<std::string> out;
  for (const shape_typ* s : found) {
    if (s->objKind() == OBJ_COMPONENT && s->component()) out.insert(s->component()->name());
    else if (s->objKind() == OBJ_PLACE_KEEPOUT) out.insert("keepout");
    else if (s->objKind() == OBJ_TERM && s->term() && s->term()->component())
      out.insert(std::string(s->term()->component()->name()) + "-" + s->term()->name());
    else out.insert("kind " + std::to_string(s->objKind()));
  }
  return out;
}

TEST(PlaceSides, OuterLayersAreTheSidesAndARangeTakesTheSidesItsEndsReach) {
  const design_builder db{4};
  EXPECT_EQ(plc_get_sp_layer(1), 0);
  EXPECT_EQ(plc_get_sp_layer(4), 1);
  EXPECT_EQ(plc_get_sp_layer(2), -1);
  EXPECT_EQ(plc_get_signal_layer(0), 1);
  EXPECT_EQ(plc_get_signal_layer(1), 4);
  EXPECT_EQ(plc_get_signal_layer(2), -1);
  struct range_case {
    int zlo, zhi;
    bool on_a_side;
    int low, high;
  };
  const range_case cases[] = {
      {0, 0, true, 0, 1},   // every layer
      {1, 1, true, 0, 0},   // the front only
      {4, 4, true, 1, 1},   // the back only
      {1, 4, true, 0, 1},   // through
      {2, 4, true, 1, 1},   // an inner end takes the other end's side
      {1, 3, true, 0, 0},
      {2, 3, false, 0, 0},  // inner layers only
  };
  for (const range_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.zlo) + ".." + std::to_string(c.zhi));
    shape_typ s;
    s.setShapeKind(RECTANGLE);
    s.set(0, 0, 10, 10);
    s.zlo = static_cast<uint8_t>(c.zlo), s.zhi = static_cast<uint8_t>(c.zhi);
    int low = -5, high = -5;
    EXPECT_EQ(plc_shape_sides(&s, &low, &high), c.on_a_side);
    if (c.on_a_side) {
      EXPECT_EQ(std::make_pair(low, high), std::make_pair(c.low, c.high));
    }
  }
}

TEST(PlaceTouching, ASearchFindsWhatMeetsTheBodyOnItsOwnSideOnly) {
  struct touch_case {
    const char* what;
    std::string rules;
    const char* probe;
    std::set<std::string> components, conflicts, conflicts_with_routing;
  };
  const touch_case cases[] = {
      {"bodies that overlap meet; the one on the back and the one 20 mil off do not", "", "U1", {"R1"}, {"R1"},
       {"R1", "R1-1", "J1-1"}},
      {"a spacing rule reaches the body 20 mil off", "(place_rule (spacing 25))", "U1", {"R1", "R3"}, {"R1", "R3"},
       {"R1", "R1-1", "R3", "J1-1"}},
      {"a spacing below the gap does not", "(place_rule (spacing 15))", "U1", {"R1"}, {"R1"}, {"R1", "R1-1", "J1-1"}},
      {"the back's body meets nothing of the front", "", "R2", {}, {}, {}},
      {"a place keepout is found as itself", "", "R4", {"keepout"}, {"keepout"}, {"keepout"}},
  };
  for (const touch_case& c : cases) {
    SCOPED_TRACE(c.what);
    touch_board board(c.rules);
    shape_typ* probe = find_component(c.probe)->shapes;
    ASSERT_TRUE(probe);
    std::vector<shape_typ*> found;
    // The count is of shapes: the keepout's outline is held as its edges,
    // and R4 meets two of them.
    int n = plc_find_touching_components(&found, probe);
    EXPECT_EQ(n, static_cast<int>(found.size()));
    EXPECT_EQ(names(found), c.components);
    found.clear();
    n = plc_find_conflicts(&found, probe, false, true);
    EXPECT_EQ(n, static_cast<int>(found.size()));
    EXPECT_EQ(names(found), c.conflicts);
    found.clear();
    plc_find_conflicts(&found, probe, true, true);
    EXPECT_EQ(names(found), c.conflicts_with_routing);
  }
}

TEST(PlaceTouching, FilterBitsKeepToTheKindsNamedAndBoxesMeetWithoutClearance) {
  touch_board board("(place_rule (spacing 25))");
  // A query box on the front over U1, R1 and the place keepout's corner.
  shape_typ* query = create_rect_shape(nullptr, OBJ_QUERY_RECT, 3000, 3800, 16000, 4100, 1, 1);
  std::vector<shape_typ*> found;
  plc_find_touching_shapes(&found, query, nullptr, plc_touch_filter::kBody, false);
  EXPECT_EQ(names(found), (std::set<std::string>{"U1", "R1", "R4"}));
  found.clear();
  plc_find_touching_shapes(&found, query, nullptr, plc_touch_filter::kPlaceKeepout, false);
  EXPECT_EQ(names(found), (std::set<std::string>{"keepout"}));
  found.clear();
  plc_find_touching_shapes(&found, query, nullptr, 0, false);
  EXPECT_EQ(names(found), (std::set<std::string>{"U1", "R1", "R4", "keepout"}));
  // A layer the skip test passes over is not searched.
  found.clear();
  plc_find_touching_shapes(&found, query, [](const shape_typ*, const shape_typ*, int) { return true; }, 0, false);
  EXPECT_TRUE(found.empty());
  // Touching is searched without a halo: boxes that stay apart do not
  // touch, whatever the spacing rule asks.
  shape_typ* below = find_component("R3")->shapes;
  for (const bool use_clearance : {false, true}) {
    found.clear();
    plc_find_touching_shapes(&found, below, nullptr, plc_touch_filter::kBody, use_clearance);
    EXPECT_TRUE(found.empty()) << use_clearance;
  }
  delete_shape(query);
}

}  // namespace
