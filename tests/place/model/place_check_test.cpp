// The spacing the place rules ask between two placement objects, and the
// placement check of one component where the "place" command put it: body
// spacing, keepouts of the board and of other components, pad clearance,
// sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "checks/check_state.h"
#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/zones/zone.h"
#include "database/placement/place_data.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "place/commands/place_ops.h"
#include "place/commands/placement_pair_filter.h"
#include "place/model/place_checks.h"
#include "place/model/place_rules.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// Where the rule texts go in the board.
struct rule_texts {
  std::string board, layer, image, component;
  rule_texts(std::string b = "", std::string l = "", std::string i = "", std::string c = "")
      : board(std::move(b)), layer(std::move(l)), image(std::move(i)), component(std::move(c)) {}
};

// U1 a surface-mount chip, J1 a through-pin header, H1 a mounting hole
// whose image carries a copper keepout, R1 a surface-mount resistor; a
// place keepout fills the board's lower right corner.  Pads are squares.
std::string check_board(const rule_texts& r) {
  return two_layer_board_head({.name = "check.dsn"}) + R"(    (place_keepout (rect signal 1500 0 2000 400))
    )" + r.board + R"(
  )
  (placement
    (component CHIP (place U1 400 400 front 0 )" + r.component + R"())
    (component HDR (place J1 1000 1000 front 0))
    (component HOLE (place H1 400 1100 front 0))
    (component RES (place R1 1200 800 front 0))
  )
  (library
    (image CHIP )" + r.image + R"( (outline (rect signal -120 -100 120 100))
      (pin sq 1 -100 50) (pin sq 2 100 50) (pin sq 3 100 -50) (pin sq 4 -100 -50))
    (image HDR (pin th 1 0 0) (pin th 2 0 100))
    (image HOLE (keepout "" (circle TOP 200)))
    (image RES (outline (rect signal -60 -25 60 25)) (pin sq 1 -40 0) (pin sq 2 40 0))
    (padstack sq (shape (rect TOP -20 -20 20 20)) (attach off))
    (padstack th (shape (rect TOP -20 -20 20 20)) (shape (rect BOTTOM -20 -20 20 20)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network (net A (pins U1-1 J1-1)) (net B (pins R1-1 U1-3)))
)
)";
}

struct loaded_board {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  std::filesystem::path folder;
  explicit loaded_board(const rule_texts& r) : folder(load_design_text(with_layer_rule(check_board(r), r.layer), "kv_place_check")) {}
  ~loaded_board() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // The front layer's own rule goes into its layer entry.
  static std::string with_layer_rule(std::string text, const std::string& rule) {
    if (rule.empty()) return text;
    const std::string entry = "(layer TOP (type signal)";
    const size_t at = text.find(entry);
    if (at != std::string::npos) text.insert(at + entry.size(), " " + rule);
    return text;
  }
};

// Mil to database units of the board (10 per mil).
constexpr int32_t kDbu = 10;

