// Pushing wiring aside: the level push of a rectangle, chains of pushes,
// pushes that must fail, and the push pass over the design's conflicts.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "checks/check_state.h"
#include "checks/conflict_check.h"
#include "checks/conflict_markers.h"
#include "database/interactive/irt_state.h"
#include "database/net.h"
#include "database/pad_outlines.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/units.h"
#include "database/zones/design_zoning.h"
#include "database/zones/zone.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/control/route_costs.h"
#include "route/push/level_push.h"
#include "route/push/push_around.h"
#include "route/push/push_bend.h"
#include "route/push/push_pass.h"
#include "route/push/push_wire.h"
#include "output/wires_writer.h"
#include "route/push/expel.h"
#include "route/push/grid_offsets.h"
#include "rules/via_grid.h"
#include "database/routing/wire_grid.h"
#include "route/push/push_services.h"
#include "route/push/via_shift.h"
#include "reader/inter_layer_records.h"
#include "rules/program_settings.h"
#include "route/push/notch_removal.h"
#include "route/push/pin_splat.h"
#include "route/push/shove.h"
#include "selection/selection.h"
#include "route/maze/maze_state.h"
#include "route/maze/skyline.h"
#include "database/routing/router_state.h"
#include "database/routing/probe.h"
#include "database/rule_record.h"
#include "database/shapes/shape_chains.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_stack.h"
#include "undo/conflict_marker_removal.h"

namespace {

// A two-layer board in mils: wires 10 wide, 8 clearance everywhere, and a
// via of 30 mil diameter.  The case brings the nets and the wiring.
std::string board(const std::string& nets, const std::string& wiring, const std::string& parts = "") {
  return two_layer_board_head({.name = "case.dsn", .resolution = 1}) + R"(  )
  (placement )" + parts + R"()
  (library
    (image SPLIT (pin split 1 0 0))
    (image TALL (pin tall 1 0 0))
    (image DOT (pin dot 1 0 0))
    (image THRU (pin thru 1 0 0))
    (image SQUARE (pin square 1 0 0))
    (image ROUND (pin round 1 0 0))
    (image LEADS (pin lead 1 40 0) (pin lead 2 40 20))
    (padstack split (shape (rect TOP -20 -15 0 15)) (shape (rect TOP 0 -15 20 15)) (attach off))
    (padstack tall (shape (rect TOP -10 -20 10 20)) (attach off))
    (padstack square (shape (rect TOP -10 -10 10 10)))
    (padstack round (shape (circle TOP 10)))
    (padstack lead (shape (rect TOP -30 -5 30 5)))
    (padstack dot (shape (circle TOP 10)) (attach off))
    (padstack thru (shape (circle TOP 10)) (shape (circle BOTTOM 10)) (attach off))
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

// A via of the net with a wire to the right on the bottom layer that keeps
// it in use.
std::string via_at(const std::string& net, int x, int y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "(via via30 " + at + " (net " + net + "))" +
         "(wire (path BOTTOM 10 " + at + " " + std::to_string(x + 300) + " " + std::to_string(y) + ") (net " + net + "))";
}

// The same with its wire on the top layer.
std::string via_on_top_at(const std::string& net, int x, int y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "(via via30 " + at + " (net " + net + "))" +
         "(wire (path TOP 10 " + at + " " + std::to_string(x + 300) + " " + std::to_string(y) + ") (net " + net + "))";
}

class push_test : public testing::Test {
 protected:
  void load(const std::string& nets, const std::string& wiring, const std::string& parts = "") {
    load_text(board(nets, wiring, parts));
  }
  void load_text(const std::string& text) {
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(text, "kv_push_", "MIL"));
    // The router zones the design before its passes; the pushes find the
    // wiring through that index.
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
  // The net's wiring as "x1,y1>x2,y2" per shape, wire after wire.
  static std::string wiring_of(const char* net) {
    std::string out;
    for (const wire_typ* w = find_net(net)->first_wire; w; w = w->next_in_net)
      out += (out.empty() ? "" : " ") + shapes_of(w);
    return out;
  }
  static wire_typ* first_wire(const char* net) { return find_net(net)->first_wire; }
  // Pushes north from the wire's first shape while it stays (a copy of the
  // shape is the pusher); the push's result.
  static int push_north_from(wire_typ* w, bool test_only = false) {
    shape_typ copy;
    copy = *w->shape;
    copy.next = nullptr;
    copy.setZoned(false);
    set_push_direction(DIR_N);
    push_engine_state.test_only = test_only;
    const int result = push_wire(&copy, w->shape, 6, 0);
    push_engine_state.test_only = false;
    return result;
  }
  // The net's first via (the load may put junction points of loose wire
  // ends before it).
  static term_typ* first_via(const char* net) {
    term_typ* t = find_net(net)->first_term;
    while (t && !t->isVia()) t = t->pterm;
    return t;
  }
  // The net's wire that starts (or ends) at the point, turned to start there.
  static wire_typ* wire_from(const char* net, int32_t x, int32_t y) {
    for (wire_typ* w = find_net(net)->first_wire; w; w = w->next_in_net) {
      if (!w->shape) continue;  // a connection
      if (w->shape->xpt == x && w->shape->ypt == y) return w;
      const shape_typ* last = w->shape;
      while (last->next) last = last->next;
      if (last->xsize == x && last->ysize == y) {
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
  // The same count as the user's check asks it.
  static int conflicts_asked() {
    output_capture quiet;
    check_all_conflicts_asked(-1);
    return conflict_cross_total + conflict_clear_total;
  }
  // N1's wire, an L from 600,500 to 700,500 to 700,600, pushing north as
  // a pusher that stays (its own shapes as the path).
  static int push_north_with_l(wire_typ* n1) {
    shape_typ a, b;
    init_path_shape(&a, 600, 500, 700, 500, 10, 1);
    init_path_shape(&b, 700, 500, 700, 600, 10, 1);
    for (shape_typ* s : {&a, &b}) s->setOwner(n1, OBJ_WIRE);
    a.next = &b;
    set_push_direction(DIR_N);
    return push_wire(&a, n1->shape, 6, 0);
  }
  // The rectangle an expel of the pad pushes with on the top layer.
  static void expel_rectangle(const shape_typ* pad, shape_typ* rect) {
    *rect = *pad;
    rect->next = nullptr;
    rect->setZoned(false);
    rect->setShapeKind(RECTANGLE);
    rect->setLayer(1);
  }
  // The expel north of the via's first pad, vias shoved.
  static int expel_north_with_vias_shoved(term_typ* via) {
    shape_typ* pad = via->shape;
    shape_typ rect;
    expel_rectangle(pad, &rect);
    push_engine_state.via_push = true;
    const int result = expel_box(3, &rect, DIR_N, pad, 1);
    push_engine_state.via_push = false;
    return result;
  }
  // A rectangle owned by nothing on the top layer.
  static void rectangle(shape_typ* r, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
    r->setShapeKind(RECTANGLE);
    r->setDir(DIR_N);
    r->set(xlo, ylo, xhi, yhi);
    r->setLayer(1);
  }

  std::unique_ptr<design_builder> fresh;
};

// The rectangle 600..800 x 400..480 pushed each way with one wire just
// touching its side; the wire keeps clearance 8 plus half its width (13)
// from the rectangle over the rectangle's extent widened by that much, and
// keeps its ends.
TEST_F(push_test, rectangle_pushes_a_touching_wire_clear_in_each_direction) {
  struct row {
    int dir;
    const char* points;
    const char* expected;
  };
  const row rows[] = {
      {DIR_N, "200 485 1200 485", "200,485>587,485 587,485>587,493 587,493>813,493 813,493>813,485 813,485>1200,485"},
      {DIR_S, "200 395 1200 395", "200,395>587,395 587,395>587,387 587,387>813,387 813,387>813,395 813,395>1200,395"},
      {DIR_E, "805 100 805 800", "805,100>805,387 805,387>813,387 813,387>813,493 813,493>805,493 805,493>805,800"},
      {DIR_W, "595 800 595 100", "595,800>595,493 595,493>587,493 587,493>587,387 587,387>595,387 595,387>595,100"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.dir);
    load("(net N1)", wire_path("N1", r.points));
    shape_typ rect;
    rectangle(&rect, 600, 400, 800, 480);
    EXPECT_EQ(level_push_rectangle(&rect, r.dir, nullptr), 1);
    EXPECT_EQ(wiring_of("N1"), r.expected);
  }
}

TEST_F(push_test, wire_along_the_push_or_out_of_reach_stays) {
  load("(net N1) (net N2)", wire_path("N1", "700 500 700 900") + wire_path("N2", "200 520 1200 520"));
  shape_typ rect;
  rectangle(&rect, 600, 400, 800, 480);
  EXPECT_EQ(level_push_rectangle(&rect, DIR_N, nullptr), 0);
  EXPECT_EQ(wiring_of("N1"), "700,500>700,900");
  EXPECT_EQ(wiring_of("N2"), "200,520>1200,520");
}

// The pushed wire pushes the next one in its turn: each keeps its
// clearance from what pushed it.
TEST_F(push_test, pushed_wire_pushes_the_next_level) {
  load("(net N1) (net N2)", wire_path("N1", "200 485 1200 485") + wire_path("N2", "200 505 1200 505"));
  shape_typ rect;
  rectangle(&rect, 600, 400, 800, 480);
  EXPECT_EQ(level_push_rectangle(&rect, DIR_N, nullptr), 1);
  EXPECT_EQ(wiring_of("N1"), "200,485>587,485 587,485>587,493 587,493>813,493 813,493>813,485 813,485>1200,485");
  // N1's swept area reaches 498 at the top over 582..818: N2 goes to 511.
  EXPECT_EQ(wiring_of("N2"), "200,505>569,505 569,505>569,511 569,511>831,511 831,511>831,505 831,505>1200,505");
  EXPECT_EQ(conflicts(), 0);
}

TEST_F(push_test, push_into_a_via_or_with_pushing_off_fails) {
  load("(net N1) (net N3)", wire_path("N1", "200 485 1200 485") + via_at("N3", 700, 510));
  shape_typ rect;
  rectangle(&rect, 600, 400, 800, 480);
  EXPECT_EQ(level_push_rectangle(&rect, DIR_N, nullptr), -1);
  EXPECT_EQ(wiring_of("N1"), "200,485>1200,485");
  load("(net N1)", wire_path("N1", "200 485 1200 485"));
  set_push_shape(false);
  EXPECT_EQ(level_push_rectangle(&rect, DIR_N, nullptr), -1);
  set_push_shape(true);
  EXPECT_EQ(wiring_of("N1"), "200,485>1200,485");
}

TEST_F(push_test, test_push_measures_levels_and_moves_nothing) {
  load("(net N1) (net N2)", wire_path("N1", "200 485 1200 485") + wire_path("N2", "200 500 1200 500"));
  shape_typ* n1 = first_wire("N1")->shape;
  // The push of a 10 wide area: the first wire, then the second must move.
  EXPECT_EQ(level_push_box(600, 400, 800, 480, 10, n1, DIR_N, 0), 2);
  EXPECT_EQ(wiring_of("N1"), "200,485>1200,485");
  EXPECT_EQ(wiring_of("N2"), "200,500>1200,500");
}

// A via of another net overlaps a wire: the pass pushes the wire off the
// via, away from the via's centre, and leaves no conflict.
TEST_F(push_test, pass_pushes_a_wire_off_a_via) {
  load("(net N1) (net N2)", wire_path("N1", "200 500 1200 500") + via_at("N2", 700, 520));
  ASSERT_EQ(conflicts(), 1);
  EXPECT_EQ(start_push(-1), 1);
  EXPECT_EQ(wiring_of("N1"), "200,500>672,500 672,500>672,492 672,492>728,492 728,492>728,500 728,500>1200,500");
  EXPECT_EQ(conflicts(), 0);
}

// The same wire over two vias of other nets, one above it (N2) and one
// below (N4).  Each push off one via leaves the wire in conflict with the
// other, as it was before: the push is kept all the same, and the wire is
// pushed off each via in turn, 8 down at the first and 8 up at the second,
// the second conflict found again on the shapes the first push left (where
// a push had to leave the wire clear of everything, the first was undone
// and the via N2 shifted off the wire instead).
TEST_F(push_test, pass_keeps_a_push_that_leaves_the_wires_other_conflicts_as_they_were) {
  load("(net N1) (net N2) (net N4)", wire_path("N1", "200 500 1200 500") + via_at("N2", 700, 520) + via_at("N4", 1000, 480));
  ASSERT_EQ(conflicts(), 2);
  EXPECT_EQ(start_push(-1), 2);
  EXPECT_EQ(wiring_of("N1"),
            "200,500>672,500 672,500>672,492 672,492>728,492 728,492>728,500 728,500>972,500 972,500>972,508 "
            "972,508>1028,508 1028,508>1028,500 1028,500>1200,500");
  EXPECT_EQ(first_via("N2")->y, 520);
  EXPECT_EQ(first_via("N4")->y, 480);
  EXPECT_EQ(conflicts(), 0);
}

// N2 crosses N1's protected diagonal (500,500 to 600,600), its middle on
// the diagonal's south-east side: the pass takes N2 round the diagonal's
// box (grown by N1's half width 5, the clearance 8 and N2's half width 5:
// 482..618 x 482..618) southward, each corner 18 clear of the diagonal.
TEST_F(push_test, pass_pushes_a_wire_off_a_diagonal_segment) {
  load("(net N1) (net N2)",
       "(wire (path TOP 10 500 500 600 600) (net N1) (type protect))" + wire_path("N2", "300 560 900 560"));
  ASSERT_GE(conflicts(), 1);
  start_push(-1);
  EXPECT_EQ(wiring_of("N1"), "500,500>600,600");
  EXPECT_EQ(wiring_of("N2"), "300,560>482,560 482,560>482,482 482,482>618,482 618,482>618,560 618,560>900,560");
  EXPECT_EQ(conflicts(), 0);
}

// N2's diagonal runs on y = x - 180 beside N1's protected one on y = x - 200,
// 14 apart where 18 (8 + 5 + 5) are asked.  The pass pushes N2 straight
// across N1's line, north-west: its copy of N1's segment lies 18 times the
// square root of 2 (25.5, taken up to 26) further along x - y, on
// y = x - 174 (18.4 from N1), and N2's legs are cut where they meet it.
TEST_F(push_test, pass_pushes_a_diagonal_wire_straight_across_the_line_it_meets) {
  load("(net N1) (net N2)",
       "(wire (path TOP 10 300 100 500 300) (net N1) (type protect))" +
           wire_path("N2", "50 160 340 160 480 300 480 600"));
  ASSERT_GE(conflicts(), 1);
  start_push(-1);
  EXPECT_EQ(wiring_of("N1"), "300,100>500,300");
  EXPECT_EQ(wiring_of("N2"), "50,160>334,160 334,160>480,306 480,306>480,600");
  EXPECT_EQ(conflicts(), 0);
}

// A pad of no net made of two shapes side by side: the wire leaves both at
// once, and the pad's own shapes are no obstacle to its push.
TEST_F(push_test, pass_pushes_a_wire_off_both_shapes_of_a_pad_without_net) {
  load("(net N1)", wire_path("N1", "200 505 1200 505"), "(component SPLIT (place U1 700 530 front 0))");
  ASSERT_GE(conflicts(), 1);
  EXPECT_EQ(start_push(-1), 1);
  EXPECT_EQ(wiring_of("N1"), "200,505>667,505 667,505>667,502 667,502>733,502 733,502>733,505 733,505>1200,505");
  EXPECT_EQ(conflicts(), 0);
}

// The pass moves the first wire of the second level and then finds the
// second one blocked by a via, and the via in conflict cannot shift up
// past another via: the conflict is not cleared and every wire and via is
// back where it was.
TEST_F(push_test, pass_rolls_back_a_push_that_fails_deeper) {
  load("(net N1) (net N2) (net N3) (net N4) (net N5) (net N6)",
       wire_path("N1", "200 500 1200 500") + via_at("N2", 700, 520) + via_at("N6", 700, 565) +
           wire_path("N3", "640 479 690 479") + wire_path("N4", "710 480 760 480") + via_at("N5", 740, 450));
  const int before = conflicts();
  ASSERT_GE(before, 1);
  EXPECT_EQ(start_push(-1), 0);
  EXPECT_EQ(wiring_of("N1"), "200,500>1200,500");
  EXPECT_EQ(wiring_of("N3"), "640,479>690,479");
  EXPECT_EQ(wiring_of("N4"), "710,480>760,480");
  const term_typ* via = first_via("N2");
  EXPECT_EQ(via->y, 520);
  EXPECT_EQ(wiring_of("N2"), "700,520>1000,520");
  EXPECT_EQ(conflicts(), before);
}

// A push takes the markers of the wiring it moves out of the design's list,
// and a push that fails is rolled back.  The rollback must put each marker
// back linked to the rest of the list, whether it was the list's first, a
// middle or its last one: a marker back in the index but out of the list is
// never removed, and the next check takes its pair for marked already and
// counts too few.
TEST_F(push_test, rolled_back_marker_removal_leaves_every_conflict_counted) {
  load("(net N1) (net N2) (net N3) (net N4) (net N5) (net N6)",
       wire_path("N1", "200 100 1200 100") + wire_path("N2", "200 105 1200 105") + wire_path("N3", "200 500 1200 500") +
           wire_path("N4", "200 505 1200 505") + wire_path("N5", "200 900 1200 900") +
           wire_path("N6", "200 905 1200 905"));
  const int before = conflicts();
  ASSERT_EQ(before, 3);
  for (int place = 0; place < before; ++place) {
    SCOPED_TRACE(place);
    shape_typ* m = &first_conflict_marker()->shape;
    for (int i = 0; i < place; ++i) m = m->next;
    shape_typ* wire_shape = static_cast<conflict_marker*>(penalty_marker::of(m))->shapeA();
    ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
    remove_markers_of_shape(wire_shape);
    restore_checkpoint(checkpoint);
    int listed = 0;
    for (const shape_typ* s = &first_conflict_marker()->shape; s; s = s->next) ++listed;
    ASSERT_EQ(listed, before);
    EXPECT_EQ(conflicts(), before);
  }
  // All of them at once, as a whole check does before it marks afresh.
  ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
  remove_all_conflict_markers();
  restore_checkpoint(checkpoint);
  int listed = 0;
  for (const shape_typ* s = first_conflict_marker() ? &first_conflict_marker()->shape : nullptr; s; s = s->next) ++listed;
  EXPECT_EQ(listed, before);
  EXPECT_EQ(conflicts(), before);
}

// The same blocked push on a wire drawn in pieces: the push merges the
// pieces it moves and the rollback makes the merged ones again as new
// shapes.  The pass then falls back on bending the wire round the via, and
// the bend, whose first way is rolled back as well, must take the wire as
// each rollback left it.  Each way round would trade the two conflicts
// with the via for one with the via above it, which a bend does not do:
// every way is rolled back, and the wire is left in its pieces as the
// whole wire is left above.
TEST_F(push_test, pass_bends_a_wire_in_pieces_whose_push_was_rolled_back) {
  struct row {
    const char* points;
    int32_t cut;  // where the wire's one segment is cut in two
    const char* left;
  };
  const row rows[] = {
      {"200 500 1200 500", 690, "200,500>690,500 690,500>1200,500"},
      {"200 500 1200 500", 710, "200,500>710,500 710,500>1200,500"},
      {"1200 500 200 500", 690, "1200,500>690,500 690,500>200,500"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.points);
    load("(net N1) (net N2) (net N3) (net N4) (net N5) (net N6)",
         wire_path("N1", r.points) + via_at("N2", 700, 520) + via_at("N6", 700, 565) +
             wire_path("N3", "640 479 690 479") + wire_path("N4", "710 480 760 480") + via_at("N5", 740, 450));
    // The load tidies a point in the middle of a straight run away, so the
    // pieces are cut after it, as a route leaves them.
    shape_typ* whole = first_wire("N1")->shape;
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(whole->next, nullptr);
    unzone_shape(whole);
    shape_typ* rest = new_shape(whole);
    rest->setZoned(false);
    rest->setPoints(r.cut, 500, whole->xsize, whole->ysize);
    whole->setPoints(whole->xpt, whole->ypt, r.cut, 500);
    rest->next = nullptr;
    whole->next = rest;
    zone_add_shape(whole);
    zone_add_shape(rest);
    const int before = conflicts();
    EXPECT_EQ(start_push(-1), 0);
    EXPECT_EQ(wiring_of("N1"), r.left);
    EXPECT_EQ(wiring_of("N3"), "640,479>690,479");
    EXPECT_EQ(wiring_of("N4"), "710,480>760,480");
    EXPECT_EQ(first_via("N2")->y, 520);
    EXPECT_EQ(conflicts(), before);
  }
}

// A via moved 20 north pushes the wire of another net above it out of its
// way and pulls the ends of its own wire along.
TEST_F(push_test, via_moved_with_push_takes_its_wire_ends_and_pushes_others) {
  load("(net N1) (net N2)", via_at("N2", 700, 500) + wire_path("N1", "200 535 1200 535"));
  ASSERT_EQ(conflicts(), 0);
  term_typ* via = first_via("N2");
  shape_typ moved;
  moved = *via->shape;
  moved.next = nullptr;
  moved.setZoned(false);
  moved.move(0, 20);
  set_push_direction(DIR_N);
  EXPECT_EQ(push_wire(&moved, via->shape, 1, 0), 0);
  EXPECT_EQ(via->y, 520);
  EXPECT_EQ(wiring_of("N2"), "700,520>700,500 700,500>1000,500");
  // The via's box swept to 535 + 13 clearance and half width: the wire
  // goes to 548 over 685 - 13 .. 715 + 13.
  EXPECT_EQ(wiring_of("N1"), "200,535>672,535 672,535>672,548 672,548>728,548 728,548>728,535 728,535>1200,535");
  EXPECT_EQ(conflicts(), 0);
}

// What stands for N2's via (30 across at 700,500) and its wire leaving east
// on the bottom layer (then turning north) when a push moves the via: a rectangle per pad, then
// the wire's end.  Where the wire may jog, or the move runs along it, the
// end is a point at the via, widened to the pad (685..715 x 485..515);
// moved north with jogs not allowed it is the whole first segment, which
// must then move over whole (widened to the pad: 685..1005); with jogs at
// 45 degrees in an edit the point is not widened (its own 695..705).
TEST_F(push_test, via_push_shapes_stand_for_the_wire_end_as_the_jog_option_says) {
  struct row {
    int jog, dir;
    bool edit;
    bend_point a, b;
    box_typ box;
  };
  const row rows[] = {
      {1, DIR_N, false, {700, 500}, {700, 500}, box_typ(685, 485, 715, 515)},
      {0, DIR_N, false, {700, 500}, {1000, 500}, box_typ(685, 485, 1005, 515)},
      {0, DIR_E, false, {700, 500}, {700, 500}, box_typ(685, 485, 715, 515)},
      {2, DIR_N, false, {700, 500}, {700, 500}, box_typ(685, 485, 715, 515)},
      {2, DIR_N, true, {700, 500}, {700, 500}, box_typ(695, 495, 705, 505)},
  };
  static int jog = 1;
  const push_option_hooks saved = push_option_hook_table;
  push_option_hook_table.allow_jog = [] { return jog; };
  irt_global_state& g = irt_globals();
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "jog " << r.jog << " dir " << r.dir << " edit " << r.edit);
    jog = r.jog;
    // Two segments: the only segment between two vias or free points is
    // moved whole with them and stands for nothing here.
    load("(net N2)", "(via via30 700 500 (net N2))(wire (path BOTTOM 10 700 500 1000 500 1000 700) (net N2))");
    const bool saved_active = g.command_active;
    g.command_active = r.edit;
    term_typ* via = first_via("N2");
    shape_typ* chain = terminal_push_shapes(via->shape, r.dir);
    g.command_active = saved_active;
    ASSERT_NE(chain, nullptr);
    const shape_typ* end = chain;
    int n = 1;
    for (; end->next; end = end->next) ++n;
    EXPECT_EQ(n, 3);  // the pad on each layer, then the wire's end
    EXPECT_EQ(end->zlo, 2);
    EXPECT_EQ((bend_point{end->xpt, end->ypt}), r.a);
    EXPECT_EQ((bend_point{end->xsize, end->ysize}), r.b);
    EXPECT_EQ(end->xlo, r.box.xlo);
    EXPECT_EQ(end->ylo, r.box.ylo);
    EXPECT_EQ(end->xhi, r.box.xhi);
    EXPECT_EQ(end->yhi, r.box.yhi);
    free_push_shapes(chain);
  }
  push_option_hook_table = saved;
}

// The via moved 20 north as the push pass shifts one, under a pour of a
// third net on one of its layers or both: a pour is cut round what stands
// in it, so the move goes as without one.  The via's box swept to 535
// pushes N1 to 535 + 8 clearance + 5 half width = 548 over 685 - 13 ..
// 715 + 13, and N2's wire gains a segment from the via's new place.
TEST_F(push_test, via_moved_with_push_passes_the_pours_of_other_nets) {
  const char* const pours[] = {
      "",
      "(plane P (polygon BOTTOM 0 100 100 1400 100 1400 900 100 900))",
      "(plane P (polygon TOP 0 650 300 750 300 750 520 650 520))",
      "(plane P (polygon TOP 0 100 100 1400 100 1400 900 100 900)) (plane Q (polygon BOTTOM 0 100 100 1400 100 1400 900 100 900))",
  };
  for (const char* pour : pours) {
    SCOPED_TRACE(pour);
    std::string text =
        board("(net N1) (net N2) (net P) (net Q)", via_at("N2", 700, 500) + wire_path("N1", "200 535 1200 535"));
    text.insert(text.find("    (rule "), std::string("    ") + pour + "\n");
    load_text(text);
    ASSERT_EQ(conflicts(), 0);
    term_typ* via = first_via("N2");
    EXPECT_EQ(move_via_with_push(via, 700, 520), 0);
    EXPECT_EQ(via->y, 520);
    EXPECT_EQ(wiring_of("N2"), "700,520>700,500 700,500>1000,500");
    EXPECT_EQ(wiring_of("N1"), "200,535>672,535 672,535>672,548 672,548>728,548 728,548>728,535 728,535>1200,535");
    EXPECT_EQ(conflicts(), 0);
  }
}

TEST_F(push_test, push_of_a_kind_it_cannot_make_fails_and_changes_nothing) {
  load("(net N1)", wire_path("N1", "200 485 1200 485"));
  shape_typ rect;
  rectangle(&rect, 600, 400, 800, 480);
  set_push_direction(DIR_N);
  for (int kind : {0, 2, 10}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(push_wire(&rect, first_wire("N1")->shape, kind, 0), -1);
    EXPECT_EQ(wiring_of("N1"), "200,485>1200,485");
  }
}

// The expel of a via's pad (a pusher rectangle, kind 3) north: the pad is
// 685..715 x 425..455; N1 runs 5 above it (its edge at 460, clearance 8).
// The wire goes round the pad's clearance box (8 + half width 5 = 13 on
// every side: 672..728 up to 468) and keeps exactly its clearance.
TEST_F(push_test, expel_of_a_pad_bends_the_wire_over_it_at_its_clearance) {
  load("(net N1) (net N2)", via_at("N2", 700, 440) + wire_path("N1", "200 465 1200 465"));
  ASSERT_EQ(conflicts(), 1);
  shape_typ* pad = first_via("N2")->shape;
  shape_typ rect;
  expel_rectangle(pad, &rect);
  EXPECT_EQ(expel_box(3, &rect, DIR_N, pad, 1), 1);
  EXPECT_EQ(wiring_of("N1"), "200,465>672,465 672,465>672,468 672,468>728,468 728,468>728,465 728,465>1200,465");
  EXPECT_EQ(conflicts(), 0);
  // Nothing is left to move: the same expel moves nothing, and south the
  // wire lies behind the pad's centre.
  EXPECT_EQ(expel_box(3, &rect, DIR_N, pad, 1), 0);
  rect.setDir(DIR_S);
  EXPECT_EQ(expel_box(3, &rect, DIR_S, pad, 1), 0);
  EXPECT_EQ(wiring_of("N1"), "200,465>672,465 672,465>672,468 672,468>728,468 728,468>728,465 728,465>1200,465");
}

// The expel of a pad at 45 degrees (kind 3, south-east) bends a wire at 45
// degrees on x = y that runs over it round its far side.  Round the
// rectangular pad TALL at 500,500 (490..510 x 480..520) along the diamond
// of slanted sides ceil(sqrt 2 x (8 + 10)) = 26 out from the box's corners
// along the axes (x + y from 944 to 1056, x - y from -56 to 56): in at
// 472,472, over its south-east side from 500,444 to 556,500, out at
// 528,528, 18.4 from the pad's corner.  A straight wire on y = 525 over
// the pad's top, pushed north-east, goes over the same diamond's top
// corner at 500,556: in at 469,525, out at 531,525, 13.4 clear of the
// pad's top corners.  Round the round via pad (30 wide at
// 500,500) along its octagon: the box 8 + (10 + 30 + 1) / 2 = 28 round the
// centre (472..528) with its corners cut by floor(28 (2 - sqrt 2)) = 16, in
// at 480,480 on the south-west cut, over the south side, the south-east
// cut and the east side, out at 520,520 on the north-east cut; the cuts
// lie (56 - 16) / sqrt 2 = 28.3 from the centre.
// Before, a push at 45 degrees of an expelled pad failed at once.
TEST_F(push_test, expel_at_45_degrees_bends_a_wire_round_the_far_side_of_the_pad) {
  struct row {
    const char* what;
    std::string parts, wiring;
    const char* bent;
    int dir = DIR_SE;
    int (*allow_jog)() = nullptr;
  };
  const row rows[] = {
      {"rectangular pad", "(component TALL (place U1 500 500 front 0))", wire_path("N1", "300 300 700 700"),
       "300,300>472,472 472,472>500,444 500,444>556,500 556,500>528,528 528,528>700,700"},
      {"straight wire over the rectangular pad", "(component TALL (place U1 500 500 front 0))",
       wire_path("N1", "300 525 700 525"), "300,525>469,525 469,525>500,556 500,556>531,525 531,525>700,525",
       DIR_NE},
      // With jogs not allowed the straight wire takes no slanted jog: the
      // box of the diamond's corners (444..556) and of its own line
      // (300..700 on y = 525) is gone round northward, the way the push
      // leans, and the shape moves over whole onto the diamond's top, y =
      // 556, joined back to its old ends straight across.
      {"straight wire, jogs not allowed", "(component TALL (place U1 500 500 front 0))",
       wire_path("N1", "300 525 700 525"), "300,525>300,556 300,556>700,556 700,556>700,525", DIR_NE,
       [] { return 0; }},
      {"round via pad", "", via_at("N2", 500, 500) + wire_path("N1", "300 300 700 700"),
       "300,300>480,480 480,480>488,472 488,472>512,472 512,472>528,488 528,488>528,512 528,512>520,520 "
       "520,520>700,700"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load(r.parts.empty() ? "(net N1) (net N2)" : "(net N1) (net N2 (pins U1-1))", r.wiring, r.parts);
    ASSERT_EQ(conflicts(), 1);
    term_typ* t = find_net("N2")->first_term;
    while (t && !t->isPinOrSmd() && !t->isVia()) t = t->pterm;
    ASSERT_NE(t, nullptr);
    shape_typ* pad = t->shape;
    shape_typ rect;
    expel_rectangle(pad, &rect);
    rect.setDir(r.dir);
    const push_option_hooks kept = push_option_hook_table;
    push_option_hook_table.allow_jog = r.allow_jog;
    EXPECT_EQ(expel_box(3, &rect, r.dir, pad, 1), 1);
    push_option_hook_table = kept;
    EXPECT_EQ(wiring_of("N1"), r.bent);
    EXPECT_EQ(conflicts(), 0);
  }
}

// Via A of N2 (pad 425..455) with via B of N3 5 above it (pad 460..490),
// B's wire leaving it on the pushed layer.  Expelled north, A pushes B:
// with vias shoved B goes up by the shortfall 8 + 455 - 460 = 3 to 478,
// its pad the clearance above A's, and its wire end follows with a segment
// from the new place; without, the push fails and records that shortfall.
TEST_F(push_test, expel_shoves_a_via_in_its_way_by_its_shortfall) {
  struct row {
    bool via_push;
    int result;
    int32_t b_y;
    const char* n3;
    int32_t shortfall;
  };
  const row rows[] = {
      {true, 1, 478, "700,478>700,475 700,475>1000,475", 0},
      {false, -1, 475, "700,475>1000,475", 3},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.via_push);
    load("(net N2) (net N3)", via_at("N2", 700, 440) + via_on_top_at("N3", 700, 475));
    shape_typ* pad = first_via("N2")->shape;
    shape_typ rect;
    expel_rectangle(pad, &rect);
    push_engine_state.via_push = r.via_push;
    push_engine_state.expel_of_terminal = true;
    EXPECT_EQ(expel_box(3, &rect, DIR_N, pad, 1), r.result);
    push_engine_state.via_push = false;
    push_engine_state.expel_of_terminal = false;
    EXPECT_EQ(first_via("N3")->y, r.b_y);
    EXPECT_EQ(wiring_of("N3"), r.n3);
    EXPECT_EQ(push_engine_state.last_shortfall, r.shortfall);
  }
}

// Via A of N2 (pad 425..455) with copper of its own net above it: a pin
// pad or another via's pad 5 above (460..470, 460..480, 460..490), too
// close even though they share the net, or a pin pad 15 above (470..480),
// clear of it.  The expel north cannot push that copper and fails short
// by 8 + 455 - 460 = 3, rather than pushing nothing and failing with no
// shortfall to shift by; with nothing in the way it succeeds.  A pad on
// which no via may sit (DOT has attach off; SQUARE takes the net's
// via_at_smd rule) fails it by everything: no shift can help there.
TEST_F(push_test, expel_into_own_net_copper_fails_by_its_shortfall) {
  struct row {
    const char* what;  // a via, or the image of the pin
    int y;
    int result;
    int32_t shortfall;
  };
  const row rows[] = {
      {"DOT", 465, -1, INT32_MAX},
      {"SQUARE", 470, -1, 3},
      {"via", 475, -1, 3},
      {"DOT", 475, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.what) + " at " + std::to_string(r.y));
    const bool pin = std::string(r.what) != "via";
    load(pin ? "(net N2 (pins U1-1) (rule (via_at_smd on)))" : "(net N2)",
         via_at("N2", 700, 440) + (pin ? std::string() : via_on_top_at("N2", 700, r.y)),
         pin ? "(component " + std::string(r.what) + " (place U1 700 " + std::to_string(r.y) + " front 0))" : "");
    term_typ* a = find_net("N2")->first_term;
    while (a && !(a->isVia() && a->y == 440)) a = a->pterm;
    ASSERT_NE(a, nullptr);
    shape_typ* pad = a->shape;
    shape_typ rect;
    expel_rectangle(pad, &rect);
    push_engine_state.expel_of_terminal = true;
    EXPECT_EQ(expel_box(3, &rect, DIR_N, pad, 1), r.result);
    push_engine_state.expel_of_terminal = false;
    EXPECT_EQ(push_engine_state.last_shortfall, r.shortfall);
    EXPECT_EQ(a->y, 440);
  }
}

// The expel north of pin U1-1 (pad 695..705 x 435..445) under N1's wire
// (450..460), with the pad of U2-1 of another net 2 below and left of it
// (685..695 x 423..433), closer than the clearance 8 as the parts stand.
// A pin beside an expelled pin is not pushed and does not stop the expel:
// the wire goes over U1-1 at 445 + 8 + 5 = 458.  A surface-mount pad on
// either side does stop it: expelled, short by 8 + 445 - 423 = 30; beside,
// by everything, since no via may sit on that pad (attach off).
TEST_F(push_test, expel_of_a_pin_passes_the_pins_beside_it) {
  struct row {
    const char* expelled;
    const char* beside;
    int result;
    const char* n1;
    int32_t shortfall;
  };
  const row rows[] = {
      {"THRU", "THRU", 1, "500,455>682,455 682,455>682,458 682,458>718,458 718,458>718,455 718,455>900,455", 0},
      {"THRU", "DOT", -1, "500,455>900,455", INT32_MAX},
      {"DOT", "THRU", -1, "500,455>900,455", 30},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.expelled) + " beside " + r.beside);
    load("(net N1) (net N2 (pins U1-1)) (net N3 (pins U2-1))", wire_path("N1", "500 455 900 455"),
         std::string("(component ") + r.expelled + " (place U1 700 440 front 0))(component " + r.beside +
             " (place U2 690 428 front 0))");
    term_typ* u1 = find_net("N2")->first_term;
    while (u1 && !u1->isPinOrSmd()) u1 = u1->pterm;
    ASSERT_NE(u1, nullptr);
    shape_typ* pad = u1->shape;
    while (pad && pad->zlo != 1) pad = pad->next;
    ASSERT_NE(pad, nullptr);
    shape_typ rect;
    expel_rectangle(pad, &rect);
    push_engine_state.expel_of_terminal = true;
    EXPECT_EQ(expel_box(3, &rect, DIR_N, pad, 1), r.result);
    push_engine_state.expel_of_terminal = false;
    EXPECT_EQ(push_engine_state.last_shortfall, r.shortfall);
    EXPECT_EQ(wiring_of("N1"), r.n1);
  }
}

// The expel north of the round surface-mount pad U1-1 of N2 (radius 5 at
// 700,440; its box 695..705 x 435..445) with vias of N3 shoved.  Via B of
// radius 15 at 720,460 lies 28.3 - 20 = 8.3 from the round pad, clear of
// it, but 6.2 from the box's corner: the expel leaves it where it is.  At
// 712,455 B overlaps the pad and is shoved north, where N2 lets a via sit
// on its pad; on a pad with attach off the shove would carry B off a pad
// on which no via may stand, and the expel is refused.
TEST_F(push_test, expel_leaves_a_via_its_pad_already_clears) {
  struct row {
    const char* pad;
    int x, y;
    int result;
    bool moved;
  };
  const row rows[] = {
      {"ROUND", 720, 460, 0, false},
      {"ROUND", 712, 455, 1, true},
      {"DOT", 712, 455, -1, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.pad) + " " + std::to_string(r.x) + "," + std::to_string(r.y));
    load("(net N2 (pins U1-1) (rule (via_at_smd on))) (net N3)", via_at("N3", r.x, r.y),
         "(component " + std::string(r.pad) + " (place U1 700 440 front 0))");
    term_typ* u1 = find_net("N2")->first_term;
    while (u1 && !u1->isPinOrSmd()) u1 = u1->pterm;
    ASSERT_NE(u1, nullptr);
    shape_typ* pad = u1->shape;
    shape_typ rect;
    expel_rectangle(pad, &rect);
    push_engine_state.via_push = true;
    push_engine_state.expel_of_terminal = true;
    EXPECT_EQ(expel_box(3, &rect, DIR_N, pad, 1), r.result);
    push_engine_state.via_push = false;
    push_engine_state.expel_of_terminal = false;
    term_typ* b = first_via("N3");
    EXPECT_EQ(b->x != r.x || b->y != r.y, r.moved);
  }
}

