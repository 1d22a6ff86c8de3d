#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "checks/brute_force_checker.h"
#include "checks/check_fixture.h"
#include "checks/check_state.h"
#include "checks/check_types.h"
#include "checks/checks.h"
#include "checks/conflict_check.h"
#include "checks/conflict_markers.h"
#include "checks/penalty_query.h"
#include "database/net.h"
#include "database/shapes/shape_chains.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/router_state.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

std::string total_line(const std::string& err) {
  const size_t at = err.find("Total Conflicts:");
  if (at == std::string::npos) return "";
  return err.substr(at, err.find('\n', at) - at);
}

// Two horizontal wires of width 50 under a clearance of 100: the second
// where the case puts it.
struct pair_case {
  const char* name;
  int32_t dy;         // centre line distance (edges dy - 50 apart)
  int layer;          // of the second wire
  bool same_net;
  bool vertical;      // the second wire runs up from dy above the first's centre line
  bool conflict;
  const char* total;  // the whole check's totals line
};

}  // namespace

TEST(ConflictCheck, TwoWiresAgainstTheClearance) {
  const pair_case cases[] = {
      {"clearance less one", 149, 1, false, false, true,
       "Total Conflicts: 1 (Cross: 0, Clear: 1, Xtalk: 0, Length: 0, Polygon Clear: 0 )"},
      {"exactly at clearance", 150, 1, false, false, false,
       "Total Conflicts: 0 (Cross: 0, Clear: 0, Xtalk: 0, Length: 0, Polygon Clear: 0 )"},
      {"clearance plus one", 151, 1, false, false, false,
       "Total Conflicts: 0 (Cross: 0, Clear: 0, Xtalk: 0, Length: 0, Polygon Clear: 0 )"},
      // Round-ended wires whose centre lines meet cross; copper that only
      // overlaps is a clearance conflict.
      {"crossing", -5000, 1, false, true, true,
       "Total Conflicts: 1 (Cross: 1, Clear: 0, Xtalk: 0, Length: 0, Polygon Clear: 0 )"},
      {"ending on the centre line", 0, 1, false, true, true,
       "Total Conflicts: 1 (Cross: 1, Clear: 0, Xtalk: 0, Length: 0, Polygon Clear: 0 )"},
      {"ending in the copper short of the centre line", 10, 1, false, true, true,
       "Total Conflicts: 1 (Cross: 0, Clear: 1, Xtalk: 0, Length: 0, Polygon Clear: 0 )"},
      {"overlapping side by side", 20, 1, false, false, true,
       "Total Conflicts: 1 (Cross: 0, Clear: 1, Xtalk: 0, Length: 0, Polygon Clear: 0 )"},
      {"on different layers", 0, 2, false, false, false,
       "Total Conflicts: 0 (Cross: 0, Clear: 0, Xtalk: 0, Length: 0, Polygon Clear: 0 )"},
      {"same net overlapping", 20, 1, true, false, false,
       "Total Conflicts: 0 (Cross: 0, Clear: 0, Xtalk: 0, Length: 0, Polygon Clear: 0 )"},
  };
  for (const pair_case& c : cases) {
    SCOPED_TRACE(c.name);
    check_board board;
    net_typ* a = board.net("A");
    net_typ* b = c.same_net ? a : board.net("B");
    wire_typ* first = board.wire(a, 1, 50, {{10000, 10000}, {20000, 10000}});
    wire_typ* second = c.vertical ? board.wire(b, c.layer, 50, {{15000, 10000 + c.dy}, {15000, 15000}})
                                   : board.wire(b, c.layer, 50, {{10000, 10000 + c.dy}, {20000, 10000 + c.dy}});
    set_check_mode(false, 0, true, false);
    EXPECT_EQ(wires_conflict(first->shape, second->shape, 1, 1), c.conflict);
    output_capture capture;
    check_all_conflicts(0);
    EXPECT_EQ(total_line(capture.out()), c.total);
    EXPECT_EQ(count_conflict_markers(), c.conflict ? 1 : 0);
    if (c.conflict) {
      EXPECT_EQ(first_conflict_marker()->shape.diameter, 100);
      EXPECT_EQ(first->shape->check_marks >> 4, 1);
    }
  }
}