TEST(PlaceSpacing, TheMostParticularSourceThatGivesTheCellDecides) {
  struct spacing_case {
    const char* what;
    rule_texts rules;
    int32_t chip_header, chip_keepout, chip_header_back;  // mil
  };
  const spacing_case cases[] = {
      {"no rule anywhere", {}, 0, 0, 0},
      {"the board's cell of the pair", {"(place_rule (spacing 10 (type smd_pin)))"}, 10, 0, 10},
      {"the board's rule for other pairs only", {"(place_rule (spacing 30 (type smd_smd pin_pin)))"}, 0, 0, 0},
      {"the board's rule on the back only", {"(place_rule (spacing 12 (side back)))"}, 0, 0, 12},
      {"the board's area cell keeps parts off keepouts", {"(place_rule (spacing 25 (type smd_area)))"}, 0, 25, 0},
      {"the side layer's rule replaces the board's",
       {"(place_rule (spacing 30))", "(place_rule (spacing 14))"}, 14, 14, 30},
      {"a component's rule above the board's", {"(place_rule (spacing 10 (type smd_pin)))", "", "",
        "(place_rule (spacing 20))"}, 20, 20, 20},
      {"a spacing of 0 is a spacing", {"(place_rule (spacing 30))", "", "", "(place_rule (spacing 0))"}, 0, 0, 0},
      {"an unset cell keeps the earlier value", {"(place_rule (spacing 30))", "", "", "(place_rule (spacing -1))"},
       30, 30, 30},
      {"the image's rule replaces the board's", {"(place_rule (spacing 30))", "", "(place_rule (spacing 15))"}, 15,
       15, 15},
      {"the component's rule replaces the image's", {"", "", "(place_rule (spacing 15))", "(place_rule (spacing 35))"},
       35, 35, 35},
  };
  for (const spacing_case& c : cases) {
    SCOPED_TRACE(c.what);
    loaded_board board(c.rules);
    const place_typ* chip = find_component("U1");
    const place_typ* header = find_component("J1");
    ASSERT_TRUE(chip && header);
    EXPECT_EQ(plc_clear_between({chip, false}, {header, false}, 0), c.chip_header * kDbu);
    EXPECT_EQ(plc_clear_between({header, false}, {chip, false}, 0), c.chip_header * kDbu) << "the order of the pair";
    EXPECT_EQ(plc_clear_between({chip, false}, {nullptr, true}, 0), c.chip_keepout * kDbu);
    EXPECT_EQ(plc_clear_between({chip, false}, {header, false}, 1), c.chip_header_back * kDbu);
    // The conflict checker asks by shapes: a pin of each part, the keepout
    // the hole's image carries; only the outer layers are sides.
    const place_typ* hole = find_component("H1");
    ASSERT_TRUE(hole && hole->keepouts && hole->keepouts->shape && chip->pins->shape && header->pins->shape);
    const shape_typ* chip_pin = chip->pins->shape;
    const shape_typ* header_pin = header->pins->shape;
    EXPECT_EQ(plc_get_clear(chip_pin, header_pin, 1), c.chip_header * kDbu);
    EXPECT_EQ(plc_get_clear(header_pin, chip_pin, 2), c.chip_header_back * kDbu);
    EXPECT_EQ(plc_get_clear(chip_pin, hole->keepouts->shape, 1), c.chip_keepout * kDbu);
  }
}

TEST(PlacementCheck, APlacedComponentKeepsSpacingKeepoutsAndPadClearance) {
  using namespace plc_violation_bits;
  struct check_case {
    const char* what;
    rule_texts rules;
    const char* place;  // the command line that moves the component judged
    const char* judged;
    uint16_t expected;  // of overlap, keepout and routing bits
  };
  const check_case cases[] = {
      {"outlines overlap though the pads are far apart", {}, "place R1 400 520 front 0", "R1", kOverlap},
      {"bodies 30 mil apart under a 40 mil spacing", {"(place_rule (spacing 40))"}, "place R1 400 555 front 0", "R1",
       kOverlap},
      {"bodies 50 mil apart under a 40 mil spacing", {"(place_rule (spacing 40))"}, "place R1 400 575 front 0", "R1", 0},
      {"the chip's own spacing of 0 lets the resistor come close",
       {"(place_rule (spacing 40))", "", "", "(place_rule (spacing 0))"}, "place R1 400 555 front 0", "R1", 0},
      {"pads 5 mil apart under an 8 mil routing clearance", {}, "place R1 585 450 front 0", "R1", kRoute},
      {"a surface-mount part on the back under a front one", {}, "place R1 400 400 back 0", "R1", 0},
      {"a through-pin part on the back meets the front", {}, "place J1 400 400 back 0", "J1", kOverlap},
      {"pads on another component's mounting-hole keepout", {}, "place R1 400 1100 front 0", "R1", kKeepout},
      {"pads beside that keepout", {}, "place R1 400 1225 front 0", "R1", 0},
      {"the mounting hole set down on the resistor's pads", {}, "place H1 1200 800 front 0", "H1", kKeepout},
      {"the mounting hole set down beside them", {}, "place H1 1200 1025 front 0", "H1", 0},
      {"a body 20 mil from a place keepout under a 25 mil area spacing",
       {"(place_rule (spacing 25 (type smd_area)))"}, "place U1 1360 200 front 0", "U1", kKeepout},
      {"a body 30 mil from it", {"(place_rule (spacing 25 (type smd_area)))"}, "place U1 1350 200 front 0", "U1", 0},
  };
  for (const check_case& c : cases) {
    SCOPED_TRACE(c.what);
    loaded_board board(c.rules);
    int result = -1;
    // The spot breaks a rule on purpose: the refusing check would keep
    // the part where it stood.
    run_command_line("checkmode off", &result);
    run_command_line(c.place, &result);
    ASSERT_EQ(result, 0) << c.place;
    const place_typ* judged = find_component(c.judged);
    ASSERT_TRUE(judged);
    EXPECT_EQ(plc_check_component(judged) & (kOverlap | kKeepout | kRoute), c.expected);
  }
}

