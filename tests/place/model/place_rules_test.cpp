// The place rule statements as a command line gives them: what each writes
// into the front and back records of a rule pair, and the forms refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "database/placement_state.h"
#include "database/rotate.h"
#include "database/units.h"
#include "place/model/place_checks.h"
#include "place/model/place_rule_report.h"
#include "place/model/place_rules.h"
#include "runtime/layout_mode.h"
#include "runtime/units.h"
#include "support/capture.h"
#include "support/command_line.h"

namespace {

place_rule_pair target;

int read_into_target() { return plc_read_place_rule(&target); }

// What a side's record must hold; a null side has no record at all.
struct side_expect {
  bool made = true;
  double pin_pin = -1, pin_smd = -1;  // user units, -1 none
  int orient = 0, permit_side = 0, opposite = 7;
};

struct rule_case {
  const char* statements;
  int result;
  side_expect front, back;
};

double cell(const place_rule_typ* r, int a, int b) {
  return r->spacing[a][b] < 0 ? -1 : std::round(to_user_units(r->spacing[a][b]) * 1000) / 1000;
}

TEST(place_rules, StatementsWriteTheSidesTheyName) {
  const bool saved_rotate_first = rotate_first_switch;
  rotate_first_switch = true;
  const side_expect none{false};
  const rule_case cases[] = {
      // Only the two cells of the pair change, on both sides.
      {"(spacing 10 (type pin_smd))", 0, {true, -1, 10}, {true, -1, 10}},
      {"(spacing 10 (side back))", 0, none, {true, 10, 10}},
      {"(spacing -1)", 0, {true, -1, -1}, {true, -1, -1}},
      {"(spacing 10 (type pin_pad))", 1, none, none},
      {"(permit_orient 0 90 (side front))", 0, {true, -1, -1, 0x03}, none},
      {"(permit_orient 0 vertical)", 1, none, none},
      {"(permit_orient -1 90)", 1, none, none},
      {"(allow_orient XY0 270X)", 0, {true, -1, -1, 0x84}, {true, -1, -1, 0x84}},
      {"(allow_orient)", 0, {true, -1, -1, 0xff}, {true, -1, -1, 0xff}},
      // A statement after allow_orient is read too.
      {"(allow_orient 90) (permit_side back)", 0, {true, -1, -1, 0x02, 1}, {true, -1, -1, 0x02, 2}},
      {"(permit_side front)", 0, {true, -1, -1, 0, 2}, {true, -1, -1, 0, 1}},
      {"(opposite_side off (type large_small))", 0, {true, -1, -1, 0, 0, 5}, {true, -1, -1, 0, 0, 5}},
      {"(opposite_side maybe)", 1, none, none},
      // A cluster's constraint means nothing to other owners.
      {"(same_row on) (spacing 5 (type smd_smd))", 0, {true}, {true}},
      {"", 1, none, none},
      {"(grow 5)", 1, none, none},
  };
  for (const rule_case& c : cases) {
    SCOPED_TRACE(c.statements);
    plc_free_rule_pair_records(&target);
    EXPECT_EQ(run_after_command_word((std::string("rule ") + c.statements).c_str(), read_into_target), c.result);
    if (c.result != 0) continue;
    for (int side = 0; side < 2; ++side) {
      const side_expect& e = side == 0 ? c.front : c.back;
      const place_rule_typ* r = target.side[side];
      ASSERT_EQ(r != nullptr, e.made) << "side " << side;
      if (!r) continue;
      EXPECT_EQ(cell(r, kPlacePin, kPlacePin), e.pin_pin);
      EXPECT_EQ(cell(r, kPlacePin, kPlaceSmd), e.pin_smd);
      EXPECT_EQ(cell(r, kPlaceSmd, kPlacePin), e.pin_smd);
      EXPECT_EQ(r->orient, e.orient);
      EXPECT_EQ(r->permit_side, e.permit_side);
      EXPECT_EQ(r->opposite, e.opposite);
    }
  }
  plc_free_rule_pair_records(&target);
  rotate_first_switch = saved_rotate_first;
}

}  // namespace