// The via B of N3 shoved north by the expel of A (to 478, its pad
// 463..493) would end 7 below the round surface-mount pad U1-1 (500..510),
// closer than the clearance 8.  Where a via may sit on that pad (its net
// has via_at_smd on) the shove falls short by 8 + 493 - 500 = 1, of B's
// own net or another; where none may (no via_at_smd rule, or attach off),
// by everything: no further shift would help.  B stays where it is.
TEST_F(push_test, via_shove_towards_an_smd_pad_fails) {
  struct row {
    const char* pad_net;
    const char* pad;
    bool via_at_smd;
    int32_t shortfall;
  };
  const row rows[] = {
      {"N3", "ROUND", true, 1},
      {"N4", "ROUND", true, 1},
      {"N3", "ROUND", false, INT32_MAX},
      {"N4", "ROUND", false, INT32_MAX},
      {"N3", "DOT", true, INT32_MAX},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.pad_net) + " " + r.pad + (r.via_at_smd ? " via_at_smd" : ""));
    const std::string rule = r.via_at_smd ? " (rule (via_at_smd on))" : "";
    const std::string pad_net = "(net " + std::string(r.pad_net) + " (pins U1-1)" + rule + ")";
    load("(net N2) " + pad_net + (std::string(r.pad_net) == "N3" ? "" : " (net N3)"),
         via_at("N2", 700, 440) + via_on_top_at("N3", 700, 475),
         "(component " + std::string(r.pad) + " (place U1 700 505 front 0))");
    shape_typ* pad = first_via("N2")->shape;
    shape_typ rect;
    expel_rectangle(pad, &rect);
    push_engine_state.via_push = true;
    push_engine_state.expel_of_terminal = true;
    EXPECT_EQ(expel_box(3, &rect, DIR_N, pad, 1), -1);
    push_engine_state.via_push = false;
    push_engine_state.expel_of_terminal = false;
    EXPECT_EQ(push_engine_state.last_shortfall, r.shortfall);
    EXPECT_EQ(first_via("N3")->y, 475);
    EXPECT_EQ(wiring_of("N3"), "700,475>1000,475");
  }
}

// The expel north of via A of N2 (pad 425..455 x 685..715) meets via B
// of N3 touching it above (455..485) and N1's wire running north at 673,
// 7 beside both.  B goes first, shoved north by 8 + 455 - 455 = 8 to 478:
// the wire beside its sweep (685..715 x 455..493) goes round the sweep's
// clearance box (8 + 5 on each side) west at 672, from 442 to 506; then
// the expel looks again and the wire goes on round A's box (412..468),
// at 672 from 412.  Moved together, B's move and A's expel would both
// have bent the wire, and the expel failed.
TEST_F(push_test, expel_shoves_the_vias_in_its_way_before_the_wires) {
  load("(net N1) (net N2) (net N3)",
       via_at("N2", 700, 440) + via_on_top_at("N3", 700, 470) + wire_path("N1", "673 300 673 600"));
  ASSERT_GT(conflicts(), 0);
  EXPECT_EQ(expel_north_with_vias_shoved(first_via("N2")), 1);
  EXPECT_EQ(first_via("N3")->y, 478);
  EXPECT_EQ(wiring_of("N1"), "673,300>673,412 673,412>672,412 672,412>672,506 672,506>673,506 673,506>673,600");
  EXPECT_EQ(wiring_of("N3"), "700,478>700,470 700,470>1000,470");
  EXPECT_EQ(conflicts(), 0);
}

// The guarded expel of a terminal: what it cannot clear is rolled back and
// the shift that would clear the via is proposed; what it can clear stays.
TEST_F(push_test, guarded_expel_of_a_terminal_keeps_only_what_clears_it) {
  load("(net N2) (net N3)", via_at("N2", 700, 440) + via_on_top_at("N3", 700, 475));
  ASSERT_GT(conflicts(), 0);
  int32_t dx = 0, dy = 0;
  // The expel shoves the vias in the way: B goes to 478 and A is clear.
  EXPECT_EQ(try_push_wire(first_via("N2"), 1, 1, &dx, &dy), 0);
  EXPECT_EQ(first_via("N3")->y, 478);
  EXPECT_EQ(conflicts(), 0);
  // A pad with nothing round it: nothing to push.
  EXPECT_EQ(try_push_wire(first_via("N2"), 1, 1, &dx, &dy), 0);
}

// finish_via_shift: a wire end on the via gains a segment from the via's
// new place; a zero-length stub follows the via while the via stays on
// the stub's other end, else becomes a segment to that end.
TEST_F(push_test, via_shift_reconnects_the_wires_ending_on_it) {
  load("(net N2)", via_at("N2", 700, 500));
  term_typ* via = first_via("N2");
  EXPECT_EQ(finish_via_shift(via, 0, 20, false, false, nullptr), 1);
  EXPECT_EQ(via->x, 700);
  EXPECT_EQ(via->y, 520);
  EXPECT_EQ(wiring_of("N2"), "700,520>700,500 700,500>1000,500");
  // An offset of nothing changes nothing.
  EXPECT_EQ(finish_via_shift(via, 0, 0, false, false, nullptr), 1);
  EXPECT_EQ(wiring_of("N2"), "700,520>700,500 700,500>1000,500");
}

// auto_shift_via to a point off both axes takes the vertical step first;
// a step blocked by a wire of another net that cannot move leaves the via
// where it was.
TEST_F(push_test, auto_shift_via_moves_in_two_straight_steps) {
  load("(net N2)", via_at("N2", 700, 500));
  term_typ* via = first_via("N2");
  EXPECT_EQ(auto_shift_via(via, 760, 540), 0);
  EXPECT_EQ(via->x, 760);
  EXPECT_EQ(via->y, 540);
  EXPECT_EQ(auto_shift_via(via, 760, 540), 0);
  EXPECT_EQ(conflicts(), 0);
}

TEST(push_services, offsets_keep_the_newest_entry_of_a_shape) {
  PushOffsets offsets;
  shape_typ a, b;
  PushOffsets::entry* first = offsets.add(&a, 1, 2);
  offsets.add(&a, 3, 4);
  int32_t dx = 0, dy = 0;
  ASSERT_TRUE(offsets.find(&a, &dx, &dy));
  EXPECT_EQ(dx, 3);
  EXPECT_EQ(dy, 4);
  EXPECT_FALSE(offsets.find(&b, &dx, &dy));
  offsets.popTo(first);
  ASSERT_TRUE(offsets.find(&a, &dx, &dy));
  EXPECT_EQ(dx, 1);
  EXPECT_EQ(dy, 2);
  PushOffsets::entry outside;
  offsets.popTo(&outside);
  EXPECT_FALSE(offsets.find(&a, &dx, &dy));
  EXPECT_EQ(offsets.newest(), nullptr);
}

TEST(push_services, short_segment_is_at_most_twice_its_width_long) {
  struct row {
    int32_t x1, y1, x2, y2, width;
    bool is_short;
  };
  const row rows[] = {
      {5, 5, 5, 5, 0, true},      // no length: short whatever the width
      {0, 0, 21, 0, 10, false},   // 21 against 2 x 10
      {0, 0, 20, 0, 10, true},
      {0, 0, 10, 10, 10, true},   // Manhattan 20
      {0, 0, 11, 10, 10, false},
  };
  for (const row& r : rows) {
    shape_typ s;
    s.setShapeKind(PATH);
    s.setPoints(r.x1, r.y1, r.x2, r.y2);
    s.setDiameter(r.width);
    EXPECT_EQ(short_segment(&s), r.is_short) << r.x2 << "," << r.y2 << " w" << r.width;
  }
}

// The detour round the box 90..110 x 0..40 for each open side, with and
// without the gap of 2 x 5 on the open side: the points of its chain.
TEST(push_services, box_detour_runs_round_three_sides_and_splits_the_open_one) {
  const box_typ box(90, 0, 110, 40);
  using pts = std::vector<bend_point>;
  struct row {
    int open_side;
    bool gap;
    pts points;
  };
  const row rows[] = {
      {1, false, {{90, 0}, {90, 40}, {110, 40}, {110, 0}}},
      {2, false, {{110, 40}, {110, 0}, {90, 0}, {90, 40}}},
      {3, false, {{90, 40}, {110, 40}, {110, 0}, {90, 0}}},
      {4, false, {{110, 0}, {90, 0}, {90, 40}, {110, 40}}},
      // The bottom is left free between x = 95 and x = 105.
      {1, true, {{95, 0}, {90, 0}, {90, 40}, {110, 40}, {110, 0}, {105, 0}}},
      {2, true, {{105, 40}, {110, 40}, {110, 0}, {90, 0}, {90, 40}, {95, 40}}},
      {3, true, {{90, 25}, {90, 40}, {110, 40}, {110, 0}, {90, 0}, {90, 15}}},
      {4, true, {{110, 15}, {110, 0}, {90, 0}, {90, 40}, {110, 40}, {110, 25}}},
  };
  shape_typ tmpl;
  tmpl.setShapeKind(PATH);
  tmpl.setLayer(2);
  tmpl.setDiameter(7);
  for (const row& r : rows) {
    shape_typ *l = nullptr, *t = nullptr, *rt = nullptr, *b = nullptr;
    box_sides(box.xlo, box.ylo, box.xhi, box.yhi, &tmpl, &tmpl, &l, &t, &rt, &b);
    EXPECT_EQ(l->dir(), DIR_N);
    EXPECT_EQ(t->dir(), DIR_E);
    EXPECT_EQ(rt->dir(), DIR_S);
    EXPECT_EQ(b->dir(), DIR_W);
    EXPECT_LT(l->xlo, 90);  // widened by half the width
    shape_typ* chain = box_detour(box, l, t, rt, b, 5, r.gap, r.open_side);
    EXPECT_EQ(chain_points(chain), r.points) << "side " << r.open_side << " gap " << r.gap;
    for (const shape_typ* s = chain; s; s = s->next) {
      EXPECT_EQ(s->diameter, 7);
      EXPECT_EQ(s->zlo, 2);
      EXPECT_FALSE(s->zoned());
    }
    for (shape_typ* s : {l, t, rt, b, chain}) delete_shape_chain(s, false);
  }
}

