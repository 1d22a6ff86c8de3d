// The copper of an image on its placed components: built at the component's
// place and turn, and joined by bridges to the pins it touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>

#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "place/commands/place_ops.h"
#include "route/cleanup/component_conductors.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "place/commands/undo_place.h"

namespace {

// A bar on M1 from pin A to pin B, a pad on M2 beside B and an image via on
// that pad.  U1: A in N1, B in no net; U2 (turned 90 degrees): A in N1, B in
// N2.  STRAP, unused at first, has the bar alone.
const char* kBoard = R"((pcb bar.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer M1 (type signal))
    (layer M2 (type signal))
    (boundary (rect pcb 0 0 2000 1500))
    (via via_round_30)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component BAR
      (place U1 500 400 front 0)
      (place U2 500 1000 front 90)
    )
  )
  (library
    (image BAR
      (pin pad A -100 0)
      (pin pad B 100 0)
      (conductor (rect M1 -100 -5 100 5))
      (conductor (rect M2 150 -20 190 20))
      (via via_round_30 170 0)
    )
    (image STRAP
      (pin pad A -100 0)
      (pin pad B 100 0)
      (conductor (rect M1 -100 -5 100 5))
    )
    (padstack pad (shape (rect M1 -20 -20 20 20)) (attach off))
    (padstack via_round_30 (shape (circle M1 30)) (shape (circle M2 30)) (attach off))
  )
  (network
    (net N1 (pins U1-A U2-A))
    (net N2 (pins U2-B))
  )
))";

class component_conductors : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(kBoard, "kv_conductors_"));
  }
  void TearDown() override { fresh.reset(); }

  static term_typ* pin(const char* component, const char* name) {
    return find_component_pin(find_component(component), name);
  }
  // The component's conductor of that kind on the layer range.
  static term_typ* conductor(const char* component, int node, int zlo, int zhi) {
    for (term_typ* t = find_component(component)->conductors; t; t = t->next_in_list)
      if (t->node() == node && t->zlo == zlo && t->zhi == zhi) return t;
    return nullptr;
  }
  // Live shapeless protected wires between the two terminals.
  static int bridges(const term_typ* a, const term_typ* b) {
    int n = 0;
    if (!a->pnet) return 0;
    for (const wire_typ* w = a->pnet->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && !w->shape && w->fixed() &&
          ((w->from == a && w->to == b) || (w->from == b && w->to == a)))
        ++n;
    return n;
  }

  std::unique_ptr<design_builder> fresh;
};

TEST_F(component_conductors, ABarPutsTheNetlessPadOnTheNetOfThePadItTouches) {
  term_typ* a = pin("U1", "A");
  term_typ* b = pin("U1", "B");
  term_typ* bar = conductor("U1", METAL, 1, 1);
  ASSERT_TRUE(a && b && bar);
  ASSERT_NE(a->pnet, nullptr);
  EXPECT_EQ(bar->pnet, a->pnet);
  EXPECT_EQ(b->pnet, a->pnet);
  EXPECT_EQ(bridges(bar, a), 1);
  EXPECT_EQ(bridges(b, bar), 1);
}

TEST_F(component_conductors, ABarBetweenTwoNetsJoinsOnlyThePadVisitedFirst) {
  term_typ* a = pin("U2", "A");
  term_typ* b = pin("U2", "B");
  term_typ* bar = conductor("U2", METAL, 1, 1);
  ASSERT_TRUE(a && b && bar);
  EXPECT_EQ(bar->pnet, a->pnet);
  EXPECT_EQ(bridges(bar, a), 1);
  EXPECT_STREQ(net_name(b->pnet), "N2");
  EXPECT_EQ(bridges(bar, b), 0);
}

TEST_F(component_conductors, TheViaOfATurnedComponentSitsAtTheTurnedOffset) {
  struct row {
    const char* component;
    int32_t x, y;
  };
  // Resolution 10 per mil: the image offset (170, 0) turned by 0 and 90 degrees.
  for (const row& r : {row{"U1", 6700, 4000}, row{"U2", 5000, 11700}}) {
    SCOPED_TRACE(r.component);
    term_typ* via = conductor(r.component, VIA, 1, 2);
    ASSERT_NE(via, nullptr);
    EXPECT_EQ(via->x, r.x);
    EXPECT_EQ(via->y, r.y);
    // It touches only the netless pad on M2: both stay without a net.
    EXPECT_EQ(via->pnet, nullptr);
    EXPECT_EQ(conductor(r.component, METAL, 2, 2)->pnet, nullptr);
  }
}

