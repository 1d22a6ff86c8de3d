// Bond wires between a die's pins and its bond pads: the crossing test of
// two bonds, the cutting of the free strips where pads may go, the choice of
// a pad when two pins want the same one, and the re-bonding of crossing
// bonds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/routing/bond_pass.h"
#include "database/routing/bond_wires.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

TEST(BondSegments, CrossOnlyWhereTheyMeetOffACommonLine) {
  struct segment_case {
    const char* what;
    int32_t a[4], b[4];
    bool cross;
  };
  const segment_case cases[] = {
      {"an X", {0, 0, 10, 10}, {0, 10, 10, 0}, true},
      {"a T: one ends on the other", {0, 0, 10, 0}, {5, 0, 5, 10}, true},
      {"apart and parallel", {0, 0, 10, 0}, {0, 5, 10, 5}, false},
      {"one would meet the other only if longer", {0, 0, 10, 0}, {20, -5, 20, 5}, false},
      {"overlapping on one vertical line", {0, 0, 0, 60}, {0, 30, 0, 90}, false},
      {"overlapping on one horizontal line", {0, 7, 60, 7}, {30, 7, 90, 7}, false},
      {"overlapping on one slanted line", {0, 0, 20, 20}, {10, 10, 30, 30}, true},
  };
  for (const segment_case& c : cases)
    EXPECT_EQ(bond_segments_cross(c.a[0], c.a[1], c.a[2], c.a[3], c.b[0], c.b[1], c.b[2], c.b[3]), c.cross)
        << c.what;
}

std::vector<std::vector<int32_t>> boxes(const std::vector<bond_piece>& pieces) {
  std::vector<std::vector<int32_t>> out;
  for (const bond_piece& p : pieces) out.push_back({p.xlo, p.ylo, p.xhi, p.yhi});
  return out;
}

TEST(BondPieces, AnObstacleIsCutOutAndOnlyTheRestRemains) {
  using rows = std::vector<std::vector<int32_t>>;
  struct cut_case {
    const char* what;
    bond_piece box;
    bool across_first;
    rows left;
  };
  const bond_piece strip{0, 0, 100, 50};
  const cut_case cases[] = {
      {"a hole, below and above first", {40, 10, 60, 20}, true,
       rows{{0, 0, 100, 9}, {0, 21, 100, 50}, {0, 10, 39, 20}, {61, 10, 100, 20}}},
      {"a hole, left and right first", {40, 10, 60, 20}, false,
       rows{{0, 0, 39, 50}, {61, 0, 100, 50}, {40, 0, 60, 9}, {40, 21, 60, 50}}},
      {"a bite from the edge", {90, -10, 120, 60}, true, rows{{0, 0, 89, 50}}},
      {"touching the edge only", {100, 0, 110, 50}, false, rows{{0, 0, 99, 50}}},
      {"beside the strip", {101, 0, 110, 50}, false, rows{{0, 0, 100, 50}}},
      {"over all of it", {-1, -1, 101, 51}, true, rows{}},
  };
  for (const cut_case& c : cases) {
    std::vector<bond_piece> pieces{strip};
    cut_bond_pieces(pieces, c.box, c.across_first);
    EXPECT_EQ(boxes(pieces), c.left) << c.what;
  }
}

// A die U1 with SMD pins 1 and 2 on nets A and B, whose other ends are the
// pins of J1 far below.
struct bond_board : ::testing::Test {
  design_builder b{2};
  padstack_typ* pin_pad = b.smd_pad("pin", 5);
  padstack_typ* bond_pad = b.smd_pad("bond", 4);
  place_typ* die = nullptr;
  term_typ* pin1 = nullptr;
  term_typ* pin2 = nullptr;
  net_typ* a = b.net("A");
  net_typ* n_b = b.net("B");

  bond_board() {
    design_builder::zone_test_board();
    for (padstack_typ* p : {pin_pad, bond_pad}) p->zlo = p->zhi = 1;
    image_typ* two = b.image("TWO");
    b.image_pin(two, "1", 0, 0, pin_pad);
    b.image_pin(two, "2", 30, 0, pin_pad);
    die = b.component("U1", two, 1000, 1000);
    place_typ* j1 = b.component("J1", two, 1000, 100);
    pin1 = b.connect(a, die, "1");
    pin2 = b.connect(n_b, die, "2");
    b.connection(a, pin1, b.connect(a, j1, "1"));
    b.connection(n_b, pin2, b.connect(n_b, j1, "2"));
  }
  term_typ* pad(int32_t x, int32_t y) { return new_bond_pad(die, bond_pad, x, y, 0.0); }
  static term_typ* bonded_to(const term_typ* pin) {
    for (wire_typ* w = pin->net()->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && bond_wire_pin(w) == pin) return bond_wire_pad(w);
    return nullptr;
  }
};

