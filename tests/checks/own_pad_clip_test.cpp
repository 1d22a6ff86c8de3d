// The part of a wire inside a pad of its own net is the pad's copper: the
// checker measures the wire without it.
#include <gtest/gtest.h>

#include <cstdint>

#include "checks/check_fixture.h"
#include "checks/checks.h"
#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/routing/push_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "support/design_builder.h"

namespace {

// A working copy of a wire shape on layer 1: a path of width 100 between
// two points, or the rectangle the checker makes of a square-ended one.
struct clip_copy_spec {
  bool rectangle;
  int32_t x1, y1, x2, y2;  // path points, or the rectangle's corners
};

void make_clip_copy(shape_typ& s, const clip_copy_spec& c, wire_typ* owner) {
  s.setOwner(owner, OBJ_WIRE);
  s.setLayer(1);
  if (c.rectangle) {
    s.setShapeKind(RECTANGLE);
    s.set(c.x1, c.y1, c.x2, c.y2);
    s.setCentreFromBox();
  } else {
    s.setShapeKind(PATH);
    s.setDiameter(100);
    s.setPoints(c.x1, c.y1, c.x2, c.y2);
  }
}

struct clip_case {
  const char* name;
  bool round_pad;  // a round pin of diameter 1000, else a square via pad of 600, both at (0, 0)
  clip_copy_spec copy;
  bool deleted;
  int32_t xlo, ylo, xhi, yhi;  // the copy's box afterwards
};

}  // namespace

TEST(OwnPadClip, TheCopyLosesWhatLiesInsideItsPad) {
  const clip_case cases[] = {
      // The square inscribed in the circle: 1000 x 0.14644665 = 146.4, rounded
      // up so that the square stays inside.
      {"a rectangle ending in the middle of its round pad stops at the inscribed square", true,
       {true, -2000, -50, 0, 50}, false, -2000, -50, -353, 50},
      {"a path ending in the middle of its round pad stops at the circle", true, {false, -2000, 0, 0, 0}, false,
       -2050, -50, -450, 50},
      {"a rectangle inside its square pad is deleted", false, {true, -100, -50, 100, 50}, true, 0, 0, 0, 0},
      {"a path inside its square pad is deleted", false, {false, -100, 0, 100, 0}, true, 0, 0, 0, 0},
      {"a rectangle crossing the whole pad is left", false, {true, -2000, -50, 2000, 50}, false, -2000, -50, 2000,
       50},
      {"a rectangle wider than the pad is left", false, {true, -2000, -400, 0, 400}, false, -2000, -400, 0, 400},
      {"a rectangle running up out of the pad starts at its top", false, {true, -50, 0, 50, 2000}, false, -50, 300,
       50, 2000},
      {"a rectangle running left out of the pad ends at its left side", false, {true, -2000, -50, 100, 50}, false,
       -2000, -50, -300, 50},
  };
  for (const clip_case& c : cases) {
    SCOPED_TRACE(c.name);
    check_board board;
    net_typ* a = board.net("A");
    term_typ* pad = c.round_pad ? design_builder::round_pin(a, 0, 0, 1000, 1) : board.via(a, 0, 0, 300);
    wire_typ* w = board.wire(a, 1, 100, {{-5000, 0}, {-4000, 0}});
    shape_typ copy;
    make_clip_copy(copy, c.copy, w);
    EXPECT_EQ(clip_wire_at_terminal(&copy, pad), 0);
    ASSERT_EQ(copy.isDeleted(), c.deleted);
    if (c.deleted) continue;
    EXPECT_EQ(copy.xlo, c.xlo);
    EXPECT_EQ(copy.ylo, c.ylo);
    EXPECT_EQ(copy.xhi, c.xhi);
    EXPECT_EQ(copy.yhi, c.yhi);
  }
}

// The search of the zone index for the copy's own pads: a pad of another
// net, or a terminal whose shapes are marked dirty, takes nothing away.
TEST(OwnPadClip, OnlyLivePadsOfTheWiresOwnNetClip) {
  struct owner_case {
    const char* name;
    bool other_net;
    bool dirty;
    bool clipped;
  } const cases[] = {
      {"a pad of the wire's own net", false, false, true},
      {"a pad of another net", true, false, false},
      {"a dirty terminal of the wire's own net", false, true, false},
  };
  for (const owner_case& c : cases) {
    SCOPED_TRACE(c.name);
    check_board board;
    net_typ* a = board.net("A");
    term_typ* pad = board.via(c.other_net ? board.net("B") : a, 0, 0, 300);
    if (c.dirty) pad->flags2 |= term_flags2::kDirty;
    wire_typ* w = board.wire(a, 1, 100, {{-2000, 0}, {0, 0}});
    shape_typ copy;
    copy = *w->shape;
    EXPECT_EQ(clip_wire_at_own_pads(&copy, w), 0);
    EXPECT_EQ(copy.xhi != w->shape->xhi, c.clipped);
    if (c.clipped) EXPECT_EQ(copy.xsize, -300);
  }
}

// Two vias of two nets whose pads stand closer than the clearance, as the
// pads of a fine-pitch part do (the router's check leaves such pads to each
// other), and a wire of the first net that ends inside its own via, near
// the other: the wire's end inside its pad is no conflict, whether the
// wire's ends are round or square.
TEST(OwnPadClip, AWireEndInsideItsPadIsNoConflictWithTheNextPad) {
  for (const bool square : {false, true}) {
    SCOPED_TRACE(square ? "square-ended wire" : "round-ended wire");
    check_board board;
    net_typ* a = board.net("A");
    net_typ* b = board.net("B");
    term_typ* own = board.via(a, 0, 0, 300);
    term_typ* next = board.via(b, 650, 0, 300);
    term_typ* start = design_builder::point(a, XYZ, -3000, 0);
    wire_typ* w = board.builder().wire(a, start, own, 1, 100, {{-3000, 0}, {250, 0}});
    w->shape->setSquareAperture(square);
    w->shape->updateBox();
    zone_shape_chain(w->shape);
    set_check_mode(false, 0, true, false);
    EXPECT_FALSE(shapes_conflict(w->shape, next->shape, 1, 1));
    // The same wire running on into the other via's pad conflicts.
    w->shape->setPoints(-3000, 0, 550, 0);
    EXPECT_TRUE(shapes_conflict(w->shape, next->shape, 1, 1));
  }
}