// The walk round the box 0..100 x 0..50 pushed north: a line crossing it
// from side to side goes over the top; one meeting the open bottom goes
// round from the nearer half of it.
TEST(push_services, detour_walk_goes_round_from_the_nearer_half_of_the_open_side) {
  const box_typ box(0, 0, 100, 50);
  using pts = std::vector<bend_point>;
  struct row {
    bend_point enter, leave;
    int dir;
    pts walk;
  };
  const row rows[] = {
      {{0, 20}, {100, 20}, DIR_N, {{0, 20}, {0, 50}, {100, 50}, {100, 20}}},
      {{0, 20}, {100, 20}, DIR_S, {{0, 20}, {0, 0}, {100, 0}, {100, 20}}},
      {{100, 20}, {0, 20}, DIR_N, {{100, 20}, {100, 50}, {0, 50}, {0, 20}}},
      // Left side to the left half of the bottom: the short way.
      {{0, 20}, {30, 0}, DIR_N, {{0, 20}, {0, 0}, {30, 0}}},
      // Left side to the right half: round the far side.
      {{0, 20}, {70, 0}, DIR_N, {{0, 20}, {0, 50}, {100, 50}, {100, 0}, {70, 0}}},
      // From the gap round the far side to the other half.
      {{49, 0}, {80, 0}, DIR_N, {{49, 0}, {0, 0}, {0, 50}, {100, 50}, {100, 0}, {80, 0}}},
      // Both on the top, pushed east: along the top, the chain's own way.
      {{20, 50}, {80, 50}, DIR_E, {{20, 50}, {80, 50}}},
  };
  for (const row& r : rows) {
    box_crossing c;
    c.enter = r.enter;
    c.leave = r.leave;
    EXPECT_EQ(box_detour_walk(box, c, r.dir, 1), r.walk) << r.enter.x << "," << r.enter.y << " dir " << r.dir;
  }
}

// The copy a wire pushed straight keeps beside a slanted pusher piece,
// spacing 10 (moved by ceil(10 sqrt 2) = 15) and 7 (by 10): a north-east
// piece and a south-east one each way.  Only pieces at 45 degrees pushed
// straight have one.
TEST(push_services, jog_copy_runs_the_spacing_away_on_the_push_side) {
  struct row {
    bend_point a, b;
    int dir;
    int32_t spacing;
    bool made;
    bend_point ca, cb;
  };
  const row rows[] = {
      {{0, 0}, {100, 100}, DIR_N, 10, true, {-15, 0}, {85, 100}},
      {{0, 0}, {100, 100}, DIR_S, 10, true, {15, 0}, {115, 100}},
      {{0, 0}, {100, 100}, DIR_E, 10, true, {0, -15}, {100, 85}},
      {{0, 0}, {100, 100}, DIR_W, 10, true, {0, 15}, {100, 115}},
      {{0, 100}, {100, 0}, DIR_N, 10, true, {15, 100}, {115, 0}},
      {{0, 100}, {100, 0}, DIR_S, 10, true, {-15, 100}, {85, 0}},
      {{0, 100}, {100, 0}, DIR_E, 10, true, {0, 115}, {100, 15}},
      {{0, 100}, {100, 0}, DIR_W, 10, true, {0, 85}, {100, -15}},
      // Running the other way along the same lines: the same sides.
      {{100, 100}, {0, 0}, DIR_N, 7, true, {90, 100}, {-10, 0}},
      {{100, 0}, {0, 100}, DIR_E, 7, true, {100, 10}, {0, 110}},
      {{0, 0}, {100, 0}, DIR_N, 10, false, {}, {}},
      {{0, 0}, {100, 50}, DIR_N, 10, false, {}, {}},
      {{0, 0}, {100, 100}, DIR_NW, 10, false, {}, {}},
  };
  for (const row& r : rows) {
    bend_point ca{-1, -1}, cb{-1, -1};
    const bool made = jog_copy_of_segment(r.a, r.b, r.dir, r.spacing, &ca, &cb);
    EXPECT_EQ(made, r.made) << r.a.x << "," << r.a.y << " dir " << r.dir;
    if (!made || !r.made) continue;
    EXPECT_EQ(ca, r.ca) << r.a.x << "," << r.a.y << " dir " << r.dir;
    EXPECT_EQ(cb, r.cb) << r.a.x << "," << r.a.y << " dir " << r.dir;
  }
}

// The detour of a north push round the box -10..110 x -10..110 (open at
// the bottom with a gap of 2 x 5 round x = 50) with the copy beside a
// slanted pusher let in: the copy's line cuts off the corner it passes,
// however short the copy itself; a roof of two slanted pieces cuts both
// top corners; a copy meeting the outline once, or not at all, lets in
// nothing.
TEST(push_services, splice_cuts_the_corner_on_the_push_side_along_the_copy) {
  using pts = std::vector<bend_point>;
  const pts box{{45, -10}, {-10, -10}, {-10, 110}, {110, 110}, {110, -10}, {55, -10}};
  const pts roof_box{{45, -10}, {-10, -10}, {-10, 60}, {110, 60}, {110, -10}, {55, -10}};
  struct row {
    const char* what;
    pts first, second, spliced;
  };
  const row rows[] = {
      {"north-east piece", box, {{-15, 0}, {85, 100}},
       {{45, -10}, {-10, -10}, {-10, 5}, {95, 110}, {110, 110}, {110, -10}, {55, -10}}},
      {"north-east piece run backwards", box, {{85, 100}, {-15, 0}},
       {{45, -10}, {-10, -10}, {-10, 5}, {95, 110}, {110, 110}, {110, -10}, {55, -10}}},
      {"south-east piece", box, {{15, 100}, {115, 0}},
       {{45, -10}, {-10, -10}, {-10, 110}, {5, 110}, {110, 5}, {110, -10}, {55, -10}}},
      {"short copy", box, {{20, 35}, {30, 45}},
       {{45, -10}, {-10, -10}, {-10, 5}, {95, 110}, {110, 110}, {110, -10}, {55, -10}}},
      {"meets once", {{0, 0}, {0, 100}}, {{-50, -40}, {-40, -30}}, {}},
      {"meets nowhere", {{0, 0}, {0, 10}, {10, 10}}, {{0, 100}, {10, 110}}, {}},
  };
  for (const row& r : rows) EXPECT_EQ(splice_point_chains(r.first, r.second), r.spliced) << r.what;
  // The roof 0,0 to 50,50 to 100,0: its two copies, one after the other.
  const pts once = splice_point_chains(roof_box, {{-15, 0}, {35, 50}});
  EXPECT_EQ(once, (pts{{45, -10}, {-10, -10}, {-10, 5}, {45, 60}, {110, 60}, {110, -10}, {55, -10}}));
  EXPECT_EQ(splice_point_chains(once, {{65, 50}, {115, 0}}),
            (pts{{45, -10}, {-10, -10}, {-10, 5}, {45, 60}, {55, 60}, {110, 5}, {110, -10}, {55, -10}}));
  // Over shape chains: the first chain's width and layer.
  shape_typ* first = nullptr;
  shape_typ* tail = nullptr;
  for (size_t i = 0; i + 1 < box.size(); ++i) {
    shape_typ* s = create_path_shape(nullptr, OBJ_WIRE, box[i].x, box[i].y, box[i + 1].x, box[i + 1].y, 7, 0, 2);
    s->next = nullptr;
    if (tail) tail->next = s;
    else first = s;
    tail = s;
  }
  shape_typ* second = create_path_shape(nullptr, OBJ_WIRE, -15, 0, 85, 100, 3, 0, 1);
  second->next = nullptr;
  shape_typ* spliced = push_splice_paths(first, second);
  ASSERT_NE(spliced, nullptr);
  EXPECT_EQ(chain_points(spliced), (pts{{45, -10}, {-10, -10}, {-10, 5}, {95, 110}, {110, 110}, {110, -10}, {55, -10}}));
  for (const shape_typ* s = spliced; s; s = s->next) {
    EXPECT_EQ(s->diameter, 7);
    EXPECT_EQ(s->zlo, 2);
  }
  EXPECT_EQ(chain_points(first), box);  // left as it was
  for (shape_typ* c : {first, second, spliced}) delete_shape_chain(c, false);
}

// The push wires box 0..100 x 0..100: a path across a diagonal gives the
// Manhattan distance from the crossing to the corner in the direction.
TEST(push_services, distance_to_push_box_corner_measures_along_the_diagonal) {
  shape_typ a, b;
  a.setShapeKind(RECTANGLE);
  a.set(0, 0, 50, 50);
  b.setShapeKind(RECTANGLE);
  b.set(40, 40, 100, 100);
  push_wires_bbox({&a, &b});
  EXPECT_EQ(push_wires_box().xlo, 0);
  EXPECT_EQ(push_wires_box().yhi, 100);
  struct row {
    int32_t x1, y1, x2, y2;
    int dir;
    bool crosses;
    int64_t distance;
  };
  const row rows[] = {
      {0, 60, 60, 60, DIR_NE, true, 80},   // meets (60, 60); (100, 100) lies 40 + 40 off
      {0, 60, 60, 60, DIR_SW, true, 120},  // to (0, 0)
      {0, 60, 60, 60, DIR_SE, true, 120},  // meets (40, 60) on the other diagonal; (100, 0)
      {0, 60, 60, 60, DIR_NW, true, 80},   // to (0, 100)
      {0, 60, 30, 60, DIR_NE, false, 0},   // ends short of the diagonal
      {0, 60, 60, 60, DIR_N, false, 0},    // no diagonal direction
  };
  for (const row& r : rows) {
    shape_typ p;
    p.setShapeKind(PATH);
    p.setPoints(r.x1, r.y1, r.x2, r.y2);
    int64_t d = 0;
    EXPECT_EQ(distance_to_push_box_corner(&p, &d, r.dir), r.crosses) << r.x2 << " dir " << r.dir;
    if (r.crosses) EXPECT_EQ(d, r.distance) << r.x2 << " dir " << r.dir;
  }
  shape_typ rect;
  rect.setShapeKind(RECTANGLE);
  int64_t d = 0;
  EXPECT_FALSE(distance_to_push_box_corner(&rect, &d, DIR_NE));
  push_wires_bbox({});
  EXPECT_FALSE(distance_to_push_box_corner(&a, &d, DIR_NE));
}

namespace {
// A wire shape of width 10 from (x1, y1) to (x2, y2), owned by nothing.
void wire_piece(shape_typ& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  s.setShapeKind(PATH);
  s.setObjKind(OBJ_WIRE);
  s.setPoints(x1, y1, x2, y2);
  s.setDiameter(10);
  s.setLayer(0);
  s.updateBox();
}
}  // namespace

// How far N2's wire (100,110)..(200,110), box 95..205 x 105..115, would
// have had to move to clear N1's diagonal (0,0)..(100,100), which it
// comes too close to, with the 8 mil clearance: across the boxes for the
// straight directions, in x + y or x - y from the pusher's end point
// (100, 100) for the diagonal ones.
TEST_F(push_test, needed_distance_in_each_direction) {
  load("(net N1) (net N2)", wire_path("N1", "0 0 100 100") + wire_path("N2", "100 110 200 110"));
  shape_typ* pusher = first_wire("N1")->shape;
  shape_typ* obstacle = first_wire("N2")->shape;
  ASSERT_EQ(obstacle->xlo, 95);
  ASSERT_EQ(obstacle->ylo, 105);
  const int layer = pusher->zlo;
  ASSERT_EQ(objects_conflict(pusher, obstacle, layer), 8);
  struct row {
    int dir;
    int32_t needed;
  };
  const row rows[] = {
      {DIR_NE, 8},   // (100 + 100 + 16 - 95 - 105) / 2
      {DIR_SW, 68},  // (205 + 115 + 16 - 200) / 2
      {DIR_SE, 18},  // (0 + 115 - 95 + 16) / 2
      {DIR_NW, 58},  // (0 + 205 - 105 + 16) / 2
      {DIR_N, 8 + pusher->yhi - 105},
      {DIR_W, 8 + 205 - pusher->xlo},
      {0, INT32_MAX},
  };
  for (const row& r : rows) EXPECT_EQ(push_needed_distance(pusher, obstacle, r.dir, layer), r.needed) << r.dir;
  // Never below nothing: N1 pushed south-west from N2's end (200, 110)
  // would already be clear.
  EXPECT_EQ(push_needed_distance(obstacle, pusher, DIR_SW, layer), 0);
}

// Which of two wire shapes a push through the box 0..100 x 0..100 meets
// first: a probe runs across the box in the direction (diagonally from
// the corner the push comes from), and the shape it meets strictly first
// lies before the other.  Diagonally the other must cover the first across
// the push.
TEST(push_services, probe_finds_the_shape_a_push_meets_first) {
  const box_typ box(0, 0, 100, 100);
  struct row {
    const char* what;
    int32_t a[4], b[4];
    int dir;
    bool before;
  };
  const row rows[] = {
      {"north, lower first", {0, 30, 100, 30}, {0, 60, 100, 60}, DIR_N, true},
      {"north, upper second", {0, 60, 100, 60}, {0, 30, 100, 30}, DIR_N, false},
      {"south, upper first", {0, 60, 100, 60}, {0, 30, 100, 30}, DIR_S, true},
      {"north, a diagonal met at y 30", {20, 0, 80, 60}, {0, 60, 100, 60}, DIR_N, true},
      {"north-east, nearer the low corner", {0, 60, 60, 0}, {40, 100, 100, 40}, DIR_NE, true},
      {"north-east, farther", {40, 100, 100, 40}, {0, 60, 60, 0}, DIR_NE, false},
      {"north-east, the other too short across", {0, 60, 60, 0}, {60, 90, 90, 60}, DIR_NE, false},
      {"south-west, nearer the high corner", {40, 100, 100, 40}, {0, 60, 60, 0}, DIR_SW, true},
      {"south-east, nearer the top left", {0, 40, 60, 100}, {40, 0, 100, 60}, DIR_SE, true},
      {"north-west, nearer the bottom right", {40, 0, 100, 60}, {0, 40, 60, 100}, DIR_NW, true},
  };
  for (const row& r : rows) {
    shape_typ a, b;
    wire_piece(a, r.a[0], r.a[1], r.a[2], r.a[3]);
    wire_piece(b, r.b[0], r.b[1], r.b[2], r.b[3]);
    EXPECT_EQ(push_probe_before(&a, &b, r.dir, box), r.before) << r.what;
    EXPECT_EQ(push_shape_before(&a, &b, r.dir, box), r.before) << r.what;
  }
  // A shape running along the push is before nothing.
  shape_typ along, across;
  wire_piece(along, 0, 0, 50, 50);
  wire_piece(across, 40, 100, 100, 40);
  EXPECT_FALSE(push_shape_before(&along, &across, DIR_NE, box));
}

// A wire shape R (40,100)..(100,40) behind a range pushed north-east
// through the box 0..100 x 0..100 is shadowed when the range's pieces that
// meet the box's diagonal before R together cover it across the push.
TEST(push_services, diagonal_shadow_needs_the_range_to_cover_the_obstacle) {
  const box_typ box(0, 0, 100, 100);
  struct row {
    const char* what;
    std::vector<std::array<int32_t, 4>> range;
    bool shadowed;
  };
  const row rows[] = {
      {"one piece covering it", {{0, 60, 60, 0}}, true},
      {"two pieces covering it together", {{0, 60, 30, 30}, {30, 30, 60, 0}}, true},
      {"a short piece", {{0, 20, 20, 0}}, false},
      {"a piece beyond it", {{60, 100, 100, 60}}, false},
      {"a piece along the push", {{0, 0, 30, 30}}, false},
  };
  shape_typ r;
  wire_piece(r, 40, 100, 100, 40);
  for (const row& c : rows) {
    std::vector<shape_typ> pieces(c.range.size());
    std::vector<const shape_typ*> range;
    for (size_t i = 0; i < c.range.size(); ++i) {
      wire_piece(pieces[i], c.range[i][0], c.range[i][1], c.range[i][2], c.range[i][3]);
      range.push_back(&pieces[i]);
    }
    EXPECT_EQ(push_diagonal_shadowed(range, &r, DIR_NE, box), c.shadowed) << c.what;
  }
  // Only diagonal pushes of wire shapes.
  shape_typ q;
  wire_piece(q, 0, 60, 60, 0);
  EXPECT_FALSE(push_diagonal_shadowed({&q}, &r, DIR_N, box));
}

// The behind tests against a pusher box 100..200 x 100..200 with no
// terminal: a wire is behind when it lies wholly on the side the push
// comes from (strictly), another shape when it only reaches that side.
TEST(push_services, behind_tests_look_back_along_the_push) {
  shape_typ pusher;
  pusher.setShapeKind(RECTANGLE);
  pusher.set(100, 100, 200, 200);
  struct row {
    int32_t xlo, ylo, xhi, yhi;
    int dir;
    bool wire_behind;
  };
  const row rows[] = {
      {0, 50, 300, 99, DIR_N, true},   {0, 50, 300, 100, DIR_N, false}, {0, 201, 300, 250, DIR_S, true},
      {0, 200, 300, 250, DIR_S, false}, {50, 0, 99, 300, DIR_E, true},  {201, 0, 250, 300, DIR_W, true},
      {0, 150, 300, 160, DIR_E, false},
  };
  for (const row& r : rows) {
    shape_typ a;
    a.setShapeKind(PATH);
    a.setObjKind(OBJ_WIRE);
    a.setPoints(r.xlo, r.ylo, r.xhi, r.ylo);
    a.setDir(DIR_E);
    a.set(r.xlo, r.ylo, r.xhi, r.yhi);
    EXPECT_EQ(push_wire_shape_behind(&a, &pusher, r.dir), r.wire_behind) << r.ylo << " dir " << r.dir;
  }
}

// The notch east 200..600, north to 560, back west to 500, then on north:
// its mouth is x = 500, and cutting it there saves 2 x 100.
TEST_F(push_test, notch_is_cut_at_its_mouth_unless_something_forbids_it) {
  const std::string notch = wire_path("N1", "200 500 600 500 600 560 500 560 500 700");
  const char* before = "200,500>600,500 600,500>600,560 600,560>500,560 500,560>500,700";
  struct row {
    const char* what;
    std::string extra;  // more wiring
    int32_t budget;
    bool strict, fix_middle;
    int64_t removed;
    const char* after;
  };
  const row rows[] = {
      {"plain", "", kNoLengthLimit, false, false, 200, "200,500>500,500 500,500>500,700"},
      // A budget that cannot pay for the whole cut pulls the cut back
      // until the notch loses half the budget in depth; when that half is
      // less than the smallest notch (18) the cut is refused.
      {"budget too small", "", 150, false, false, 150,
       "200,500>525,500 525,500>525,560 525,560>500,560 500,560>500,700"},
      {"budget far too small", "", 30, false, false, 0, before},
      {"budget enough", "", 250, false, false, 200, "200,500>500,500 500,500>500,700"},
      {"middle fixed", "", kNoLengthLimit, false, true, 0, before},
      {"strict and a wide notch", "", kNoLengthLimit, true, false, 0, before},
      {"wire at the mouth", wire_path("N2", "510 520 510 540"), kNoLengthLimit, false, false, 0, before},
      // Copper of the wire's own net that overlaps the notch's far side
      // but has no point on it: the notch is all that joins the two.
      {"own net joined only by the notch", wire_path("N1", "606 530 800 530"), kNoLengthLimit, false, false, 0,
       before},
      {"own net joined where the wire stays", wire_path("N1", "300 506 300 700"), kNoLengthLimit, false, false,
       200, "200,500>500,500 500,500>500,700"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N2)", notch + r.extra);
    wire_typ* w = wire_from("N1", 200, 500);
    ASSERT_NE(w, nullptr);
    if (r.fix_middle) w->shape->next->setFixed(true);
    int32_t budget = r.budget;
    EXPECT_EQ(remove_wire_notches(w, budget, true, r.strict), r.removed);
    EXPECT_EQ(shapes_of(w), r.after);
    if (r.budget != kNoLengthLimit) {
      EXPECT_EQ(budget, r.budget - r.removed);
    }
  }
  load("(net N1)", notch);
  EXPECT_EQ(remove_notches(10), 1);
  EXPECT_EQ(wiring_of("N1"), "200,500>500,500 500,500>500,700");
  EXPECT_EQ(conflicts(), 0);
  // While a wire is selected the whole-design pass cuts only selected ones.
  load("(net N1) (net N2)", notch + wire_path("N2", "200 900 600 900 600 960 500 960 500 1100"));
  set_wire_selection(first_wire("N2"), SELECT_ON, false);
  EXPECT_EQ(remove_notches(10), 1);
  EXPECT_EQ(wiring_of("N1"), before);
  EXPECT_EQ(wiring_of("N2"), "200,900>500,900 500,900>500,1100");
}

// A notch whose middle segment runs slanted (east 200..600, north-east to
// 660,560, west to 500, north) is cut at its mouth x = 500 as a square one:
// the wire loses both legs' run past the mouth and the slant's run across.
// A keep_notch rule cuts only notches narrower than its length; the square
// notch's middle is 60 long.
TEST_F(push_test, slanted_or_kept_notch_is_cut_as_its_rules_say) {
  struct row {
    const char* what;
    const char* points;
    int32_t keep_notch;  // 0: no keep_notch rule
    int64_t removed;
    const char* after;
  };
  const char* square = "200 500 600 500 600 560 500 560 500 700";
  const row rows[] = {
      {"slanted middle", "200 500 600 500 660 560 500 560 500 700", 0, 320, "200,500>500,500 500,500>500,700"},
      // A second leg ending short of the first leg's end leaves the notch
      // no mouth that both legs reach.
      {"slanted middle without a mouth", "200 500 600 500 660 560 630 560 630 700", 0, 0,
       "200,500>600,500 600,500>660,560 660,560>630,560 630,560>630,700"},
      {"keep_notch longer than the middle", square, 70, 200, "200,500>500,500 500,500>500,700"},
      {"keep_notch shorter than the middle", square, 50, 0,
       "200,500>600,500 600,500>600,560 600,560>500,560 500,560>500,700"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1)", wire_path("N1", r.points));
    keep_notch_given = r.keep_notch > 0;
    if (r.keep_notch > 0) design_default_rule().accordion_gap = r.keep_notch;
    wire_typ* w = wire_from("N1", 200, 500);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(remove_notches_unbudgeted(w, true, false), r.removed);
    EXPECT_EQ(shapes_of(w), r.after);
    EXPECT_EQ(conflicts(), 0);
    keep_notch_given = false;
  }
}

// A wire routed along a global guide (a box 150..700 x 450..550 round its
// first leg only) keeps its notch outside the clean phase, where the cut
// would leave the guide; in the clean phase the cut is made unless
// "clean_follow_global" asks it to keep to the guide there too.
TEST_F(push_test, notch_of_a_guided_wire_is_cut_only_where_the_guide_allows) {
  struct row {
    const char* what;
    int phase;
    bool follow_global;
    int64_t removed;
  };
  const row rows[] = {
      {"routing phase", 2, false, 0},
      {"clean phase", 3, false, 200},
      {"clean phase following the guide", 3, true, 0},
  };
  const int saved_phase = route_attempt.phase;
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1)", wire_path("N1", "200 500 600 500 600 560 500 560 500 700"));
    wire_typ* w = wire_from("N1", 200, 500);
    ASSERT_NE(w, nullptr);
    gpath_typ guide;
    guide.setShapeKind(RECTANGLE);
    guide.set(150, 450, 700, 550);
    guide.setLayer(w->shape->zlo);
    w->gpaths = &guide;
    route_attempt.phase = r.phase;
    settings.clean_follow_global = r.follow_global;
    EXPECT_EQ(remove_notches_unbudgeted(w, true, false), r.removed);
    w->gpaths = nullptr;
    settings.clean_follow_global = false;
  }
  route_attempt.phase = saved_phase;
}

