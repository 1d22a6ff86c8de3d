// Jogs of a differential pair: taken out of both members together, or left
// in both; the bend removal of one wire leaves a pair member alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "route/push/pair_jogs.h"
#include "route/push/unbend.h"
#include "database/rule_record.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_stack.h"

namespace {

// A pair P/N (or two plain nets) leaving two pads 32 mil apart north, with a
// jog east and north before a north-east run and north again into two pads.
// Each member's straight and slanted runs meet at the hand-computed corner:
// P's run x - y = 177 at x = 984 gives (984, 807), N's x - y = 223 at
// x = 1016 gives (1016, 793); their middle (1000, 800) is where the centre
// line's runs meet.
std::string board(bool paired) {
  return std::string(R"((pcb case.dsn
  (resolution mil 1)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 3000 2000))
    (via via20)
    (rule (width 8) (clearance 8))
  )
  (placement
    (component CONN (place J1 1000 200 front 0))
    (component CHIP (place U1 1400 1500 front 0))
  )
  (library
    (image CONN (pin pad 1 -16 0) (pin pad 2 16 0))
    (image CHIP (pin pad 1 -16 0) (pin pad 2 16 0))
    (padstack pad (shape (rect TOP -6 -6 6 6)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
    (net P (pins J1-1 U1-1)) (net N (pins J1-2 U1-2))
)") + (paired ? "    (pair (nets P N))\n    (class PAIRS P N (rule (edge_primary_gap 24)))\n" : "") +
         R"(  )
  (wiring
    (wire (path TOP 8 984 200 984 816 1044 816 1044 867 1384 1207 1384 1500) (net P))
    (wire (path TOP 8 1016 200 1016 784 1076 784 1076 853 1416 1193 1416 1500) (net N))
  )
))";
}

constexpr const char* kPBefore =
    "984,200>984,816 984,816>1044,816 1044,816>1044,867 1044,867>1384,1207 1384,1207>1384,1500";
constexpr const char* kNBefore =
    "1016,200>1016,784 1016,784>1076,784 1076,784>1076,853 1076,853>1416,1193 1416,1193>1416,1500";
constexpr const char* kPAfter = "984,200>984,807 984,807>1384,1207 1384,1207>1384,1500";
constexpr const char* kNAfter = "1016,200>1016,793 1016,793>1416,1193 1416,1193>1416,1500";

class pair_jogs_test : public testing::Test {
 protected:
  void load(bool paired) {
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(board(paired), "kv_pair_jogs_", "MIL"));
    zone_whole_design(true);
    init_undo_record_types();
    clear_undo_history();
  }
  void TearDown() override {
    clear_undo_history();
    fresh.reset();
    reset_units();
    design_default_rule() = rule_typ();
  }
  // The net's routed wire.
  static wire_typ* wire_of(const char* net) {
    for (wire_typ* w = find_net(net)->first_wire; w; w = w->next_in_net)
      if (w->shape) return w;
    return nullptr;
  }
  static std::string shapes_of(const wire_typ* w) {
    std::string out;
    for (const shape_typ* s = w->shape; s; s = s->next)
      out += (out.empty() ? "" : " ") + std::to_string(s->xpt) + "," + std::to_string(s->ypt) + ">" +
             std::to_string(s->xsize) + "," + std::to_string(s->ysize);
    return out;
  }
  static int conflicts() {
    output_capture quiet;
    check_all_conflicts(-1);
    return conflict_cross_total + conflict_clear_total;
  }
  std::unique_ptr<design_builder> fresh;
};

TEST_F(pair_jogs_test, both_members_lose_the_jog_or_neither_does) {
  struct row {
    const char* what;
    bool paired;
    bool fix_n;           // N's middle segments fixed
    int removed;
    const char* p_after;
    const char* n_after;
  };
  const row rows[] = {
      {"pair", true, false, 2, kPAfter, kNAfter},
      // Found from either member.
      {"pair from its other member", true, false, 2, kPAfter, kNAfter},
      {"partner's jog fixed", true, true, 0, kPBefore, kNBefore},
      {"no pair", false, false, 0, kPBefore, kNBefore},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load(r.paired);
    wire_typ* p = wire_of("P");
    wire_typ* n = wire_of("N");
    ASSERT_TRUE(p && n);
    if (r.fix_n) n->shape->next->next->setFixed(true);
    const bool from_n = std::string(r.what) == "pair from its other member";
    EXPECT_EQ(remove_pair_diagonal_jogs(from_n ? n : p), r.removed);
    EXPECT_EQ(shapes_of(p), r.p_after);
    EXPECT_EQ(shapes_of(n), r.n_after);
    EXPECT_EQ(conflicts(), 0);
  }
}

// Alone, a member's jog would go and leave its partner stepping beside it;
// a wire of no pair loses the same jog.
TEST_F(pair_jogs_test, bend_removal_of_one_wire_leaves_a_pair_member_alone) {
  for (const bool paired : {true, false}) {
    SCOPED_TRACE(paired ? "pair" : "no pair");
    load(paired);
    wire_typ* p = wire_of("P");
    EXPECT_EQ(unbend_wire(p, true, false), paired ? 0 : 2);
    EXPECT_EQ(shapes_of(p), paired ? kPBefore : kPAfter);
    EXPECT_EQ(dp_segment_has_partner(p->shape->next), paired);
  }
}

// The centre line beside a segment is the mean of its ends and its partner
// segment's, matched end to end whichever way round the partner runs.
TEST_F(pair_jogs_test, centre_line_lies_midway_whichever_way_the_partner_runs) {
  load(true);
  wire_typ* p = wire_of("P");
  wire_typ* n = wire_of("N");
  shape_typ* d = p->shape->next->next->next;
  shape_typ* nd = partner_segment_alongside(d, n);
  ASSERT_NE(nd, nullptr);
  EXPECT_EQ(nd, n->shape->next->next->next);
  for (const bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "partner turned round" : "same way");
    if (inverted) irtu_WireInvert(n);
    const shape_typ* beside = partner_segment_alongside(d, n);
    ASSERT_NE(beside, nullptr);
    const pair_centre_points c = pair_centre_of(d, beside);
    EXPECT_EQ(c.x1, 1060);
    EXPECT_EQ(c.y1, 860);
    EXPECT_EQ(c.x2, 1400);
    EXPECT_EQ(c.y2, 1200);
  }
  // The jog's short east run has N's beside it, 32 mil lower, not N's
  // north runs; without a partner nothing is beside it.
  irtu_WireInvert(n);
  EXPECT_EQ(partner_segment_alongside(p->shape->next, n), n->shape->next);
  EXPECT_EQ(partner_segment_alongside(p->shape->next, nullptr), nullptr);
}

}  // namespace