namespace {

// The family listing's pair lines: a board gives each side its line, a
// chip has one side and writes its front rule alone, in columns.
TEST(place_rules, FamilyPairLinesFollowTheSidesOfTheDesign) {
  {
    output_capture quiet;
    set_master_unit("MIL", 1000);
  }
  int result = -1;
  run_command_line("place_rule family_family (family OPAMPS RES) (place_rule (spacing 10 (type pad_pad)))", &result);
  ASSERT_EQ(result, 0);
  const struct {
    bool ic;
    const char* lines;
  } cases[] = {
      {false,
       "OPAMPS   RES  (front):  -1.0000  -1.0000  10.0000\n"
       "OPAMPS   RES   (back):  -1.0000  -1.0000  10.0000\n"},
      {true, "OPAMPS    RES      :  -1.0000  -1.0000  10.0000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ic ? "chip" : "board");
    ic_mode_flag = c.ic;
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    print_family_listing(f, true);
    std::fclose(f);
    const std::string listing(text, size);
    std::free(text);
    const std::string head = "-----------------------------------------------------------\n";
    EXPECT_NE(listing.find("OPAMPS         : \nRES            : \n"), std::string::npos) << listing;
    EXPECT_NE(listing.find(head + c.lines + "\n===="), std::string::npos) << listing;
  }
  ic_mode_flag = false;
  plc_reset_place_rules();
  output_capture quiet;
  reset_units();
}

}  // namespace

namespace {

// A family group names the families its patterns match, and makes a
// family of a plain name that none matches; the statements may stand
// wrapped in (place_rule ...) or follow the group directly.
TEST(place_rules, FamilyGroupsPairTheFamiliesTheyName) {
  {
    output_capture quiet;
    set_master_unit("MIL", 1000);
  }
  struct family_case {
    const char* line;
    int result;
    // Pairs whose pad-pad cell holds 10 mil on both sides afterwards.
    std::vector<std::pair<const char*, const char*>> pairs;
  } const cases[] = {
      {"(family AMP* PASS) (spacing 10 (type pad_pad))", 0, {{"AMP1", "PASS"}, {"amp2", "PASS"}}},
      {"(family PASS AMP1) (place_rule (family_family_spacing 10 (type pad_pad)))", 0, {{"AMP1", "PASS"}}},
      {"(family NEW AMP2) (spacing 10 (type pad_pad))", 0, {{"NEW", "amp2"}}},
      {"(family NONE* PASS) (spacing 10 (type pad_pad))", 1, {}},
      {"(family AMP1) (spacing 10 (type pad_pad))", 1, {}},
      {"(family AMP1 PASS) (permit_side front)", 1, {}},
  };
  for (const family_case& c : cases) {
    SCOPED_TRACE(c.line);
    plc_reset_place_rules();
    plc_family_number("AMP1");
    plc_family_number("amp2");
    int result = -1;
    run_command_line((std::string("place_rule family_family ") + c.line).c_str(), &result);
    EXPECT_EQ(result != 0, c.result != 0);
    int given = 0;
    const int n = static_cast<int>(plc_families().size());
    for (int a = 1; a <= n; ++a)
      for (int b = a; b <= n; ++b)
        if (const place_rule_pair* p = plc_family_pair_rules(a, b); p && p->side[0]) ++given;
    EXPECT_EQ(given, static_cast<int>(c.pairs.size()));
    for (const auto& [a, b] : c.pairs) {
      const place_rule_pair* p = plc_family_pair_rules(plc_family_number(a), plc_family_number(b));
      ASSERT_NE(p, nullptr) << a << " " << b;
      for (const place_rule_typ* r : p->side) {
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(cell(r, kPlacePad, kPlacePad), 10);
        EXPECT_EQ(cell(r, kPlaceBody, kPlaceBody), -1);
      }
    }
  }
  plc_reset_place_rules();
  output_capture quiet;
  reset_units();
}

}  // namespace

namespace {

std::string ic_orients_text(uint8_t bits) {
  char* text = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  print_ic_orients(f, bits);
  std::fclose(f);
  std::string out(text, size);
  std::free(text);
  return out;
}

// A chip's orientation set as the rules report lists it and as the check
// reads a component's turn and mirror against it, in both flip styles.
TEST(place_rules, ChipOrientationSetsAreListedAndMatched) {
  const bool saved_rotate_first = rotate_first_switch;
  const std::string pad(39, ' ');
  const struct {
    bool rotate_first;
    uint8_t bits;
    const char* listed;
  } lists[] = {
      {true, 0x11, "   Allowed Orients(rotate then mirror): 0(180XY) 0X(180Y)"},
      {true, 0xff, "   Allowed Orients(rotate then mirror): all\n"},
      {false, 0x00, "   Allowed Orients(mirror then rotate): all\n"},
      {false, 0xa1, "   Allowed Orients(mirror then rotate): 0(XY180) X90(Y270) X270(Y90)"},
  };
  const int saved_flip_style = place_flip_style;
  for (const auto& c : lists) {
    place_flip_style = c.rotate_first ? FLIP_ROTATE_FIRST : FLIP_MIRROR_FIRST;
    EXPECT_EQ(ic_orients_text(c.bits), c.listed) << int(c.bits);
  }
  place_flip_style = FLIP_ROTATE_FIRST;
  EXPECT_EQ(ic_orients_text(0x3f),
            "   Allowed Orients(rotate then mirror): 0(180XY) 90(270XY) 180(0XY) 270(90XY)\n" + pad +
                " 0X(180Y) 90X(270Y)")
      << "four to a line";
  place_flip_style = saved_flip_style;
  const struct {
    double rotation;
    int mirror;  // 0 none, 1 Y, 2 X, 3 XY
    int rotate_first, mirror_first;
  } codes[] = {
      {0, 0, 1, 1},       {180, 3, 1, 1},     {90, 0, 2, 2},       {270, 3, 2, 2},      {180, 0, 4, 4},
      {0, 3, 4, 4},       {-90, 0, 8, 8},     {90, 3, 8, 8},       {0, 2, 16, 16},      {180, 1, 16, 16},
      {180, 2, 64, 64},   {0, 1, 64, 64},     {90, 2, 32, 128},    {270, 1, 32, 128},   {270, 2, 128, 32},
      {90, 1, 128, 32},   {45, 0, 255, 255},  {360, 0, 1, 1},
  };
  for (const auto& c : codes) {
    SCOPED_TRACE(std::to_string(c.rotation) + " mirror " + std::to_string(c.mirror));
    rotate_first_switch = true;
    EXPECT_EQ(plc_orientation_code(c.rotation, c.mirror), c.rotate_first);
    rotate_first_switch = false;
    EXPECT_EQ(plc_orientation_code(c.rotation, c.mirror), c.mirror_first);
  }
  rotate_first_switch = saved_rotate_first;
}

// Component and image rules are kept by record: a record that goes takes
// its rule along, so a later record at the same address starts with none,
// and a copy taken before gives the rule to the owner's new record.
alignas(8) unsigned char owner_slot[64];
place_typ* const owner_component = reinterpret_cast<place_typ*>(owner_slot);
image_typ* const owner_image = reinterpret_cast<image_typ*>(owner_slot + 32);

int read_component_rule() { return plc_read_component_place_rule(owner_component); }
int read_image_rule() { return plc_read_image_place_rule(owner_image); }

TEST(place_rules, OwnerRulesLeaveWithTheirRecords) {
  plc_reset_place_rules();
  ASSERT_EQ(run_after_command_word("rule (spacing 10 (side back))", read_component_rule), 0);
  ASSERT_EQ(run_after_command_word("rule (spacing 20)", read_image_rule), 0);
  plc_set_image_families(owner_image, {"caps"});
  const place_rule_copy kept = plc_copy_component_rules(owner_component);
  EXPECT_FALSE(kept.given[0]);
  ASSERT_TRUE(kept.given[1]);

  plc_forget_component_rules(owner_component);
  EXPECT_EQ(plc_component_rules(owner_component), nullptr);
  ASSERT_NE(plc_image_rules(owner_image), nullptr) << "another owner's rule stays";
  plc_forget_image_rules(owner_image);
  EXPECT_EQ(plc_image_rules(owner_image), nullptr);
  EXPECT_TRUE(plc_image_families(owner_image).empty());

  plc_set_component_rules(owner_component, kept);
  const place_rule_pair* back = plc_component_rules(owner_component);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->side[0], nullptr);
  ASSERT_NE(back->side[1], nullptr);
  EXPECT_EQ(cell(back->side[1], kPlacePin, kPlacePin), 10);
  // An empty copy leaves the owner without a rule, not with an empty one.
  plc_set_component_rules(owner_component, place_rule_copy{});
  EXPECT_EQ(plc_component_rules(owner_component), nullptr);
  plc_reset_place_rules();
}

}  // namespace

