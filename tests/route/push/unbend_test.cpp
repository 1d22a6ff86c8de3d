// Bend removal: the steps of a staircase flipped so that its segments merge,
// and the flips that must be refused; a differential pair's jogs taken out
// of both members or neither, never one member alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "checks/conflict_check.h"
#include "database/component.h"
#include "database/net.h"
#include "database/pour_copper.h"
#include "database/power.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "route/push/notch_removal.h"
#include "route/push/pair_jogs.h"
#include "route/push/unbend.h"
#include "reader/inter_layer_records.h"
#include "rules/compiled_rules.h"
#include "database/rule_record.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_stack.h"

namespace {

// A two-layer board in mils, wires 10 wide with 8 clearance, holding only
// the nets and wiring of the case.
std::string board(const std::string& nets, const std::string& wiring) {
  return two_layer_board_head({.name = "case.dsn", .resolution = 1}) + R"(  )
  (placement )
  (library
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
)" + nets + R"(
  )
  (wiring )" + wiring + R"()
))";
}

std::string wire_path(const std::string& net, const std::string& points) {
  return "(wire (path TOP 10 " + points + ") (net " + net + "))";
}

class unbend_test : public testing::Test {
 protected:
  void load(const std::string& nets, const std::string& wiring) { load_text(board(nets, wiring)); }
  void load_text(const std::string& text) {
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(text, "kv_unbend_", "MIL"));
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
  // The wire's shapes as "x1,y1>x2,y2".
  static std::string shapes_of(const wire_typ* w) {
    std::string out;
    for (const shape_typ* s = w->shape; s; s = s->next)
      out += (out.empty() ? "" : " ") + std::to_string(s->xpt) + "," + std::to_string(s->ypt) + ">" +
             std::to_string(s->xsize) + "," + std::to_string(s->ysize);
    return out;
  }
  // The net's wire that starts at the point.
  static wire_typ* wire_from(const char* net, int32_t x, int32_t y) {
    for (wire_typ* w = find_net(net)->first_wire; w; w = w->next_in_net)
      if (w->shape && w->shape->xpt == x && w->shape->ypt == y) return w;
    for (wire_typ* w = find_net(net)->first_wire; w; w = w->next_in_net) {
      const shape_typ* last = w->shape;
      while (last && last->next) last = last->next;
      if (last && last->xsize == x && last->ysize == y) {
        irtu_WireInvert(w);
        return w;
      }
    }
    return nullptr;
  }
  static int conflicts() {
    output_capture quiet;
    check_all_conflicts(-1);
    return conflict_cross_total + conflict_clear_total;
  }

  std::unique_ptr<design_builder> fresh;
};

// The staircase east 200..400, north to 600, east to 600, north to 700 has
// two ways to become one corner: round (600,500) or round (200,700).  Its
// ends are free (no pad to keep a turn away from).
TEST_F(unbend_test, staircase_step_flips_unless_something_forbids_it) {
  const std::string stair = wire_path("N1", "200 500 400 500 400 600 600 600 600 700");
  const char* before = "200,500>400,500 400,500>400,600 400,600>600,600 600,600>600,700";
  const char* low_corner = "200,500>600,500 600,500>600,700";
  const char* high_corner = "200,500>200,700 200,700>600,700";
  struct row {
    const char* what;
    std::string wiring;  // the staircase and what lies round it
    bool fix_middle;  // both middle segments
    int removed;
    const char* after;
  };
  const row rows[] = {
      {"staircase", stair, false, 2, low_corner},
      {"a plain L gains nothing", wire_path("N1", "200 500 400 500 400 700"), false, 0,
       "200,500>400,500 400,500>400,700"},
      {"middle steps fixed", stair, true, 0, before},
      {"another net's wire at the low corner", stair + wire_path("N2", "590 440 590 560"), false, 2, high_corner},
      // With both corners taken only the last step can turn, round
      // (400,700), which takes one bend out.
      {"another net's wires at both corners",
       stair + wire_path("N2", "590 440 590 560") + wire_path("N2", "190 540 190 760"), false, 1,
       "200,500>400,500 400,500>400,700 400,700>600,700"},
      // Copper of the same net that overlaps the step at x = 400 without a
      // point on it: the flips that take that segment away would leave it
      // behind with no conflict to show the lost connection; the one that
      // keeps it goes ahead.
      {"own net touching the middle step", stair + wire_path("N1", "406 550 500 550"), false, 1,
       "200,500>400,500 400,500>400,700 400,700>600,700"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N2)", r.wiring);
    wire_typ* w = wire_from("N1", 200, 500);
    ASSERT_NE(w, nullptr);
    if (r.fix_middle) {
      w->shape->next->setFixed(true);
      w->shape->next->next->setFixed(true);
    }
    EXPECT_EQ(unbend_wire(w, true, false), r.removed);
    EXPECT_EQ(shapes_of(w), r.after);
    EXPECT_EQ(conflicts(), 0);
  }
}