// A trial of the placer meets no index: the board's keepouts are judged by
// their shapes.  A round or a path keepout between the resistor's pads is
// under its body though no pad touches it; one past the body's corner, in
// the keepout's box, is not.
TEST(PlacementCheck, ATrialBarsTheBodyFromABoardKeepoutByItsOutline) {
  using namespace plc_violation_bits;
  struct trial_case {
    const char* what;
    const char* keepout;
    uint16_t expected;
  };
  const trial_case cases[] = {
      {"a disc between the pads", "(place_keepout (circle signal 20 1200 250))", kKeepout},
      {"a path across the body between the pads", "(place_keepout (path signal 10 1200 150 1200 350))", kKeepout},
      {"a disc whose box alone reaches the body's corner", "(place_keepout (circle signal 100 1300 315))", 0},
  };
  for (const trial_case& c : cases) {
    SCOPED_TRACE(c.what);
    loaded_board board(rule_texts(c.keepout));
    int result = -1;
    run_command_line("checkmode off", &result);
    run_command_line("place R1 1200 250 front 0", &result);
    ASSERT_EQ(result, 0);
    const place_typ* r1 = find_component("R1");
    ASSERT_TRUE(r1);
    EXPECT_EQ(plc_check_trial(r1) & kKeepout, c.expected);
    EXPECT_EQ(plc_check_component(r1) & kKeepout, c.expected) << "the check of the placed part agrees";
  }
}

}  // namespace

namespace {

// The check keeps the bodies of the other components between checks: a
// component that moves, turns or changes side is judged where it stands
// now, not where the last check saw it.
TEST(PlacementCheck, AnotherComponentIsJudgedWhereItStandsNow) {
  using namespace plc_violation_bits;
  loaded_board board(rule_texts{});
  const place_typ* resistor = find_component("R1");
  ASSERT_TRUE(resistor);
  const struct {
    const char* move;
    uint16_t expected;
  } steps[] = {
      {"place R1 400 520 front 0", kOverlap},
      {"place U1 400 250 front 0", 0},
      {"place U1 400 400 front 90", kOverlap},
      {"place U1 400 400 back 0", 0},
      {"place U1 400 400 front 0", kOverlap},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.move);
    int result = -1;
    run_command_line(step.move, &result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(plc_check_component(resistor) & kOverlap, step.expected);
  }
}

}  // namespace

namespace {

// The keepout a part's image carries is the part's: placed again, turned or
// put on the back, the part takes it along.
TEST(ImageKeepouts, FollowTheirPartWhereverItIsPlaced) {
  loaded_board board(rule_texts{});
  const place_typ* hole = find_component("H1");
  ASSERT_TRUE(hole && hole->keepouts && hole->keepouts->shape);
  const struct {
    const char* move;
    int32_t x, y;  // mil, the centre of the keepout
    int layer;
  } steps[] = {
      {"place H1 1500 1200 front 0", 1500, 1200, 1},
      {"place H1 800 300 back 90", 800, 300, 2},
      {"place H1 400 1100 front 0", 400, 1100, 1},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.move);
    int result = -1;
    run_command_line(step.move, &result);
    ASSERT_EQ(result, 0);
    const shape_typ* s = hole->keepouts->shape;
    ASSERT_TRUE(s);
    EXPECT_EQ((s->xlo + s->xhi) / 2, step.x * kDbu);
    EXPECT_EQ((s->ylo + s->yhi) / 2, step.y * kDbu);
    EXPECT_EQ(s->zlo, step.layer);
    EXPECT_EQ(s->xhi - s->xlo, 200 * kDbu) << "a circle of 200 mil";
  }
}

}  // namespace

