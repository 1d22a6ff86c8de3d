// Protecting, fixing and deleting wiring: which objects each form reaches,
// the questions asked, the protection kinds that stay, and what delete
// leaves of protected and fixed wiring.
#include <gtest/gtest.h>

#include <string>

#include "database/interactive/polygon.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "selection/protection.h"
#include "selection/selection.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/terminal_input.h"
#include "database/verify_nets.h"

namespace {

// Two empty nets on a two-layer design, with every question answered yes unless a test turns that
// off.
struct Protection : ::testing::Test {
  design_builder db{2};
  net_typ* a = nullptr;
  net_typ* b = nullptr;

  void SetUp() override {
    companion_link_answering = true;  // every question is answered yes
    // The notices about protected wires stop after a number of nets, so counts left by earlier
    // tests would silence messages expected here.
    reset_protection_message_counts();
    a = db.net("A");
    b = db.net("B");
  }
  void TearDown() override { companion_link_answering = false; }

  // A routed wire between two vias of the net, on layer 1.
  wire_typ* routed(net_typ* n, int32_t x) {
    term_typ* p = db.point(n, VIA, x, 0);
    term_typ* q = db.point(n, VIA, x, 100);
    return db.wire(n, p, q, 1, 10, {{x, 0}, {x, 100}});
  }
  // A wire may stay in the net's list after deletion, so its state is checked as well as its
  // shape. Connections without a shape are not counted.
  static int routed_wires(const net_typ* n) {
    int count = 0;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && w->shape) ++count;
    return count;
  }
};

TEST_F(Protection, UnprotectLeavesAFixedWireAndItsTerminalsProtected) {
  wire_typ* fixed = routed(a, 0);
  wire_typ* plain = routed(a, 200);
  // The fix attribute is set directly on one wire before the net is protected. fixed() then
  // answers true for both wires, and the unprotect call tells them apart: the plain wire and its
  // terminal are released, the other wire keeps both of its ends.
  fixed->attributes |= wire_attr::kFix;
  EXPECT_EQ(protect_all_of_kind(nullptr, "A", PROTECT_ON, PROTECT_BY_NAME, 0, false), 0);
  EXPECT_TRUE(fixed->fixed() && plain->fixed() && plain->from->fixed());
  EXPECT_EQ(protect_all_of_kind(nullptr, "A", PROTECT_OFF, PROTECT_BY_NAME, 0, false), 0);
  EXPECT_TRUE(fixed->fixed());
  EXPECT_TRUE(fixed->from->fixed() && fixed->to->fixed());
  EXPECT_FALSE(plain->fixed());
  EXPECT_FALSE(plain->from->fixed());
}

TEST_F(Protection, QuestionsNameTheActionAndTheAttributes) {
  wire_typ* bussed = routed(a, 0);
  wire_typ* other = routed(b, 200);
  bussed->attributes |= wire_attr::kBus;
  // The attribute filter also shows in the question, where the attribute name is followed by a
  // comma and a space even when it is the last one.
  EXPECT_EQ(protect_all_of_kind(nullptr, "Wires", PROTECT_ON, PROTECT_ALL, protect_filter::kBus, false), 0);
  EXPECT_STREQ(last_confirm_question(), "okToProtectAllAttribWires (Bussed, )");
  EXPECT_TRUE(bussed->fixed());
  EXPECT_FALSE(other->fixed()) << "the filter leaves wires without the attribute alone";

  struct question_case {
    const char* name;
    // The table entries are lambdas that capture nothing, so they convert to plain function
    // pointers; one that used the fixture's members would not fit this field.
    int (*ask)();
    const char* key;
  };
  const question_case cases[] = {
      {"well ties", [] { return protect_diodes_or_ties(PROTECT_OFF, 1); }, "okToUnprotectAllTies"},
      {"diodes", [] { return protect_diodes_or_ties(PROTECT_ON, 0); }, "okToProtectAllDiodes"},
      {"test points", [] { return protect_test_points(PROTECT_OFF); }, "okToUnprotectAllTests"},
      {"all vias", [] { return protect_all_of_kind(nullptr, "Vias", PROTECT_OFF, PROTECT_ALL, 0, false); },
       "okToUnprotectAllVias"},
      {"selected nets", [] { return fix_nets(nullptr, nullptr, PROTECT_OFF, PROTECT_SELECTED); },
       "okToUnfixAllSelectedNets"},
      {"all wiring", [] { return delete_wiring("nets", delete_flags::kAll | delete_flags::kPolygons); },
       "okToDeleteAllNetsAndPolygons"},
  };
  for (const question_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.ask(), 0);
    // Each expected key differs from the one before it, so a case that asked nothing would fail on
    // the question left by the previous case.
    EXPECT_STREQ(last_confirm_question(), c.key);
  }
}