// Beside a diagonal segment a bend is cut short by moving a corner onto
// the next segment's line, and a jog by extending its neighbours to meet;
// both shorten the wire, so a design under length rules keeps them.
TEST_F(unbend_test, bends_and_jogs_beside_diagonals_are_cut_short) {
  // North to (200,300), a jog east and north, then north-east: the
  // diagonal's line passes (200,300), where the jog is cut.  A wire of N2
  // at x = 265 keeps the length-keeping flip of the first step (round
  // (250,100)) out, so that only the diagonal moves can act.
  const std::string jog =
      wire_path("N1", "200 100 200 300 250 300 250 350 350 450") + wire_path("N2", "265 150 265 200");
  const char* jog_before = "200,100>200,300 200,300>250,300 250,300>250,350 250,350>350,450";
  struct row {
    const char* what;
    std::string wiring;
    bool keep_lengths;
    int removed;
    const char* after;
  };
  const row rows[] = {
      {"jog before a diagonal", jog, false, 2, "200,100>200,300 200,300>350,450"},
      // Under length rules only the flip of the jog's corner round
      // (200,350) is made, which keeps the length.
      {"jog under length rules", jog, true, 1, "200,100>200,350 200,350>250,350 250,350>350,450"},
      {"another net's wire beside the cut", jog + wire_path("N2", "220 335 220 345"), false, 0, jog_before},
      // East, then back across the east run's line by a diagonal and a
      // south run: the corner moves to (450,500) on the south run.
      {"diagonal bend across the line", wire_path("N1", "200 500 400 500 450 550 450 400"), false, 1,
       "200,500>450,500 450,500>450,400"},
      // A mitred corner does not come back across the east run's line.
      {"mitred corner", wire_path("N1", "200 500 400 500 450 550 450 700"), false, 0,
       "200,500>400,500 400,500>450,550 450,550>450,700"},
      // The south-west run's line meets the east run's at (450,500), past
      // the turn: meeting there would swing the corner out, a longer way.
      {"jog whose corner would swing out", wire_path("N1", "200 500 300 500 350 450 350 300 300 250"), false, 0,
       "200,500>300,500 300,500>350,450 350,450>350,300 350,300>300,250"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N2)", r.wiring);
    wire_typ* w = wire_from("N1", 200, r.wiring.find("200 100") != std::string::npos ? 100 : 500);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(unbend_wire(w, true, r.keep_lengths), r.removed);
    EXPECT_EQ(shapes_of(w), r.after);
    EXPECT_EQ(conflicts(), 0);
  }
}

// The turns of a length pattern are there to make the wire longer: no bend
// beside them is taken out where that would move or merge a pattern
// segment.
TEST_F(unbend_test, length_pattern_keeps_its_turns) {
  const std::string stair = wire_path("N1", "200 500 400 500 400 600 600 600 600 700");
  const std::string jog =
      wire_path("N1", "200 100 200 300 250 300 250 350 350 450") + wire_path("N2", "265 150 265 200");
  struct row {
    const char* what;
    std::string wiring;
    int pattern_segment;  // counted from 0 along the wire
    int removed;
    const char* after;
  };
  const row rows[] = {
      // Every L of the staircase has the pattern segment as a leg or as the
      // neighbour a new leg would merge with.
      {"staircase with a pattern step", stair, 1, 0,
       "200,500>400,500 400,500>400,600 400,600>600,600 600,600>600,700"},
      // The first L flips into the run before the pattern; the last one
      // would merge a leg into the pattern segment.
      {"staircase ending in a pattern", stair, 3, 1, "200,500>200,600 200,600>600,600 600,600>600,700"},
      {"jog beside a diagonal with a pattern step", jog, 1, 0,
       "200,100>200,300 200,300>250,300 250,300>250,350 250,350>350,450"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N2)", r.wiring);
    wire_typ* w = wire_from("N1", 200, r.wiring.find("200 100") != std::string::npos ? 100 : 500);
    ASSERT_NE(w, nullptr);
    shape_typ* s = w->shape;
    for (int i = 0; i < r.pattern_segment; ++i) s = s->next;
    s->setLengthen(true);
    EXPECT_EQ(unbend_wire(w, true, false), r.removed);
    EXPECT_EQ(shapes_of(w), r.after);
  }
}