// Three wires at the free point 500,500: two leave it north together, one
// to 500,700 and on east, the other to 500,600 and on west; the third runs
// east.  The point slides up to where the two part (500,600), the wire
// that parts there starts there, the longer one is cut back to it and the
// third reaches it by a new first piece.  Where the two part at y = 0 the
// point has no place to go: nothing changes.
TEST_F(push_test, free_point_slides_to_where_two_of_its_wires_part) {
  struct row {
    const char* what;
    std::string wiring;
    int32_t x0, y0;  // the free point before
    int32_t x, y;    // and afterwards
    const char* after;
  };
  const row rows[] = {
      {"parting at 500,600",
       wire_path("N1", "500 500 500 700 800 700") + wire_path("N1", "500 500 500 600 300 600") +
           wire_path("N1", "500 500 800 500"),
       500, 500, 500, 600, "500,600>500,500 500,500>800,500 500,600>300,600 500,600>500,700 500,700>800,700"},
      {"parting on the zero line",
       wire_path("N1", "500 -200 500 0 800 0") + wire_path("N1", "500 -200 500 100 300 100") +
           wire_path("N1", "500 -200 800 -200"),
       500, -200, 500, -200, "500,-200>800,-200 500,-200>500,100 500,100>300,100 500,-200>500,0 500,0>800,0"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1)", r.wiring);
    term_typ* point = find_net("N1")->first_term;
    while (point && !(point->node() == XYZ && point->x == r.x0 && point->y == r.y0)) point = point->pterm;
    ASSERT_NE(point, nullptr);
    push_reform_tjunctions(point);
    EXPECT_EQ(point->x, r.x);
    EXPECT_EQ(point->y, r.y);
    EXPECT_EQ(wiring_of("N1"), r.after);
    for (const wire_typ* w = find_net("N1")->first_wire; w; w = w->next_in_net)
      EXPECT_TRUE(w->from == point || w->to == point) << shapes_of(w);
  }
}

// A wide notch whose first or last segment leaves a surface-mount pad along
// the pad's long side is the wire's way out of the pad: it stays.  Leaving
// across the pad, or with a middle segment narrower than the smallest
// notch, it is cut.
TEST_F(push_test, notch_at_a_pad_keeps_the_exit_along_the_pad) {
  struct row {
    const char* what;
    const char* part;
    const char* points;
    int64_t removed;
  };
  const row rows[] = {
      {"east out of a wide pad", "SPLIT", "200 500 600 500 600 560 500 560 500 700", 0},
      {"east out of a tall pad", "TALL", "200 500 600 500 600 560 500 560 500 700", 200},
      // The same notch walked from its far end: it arrives at the pad.
      {"arriving at a wide pad", "SPLIT", "500 700 500 560 600 560 600 500 200 500", 0},
      {"narrow notch at a wide pad", "SPLIT", "200 500 600 500 600 510 500 510 500 700", 200},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1 (pins U1-1))", wire_path("N1", r.points),
         std::string("(component ") + r.part + " (place U1 200 500 front 0))");
    ASSERT_NE(first_wire("N1"), nullptr);
    EXPECT_EQ(remove_notches_unbudgeted(first_wire("N1"), true, false), r.removed);
  }
}

// The walk round a box from where a polyline enters it to where it leaves,
// both ways; the box is 80..120 x 40..70 unless the row says otherwise.
TEST(push_bend_geometry, polyline_goes_round_the_box_from_its_entry_to_its_exit) {
  using line = std::vector<bend_point>;
  struct row {
    const char* what;
    box_typ box;
    line in;
    size_t first, last;
    line counter_clockwise, clockwise;
    int64_t ccw_length, cw_length;
  };
  const box_typ b(80, 40, 120, 70);
  const row rows[] = {
      {"east through the middle, nearer the bottom", b, {{0, 50}, {200, 50}}, 0, 0,
       {{0, 50}, {80, 50}, {80, 40}, {120, 40}, {120, 50}, {200, 50}},
       {{0, 50}, {80, 50}, {80, 70}, {120, 70}, {120, 50}, {200, 50}}, 60, 80},
      {"west, the walk keeps the polyline's own way", b, {{200, 60}, {0, 60}}, 0, 0,
       {{200, 60}, {120, 60}, {120, 70}, {80, 70}, {80, 60}, {0, 60}},
       {{200, 60}, {120, 60}, {120, 40}, {80, 40}, {80, 60}, {0, 60}}, 60, 80},
      {"diagonal from the left side to the top", box_typ(90, 80, 130, 110), {{0, 0}, {200, 200}}, 0, 0,
       {{0, 0}, {90, 90}, {90, 80}, {130, 80}, {130, 110}, {110, 110}, {200, 200}},
       {{0, 0}, {90, 90}, {90, 110}, {110, 110}, {200, 200}}, 100, 40},
      // The stretch spans the bend inside the box: both of its segments go.
      {"a corner inside the box", b, {{0, 50}, {100, 50}, {100, 200}}, 0, 1,
       {{0, 50}, {80, 50}, {80, 40}, {120, 40}, {120, 70}, {100, 70}, {100, 200}},
       {{0, 50}, {80, 50}, {80, 70}, {100, 70}, {100, 200}}, 100, 40},
      {"starting on the edge", b, {{80, 50}, {200, 50}}, 0, 0,
       {{80, 50}, {80, 40}, {120, 40}, {120, 50}, {200, 50}},
       {{80, 50}, {80, 70}, {120, 70}, {120, 50}, {200, 50}}, 60, 80},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    box_crossing c;
    ASSERT_TRUE(find_box_crossing(r.in, r.box, &c));
    EXPECT_EQ(c.first, r.first);
    EXPECT_EQ(c.last, r.last);
    EXPECT_EQ(detour_round_box(r.in, r.box, c, bend_way::counter_clockwise), r.counter_clockwise);
    EXPECT_EQ(detour_round_box(r.in, r.box, c, bend_way::clockwise), r.clockwise);
    EXPECT_EQ(walk_length(r.box, c, bend_way::counter_clockwise), r.ccw_length);
    EXPECT_EQ(walk_length(r.box, c, bend_way::clockwise), r.cw_length);
  }
}

TEST(push_bend_geometry, polyline_that_cannot_go_round_is_refused) {
  using line = std::vector<bend_point>;
  const box_typ b(80, 40, 120, 70);
  struct row {
    const char* what;
    line in;
  };
  const row rows[] = {
      {"passing beside", {{0, 30}, {200, 30}}},
      {"running along the edge", {{0, 40}, {200, 40}}},
      {"touching a corner", {{60, 60}, {100, 20}}},
      {"ending inside", {{0, 50}, {100, 50}}},
      {"starting inside", {{100, 50}, {100, 200}}},
      {"entering at an angle that is neither orthogonal nor diagonal", {{0, 0}, {200, 100}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    box_crossing c;
    EXPECT_FALSE(find_box_crossing(r.in, b, &c));
  }
}

// The walk round a box with its corners cut at 45 degrees (467..533 on
// both axes, cut 19: the room a wire of width 10 keeps at clearance 8 from
// a round pad of diameter 40 at 500,500).  A line at 45 degrees 7 inside
// the south-east side enters on the bottom and leaves on the right: the
// short way runs along that side, the long way round the seven others;
// lengths count the larger axis step of each side.  A slanted line that
// meets a side slanted the other way between two whole points, or ends
// inside, cannot go round.
TEST(push_bend_geometry, polyline_goes_round_the_cut_corners_of_a_box) {
  using line = std::vector<bend_point>;
  const bend_region octagon{box_typ(467, 467, 533, 533), 19, {}};
  const line in{{340, 300}, {740, 700}};
  box_crossing c;
  ASSERT_TRUE(find_region_crossing(in, octagon, &c));
  EXPECT_EQ(c.enter, (bend_point{507, 467}));
  EXPECT_EQ(c.leave, (bend_point{533, 493}));
  EXPECT_EQ(detour_round_region(in, octagon, c, bend_way::counter_clockwise),
            (line{{340, 300}, {507, 467}, {514, 467}, {533, 486}, {533, 493}, {740, 700}}));
  EXPECT_EQ(detour_round_region(in, octagon, c, bend_way::clockwise),
            (line{{340, 300}, {507, 467}, {486, 467}, {467, 486}, {467, 514}, {486, 533}, {514, 533}, {533, 514},
                  {533, 493}, {740, 700}}));
  EXPECT_EQ(region_walk_length(octagon, c, bend_way::counter_clockwise), 33);
  EXPECT_EQ(region_walk_length(octagon, c, bend_way::clockwise), 155);
  const bend_region small{box_typ(0, 0, 100, 100), 30, {}};
  struct row {
    const char* what;
    line in;
  };
  const row refused[] = {
      {"meeting the slanted sides between whole points", {{-50, 151}, {151, -50}}},
      {"passing through the cut-off corner of the box", {{75, 110}, {110, 75}}},
      {"ending inside", {{-50, 50}, {50, 50}}},
  };
  for (const row& r : refused) {
    SCOPED_TRACE(r.what);
    EXPECT_FALSE(find_region_crossing(r.in, small, &c));
  }
}

// The room a wire at 45 degrees keeps from a rectangular pad when pushed
// at 45 degrees: the pad TALL at 500,500 (490..510 x 480..520), clearance
// 8 and width 10, so each slanted side lies ceil(sqrt 2 x 18) = 26 out
// from the box's corner along the axes: x + y from 944 to 1056, x - y from
// -56 to 56, corners 500,444 / 556,500 / 500,556 / 444,500; 26 / sqrt 2 =
// 18.4 from the pad's corner.  The wire on x = y pushed south-east walks
// from where it meets the south-west side over the south-east one, beside
// its own line, back to the north-east one.  On x - y = 1 the sides move
// out by one unit to odd sums, so that the corners and the points where
// the wire meets the sides are whole.  A round pad or a push that is not
// at 45 degrees has no diamond; a straight wire has the same one.
TEST_F(push_test, a_wire_at_45_degrees_goes_round_a_rectangular_pad_along_its_diamond) {
  using line = std::vector<bend_point>;
  struct row {
    const char* what;
    const char* wire;
    line outline;
    line bent;
  };
  const row rows[] = {
      {"on x = y", "300 300 700 700", {{500, 444}, {556, 500}, {500, 556}, {444, 500}},
       {{300, 300}, {472, 472}, {500, 444}, {556, 500}, {528, 528}, {700, 700}}},
      {"on x - y = 1", "300 299 700 699", {{500, 443}, {557, 500}, {500, 557}, {443, 500}},
       {{300, 299}, {472, 471}, {500, 443}, {557, 500}, {529, 528}, {700, 699}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N2 (pins U1-1))", wire_path("N1", r.wire), "(component TALL (place U1 500 500 front 0))");
    term_typ* u1 = find_net("N2")->first_term;
    while (u1 && !u1->isPinOrSmd()) u1 = u1->pterm;
    ASSERT_NE(u1, nullptr);
    shape_typ* wire = first_wire("N1")->shape;
    bend_region diamond;
    ASSERT_TRUE(clearance_diamond(u1->shape, wire, wire->zlo, DIR_SE, &diamond));
    EXPECT_EQ(diamond.outline, r.outline);
    EXPECT_TRUE(diamond.box.sameBox(box_typ(r.outline[3].x, r.outline[0].y, r.outline[1].x, r.outline[2].y)));
    const line in{{wire->xpt, wire->ypt}, {wire->xsize, wire->ysize}};
    box_crossing c;
    ASSERT_TRUE(find_region_crossing(in, diamond, &c));
    EXPECT_EQ(detour_round_region(in, diamond, c, bend_way::counter_clockwise), r.bent);
    EXPECT_FALSE(clearance_diamond(u1->shape, wire, wire->zlo, DIR_S, &diamond));
  }
  // A straight wire meets the slanted sides on whole points whatever
  // their sums: the diamond is the first row's.  On y = 510 it enters at
  // 454,510 on the north-west side and leaves at 546,510 on the north-east
  // one; clockwise it goes over the top corner.
  load("(net N1) (net N2 (pins U1-1))", wire_path("N1", "300 510 700 510"), "(component TALL (place U1 500 500 front 0))");
  term_typ* u1 = find_net("N2")->first_term;
  while (u1 && !u1->isPinOrSmd()) u1 = u1->pterm;
  ASSERT_NE(u1, nullptr);
  bend_region diamond;
  shape_typ* straight = first_wire("N1")->shape;
  ASSERT_TRUE(clearance_diamond(u1->shape, straight, 1, DIR_SE, &diamond));
  EXPECT_EQ(diamond.outline, rows[0].outline);
  const line in{{straight->xpt, straight->ypt}, {straight->xsize, straight->ysize}};
  box_crossing c;
  ASSERT_TRUE(find_region_crossing(in, diamond, &c));
  EXPECT_EQ(detour_round_region(in, diamond, c, bend_way::clockwise),
            (line{{300, 510}, {454, 510}, {500, 556}, {546, 510}, {700, 510}}));
  load("(net N1) (net N2 (pins U1-1))", wire_path("N1", "300 300 700 700"), "(component DOT (place U1 500 500 front 0))");
  u1 = find_net("N2")->first_term;
  while (u1 && !u1->isPinOrSmd()) u1 = u1->pterm;
  ASSERT_NE(u1, nullptr);
  EXPECT_FALSE(clearance_diamond(u1->shape, first_wire("N1")->shape, 1, DIR_SE, &diamond));
}

// A diagonal wire through a pad of two shapes (680..720 x 515..545): the
// level push moves no diagonal segment, so the pass bends the wire round
// the pad, over the nearer corner of the box that keeps clearance 8 and
// half the width 5 from it (667..733 x 502..558), and cuts it on the
// diagonal again where that box's top meets it.
// N1's path 500,500 to 600,600 pushes north (a pusher path, as a route's
// new piece pushes) across N2 at y = 540.  Round the box of the path grown
// by the clearance and the two half widths (482..618 x 482..618) N2 goes
// over the top.  With jogs at 45 degrees (the jog option 2, a snap angle
// that is not orthogonal, in an interactive command) it runs beside the
// path instead, ceil(18 sqrt 2) = 26 west of its line (18.4 from it), from
// its own line at 514,540 to the top at 592,618: the box's north-west
// corner is cut.  An orthogonal snap angle leaves the box.
TEST_F(push_test, a_wire_pushed_straight_by_a_slanted_path_runs_beside_it_with_jogs_at_45_degrees) {
  struct row {
    int jog, snap_angle;
    const char* expected;
  };
  const row rows[] = {
      {1, 2, "200,540>482,540 482,540>482,618 482,618>618,618 618,618>618,540 618,540>1200,540"},
      {2, 2, "200,540>514,540 514,540>592,618 592,618>618,618 618,618>618,540 618,540>1200,540"},
      {2, 1, "200,540>482,540 482,540>482,618 482,618>618,618 618,618>618,540 618,540>1200,540"},
  };
  static int jog = 1;
  const push_option_hooks saved = push_option_hook_table;
  irt_global_state& g = irt_globals();
  const int saved_snap = g.snap_angle;
  const bool saved_active = g.command_active;
  push_option_hook_table.allow_jog = [] { return jog; };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "jog " << r.jog << " snap " << r.snap_angle);
    jog = r.jog;
    load("(net N1) (net N2)", wire_path("N1", "500 500 600 600") + wire_path("N2", "200 540 1200 540"));
    // A load starts the interactive state afresh.
    g.snap_angle = r.snap_angle;
    g.command_active = true;
    EXPECT_EQ(push_around_path(first_wire("N1")->shape), 0);
    EXPECT_EQ(wiring_of("N2"), r.expected);
    EXPECT_EQ(wiring_of("N1"), "500,500>600,600");
    EXPECT_EQ(conflicts(), 0);
  }
  push_option_hook_table = saved;
  g.snap_angle = saved_snap;
  g.command_active = saved_active;
}

// With jogs off N1's path 500,500 to 600,500 pushing north is a push tree
// too: N2 at y = 510 bends over the path's box grown by the clearance and
// both half widths (482..618 x 482..518), and N3 at y = 530, which that
// bend comes within 2 of, goes round N2's new stretch 18 further out (x
// 464 and 636, y 536), clear of N2 by the clearance.  Moving N2 alone out
// of the box would leave N3 in conflict.
TEST_F(push_test, a_pusher_path_pushes_the_wire_its_first_push_bends_into_with_jogs_off) {
  const push_option_hooks saved = push_option_hook_table;
  push_option_hook_table.allow_jog = [] { return 1; };
  load("(net N1) (net N2) (net N3)", wire_path("N1", "500 500 600 500") + wire_path("N2", "200 510 1200 510") +
                                         wire_path("N3", "200 530 1200 530"));
  EXPECT_EQ(push_around_path(first_wire("N1")->shape), 0);
  EXPECT_EQ(wiring_of("N1"), "500,500>600,500");
  EXPECT_EQ(wiring_of("N2"), "200,510>482,510 482,510>482,518 482,518>618,518 618,518>618,510 618,510>1200,510");
  EXPECT_EQ(wiring_of("N3"), "200,530>464,530 464,530>464,536 464,536>636,536 636,536>636,530 636,530>1200,530");
  EXPECT_EQ(conflicts(), 0);
  push_option_hook_table = saved;
}

TEST_F(push_test, pass_bends_a_diagonal_wire_round_a_pad) {
  load("(net N1)", wire_path("N1", "400 250 900 750"), "(component SPLIT (place U1 700 530 front 0))");
  ASSERT_GE(conflicts(), 1);
  EXPECT_GE(start_push(-1), 1);
  EXPECT_EQ(wiring_of("N1"), "400,250>667,517 667,517>667,558 667,558>708,558 708,558>900,750");
  EXPECT_EQ(conflicts(), 0);
}

// The bend of one wire round a via of another net (685..715 x 505..535,
// box with clearance and half width 672..728 x 492..548): the shorter way
// round, the longer when the shorter meets other wiring, and no change at
// all when both ways would leave as many conflicts; a wire at 45 degrees
// round the box's cut corners.
TEST_F(push_test, wire_bends_round_a_via_the_shorter_clean_way) {
  struct row {
    const char* what;
    std::string wiring;
    int result;
    const char* after;
  };
  const std::string via = via_at("N2", 700, 520);
  const row rows[] = {
      {"below is shorter", wire_path("N1", "200 500 1200 500") + via, 0,
       "200,500>672,500 672,500>672,492 672,492>728,492 728,492>728,500 728,500>1200,500"},
      {"above when below is taken", wire_path("N1", "200 500 1200 500") + via + wire_path("N3", "600 480 800 480"), 0,
       "200,500>672,500 672,500>672,548 672,548>728,548 728,548>728,500 728,500>1200,500"},
      {"both ways taken", wire_path("N1", "200 500 1200 500") + via + wire_path("N3", "600 480 800 480") +
                              wire_path("N4", "600 560 800 560"),
       -1, "200,500>1200,500"},
      {"wire ends inside the box", wire_path("N1", "200 500 690 500") + via, -1, "200,500>690,500"},
      // Copper of the net inside the box but away from the stretch keeps
      // its own joins: the bend goes on.  (The piece is an island the load
      // joins to the wire by a connection, and turns to run along it.)
      {"own net in the box away from the stretch",
       wire_path("N1", "200 500 1200 500") + via + wire_path("N1", "715 541 725 541"), 0,
       "725,541>715,541 200,500>672,500 672,500>672,492 672,492>728,492 728,492>728,500 728,500>1200,500"},
      {"wire protected", "(wire (path TOP 10 200 500 1200 500) (net N1) (type protect))" + via, -1,
       "200,500>1200,500"},
      // A segment at 45 degrees 14 from the via's centre goes round the
      // box with its corners cut by 16 (28 x (2 - sqrt 2), rounded down):
      // in on the bottom at 692, along the slanted side 712,492..728,508
      // (28.3 from the centre), out on the right at 528.
      {"at 45 degrees round the cut corner", wire_path("N1", "200 500 200 0 1200 1000") + via, 0,
       "200,500>200,0 200,0>692,492 692,492>712,492 712,492>728,508 728,508>728,528 728,528>1200,1000"},
      // A via of the wire's own net on the stretch: bent away, the
      // stretch would leave the via dangling.  Read in, the wire is cut
      // at the via it passes.
      {"own net joins the stretch", wire_path("N1", "200 500 1200 500") + via + via_at("N1", 680, 500), -1,
       "680,500>1200,500 680,500>980,500 200,500>680,500"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N2) (net N3) (net N4)", r.wiring);
    const int before = conflicts();
    ASSERT_GE(before, 1);
    term_typ* v = first_via("N2");
    EXPECT_EQ(bend_wire_round(wire_from("N1", 200, 500), v->shape, 1), r.result);
    EXPECT_EQ(wiring_of("N1"), r.after);
    if (r.result == 0) {
      EXPECT_LT(conflicts(), before);
    } else {
      EXPECT_EQ(conflicts(), before);
    }
  }
}

}  // namespace

namespace {

// The push tree: wire N1 bent round a via of N2 (box 672..728 x 492..548)
// pushes the wires its bent stretch comes too close to, and those the next
// ones.  N3 (y 480) lies below the via and N4 (y 560) above it, so neither
// way round is clean without a push.  Bent below, N1's stretch (copper
// 667..733 x 487..505) sends N3 round a box 654..746 x 474..518, and N3's
// stretch (copper 649..751 x 469..485) sends N5 (y 460) round 636..764 x
// 456..498; each ends exactly its clearance from its pusher.  A tree too
// shallow for N5 goes above instead, pushing N4 up to 566.
TEST_F(push_test, push_tree_bends_each_pushed_wire_round_its_pusher) {
  struct row {
    const char* what;
    std::string extra;
    int depth;
    int result;
    const char* n1;
    const char* n3;
    const char* n4;
    const char* n5;
    const char* root = "200 500 1200 500";
  };
  const char* below = "200,500>672,500 672,500>672,492 672,492>728,492 728,492>728,500 728,500>1200,500";
  const char* above = "200,500>672,500 672,500>672,548 672,548>728,548 728,548>728,500 728,500>1200,500";
  const char* n3_down = "600,480>654,480 654,480>654,474 654,474>746,474 746,474>746,480 746,480>800,480";
  const char* n4_up = "600,560>654,560 654,560>654,566 654,566>746,566 746,566>746,560 746,560>800,560";
  const char* n5_down = "620,460>636,460 636,460>636,456 636,456>764,456 764,456>764,460 764,460>780,460";
  const std::string n5 = wire_path("N5", "620 460 780 460");
  const row rows[] = {
      {"one level", "", 1, 0, below, n3_down, "600,560>800,560", ""},
      {"two levels", n5, 2, 0, below, n3_down, "600,560>800,560", n5_down},
      {"too shallow below, one level above", n5, 1, 0, above, "600,480>800,480", n4_up, "620,460>780,460"},
      {"no push at depth 0", n5, 0, -1, "200,500>1200,500", "600,480>800,480", "600,560>800,560",
       "620,460>780,460"},
      // A pushed wire that would come too close to a pin or a wire that may
      // not move stops the push that way.
      {"pushed wire meets a via", via_at("N5", 700, 450), 3, 0, above, "600,480>800,480", n4_up, ""},
      {"pushed wires meet vias both ways", via_at("N5", 700, 450) + via_at("N6", 700, 590), 3, -1,
       "200,500>1200,500", "600,480>800,480", "600,560>800,560", ""},
      // N1 turns back under N3 at 462, just its clearance away: N3 pushed
      // down would come too close to the wire that pushed it.
      {"pushed wire meets the wire that pushes it further on", "", 3, 0,
       "200,500>672,500 672,500>672,548 672,548>728,548 728,548>728,500 728,500>1200,500 1200,500>1200,462 "
       "1200,462>300,462",
       "600,480>800,480", n4_up, "", "200 500 1200 500 1200 462 300 462"},
      {"pushed wire meets a protected wire", "(wire (path TOP 10 620 460 780 460) (net N5) (type protect))", 3, 0,
       above, "600,480>800,480", n4_up, "620,460>780,460"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N2) (net N3) (net N4) (net N5) (net N6)",
         wire_path("N1", r.root) + via_at("N2", 700, 520) + wire_path("N3", "600 480 800 480") +
             wire_path("N4", "600 560 800 560") + r.extra);
    const int before = conflicts();
    ASSERT_GE(before, 1);
    term_typ* v = first_via("N2");
    EXPECT_EQ(push_wire_round(wire_from("N1", 200, 500), v->shape, 1, r.depth), r.result);
    EXPECT_EQ(shapes_of(wire_from("N1", 200, 500)), r.n1);
    EXPECT_EQ(wiring_of("N3"), r.n3);
    EXPECT_EQ(wiring_of("N4"), r.n4);
    if (*r.n5) EXPECT_EQ(wiring_of("N5"), r.n5);
    // Every wire the tree moved ends at least its clearance from all else.
    EXPECT_EQ(conflicts(), r.result == 0 ? 0 : before);
  }
}