TEST_F(Protection, NoAnswerChangesNothing) {
  wire_typ* w = routed(a, 0);
  // With the automatic answer off, the question goes to the console, where the typed empty line
  // counts as no. The call then returns -1 and the wire must be unchanged.
  companion_link_answering = false;
  // At a terminal outside do files the question reads the console; an
  // empty answer is no.
  capture_stderr();
  {
    terminal_input typed("\n");
    EXPECT_EQ(protect_all_of_kind(nullptr, "Wires", PROTECT_ON, PROTECT_ALL, 0, false), -1);
  }
  captured_stderr();
  EXPECT_FALSE(w->fixed());
}

TEST_F(Protection, FixedNetKeepsItsWiringWhenDeletedByName) {
  routed(a, 0);
  fix_net(a, PROTECT_ON);
  output_capture out;
  // Refusing to delete the wiring of a fixed net is not an error: the result is 0 and the message
  // tells what happened.
  EXPECT_EQ(delete_wiring("A", 0), 0);
  EXPECT_NE((out.err() + out.out()).find("Net A is protected. No wires deleted."), std::string::npos);
  EXPECT_EQ(routed_wires(a), 1);
  fix_net(a, PROTECT_OFF);
  EXPECT_FALSE(a->fixed());
  EXPECT_FALSE(a->first_wire->fixed()) << "the summary flag follows the wire's own word again";
}

TEST_F(Protection, DeleteByNameRemovesTheUnprotectedWiringOnly) {
  wire_typ* keep = routed(a, 0);
  routed(a, 200);
  // The protection is put on the wire and not on the net, so the delete goes ahead and passes over
  // this one wire with a notice.
  set_wire_layer_bits(keep, wire_attr::kProtect);
  output_capture out;
  EXPECT_EQ(delete_wiring("A", 0), 0);
  EXPECT_EQ(routed_wires(a), 1);
  EXPECT_TRUE(keep->state() != WIRE_DELETED && keep->shape);
  const std::string text = out.err() + out.out();
  EXPECT_NE(text.find("Protected wire of net A was not deleted."), std::string::npos) << text;
}

TEST_F(Protection, ProtectedWireNoticeStopsAfterElevenNets) {
  output_capture out;
  // Thirteen nets each get one protected and one plain wire, so each delete has something to
  // remove and something to report. Steps of 300 with an offset of 100 keep the wires apart: 0 and
  // 100, then 300 and 400.
  for (int i = 0; i < 13; ++i) {
    net_typ* n = db.net(("P" + std::to_string(i)).c_str());
    set_wire_layer_bits(routed(n, i * 300), wire_attr::kProtect);
    routed(n, i * 300 + 100);
    delete_wiring(n->name, 0);
  }
  const std::string text = out.err() + out.out();
  size_t notices = 0;
  // Searching again from one character past the last hit finds the next notice. The first eleven
  // of the thirteen deletes report, the last two stay silent.
  for (size_t at = text.find("was not deleted"); at != std::string::npos; at = text.find("was not deleted", at + 1))
    ++notices;
  EXPECT_EQ(notices, 11u) << text;
}

TEST_F(Protection, FixingByNameMarksEveryWireAndTerminal) {
  wire_typ* w = routed(a, 0);
  routed(b, 200);
  EXPECT_EQ(fix_nets(nullptr, "A", PROTECT_ON, PROTECT_BY_NAME), 0);
  EXPECT_TRUE(a->fixed());
  EXPECT_TRUE(w->fixed() && w->from->fixed() && w->to->fixed());
  EXPECT_FALSE(b->fixed());
  // A protection request on a fixed net is refused.
  set_wire_layer_bits(w, wire_attr::kSoft);
  EXPECT_EQ(w->attributes & wire_attr::kSoft, 0);
}

}  // namespace

