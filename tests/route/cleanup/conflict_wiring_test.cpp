// Deleting conflicting wiring by runs or by segments, and the net-level
// steps that drop unreached terminals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

#include "cleanup_fixture.h"
#include "database/guide.h"
#include "database/net.h"
#include "database/routing/pair_rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "reader/wiring_section.h"
#include "database/wiring_marks.h"
#include "route/cleanup/conflict_wiring.h"
#include "support/capture.h"
#include "support/terminal_input.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

using conflict_wiring = cleanup_test;

// Answers the console question with the line, typed at a terminal (a batch
// run would answer by itself).
struct console_answer {
  explicit console_answer(const char* line) : typed(line) {}
  // The typed line is held as long as this object lives, so the object has to exist before the
  // question is asked and stay until it is answered.
  terminal_input typed;
};

// Each row draws one wire on a net of its own, cuts one shape out of it and counts what the net
// then holds. For the middle of three, the pieces (0,0)-(100,0) and (100,100)-(200,100) remain as
// two routed wires, and one shapeless connection spans the gap between them.
TEST_F(conflict_wiring, CuttingSegmentsOutOfAWire) {
  struct row {
    const char* name;
    int cut;  // index of the shape cut out
    // Four points make three shapes, so the cut index has to stay below the number of points less
    // one.
    point_list points;
    int routed_after, open_after;
  };
  const row rows[] = {
      {"the middle of three", 1, {{0, 0}, {100, 0}, {100, 100}, {200, 100}}, 2, 1},
      {"the only segment", 0, {{0, 0}, {100, 0}}, 0, 1},
      {"the first of two", 0, {{0, 0}, {100, 0}, {100, 100}}, 1, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    term_typ* a = pin_at(n, r.points.front().first, r.points.front().second);
    term_typ* z = pin_at(n, r.points.back().first, r.points.back().second);
    wire_typ* w = zoned_wire(n, a, z, r.points);
    shape_typ* s = w->shape;
    for (int i = 0; i < r.cut; ++i) s = s->next;
    del_seg(s);
    int routed = 0, open = 0;
    // The cut can split one wire into several, so the result is counted over the whole net and not
    // read from w.
    for (wire_typ* q = n->first_wire; q; q = q->next_in_net) {
      if (q->state() == WIRE_DELETED) continue;
      (q->shape ? routed : open) += 1;
      if (!q->shape) continue;
      // Shapes that ended up in another wire after the split must point back to that wire, not to
      // the one they were drawn in.
      for (shape_typ* p = q->shape; p; p = p->next) EXPECT_EQ(p->wire(), q);
    }
    EXPECT_EQ(routed, r.routed_after);
    EXPECT_EQ(open, r.open_after);
    // When the last shape goes, the wire itself turns into the open connection and keeps both its
    // terminals.
    if (r.routed_after == 0) {
      EXPECT_EQ(w->shape, nullptr);
      EXPECT_EQ(w->from, a);
      EXPECT_EQ(w->to, z);
    }
  }
}

// The two wires really cross, at (50,0), so the zero comes from the power flag and not from a lack
// of conflict.
TEST_F(conflict_wiring, PowerWiresAreNeverCut) {
  net_typ* power = b.net("vdd");
  power->flags |= net_flags::kPowerNet;
  wire_typ* w = zoned_wire(power, pin_at(power, 0, 0), pin_at(power, 100, 0), {{0, 0}, {100, 0}});
  net_typ* other = b.net("crossing");
  zoned_wire(other, pin_at(other, 50, -50), pin_at(other, 50, 50), {{50, -50}, {50, 50}});
  EXPECT_EQ(remove_conflict_segments(w), 0);
  EXPECT_NE(w->shape, nullptr);
}

TEST_F(conflict_wiring, UnreachedTerminalsGo) {
  net_typ* n = b.net("unreached");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* lone = point_at(n, 500, 500);
  term_typ* used = point_at(n, 100, 0);
  zoned_wire(n, a, used, {{0, 0}, {100, 0}});
  // A pin without wires stays, unlike the equally unwired point above, which is why the count is 1
  // and not 2.
  term_typ* lone_pin = pin_at(n, 900, 900);
  EXPECT_EQ(remove_unreached_terms(n), 1);
  EXPECT_FALSE(has_term(n, lone));
  EXPECT_TRUE(has_term(n, used));
  EXPECT_TRUE(has_term(n, lone_pin));
}

// Unrouting without reconstruction: a via whose wires are all unrouted goes
// with them, unless one of them is kept for its own sake.
TEST_F(conflict_wiring, UnroutingDropsViasLeftWithUnroutedWiresOnly) {
  // The reason a wire is kept: shaped applies to the first wire, the other reasons to the second.
  enum keep { none, shaped, protect, guide_wire, paired };
  struct row {
    const char* name;
    keep what;
    bool fanout_via;
    bool via_stays;
  };
  // A pair's connection saves the via only together with the fanout mark. The two rows after the
  // fanout pair each take one of these away, and the via goes in both.
  const row rows[] = {
      {"both wires unrouted", none, false, false},
      {"one wire routed", shaped, false, true},
      {"a protected wire", protect, false, true},
      {"a guide wire", guide_wire, false, true},
      {"a pair's connection at a fanout via", paired, true, true},
      {"a pair's connection at a plain via", paired, false, false},
      {"a single connection at a fanout via", none, true, false},
  };
  dp_pair_typ pair_record;
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    term_typ* a = pin_at(n, 0, 0);
    term_typ* via = via_at(n, 100, 0);
    term_typ* z = pin_at(n, 200, 0);
    wire_typ* first = r.what == shaped ? zoned_wire(n, a, via, {{0, 0}, {100, 0}}) : b.connection(n, a, via);
    wire_typ* second = b.connection(n, via, z);
    // This guide lives for one row only, while the pair record it points to is shared by all rows.
    guide_typ g;
    if (r.what == protect) second->attributes |= wire_attr::kProtect;
    if (r.what == guide_wire) second->marks |= wire_marks::kGuideWire;
    if (r.what == paired) {
      g.pair = &pair_record;
      second->guide = &g;
    }
    if (r.fanout_via) {
      via_marks marks;
      marks.attributes = wiring_attr::kFanout;
      set_terminal_wiring_marks(via, marks);
    }
    drop_shapeless_net_wiring(n);
    EXPECT_EQ(has_term(n, via), r.via_stays);
    // The via and the second connection stand or fall together: a kept via still has its unrouted
    // connection, and a dropped one takes it along.
    EXPECT_EQ(is_live(n, second), r.via_stays);
    if (r.what == shaped) {
      EXPECT_TRUE(is_live(n, first));
    }
    forget_terminal_wiring_marks(via);
    // The wire must not go on pointing at g, which ends with this row.
    second->guide = nullptr;
  }
}

