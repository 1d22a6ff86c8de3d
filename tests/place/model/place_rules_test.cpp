// The place rule statements as a command line gives them: what each writes
// into the front and back records of a rule pair, and the forms refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/rotate.h"
#include "database/units.h"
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