TEST_F(component_conductors, ASecondRunBuildsNothingAgain) {
  int before = 0, after = 0;
  for (term_typ* t = find_component("U1")->conductors; t; t = t->next_in_list) ++before;
  attach_component_conductors();
  for (term_typ* t = find_component("U1")->conductors; t; t = t->next_in_list) ++after;
  EXPECT_EQ(before, 3);
  EXPECT_EQ(after, before);
}

// Where a component's conductors lie: each one's place, layers and the box
// of its shapes, and whether every shape is in the zone index.
struct conductor_pose {
  int32_t x, y, xlo, ylo, xhi, yhi;
  int zlo, zhi;
  bool zoned;
  bool operator==(const conductor_pose&) const = default;
};

std::vector<conductor_pose> poses_of(const place_typ* c) {
  std::vector<conductor_pose> out;
  for (const term_typ* t = c->conductors; t; t = t->next_in_list) {
    conductor_pose p{t->x, t->y, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, t->zlo, t->zhi, true};
    for (const shape_typ* s = t->shape; s; s = s->next) {
      p.xlo = std::min(p.xlo, s->xlo), p.ylo = std::min(p.ylo, s->ylo);
      p.xhi = std::max(p.xhi, s->xhi), p.yhi = std::max(p.yhi, s->yhi);
      p.zoned = p.zoned && s->zoned();
    }
    out.push_back(p);
  }
  return out;
}

TEST_F(component_conductors, ConductorsFollowEveryPlacementChangeAndItsUndo) {
  struct row {
    const char* name;
    std::function<void(place_typ*)> change;
  };
  const row rows[] = {
      {"move", [](place_typ* c) { plc_undoable_move_comp(c, 4000, -1000); }},
      {"turn in place", [](place_typ* c) { plc_undoable_place_comp(c, c->x, c->y, 90.0, c->side, c->mirror); }},
      {"to the back", [](place_typ* c) { plc_undoable_place_comp(c, 12000, 9000, 0.0, 1, 0); }},
      {"turned and mirrored about a point", [](place_typ* c) { irtu_MoveComponent(c, 300, 0, 270.0, 1, true, 5000, 5000); }},
  };
  place_typ* u1 = find_component("U1");
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    clear_undo_history();
    const std::vector<conductor_pose> before = poses_of(u1);
    begin_undoable_command(nullptr);
    r.change(u1);
    finish_undoable_command();
    const std::vector<conductor_pose> after = poses_of(u1);
    ASSERT_EQ(after.size(), 3u) << "the conductors stay the same terminals";
    EXPECT_NE(after, before);
    // The bar still runs from pad A to pad B, and the via sits on the M2 pad.
    term_typ* a = pin("U1", "A");
    term_typ* b = pin("U1", "B");
    term_typ* bar = conductor("U1", METAL, 1, 1);
    term_typ* via = conductor("U1", VIA, 1, 2);
    term_typ* pad = conductor("U1", METAL, 2, 2);
    if (u1->side == 1) {
      bar = conductor("U1", METAL, 2, 2);
      pad = conductor("U1", METAL, 1, 1);
    }
    ASSERT_TRUE(a && b && bar && via && pad);
    EXPECT_EQ(bar->x, (a->x + b->x) / 2);
    EXPECT_EQ(bar->y, (a->y + b->y) / 2);
    EXPECT_EQ(via->x, pad->x);
    EXPECT_EQ(via->y, pad->y);
    for (const conductor_pose& p : after) EXPECT_TRUE(p.zoned);
    EXPECT_EQ(bar->pnet, a->pnet) << "the bar keeps its net";
    ASSERT_EQ(undo_last_command(), 0);
    EXPECT_EQ(poses_of(u1), before) << "undo puts the copper back with the component";
    ASSERT_EQ(redo_last_command(), 0);
    EXPECT_EQ(poses_of(u1), after);
    ASSERT_EQ(undo_last_command(), 0);
  }
  clear_undo_history();
}

TEST_F(component_conductors, ANewImageBringsItsOwnConductorsJoinedToThePins) {
  place_typ* u1 = find_component("U1");
  image_typ* strap = find_image("STRAP");
  ASSERT_NE(strap, nullptr);
  plc_change_image(u1, strap);
  ASSERT_EQ(poses_of(u1).size(), 1u) << "the pad and the via of the old image go";
  term_typ* bar = conductor("U1", METAL, 1, 1);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->pnet, pin("U1", "A")->pnet);
  EXPECT_EQ(bridges(bar, pin("U1", "A")), 1);
  EXPECT_TRUE(poses_of(u1).front().zoned);
  // Moving it afterwards keeps the one conductor.
  plc_place(u1, 9000, 3000, 0.0, 0, 0, 0);
  ASSERT_EQ(poses_of(u1).size(), 1u);
  EXPECT_EQ(conductor("U1", METAL, 1, 1)->x, 9000);
}

}  // namespace
