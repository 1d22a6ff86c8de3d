// When a pair trial of the interchange is kept: by the pair's cost, or by
// the length-rule excess it takes away; which turns an exchanged pair
// takes, and the placement check of the pair at its trial positions.
#include <gtest/gtest.h>

#include <vector>

#include "database/component.h"
#include "database/placement/place_data.h"
#include "engine_fixture.h"
#include "place/engine/engine_services.h"
#include "place/engine/interchange.h"
#include "place/engine/place_engine_state.h"
#include "place/model/place_checks.h"
#include "support/command_line.h"

namespace {

TEST(SwapAcceptance, ASwapIsKeptWhenItIsCheaperOrTakesExcessAway) {
  struct row {
    const char* what;
    int ea, ea_after, eb, eb_after;
    double cost, cost_after;
    bool kept;
  };
  const row rows[] = {
      {"cheaper by more than 0.01", 0, 0, 0, 0, 10.0, 9.98, true},
      {"cheaper by less than 0.01", 0, 0, 0, 0, 10.0, 9.995, false},
      {"dearer", 0, 0, 0, 0, 10.0, 12.0, false},
      {"A loses 6 of excess, B has none after, though dearer", 8, 2, 0, 0, 10.0, 12.0, true},
      {"A loses excess but B gains some", 8, 2, 0, 1, 10.0, 12.0, false},
      {"A loses some excess, B keeps its own", 5, 4, 3, 3, 10.0, 12.0, true},
      {"B loses 6 of excess, A has none after", 0, 0, 7, 1, 10.0, 12.0, true},
      {"B loses only 3 of excess and is left with some", 0, 0, 4, 1, 10.0, 12.0, false},
      {"cheaper, but B gains excess", 0, 0, 0, 2, 10.0, 5.0, false},
      {"cheaper, and both keep their excess", 3, 3, 2, 2, 10.0, 5.0, true},
  };
  for (const row& r : rows)
    EXPECT_EQ(plc_swap_accepted(r.ea, r.ea_after, r.eb, r.eb_after, r.cost, r.cost_after), r.kept) << r.what;
}

// The small board with the engine's set-up made, so that every image has
// its size in cells (U1 and U2 one chip image, wider than high).
struct Exchange : ::testing::Test {
  engine_board_fixture board;
  place_typ* u1 = find_component("U1");
  place_typ* u2 = find_component("U2");
  place_typ* r1 = find_component("R1");
  void SetUp() override { set_up_engine_over_the_board(); }
  void turn(place_typ* c, int rotation) { plc_set_comp_location(c, c->x, c->y, rotation, c->side); }
};

TEST_F(Exchange, FootprintsStandingAcrossEachOtherTradeTurns) {
  struct row {
    const char* what;
    place_typ* Exchange::*a;
    int a_rotation;
    place_typ* Exchange::*b;
    int b_rotation;
    const char* rule;  // a place rule given first, or none
    int keeps_turns;
  };
  const row rows[] = {
      {"one image, both along", &Exchange::u1, 0, &Exchange::u2, 180, nullptr, 1},
      {"one image, one across", &Exchange::u1, 0, &Exchange::u2, 90, nullptr, 0},
      {"one image, both across", &Exchange::u1, 270, &Exchange::u2, 90, nullptr, 1},
      {"images of other sizes", &Exchange::u1, 0, &Exchange::r1, 90, nullptr, 1},
      // The rules stay for the rows after them.
      {"across, U2 may stand at 0 too", &Exchange::u1, 0, &Exchange::u2, 90,
       "place_rule component U2 (permit_orient 0 90)", 0},
      {"across, but U1 may not stand at 90", &Exchange::u1, 0, &Exchange::u2, 90,
       "place_rule component U1 (permit_orient 0 180)", 1},
  };
  for (const row& r : rows) {
    int result = 0;
    if (r.rule) {
      // A component's own rule gives it an image of its own, which the
      // engine sizes at its next set-up.
      run_command_line(r.rule, &result);
      ASSERT_EQ(result, 0) << r.rule;
      set_up_engine_over_the_board();
    }
    turn(this->*r.a, r.a_rotation);
    turn(this->*r.b, r.b_rotation);
    EXPECT_EQ(plc_rotation_exchange_rule(this->*r.b, this->*r.a), r.keeps_turns) << r.what << ", the other way";
  }
}

// Each of the pair is checked with the other already where it is going: a
// pair that would stand on each other fails though each alone is clear.
TEST_F(Exchange, APairIsCheckedWithBothAtTheirTrialPositions) {
  using namespace plc_violation_bits;
  const int32_t ux = u1->x, uy = u1->y, rx = r1->x, ry = r1->y;
  EXPECT_EQ(plc_check_pair_position(u1, rx + 2000, ry + 2000, 0, 0, r1, ux, uy, 0, 0), 0) << "changing places";
  EXPECT_EQ(plc_check_pair_position(u1, 10000, 4000, 0, 0, r1, 10000, 4000, 0, 0) & kOverlap, kOverlap)
      << "both to one spot";
  EXPECT_EQ(plc_check_pair_position(u1, 10000, 4000, 0, 0, r1, 10000, 4000, 0, 1), 0)
      << "R1 under U1 on the back";
  int result = 0;
  run_command_line("lock components R1", &result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(plc_check_pair_position(u1, ux, uy, 0, 0, r1, rx, ry, 0, 0), 1) << "R1 keeps its exact position";
  EXPECT_EQ(plc_check_pair_position(u1, ux, uy, 0, 0, nullptr, rx, ry, 0, 0), 1) << "no partner";
}

// Which kinds a run's kind set lets into its rounds: the large round takes
// every kind; the small round a discrete, capacitor or resistor by its own
// bit, a part of none of these kinds (or without a type record) by 0x100.
TEST_F(Exchange, TheSmallRoundTakesOnlyTheKindsAskedFor) {
  struct row {
    const char* what;
    int small_pass;
    int types;
    elec_type_word kind;  // 0xffff: no type record
    bool admitted;
  };
  constexpr elec_type_word kNone = 0xffff;
  const row rows[] = {
      {"large round, resistor, only capacitors asked", 0, 0x2, elec_type::kResistor, true},
      {"capacitors asked: a capacitor", 1, 0x102, elec_type::kCapacitor, true},
      {"capacitors asked: a resistor", 1, 0x102, elec_type::kResistor, false},
      {"capacitors asked: a discrete", 1, 0x102, elec_type::kDiscrete, false},
      {"resistors asked: a resistor", 1, 0x1100, elec_type::kResistor, true},
      {"discretes and capacitors: a discrete", 1, 0x103, elec_type::kDiscrete, true},
      {"discretes and capacitors: a resistor", 1, 0x103, elec_type::kResistor, false},
      {"small kind, 0x100 set", 1, 0x102, elec_type::kSmall, true},
      {"small kind, 0x100 clear", 1, 0x2, elec_type::kSmall, false},
      {"no type record, 0x100 set", 1, 0x100, kNone, true},
      {"no type record, 0x100 clear", 1, 0x1, kNone, false},
      {"a capacitor also typed resistor, resistors asked", 1, 0x1000,
       static_cast<elec_type_word>(elec_type::kCapacitor | elec_type::kResistor), true},
  };
  plc_engine_state& e = plc_engine;
  const int small_pass = e.small_pass, types = e.interchange_types;
  place_elec_typ record;
  place_elec_typ* own = r1->electrical;
  for (const row& r : rows) {
    record.type = r.kind == kNone ? 0 : r.kind;
    r1->electrical = r.kind == kNone ? nullptr : &record;
    e.small_pass = r.small_pass;
    e.interchange_types = r.types;
    EXPECT_EQ(plc_kind_in_interchange(r1), r.admitted) << r.what;
  }
  r1->electrical = own;
  e.small_pass = small_pass;
  e.interchange_types = types;
}

// The sides a component may take, as the exchange across sides asks: the
// place rules first, then the rooms that confine it.
TEST(SidesPermitted, TheRulesDecideThenTheRoomsThatConfineThePart) {
  struct row {
    const char* what;
    std::vector<const char*> lines;
    int sides, front, back;
  };
  const row rows[] = {
      {"no rule, no room", {}, 2, 1, 1},
      {"its own rule, front", {"place_rule component U1 (permit_side front)"}, 0, 1, 0},
      {"its image's rule, back", {"place_rule image CHIP (permit_side back)"}, 1, 0, 1},
      {"its own rule taken back", {"place_rule component U1 (permit_side back)", "place_rule component U1 (permit_side -1)"},
       2, 1, 1},
      {"a hard room on the back", {"define (room HB (rect BOTTOM 100 100 1000 1000) (include U1 (type hard)))"}, 1, 0, 1},
      {"a soft room on the front", {"define (room SF (rect TOP 100 100 1000 1000) (include U1))"}, 0, 1, 0},
      {"a room on both sides", {"define (room SB (rect signal 100 100 1000 1000) (include U1))"}, 2, 1, 1},
      {"rooms on the front and on the back",
       {"define (room SF (rect TOP 100 100 1000 1000) (include U1))",
        "define (room HB (rect BOTTOM 100 100 1000 1000) (include U1 (type hard)))"},
       2, 1, 1},
      {"a room of its cluster on the back",
       {"define (cluster PAIR (comp U1 R1))", "define (room CB (rect BOTTOM 100 100 1000 1000) (include PAIR))"}, 1, 0,
       1},
      {"a room that only keeps it out", {"define (room OUT (rect BOTTOM 100 100 1000 1000) (exclude U1 (type hard)))"},
       2, 1, 1},
      {"a room on the back, but the rules say front",
       {"place_rule component U1 (permit_side front)",
        "define (room HB (rect BOTTOM 100 100 1000 1000) (include U1 (type hard)))"},
       0, 1, 0},
  };
  for (const row& r : rows) {
    engine_board_fixture board;
    for (const char* line : r.lines) {
      int result = 0;
      run_command_line(line, &result);
      ASSERT_EQ(result, 0) << r.what << ": " << line;
    }
    int front = -1, back = -1;
    EXPECT_EQ(plc_permitted_sides(find_component("U1"), &front, &back), r.sides) << r.what;
    EXPECT_EQ(front, r.front) << r.what;
    EXPECT_EQ(back, r.back) << r.what;
    int blocked = -1;
    plc_side_blocked(find_component("U1"), 1 - r.sides, &blocked);
    if (r.sides != 2) EXPECT_EQ(blocked, 1) << r.what << ": the side it may not take";
  }
}

}  // namespace