namespace {

// A square polygon of copper on layer 1 from (x, y), its area pieces ahead
// of its border, with a square window in the middle when asked; the first
// piece comes back, the chain ending at the border's last edge.
shape_typ* square_polygon(term_typ* owner, int32_t x, int32_t y, int32_t side, int32_t window) {
  // The corners run round the square in order, and the edge loop takes corner (i + 1) % 4 as its
  // end, so the fourth edge returns to the first corner and closes the border.
  const int32_t xs[] = {x, x + side, x + side, x};
  const int32_t ys[] = {y, y, y + side, y + side};
  shape_typ* first = nullptr;
  shape_typ* tail = nullptr;
  for (int i = 0; i < 4; ++i) {
    PolygonPart* e = plain_border_edge(POLYGON, OBJ_TERM, xs[i], ys[i], xs[(i + 1) % 4], ys[(i + 1) % 4], 1, 1, 0, i == 0);
    e->p_object = owner;
    if (tail) tail->next = e;
    else first = e;
    tail = e;
  }
  auto* polygon = new polygon_typ(nullptr, first, true, false);
  if (window > 0) {
    // The window is centred on the square. A side of 1000 and a window of 200 give lo = 400 and hi
    // = 600, so the hole spans 400 to 600 in both directions from the polygon's corner.
    const int32_t lo = side / 2 - window / 2, hi = side / 2 + window / 2;
    const int32_t corners[] = {x + lo, y + lo, x + hi, y + lo, x + hi, y + hi, x + lo, y + hi};
    const DBPointArray hole(corners, 4);
    polygon->uAddWindowArray(hole, true, false);
  }
  // The window goes in before the split into pieces, so that the pieces leave it open. The pieces
  // are put ahead of the border, so the chain now starts at _head and not at the first edge built
  // above.
  polygon->decompose();
  return polygon->_head;
}

}  // namespace

// A routed wire keeps its end on the copper the terminal keeps after one
// of its polygons goes, and no more: a point in a window of the polygon
// that stays holds no copper, though its border runs round it.
TEST_F(Protection, AWireEndInAWindowOfTheCopperLeftGetsAPointOfItsOwn) {
  struct end_case {
    const char* where;
    int32_t x, y;
    bool stays_on_the_terminal;
  };
  // The window spans 400 to 600 both ways. The point 500, 500 lies in it and also equals the
  // terminal's own position, which must not be enough to keep the wire there. 150, 150 is on
  // copper, and 400, 500 on the window's edge still counts as copper.
  const end_case cases[] = {
      {"in the window", 500, 500, false},
      {"on the copper round the window", 150, 150, true},
      {"on the window's edge", 400, 500, true},
  };
  for (const end_case& c : cases) {
    SCOPED_TRACE(c.where);
    // Clearing the design takes the net made in SetUp with it, so the net is made again for each
    // case.
    db.clear();
    a = db.net("A");
    term_typ* plane = design_builder::point(a, METAL, 500, 500);
    plane->flags2 |= term_flags2::kWireTerm;
    plane->zlo = plane->zhi = 1;
    shape_typ* kept = square_polygon(plane, 0, 0, 1000, 200);
    shape_typ* last = kept;
    while (last->next) last = last->next;
    shape_typ* doomed = square_polygon(plane, 2000, 0, 500, 0);
    // Both polygons hang in one shape chain on the same terminal, the doomed one behind the kept
    // one, so the delete has to cut it out and leave the head as it was.
    last->next = doomed;
    plane->shape = kept;
    term_typ* far = db.point(a, VIA, c.x, 3000);
    wire_typ* w = db.wire(a, plane, far, 1, 10, {{c.x, c.y}, {c.x, 3000}});
    ASSERT_EQ(delete_polygon_shape(doomed, false), 1);
    EXPECT_EQ(plane->shape, kept) << "the other polygon stays";
    EXPECT_EQ(w->from == plane, c.stays_on_the_terminal);
    if (!c.stays_on_the_terminal) {
      // The new terminal must sit exactly where the wire ended, so the route itself does not move.
      EXPECT_TRUE(w->from && w->from->x == c.x && w->from->y == c.y) << "a point of its own where it ends";
    }
  }
}