// Under a keep_notch rule an L between two segments that run one way stays:
// flipped, it would leave a notch of them.  The first segment here is
// fixed, so that the staircase's only Ls have a segment before them.
TEST_F(unbend_test, keep_notch_rule_keeps_steps_between_runs_of_one_way) {
  const std::string stair = wire_path("N1", "200 300 200 500 400 500 400 600 600 600 600 700");
  struct row {
    const char* what;
    std::string wiring;
    int32_t keep_notch;  // 0: no keep_notch rule
    int removed;
    const char* after;
  };
  const row rows[] = {
      {"staircase", stair, 0, 3, "200,300>200,700 200,700>600,700"},
      {"staircase under keep_notch", stair, 50, 0,
       "200,300>200,500 200,500>400,500 400,500>400,600 400,600>600,600 600,600>600,700"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N2)", r.wiring);
    keep_notch_given = r.keep_notch > 0;
    if (r.keep_notch > 0) design_default_rule().accordion_gap = r.keep_notch;
    wire_typ* w = wire_from("N1", 200, 300);
    ASSERT_NE(w, nullptr);
    w->shape->setFixed(true);
    EXPECT_EQ(unbend_wire(w, true, false), r.removed);
    EXPECT_EQ(shapes_of(w), r.after);
    keep_notch_given = false;
  }
}

// While the route passes lay their wiring (phases 1 and 2) a wire leaves
// its ends as routed: the only Ls of this wire are its first and its last
// segment's, and neither flips until routing is done.
TEST_F(unbend_test, route_passes_keep_the_exits_at_the_ends) {
  struct row {
    int phase;
    int removed;
    const char* after;
  };
  const row rows[] = {
      {0, 1, "200,500>200,600 200,600>600,600"},
      {1, 0, "200,500>400,500 400,500>400,600 400,600>600,600"},
      {2, 0, "200,500>400,500 400,500>400,600 400,600>600,600"},
      {3, 1, "200,500>200,600 200,600>600,600"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.phase);
    load("(net N1)", wire_path("N1", "200 500 400 500 400 600 600 600"));
    wire_typ* w = wire_from("N1", 200, 500);
    ASSERT_NE(w, nullptr);
    route_attempt.phase = r.phase;
    EXPECT_EQ(unbend_wire(w, true, false), r.removed);
    route_attempt.phase = 0;
    EXPECT_EQ(shapes_of(w), r.after);
  }
}

// The pass repeats until a pass removes nothing and says what it removed;
// a flip keeps the wire's length.
TEST_F(unbend_test, pass_counts_the_bends_it_removed) {
  load("(net N1)", wire_path("N1", "200 500 300 500 300 600 400 600 400 700 500 700 500 800"));
  output_capture capture;
  EXPECT_EQ(unbend_wires(10, false), 4);
  const std::string said = capture.out();
  EXPECT_NE(said.find("# 4 bend points have been removed."), std::string::npos) << said;
  EXPECT_EQ(shapes_of(wire_from("N1", 200, 500)), "200,500>500,500 500,500>500,800");
}

// With wires selected the pass leaves the others as they are.
TEST_F(unbend_test, pass_keeps_to_the_selected_wires) {
  load("(net N1) (net N2)", wire_path("N1", "200 500 300 500 300 600 400 600 400 700") +
                                wire_path("N2", "1200 500 1300 500 1300 600 1400 600 1400 700"));
  wire_from("N2", 1200, 500)->setSelectedMark(true);
  output_capture quiet;
  EXPECT_EQ(unbend_wires(10, false), 2);
  EXPECT_EQ(shapes_of(wire_from("N1", 200, 500)), "200,500>300,500 300,500>300,600 300,600>400,600 400,600>400,700");
  EXPECT_EQ(shapes_of(wire_from("N2", 1200, 500)), "1200,500>1400,500 1400,500>1400,700");
}