// Inside an undoable command (a partial delete) the via goes with its
// connections' records: undo gives the net its via and both connections
// back, redo takes them again.
TEST_F(conflict_wiring, UnroutingInsideACommandIsUndoneWhole) {
  net_typ* n = b.net("unrouted in a command");
  term_typ* a = pin_at(n, 0, 0);
  term_typ* via = via_at(n, 100, 0);
  term_typ* z = pin_at(n, 200, 0);
  b.connection(n, a, via);
  b.connection(n, via, z);
  // Vias, and connections that end at a via.
  auto wiring = [n] {
    // A connection running straight from pin to pin would not be counted here, so (0, 0) says only
    // that the via and the wires ending at it are gone.
    int vias = 0, at_vias = 0;
    for (const term_typ* t = n->first_term; t; t = t->pterm) vias += t->isVia() ? 1 : 0;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && !w->shape && ((w->from && w->from->isVia()) || (w->to && w->to->isVia())))
        ++at_vias;
    return std::pair<int, int>(vias, at_vias);
  };
  // With the history empty, the command below is the only one that undo and redo can reach.
  clear_undo_history();
  begin_undoable_command("unroute");
  drop_shapeless_net_wiring(n);
  finish_undoable_command();
  EXPECT_EQ(wiring(), std::make_pair(0, 0));
  ASSERT_EQ(undo_last_command(), 0);
  // One via and two connections, a to via and via to z, are back.
  EXPECT_EQ(wiring(), std::make_pair(1, 2));
  ASSERT_EQ(redo_last_command(), 0);
  EXPECT_EQ(wiring(), std::make_pair(0, 0));
  clear_undo_history();
}