// The searches the passes make of one shape meet the designer's fixed wire
// or via, though its shapes carry the mark that the router also puts on the
// wiring it hides while it rips up: a wire laid across fixed wiring is in
// conflict, and a pass that asks takes it up.  A hidden wire is off the
// board for the attempt.
TEST(ConflictCheck, TheSearchesOfOneShapeMeetTheDesignersFixedWiring) {
  struct row {
    const char* what;
    bool via;        // a via on the wire's line, else a wire across it
    bool protect;    // the design fixed it; else the router hides it
    bool conflict;
  } rows[] = {
      {"a fixed wire across", false, true, true},
      {"a fixed via on the line", true, true, true},
      {"a hidden wire across", false, false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    check_board board;
    wire_typ* laid = board.wire(board.net("A"), 1, 50, {{10000, 10000}, {20000, 10000}});
    net_typ* b = board.net("B");
    shape_typ* marked = nullptr;
    if (r.via) {
      term_typ* v = board.via(b, 15000, 10000, 150);
      if (r.protect) v->setFixedFlag(true);
      marked = v->shape;
    } else {
      wire_typ* w = board.wire(b, 1, 50, {{15000, 5000}, {15000, 15000}});
      w->setProtectedMark(r.protect);
      marked = w->shape;
    }
    for (shape_typ* s = marked; s; s = s->next) s->setFixed(true);
    EXPECT_EQ(shape_has_conflict(laid->shape, 0), r.conflict);
    EXPECT_EQ(object_has_conflict(laid->shape), r.conflict);
  }
}

TEST(ConflictCheck, RandomBoardAgreesWithBruteForce) {
  std::mt19937 rng(7);
  check_board board(3, 120, 200000);
  std::vector<net_typ*> nets;
  for (int i = 0; i < 12; ++i) nets.push_back(board.net(("N" + std::to_string(i)).c_str()));
  std::uniform_int_distribution<int32_t> coord(20000, 60000), len(500, 8000), width(20, 200);
  std::uniform_int_distribution<int> pick_net(0, 11), pick_layer(1, 3), pick_dir(0, 3);
  for (int i = 0; i < 300; ++i) {
    const int32_t x = coord(rng), y = coord(rng), l = len(rng);
    int32_t x2 = x, y2 = y;
    switch (pick_dir(rng)) {
      case 0: x2 += l; break;
      case 1: y2 += l; break;
      case 2: x2 += l, y2 += l; break;  // 45 degrees
      default: x2 += l, y2 += l / 3; break;  // any angle
    }
    board.wire(nets[pick_net(rng)], pick_layer(rng), width(rng), {{x, y}, {x2, y2}});
  }
  for (int i = 0; i < 40; ++i) board.via(nets[pick_net(rng)], coord(rng), coord(rng), 150);
  output_capture capture;
  check_all_conflicts(0);
  const std::set<found_conflict> ours = checker_conflicts();
  const std::set<found_conflict> theirs = brute_force_conflicts(design_copper_shapes());
  EXPECT_FALSE(theirs.empty());
  for (const found_conflict& c : theirs)
    EXPECT_TRUE(ours.count(c)) << "missed: " << describe_conflict(c);
  for (const found_conflict& c : ours)
    EXPECT_TRUE(theirs.count(c)) << "extra: " << describe_conflict(c);
}

TEST(ConflictCheck, CheckKindsSilenceAndCounts) {
  check_board board;
  net_typ* a = board.net("A");
  wire_typ* victim = board.wire(a, 1, 50, {{10000, 10000}, {20000, 10000}});
  for (int i = 0; i < 3; ++i) board.wire(board.net(("B" + std::to_string(i)).c_str()), 1, 50,
                                         {{11000 + 3000 * i, 9000}, {11000 + 3000 * i, 11000}});
  {
    output_capture capture;
    check_all_conflicts(-1);
    EXPECT_EQ(total_line(capture.out()), "");  // silent
  }
  // The three wires cross the victim.
  EXPECT_EQ(conflict_cross_total, 3);
  EXPECT_EQ(conflict_clear_total, 0);
  EXPECT_EQ(victim->shape->check_marks >> 4, 3);
  // The clearance kind off: the old markers go and no new ones come.
  check_types.route &= ~check_bit::kClearance;
  {
    output_capture capture;
    check_all_conflicts(0);
  }
  EXPECT_EQ(count_conflict_markers(), 0);
  check_types.route |= check_bit::kClearance;
  // The count of a shape's conflicts stops at 15.
  for (int i = 0; i < 20; ++i) count_shape_conflict(victim->shape, false);
  EXPECT_EQ(victim->shape->check_marks >> 4, 15);
  // Checking switched off: nothing runs, the markers stay.
  {
    output_capture capture;
    check_all_conflicts(0);
  }
  EXPECT_EQ(count_conflict_markers(), 3);
  checking_off = true;
  {
    output_capture capture;
    check_all_conflicts(0);
    EXPECT_EQ(total_line(capture.out()), "");
  }
  EXPECT_EQ(count_conflict_markers(), 3);
  checking_off = false;
}

// Two wires crossing a third at the same place give two conflicts with the
// same marker box: both are marked.
TEST(ConflictCheck, DistinctPairsWithOneMarkerBox) {
  check_board board;
  board.wire(board.net("A"), 1, 100, {{0, 5000}, {10000, 5000}});
  board.wire(board.net("B"), 1, 100, {{3000, 4000}, {3000, 6000}});
  board.wire(board.net("C"), 1, 100, {{3000, 4500}, {3000, 5600}});
  output_capture capture;
  check_all_conflicts(0);
  EXPECT_EQ(checker_conflicts().size(), 3u);
  EXPECT_EQ(checker_conflicts(), brute_force_conflicts(design_copper_shapes()));
}

TEST(ConflictCheck, ZigZagBoardAgreesWithBruteForce) {
  std::mt19937 rng(11);
  check_board board(4, 2000, 4000000);
  std::vector<net_typ*> nets;
  for (int i = 0; i < 400; ++i) nets.push_back(board.net(("N" + std::to_string(i)).c_str()));
  std::uniform_int_distribution<int32_t> coord(100000, 3500000), step(20000, 300000);
  std::uniform_int_distribution<int> layer(1, 4), turn(0, 1);
  for (int w = 0; w < 1500; ++w) {
    int32_t x = coord(rng), y = coord(rng);
    std::vector<std::pair<int32_t, int32_t>> pts{{x, y}};
    for (int s = 0; s < 5; ++s) {
      const int32_t nx = turn(rng) ? x + step(rng) : x, ny = nx == x ? y + step(rng) : y;
      pts.push_back({nx, ny});
      x = nx, y = ny;
    }
    board.wire(nets[static_cast<size_t>(w) % nets.size()], layer(rng), 1500, pts);
  }
  output_capture capture;
  check_all_conflicts(0);
  const std::set<found_conflict> ours = checker_conflicts();
  const std::set<found_conflict> theirs = brute_force_conflicts(design_copper_shapes());
  for (const found_conflict& c : theirs) EXPECT_TRUE(ours.count(c)) << "missed: " << describe_conflict(c);
  for (const found_conflict& c : ours) EXPECT_TRUE(theirs.count(c)) << "extra: " << describe_conflict(c);
}

// A marker names the two shapes in conflict; when the clean-up deletes a
// via or a wire, or a re-placed component builds its pads again, the marker
// must go with its shapes, or the routing summary reads freed memory
// through it.
TEST(ConflictCheck, MarkersGoWithTheShapesTheyName) {
  enum class freed { via, wire, pads_built_again };
  for (const freed how : {freed::via, freed::wire, freed::pads_built_again}) {
    SCOPED_TRACE(how == freed::via ? "via deleted" : how == freed::wire ? "wire deleted" : "pads built again");
    check_board board;
    net_typ* a = board.net("A");
    net_typ* b = board.net("B");
    wire_typ* w = board.wire(a, 1, 50, {{10000, 10000}, {20000, 10000}});
    term_typ* v = board.via(b, 15000, 10150, 40);
    set_check_mode(false, 0, true, false);
    {
      output_capture capture;
      check_all_conflicts(0);
    }
    ASSERT_EQ(count_conflict_markers(), 1);
    if (how == freed::via) {
      del_term(v, false, true);
    } else if (how == freed::wire) {
      release_owned_shape(w, true);
    } else {
      unzone_shape_chain(v->shape);
      v->detachShapes();
    }
    EXPECT_EQ(count_conflict_markers(), 0);
  }
}

namespace {

// HV's class asks 600 um of everything; the pair of its class with SIG's
// asks 300 um. SIG's wire runs beside HV's, its edge gap um apart.
std::string class_pair_board(int gap, bool pair_rule = true) {
  const int sig_y = 10000 + 250 + gap;
  return R"((pcb pair.dsn
  (resolution um 10)
  (unit um)
  (structure
    (layer top_layer (type signal))
    (boundary (rect pcb 0 0 40000 20000))
    (rule (width 250) (clearance 250))
  )
  (placement
    (component PAD
      (place H1 3000 10000 front 0) (place H2 27000 10000 front 0)
      (place S1 7000 )" + std::to_string(sig_y) + R"( front 0) (place S2 23000 )" + std::to_string(sig_y) + R"( front 0)
    )
  )
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect top_layer -50 -50 50 50)) (attach off))
  )
  (network
    (net HV (pins H1-1 H2-1))
    (net SIG (pins S1-1 S2-1))
    (class HIGH HV (rule (clearance 600)))
    (class LOW SIG)
    )" + std::string(pair_rule ? "(class_class (classes HIGH LOW) (rule (clearance 300)))" : "") + R"(
  )
  (wiring
    (wire (path top_layer 250 3000 10000 27000 10000) (net HV))
    (wire (path top_layer 250 7000 )" + std::to_string(sig_y) + " 23000 " + std::to_string(sig_y) + R"() (net SIG))
  )
)
)";
}

