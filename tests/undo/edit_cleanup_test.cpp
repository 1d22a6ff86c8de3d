// The clean-up after interactive edits: joining across a pseudo pin, merging
// away a pin that only guides reach, the shield kinds that may be joined,
// and one shape taken out of a wire.  Every repair is undone with its
// command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "database/design.h"
#include "database/links.h"
#include "database/units.h"
#include "database/zones/zone.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "runtime/assertions.h"
#include "runtime/run_flags.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "undo/edit_cleanup.h"
#include "undo/undo.h"
#include "undo/undo_stack.h"
#include "undo_round_trip.h"

namespace {

// Gives each test one net with two METAL pins 200 apart. The tests compare the text of wiring()
// rather than pointers, so a wire that undo rebuilds at another address still counts as the same
// wire.
struct EditCleanup : ::testing::Test {
  design_builder db{4};
  net_typ* net = nullptr;
  term_typ* p1 = nullptr;
  term_typ* p2 = nullptr;

  void SetUp() override {
    init_undo_record_types();
    clear_undo_history();
    // The pseudo pins the clean-up makes are zoned.
    design_builder::zone_test_board();
    net = db.net("N");
    p1 = db.point(net, METAL, 0, 0);
    p2 = db.point(net, METAL, 200, 0);
  }
  // TearDown runs before the fixture's members are destroyed, so the records go while the design
  // they refer to still exists.
  void TearDown() override { clear_undo_history(); }

  // The net's wiring: each live wire with its ends and its shapes.
  std::string wiring() const {
    std::vector<std::string> lines;
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      // A deleted wire can still be linked into the net's list, so its state decides whether it
      // counts.
      if (w->state() == WIRE_DELETED) continue;
      char b[80];
      std::snprintf(b, sizeof b, "%d,%d>%d,%d w%d z%d sh%d:", w->from->x, w->from->y, w->to->x, w->to->y, w->width,
                    w->layer, w->shieldKind());
      std::string line = b;
      for (const shape_typ* s = w->shape; s; s = s->next) {
        // For a wire's segment, xsize and ysize hold the far end and not a length: the piece from
        // 150 to 200 prints as 150,0-200,0.
        std::snprintf(b, sizeof b, " %d,%d-%d,%d", s->xpt, s->ypt, s->xsize, s->ysize);
        line += b;
      }
      lines.push_back(line);
    }
    int terms = 0;
    for (term_typ* t = net->first_term; t; t = t->pterm) ++terms;
    // Sorting makes the text independent of list order, which undo may change when it links a wire
    // back in.
    std::sort(lines.begin(), lines.end());
    std::string text = std::to_string(terms) + " terminals\n";
    for (auto& l : lines) text += l + "\n";
    return text;
  }
};

TEST_F(EditCleanup, PseudoPinBetweenMatchingSegmentsIsJoinedAway) {
  struct join_case {
    int32_t width_a, width_b;
    bool joined;
  };
  // Each case makes its wires anew where the last case's wires were freed:
  // with the program's own pools the records come back at once, and a
  // terminal's stale links may still name them.
  const int alarms = assertion_count;
  // Unequal widths alone do not prevent a join: 10 with 12 stays apart, while 10 with 1 is joined
  // in either order.
  for (const join_case& c : {join_case{10, 10, true}, join_case{10, 12, false}, join_case{10, 1, true},
                             join_case{1, 10, true}}) {
    SCOPED_TRACE(std::to_string(c.width_a) + "/" + std::to_string(c.width_b));
    term_typ* x = db.point(net, XYZ, 100, 0);
    db.wire(net, p1, x, 1, c.width_a, {{0, 0}, {100, 0}});
    db.wire(net, x, p2, 1, c.width_b, {{100, 0}, {200, 0}});
    if (c.joined) {
      const std::string after = expect_undo_round_trip([&] { return wiring(); },
                                                       [&] { cleanup_term_after_edit(x, true, true, false); });
      EXPECT_NE(after.find("2 terminals"), std::string::npos) << after;
      // The terminal count and each wire end with a newline, so two newlines mean that a single
      // wire is left.
      EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 2) << "one wire: " << after;
      // Collinear segments of one width became one (in either direction).
      if (c.width_a == c.width_b) {
        EXPECT_TRUE(after.find(": 0,0-200,0\n") != std::string::npos ||
                    after.find(": 200,0-0,0\n") != std::string::npos)
            << after;
      }
    } else {
      const std::string before = wiring();
      begin_undoable_command(nullptr);
      cleanup_term_after_edit(x, true, true, false);
      finish_undoable_command();
      EXPECT_EQ(wiring(), before);
    }
    // The records of this case refer to the wires and the point deleted next, so they are dropped
    // first.
    clear_undo_history();
    // Starts again from the head of the list each time, because a deleted wire can no longer be
    // asked for its successor.
    for (wire_typ* w = net->first_wire; w; w = net->first_wire) irtu_delete_wire(w, nullptr, true, true, 0);
    // The points are collected before any is deleted, since deleting one during the walk would
    // break the pterm chain. A joined case may leave none; p1 and p2 are METAL and stay for the
    // next case.
    std::vector<term_typ*> points;
    for (term_typ* t = net->first_term; t; t = t->pterm)
      if (t->node() == XYZ) points.push_back(t);
    for (term_typ* t : points) irtu_delete_terminal(t, 0);
  }
  // A stale link that trips an assertion fails the test here even if the wiring text came out
  // right.
  EXPECT_EQ(assertion_count, alarms);
}

