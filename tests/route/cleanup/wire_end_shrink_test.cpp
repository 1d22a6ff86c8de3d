// Wire-end shrinking: a wide segment that ends on a narrower wire or pad
// loses what sticks out past it, by a shorter end extension or by a narrow
// piece cut off its end.
#include <gtest/gtest.h>

#include <string>

#include "cleanup_fixture.h"
#include "database/links.h"
#include "database/net.h"
#include "database/routing/net_wiring.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/cleanup/wire_end_shrink.h"
#include "rules/routing_controls.h"

namespace {

struct wire_end_shrink : cleanup_test {
  routing_controls saved = route_controls;
  void TearDown() override {
    route_controls = saved;
    cleanup_test::TearDown();
  }
  // The wire's shapes as "x1,y1>x2,y2/width", separated by blanks.
  static std::string widths(const wire_typ* w) {
    std::string out;
    for (const shape_typ* s = w->shape; s; s = s->next)
      out += (out.empty() ? "" : " ") + std::to_string(s->xpt) + "," + std::to_string(s->ypt) + ">" +
             std::to_string(s->xsize) + "," + std::to_string(s->ysize) + "/" + std::to_string(s->diameter);
    return out;
  }
  static wire_typ* wire_between(const net_typ* n, const term_typ* a, const term_typ* c) {
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && ((w->from == a && w->to == c) || (w->from == c && w->to == a))) return w;
    return nullptr;
  }
};

// A 20 wide wire ends at a junction point on a 10 wide wire that runs
// through it: its end sticks out 5 past the narrow wire.  With extensions
// the end extension is 5 shorter; without, the last 5 of it become a 10
// wide wire of their own from the junction to a new junction point.
TEST_F(wire_end_shrink, AWideWireEndingOnANarrowOneLosesItsOverhang) {
  struct row {
    const char* name;
    bool trim_extensions;
    std::string wide_after;
    int extra_wires;
  };
  const row rows[] = {
      {"shorter extension", true, "-200,0>0,0/20", 0},
      {"narrow piece cut off", false, "-200,0>-5,0/20", 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    route_controls.trim_extensions = r.trim_extensions;
    net_typ* n = b.net(r.name);
    term_typ* junction = point_at(n, 0, 0);
    term_typ* top = pin_at(n, 0, 100);
    term_typ* bottom = pin_at(n, 0, -100);
    term_typ* left = pin_at(n, -200, 0);
    zoned_wire(n, top, junction, {{0, 100}, {0, 0}});
    zoned_wire(n, junction, bottom, {{0, 0}, {0, -100}});
    wire_typ* wide = b.wire(n, left, junction, 1, 20, {{-200, 0}, {0, 0}});
    zone_shape_chain(wide->shape);
    const int wires_before = live_wires(n);
    const int shrunk_before = wires_shrunk_count();

    adjust_wire_ends_at_terminal(junction, 1, 1);

    // A cut piece is shrunk once; an extension may be set again to the same
    // length by each narrow shape it meets.
    if (r.trim_extensions) EXPECT_GE(wires_shrunk_count() - shrunk_before, 1);
    else EXPECT_EQ(wires_shrunk_count() - shrunk_before, 1);
    EXPECT_EQ(widths(wide), r.wide_after);
    // Either way the wide copper now stops at the narrow wire's edge.
    EXPECT_EQ(wide->shape->xhi, 5);
    EXPECT_EQ(times_zoned(wide->shape), 1);
    EXPECT_EQ(live_wires(n), wires_before + r.extra_wires);
    if (r.trim_extensions) {
      EXPECT_EQ(wide->shape->endExtension(), 5);
      EXPECT_EQ(wide->to, junction);
      continue;
    }
    term_typ* cut = wide->to;
    ASSERT_NE(cut, junction);
    EXPECT_EQ(cut->node(), XYZ);
    EXPECT_EQ(cut->x, -5);
    EXPECT_EQ(cut->y, 0);
    wire_typ* piece = wire_between(n, junction, cut);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(widths(piece), "0,0>-5,0/10");
    EXPECT_TRUE(piece->shrunk());
    EXPECT_EQ(times_zoned(piece->shape), 1);
  }
}

// Where only the two wires meet, the narrow one takes the cut piece over
// and reaches the new junction point itself; the old point goes.
TEST_F(wire_end_shrink, AtAJunctionOfTwoWiresTheNarrowWireTakesThePieceOver) {
  route_controls.trim_extensions = false;
  net_typ* n = b.net("two wires");
  term_typ* junction = point_at(n, 0, 0);
  term_typ* left = pin_at(n, -200, 0);
  term_typ* top = pin_at(n, 0, 100);
  wire_typ* wide = b.wire(n, left, junction, 1, 20, {{-200, 0}, {0, 0}});
  zone_shape_chain(wide->shape);
  wire_typ* narrow = zoned_wire(n, junction, top, {{0, 0}, {0, 100}});

  adjust_wire_ends_at_terminal(junction, 1, 1);

  EXPECT_FALSE(has_term(n, junction));
  term_typ* cut = wide->to;
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->x, -5);
  EXPECT_EQ(narrow->from, cut);
  EXPECT_EQ(widths(wide), "-200,0>-5,0/20");
  EXPECT_EQ(widths(narrow), "-5,0>0,0/10 0,0>0,100/10");
  EXPECT_TRUE(narrow->shrunk());
  EXPECT_EQ(live_wires(n), 2);
  for (shape_typ* s = narrow->shape; s; s = s->next) {
    EXPECT_EQ(s->wire(), narrow);
    EXPECT_EQ(times_zoned(s), 1);
  }
}