wire_typ* routed_wire_of(const char* net) {
  for (wire_typ* w = find_net(net)->first_wire; w; w = w->next_in_net)
    if (w->shape) return w;
  return nullptr;
}

}  // namespace

// A class pair's clearance replaces the rules of both nets, also where it
// asks less than one net's own: whichever object the check starts from.
TEST(ConflictCheck, ClassPairClearanceBelowOneNetsOwnRule) {
  namespace fs = std::filesystem;
  struct row {
    const char* what;
    int gap;  // um between the wires' edges
    bool conflict;
  } rows[] = {
      {"inside the pair's clearance", 250, true},
      {"beyond the pair's, inside HV's own", 400, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    auto fresh = std::make_unique<design_builder>(0);
    const fs::path folder = load_design_text(class_pair_board(r.gap), "kv_class_pair_check");
    wire_typ* hv = routed_wire_of("HV");
    wire_typ* sig = routed_wire_of("SIG");
    ASSERT_NE(hv, nullptr);
    ASSERT_NE(sig, nullptr);
    set_check_mode(false, 0, true, false);
    for (auto [first, second] : {std::pair{hv, sig}, std::pair{sig, hv}}) {
      SCOPED_TRACE(first == hv ? "HV first" : "SIG first");
      EXPECT_EQ(objects_conflict(first->shape, second->shape, 1), 3000);
      EXPECT_EQ(wires_conflict(first->shape, second->shape, 1, 1), r.conflict);
    }
    output_capture capture;
    check_all_conflicts(0);
    EXPECT_EQ(count_conflict_markers(), r.conflict ? 1 : 0) << capture.out();
    fresh.reset();
    fs::remove_all(folder);
  }
}

// Asked which rule a conflict breaks, the check names the class whose rule
// asks the clearance.
TEST(ConflictCheck, TheConflictNamesTheClassRuleItBreaks) {
  namespace fs = std::filesystem;
  auto fresh = std::make_unique<design_builder>(0);
  const fs::path folder = load_design_text(class_pair_board(400, false), "kv_class_rule_query");
  output_capture capture;
  check_all_conflicts(0);
  // Wire to wire and SIG's pads to HV's wire: each breaks HV's class rule.
  ASSERT_GE(count_conflict_markers(), 1) << capture.out();
  const std::unique_ptr<rule_source> source(penalty_query(first_conflict_marker()));
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->kind, RS_CLASS);
  char text[200];
  rule_source_text(source.get(), text, sizeof text);
  EXPECT_STREQ(text, "Class HIGH");
  fresh.reset();
  fs::remove_all(folder);
}