TEST_F(EditCleanup, VirtualPinMemberIsNeverJoinedOrRemoved) {
  term_typ* x = db.point(net, XYZ, 100, 0);
  // The two wires lie in line and both have width 10, a pair that the first test sees joined; with
  // this mark the wiring must stay as it is.
  x->kind_word |= term_kind::kVirtualMember;
  db.wire(net, p1, x, 1, 10, {{0, 0}, {100, 0}});
  db.wire(net, x, p2, 1, 10, {{100, 0}, {200, 0}});
  db.connection(net, x, p2);
  const std::string before = wiring();
  begin_undoable_command(nullptr);
  cleanup_term_after_edit(x, true, true, false);
  finish_undoable_command();
  EXPECT_EQ(wiring(), before);
}

TEST_F(EditCleanup, PinReachedOnlyByGuidesMergesIntoItsNearestGuideEnd) {
  term_typ* x = db.point(net, XYZ, 150, 0);
  term_typ* far = db.point(net, METAL, 1000, 0);
  db.connection(net, p1, x);   // 150 long
  db.connection(net, x, p2);   // 50 long: the pin merges into p2
  db.connection(net, x, far);
  const std::string after = expect_undo_round_trip([&] { return wiring(); },
                                                   [&] { cleanup_term_after_edit(x, true, true, false); });
  // With x gone, its guide to p2 would have no length and disappears, while the guides from p1 and
  // to far now end at 200,0. Three of the four terminals remain. Guides have width 0, layer 0 and
  // no shapes, so nothing follows the colon.
  EXPECT_EQ(after, "3 terminals\n0,0>200,0 w0 z0 sh0:\n200,0>1000,0 w0 z0 sh0:\n");
}

TEST_F(EditCleanup, ShieldKindsThatMayBeJoined) {
  struct kind_case {
    int a, b;
    bool merges;
    int a_after;
  };
  // The first wire carries the result. An unshielded wire takes the kind of the other, a loop
  // absorbs a stub in either order, and an inner wire is refused with a loop or a stub. A refusal
  // leaves the first wire's kind as it was.
  const std::vector<kind_case> cases = {
      {NoShield, NoShield, true, NoShield},      {NoShield, StubWire, true, StubWire},
      {NoShield, ShieldLoop, true, ShieldLoop},  {ShieldLoop, InnerWire, false, ShieldLoop},
      {ShieldLoop, StubWire, true, ShieldLoop},  {StubWire, InnerWire, false, StubWire},
      {StubWire, ShieldLoop, true, ShieldLoop},  {InnerWire, ShieldLoop, false, InnerWire},
      {InnerWire, NoShield, true, InnerWire},
  };
  // The refusals are read back from the trace output. The flag is global, and the checks up to its
  // reset are all EXPECTs, which do not leave the test early, so it is switched off even when one
  // fails.
  trace_output_on = true;
  output_capture out;
  for (const kind_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + " with " + std::to_string(c.b));
    begin_undoable_command(nullptr);
    wire_typ* a = db.connection(net, p1, p2);
    wire_typ* b = db.connection(net, p2, p1);
    a->setShieldKind(c.a);
    b->setShieldKind(c.b);
    EXPECT_EQ(merge_shield_kinds(a, b), c.merges);
    EXPECT_EQ(a->shieldKind(), c.a_after);
    finish_undoable_command();
  }
  // A refusal of each kind is reported, at most five times for each.
  for (int i = 0; i < 6; ++i) {
    wire_typ* a = db.connection(net, p1, p2);
    wire_typ* b = db.connection(net, p2, p1);
    a->setShieldKind(InnerWire);
    b->setShieldKind(StubWire);
    merge_shield_kinds(a, b);
  }
  trace_output_on = false;
  const std::string text = out.out();
  EXPECT_NE(text.find("## Trying to merge shield types"), std::string::npos);
  // The inner-wire refusals share one count (the first was against a loop).
  size_t inner = 0;
  for (size_t at = text.find("shield types InnerWire and"); at != std::string::npos;
       at = text.find("shield types InnerWire and", at + 1))
    ++inner;
  // The table refuses one inner wire against a loop and the loop above refuses six against a stub:
  // seven refusals, of which five are printed.
  EXPECT_EQ(inner, 5u) << text;
}