// The push tree of one wire: N2's via (pad 685..715 x 505..535) pushes N1
// (y 500, clearance box 672..728 x 492..548) aside in the push direction,
// or a new path of N1 replaces its shape (kind 2) or only pushes (kind 6);
// the wires the new stretch then hits go round it in turn (N3 at 480 and N4
// at 560 each round the box of N1's walk grown by 8 and half of each width,
// 654..746 x 474..566).  Nothing moves unless the whole tree can.
TEST_F(push_test, push_tree_moves_each_wire_its_parent_hits_round_it) {
  struct row {
    const char* what;
    int kind;
    int dir;
    std::string extra;
    int result;
    const char* n1;
    const char* n3;
    const char* n4;
    const char* n5 = "";
    // The top of N1's detour for kinds 2 and 6.
    int32_t top = 548;
  };
  const char* straight = "200,500>1200,500";
  const char* above = "200,500>672,500 672,500>672,548 672,548>728,548 728,548>728,500 728,500>1200,500";
  const char* below = "200,500>672,500 672,500>672,492 672,492>728,492 728,492>728,500 728,500>1200,500";
  const char* n3 = "600,480>800,480";
  const char* n4 = "600,560>800,560";
  const char* n3_down = "600,480>654,480 654,480>654,474 654,474>746,474 746,474>746,480 746,480>800,480";
  const char* n4_up = "600,560>654,560 654,560>654,566 654,566>746,566 746,566>746,560 746,560>800,560";
  const row rows[] = {
      {"via pushes north", 9, DIR_N, "", 0, above, n3, n4_up},
      {"via pushes south", 9, DIR_S, "", 0, below, n3_down, n4},
      // N4's new stretch at 566 comes within 14 of N5 at 580 (less than
      // 18): N5 goes round N4's walk (654..746 x 560..566) grown by N4's
      // half width 5, the clearance 8 and its own half width 5.
      {"two levels", 9, DIR_N, wire_path("N5", "620 580 780 580"), 0, above, n3,
       n4_up, "620,580>636,580 636,580>636,584 636,584>764,584 764,584>764,580 764,580>780,580"},
      {"a protected wire in the way", 9, DIR_N, "(wire (path TOP 10 620 580 780 580) (net N5) (type protect))", -1,
       straight, n3, n4, "620,580>780,580"},
      // N5 ends inside the box it would have to go round.
      {"a wire that can go no further", 9, DIR_N, wire_path("N5", "650 580 650 700"), -1, straight, n3, n4},
      {"new path replaces the shape", 2, DIR_N, "", 0, above, n3, n4_up},
      {"pusher that stays", 6, DIR_N, "", 0, straight, n3, n4_up},
      // A detour up to 570 crosses N4 and comes within 0 of N5 at 580, which
      // lies behind N4: N5 is left to N4's push (654..746 x 560..588 grown
      // by 5 + 8 + 5) rather than pushed twice.
      {"the wire behind is pushed by the one before it", 6, DIR_N, wire_path("N5", "620 580 780 580"), 0, straight,
       n3, "600,560>654,560 654,560>654,588 654,588>746,588 746,588>746,560 746,560>800,560",
       "620,580>636,580 636,580>636,606 636,606>764,606 764,606>764,580 764,580>780,580", 570},
      {"no such kind", 8, DIR_N, "", -1, straight, n3, n4},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N2) (net N3) (net N4) (net N5)",
         wire_path("N1", "200 500 1200 500") + via_at("N2", 700, 520) + wire_path("N3", "600 480 800 480") +
             wire_path("N4", "600 560 800 560") + r.extra);
    set_push_direction(r.dir);
    wire_typ* n1 = wire_from("N1", 200, 500);
    int result;
    if (r.kind == 9) {
      result = push_wire(first_via("N2")->shape, first_via("N2")->shape, 9, 0);
    } else {
      // N1's detour above the via as a chain of path shapes.
      shape_typ a, b, c;
      init_path_shape(&a, 672, 500, 672, r.top, 10, 1);
      init_path_shape(&b, 672, r.top, 728, r.top, 10, 1);
      init_path_shape(&c, 728, r.top, 728, 500, 10, 1);
      for (shape_typ* s : {&a, &b, &c}) s->setOwner(n1, OBJ_WIRE);
      a.next = &b, b.next = &c;
      result = push_wire(&a, n1->shape, r.kind, 0);
    }
    EXPECT_EQ(result, r.result);
    EXPECT_EQ(shapes_of(wire_from("N1", 200, 500)), r.n1);
    EXPECT_EQ(wiring_of("N3"), r.n3);
    EXPECT_EQ(wiring_of("N4"), r.n4);
    if (*r.n5) {
      EXPECT_EQ(wiring_of("N5"), r.n5);
    }
    // A pushed wire ends at least its clearance from everything.
    if (r.result == 0 && r.kind != 6) {
      EXPECT_EQ(conflicts(), 0);
    }
  }
}

// A new path replacing N1's shape (a detour up to 548 over 672..728) that
// passes 2 under a pad (a circle of diameter 10 at 700,560): the push does
// not move the pad, and the path goes round the pad's box (682..718 x
// 542..578) over its top before it pushes anything.  N3 at 590, clear of
// the detour as asked, then follows the path's new shape 18 (5 + 8 + 5)
// beside it: up at 664 beside the rise at 682, over at 596, down at 736,
// rather than round the box of the whole walk (654..746).  A pad of N1's
// own net is no obstacle.
TEST_F(push_test, new_path_replacing_a_shape_goes_round_the_pads_it_meets) {
  struct row {
    const char* what;
    const char* nets;
    const char* parts;
    const char* n1;
    const char* n3;
  };
  const char* asked = "200,500>672,500 672,500>672,548 672,548>728,548 728,548>728,500 728,500>1200,500";
  const char* n3 = "600,590>800,590";
  const row rows[] = {
      {"a pad of another net on the way", "(net N1) (net N3) (net N7 (pins U7-1))",
       "(component DOT (place U7 700 560 front 0))",
       "200,500>672,500 672,500>672,548 672,548>682,548 682,548>682,578 682,578>718,578 718,578>718,548 "
       "718,548>728,548 728,548>728,500 728,500>1200,500",
       "600,590>664,590 664,590>664,596 664,596>736,596 736,596>736,590 736,590>800,590"},
      {"no pad", "(net N1) (net N3)", "", asked, n3},
      {"a pad of its own net", "(net N1 (pins U7-1)) (net N3)", "(component DOT (place U7 700 560 front 0))", asked,
       n3},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load(r.nets, wire_path("N1", "200 500 1200 500") + wire_path("N3", "600 590 800 590"), r.parts);
    wire_typ* n1 = wire_from("N1", 200, 500);
    ASSERT_NE(n1, nullptr);
    shape_typ a, b, c;
    init_path_shape(&a, 672, 500, 672, 548, 10, 1);
    init_path_shape(&b, 672, 548, 728, 548, 10, 1);
    init_path_shape(&c, 728, 548, 728, 500, 10, 1);
    for (shape_typ* s : {&a, &b, &c}) s->setOwner(n1, OBJ_WIRE);
    a.next = &b, b.next = &c;
    set_push_direction(DIR_N);
    EXPECT_EQ(push_wire(&a, n1->shape, 2, 0), 0);
    EXPECT_EQ(wiring_of("N1"), r.n1);
    EXPECT_EQ(wiring_of("N3"), r.n3);
    EXPECT_EQ(conflicts(), 0);
  }
}

// N1's detour rises to 570 over 640..760 and meets two wires: N4 just
// above it, with a step up at x 690, and N5 further up, a U hanging down to
// 580 over the step.  No single piece of N4 spans N5 across the push, yet
// N4's two pieces across it cover N5 together: N5 is left to N4's push and
// pushed once, beyond N4's new stretch, rather than by N1 as well (which
// moves it twice and fails the push).  N4 goes round N1's detour grown by
// 5 + 8 + 5 (622..778, up to 588), N5 round N4's new stretch the same way
// (up to 606).  The same board turned or mirrored is pushed the other ways.
TEST_F(push_test, wire_covered_by_the_pieces_of_another_is_pushed_by_that_one) {
  struct row {
    const char* what;
    int dir;
    std::vector<int32_t> n4;
    std::vector<int32_t> n4_after;
  };
  const std::vector<int32_t> n4_east = {600, 560, 690, 560, 690, 562, 800, 562};
  const std::vector<int32_t> n4_east_after = {600, 560, 622, 560, 622, 588, 778, 588, 778, 562, 800, 562};
  const std::vector<int32_t> n4_west = {800, 562, 690, 562, 690, 560, 600, 560};
  const std::vector<int32_t> n4_west_after = {800, 562, 778, 562, 778, 588, 622, 588, 622, 560, 600, 560};
  const row rows[] = {
      {"pushed north", DIR_N, n4_east, n4_east_after},
      {"pushed north, the wire drawn the other way", DIR_N, n4_west, n4_west_after},
      {"pushed east", DIR_E, n4_east, n4_east_after},
      {"pushed south", DIR_S, n4_east, n4_east_after},
      {"pushed west", DIR_W, n4_west, n4_west_after},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // The board is drawn for a push north and turned for the others.
    auto at = [&](int32_t x, int32_t y) -> std::pair<int32_t, int32_t> {
      switch (r.dir) {
        case DIR_E: return {y, x};
        case DIR_S: return {x, 1000 - y};
        case DIR_W: return {1000 - y, x};
        default: return {x, y};
      }
    };
    auto pts = [&](const std::vector<int32_t>& v) {
      std::string out;
      for (size_t i = 0; i + 1 < v.size(); i += 2) {
        const auto [x, y] = at(v[i], v[i + 1]);
        out += (out.empty() ? "" : " ") + std::to_string(x) + " " + std::to_string(y);
      }
      return out;
    };
    // The pieces of a wire as shapes_of gives them.
    auto pieces = [&](const std::vector<int32_t>& v) {
      std::string out;
      for (size_t i = 0; i + 3 < v.size(); i += 2) {
        const auto [x1, y1] = at(v[i], v[i + 1]);
        const auto [x2, y2] = at(v[i + 2], v[i + 3]);
        out += (out.empty() ? "" : " ") + std::to_string(x1) + "," + std::to_string(y1) + ">" + std::to_string(x2) +
               "," + std::to_string(y2);
      }
      return out;
    };
    load("(net N1) (net N4) (net N5)", wire_path("N1", pts({200, 500, 1200, 500})) + wire_path("N4", pts(r.n4)) +
                                            wire_path("N5", pts({660, 700, 660, 580, 740, 580, 740, 700})));
    set_push_direction(r.dir);
    const auto [x0, y0] = at(200, 500);
    wire_typ* n1 = wire_from("N1", x0, y0);
    ASSERT_NE(n1, nullptr);
    shape_typ detour[3];
    const int32_t corners[4][2] = {{640, 500}, {640, 570}, {760, 570}, {760, 500}};
    for (int i = 0; i < 3; ++i) {
      const auto [x1, y1] = at(corners[i][0], corners[i][1]);
      const auto [x2, y2] = at(corners[i + 1][0], corners[i + 1][1]);
      init_path_shape(&detour[i], x1, y1, x2, y2, 10, 1);
      detour[i].setOwner(n1, OBJ_WIRE);
      if (i > 0) detour[i - 1].next = &detour[i];
    }
    EXPECT_EQ(push_wire(&detour[0], n1->shape, 2, 0), 0);
    EXPECT_EQ(wiring_of("N4"), pieces(r.n4_after));
    EXPECT_EQ(wiring_of("N5"), pieces({660, 700, 660, 606, 740, 606, 740, 700}));
    EXPECT_EQ(conflicts(), 0);
  }
}