TEST_F(bond_board, TheNearerPinTakesAContestedPadAndTheOtherChoosesAgain) {
  // Both pins are nearest to p; pin 1 is nearer to it than pin 2.
  term_typ* p = pad(1010, 1050);
  term_typ* q = pad(1100, 1050);
  bond_pass_counts counts;
  {
    output_capture quiet;
    counts = wire_bond_pass({});
  }
  EXPECT_EQ(counts.attempts, 2);
  EXPECT_EQ(counts.bonds, 2);
  EXPECT_EQ(bonded_to(pin1), p);
  EXPECT_EQ(bonded_to(pin2), q);
  // The connections to J1 now start at the pads, which carry the pins' names.
  for (term_typ* t : {p, q}) {
    ASSERT_NE(t->net(), nullptr);
    EXPECT_EQ(t->node(), SMD);
    bool ends_here = false;
    for (wire_typ* w = t->net()->first_wire; w; w = w->next_in_net)
      ends_here = ends_here || (w->isUnrouted() && (w->termFrom() == t || w->termTo() == t));
    EXPECT_TRUE(ends_here) << t->name();
  }
  EXPECT_EQ(std::string(p->name()), "1");
  // A second pass finds nothing left to bond.
  output_capture quiet;
  EXPECT_EQ(wire_bond_pass({}).attempts, 0);
}

// A free pad that meets other copper when the pass starts is left out as
// metal: pin 2 takes the other pad, and pin 1, nearest to the left-out one,
// finds none.
TEST_F(bond_board, APadInConflictIsLeftOutAsMetal) {
  term_typ* p = pad(1010, 1050);
  term_typ* q = pad(1100, 1050);
  bond_request request;
  request.pad_in_conflict = [&](term_typ* t) { return t == p; };
  bond_pass_counts counts;
  {
    output_capture quiet;
    counts = wire_bond_pass(request);
  }
  EXPECT_EQ(counts.attempts, 2);
  EXPECT_EQ(counts.bonds, 1);
  EXPECT_EQ(p->node(), METAL);
  EXPECT_EQ(p->net(), nullptr);
  EXPECT_EQ(bonded_to(pin1), nullptr);
  EXPECT_EQ(bonded_to(pin2), q);
}

TEST_F(bond_board, ATallPinWeighsSidewaysDistanceDouble) {
  // For a square pin the pads are equally near; a tall pin (its pad is
  // taller than wide) prefers the one straight above it.
  term_typ* beside = pad(1040, 1000);
  term_typ* above = pad(1000, 1040);
  EXPECT_EQ(choose_bond_pad(pin1, {beside, above}, {}), beside);
  pin1->shape->ylo -= 10, pin1->shape->yhi += 10;
  EXPECT_EQ(choose_bond_pad(pin1, {beside, above}, {}), above);
  pin1->shape->ylo += 10, pin1->shape->yhi -= 10;
}

TEST_F(bond_board, CrossingBondsAreMadeAgainCrosswise) {
  term_typ* left = pad(1000, 1060);
  term_typ* right = pad(1030, 1060);
  std::vector<wire_typ*> bonds{make_bond_wire(pin1, right, true), make_bond_wire(pin2, left, true)};
  ASSERT_NE(bonds[0], nullptr);
  ASSERT_NE(bonds[1], nullptr);
  EXPECT_EQ(untangle_bond_wires(bonds), 1);
  EXPECT_EQ(bonded_to(pin1), left);
  EXPECT_EQ(bonded_to(pin2), right);
  EXPECT_EQ(untangle_bond_wires(bonds), 0);
}

TEST_F(bond_board, BondsOnOneVerticalLineAreLeftAsTheyAre) {
  // Pin 2 moved under pin 1: both bonds run up the same line and overlap.
  pin2->x = 1000, pin2->y = 1030;
  term_typ* low = pad(1000, 1060);
  term_typ* high = pad(1000, 1090);
  std::vector<wire_typ*> bonds{make_bond_wire(pin1, low, true), make_bond_wire(pin2, high, true)};
  EXPECT_EQ(untangle_bond_wires(bonds), 0);
  EXPECT_EQ(bonded_to(pin1), low);
  EXPECT_EQ(bonded_to(pin2), high);
}

TEST_F(bond_board, DeletingTheBondsGivesTheConnectionsBackToThePins) {
  term_typ* p = pad(1010, 1050);
  ASSERT_NE(make_bond_wire(pin1, p, true), nullptr);
  EXPECT_EQ(delete_all_wirebonds(), 1);
  EXPECT_TRUE(die->bond_pads.empty());
  EXPECT_EQ(bonded_to(pin1), nullptr);
  bool at_pin = false;
  for (wire_typ* w = a->first_wire; w; w = w->next_in_net)
    at_pin = at_pin || (w->state() != WIRE_DELETED && (w->termFrom() == pin1 || w->termTo() == pin1));
  EXPECT_TRUE(at_pin);
}

}  // namespace