// Unrouting with reconstruction: the unrouted connections go, and an order
// rule's locked guide gets one back unless wiring still joins its ends.
TEST_F(conflict_wiring, ReconstructionGivesLockedGuidesTheirConnection) {
  struct row {
    const char* name;
    bool locked;
    bool still_routed;
    int connections_after;
  };
  const row rows[] = {
      {"a locked guide whose ends lost their wiring", true, false, 1},
      {"a locked guide whose ends are still routed", true, true, 0},
      {"a pending guide", false, false, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    term_typ* a = pin_at(n, 0, 0);
    term_typ* z = pin_at(n, 200, 0);
    b.connection(n, a, z);
    if (r.still_routed) zoned_wire(n, a, z, {{0, 0}, {200, 0}});
    guide_typ* g = add_guide(n, a, z);
    // A guide counts as locked here when the pending flag is absent; the component order flag is
    // set in every row.
    g->flags |= guide_flags::kComponentOrder | (r.locked ? 0u : guide_flags::kPending);
    reconstruct_net_connections(n);
    int connections = 0;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      // Routed wires are passed over, so the row that is still routed expects 0 although its wire
      // is there.
      if (w->state() == WIRE_DELETED || w->shape) continue;
      ++connections;
      // Whatever connection is left must belong to the guide, so the plain one made above cannot
      // pass for it.
      EXPECT_EQ(w->guide, g);
      EXPECT_TRUE(w->marks & wire_marks::kGuideWire);
    }
    EXPECT_EQ(connections, r.connections_after);
  }
}

// The heavy run is the shorter one, 400 against 600, and differs in its marks, 0x30 against 0x10,
// so length is not what makes it go first. Answering no leaves both runs in place.
TEST_F(conflict_wiring, TheHeavierRunGoesFirst) {
  for (const char* answer : {"1\n", "0\n"}) {
    // At this question 0 means yes and 1 means no.
    const bool yes = answer[0] == '0';
    SCOPED_TRACE(yes ? "yes" : "no");
    net_typ* n1 = b.net(yes ? "heavy" : "heavy-no");
    net_typ* n2 = b.net(yes ? "light" : "light-no");
    // The wiring of the first answer stays on the board. It spans 3700 to 4300 in y and the second
    // 1700 to 2300, so the two rounds never cross each other.
    const int32_t y = yes ? 2000 : 4000;
    wire_typ* heavy = zoned_wire(n1, pin_at(n1, 0, y), pin_at(n1, 400, y), {{0, y}, {400, y}});
    wire_typ* light =
        zoned_wire(n2, pin_at(n2, 200, y - 300), pin_at(n2, 200, y + 300), {{200, y - 300}, {200, y + 300}});
    heavy->shape->check_marks = 0x30;
    light->shape->check_marks = 0x10;
    bool deleted;
    {
      // The answer and the capture end with this block, before the checks, so that failure
      // messages are not swallowed.
      console_answer reply(answer);
      output_capture quiet;
      deleted = delete_conflict_wires(false);
    }
    EXPECT_EQ(deleted, yes);
    EXPECT_EQ(is_live(n1, heavy), !yes);
    EXPECT_TRUE(is_live(n2, light)) << "no longer in conflict once the heavier run went";
  }
}

}  // namespace