// N1's L (600,500 to 700,500 to 700,600) pushes north while it stays; N5
// crosses its upright leg.  The box N5 must go round is the L's box grown
// by N1's half width 5, the clearance 8 and N5's half width 5 (582..718 x
// 482..618), and N5's west end lies inside it.  On its own pad there (U5,
// 610..630 x 570..610, far from the L's copper) the end stays and N5 leaves
// it northward, round the box's top; a loose end there cannot go round.
TEST_F(push_test, pushed_wire_ending_on_its_pad_inside_the_box_keeps_the_pad_end) {
  struct row {
    const char* what;
    std::string n5;
    bool pad;
    int result;
    const char* pushed;
  };
  const row rows[] = {
      {"the wire starts on the pad", wire_path("N5", "620 590 800 590"), true, 0,
       "620,590>620,618 620,618>718,618 718,618>718,590 718,590>800,590"},
      {"the wire ends on the pad", wire_path("N5", "800 590 620 590"), true, 0,
       "800,590>718,590 718,590>718,618 718,618>620,618 620,618>620,590"},
      // The other wire stays joined through the pad.
      {"another wire of the net leaves the same pad",
       wire_path("N5", "620 590 800 590") + wire_path("N5", "620 590 620 540"), true, 0,
       "620,590>620,540 620,590>620,618 620,618>718,618 718,618>718,590 718,590>800,590"},
      {"a loose end", wire_path("N5", "620 590 800 590"), false, -1, "620,590>800,590"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load(r.pad ? "(net N1) (net N5 (pins U5-1))" : "(net N1) (net N5)",
         wire_path("N1", "600 500 700 500 700 600") + r.n5,
         r.pad ? "(component TALL (place U5 620 590 front 0))" : "");
    wire_typ* n1 = first_wire("N1");
    ASSERT_NE(n1, nullptr);
    EXPECT_EQ(push_north_with_l(n1), r.result);
    EXPECT_EQ(wiring_of("N5"), r.pushed);
    EXPECT_EQ(shapes_of(n1), "600,500>700,500 700,500>700,600");
    if (r.result == 0) {
      EXPECT_EQ(conflicts(), 0);
    }
  }
}

// N2's via (685..715 x 505..535) pushes N1 north round its box (672..728 x
// 492..548).  N1's last leg, at y 500 out to its end at 780, also runs
// under N6's via (745..775 x 509..539), and that end lies inside the box
// the leg must keep out of (732..788 x 496..552), in the corner the round
// via leaves free.  On its own pad (U1) the end stays: N1 leaves it
// southward, away from N6's via, round that box's near corner and back to
// the pad, each stretch its clearance from both vias.  A loose end there
// cannot go round.
TEST_F(push_test, pushed_wire_fitted_round_a_via_keeps_its_pad_end) {
  struct row {
    const char* what;
    bool pad;
    int result;
    const char* n1;
  };
  const row rows[] = {
      {"the wire ends on its pad", true, 0,
       "200,500>672,500 672,500>672,548 672,548>728,548 728,548>728,500 728,500>732,500 732,500>732,496 "
       "732,496>780,496 780,496>780,500"},
      {"a loose end", false, -1, "200,500>780,500"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load(r.pad ? "(net N1 (pins U1-1)) (net N2) (net N6)" : "(net N1) (net N2) (net N6)",
         wire_path("N1", "200 500 780 500") + via_at("N2", 700, 520) + via_at("N6", 760, 524),
         r.pad ? "(component DOT (place U1 780 500 front 0))" : "");
    wire_typ* n1 = wire_from("N1", 200, 500);
    ASSERT_NE(n1, nullptr);
    const int before = count_wire_conflicts(n1);
    ASSERT_GE(before, 2);
    set_push_direction(DIR_N);
    term_typ* v = first_via("N2");
    EXPECT_EQ(push_wire(v->shape, v->shape, 9, 0), r.result);
    n1 = wire_from("N1", 200, 500);
    EXPECT_EQ(shapes_of(n1), r.n1);
    EXPECT_EQ(count_wire_conflicts(n1), r.result == 0 ? 0 : before);
  }
}

// N1's L as above, pushing north while it stays, already comes too close
// to N6's pad below its foot (U6, 640..660 x 460..500).  The push moves
// wires only: N5, crossing the upright leg, still goes round the L's box
// (582..718 x 482..618), and the pad's conflict with N1 is left as it was.
TEST_F(push_test, pusher_that_stays_pushes_wires_past_a_pad_it_already_meets) {
  load("(net N1) (net N5) (net N6 (pins U6-1))",
       wire_path("N1", "600 500 700 500 700 600") + wire_path("N5", "560 590 800 590"),
       "(component TALL (place U6 650 480 front 0))");
  const int before = conflicts();
  wire_typ* n1 = first_wire("N1");
  ASSERT_NE(n1, nullptr);
  EXPECT_EQ(push_north_with_l(n1), 0);
  EXPECT_EQ(wiring_of("N5"), "560,590>582,590 582,590>582,618 582,618>718,618 718,618>718,590 718,590>800,590");
  EXPECT_EQ(conflicts(), before - 1);
}

// N1's L (600,500 to 700,500 to 700,600) keeps its place while its foot
// pushes north.  N5 runs in the L's corner, too close to both legs.  Bent
// over the foot's box (582..718 x 482..518) it would run up beside the
// upright leg: it goes round that leg's box too (682..718 x 482..618), and
// ends clear of the whole L.  A pad of another net in the way of that
// second bend stops the push.
TEST_F(push_test, pushed_wire_goes_round_the_rest_of_a_pusher_that_stays) {
  struct row {
    const char* what;
    const char* parts;
    int result;
    const char* n5;
  };
  const row rows[] = {
      {"the corner is free", "", 0,
       "560,510>582,510 582,510>582,518 582,518>682,518 682,518>682,618 682,618>690,618 690,618>690,700"},
      {"a pad sits on the way round", "(component TALL (place U6 670 640 front 0))", -1,
       "560,510>690,510 690,510>690,700"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load(*r.parts ? "(net N1) (net N5) (net N6 (pins U6-1))" : "(net N1) (net N5)",
         wire_path("N1", "600 500 700 500 700 600") + wire_path("N5", "560 510 690 510 690 700"), r.parts);
    wire_typ* n1 = first_wire("N1");
    ASSERT_NE(n1, nullptr);
    const int before = conflicts();
    shape_typ foot;
    init_path_shape(&foot, 600, 500, 700, 500, 10, 1);
    foot.setOwner(n1, OBJ_WIRE);
    set_push_direction(DIR_N);
    EXPECT_EQ(push_wire(&foot, n1->shape, 6, 0), r.result);
    EXPECT_EQ(wiring_of("N5"), r.n5);
    EXPECT_EQ(shapes_of(n1), "600,500>700,500 700,500>700,600");
    EXPECT_EQ(conflicts(), r.result == 0 ? 0 : before);
  }
}

// New wiring (N1, a short stretch at y 500) keeps its way and the wires of
// other nets it came too close to are bent round it, each clear of it by
// the clearance 8 plus half of each width (13 from N1's copper): the box
// round N1 runs from x 632 to 768 and from y 482 to 518.
TEST_F(push_test, new_wiring_pushes_the_wires_it_meets_round_it) {
  struct row {
    const char* what;
    std::string wiring;
    int pushed;
    const char* n3;
    const char* n5;
  };
  const char* n3_below = "200,490>632,490 632,490>632,482 632,482>768,482 768,482>768,490 768,490>1200,490";
  const row rows[] = {
      {"a wire too close is bent round the new wire", wire_path("N3", "200 490 1200 490"), 1, n3_below, ""},
      {"a wire at its clearance stays", wire_path("N3", "200 482 1200 482"), 0, "200,482>1200,482", ""},
      {"a wire of the new wire's own net stays", wire_path("N1", "200 490 1200 490"), 0, "", ""},
      // N6 above keeps N3 from going round N1's top; N3 bent down comes
      // too close to N5 below it, which is bent in turn.
      {"the bent wire pushes the next",
       wire_path("N3", "200 490 1200 490") + wire_path("N5", "200 470 1200 470") + wire_path("N6", "200 520 1200 520"),
       1, n3_below, "200,470>614,470 614,470>614,464 614,464>786,464 786,464>786,470 786,470>1200,470"},
      // N3 bent down would come within 2 of N2's via (pad 685..715 x
      // 445..475): it goes round the via's box too (672..728 x 432..488).
      {"a bent wire goes round the via it meets",
       wire_path("N3", "200 490 1200 490") + via_at("N2", 700, 460) + via_at("N6", 700, 540), 1,
       "200,490>632,490 632,490>632,482 632,482>672,482 672,482>672,432 672,432>728,432 728,432>728,482 "
       "728,482>768,482 768,482>768,490 768,490>1200,490",
       ""},
      // N3 leaves N1's box by a diagonal to 725,481 and runs on east: bent
      // down, it meets N2's via (its box 672..728 x 432..488 holds that
      // corner, though the corner clears the round pad).  The stretch takes
      // in N3's east leg so that it can go round the via from outside its
      // box.
      {"a bent wire whose corner lies in the box of the via it meets takes in the next leg",
       wire_path("N3", "200 490 716 490 725 481 1200 481") + via_at("N2", 700, 460) + via_at("N6", 700, 540), 1,
       "200,490>632,490 632,490>632,482 632,482>672,482 672,482>672,432 672,432>728,432 728,432>728,481 "
       "728,481>1200,481",
       ""},
      // Bent down N3 would come too close to a protected wire, bent up to a
      // via: it stays.
      {"a wire that cannot go round stays",
       wire_path("N3", "200 490 1200 490") + "(wire (path TOP 10 200 470 1200 470) (net N5) (type protect))" +
           via_at("N6", 700, 540),
       0, "200,490>1200,490", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N2) (net N3) (net N5) (net N6)", wire_path("N1", "650 500 750 500") + r.wiring);
    wire_typ* fresh_wire = wire_from("N1", 650, 500);
    ASSERT_NE(fresh_wire, nullptr);
    const int before = conflicts();
    EXPECT_EQ(push_aside_from_wiring(fresh_wire), r.pushed);
    EXPECT_EQ(shapes_of(fresh_wire), "650,500>750,500");
    if (*r.n3) {
      EXPECT_EQ(wiring_of("N3"), r.n3);
    }
    if (*r.n5) {
      EXPECT_EQ(wiring_of("N5"), r.n5);
    }
    // What was pushed ends at least its clearance from all else; what
    // could not be pushed is as it was.
    EXPECT_EQ(conflicts(), r.pushed > 0 ? 0 : before);
  }
}

// A route changes the wiring with undo recording suspended, each tentative
// push under checkpoints of its own: a bend of the push tree under its
// root's, the push of the pass under the pass's guard, the expel of a pad
// under its caller's.  A push that is refused, or that its caller takes
// back, leaves the wiring as it was to the byte, with what its inner steps
// had kept.
TEST_F(push_test, a_push_taken_back_inside_a_route_leaves_the_wiring_as_it_was) {
  struct row {
    const char* what;
    std::string wiring;
    // The push; its result as the push reports it.
    int (*push)();
    int result;
    // Whether the caller takes the push back after it.
    bool taken_back;
  };
  const std::string tree = wire_path("N1", "200 500 1200 500") + via_at("N2", 700, 520) +
                           wire_path("N3", "600 480 800 480") + wire_path("N4", "600 560 800 560");
  const row rows[] = {
      // N1 bent above the via pushes N4 up (one level), and both are kept.
      {"a push tree its caller takes back", tree,
       [] { return push_wire_round(wire_from("N1", 200, 500), first_via("N2")->shape, 1, 1); }, 0, true},
      // N3 below made room, the protected N7 above cannot.
      {"new wiring one of whose neighbours cannot make room",
       wire_path("N1", "650 500 750 500") + wire_path("N3", "200 490 1200 490") +
           "(wire (path TOP 10 200 510 1200 510) (net N7) (type protect))",
       [] { return push_aside_clearing_wiring(wire_from("N1", 650, 500)) ? 1 : 0; }, 0, false},
      // N1 pushed off N2's via pushes N3 and N4, which meet vias deeper.
      {"the pass's push that fails deeper",
       wire_path("N1", "200 500 1200 500") + via_at("N2", 700, 520) + via_at("N6", 700, 565) +
           wire_path("N3", "640 479 690 479") + wire_path("N4", "710 480 760 480") + via_at("N5", 740, 450),
       [] { return start_push(-1); }, 0, false},
      // The expel shoves N3's via to 478, kept by the expel itself.
      {"an expel its caller takes back", via_at("N2", 700, 440) + via_on_top_at("N3", 700, 475),
       [] {
         int32_t dx = 0, dy = 0;
         return try_push_wire(first_via("N2"), 1, 1, &dx, &dy);
       },
       0, true},
  };
  const auto written = [] { return stream_text([](FILE* f) { write_wiring(f, 0); }); };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N2) (net N3) (net N4) (net N5) (net N6) (net N7)", r.wiring);
    ASSERT_GE(conflicts(), 1);
    const std::string before = written();
    begin_undoable_command(nullptr);
    suspend_undo_recording();
    ZORUndoCheckpointRecord* caller = create_checkpoint();
    {
      output_capture quiet;
      EXPECT_EQ(r.push(), r.result);
    }
    if (r.taken_back) {
      EXPECT_NE(written(), before) << "the push moved nothing";
      restore_checkpoint(caller);
    } else {
      release_checkpoint(caller);
    }
    resume_undo_recording();
    finish_undoable_command();
    EXPECT_EQ(written(), before);
  }
}

// The push a connection's new wiring makes under a pass's push request is
// one trial: N1 (650..750 at y 500) keeps its way only when every wire it
// came too close to makes room, each ending its clearance 8 from N1's
// copper (N3's centre at 500 - 5 - 8 - 5 = 482 over N1's box widened by the
// same 18); otherwise nothing of the trial stays.
TEST_F(push_test, push_for_new_wiring_is_kept_only_when_the_new_wiring_ends_clear) {
  struct row {
    const char* what;
    std::string wiring;
    bool kept;
    const char* n3;
  };
  const char* n3_below = "200,490>632,490 632,490>632,482 632,482>768,482 768,482>768,490 768,490>1200,490";
  const std::string protected_below = "(wire (path TOP 10 200 470 1200 470) (net N5) (type protect))";
  const row rows[] = {
      {"a wire too close makes room at its clearance", wire_path("N3", "200 490 1200 490"), true, n3_below},
      {"a wire at its clearance is left alone", wire_path("N3", "200 482 1200 482"), true, "200,482>1200,482"},
      {"a wire that cannot go round: nothing moves", wire_path("N3", "200 490 1200 490") + protected_below +
           via_at("N6", 700, 540), false, "200,490>1200,490"},
      // N3 below could make room, the protected N7 above cannot: N3 goes
      // back too.
      {"one of two wires cannot move: the other goes back as well",
       wire_path("N3", "200 490 1200 490") + "(wire (path TOP 10 200 510 1200 510) (net N7) (type protect))", false,
       "200,490>1200,490"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N3) (net N5) (net N6) (net N7)", wire_path("N1", "650 500 750 500") + r.wiring);
    wire_typ* fresh_wire = wire_from("N1", 650, 500);
    ASSERT_NE(fresh_wire, nullptr);
    const int before = conflicts();
    EXPECT_EQ(push_aside_clearing_wiring(fresh_wire), r.kept);
    EXPECT_EQ(shapes_of(fresh_wire), "650,500>750,500");
    EXPECT_EQ(wiring_of("N3"), r.n3);
    EXPECT_EQ(wiring_in_conflict(fresh_wire), !r.kept);
    EXPECT_EQ(conflicts(), r.kept ? 0 : before);
  }
}

// New wiring N1 (400..1000 at y 500) meets N3 at y 490, which is bent
// south round N1's box (382..1018 x 482..518; N6, protected at 530, keeps
// it from going over the top).  Its new stretch at 482 then runs 2 too
// close to a row of N7's pads (U1..., circles of diameter 10 at y 470), and
// the push does not move pads: N3 goes round each pad's box (the pad grown
// by 8 + 5, 452..488 high) on its far side, as many as the row holds.  Pads
// 20 apart overlap, and N3 runs under the whole row at 452.  Pads 50 apart
// leave N3 back at 482 between two boxes, a notch 14 wide that the tidying
// after the push cuts: there too N3 ends under the whole row at 452.
TEST_F(push_test, wire_pushed_along_a_row_of_pads_goes_round_every_pad) {
  struct row {
    const char* what;
    int pads;
    int pitch;
    const char* n3;  // empty: a dip at 452 round each pad's box
  };
  const row rows[] = {
      {"one pad", 1, 50, ""},
      {"seven pads apart", 7, 50,
       "200,490>382,490 382,490>382,482 382,482>432,482 432,482>432,452 432,452>768,452 768,452>768,482 "
       "768,482>1018,482 1018,482>1018,490 1018,490>1200,490"},
      {"seven pads whose boxes overlap", 7, 20,
       "200,490>382,490 382,490>382,482 382,482>432,482 432,482>432,452 432,452>588,452 588,452>588,482 "
       "588,482>1018,482 1018,482>1018,490 1018,490>1200,490"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::string pins, parts, dips = "200,490>382,490 382,490>382,482";
    int32_t x = 382;
    for (int i = 1; i <= r.pads; ++i) {
      const int32_t px = 450 + (i - 1) * r.pitch;
      pins += " U" + std::to_string(i) + "-1";
      parts += "(place U" + std::to_string(i) + " " + std::to_string(px) + " 470 front 0)";
      const std::string lo = std::to_string(px - 18), hi = std::to_string(px + 18);
      dips += " " + std::to_string(x) + ",482>" + lo + ",482 " + lo + ",482>" + lo + ",452 " + lo + ",452>" + hi +
              ",452 " + hi + ",452>" + hi + ",482";
      x = px + 18;
    }
    dips += " " + std::to_string(x) + ",482>1018,482 1018,482>1018,490 1018,490>1200,490";
    load("(net N1) (net N3) (net N6) (net N7 (pins" + pins + "))",
         wire_path("N1", "400 500 1000 500") + wire_path("N3", "200 490 1200 490") +
             "(wire (path TOP 10 200 530 1200 530) (net N6) (type protect))",
         "(component DOT " + parts + ")");
    wire_typ* fresh_wire = wire_from("N1", 400, 500);
    ASSERT_NE(fresh_wire, nullptr);
    ASSERT_GE(conflicts(), 1);
    EXPECT_EQ(push_aside_from_wiring(fresh_wire), 1);
    EXPECT_EQ(shapes_of(fresh_wire), "400,500>1000,500");
    EXPECT_EQ(wiring_of("N3"), *r.n3 ? std::string(r.n3) : dips);
    EXPECT_EQ(conflicts(), 0);
  }
}

// The shove test of N1's vertical segment at x 500 towards the east: a wire
// of its width is tried beside it, its clearance 8 away (x 513 to 523), and
// what that place meets must move on, level by level, or block.
TEST_F(push_test, shove_test_judges_what_a_segment_beside_would_push) {
  struct row {
    const char* what;
    std::string wiring;
    int result;
  };
  const row rows[] = {
      {"nothing beside", "", 0},
      {"a wire at its clearance from the place", wire_path("N2", "540 200 540 800"), 0},
      {"a wire too close can move on", wire_path("N2", "530 200 530 800"), 1},
      {"a wire of the segment's own net", wire_path("N1", "530 300 530 700"), 0},
      {"the pushed wire pushes a second", wire_path("N2", "530 200 530 800") + wire_path("N3", "548 200 548 800"), 1},
      {"a third level is beyond the pass's depth",
       wire_path("N2", "530 200 530 800") + wire_path("N3", "548 200 548 800") + wire_path("N4", "566 200 566 800"), -1},
      {"a via of another net", via_at("N2", 540, 500), -1},
      {"a protected wire", "(wire (path TOP 10 530 200 530 800) (net N2) (type protect))", -1},
      {"a via behind the pushed wire", wire_path("N2", "530 200 530 800") + via_at("N3", 556, 500), -1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N2) (net N3) (net N4)", wire_path("N1", "500 200 500 800") + r.wiring);
    const std::string before = wiring_of("N2");
    EXPECT_EQ(shove_test(wire_from("N1", 500, 200)->shape, 8, 0, DIR_E, 0), r.result);
    // Only a test: nothing moved.
    EXPECT_EQ(wiring_of("N2"), before);
    EXPECT_EQ(shapes_of(wire_from("N1", 500, 200)), "500,200>500,800");
  }
}

// The segments of the net being routed are never shoved: no net is being
// routed here.
void route_no_net() {
  maze.from = nullptr;
  router_current_net = nullptr;
}

// The net being routed is the net of the last search's from-terminal only
// while that terminal's design is loaded: after another load the terminal
// is freed, and the net being routed is none or one of the new design.
TEST_F(push_test, another_load_forgets_the_last_searchs_net) {
  load("(net N1)", via_at("N1", 500, 500));
  term_typ* from = find_net("N1")->first_term;
  ASSERT_NE(from, nullptr);
  maze.from = from;
  EXPECT_EQ(maze_net(), find_net("N1"));
  load("(net N2)", via_at("N2", 500, 500));
  EXPECT_EQ(maze.from, nullptr);
  const net_typ* net = maze_net();
  EXPECT_TRUE(net == nullptr || net == find_net("N2"));
}

// Each connection attempt turns shoving on when the pass pushes: a push
// cost, or a conflict-reduction pass whose off-grid cost is not forbidden
// (forbidden conflict costs do not turn it off); a shove from the last
// attempt does not carry over.
TEST_F(push_test, an_attempt_shoves_when_its_pass_pushes) {
  const route_cost_table kept_costs = route_costs;
  const int kept_phase = route_attempt.phase;
  struct row {
    const char* what;
    int phase;
    int32_t push, off_grid, clearance;
    int flag;
  } rows[] = {
      {"initial pass", 1, 0, 8, 10, 0},
      {"initial pass with a push cost", 1, 35, 8, 10, 1},
      {"conflict reduction", 2, 0, 8, 10, 1},
      {"conflict reduction, clearance conflicts forbidden", 2, 0, 8, kForbidCost, 1},
      {"conflict reduction, off-grid wiring forbidden", 2, 0, kForbidCost, 10, 0},
      {"clean pass", 3, 0, 8, 10, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    route_attempt.phase = r.phase;
    route_costs.push = r.push;
    route_costs.off_grid = r.off_grid;
    route_costs.wire_to_via_clearance = route_costs.via_to_wire_clearance = r.clearance;
    set_shove_flag(2);
    start_shove_attempt();
    EXPECT_EQ(shove_flag(), r.flag);
  }
  route_costs = kept_costs;
  route_attempt.phase = kept_phase;
}

// A probe runs along N1's middle segment (x 500, y 200 to 800): the segment
// is shoved towards the side its wire turns to at the end the probe comes
// from, and the probe keeps its own direction's bit unless the wire turns
// the same way at the far end (it would fold over the probe there).
TEST_F(push_test, segment_along_a_probe_is_marked_to_go_the_way_its_wire_turns) {
  struct row {
    const char* what;
    const char* n1;
    int dir;
    int result;
    int side;
  };
  const row rows[] = {
      {"north, the wire comes from the west", "400 200 500 200 500 800 600 800", DIR_N, 8 | 1, 1},
      {"south, the wire leaves to the east", "400 200 500 200 500 800 600 800", DIR_S, 4 | 2, 1},
      {"north, the wire turns west at both ends", "400 200 500 200 500 800 400 800", DIR_N, 8, 1},
      {"north, the wire comes from the east", "600 200 500 200 500 800 400 800", DIR_N, 4 | 1, 2},
      {"north, shoving west meets a via", "400 200 500 200 500 800 600 800 (via)", DIR_N, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::string n1 = r.n1;
    std::string extra;
    if (const size_t at = n1.find(" (via)"); at != std::string::npos) {
      n1.erase(at);
      extra = via_at("N2", 470, 500);
    }
    load("(net N1) (net N2)", wire_path("N1", n1) + extra);
    route_no_net();
    start_shove_attempt();
    shape_typ* segment = first_wire("N1")->shape->next;
    ASSERT_NE(segment, nullptr);
    probe_typ probe;
    probe.setObjKind(OBJ_PROBE);
    probe.setShapeKind(RECT);
    probe.setDir(r.dir);
    probe.set(495, 100, 505, 900);
    probe.setLayer(1);
    int side = 0;
    EXPECT_EQ(mark_shovable_segment(segment, &probe, 8, 0, &side), r.result);
    EXPECT_EQ(side, r.side);
    // Judged once per attempt.
    EXPECT_EQ(mark_shovable_segment(segment, &probe, 8, 0, &side), 0);
    start_shove_attempt();
  }
}

// A new wire of N9 drawn over N1's segment that the search marked: the
// segment is pushed off it to the side it was marked for and ends clear of
// it; without a mark nothing moves.
TEST_F(push_test, marked_segment_is_pushed_off_the_new_wire_drawn_over_it) {
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "marked" : "not marked");
    load("(net N1) (net N9)", wire_path("N1", "400 200 500 200 500 800 600 800") + wire_path("N9", "500 300 500 700"));
    route_no_net();
    start_shove_attempt();
    if (marked) {
      probe_typ probe;
      probe.setObjKind(OBJ_PROBE);
      probe.setShapeKind(RECT);
      probe.setDir(DIR_N);
      probe.set(495, 100, 505, 900);
      probe.setLayer(1);
      int side = 0;
      ASSERT_EQ(mark_shovable_segment(first_wire("N1")->shape->next, &probe, 8, 0, &side), 8 | 1);
    }
    ASSERT_GT(conflicts(), 0);
    EXPECT_EQ(shove_wires_after_draw(first_wire("N9")), marked ? 1 : 0);
    EXPECT_EQ(wiring_of("N9"), "500,300>500,700");
    if (marked) {
      // N9's copper runs from x 495 to 505 and y 295 to 705: N1 goes round
      // it 8 plus half its width (13) away.
      EXPECT_EQ(wiring_of("N1"),
                "400,200>500,200 500,200>500,282 500,282>482,282 482,282>482,718 482,718>500,718 500,718>500,800 "
                "500,800>600,800");
      EXPECT_EQ(conflicts(), 0);
    } else {
      EXPECT_EQ(wiring_of("N1"), "400,200>500,200 500,200>500,800 500,800>600,800");
    }
    start_shove_attempt();
  }
}

// What the search's shove test lets a probe take over, the push after the
// draw must move: N1's middle segment, marked to go west off N9's new wire,
// would land at x 482 (copper 477..487), where a third object may stand.
// A shape the router hides for the attempt is seen by neither.
TEST_F(push_test, what_the_shove_test_approves_the_push_after_the_draw_moves) {
  struct row {
    const char* what;
    std::string wiring;
    bool hidden;
    int mark;
  };
  const row rows[] = {
      {"nothing beyond", "", false, 8 | 1},
      {"a wire of a third net that moves on", wire_path("N2", "470 100 470 900"), false, 8 | 1},
      {"a wire the router hides for the attempt", wire_path("N2", "470 100 470 900"), true, 8 | 1},
      {"a via of a third net", via_at("N2", 460, 500), false, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N2) (net N9)",
         wire_path("N1", "400 200 500 200 500 800 600 800") + wire_path("N9", "500 300 500 700") + r.wiring);
    if (r.hidden)
      for (shape_typ* s = first_wire("N2")->shape; s; s = s->next) s->setFixed(true);
    const std::string n2 = wiring_of("N2");
    route_no_net();
    start_shove_attempt();
    probe_typ probe;
    probe.setObjKind(OBJ_PROBE);
    probe.setShapeKind(RECT);
    probe.setDir(DIR_N);
    probe.set(495, 100, 505, 900);
    probe.setLayer(1);
    int side = 0;
    ASSERT_EQ(mark_shovable_segment(first_wire("N1")->shape->next, &probe, 8, 0, &side), r.mark);
    EXPECT_EQ(shove_wires_after_draw(first_wire("N9")), r.mark ? 1 : 0);
    if (r.mark) EXPECT_NE(wiring_of("N1").find("482,282>482,718"), std::string::npos) << wiring_of("N1");
    if (r.hidden) EXPECT_EQ(wiring_of("N2"), n2);
    start_shove_attempt();
  }
}

// A via of 30 (pad -15..15) placed below N1's wire at y 500: the wire can
// be shoved north off it unless what it would then meet blocks, and a via
// on the wire's own line gives no side to shove to.
TEST_F(push_test, shove_test_at_via_asks_whether_the_wire_can_leave_the_pad) {
  struct row {
    const char* what;
    std::string wiring;
    int via_y;
    int result;
  };
  const row rows[] = {
      {"nothing beyond the wire", "", 480, 1},
      {"a via beyond the wire's new place", via_at("N2", 700, 530), 480, 0},
      {"a wire beyond that can move on", wire_path("N2", "200 520 1200 520"), 480, 1},
      {"the via on the wire's line", "", 500, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N2)", wire_path("N1", "200 500 1200 500") + r.wiring);
    route_no_net();
    const std::string n2 = wiring_of("N2");
    EXPECT_EQ(shove_test_at_via(first_wire("N1")->shape, -15, -15, 15, 15, 700, r.via_y, 8), r.result);
    EXPECT_EQ(wiring_of("N1"), "200,500>1200,500");
    EXPECT_EQ(wiring_of("N2"), n2);
  }
}

}  // namespace


namespace {

// Runs the grid offset with the via grid at 50 and puts the grid back.
int offset_with_via_grid(wire_typ* w) {
  set_via_grid(50, nullptr, grid_axis::kBoth, 0);
  const int shifted = offset_wire_from_via_grid(w);
  set_via_grid(-1, nullptr, grid_axis::kBoth, 0);
  return shifted;
}

}  // namespace

// A vertical wire on the via grid line x = 500, 300 long (more than twice
// the grid's 50), between two vias whose pads (485..515) reach the
// clearance 8 beyond the line either way: it moves 8 to one side (chosen
// at random) with a connecting segment at each via.  Its legs must reach
// past the new line on the side it goes: a Z, whose legs leave the line on
// opposite sides, stays; so does a segment 90 long or one off the line.
TEST_F(push_test, segment_on_a_via_grid_line_moves_off_it_by_the_clearance) {
  struct row {
    const char* path;
    bool vias, moves;
  };
  const row rows[] = {
      {"500 200 500 500", true, true},
      {"400 200 500 200 500 500 600 500", false, false},
      {"400 200 500 200 500 290 600 290", false, false},
      {"400 200 503 200 503 500 600 500", false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.path);
    load("(net N1) (net N2)",
         std::string(r.vias ? "(via via30 500 200 (net N1)) (via via30 500 500 (net N1))" : "") + wire_path("N1", r.path));
    wire_typ* w = first_wire("N1");
    while (w && !w->shape) w = w->next_in_net;
    ASSERT_NE(w, nullptr);
    const std::string before = shapes_of(w);
    const int shifted = offset_with_via_grid(w);
    if (!r.moves) {
      EXPECT_EQ(shifted, 0);
      EXPECT_EQ(shapes_of(w), before);
      continue;
    }
    EXPECT_EQ(shifted, 1);
    const std::string east = "500,200>508,200 508,200>508,500 508,500>500,500";
    const std::string west = "500,200>492,200 492,200>492,500 492,500>500,500";
    const std::string after = shapes_of(w);
    EXPECT_TRUE(after == east || after == west) << after;
    EXPECT_EQ(conflicts(), 0);
  }
}

// Wires of another net beside the line on both sides, 17 off it: the
// moved segment would come 9 - 10 = -1 from them, inside the clearance,
// and it stays.
TEST_F(push_test, segment_crowded_on_its_new_line_stays_on_the_via_grid) {
  load("(net N1) (net N2)", "(via via30 500 200 (net N1)) (via via30 500 500 (net N1))" +
                                wire_path("N1", "500 200 500 500") + wire_path("N2", "517 250 517 450") +
                                wire_path("N2", "483 250 483 450"));
  wire_typ* w = first_wire("N1");
  while (w && !w->shape) w = w->next_in_net;
  ASSERT_NE(w, nullptr);
  const std::string before = shapes_of(w);
  EXPECT_EQ(offset_with_via_grid(w), 0);
  EXPECT_EQ(shapes_of(w), before);
}

// A wire's shapes backed up in reverse order and relinked come back in
// their own order; pushpath_ok refuses what is no wire segment.
TEST_F(push_test, shape_lists_back_up_in_reverse_and_relink_in_order) {
  load("(net N1) (net N2)", wire_path("N1", "200 200 400 200 400 300 600 300") + via_at("N2", 900, 900));
  wire_typ* w = first_wire("N1");
  const std::string before = shapes_of(w);
  shape_typ* copy = push_copy_shape_list(w->shape, false);
  std::string reversed;
  for (const shape_typ* s = copy; s; s = s->next)
    reversed += (reversed.empty() ? "" : " ") + std::to_string(s->xpt) + "," + std::to_string(s->ypt);
  EXPECT_EQ(reversed, "400,300 400,200 200,200");
  shape_typ* back = relink_shape_list(copy, false);
  std::string order;
  for (const shape_typ* s = back; s; s = s->next)
    order += (order.empty() ? "" : " ") + std::to_string(s->xpt) + "," + std::to_string(s->ypt);
  EXPECT_EQ(order, "200,200 400,200 400,300");
  while (back) {
    shape_typ* next = back->next;
    delete_shape(back);
    back = next;
  }
  EXPECT_EQ(shapes_of(w), before);
  EXPECT_EQ(pushpath_ok(first_via("N2")->shape, false), 0);
}

// A via's pad (425..455) 5 below a protected wire of another net (its edge
// at 460): the expel north cannot move the wire and falls short by
// 8 + 455 - 460 = 3, so the guarded expel changes nothing and proposes
// moving the via up by 3.  With wires pushable on both sides (above and
// below) and the one above nearer, both are pushed off.
TEST_F(push_test, expel_of_a_terminal_proposes_the_shift_it_falls_short_by) {
  load("(net N1) (net N2)", via_at("N2", 700, 440) + "(wire (path TOP 10 200 465 1200 465) (net N1) (type protect))");
  int32_t dx = 0, dy = 0;
  EXPECT_EQ(try_push_wire(first_via("N2"), 1, 1, &dx, &dy), 1);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 3);
  EXPECT_EQ(expel_shortfall(DIR_N), 3);
  EXPECT_EQ(wiring_of("N1"), "200,465>1200,465");
  EXPECT_EQ(first_via("N2")->y, 440);

  load("(net N1) (net N3) (net N2)",
       via_at("N2", 700, 440) + wire_path("N1", "200 465 1200 465") + wire_path("N3", "200 413 1200 413"));
  ASSERT_GT(conflicts(), 0);
  EXPECT_EQ(try_push_wire(first_via("N2"), 1, 1, &dx, &dy), 0);
  EXPECT_EQ(wiring_of("N1"), "200,465>672,465 672,465>672,468 672,468>728,468 728,468>728,465 728,465>1200,465");
  EXPECT_EQ(wiring_of("N3"), "200,413>672,413 672,413>672,412 672,412>728,412 728,412>728,413 728,413>1200,413");
  EXPECT_EQ(conflicts(), 0);
}

// A via's pad (425..455 x 685..715) 5 below the surface-mount pad U1-1
// of N1 (690..710, its bottom edge at 460).  The expel of the via cannot
// push a pad: north it falls short by 8 + 455 - 460 = 3 where the pad's
// net lets a via sit on it (south by 8 + 480 - 425 = 63, so no shift is
// proposed either way).  Where the rules forbid a via on the pad (no
// via_at_smd rule, or a padstack with attach off) no move of the via
// towards it can help: the expel falls short by everything.
TEST_F(push_test, expel_against_a_pad_falls_short_by_everything_where_no_via_may_sit_on_it) {
  struct row {
    const char* what;
    const char* net;
    const char* part;
    int32_t north, south;
  };
  const row rows[] = {
      {"via at SMD on", "(net N1 (pins U1-1) (rule (via_at_smd on)))", "(component SQUARE (place U1 700 470 front 0))", 3,
       63},
      {"no via_at_smd rule", "(net N1 (pins U1-1))", "(component SQUARE (place U1 700 470 front 0))", INT32_MAX,
       INT32_MAX},
      {"attach off", "(net N1 (pins U1-1) (rule (via_at_smd on)))", "(component TALL (place U1 700 480 front 0))",
       INT32_MAX, INT32_MAX},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load(std::string(r.net) + " (net N2)", via_at("N2", 700, 440), r.part);
    ASSERT_GT(conflicts(), 0);
    int32_t dx = 0, dy = 0;
    EXPECT_EQ(try_push_wire(first_via("N2"), 1, 1, &dx, &dy), -1);
    EXPECT_EQ(expel_shortfall(DIR_N), r.north);
    EXPECT_EQ(expel_shortfall(DIR_S), r.south);
    EXPECT_EQ(first_via("N2")->y, 440);
  }
}