// The clean-up at the end of a route pass: notches are cut in every phase,
// bends only once the first phase's wiring holds; the wires of the case
// are a notch (N1) and a staircase (N2), and a fixed notch (N3) that no
// phase touches.
TEST_F(unbend_test, pass_end_cuts_notches_always_and_bends_after_the_first_phase) {
  const std::string wiring = wire_path("N1", "200 500 600 500 600 560 500 560 500 700") +
                             wire_path("N2", "1200 500 1400 500 1400 600 1600 600 1600 700") +
                             "(wire (path TOP 10 200 1000 600 1000 600 1060 500 1060 500 1200) (net N3) (type fix))";
  const char* notch_cut = "200,500>500,500 500,500>500,700";
  const char* stair_kept = "1200,500>1400,500 1400,500>1400,600 1400,600>1600,600 1600,600>1600,700";
  const char* stair_flat = "1200,500>1600,500 1600,500>1600,700";
  struct row {
    int phase;
    int bends, notches;
    const char* stair;
  };
  const row rows[] = {{1, 0, 1, stair_kept}, {2, 2, 1, stair_flat}, {3, 2, 1, stair_flat}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.phase);
    load("(net N1) (net N2) (net N3)", wiring);
    route_attempt.phase = r.phase;
    const unbend_notch_counts counts = unbend_and_remove_notches();
    route_attempt.phase = 0;
    EXPECT_EQ(counts.bends, r.bends);
    EXPECT_EQ(counts.notches, r.notches);
    EXPECT_EQ(shapes_of(wire_from("N1", 200, 500)), notch_cut);
    EXPECT_EQ(shapes_of(wire_from("N2", 1200, 500)), r.stair);
    EXPECT_EQ(shapes_of(wire_from("N3", 200, 1000)),
              "200,1000>600,1000 600,1000>600,1060 600,1060>500,1060 500,1060>500,1200");
    EXPECT_EQ(conflicts(), 0);
  }
}

// At log level 2 the pass says what it removed; below it stays quiet, as
// the route passes' own reports carry on.
TEST_F(unbend_test, pass_end_reports_its_counts_at_log_level_two) {
  struct row {
    int level;
    bool said;
  };
  const int saved_level = log_level;
  for (const row& r : {row{1, false}, row{2, true}}) {
    SCOPED_TRACE(r.level);
    load("(net N1)", wire_path("N1", "200 500 600 500 600 560 500 560 500 700"));
    route_attempt.phase = 2;
    log_level = r.level;
    output_capture capture;
    unbend_and_remove_notches();
    log_level = saved_level;
    route_attempt.phase = 0;
    const std::string said = capture.out();
    EXPECT_EQ(said.find("# 0 bend points and 1 notches have been removed.") != std::string::npos, r.said) << said;
  }
}

// GND pours BOT over (1000..2000, 200..1300).  SIG steps down across it
// from (900, 600) to (1400, 100) and fences, with the pour's edges, a pocket
// that holds the GND pins UP and DOWN; SIG2 runs diagonally into the
// pocket between them.  SIG's only flip that clears everything (SIG3 keeps
// the other corner) moves its long run down to y = 500.
std::string pocket_board(const std::string& sig2_end) {
  return R"((pcb pocket.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOT (type signal))
    (boundary (rect pcb 0 0 3000 1500))
    (plane GND (polygon BOT 0 1000 200 2000 200 2000 1300 1000 1300 1000 200))
    (via via40)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component TH
      (place UP 1100 450 front 0)
      (place DOWN 1300 300 front 0)
    )
    (component SM
      (place SA 900 600 front 0)
      (place SB 1400 100 front 0)
      (place TA 900 125 front 0)
      (place TB )" + sig2_end + R"( front 0)
    )
  )
  (library
    (image TH (pin th 1 0 0))
    (image SM (pin sm 1 0 0))
    (padstack th (shape (circle TOP 60)) (shape (circle BOT 60)) (attach off))
    (padstack sm (shape (circle BOT 10)) (attach off))
    (padstack via40 (shape (circle TOP 40)) (shape (circle BOT 40)) (attach off))
  )
  (network
    (net GND (pins UP-1 DOWN-1))
    (net SIG (pins SA-1 SB-1))
    (net SIG2 (pins TA-1 TB-1))
    (net SIG3)
  )
  (wiring
    (wire (path BOT 10 900 600 1300 600 1300 500 1400 500 1400 100) (net SIG))
    (wire (path BOT 10 900 125 )" + sig2_end + R"() (net SIG2))
    (wire (path BOT 10 1415 540 1415 580) (net SIG3))
  )
))";
}