namespace {

// Two 300 um pads of one part, centres 450 um apart, turned by `rotation`,
// pad 1 on net A, pad 2 on net B.  The design asks 50.8 um between pads,
// but A and B's class asks 203.2 of everything, pads too.  With `near`, a
// wire of net C runs 100 um from pad 1's edge (unturned).
std::string near_pins_board(const char* near, int rotation) {
  const std::string wire = std::string(near) == "wire" ? "(wire (path TOP 100 3700 3000 3700 5000) (net C))" : "";
  return R"((pcb near_pins.dsn
  (resolution um 10)
  (unit um)
  (structure
    (layer TOP (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 8000 8000))
    (rule (width 100) (clearance 203.2) (clearance 50.8 (type smd_smd)))
  )
  (placement (component PAIR (place U1 4000 4000 front )" + std::to_string(rotation) + R"()))
  (library
    (image PAIR (pin pad 1 0 0) (pin pad 2 450 0))
    (padstack pad (shape (rect TOP -150 -150 150 150)) (attach off))
  )
  (network (net A (pins U1-1)) (net B (pins U1-2)) (net C)
    (class FINE A B (rule (clearance 203.2))))
  (wiring )" + wire + R"()
))";
}

}  // namespace

// A pin is in conflict only with what the check reports: another net's
// wiring too near it, not the pads of its own part nearer each other than
// a net's clearance (the footprint's own, which no wiring makes or mends),
// whether the part is turned or not.
TEST(ConflictCheck, APinNearAnotherPinHasNoWiringConflict) {
  namespace fs = std::filesystem;
  struct row {
    const char* near;
    int rotation;
    bool conflict;
  } rows[] = {{"nothing", 0, false}, {"nothing", 45, false}, {"wire", 0, true}, {"wire", 45, true}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.near) + " at " + std::to_string(r.rotation));
    auto fresh = std::make_unique<design_builder>(0);
    const fs::path folder = load_design_text(near_pins_board(r.near, r.rotation), "kv_near_pins");
    ASSERT_NE(find_net("A"), nullptr);
    term_typ* pin = find_net("A")->first_term;
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(owner_has_conflict(pin), r.conflict);
    output_capture capture;
    check_all_conflicts(0);
    // A turned pad's pieces each carry a marker.
    EXPECT_EQ(count_conflict_markers() > 0, r.conflict) << capture.out();
    fresh.reset();
    fs::remove_all(folder);
  }
}