// N1 runs 5 above the top of the surface-mount pad D1-1 of N2 (20 x 40,
// 690..710 x 400..440; clearance 8): the push off the pads near N1 pushes
// its stretch over the pad north to 440 + 8 + 5 = 453, from 690 - 13 to
// 710 + 13.  Asked for through pins or vias only, it leaves N1 alone.
TEST_F(push_test, wire_is_pushed_off_the_pins_it_passes) {
  struct row {
    int kinds;
    int pushed;
    const char* n1;
  };
  const row rows[] = {
      {kNearSmdPads, 1, "200,450>677,450 677,450>677,453 677,453>723,453 723,453>723,450 723,450>1200,450"},
      {kNearPins | kNearVias, 0, "200,450>1200,450"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.kinds);
    load("(net N1) (net N2 (pins D1-1))", wire_path("N1", "200 450 1200 450"),
         "(component TALL (place D1 700 420 front 0))");
    EXPECT_EQ(push_near_pins(first_wire("N1"), r.kinds), r.pushed);
    EXPECT_EQ(wiring_of("N1"), r.n1);
  }
}

// The pad of two rectangles (680..700 and 700..720 x 515..545) merged for
// a push: one shape on its one layer, covering both.
TEST_F(push_test, terminal_shapes_merge_into_one_per_layer) {
  load("(net N2 (pins U1-1))", "", "(component SPLIT (place U1 700 530 front 0))");
  const term_typ* pin = find_net("N2")->first_term;
  ASSERT_NE(pin, nullptr);
  shape_typ* merged = merge_terminal_shapes_by_layer(pin);
  ASSERT_NE(merged, nullptr);
  EXPECT_EQ(merged->next, nullptr);
  EXPECT_EQ(merged->zlo, 1);
  EXPECT_EQ(merged->zhi, 1);
  EXPECT_EQ(merged->xlo, 680);
  EXPECT_EQ(merged->xhi, 720);
  EXPECT_EQ(merged->ylo, 515);
  EXPECT_EQ(merged->yhi, 545);
  free_push_shapes(merged);
}

// The number of the net's wires that have shapes, and whether every shape
// of each belongs to its wire.
int splat_wire_count(const char* net, bool* owned) {
  int n = 0;
  *owned = true;
  for (const wire_typ* w = find_net(net)->first_wire; w; w = w->next_in_net) {
    if (!w->shape) continue;
    ++n;
    for (const shape_typ* s = w->shape; s; s = s->next)
      if (s->objKind() != OBJ_WIRE || s->p_object != w) *owned = false;
  }
  return n;
}

// N1's segment laid 5 from the top of pin D1 of N2 (690..710 x 400..440):
// the splat bends the segment alone north over the pin, its clearance 8
// plus half its width 5 clear (y 453, x 677..723), keeps the shapes before
// and after it in their places and order, and leaves one wire.  A wire of
// another net across the segment, or nothing to push round, fails and
// changes nothing; a segment with no conflict stays as it is.
TEST_F(push_test, pin_splat_bends_the_segment_round_the_pins_it_meets) {
  struct row {
    const char* n1;
    const char* other;
    int segment;  // index of the segment in N1's wire
    int result;
    const char* after;
  };
  const char* bent = "200,450>677,450 677,450>677,453 677,453>723,453 723,453>723,450 723,450>1200,450";
  const row rows[] = {
      {"200 450 1200 450", "", 0, 1, bent},
      {"200 300 200 450 1200 450 1200 600", "", 1, 1,
       "200,300>200,450 200,450>677,450 677,450>677,453 677,453>723,453 723,453>723,450 723,450>1200,450 "
       "1200,450>1200,600"},
      {"200 450 1200 450 1200 600", "", 0, 1,
       "200,450>677,450 677,450>677,453 677,453>723,453 723,453>723,450 723,450>1200,450 1200,450>1200,600"},
      {"200 450 1200 450", "400 300 400 600", 0, 0, "200,450>1200,450"},
      {"200 600 1200 600", "", 0, 1, "200,600>1200,600"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.n1) + " / " + r.other);
    const std::string other = *r.other ? wire_path("N3", r.other) : "";
    load("(net N1) (net N2 (pins D1-1)) (net N3)", wire_path("N1", r.n1) + other,
         "(component TALL (place D1 700 420 front 0))");
    const int before = conflicts();
    shape_typ* segment = first_wire("N1")->shape;
    for (int i = 0; i < r.segment; ++i) segment = segment->next;
    EXPECT_EQ(pin_splat(segment), r.result);
    EXPECT_EQ(wiring_of("N1"), r.after);
    bool owned = false;
    EXPECT_EQ(splat_wire_count("N1", &owned), 1);
    EXPECT_TRUE(owned);
    if (*r.other) EXPECT_EQ(wiring_of("N3"), "400,300>400,600");
    EXPECT_EQ(conflicts(), r.result == 1 ? 0 : before);
  }
}

// Two segments laid together, N1 5 above pin D1 and N3 5 above pin D2 of
// N2 (both 690..710 or 990..1010 x 400..440): every pin is expelled across
// the last segment and each segment goes back to its own wire, bent over
// its pin; an empty list, or one segment meeting a wire of another net,
// fails and leaves all as it was.
TEST_F(push_test, pin_splat_of_segments_laid_together_bends_each_round_its_pins) {
  const std::string parts = "(component TALL (place D1 700 420 front 0) (place D2 1000 420 front 0))";
  load("(net N1) (net N2 (pins D1-1 D2-1)) (net N3)", wire_path("N1", "200 450 800 450") + wire_path("N3", "900 450 1500 450"),
       parts);
  EXPECT_EQ(pin_splat_multiple({}), 0);
  EXPECT_EQ(pin_splat_multiple({first_wire("N1")->shape, first_wire("N3")->shape}), 1);
  EXPECT_EQ(wiring_of("N1"), "200,450>677,450 677,450>677,453 677,453>723,453 723,453>723,450 723,450>800,450");
  EXPECT_EQ(wiring_of("N3"), "900,450>977,450 977,450>977,453 977,453>1023,453 1023,453>1023,450 1023,450>1500,450");
  EXPECT_EQ(conflicts(), 0);

  load("(net N1) (net N2 (pins D1-1 D2-1)) (net N3) (net N4)",
       wire_path("N1", "200 450 800 450") + wire_path("N3", "900 450 1500 450") + wire_path("N4", "1200 300 1200 600"),
       parts);
  const int before = conflicts();
  EXPECT_EQ(pin_splat_multiple({first_wire("N1")->shape, first_wire("N3")->shape}), 0);
  EXPECT_EQ(wiring_of("N1"), "200,450>800,450");
  EXPECT_EQ(wiring_of("N3"), "900,450>1500,450");
  EXPECT_EQ(conflicts(), before);
}

// -- new paths built from the pusher's path ------------------------------------------------

namespace {

// An unowned chain of path shapes through the points, width 10 on the top
// layer, and a chain read back as "x1,y1>x2,y2" per shape.
shape_typ* path_chain_through(const std::vector<std::pair<int32_t, int32_t>>& points) {
  shape_typ *head = nullptr, *tail = nullptr;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    shape_typ* s = create_path_shape(nullptr, OBJ_WIRE, points[i].first, points[i].second, points[i + 1].first,
                                     points[i + 1].second, 10, 0, 1);
    s->next = nullptr;
    if (tail) tail->next = s;
    else head = s;
    tail = s;
  }
  return head;
}

std::string chain_text(const shape_typ* first) {
  std::string out;
  for (const shape_typ* s = first; s; s = s->next)
    out += (out.empty() ? "" : " ") + std::to_string(s->xpt) + "," + std::to_string(s->ypt) + ">" +
           std::to_string(s->xsize) + "," + std::to_string(s->ysize);
  return out;
}

std::string points_text(const std::vector<bend_point>& points) {
  std::string out;
  for (const bend_point& p : points) out += (out.empty() ? "" : " ") + std::to_string(p.x) + "," + std::to_string(p.y);
  return out;
}

// Snapping needs a board's grids; these tables have none.
struct push_snap_off {
  bool saved = push_engine_state.snap;
  push_snap_off() { push_engine_state.snap = false; }
  ~push_snap_off() { push_engine_state.snap = saved; }
};

TEST(push_new_paths, extreme_segment_is_the_farthest_one_across_the_push) {
  // A staircase: up, east at 100, up, east at 200, down to 0, and a
  // diagonal pair at its end.
  const std::vector<std::pair<int32_t, int32_t>> stairs{{0, 0},   {0, 100},  {100, 100}, {100, 200},
                                                        {200, 200}, {200, 0}, {250, 50}, {300, 0}};
  const struct {
    const char* name;
    int dir;
    bool first_only;
    int expected;  // index of the segment in the chain, -1 for none
  } rows[] = {
      {"north: the highest horizontal", DIR_N, false, 3},
      {"north, first only: the first horizontal", DIR_N, true, 1},
      {"south: the lowest horizontal, the first of equals", DIR_S, false, 1},
      {"east: the vertical farthest east", DIR_E, false, 4},
      {"west: the vertical farthest west", DIR_W, false, 0},
      {"north-east: the south-east running diagonal", DIR_NE, false, 6},
      {"south-east: the north-east running diagonal", DIR_SE, false, 5},
  };
  shape_typ* chain = path_chain_through(stairs);
  std::vector<shape_typ*> shapes;
  for (shape_typ* s = chain; s; s = s->next) shapes.push_back(s);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    shape_typ* x = extreme_segment(chain, r.dir, r.first_only);
    EXPECT_EQ(x, r.expected < 0 ? nullptr : shapes[r.expected]);
  }
  delete_shape_chain(chain, false);
  // Nothing runs across a push north on a chain of verticals and diagonals,
  // and no copy is made.
  shape_typ* steep = path_chain_through({{0, 0}, {0, 100}, {50, 150}});
  EXPECT_EQ(extreme_segment(steep, DIR_N, false), nullptr);
  shape_typ* out = steep;
  offset_wire_chain(DIR_N, steep, 18, 10, &out, nullptr, false, nullptr);
  EXPECT_EQ(out, nullptr);
  delete_shape_chain(steep, false);
}

// Each copy keeps the distance from every segment of the chain on the push
// side; unless single it is joined back to the chain's two ends.
TEST(push_new_paths, offset_chain_runs_beside_the_chain_on_the_push_side) {
  push_snap_off unsnapped;
  const struct {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> points;
    int dir;
    int32_t distance;
    bool single;
    const char* expected;
  } rows[] = {
      {"segment north, single", {{0, 0}, {100, 0}}, DIR_N, 18, true, "0,18>100,18"},
      {"segment north, joined back", {{0, 0}, {100, 0}}, DIR_N, 18, false, "0,0>0,18 0,18>100,18 100,18>100,0"},
      {"hump north: outside its turns",
       {{0, 0}, {0, 100}, {100, 100}, {100, 0}},
       DIR_N,
       10,
       true,
       "-10,0>-10,110 -10,110>110,110 110,110>110,0"},
      {"hump south: inside its turns",
       {{0, 0}, {0, 100}, {100, 100}, {100, 0}},
       DIR_S,
       10,
       true,
       "10,0>10,90 10,90>90,90 90,90>90,0"},
      {"staircase north: the highest step sets the line",
       {{0, 0}, {100, 0}, {100, 100}, {200, 100}},
       DIR_N,
       10,
       true,
       "0,10>90,10 90,10>90,110 90,110>200,110"},
      {"two collinear pieces merge first", {{0, 0}, {50, 0}, {100, 0}}, DIR_S, 18, true, "0,-18>100,-18"},
      // 10 on the diagonal moves the line x + y by 15; half of that is
      // rounded outward so the copy keeps at least 10.
      {"diagonal north-east", {{0, 100}, {100, 0}}, DIR_NE, 10, true, "8,108>108,8"},
      {"diagonal south-west", {{0, 100}, {100, 0}}, DIR_SW, 10, true, "-8,92>92,-8"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    shape_typ* chain = path_chain_through(r.points);
    const std::string before = chain_text(chain);
    shape_typ* out = nullptr;
    int32_t moved = 0;
    offset_wire_chain(r.dir, chain, r.distance, 6, &out, &moved, r.single, nullptr);
    EXPECT_EQ(chain_text(out), r.expected);
    EXPECT_EQ(chain_text(chain), before) << "the chain itself stays";
    for (const shape_typ* s = out; s; s = s->next) {
      EXPECT_EQ(s->diameter, 6);
      EXPECT_FALSE(s->zoned());
    }
    if (out) delete_shape_chain(out, false);
    delete_shape_chain(chain, false);
  }
}

// The wire takes in the outline between the outline's first and last
// meetings with it, in the wire's own order whichever way the outline runs;
// every piece keeps an orthogonal or 45-degree angle.
TEST(push_new_paths, substitute_path_splices_the_outline_between_its_meetings) {
  const std::vector<std::pair<int32_t, int32_t>> hump{{100, 0}, {100, 100}, {200, 100}, {200, 0}};
  std::vector<std::pair<int32_t, int32_t>> hump_backwards(hump.rbegin(), hump.rend());
  const struct {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> wire, outline;
    bool made;
    size_t first, last;
    const char* points;
    const char* walk;
  } rows[] = {
      {"straight wire over a hump", {{0, 50}, {300, 50}}, hump, true, 0, 0,
       "0,50 100,50 100,100 200,100 200,50 300,50", "100,50 100,100 200,100 200,50"},
      {"outline running against the wire", {{0, 50}, {300, 50}}, hump_backwards, true, 0, 0,
       "0,50 100,50 100,100 200,100 200,50 300,50", "100,50 100,100 200,100 200,50"},
      {"wire running west", {{300, 50}, {0, 50}}, hump, true, 0, 0,
       "300,50 200,50 200,100 100,100 100,50 0,50", "200,50 200,100 100,100 100,50"},
      {"meetings on two shapes of the wire", {{0, 50}, {150, 50}, {150, 60}, {300, 60}}, hump, true, 0, 2,
       "0,50 100,50 100,100 200,100 200,60 300,60", "100,50 100,100 200,100 200,60"},
      {"one meeting only", {{0, 50}, {150, 50}}, hump, false, 0, 0, "", ""},
      {"no meeting", {{0, 150}, {300, 150}}, hump, false, 0, 0, "", ""},
      {"a meeting that would leave the wire off its angles", {{0, 50}, {300, 50}},
       {{100, 0}, {100, 100}, {180, 120}, {200, 0}}, false, 0, 0, "", ""},
      // The outline's slanted ends cross the wire at 100.5 and 200.5: the
      // wire turns at 100,100 (and 200,200) and steps one unit onto them.
      {"slanted lines meeting between whole points", {{0, 0}, {400, 400}},
       {{120, 81}, {60, 141}, {160, 241}, {220, 181}}, true, 0, 0,
       "0,0 100,100 100,101 60,141 160,241 200,201 200,200 400,400",
       "100,100 100,101 60,141 160,241 200,201 200,200"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    shape_typ* wire = path_chain_through(r.wire);
    shape_typ* outline = path_chain_through(r.outline);
    std::vector<shape_typ*> shapes;
    for (shape_typ* s = wire; s; s = s->next) shapes.push_back(s);
    const std::string before = chain_text(wire);
    substitute_path sub;
    ASSERT_EQ(get_substitute_path(outline, shapes, 0, shapes.size() - 1, false, false, &sub), r.made);
    EXPECT_EQ(chain_text(wire), before) << "nothing of the wire changes";
    if (r.made) {
      EXPECT_EQ(sub.first, r.first);
      EXPECT_EQ(sub.last, r.last);
      EXPECT_EQ(points_text(sub.points), r.points);
      EXPECT_EQ(points_text(sub.walk), r.walk);
    }
    delete_shape_chain(outline, false);
    delete_shape_chain(wire, false);
  }
}

}  // namespace

// N3's two vias, at 600,515 and 800,515, joined on the top layer by one
// segment, each kept in use by a wire on the bottom layer; N1's wire runs
// at y 500 past them, 5 below the segment (its copper to 505, the
// segment's from 510) and over their pads (500..530).  Pushing north from
// N1's wire while it stays, the segment goes north whole with both vias,
// by what the pads need most: 505 + 8 - 500 = 13, to 528; the bottom wires
// follow their vias.  With a via fixed the segment is not moved whole and
// the push fails; a wire of more segments is not moved whole either, and
// a push only tried moves nothing.
TEST_F(push_test, wire_joining_two_vias_moves_whole_with_them) {
  const std::string n3_vias = "(via via30 600 515 (net N3))(via via30 800 515 (net N3))" +
                              std::string("(wire (path BOTTOM 10 600 515 600 300) (net N3))") +
                              "(wire (path BOTTOM 10 800 515 800 300) (net N3))";
  const std::string fixed_via = "(via via30 600 515 (net N3) (type fix))(via via30 800 515 (net N3))" +
                                std::string("(wire (path BOTTOM 10 600 515 600 300) (net N3))") +
                                "(wire (path BOTTOM 10 800 515 800 300) (net N3))";
  struct row {
    const char* what;
    std::string n3;
    bool test_only;
    int result;
    int32_t via_y;
    bool clean;
    const char* n3_wiring;
  };
  const row rows[] = {
      {"two vias joined by one segment", n3_vias + wire_path("N3", "600 515 800 515"), false, 0, 528, true,
       "600,528>800,528 800,528>800,300 600,300>600,528"},
      {"a via is fixed", fixed_via + wire_path("N3", "600 515 800 515"), false, -1, 515, false,
       "600,515>800,515 800,515>800,300 600,300>600,515"},
      {"the wire has more segments", n3_vias + wire_path("N3", "600 515 600 540 800 540 800 515"), false, 0, 515,
       false, "600,515>600,540 600,540>800,540 800,540>800,515 800,515>800,300 600,300>600,515"},
      {"the push is only tried", n3_vias + wire_path("N3", "600 515 800 515"), true, 0, 515, false,
       "600,515>800,515 800,515>800,300 600,300>600,515"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N3)", wire_path("N1", "200 500 1200 500") + r.n3);
    wire_typ* n1 = first_wire("N1");
    ASSERT_NE(n1, nullptr);
    EXPECT_EQ(push_north_from(n1, r.test_only), r.result);
    EXPECT_EQ(shapes_of(n1), "200,500>1200,500");
    int at_y = 0;
    for (term_typ* t = find_net("N3")->first_term; t; t = t->pterm)
      if (t->isVia()) at_y += t->y == r.via_y ? 1 : 0;
    EXPECT_EQ(at_y, 2);
    EXPECT_EQ(wiring_of("N3"), r.n3_wiring);
    if (r.clean) {
      EXPECT_EQ(conflicts(), 0);
    }
  }
}

// N3's segment 600,515..800,515 is its only shape between two ends, each a
// junction of two more wires of N3: one north, one out to the side along
// y 515 and then north.  N1's short wire at y 500 (copper to 505) runs 5
// below the segment (from 510).  Pushed north from N1's wire while it
// stays, the segment goes north whole with both its ends by what N1 asks,
// 505 + 8 - 510 = 3, to 518: the wires north start there, the side wires
// take a step up from their old line.  With a via at 600 instead of a
// junction (pad 500..530), the via's pad asks the most, 505 + 8 - 500 = 13,
// and the junction at 800 goes to 528 with it.  Split at 700 by a free
// point (a third wire north from it) or by a via, the two segments share
// that end and go north together with all three ends, by what the most
// asking of them needs: each moved on its own would carry the shared end
// its own way.
TEST_F(push_test, wire_joining_free_points_moves_whole_with_them) {
  const std::string west_point = wire_path("N3", "600 515 450 515 450 800") + wire_path("N3", "600 515 600 800");
  const std::string east_point = wire_path("N3", "800 515 800 800") + wire_path("N3", "800 515 950 515 950 800");
  struct row {
    const char* what;
    std::string n3;
    const char* n3_wiring;
  };
  const row rows[] = {
      {"two free points", wire_path("N3", "600 515 800 515") + west_point + east_point,
       "800,518>800,515 800,515>950,515 950,515>950,800 800,518>800,800 600,518>600,800 600,518>600,515 "
       "600,515>450,515 450,515>450,800 600,518>800,518"},
      {"a via and a free point",
       "(via via30 600 515 (net N3))(wire (path BOTTOM 10 600 515 600 300) (net N3))" +
           wire_path("N3", "600 515 800 515") + east_point,
       "800,528>800,515 800,515>950,515 950,515>950,800 800,528>800,800 600,528>800,528 600,300>600,528"},
      {"two segments through a free point",
       wire_path("N3", "600 515 700 515") + wire_path("N3", "700 515 800 515") + wire_path("N3", "700 515 700 800") +
           west_point + east_point,
       "800,518>800,515 800,515>950,515 950,515>950,800 800,518>800,800 600,518>600,800 600,518>600,515 "
       "600,515>450,515 450,515>450,800 700,518>700,800 700,518>800,518 600,518>700,518"},
      {"two segments through a via",
       "(via via30 700 515 (net N3))" + wire_path("N3", "600 515 700 515") + wire_path("N3", "700 515 800 515") +
           west_point + east_point,
       "800,528>800,515 800,515>950,515 950,515>950,800 800,528>800,800 600,528>600,800 600,528>600,515 "
       "600,515>450,515 450,515>450,800 700,528>800,528 600,528>700,528"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N3)", wire_path("N1", "640 500 760 500") + r.n3);
    wire_typ* n1 = first_wire("N1");
    ASSERT_NE(n1, nullptr);
    EXPECT_EQ(push_north_from(n1), 0);
    EXPECT_EQ(shapes_of(n1), "640,500>760,500");
    EXPECT_EQ(wiring_of("N3"), r.n3_wiring);
    EXPECT_EQ(conflicts(), 0);
  }
}

// N3's jumper joins its vias at 600,700 and 900,700 on the jumper layer,
// each via kept in use by a bottom wire going south.  A new path for the
// jumper that runs 45 north (legs up from its old ends, the moved segment
// at 745) moves it whole: the jumper and both vias go to 745 and the bottom
// wires follow; N1's top wire at 800 stays, one at 760 (into the moved
// vias' top pads, 730..760) is pushed clear round them.  An edit that
// checks rules, with vias not shoved, is refused and tells that a via was
// met; a jumper of three segments is neither moved nor bent.
TEST_F(push_test, new_path_for_a_jumper_moves_it_whole_with_its_vias) {
  const auto jumper_board = [](const std::string& jumper, int n1_y) {
    const std::string y = std::to_string(n1_y);
    return R"((pcb case.dsn
  (resolution mil 1)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer JUMP (type jumper))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 2000 1500))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement )
  (library
    (padstack via30 (shape (circle TOP 30)) (shape (circle JUMP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network (net N1) (net N3))
  (wiring
    (via via30 600 700 (net N3)) (via via30 900 700 (net N3))
    (wire (path BOTTOM 10 600 700 600 300) (net N3))
    (wire (path BOTTOM 10 900 700 900 300) (net N3))
    (wire (path JUMP 10 )" + jumper + R"() (net N3))
    (wire (path TOP 10 400 )" + y + " 1100 " + y + R"() (net N1))
  )
))";
  };
  struct row {
    const char* what;
    const char* jumper;
    int n1_y;
    bool interactive;
    int result;
    int32_t via_y;
    bool via_met;
  };
  const row rows[] = {
      {"nothing in the way", "600 700 900 700", 800, false, 0, 745, false},
      {"a wire in the way", "600 700 900 700", 760, false, 0, 745, false},
      {"an edit that checks rules", "600 700 900 700", 760, true, -1, 700, true},
      {"a jumper of three segments", "600 700 600 710 900 710 900 700", 800, false, -1, 700, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load_text(jumper_board(r.jumper, r.n1_y));
    wire_typ* jumper = nullptr;
    for (wire_typ* w = find_net("N3")->first_wire; w; w = w->next_in_net)
      if (w->shape && push_services_jumper_layer(w->shape->zlo)) jumper = w;
    ASSERT_NE(jumper, nullptr);
    const std::string before = wiring_of("N3");
    // The router's check counts on this board what it counted before the
    // push: the push adds no conflict and leaves none it made.
    const int conflicts_before = conflicts();
    shape_typ pusher[3];
    const int32_t legs[3][4] = {{600, 700, 600, 745}, {600, 745, 900, 745}, {900, 745, 900, 700}};
    for (int i = 0; i < 3; ++i) {
      init_path_shape(&pusher[i], legs[i][0], legs[i][1], legs[i][2], legs[i][3], 10, jumper->shape->zlo);
      pusher[i].setOwner(jumper, OBJ_WIRE);
      pusher[i].next = i < 2 ? &pusher[i + 1] : nullptr;
    }
    set_push_direction(DIR_N);
    push_engine_state.via_met = false;
    push_engine_state.interactive_checking = r.interactive;
    EXPECT_EQ(push_wire(pusher, jumper->shape, 2, 0), r.result);
    push_engine_state.interactive_checking = false;
    EXPECT_EQ(push_engine_state.via_met, r.via_met);
    int at_y = 0;
    for (term_typ* t = find_net("N3")->first_term; t; t = t->pterm)
      if (t->isVia()) at_y += t->y == r.via_y ? 1 : 0;
    EXPECT_EQ(at_y, 2);
    if (r.result == 0) {
      EXPECT_EQ(shapes_of(jumper), "600,745>900,745");
      EXPECT_EQ(conflicts(), conflicts_before) << shapes_of(first_wire("N1"));
    } else {
      EXPECT_EQ(wiring_of("N3"), before);
    }
  }
}