bool pour_joins_up_and_down() {
  term_typ* pour = nullptr;
  for (term_typ* t = find_net("GND")->first_term; t; t = t->pterm)
    if (is_plane_copper(t)) pour = t;
  if (!pour) return false;
  const pour_joins j = refill_pour_term(pour);
  const term_typ* up = find_component_pin(find_component("UP"), "1");
  const term_typ* down = find_component_pin(find_component("DOWN"), "1");
  int g_up = -1, g_down = -1;
  for (size_t i = 0; i < j.terms.size(); ++i) {
    if (j.terms[i] == up) g_up = j.group[i];
    if (j.terms[i] == down) g_down = j.group[i];
  }
  return j.ok && g_up >= 0 && g_up == g_down;
}

// The pour is poured round other nets' copper, so a flip that brings a
// wire close to another net's wire end can close the pour's only neck
// between two of its pins, with no conflict to show for it: the pass
// takes such a change back.
TEST(unbend_pour, flip_that_would_cut_a_pour_apart_is_taken_back) {
  struct row {
    const char* what;
    const char* sig2_end;
    const char* after;  // SIG's wire, in tenths of a mil
  };
  const row rows[] = {
      // SIG2 ends 20 below the new run: the pour no longer fits between.
      {"SIG2 ends under the new run", "1255 480",
       "9000,6000>13000,6000 13000,6000>13000,5000 13000,5000>14000,5000 14000,5000>14000,1000"},
      {"SIG2 ends far from it", "1000 225",
       "9000,6000>9000,5000 9000,5000>14000,5000 14000,5000>14000,1000"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    auto fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(pocket_board(r.sig2_end), "kv_unbend_pour_"));
    zone_whole_design(true);
    init_undo_record_types();
    clear_undo_history();
    ASSERT_TRUE(pour_joins_up_and_down());
    {
      output_capture quiet;
      unbend_wires(10, false);
    }
    std::string chain;
    for (const shape_typ* s = find_net("SIG")->first_wire->shape; s; s = s->next)
      chain += (chain.empty() ? "" : " ") + std::to_string(s->xpt) + "," + std::to_string(s->ypt) + ">" +
               std::to_string(s->xsize) + "," + std::to_string(s->ysize);
    EXPECT_EQ(chain, r.after);
    EXPECT_TRUE(pour_joins_up_and_down());
    clear_undo_history();
    reset_compiled_rules();
    fresh.reset();
    reset_units();
    // The board's clearance would be every later test's.
    design_default_rule() = rule_typ();
  }
}

// A pair P/N (or two plain nets) leaving two pads 32 mil apart north, with a
// jog east and north before a north-east run and north again into two pads.
// Each member's straight and slanted runs meet at the hand-computed corner:
// P's run x - y = 177 at x = 984 gives (984, 807), N's x - y = 223 at
// x = 1016 gives (1016, 793); their middle (1000, 800) is where the centre
// line's runs meet.
constexpr const char* kJogWiring =
    "    (wire (path TOP 8 984 200 984 816 1044 816 1044 867 1384 1207 1384 1500) (net P))\n"
    "    (wire (path TOP 8 1016 200 1016 784 1076 784 1076 853 1416 1193 1416 1500) (net N))\n";

std::string pair_board(bool paired, const std::string& wiring = kJogWiring) {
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
         "  )\n  (wiring\n" + wiring + "  )\n)";
}

constexpr const char* kPBefore =
    "984,200>984,816 984,816>1044,816 1044,816>1044,867 1044,867>1384,1207 1384,1207>1384,1500";