namespace {

// Components of one super cluster stand together by design: the check sets
// neither their bodies, their pads nor the keepouts they carry against each
// other.  Other clusters are no such bond.
TEST(PlacementCheck, MembersOfOneSuperClusterAreNotSetAgainstEachOther) {
  using namespace plc_violation_bits;
  struct cluster_case {
    const char* what;
    const char* cluster;  // a define command line, or none
    const char* place;
    const char* judged;
    uint16_t expected;
  };
  const cluster_case cases[] = {
      {"outlines overlap, no cluster", nullptr, "place R1 400 520 front 0", "R1", kOverlap},
      {"outlines overlap in one super cluster", "define (cluster S1 (components U1 R1) (type super))",
       "place R1 400 520 front 0", "R1", 0},
      {"outlines overlap in one floor-plan cluster", "define (cluster P1 (components U1 R1) (type plan))",
       "place R1 400 520 front 0", "R1", kOverlap},
      {"pads too near, no cluster", nullptr, "place R1 585 450 front 0", "R1", kRoute},
      {"pads too near in one super cluster", "define (cluster S1 (components U1 R1) (type super))",
       "place R1 585 450 front 0", "R1", 0},
      {"a super cluster of others is no bond", "define (cluster S1 (components U1 J1) (type super))",
       "place R1 585 450 front 0", "R1", kRoute},
      {"pads on the hole's keepout, no cluster", nullptr, "place R1 400 1100 front 0", "R1", kKeepout},
      {"pads on the keepout of a hole of its super cluster", "define (cluster S1 (components H1 R1) (type super))",
       "place R1 400 1100 front 0", "R1", 0},
  };
  for (const cluster_case& c : cases) {
    SCOPED_TRACE(c.what);
    loaded_board board(rule_texts{});
    int result = -1;
    if (c.cluster) run_command_line(c.cluster, &result);
    ASSERT_TRUE(!c.cluster || result == 0) << c.cluster;
    run_command_line(c.place, &result);
    ASSERT_EQ(result, 0) << c.place;
    const place_typ* judged = find_component(c.judged);
    ASSERT_TRUE(judged);
    EXPECT_EQ(plc_check_component(judged) & (kOverlap | kKeepout | kRoute), c.expected);
  }
}

// The checker asks the pair filter only while a placement check runs: a
// routing check, and a whole-design check, judge copper alone.  The chip
// carries a place keepout above its body; the resistor is set on it.
TEST(PlacementPairRule, AKeepoutAPartCarriesBarsThePinsItReachesOnlyInAPlacementCheck) {
  loaded_board board(rule_texts{"", "", "(place_keepout \"\" (rect TOP -60 150 60 250))"});
  int result = -1;
  run_command_line("place R1 400 600 front 0", &result);
  ASSERT_EQ(result, 0);
  const place_typ* chip = find_component("U1");
  const place_typ* resistor = find_component("R1");
  const place_typ* header = find_component("J1");
  ASSERT_TRUE(chip && chip->keepouts && chip->keepouts->shape && resistor && header);
  const shape_typ* keepout = chip->keepouts->shape;
  ASSERT_EQ(keepout->objKind(), OBJ_PLACE_KEEPOUT);
  const shape_typ* on_it = resistor->pins->shape;
  const shape_typ* far_off = header->pins->shape;
  EXPECT_EQ(shape_owner_component(keepout, false), chip) << "the part that carries the keepout";
  EXPECT_EQ(shape_owner_component(on_it, false), resistor);
  struct mode_case {
    const char* what;
    bool placement, whole;
    int on_it, on_it_reversed, far_off;
  };
  const mode_case modes[] = {
      {"a routing check", false, false, 0, 0, 0},
      {"a placement check", true, false, 2, 2, 0},
      {"a whole-design check", true, true, 0, 0, 0},
  };
  const check_state_typ saved = check_state;
  for (const mode_case& m : modes) {
    SCOPED_TRACE(m.what);
    check_state.placement_check = m.placement;
    check_state.whole_check_in_progress = m.whole;
    EXPECT_EQ(placement_pair_rule(on_it, keepout), m.on_it);
    EXPECT_EQ(placement_pair_rule(keepout, on_it), m.on_it_reversed);
    EXPECT_EQ(placement_pair_rule(far_off, keepout), m.far_off) << "a pin the keepout does not reach";
  }
  check_state = saved;
}

// Pins and the copper keepouts parts carry are set against each other
// unless they belong together: one part, or one super cluster.
TEST(PlacementPairRule, PinsAndCarriedKeepoutsOfOneSuperClusterBelongTogether) {
  loaded_board board(rule_texts{});
  int result = -1;
  run_command_line("define (cluster S1 (components H1 R1) (type super))", &result);
  ASSERT_EQ(result, 0);
  const place_typ* hole = find_component("H1");
  const place_typ* resistor = find_component("R1");
  const place_typ* chip = find_component("U1");
  ASSERT_TRUE(hole && hole->keepouts && resistor && chip);
  const shape_typ* copper_keepout = hole->keepouts->shape;
  EXPECT_EQ(shape_owner_component(copper_keepout, false), hole) << "a keepout terminal the part carries";
  const struct {
    const char* what;
    const shape_typ *a, *b;
    bool conflict;
  } pairs[] = {
      {"pins of two parts", resistor->pins->shape, chip->pins->shape, true},
      {"pins of one part", resistor->pins->shape, resistor->pins->next_in_list->shape, false},
      {"a pin and the keepout of a part of its super cluster", resistor->pins->shape, copper_keepout, false},
      {"a pin and the keepout of a part of no cluster of its own", chip->pins->shape, copper_keepout, true},
  };
  for (const auto& p : pairs) {
    EXPECT_EQ(placement_pin_pair_rule(p.a, p.b), p.conflict) << p.what;
    EXPECT_EQ(placement_pin_pair_rule(p.b, p.a), p.conflict) << p.what << ", the other way";
  }
}

}  // namespace