// A wide wire running straight through a junction is one run: a narrow wire
// teeing into it there cuts nothing off it.
TEST_F(wire_end_shrink, EqualWiresThroughAJunctionAreNotShrunk) {
  route_controls.trim_extensions = false;
  net_typ* n = b.net("through");
  term_typ* junction = point_at(n, 0, 0);
  wire_typ* left = b.wire(n, pin_at(n, -200, 0), junction, 1, 20, {{-200, 0}, {0, 0}});
  wire_typ* right = b.wire(n, junction, pin_at(n, 200, 0), 1, 20, {{0, 0}, {200, 0}});
  zone_shape_chain(left->shape);
  zone_shape_chain(right->shape);
  zoned_wire(n, pin_at(n, 0, 100), junction, {{0, 100}, {0, 0}});
  const int shrunk_before = wires_shrunk_count();

  adjust_wire_ends_at_terminal(junction, 1, 1);

  EXPECT_EQ(wires_shrunk_count(), shrunk_before);
  EXPECT_EQ(widths(left), "-200,0>0,0/20");
  EXPECT_EQ(widths(right), "0,0>200,0/20");
  EXPECT_EQ(live_wires(n), 3);
}

// Consecutive segments of one wire with different widths: the wide one
// gives up its overhang inside the wire's own chain.  A wide segment no
// longer than the overhang is narrowed whole.
TEST_F(wire_end_shrink, UnequalSegmentsOfOneWireAreShrunkInItsChain) {
  struct row {
    const char* name;
    bool trim_extensions;
    int32_t wide_length;
    std::string after;
  };
  const row rows[] = {
      {"split at the joint", false, 50, "-200,0>0,0/10 0,0>0,5/10 0,5>0,50/20"},
      {"narrowed whole", false, 3, "-200,0>0,0/10 0,0>0,3/10"},
      {"shorter extension", true, 50, "-200,0>0,0/10 0,0>0,50/20"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    route_controls.trim_extensions = r.trim_extensions;
    net_typ* n = b.net(r.name);
    wire_typ* w = zoned_wire(n, pin_at(n, -200, 0), pin_at(n, 0, r.wide_length), {{-200, 0}, {0, 0}});
    shape_typ* wide = chain({{0, 0}, {0, r.wide_length}}, 20);
    wide->setOwner(w, OBJ_WIRE);
    w->shape->next = wide;
    zone_add_shape(wide);
    const int shrunk_before = wires_shrunk_count();

    shrink_wire_shapes(w);

    EXPECT_EQ(wires_shrunk_count() - shrunk_before, 1);
    EXPECT_EQ(widths(w), r.after);
    EXPECT_EQ(live_wires(n), 1);
    for (shape_typ* s = w->shape; s; s = s->next) {
      EXPECT_EQ(s->wire(), w);
      EXPECT_EQ(times_zoned(s), 1);
    }
    if (r.trim_extensions) EXPECT_EQ(wide->startExtension(), 5);
  }
}

// A wire wider than the pad it ends on sticks out past the pad's far edge.
// At a pin that end is trimmed to the edge; at a plain via only when the
// via switches ask for it.
TEST_F(wire_end_shrink, WireEndsOverhangingAPadAreTrimmedAtPinsAndAskedForAtVias) {
  struct row {
    const char* name;
    bool via;
    bool shrink_for_via;
    bool extend_for_via;
    int32_t box_xhi;  // the wire's far edge after the pad step
  };
  // Pin pads reach 10 past their centre, via pads 5; the wire is 30 wide.
  const row rows[] = {
      {"pin", false, false, true, 10},
      {"via, switches off", true, false, false, 15},
      {"via, extending only", true, false, true, 15},
      {"via, shrinking asked for", true, true, true, 5},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    route_controls.trim_extensions = true;
    route_controls.shrink_wire_for_via = r.shrink_for_via;
    route_controls.extend_wire_for_via = r.extend_for_via;
    net_typ* n = b.net(r.name);
    term_typ* end = r.via ? via_at(n, 0, 0) : pin_at(n, 0, 0);
    wire_typ* w = b.wire(n, pin_at(n, -300, 0), end, 1, 30, {{-300, 0}, {0, 0}});
    zone_shape_chain(w->shape);

    adjust_wire_ends_at_terminal(end, 0, 1);

    EXPECT_EQ(w->shape->xhi, r.box_xhi);
    EXPECT_EQ(times_zoned(w->shape), 1);
    EXPECT_EQ(widths(w), "-300,0>0,0/30");
  }
}

// The database's own call reaches the clean-up once its hook is in.
TEST_F(wire_end_shrink, TheDatabaseCallReachesTheShrink) {
  install_wire_end_shrink_hook();
  route_controls.trim_extensions = true;
  net_typ* n = b.net("hooked");
  term_typ* pin = pin_at(n, 0, 0);
  wire_typ* w = b.wire(n, pin_at(n, -300, 0), pin, 1, 30, {{-300, 0}, {0, 0}});
  zone_shape_chain(w->shape);

  adjust_wires_at_terminal(pin, 0, 1);

  EXPECT_EQ(w->shape->xhi, 10);
}

// The editors fit wire ends after an edit only while trim_extensions is on:
// they read the switch the set command writes.
TEST_F(wire_end_shrink, TheEditorsReadTheTrimSwitchTheSetCommandWrites) {
  install_wire_end_shrink_hook();
  for (bool on : {false, true}) {
    route_controls.trim_extensions = on;
    EXPECT_EQ(trim_extensions_on(), on);
  }
}

}  // namespace