constexpr const char* kNBefore =
    "1016,200>1016,784 1016,784>1076,784 1076,784>1076,853 1076,853>1416,1193 1416,1193>1416,1500";
constexpr const char* kPAfter = "984,200>984,807 984,807>1384,1207 1384,1207>1384,1500";
constexpr const char* kNAfter = "1016,200>1016,793 1016,793>1416,1193 1416,1193>1416,1500";

class pair_jogs_test : public unbend_test {
 protected:
  void load(bool paired) { load_text(pair_board(paired)); }
  static wire_typ* p_wire() { return wire_from("P", 984, 200); }
  static wire_typ* n_wire() { return wire_from("N", 1016, 200); }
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
    wire_typ* p = p_wire();
    wire_typ* n = n_wire();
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
    wire_typ* p = p_wire();
    EXPECT_EQ(unbend_wire(p, true, false), paired ? 0 : 2);
    EXPECT_EQ(shapes_of(p), paired ? kPBefore : kPAfter);
    EXPECT_EQ(dp_segment_has_partner(p->shape->next), paired);
  }
}

// The same pair with a notch east, N's round P's 32 mil out: both mouths
// are 84 mil from their middles (P's at x 984 from 1068, N's at x 1016 from
// 1100), so a cut of both by the same depth keeps the members 32 mil apart.
constexpr const char* kNotchWiring =
    "    (wire (path TOP 8 984 200 984 632 1068 632 1068 668 984 668 984 1500) (net P))\n"
    "    (wire (path TOP 8 1016 200 1016 600 1100 600 1100 700 1016 700 1016 1500) (net N))\n";
constexpr const char* kPNotched = "984,200>984,632 984,632>1068,632 1068,632>1068,668 1068,668>984,668 984,668>984,1500";
constexpr const char* kNNotched =
    "1016,200>1016,600 1016,600>1100,600 1100,600>1100,700 1100,700>1016,700 1016,700>1016,1500";
constexpr const char* kPStraight = "984,200>984,1500";
constexpr const char* kNStraight = "1016,200>1016,1500";

TEST_F(pair_jogs_test, both_members_lose_the_notch_together) {
  struct row {
    const char* what;
    bool paired;
    bool from_n;          // the removal asked of N
    bool fix_n;           // N's middle segment fixed
    int32_t budget;       // the length each member may lose
    int64_t removed;
    const char* p_after;
    const char* n_after;
  };
  const row rows[] = {
      {"pair", true, false, false, kNoLengthLimit, 168, kPStraight, kNStraight},
      {"pair from its other member", true, true, false, kNoLengthLimit, 168, kPStraight, kNStraight},
      // Half the budget in depth: 50 of the 84, both middles 50 nearer.
      {"pair within a budget", true, false, false, 100, 100,
       "984,200>984,632 984,632>1018,632 1018,632>1018,668 1018,668>984,668 984,668>984,1500",
       "1016,200>1016,600 1016,600>1050,600 1050,600>1050,700 1050,700>1016,700 1016,700>1016,1500"},
      {"partner's notch fixed", true, false, true, kNoLengthLimit, 0, kPNotched, kNNotched},
      // A wire of no pair loses its notch alone.
      {"no pair", false, false, false, kNoLengthLimit, 168, kPStraight, kNNotched},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load_text(pair_board(r.paired, kNotchWiring));
    wire_typ* p = p_wire();
    wire_typ* n = n_wire();
    ASSERT_TRUE(p && n);
    if (r.fix_n) n->shape->next->next->setFixed(true);
    int32_t budget = r.budget;
    EXPECT_EQ(remove_wire_notches(r.from_n ? n : p, budget, true, false), r.removed);
    EXPECT_EQ(shapes_of(p), r.p_after);
    EXPECT_EQ(shapes_of(n), r.n_after);
    EXPECT_EQ(conflicts(), 0);
  }
}

// The centre line beside a segment is the mean of its ends and its partner
// segment's, matched end to end whichever way round the partner runs.
TEST_F(pair_jogs_test, centre_line_lies_midway_whichever_way_the_partner_runs) {
  load(true);
  wire_typ* p = p_wire();
  wire_typ* n = n_wire();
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