namespace {

// "place_rule" takes the text the design file gives after an owner's
// place_rule keyword and reads it into the rules of the target it names.
TEST(PlaceSpacing, ATypedPlaceRuleReachesTheTargetItNames) {
  struct typed_case {
    const char* line;
    int result;
    int32_t chip_header, chip_header_back;  // mil
  };
  const typed_case cases[] = {
      {"place_rule pcb (spacing 10 (type smd_pin))", 0, 10, 10},
      {"place_rule side back (spacing 12)", 0, 0, 12},
      {"place_rule side front (spacing 14)", 0, 14, 0},
      {"place_rule image CHIP (spacing 15)", 0, 15, 15},
      {"place_rule component U1 (spacing 20) (spacing 25 (side back))", 0, 20, 25},
      {"place_rule row", 0, 0, 0},
      {"place_rule side sideways (spacing 5)", 1, 0, 0},
      {"place_rule image NOSUCH (spacing 5)", 1, 0, 0},
      {"place_rule component X9 (spacing 5)", 1, 0, 0},
  };
  for (const typed_case& c : cases) {
    SCOPED_TRACE(c.line);
    loaded_board board(rule_texts{});
    int result = -1;
    run_command_line(c.line, &result);
    EXPECT_EQ(result, c.result);
    const place_typ* chip = find_component("U1");
    const place_typ* header = find_component("J1");
    ASSERT_TRUE(chip && header);
    EXPECT_EQ(plc_clear_between({chip, false}, {header, false}, 0), c.chip_header * kDbu);
    EXPECT_EQ(plc_clear_between({chip, false}, {header, false}, 1), c.chip_header_back * kDbu);
  }
}

}  // namespace

