// The place rule statements as a command line gives them: what each writes
// into the front and back records of a rule pair, and the forms refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "database/rotate.h"
#include "place/model/place_rules.h"
#include "runtime/units.h"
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