// With vias shoved, the expel north of N2's via (pad 425..455) meets the
// via of N3 at 700,470 that one top segment joins to N3's via at 900,470:
// that segment goes first, whole with both vias, by 455 + 8 - 455 = 8 to
// 478, and the bottom wire of the far via follows it.  Moved alone, the
// near via would have bent the segment and left the far via where it
// was.  A third via joined to the far one by a second segment is not
// moved: the second segment gains a stub to the far via's new place.
TEST_F(push_test, expel_shoves_a_via_with_the_segment_joining_it_to_another) {
  struct row {
    const char* what;
    std::string n3;
    const char* n3_wiring;
  };
  const std::string pair = "(via via30 700 470 (net N3))(via via30 900 470 (net N3))" + wire_path("N3", "700 470 900 470");
  const row rows[] = {
      {"two vias", pair + "(wire (path BOTTOM 10 900 470 1200 470) (net N3))",
       "900,478>900,470 900,470>1200,470 700,478>900,478"},
      {"a chain of three", pair + "(via via30 1100 470 (net N3))" + wire_path("N3", "900 470 1100 470") +
                               "(wire (path BOTTOM 10 1100 470 1300 470) (net N3))",
       "1100,470>1300,470 900,478>900,470 900,470>1100,470 700,478>900,478"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N2) (net N3)", via_at("N2", 700, 440) + r.n3);
    ASSERT_GT(conflicts(), 0);
    EXPECT_EQ(expel_north_with_vias_shoved(first_via("N2")), 1);
    EXPECT_EQ(wiring_of("N3"), r.n3_wiring);
    EXPECT_EQ(conflicts(), 0);
  }
}

// N1 runs east from 0,0 to 100,0, then north to 100,100.  Each new shape
// owned by it is joined to the first shape of the wire in its own line that
// shares an end with it, where one ends as the other starts.
TEST_F(push_test, chain_merged_with_its_wire_joins_runs_in_one_line) {
  load("(net N1)", wire_path("N1", "0 0 100 0 100 100"));
  wire_typ* n1 = first_wire("N1");
  ASSERT_NE(n1, nullptr);
  const struct {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> points;
    const char* expected;
  } rows[] = {
      {"starts where an east run ends", {{100, 0}, {200, 0}}, "0,0>200,0"},
      {"ends where an east run starts", {{-100, 0}, {0, 0}}, "-100,0>100,0"},
      {"starts where a north run ends", {{100, 100}, {100, 200}}, "100,0>100,200"},
      {"starts where a north run starts", {{100, 0}, {100, -50}}, "100,0>100,-50"},
      {"no run in its line", {{0, 0}, {50, 50}}, "0,0>50,50"},
      {"doubles back over the run: nothing is left", {{100, 0}, {0, 0}}, ""},
      {"two shapes, each joined", {{200, 100}, {100, 100}, {100, 200}}, "200,100>100,100 100,0>100,200"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    shape_typ* chain = path_chain_through(r.points);
    for (shape_typ* s = chain; s; s = s->next) s->setOwner(n1, OBJ_WIRE);
    shape_typ* merged = merge_chain_with_wire(chain);
    EXPECT_EQ(chain_text(merged), r.expected);
    for (const shape_typ* s = merged; s; s = s->next) {
      EXPECT_EQ(s->p_object, n1);
      EXPECT_EQ(s->diameter, 10);
      EXPECT_FALSE(s->zoned());
    }
    delete_shape_chain(merged, false);
    delete_shape_chain(chain, false);
  }
}

// The spacing kept from a pusher's path (no owners: the clearance is 0 and
// the spacing half of each width).  The path is a staircase north of widths
// 10, 20, 30, 40; the pushed range a vertical of width 6, then a horizontal
// of width 8.  With crosstalk rules the highest horizontal of the path
// (40) is measured against the range's first horizontal; first only, the
// path's first horizontal (20).
TEST(push_new_paths, obstacle_clearance_measures_the_run_the_two_keep_beside_each_other) {
  shape_typ* path = path_chain_through({{0, 0}, {0, 100}, {100, 100}, {100, 200}, {200, 200}});
  int32_t width = 10;
  for (shape_typ* s = path; s; s = s->next, width += 10) s->setDiameter(width);
  shape_typ* range = path_chain_through({{300, 300}, {300, 400}, {400, 400}});
  range->setDiameter(6);
  range->next->setDiameter(8);
  shape_typ* verticals = path_chain_through({{0, 0}, {0, 100}});
  const struct {
    const char* name;
    shape_typ* parent;
    shape_typ* last;
    bool crosstalk, first_only;
    int32_t expected;
  } rows[] = {
      {"without crosstalk rules: the first shapes", path, range->next, false, false, 5 + 3},
      {"the extreme segment and the range's first in its line", path, range->next, true, false, 20 + 4},
      {"first only", path, range->next, true, true, 10 + 4},
      {"no range shape in its line: the segment itself", path, range, true, false, 20 + 20},
      {"no segment across the push", verticals, range->next, true, false, 5 + 3},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(push_obstacle_clearance(r.parent, range, r.last, DIR_N, r.crosstalk, r.first_only), r.expected);
  }
  delete_shape_chain(path, false);
  delete_shape_chain(range, false);
  delete_shape_chain(verticals, false);
}

// N1's L (600,500 to 700,500 to 700,600) pushes north and stays.  A via of
// N2 stands in the L's corner at 650,550, clear of both legs but within the
// box of the whole L (595..705 x 495..605), held there by its own wire
// going north on the top layer.  With vias shoved it is moved first,
// alone: north (it stands level with the box's centre), its lowest pad
// edge the clearance above the box, 605 + 8 - 535 = 78 to 628.  Joined by
// one segment to a second via, the two go together, 605 + 8 - 535 = 78 as
// well.  Vias not shoved, or a via of N1's own net, stay.
TEST_F(push_test, pusher_that_stays_moves_the_via_in_its_box_first) {
  const std::string held = "(via via30 650 550 (net N2))(wire (path TOP 10 650 550 650 800) (net N2))";
  const std::string joined = "(via via30 650 550 (net N2))(via via30 650 650 (net N2))" +
                             wire_path("N2", "650 550 650 650") + "(wire (path BOTTOM 10 650 650 650 800) (net N2))";
  const std::string own = "(via via30 650 550 (net N1))(wire (path TOP 10 650 550 650 800) (net N1))";
  const struct {
    const char* what;
    std::string wiring;
    const char* net;
    bool via_push;
    const char* via_wiring;
  } rows[] = {
      {"a via held by its wire", held, "N2", true, "650,628>650,800"},
      {"two vias joined by a segment", joined, "N2", true, "650,728>650,800 650,628>650,728"},
      {"vias not shoved", held, "N2", false, "650,550>650,800"},
      {"a via of the pusher's net", own, "N1", true, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N2)", wire_path("N1", "600 500 700 500 700 600") + r.wiring);
    wire_typ* n1 = nullptr;
    for (wire_typ* w = find_net("N1")->first_wire; w; w = w->next_in_net)
      if (w->shape && w->shape->next) n1 = w;
    ASSERT_NE(n1, nullptr);
    push_engine_state.via_push = r.via_push;
    ZORUndoCheckpointRecord* checkpoint = create_checkpoint();
    const int result = push_north_with_l(n1);
    release_checkpoint(checkpoint);
    push_engine_state.via_push = false;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(shapes_of(n1), "600,500>700,500 700,500>700,600");
    if (r.via_wiring) {
      EXPECT_EQ(wiring_of(r.net), r.via_wiring);
    } else {
      EXPECT_EQ(first_via("N1")->y, 550);
    }
    EXPECT_EQ(conflicts(), 0);
  }
}

// Two leads 60 by 10 of a part turned 45 degrees at 500,500, 20 apart:
// lead 1's centre stands at 528.28,528.28.  Its copper reaches 24.75 either
// way in x and in y, 42.43 in x + y and 7.07 in x - y; a wire 10 wide keeps
// 8 + 5 + 1 = 14 from it (19.8 along the slants).  The room is the octagon
// x 489..568, y 489..568, x + y 994..1119, x - y -27..27, the same from
// every piece the lead is cut into.  A lead on the axes has none.
TEST_F(push_test, a_turned_lead_keeps_its_room_along_its_own_copper) {
  using line = std::vector<bend_point>;
  load("(net N1 (pins U1-1)) (net N2 (pins U1-2)) (net N3)", wire_path("N3", "600 400 600 700"),
       "(component LEADS (place U1 500 500 front 45))");
  shape_typ* wire = first_wire("N3")->shape;
  ASSERT_NE(wire, nullptr);
  term_typ* lead = find_net("N1")->first_term;
  while (lead && !lead->isPinOrSmd()) lead = lead->pterm;
  ASSERT_NE(lead, nullptr);
  ASSERT_NE(lead->shape, nullptr);
  ASSERT_NE(lead->shape->next, nullptr) << "a turned lead is cut into pieces";
  const line octagon{{505, 489}, {516, 489}, {568, 541}, {568, 551}, {551, 568}, {541, 568}, {489, 516}, {489, 505}};
  for (shape_typ* piece = lead->shape; piece; piece = piece->next) {
    bend_region room;
    ASSERT_TRUE(clearance_turned_outline(piece, wire, 1, &room));
    EXPECT_EQ(room.outline, octagon);
    EXPECT_TRUE(room.box.sameBox(box_typ(489, 489, 568, 568)));
  }
  load("(net N1 (pins U1-1)) (net N2 (pins U1-2)) (net N3)", wire_path("N3", "600 400 600 700"),
       "(component LEADS (place U1 500 500 front 0))");
  lead = find_net("N1")->first_term;
  while (lead && !lead->isPinOrSmd()) lead = lead->pterm;
  ASSERT_NE(lead, nullptr);
  bend_region room;
  EXPECT_FALSE(clearance_turned_outline(lead->shape, first_wire("N3")->shape, 1, &room));
}

// Two leads 1475 by 300 um of a part turned 45 degrees, 500 apart (a turned
// LQFP's), with net A's wire coming straight across lead 1 from the
// north-east and ending on its copper 140 um off its centre line toward
// lead 2.  The end's copper reaches 65 um past lead 1's toward lead 2 and
// stands 135 um from it (clearance 150); it lies inside lead 1's box.  The
// router's checks between passes let that box stand for the wire copper
// inside it and find nothing; the check a user asks for measures what lies
// off the turned copper.  The push at the end of routing (report -1), and
// the shove word's (report 1), measure as the user's check does: the end
// goes to lead 1's centre (152455.9,-102930.8 on the nearest unit) and
// leaves along the lead's axis to the south-east, 680.8 um each way: past
// the tip (521.5) by the clearance, half the width and two units over the
// square root of 2 (159.3); from there it runs north to P1's x and on to
// P1.  Nothing is left for the user's check either.  The measure is put
// back after the pass.
TEST_F(push_test, pass_pushes_a_wire_end_that_its_turned_lead_box_hides) {
  const std::string design = R"((pcb stub.dsn
  (resolution um 10)
  (unit um)
  (structure
    (layer TOP (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 145000 -110000 160000 -95000))
    (via via500)
    (rule (width 150) (clearance 150))
  )
  (placement
    (component LEADS (place U1 150750 -98750 front 45))
    (component PAD (place P1 153556.9 -101829.8 front 0))
  )
  (library
    (image LEADS (pin lead 1 -1750 -4162.5) (pin lead 2 -2250 -4162.5))
    (image PAD (pin square 1 0 0))
    (padstack lead (shape (rect TOP -150 -737.5 150 737.5)) (attach off))
    (padstack square (shape (rect TOP -250 -250 250 250)) (attach off))
    (padstack via500 (shape (circle TOP 500)) (shape (circle BOTTOM 500)) (attach off))
  )
  (network
    (net A (pins U1-1 P1-1))
    (net B (pins U1-2))
  )
  (wiring
    (wire (path TOP 150 153556.9 -101829.8 152356.9 -103029.8) (net A))
  )
))";
  for (const int report : {-1, 1}) {
    SCOPED_TRACE(report);
    load_text(design);
    ASSERT_EQ(conflicts_asked(), 1);
    ASSERT_EQ(conflicts(), 0) << "the router's own measure trims the end at lead 1's box";
    EXPECT_EQ(start_push(report), 1);
    EXPECT_FALSE(check_state.wires_whole_at_pads);
    EXPECT_EQ(conflicts_asked(), 0);
    EXPECT_EQ(shapes_of(first_wire("A")),
              "1535569,-1018298>1535569,-1031914 1535569,-1031914>1531367,-1036116 1531367,-1036116>1524559,-1029308");
  }
}

// A wire of A ends inside its own pad at the rim facing the pad of B: the
// two pads stand 10 apart where the wire is held to 12, so the copper inside
// A's pad is too near B's, which only the check a user asks for measures.
// The pass draws the end back along the wire by the 2 the clearance asks
// (a square end reaches half the width, 5, past its point), still on A's
// pad; where the clearance would take the end off its pad it stays.
TEST_F(push_test, pass_draws_a_wire_end_back_inside_its_own_pad) {
  struct row {
    const char* what;
    const char* pads;  // the two pins' places in the image
    const char* pad;   // the padstack's rectangle
    int clearance;
    const char* wire;
    int cleared;
    const char* after;
  };
  const row rows[] = {
      {"from the west, B east", "(pin p 1 -25 0) (pin p 2 25 0)", "-20 -15 20 15", 12, "300 500 490 500", 1,
       "300,500>488,500"},
      {"from the east, B west", "(pin p 1 25 0) (pin p 2 -25 0)", "-20 -15 20 15", 12, "700 500 510 500", 1,
       "700,500>512,500"},
      {"from the south, B north", "(pin p 1 0 -25) (pin p 2 0 25)", "-15 -20 15 20", 12, "500 300 500 490", 1,
       "500,300>500,488"},
      {"the end as the wire's start", "(pin p 1 -25 0) (pin p 2 25 0)", "-20 -15 20 15", 12, "490 500 300 500", 1,
       "488,500>300,500"},
      {"B 50 away: drawn back that far the end would leave its pad", "(pin p 1 -25 0) (pin p 2 25 0)",
       "-20 -15 20 15", 50, "300 500 490 500", 0, "300,500>490,500"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load_text(std::string(R"((pcb rim.dsn
  (resolution mil 1)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 1000 1000))
    (via via30)
    (rule (width 10) (clearance )") + std::to_string(r.clearance) + R"())
  )
  (placement (component PAIR (place U1 500 500 front 0)))
  (library
    (image PAIR )" + r.pads + R"()
    (padstack p (shape (rect TOP )" + r.pad + R"()) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network (net A (pins U1-1)) (net B (pins U1-2)))
  (wiring (wire (path TOP 10 )" + r.wire + R"() (net A)))
))");
    ASSERT_EQ(conflicts_asked(), 1);
    EXPECT_EQ(start_push(-1), r.cleared);
    EXPECT_EQ(conflicts_asked(), 1 - r.cleared);
    EXPECT_EQ(shapes_of(first_wire("A")), r.after);
  }
}

// Wires of A and B run into neighbouring pads of a row from either side,
// each wider than its pad: the pads stand 8 apart, held to 5, but the
// wires' copper over their pads' sides is 4 apart where the two round ends
// (half the width past their points) overlap along the row.  A's end draws
// back along its wire, still on its pad, until A's copper clears B's: the
// two end points must stand the width and the clearance (15) apart, 14
// across the row and so at least 5.39 along it, which is 6 units: from 500
// to 506 (the pad ends at 515).  Where the pad is too short to hold either
// end that far back, drawing back clears nothing and both ends stay.
TEST_F(push_test, pass_draws_a_wire_end_back_from_a_wire_in_the_next_pad) {
  struct row {
    const char* what;
    const char* pad;  // the padstack's rectangle
    const char* a;
    const char* b;
    int before, after;
    const char* after_a;
    const char* after_b;
  };
  const row rows[] = {
      {"A from the north, B from the south", "-3 -15 3 15", "493 560 493 500", "507 440 507 500", 1, 0,
       "493,560>493,506", "507,440>507,500"},
      {"A's end as its wire's start", "-3 -15 3 15", "493 500 493 560", "507 440 507 500", 1, 0,
       "493,506>493,560", "507,440>507,500"},
      {"pads too short to hold either end drawn back", "-3 -4 3 4", "493 560 493 500", "507 440 507 500", 1, 1,
       "493,560>493,500", "507,440>507,500"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load_text(std::string(R"((pcb row.dsn
  (resolution mil 1)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 1000 1000))
    (via via30)
    (rule (width 10) (clearance 5))
  )
  (placement (component ROW (place U1 500 500 front 0)))
  (library
    (image ROW (pin p 1 -7 0) (pin p 2 7 0))
    (padstack p (shape (rect TOP )") + r.pad + R"()) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network (net A (pins U1-1)) (net B (pins U1-2)))
  (wiring (wire (path TOP 10 )" + r.a + R"() (net A)) (wire (path TOP 10 )" + r.b + R"() (net B)))
))");
    ASSERT_EQ(conflicts_asked(), r.before);
    // Wire against wire counts neither way.
    EXPECT_EQ(start_push(-1), 0);
    EXPECT_EQ(conflicts_asked(), r.after);
    EXPECT_EQ(shapes_of(first_wire("A")), r.after_a);
    EXPECT_EQ(shapes_of(first_wire("B")), r.after_b);
  }
}

// A wire of A runs into its own pad along the pad's length: the pads of
// the row stand 8 apart where the wire is held to 12, and the copper inside
// A's pad is 10 from B's all along, so drawing the end back clears
// nothing.  Where only one side of A's pad has a pad of another net, the
// pass moves the stretch on the pad across it by the 2 the clearance asks:
// the end and the segments that run across with it, the segment that runs
// the way of the move taking up the length (or, folded onto, dropped).
TEST_F(push_test, pass_moves_a_wire_stretch_across_its_own_pad) {
  struct row {
    const char* what;
    const char* pins;   // the row's pins in the image
    const char* pad;    // the padstack's rectangle
    const char* nets;   // the pins' nets
    const char* wire;
    int before;
    int cleared;
    const char* after;
  };
  const char* across_x = "(pin p 1 -22 0) (pin p 2 0 0) (pin p 3 22 0)";
  const char* across_y = "(pin p 1 0 -22) (pin p 2 0 0) (pin p 3 0 22)";
  const row rows[] = {
      {"up into the last pad, B east", across_x, "-7 -20 7 20", "(net A (pins U1-1)) (net B (pins U1-2))",
       "400 400 478 400 478 500", 1, 1, "400,400>476,400 476,400>476,500"},
      {"up into the last pad, B west", across_x, "-7 -20 7 20", "(net A (pins U1-3)) (net B (pins U1-2))",
       "600 400 522 400 522 500", 1, 1, "600,400>524,400 524,400>524,500"},
      {"the end as the wire's start", across_x, "-7 -20 7 20", "(net A (pins U1-1)) (net B (pins U1-2))",
       "478 500 478 400 400 400", 1, 1, "476,500>476,400 476,400>400,400"},
      {"a short step into the pad folds onto the corner", across_y, "-20 -7 20 7",
       "(net A (pins U1-1)) (net B (pins U1-2))", "400 476 500 476 500 478", 1, 1, "400,476>500,476"},
      {"inside the row: moved either way it comes nearer the other pad", across_x, "-7 -20 7 20",
       "(net A (pins U1-2)) (net B (pins U1-1 U1-3))", "400 400 500 400 500 500", 2, 0,
       "400,400>500,400 500,400>500,500"},
      {"one segment: its other end would go with it", across_x, "-7 -20 7 20",
       "(net A (pins U1-1)) (net B (pins U1-2))", "478 400 478 500", 1, 0, "478,400>478,500"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load_text(std::string(R"((pcb row.dsn
  (resolution mil 1)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 1000 1000))
    (via via30)
    (rule (width 10) (clearance 12) (clearance 5 (type smd_smd)))
  )
  (placement (component ROW (place U1 500 500 front 0)))
  (library
    (image ROW )") + r.pins + R"()
    (padstack p (shape (rect TOP )" + r.pad + R"()) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network )" + r.nets + R"()
  (wiring (wire (path TOP 10 )" + r.wire + R"() (net A)))
))");
    ASSERT_EQ(conflicts_asked(), r.before);
    EXPECT_EQ(start_push(-1), r.cleared);
    EXPECT_EQ(conflicts_asked(), r.before - r.cleared);
    EXPECT_EQ(shapes_of(first_wire("A")), r.after);
  }
}

// N1 runs over N2's via, and N3 ends just below N1, already too near it.
// Pushing N1 off the via takes it 8 down, onto N3's end.  Where N3's centre
// line stops 10 short of N1's (at 490), N1 pushed to 492 still only comes
// too near N3, as it was before, and the push is kept.  Where it stops 6
// short (at 494), N1 pushed to 492 would run across N3's end: a short
// where there was only a clearance conflict, so that push is not kept and
// the via is shifted off N1 instead (8 up, its wire following with a jog),
// leaving N1 and N3 as they were.
TEST_F(push_test, pass_never_pushes_a_wire_across_one_it_was_only_too_near) {
  struct row {
    const char* what;
    int n3_end;
    int before;  // N1 on the via, N3 too near N1 (and at 494 too near the via)
    const char* n1_after;
    int via_y_after;
  };
  const row rows[] = {
      {"N3 stops 10 short: N1 pushed down, still only too near N3", 490, 2,
       "200,500>672,500 672,500>672,492 672,492>728,492 728,492>728,500 728,500>1200,500", 520},
      {"N3 stops 6 short: N1 would cross its end, the via moves instead", 494, 3, "200,500>1200,500", 528},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load("(net N1) (net N2) (net N3)", wire_path("N1", "200 500 1200 500") + via_at("N2", 700, 520) +
                                           wire_path("N3", "700 300 700 " + std::to_string(r.n3_end)));
    ASSERT_EQ(conflicts(), r.before);
    ASSERT_EQ(conflict_cross_total, 0);
    EXPECT_EQ(start_push(-1), 1);
    EXPECT_EQ(wiring_of("N1"), r.n1_after);
    EXPECT_EQ(first_via("N2")->y, r.via_y_after);
    EXPECT_EQ(wiring_of("N3"), "700,300>700," + std::to_string(r.n3_end));
    // What is left is N1 too near N3, as before the pass.
    EXPECT_EQ(conflicts(), 1);
  }
}
