// Normalising a wire's segment chain: the three unspike passes, the join of
// collinear segments and the cutting of loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "cleanup_fixture.h"
#include "database/net.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "checks/wire_shapes.h"
#include "database/zones/zone.h"
#include "undo/undo_round_trip.h"

namespace {

using wire_shapes = cleanup_test;

// The last digit printed by text() in the tables below is such a direction code: 1 north, 2 south,
// 3 east, 4 west, 5 north-east.
TEST_F(wire_shapes, DirectionsAdjacentAreReversePairsAndEqualOddCodes) {
  for (int a = 1; a <= 8; ++a)
    for (int b = 1; b <= 8; ++b) {
      // Integer division groups the codes 1-2, 3-4, 5-6 and 7-8: 3 and 4 both give 2 and so are a
      // pair, while 2 and 3 give 1 and 2 and are not.
      const bool reverse_pair = (a + 1) / 2 == (b + 1) / 2 && a != b;
      // Equal codes count only when odd: 3 with 3 is adjacent, 4 with 4 is not.
      const bool equal_odd = a == b && (a & 1);
      EXPECT_EQ(dirs_adjacent(a, b), reverse_pair || equal_odd) << a << "," << b;
    }
}

// Every variant on the same chain; "=" means the chain is left as it was.
TEST_F(wire_shapes, UnspikeVariantsMergeByOneRule) {
  struct row {
    const char* name;
    point_list points;
    // A row with a tweak needs at least three points, because the tweak is handed first->next
    // without a null check.
    std::function<void(shape_typ*)> tweak;  // applied to the second segment
    // The result expected of unspike_wires, which differs from the other two passes only in the
    // last two rows: it stops at a change of width but merges across differing pair states, and
    // they do the reverse.
    const char* plain;
    const char* recorded;  // also the zoned pass
  };
  // A merged segment runs from the first start to the last end: 10 east and 6 back leaves 0,0>4,0,
  // and going back 15 turns it round to 0,0>-5,0 with code 4. On an exact return nothing is left
  // of the pair, so the segment after it moves up to the head of the chain.
  const row rows[] = {
      {"one segment", {{0, 0}, {10, 0}}, nullptr, "=", "="},
      {"three collinear segments", {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, nullptr, "0,0>30,0:3", "0,0>30,0:3"},
      {"spike back short", {{0, 0}, {10, 0}, {4, 0}}, nullptr, "0,0>4,0:3", "0,0>4,0:3"},
      {"spike back past the start", {{0, 0}, {10, 0}, {-5, 0}}, nullptr, "0,0>-5,0:4", "0,0>-5,0:4"},
      {"exact return then north", {{0, 0}, {10, 0}, {0, 0}, {0, 10}}, nullptr, "0,0>0,10:1", "0,0>0,10:1"},
      {"east then north", {{0, 0}, {10, 0}, {10, 10}}, nullptr, "=", "="},
      {"north-east then south-west", {{0, 0}, {10, 10}, {5, 5}}, nullptr, "0,0>5,5:5", "0,0>5,5:5"},
      {"any angle keeps a zero-length successor", {{0, 0}, {10, 3}, {10, 3}}, nullptr, "=", "="},
      {"zero length after east is absorbed", {{0, 0}, {10, 0}, {10, 0}, {10, 10}}, nullptr, "0,0>10,0:3 10,0>10,10:1",
       "0,0>10,0:3 10,0>10,10:1"},
      {"widths differ", {{0, 0}, {10, 0}, {20, 0}}, [](shape_typ* s) { s->setDiameter(20); }, "=", "0,0>20,0:3"},
      {"pair states differ", {{0, 0}, {10, 0}, {20, 0}}, [](shape_typ* s) { s->setTwoBitField(1); }, "0,0>20,0:3",
       "="},
  };
  using pass = void (*)(shape_typ*);
  const struct {
    const char* name;
    pass run;
    bool recorded;
  } passes[] = {{"unspike_wires", unspike_wires, false},
                {"unspike_wire_chain", unspike_wire_chain, true},
                {"unspike_zoned_wires", unspike_zoned_wires, true}};
  for (const row& r : rows)
    for (const auto& p : passes) {
      SCOPED_TRACE(std::string(r.name) + " / " + p.name);
      // The passes edit the chain in place, so each one gets a newly built chain.
      shape_typ* first = chain(r.points);
      if (r.tweak) r.tweak(first->next);
      const std::string before = text(first);
      p.run(first);
      const std::string expected = p.recorded ? r.recorded : r.plain;
      // Reading through the old head pointer also requires that a pass keeps the first shape
      // object, even where its segment vanishes and a later one takes its place.
      EXPECT_EQ(text(first), expected == std::string("=") ? before : expected);
      if (r.tweak && expected != std::string("=")) {
        EXPECT_EQ(first->diameter, 10) << "the first segment's width stays";
      }
      delete_shape_chain(first, false);
    }
}

TEST_F(wire_shapes, ZonedUnspikeKeepsTheIndexAndIsUndone) {
  net_typ* n = b.net("n");
  // The second segment runs back over the first from 30 to 10, so the two become 0,0>10,0 and four
  // segments become three.
  wire_typ* w = zoned_wire(n, pin_at(n, 0, 0), pin_at(n, 0, 20), {{0, 0}, {30, 0}, {10, 0}, {10, 20}, {0, 20}});
  shape_typ* first = w->shape;
  // Start from w->shape, not from first, so that a replaced head or a stale link would show in the
  // text. The zone count of each shape follows, and has to be 1.
  const auto observe = [&] {
    std::string s = text(w->shape);
    for (shape_typ* q = w->shape; q; q = q->next) s += " z" + std::to_string(times_zoned(q));
    return s;
  };
  const std::string after = expect_undo_round_trip(observe, [&] { unspike_zoned_wires(w->shape); });
  EXPECT_EQ(after, "0,0>10,0:3 10,0>10,20:1 10,20>0,20:4 z1 z1 z1");
  EXPECT_EQ(w->shape, first);
}

// A routed path cleaned before shields are laid beside it (pitch 30, the
// wires 10 wide): a hairpin narrower than the pitch folds back as far as
// its shorter run; the ends stay, and the index and undo follow.
TEST_F(wire_shapes, CleanShapeChainFoldsHairpinsNarrowerThanThePitch) {
  struct row {
    const char* name;
    point_list points;
    // The shorter run is taken off both sides. In the first row the runs are 100 and 60, so 40 of
    // the first remains and the crossing piece moves to x = 40. In the second they are 30 and 80:
    // the first run vanishes and 50 of the other remains. A turn of exactly 30 is not folded, so
    // the limit is strict.
    const char* cleaned;  // "=" when the path stays as it was
  } rows[] = {
      {"hairpin back short", {{0, 0}, {100, 0}, {100, 20}, {40, 20}}, "0,0>40,0:3 40,0>40,20:1"},
      {"hairpin back past the start", {{0, 0}, {30, 0}, {30, 20}, {-50, 20}}, "0,0>0,20:1 0,20>-50,20:4"},
      {"hairpin inside the path", {{0, 0}, {50, 0}, {50, 10}, {20, 10}, {20, 30}}, "0,0>20,0:3 20,0>20,30:1"},
      {"diagonal turn", {{0, 0}, {100, 0}, {110, 10}, {60, 10}}, "0,0>50,0:3 50,0>60,10:5"},
      {"turn as wide as the pitch", {{0, 0}, {100, 0}, {100, 30}, {40, 30}}, "="},
      {"jog onward", {{0, 0}, {100, 0}, {100, 20}, {160, 20}}, "="},
      {"spike", {{0, 0}, {100, 0}, {60, 0}, {60, 50}}, "0,0>60,0:3 60,0>60,50:1"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    const auto [x0, y0] = r.points.front();
    const auto [x1, y1] = r.points.back();
    wire_typ* w = zoned_wire(n, pin_at(n, x0, y0), pin_at(n, x1, y1), r.points);
    shape_typ* first = w->shape;
    const std::string before = text(first);
    const auto observe = [&] {
      std::string s = text(w->shape);
      for (shape_typ* q = w->shape; q; q = q->next) s += " z" + std::to_string(times_zoned(q));
      return s;
    };
    // For "=" rows the call must still return the head shape, but the round trip is told to expect
    // no change.
    const bool same = r.cleaned == std::string("=");
    const std::string after =
        expect_undo_round_trip(observe, [&] { EXPECT_EQ(clean_shape_chain(w->shape, 30), first); }, !same);
    std::string cleaned = same ? before : r.cleaned;
    // The text has one blank between segments, so blanks plus one is their number. It is taken
    // once, before the loop, because every " z1" appended adds another blank.
    for (size_t k = 0, segments = 1 + std::count(cleaned.begin(), cleaned.end(), ' '); k < segments; ++k)
      cleaned += " z1";
    EXPECT_EQ(after, cleaned);
  }
}

TEST_F(wire_shapes, CleanShapeChainGivesNoneForAPathOfNoLength) {
  shape_typ* first = chain({{5, 5}, {5, 5}});
  // A null result does not mean the chain was freed: the caller still holds it and deletes it on
  // the next line.
  EXPECT_EQ(clean_shape_chain(first, 30), nullptr);
  delete_shape_chain(first, false);
  EXPECT_EQ(clean_shape_chain(nullptr, 30), nullptr);
}

TEST_F(wire_shapes, CleanRedundantShapesJoinsOnePairPerCall) {
  net_typ* n = b.net("n");
  wire_typ* w = zoned_wire(n, pin_at(n, 0, 0), pin_at(n, 30, 0), {{0, 0}, {10, 0}, {20, 0}, {30, 0}});
  shape_typ* first = w->shape;
  // Three segments need two calls, so a caller wanting the whole run joined has to repeat the
  // call. The first shape absorbs its neighbour, stays the head and remains in the zones exactly
  // once.
  EXPECT_EQ(clean_redundant_shapes(w), first);
  EXPECT_EQ(text(w->shape), "0,0>20,0:3 20,0>30,0:3");
  EXPECT_EQ(times_zoned(first), 1);
  clean_redundant_shapes(w);
  EXPECT_EQ(text(w->shape), "0,0>30,0:3");
  EXPECT_EQ(times_zoned(first), 1);
}

TEST_F(wire_shapes, CleanRedundantShapesLeavesWhatMayNotJoin) {
  struct row {
    const char* name;
    std::function<shape_typ*()> make;
    bool joined;
  };
  const row rows[] = {
      {"any angle, cross product 0.5", [] { return chain({{0, 0}, {4, 1}, {8, 2}}); }, true},
      {"any angle off the line", [] { return chain({{0, 0}, {4, 1}, {9, 2}}); }, false},
      {"collinear on two layers",
       [] {
         shape_typ* s = chain({{0, 0}, {10, 0}, {20, 0}});
         s->next->setLayer(2);
         return s;
       },
       false},
      {"parallel segments apart",
       [] {
         shape_typ* s = chain({{0, 0}, {10, 0}});
         s->next = chain({{20, 0}, {30, 0}});
         return s;
       },
       false},
  };
  net_typ* n = b.net("n");
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    wire_typ* w = b.connection(n, pin_at(n, 0, 0), pin_at(n, 50, 0));
    w->shape = r.make();
    for (shape_typ* s = w->shape; s; s = s->next) s->setWire(w);
    clean_redundant_shapes(w);
    EXPECT_EQ(w->shape->next == nullptr, r.joined) << text(w->shape);
  }
}

TEST_F(wire_shapes, RemoveWireLoopsCutsTheLoopAtTheCrossing) {
  struct row {
    const char* name;
    point_list points;
    const char* expected;
  };
  const row rows[] = {
      {"three shapes inside the loop",
       {{0, 0}, {20, 0}, {20, 10}, {15, 10}, {10, 10}, {10, -10}},
       "0,0>10,0:3 10,0>10,-10:2"},
      {"tail ending on the crossing", {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 0}}, "0,0>10,0:3"},
      {"corner of the chain is no loop", {{0, 0}, {20, 0}, {20, 10}, {0, 10}}, "="},
  };
  net_typ* n = b.net("n");
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const point_list& p = r.points;
    wire_typ* w = zoned_wire(n, pin_at(n, p.front().first, p.front().second), pin_at(n, p.back().first, p.back().second),
                             p);
    const std::string before = text(w->shape);
    if (r.expected == std::string("=")) {
      remove_wire_loops(w->shape);
      EXPECT_EQ(text(w->shape), before);
    } else {
      const std::string after =
          expect_undo_round_trip([&] { return text(w->shape); }, [&] { remove_wire_loops(w->shape); });
      EXPECT_EQ(after, r.expected);
      remove_wire_loops(w->shape);
    }
    for (shape_typ* s = w->shape; s; s = s->next) EXPECT_EQ(times_zoned(s), 1) << text(s);
    // The next row's round trip must not reach back into this row's edits.
    clear_undo_history();
  }
}

TEST_F(wire_shapes, ShapesConnectOnlyInsideBothExtents) {
  shape_typ* h = chain({{0, 0}, {10, 0}});
  shape_typ* inside = chain({{5, -5}, {5, 5}});
  shape_typ* beyond = chain({{15, -5}, {15, 5}});
  int32_t x = 0, y = 0;
  EXPECT_TRUE(shapes_connect(h, inside, x, y));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 0);
  EXPECT_FALSE(shapes_connect(h, beyond, x, y));
  for (shape_typ* s : {h, inside, beyond}) delete_shape_chain(s, false);
}

}  // namespace