// The new wires of a routing attempt are shrunk as they are laid: a 20 wide
// wire just laid to a junction on a 10 wide wire loses its overhang at once;
// a fixed one keeps it.
TEST_F(wire_end_shrink, TheNewWiresOfAnAttemptLoseTheirOverhangUnlessFixed) {
  const struct {
    const char* name;
    bool fixed;
    std::string wide_after;
  } rows[] = {
      {"laid", false, "-200,0>-5,0/20"},
      {"fixed", true, "-200,0>0,0/20"},
  };
  route_controls.trim_extensions = false;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    net_typ* n = b.net(r.name);
    term_typ* junction = point_at(n, 0, 0);
    zoned_wire(n, pin_at(n, 0, 100), junction, {{0, 100}, {0, 0}});
    zoned_wire(n, junction, pin_at(n, 0, -100), {{0, 0}, {0, -100}});
    wire_typ* wide = b.wire(n, pin_at(n, -200, 0), junction, 1, 20, {{-200, 0}, {0, 0}});
    zone_shape_chain(wide->shape);
    if (r.fixed) wide->setProtectedMark(true);
    const int wires_before = live_wires(n);

    shrink_wire_chain({wide}, true);

    EXPECT_EQ(widths(wide), r.wide_after);
    EXPECT_EQ(live_wires(n), wires_before + (r.fixed ? 0 : 1));
    EXPECT_EQ(times_zoned(wide->shape), 1);
  }
}
