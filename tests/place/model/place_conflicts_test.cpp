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
#include "place/commands/place_ops.h"
#include "place/model/place_conflicts.h"
#include "reader/keepouts.h"
#include "database/net.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// U1 a chip on the front, R1 a resistor whose body (and first pin) runs
// into U1's, R2 on the back straight under U1, R3 on the front clear of U1
// by 20 mil, R4 over the place keepout, R5 turned a quarter turn far from
// the rest, J1 a header without an outline whose first pin sits under U1's
// corner (its body is the box of its pads).
std::string conflict_board(const std::string& board_rules) {
  return two_layer_board_head({.name = "touch.dsn"}) + R"(    (place_keepout (rect signal 1500 0 2000 400))
    )" + board_rules + R"(
  )
  (placement
    (component CHIP (place U1 400 400 front 0))
    (component RES (place R1 560 400 front 0) (place R3 400 255 front 0) (place R4 1520 400 front 0)
      (place R2 400 400 back 0) (place R5 1000 1000 front 90))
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

// The board as loaded: placing gave every component its body, and the
// board's place keepout is met by the searches without being zoned first.
struct touch_board {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  std::filesystem::path folder;
  explicit touch_board(const std::string& rules) : folder(load_design_text(conflict_board(rules), "kv_place_touch")) {}
  ~touch_board() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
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

// The place-index shapes whose boxes meet the box (mil) on the front.
std::set<std::string> on_front(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  shape_typ* query = create_rect_shape(nullptr, OBJ_QUERY_RECT, xlo * kDbu, ylo * kDbu, xhi * kDbu, yhi * kDbu, 1, 1);
  std::vector<shape_typ*> found;
  plc_find_touching_shapes(&found, query, nullptr, 0, false);
  delete_shape(query);
  return names(found);
}

TEST(PlaceBodies, PlacingGivesEachComponentItsOutlineOnItsSideInThePlaceIndex) {
  touch_board board("");
  struct body_case {
    const char* component;
    int32_t xlo, ylo, xhi, yhi;  // mil
    int layer;
  };
  const body_case cases[] = {
      {"U1", 280, 300, 520, 500, 1},
      {"R1", 500, 375, 620, 425, 1},
      {"R2", 340, 375, 460, 425, 2},     // the back: the last layer
      {"R5", 975, 940, 1025, 1060, 1},   // turned a quarter turn
      {"J1", 270, 490, 310, 630, 1},     // no outline: its pads' box
  };
  for (const body_case& c : cases) {
    SCOPED_TRACE(c.component);
    place_typ* p = find_component(c.component);
    ASSERT_TRUE(p && p->body);
    const shape_typ* b = p->body;
    EXPECT_EQ(b->objKind(), OBJ_COMPONENT);
    EXPECT_EQ(b->component(), p);
    EXPECT_TRUE(b->zoned());
    EXPECT_EQ(b->next, nullptr);
    EXPECT_EQ(std::vector<int32_t>({b->xlo, b->ylo, b->xhi, b->yhi}),
              std::vector<int32_t>({c.xlo * kDbu, c.ylo * kDbu, c.xhi * kDbu, c.yhi * kDbu}));
    EXPECT_EQ(std::make_pair(static_cast<int>(b->zlo), static_cast<int>(b->zhi)), std::make_pair(c.layer, c.layer));
  }
  // Placed again, the body goes where the component goes and nothing of it
  // stays behind; a component that leaves the design takes its body along.
  place_typ* r5 = find_component("R5");
  EXPECT_EQ(on_front(990, 990, 1010, 1010), (std::set<std::string>{"R5"}));
  plc_place(r5, 1200 * kDbu, 1000 * kDbu, 0.0, 0, 0, 0);
  EXPECT_TRUE(on_front(990, 990, 1010, 1010).empty());
  EXPECT_EQ(on_front(1250, 990, 1255, 1010), (std::set<std::string>{"R5"}));
  plc_discard_component(r5);
  EXPECT_TRUE(on_front(1250, 990, 1255, 1010).empty());
}

TEST(PlaceTouching, ASearchFindsWhatMeetsTheBodyOnItsOwnSideOnly) {
  struct touch_case {
    const char* what;
    std::string rules;
    const char* probe;
    std::set<std::string> components, conflicts, conflicts_with_routing;
  };
  const touch_case cases[] = {
      {"bodies that overlap meet; the one on the back and the one 20 mil off do not", "", "U1", {"R1", "J1"},
       {"R1", "J1"}, {"R1", "R1-1", "J1", "J1-1"}},
      {"a spacing rule reaches the body 20 mil off", "(place_rule (spacing 25))", "U1", {"R1", "R3", "J1"},
       {"R1", "R3", "J1"}, {"R1", "R1-1", "R3", "J1", "J1-1"}},
      {"a spacing below the gap does not", "(place_rule (spacing 15))", "U1", {"R1", "J1"}, {"R1", "J1"},
       {"R1", "R1-1", "J1", "J1-1"}},
      {"the back's body meets nothing of the front", "", "R2", {}, {}, {}},
      {"a place keepout is found as itself", "", "R4", {"keepout"}, {"keepout"}, {"keepout"}},
  };
  for (const touch_case& c : cases) {
    SCOPED_TRACE(c.what);
    touch_board board(c.rules);
    shape_typ* probe = find_component(c.probe)->body;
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
  shape_typ* below = find_component("R3")->body;
  for (const bool use_clearance : {false, true}) {
    found.clear();
    plc_find_touching_shapes(&found, below, nullptr, plc_touch_filter::kBody, use_clearance);
    EXPECT_TRUE(found.empty()) << use_clearance;
  }
  delete_shape(query);
}

}  // namespace