namespace {

// A part given an image with more keepouts than it carried takes the new
// ones where it stands, and they bar other parts there; given back an
// image without any, it keeps none.
TEST(ImageKeepouts, APartGivenAnImageWithMoreKeepoutsCarriesThemAll) {
  using namespace plc_violation_bits;
  loaded_board board(rule_texts{});
  place_typ* resistor = find_component("R1");
  image_typ* hole_image = find_image("HOLE");
  image_typ* res_image = find_image("RES");
  ASSERT_TRUE(resistor && hole_image && res_image && !resistor->keepouts);
  plc_change_image(resistor, hole_image);
  ASSERT_TRUE(resistor->keepouts && resistor->keepouts->shape);
  const shape_typ* s = resistor->keepouts->shape;
  EXPECT_EQ((s->xlo + s->xhi) / 2, 1200 * kDbu);
  EXPECT_EQ((s->ylo + s->yhi) / 2, 800 * kDbu);
  EXPECT_TRUE(s->zoned()) << "in the index with the rest of the design";
  int result = -1;
  run_command_line("place J1 1200 800 front 0", &result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(plc_check_component(find_component("J1")) & kKeepout, kKeepout);
  plc_change_image(resistor, res_image);
  for (const term_typ* t = resistor->keepouts; t; t = t->next_in_list) EXPECT_FALSE(t->shape);
  EXPECT_EQ(plc_check_component(find_component("J1")) & kKeepout, 0);
}

}  // namespace

namespace {

// A part taken out of the design takes the keepouts it carried: nothing of
// them is left in the index to bar where it stood.  The resistor is given
// the hole's image, and with it the hole's keepout.
TEST(ImageKeepouts, GoWithTheirPartWhenItIsRemoved) {
  loaded_board board(rule_texts{});
  place_typ* resistor = find_component("R1");
  image_typ* hole_image = find_image("HOLE");
  ASSERT_TRUE(resistor && hole_image);
  plc_change_image(resistor, hole_image);
  // What the index holds at the resistor's centre on the front.
  const auto shapes_at_the_resistor = [] {
    int count = 0;
    ZoneSearch* z = zone_search_begin(1200 * kDbu - 1, 800 * kDbu - 1, 1200 * kDbu + 1, 800 * kDbu + 1, 1, 1, 0, 0,
                                      false, route_zone_index());
    while (const shape_typ* s = z->next())
      if (!s->isDeleted()) ++count;
    z->release();
    return count;
  };
  EXPECT_EQ(shapes_at_the_resistor(), 1) << "the keepout it carries";
  plc_remove_component(resistor);
  EXPECT_FALSE(find_component("R1"));
  EXPECT_EQ(shapes_at_the_resistor(), 0);
}

}  // namespace

namespace {

// The targets of "place_rule" that name a class of images, a room, a
// cluster or the selected components: the rule counts for the pairs it
// reaches and no other.
TEST(PlaceSpacing, ATypedRuleForAGroupReachesItsMembersOnly) {
  struct group_case {
    std::vector<const char*> setup;
    const char* line;
    int result;
    int32_t chip_header, chip_resistor, header_resistor;  // mil
  };
  const group_case cases[] = {
      {{}, "place_rule image_set large (spacing 16)", 0, 16, 16, 16},
      {{}, "place_rule image_set large (image_type pin) (spacing 16)", 0, 16, 0, 16},
      {{}, "place_rule image_set large (image_type smd) (spacing 16 (type smd_smd))", 0, 0, 16, 0},
      {{}, "place_rule image_set round (spacing 16)", 1, 0, 0, 0},
      // The room holds only R1.
      {{"define (room RM (rect TOP 1100 700 1300 900))"}, "place_rule room RM (spacing 18)", 0, 0, 18, 18},
      {{"define (room RM (rect TOP 1100 700 1300 900))"}, "place_rule room rm (spacing 18)", 1, 0, 0, 0},
      {{"define (cluster S1 (components U1) (type super))"}, "place_rule cluster S1 (spacing 19)", 0, 19, 19, 0},
      {{"define (cluster S1 (components U1) (type super))"}, "place_rule cluster S2 (spacing 19)", 1, 0, 0, 0},
      // A cluster defined with its rule, as the floor plan gives it.
      {{"define (cluster S1 (components U1) (type super) (place_rule (spacing 19)))"}, "place_rule row", 0, 19, 19, 0},
      {{"select component J1"}, "place_rule selected (spacing 21)", 0, 21, 0, 21},
      // Only what the statements give replaces the component's own rule.
      {{"place_rule component U1 (spacing 30)", "select component U1"},
       "place_rule select (spacing 21 (type smd_pin))", 0, 21, 30, 0},
  };
  for (const group_case& c : cases) {
    SCOPED_TRACE(c.line);
    loaded_board board(rule_texts{});
    for (const char* s : c.setup) run_command_line(s);
    int result = -1;
    run_command_line(c.line, &result);
    EXPECT_EQ(result, c.result);
    const place_typ* chip = find_component("U1");
    const place_typ* header = find_component("J1");
    const place_typ* resistor = find_component("R1");
    ASSERT_TRUE(chip && header && resistor);
    EXPECT_EQ(plc_clear_between({chip, false}, {header, false}, 0), c.chip_header * kDbu);
    EXPECT_EQ(plc_clear_between({chip, false}, {resistor, false}, 0), c.chip_resistor * kDbu);
    EXPECT_EQ(plc_clear_between({header, false}, {resistor, false}, 0), c.header_resistor * kDbu);
  }
}

}  // namespace

namespace {

// A room's or a cluster's rules belong to it: they leave when it is
// forgotten (a new room of the name starts without them) and come back
// when the forgetting is undone.
TEST(PlaceSpacing, ARoomsOrAClustersRuleGoesAndComesBackWithIt) {
  struct group_case {
    const char* define;
    const char* rule;
    const char* forget;
    int32_t chip_resistor;  // mil, with the rule
  };
  const group_case cases[] = {
      {"define (room RM (rect TOP 1100 700 1300 900))", "place_rule room RM (spacing 18)", "forget rooms RM", 18},
      {"define (room RM (rect TOP 1100 700 1300 900))",
       "place_rule room RM (object_type room_image_set large) (spacing 17)", "forget rooms RM", 17},
      {"define (cluster S1 (components U1) (type super))", "place_rule cluster S1 (spacing 19)", "forget clusters S1",
       19},
  };
  for (const group_case& c : cases) {
    SCOPED_TRACE(c.rule);
    loaded_board board(rule_texts{});
    const place_typ* chip = find_component("U1");
    const place_typ* resistor = find_component("R1");
    ASSERT_TRUE(chip && resistor);
    auto spacing = [&] { return plc_clear_between({chip, false}, {resistor, false}, 0); };
    run_command_line(c.define);
    run_command_line(c.rule);
    ASSERT_EQ(spacing(), c.chip_resistor * kDbu);
    run_command_line(c.forget);
    EXPECT_EQ(spacing(), 0) << "forgotten";
    EXPECT_LT(plc_largest_spacing(), c.chip_resistor * kDbu) << "no longer a bound for the searches";
    run_command_line(c.define);
    EXPECT_EQ(spacing(), 0) << "defined again, without the rule";
    run_command_line("undo");
    run_command_line("undo");
    EXPECT_EQ(spacing(), c.chip_resistor * kDbu) << "the forgetting undone";
    run_command_line("redo");
    EXPECT_EQ(spacing(), 0) << "and done again";
  }
}

// After a rule change the next placement command checks again the
// components the change reaches, as the rule's target names them, and no
// others: their stored words change, the others keep theirs.
TEST(PlaceRecheck, ARuleChangeIsCheckedOnTheComponentsItsTargetReaches) {
  struct recheck_case {
    std::vector<const char*> setup;
    const char* line;
    bool read;  // the rule was read: the next placement command says it checks again
    std::vector<std::string> rechecked;
  };
  const recheck_case cases[] = {
      {{}, "place_rule pcb (spacing 900)", true, {"U1", "J1", "R1"}},
      {{}, "place_rule side front (spacing 900)", true, {"U1", "J1", "R1"}},
      {{}, "place_rule side back (spacing 900)", true, {}},
      {{}, "place_rule image CHIP (spacing 900)", true, {"U1"}},
      // A component's own rule and the selected components' are left to
      // the next check.
      {{}, "place_rule component U1 (spacing 900)", true, {}},
      {{"select component J1"}, "place_rule selected (spacing 900)", true, {}},
      // The room holds only R1.
      {{"define (room RM (rect TOP 1100 700 1300 900))"}, "place_rule room RM (spacing 900)", true, {"R1"}},
      {{"define (cluster S1 (components U1 J1) (type super))"}, "place_rule cluster S1 (spacing 900)", true,
       {"U1", "J1"}},
      {{}, "place_rule image CHIP (spacing nine)", false, {}},
  };
  const std::string names[] = {"U1", "J1", "R1"};
  for (const recheck_case& c : cases) {
    SCOPED_TRACE(c.line);
    loaded_board board(rule_texts{});
    for (const char* s : c.setup) run_command_line(s);
    plc_check(false);
    std::vector<uint16_t> before;
    for (const std::string& n : names) before.push_back(plc_violation_flags(find_component(n.c_str())));
    run_command_line(c.line);
    EXPECT_EQ(plc_place_rules_changed(), c.read);
    const std::string said = run_command_line("unlock component U1");
    EXPECT_EQ(said.find("rechecking placement violations") != std::string::npos, c.read) << said;
    EXPECT_FALSE(plc_place_rules_changed());
    for (size_t i = 0; i < std::size(names); ++i) {
      const bool listed = std::find(c.rechecked.begin(), c.rechecked.end(), names[i]) != c.rechecked.end();
      const uint16_t now = plc_violation_flags(find_component(names[i].c_str()));
      EXPECT_EQ(now != before[i], listed) << names[i];
      if (listed) EXPECT_TRUE(now & plc_violation_bits::kOverlap) << names[i];
    }
  }
}

}  // namespace

namespace {

// The spacing an initial placement prefers holds for the components whose
// mounting it names, over any rule, while it is set; set back to 0 the
// rules decide again.
TEST(PlaceSpacing, APreferredSpacingHoldsForTheMountingItNamesWhileSet) {
  struct preferred_case {
    const char* what;
    const char* board_rule;
    int32_t through_pin, surface_mount;                              // mil
    int32_t chip_header, chip_resistor, header_resistor, chip_keepout;  // mil
  };
  const preferred_case cases[] = {
      {"none", "", 0, 0, 0, 0, 0, 0},
      {"surface-mount: every pair with the chip or the resistor", "", 0, 40, 40, 40, 40, 40},
      {"through-pin: the header's pairs only", "", 40, 0, 40, 0, 40, 0},
      {"a larger rule stays", "(place_rule (spacing 50))", 0, 40, 50, 50, 50, 50},
      {"a rule of 0 does not bar it", "(place_rule (spacing 0))", 0, 40, 40, 40, 40, 40},
      {"each mounting its own", "", 60, 30, 60, 30, 60, 30},
  };
  for (const preferred_case& c : cases) {
    SCOPED_TRACE(c.what);
    loaded_board board(rule_texts{c.board_rule});
    const place_typ* chip = find_component("U1");
    const place_typ* header = find_component("J1");
    const place_typ* resistor = find_component("R1");
    ASSERT_TRUE(chip && header && resistor);
    const int32_t before = plc_clear_between({chip, false}, {resistor, false}, 0);
    plc_set_preferred_spacing(c.through_pin * kDbu, c.surface_mount * kDbu);
    EXPECT_EQ(plc_clear_between({chip, false}, {header, false}, 0), c.chip_header * kDbu);
    EXPECT_EQ(plc_clear_between({header, false}, {chip, false}, 1), c.chip_header * kDbu) << "the back, either order";
    EXPECT_EQ(plc_clear_between({chip, false}, {resistor, false}, 0), c.chip_resistor * kDbu);
    EXPECT_EQ(plc_clear_between({header, false}, {resistor, false}, 0), c.header_resistor * kDbu);
    EXPECT_EQ(plc_clear_between({chip, false}, {nullptr, true}, 0), c.chip_keepout * kDbu);
    EXPECT_GE(plc_largest_spacing(), std::max(c.through_pin, c.surface_mount) * kDbu) << "a bound for the searches";
    plc_set_preferred_spacing(0, 0);
    EXPECT_EQ(plc_clear_between({chip, false}, {resistor, false}, 0), before) << "cleared";
  }
}

}  // namespace

namespace {

// Off the board: a body (its outline, else its pads) that does not lie over
// the placement area, or a pad not wholly inside it; a netless pad may hang
// over when its part carries the mark that allows it.  TAB's pad 2 stands
// 40 mil beyond its outline's top and has no net; PADS has no outline;
// LINE's outline is a single line 60 mil right of its pad.
TEST(PlacementCheck, OffTheBoardIsJudgedByTheBodyAndItsPads) {
  const std::string text = two_layer_board_head({.name = "edge.dsn", .width = 2000, .height = 2000}) + R"(  )
  (placement
    (component TAB (place T1 1000 1000 front 0) (place T2 1400 1000 front 0))
    (component PADS (place P1 600 1000 front 0))
    (component LINE (place L1 1000 600 front 0))
  )
  (library
    (image TAB (outline (rect signal -50 -20 50 20)) (pin sq 1 -30 0) (pin sq 2 20 60))
    (image PADS (pin sq 1 -40 0) (pin sq 2 40 0))
    (image LINE (outline (path signal 0 60 -30 60 30)) (pin sq 1 0 0))
    (padstack sq (shape (rect TOP -10 -10 10 10)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network (net A (pins T1-1 P1-1)))
)
)";
  struct edge_case {
    const char* what;
    const char* place;
    const char* judged;
    bool may_hang;
    bool off;
  };
  const edge_case cases[] = {
      {"body inside, its netless pad past the top edge", "place T1 1000 1960 front 0", "T1", false, true},
      {"the same with the mark that lets it hang", "place T1 1000 1960 front 0", "T1", true, false},
      {"body across the top edge, its netless pad outside", "place T1 1000 1990 front 0", "T1", false, true},
      {"the same with the mark", "place T1 1000 1990 front 0", "T1", true, false},
      {"the mark lets no pad with a net hang", "place T1 1000 2005 front 0", "T1", true, true},
      // The clearance pass meets the board's edge under such a body.
      {"body across the left edge, both pads inside", "place T2 40 1000 front 0", "T2", false, false},
      {"body touching the right edge from inside", "place T2 1950 1000 front 0", "T2", false, false},
      {"body wholly beyond the right edge", "place T2 2300 1000 front 0", "T2", false, true},
      {"body touching the right edge from outside, whatever the mark", "place T2 2050 1000 front 0", "T2", true,
       true},
      {"pads without an outline across the bottom edge", "place P1 600 5 front 0", "P1", false, true},
      {"pads without an outline on the bottom edge", "place P1 600 10 front 0", "P1", false, false},
      // An outline of one line encloses no body: the pad stands for it.
      {"an outline line beyond the right edge, its pad inside", "place L1 1950 600 front 0", "L1", false, false},
      {"the pad across that edge", "place L1 1995 600 front 0", "L1", false, true},
  };
  for (const edge_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
    const std::filesystem::path folder = load_design_text(text, "kv_place_edge");
    int result = -1;
    run_command_line("checkmode off", &result);
    run_command_line(c.place, &result);
    ASSERT_EQ(result, 0) << c.place;
    place_typ* judged = find_component(c.judged);
    ASSERT_TRUE(judged);
    if (c.may_hang) judged->placement_flags |= plc_pins_may_hang_mark;
    EXPECT_EQ(plc_check_off_board(judged), c.off);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
}

}  // namespace