namespace {

place_rule_pair written_back;

int read_into_written_back() { return plc_read_place_rule(&written_back); }

bool same_record(const place_rule_typ* a, const place_rule_typ* b) {
  if (!a || !b) return a == b;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (a->spacing[i][j] != b->spacing[i][j]) return false;
  return a->orient == b->orient && a->permit_side == b->permit_side && a->opposite == b->opposite;
}

// A rule written as statements reads back into the records it came from,
// in another unit too and whichever way rotate_first names the mirrored
// quarter turns.
TEST(place_rules, StatementsWrittenFromARuleReadBackIntoIt) {
  const bool saved_rotate_first = rotate_first_switch;
  struct written_case {
    const char* statements;
    bool rotate_first;
    const char* unit;
  };
  const written_case cases[] = {
      {"(spacing 10)", true, "mil"},
      {"(spacing 10) (spacing 4 (type smd_area) (side back))", true, "mil"},
      {"(spacing 10 (type pin_smd)) (spacing 3 (type area_area) (side front))", true, "inch"},
      {"(spacing 7.5 (side back))", true, "um"},
      {"(allow_orient 0 90X 180X)", true, "mil"},
      {"(allow_orient 0 90X 180X)", false, "mil"},
      {"(allow_orient)", true, "mil"},
      {"(permit_orient 0 180 (side front)) (permit_orient vertical (side back))", true, "mil"},
      {"(permit_side back)", true, "mil"},
      {"(permit_side both)", true, "mil"},
      {"(opposite_side off (type large_small small_small))", true, "mil"},
  };
  for (const written_case& c : cases) {
    SCOPED_TRACE(std::string(c.statements) + " in " + c.unit);
    rotate_first_switch = c.rotate_first;
    plc_free_rule_pair_records(&target);
    plc_free_rule_pair_records(&written_back);
    ASSERT_EQ(run_after_command_word((std::string("rule ") + c.statements).c_str(), read_into_target), 0);
    const std::string text = plc_place_rule_statements(target, c.unit);
    SCOPED_TRACE(text);
    push_unit(c.unit);
    const int result = run_after_command_word(("rule " + text).c_str(), read_into_written_back);
    pop_unit();
    ASSERT_EQ(result, 0);
    for (int side = 0; side < 2; ++side)
      EXPECT_TRUE(same_record(target.side[side], written_back.side[side])) << "side " << side;
  }
  // Nothing given, nothing written.
  plc_free_rule_pair_records(&target);
  EXPECT_EQ(plc_place_rule_statements(target, "mil"), "");
  plc_free_rule_pair_records(&written_back);
  rotate_first_switch = saved_rotate_first;
}

}  // namespace