TEST_F(EditCleanup, InnerWiresJoinWithTheSameLoops) {
  // A connection from a pin to itself serves as the loop here; the merge is judged by the shield
  // lists, not by geometry.
  wire_typ* loop1 = db.connection(net, p1, p1);
  wire_typ* loop2 = db.connection(net, p2, p2);
  wire_typ* a = db.connection(net, p1, p2);
  wire_typ* b = db.connection(net, p2, p1);
  a->setShieldKind(InnerWire);
  b->setShieldKind(InnerWire);
  begin_undoable_command(nullptr);
  irtu_AttachShield(a, loop1);
  irtu_AttachShield(b, loop1);
  irtu_AttachShield(b, loop2);
  // Neither has shapes: a is attached to the loop it lacks.
  EXPECT_TRUE(merge_shield_kinds(a, b));
  finish_undoable_command();
  EXPECT_TRUE(same_shield_lists(a, b));
  // Before the merge a had loop1 alone and b had both, so two links mean that loop2 was added and
  // loop1 was not entered twice.
  EXPECT_EQ(count_links(a->shield_list), 2);
}

TEST_F(EditCleanup, MiddleShapeOutOfAWireLeavesTwoWiresAndAGuide) {
  for (bool on_path : {false, true}) {
    SCOPED_TRACE(on_path ? "on a path list" : "bridged");
    // Four points make three shapes, 0 to 50, 50 to 150 and 150 to 200, so w->shape->next is the
    // middle one.
    wire_typ* w = db.wire(net, p1, p2, 1, 10, {{0, 0}, {50, 0}, {150, 0}, {200, 0}});
    if (on_path) w->path_marks |= wire_path_marks::kOnPath;
    const std::string after = expect_undo_round_trip(
        [&] { return wiring(); }, [&] { EXPECT_TRUE(delete_shape_from_wire(w->shape->next)); });
    EXPECT_NE(after.find("0,0>50,0 w10 z1 sh0: 0,0-50,0\n"), std::string::npos) << after;
    EXPECT_NE(after.find("150,0>200,0 w10 z1 sh0: 150,0-200,0\n"), std::string::npos) << after;
    // The gap from 50 to 150 is bridged by a guide only when the wire is not marked as on a path;
    // a marked wire leaves the gap open.
    EXPECT_EQ(after.find("50,0>150,0") != std::string::npos, !on_path) << after;
    // As in the join test, the records go before the wires they refer to, and the next round
    // starts with the two pins alone.
    clear_undo_history();
    for (wire_typ* x = net->first_wire; x; x = net->first_wire) irtu_delete_wire(x, nullptr, true, true, 0);
  }
}

TEST_F(EditCleanup, OnlyShapeOfAWireLeavesAGuide) {
  wire_typ* w = db.wire(net, p1, p2, 1, 10, {{0, 0}, {200, 0}});
  const std::string after =
      expect_undo_round_trip([&] { return wiring(); }, [&] { EXPECT_TRUE(delete_shape_from_wire(w->shape)); });
  // The guide keeps the wire's ends but has width 0, layer 0 and no shape, and both pins stay.
  EXPECT_EQ(after, "2 terminals\n0,0>200,0 w0 z0 sh0:\n");
}

}  // namespace
