// Same-net contacts the checker does not report, the removal of long
// detours from wires, and the iterators over a net's objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "checks/check_types.h"
#include "checks/checks.h"
#include "database/design.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/shapes/same_net.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "support/design_builder.h"

namespace {

constexpr int32_t kAt = 700000;

struct SameNet : ::testing::Test {
  design_builder db{2};
  net_typ* n = nullptr;
  check_type_set saved_types = check_types;
  void SetUp() override {
    n = db.net("N");
    check_types.route |= check_bit::kSameNet;
  }
  void TearDown() override {
    check_types = saved_types;
    ic_mode_flag = false;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) unzone_shape_chain(w->shape);
  }
  term_typ* pin(int32_t x, int32_t y, int kind = PIN) {
    term_typ* t = design_builder::point(n, kind, kAt + x, kAt + y);
    shape_typ* s = new_shape();
    s->setShapeKind(RECTANGLE);
    s->set(t->x - 20, t->y - 20, t->x + 20, t->y + 20);
    s->setCentreFromBox();
    s->setLayers(1, 2);
    s->setTerm(t);
    t->shape = s;
    return t;
  }
  wire_typ* wire(term_typ* a, term_typ* b, std::vector<std::pair<int32_t, int32_t>> points) {
    for (auto& p : points) p.first += kAt, p.second += kAt;
    return db.wire(n, a, b, 1, 10, points);
  }
  bool exempt(shape_typ* a, shape_typ* b, int32_t clearance = 10) {
    return same_net_contact_exempt(n, a, b, &clearance);
  }
  static std::string points(const wire_typ* w) {
    std::string out;
    for (const shape_typ* s = w->shape; s; s = s->next)
      out += "(" + std::to_string(s->xpt - kAt) + "," + std::to_string(s->ypt - kAt) + ")-(" +
             std::to_string(s->xsize - kAt) + "," + std::to_string(s->ysize - kAt) + ") ";
    return out;
  }
};

TEST_F(SameNet, ConsecutiveShapesOfAWireAreNeverAConflict) {
  term_typ* a = pin(0, 0);
  term_typ* b = pin(1000, 1000);
  wire_typ* w = wire(a, b, {{0, 0}, {1000, 0}, {1000, 1000}});
  EXPECT_TRUE(exempt(w->shape, w->shape->next));
  EXPECT_TRUE(exempt(w->shape->next, w->shape));
}

TEST_F(SameNet, WithoutSameNetCheckingOutsideIcNothingIsExempt) {
  check_types.route &= ~check_bit::kSameNet;
  term_typ* a = pin(0, 0);
  term_typ* b = pin(1000, 0);
  wire_typ* w = wire(a, b, {{0, 0}, {1000, 0}});
  EXPECT_FALSE(exempt(w->shape, a->shape));
  EXPECT_FALSE(exempt(w->shape, b->shape));
}

TEST_F(SameNet, AWireEndingOnItsOwnPinIsExemptButOnePassingOverAPinIsNot) {
  term_typ* a = pin(0, 0);
  term_typ* b = pin(1000, 0);
  term_typ* passed = pin(500, 0);
  wire_typ* w = wire(a, b, {{0, 0}, {1000, 0}});
  EXPECT_TRUE(exempt(w->shape, a->shape));
  EXPECT_FALSE(exempt(a->shape, w->shape)) << "a pin shape not yet zoned against a wire: a new pin";
  zone_add_shape(a->shape);
  EXPECT_TRUE(exempt(a->shape, w->shape)) << "a zoned pin: the roles exchanged";
  unzone_shape(a->shape);
  EXPECT_TRUE(exempt(w->shape, b->shape));
  EXPECT_FALSE(exempt(w->shape, passed->shape));
}

TEST_F(SameNet, InIcModeViasOfOneNetTouchingAreExempt) {
  check_types.route &= ~check_bit::kSameNet;
  ic_mode_flag = true;
  term_typ* v1 = pin(0, 0, VIA);
  term_typ* v2 = pin(30, 0, VIA);
  term_typ* p = pin(0, 30, PIN);
  term_typ* s = pin(30, 30, SMD);
  EXPECT_TRUE(exempt(v1->shape, v2->shape));
  EXPECT_TRUE(exempt(v1->shape, s->shape));
  EXPECT_FALSE(exempt(v1->shape, p->shape));
  EXPECT_FALSE(exempt(p->shape, s->shape));
}

// Two pieces of one net lying corner to corner 5 sqrt 2 apart where 10 is
// asked keep no spacing, unless copper of the net fills the corner between
// them (as the pieces of a via standing on a turned pad do): then they are
// one piece of metal.  A lead pad turned 45 degrees, the corner 43 inside
// its slanted edge, fills it with its outline, though the boxes of its
// pieces step back from that edge and leave the corner bare.
TEST_F(SameNet, InIcModePiecesCornerToCornerAreExemptOnlyWhereTheNetFillsTheCorner) {
  check_types.route &= ~check_bit::kSameNet;
  ic_mode_flag = true;
  rule_typ rule;
  rule.width = 100;
  rule_typ* const saved_rule = pcb_design_rule;
  pcb_design_rule = &rule;
  net_typ* other = db.net("M");
  padstack_typ* lead = db.padstack("turned_lead", 0, {{1, 1}});
  lead->shapes->set(-750, -125, 750, 125);
  lead->shapes->setXYsize(1500, 250);
  struct row {
    const char* what;
    net_typ* net;  // of the filler; none without one
    int32_t xlo, ylo, xhi, yhi;
    double turn;  // a lead pad turned so, instead of the box
    int32_t off;  // the pad's centre this far right and down of the corner's middle
    bool exempt;
  } rows[] = {
      {"nothing between them", nullptr, 0, 0, 0, 0, 0, 0, false},
      {"the net's copper over the whole corner", n, 10, 10, 35, 35, 0, 0, true},
      {"the net's copper over part of it", n, 10, 10, 35, 23, 0, 0, false},
      {"another net's copper over the whole corner", other, 10, 10, 35, 35, 0, 0, false},
      {"the net's turned pad, its pieces clear of the corner", n, 0, 0, 0, 0, 45, 58, true},
      {"another net's turned pad there", other, 0, 0, 0, 0, 45, 58, false},
      {"the net's turned pad with its edge between them", n, 0, 0, 0, 0, 45, 90, false},
  };
  term_typ* a = pin(0, 0);
  term_typ* b = pin(45, 45);
  for (const row& r : rows) {
    shape_typ* filler = nullptr;
    if (r.net && r.turn != 0) {
      term_typ* t = db.via(r.net, kAt + 22 + r.off, kAt + 22 - r.off, nullptr);
      t->buildShapes(kAt + 22 + r.off, kAt + 22 - r.off, r.turn, lead, false, 0, nullptr, false);
      filler = t->shape;
    } else if (r.net) {
      term_typ* t = design_builder::point(r.net, PIN, kAt, kAt);
      filler = new_shape();
      filler->setShapeKind(RECTANGLE);
      filler->set(kAt + r.xlo, kAt + r.ylo, kAt + r.xhi, kAt + r.yhi);
      filler->setCentreFromBox();
      filler->setLayers(1, 2);
      filler->setTerm(t);
      t->shape = filler;
    }
    if (filler) zone_shape_chain(filler);
    EXPECT_EQ(exempt(a->shape, b->shape), r.exempt) << r.what;
    if (filler) unzone_shape_chain(filler);
  }
  pcb_design_rule = saved_rule;
}

TEST_F(SameNet, DifferentWiresMeetingAtTheirPinAreJudgedByTheRunsTowardsIt) {
  term_typ* a = pin(0, 0);
  term_typ* b = pin(1000, 0);
  term_typ* c = pin(1000, 1000);
  wire_typ* w = wire(a, b, {{0, 0}, {1000, 0}});
  wire_typ* v = wire(c, b, {{1000, 1000}, {1000, 0}});
  // Zoned shapes are judged in full (not in the plain form of a new wire).
  zone_shape_chain(w->shape);
  zone_shape_chain(v->shape);
  EXPECT_TRUE(exempt(w->shape, v->shape)) << "no shape after either towards the shared pin";
  wire_typ* longer = wire(c, b, {{1000, 1000}, {1000, 600}, {1000, 0}});
  zone_shape_chain(longer->shape);
  int32_t clearance = 10;
  EXPECT_TRUE(same_net_conflict(n, w->shape, longer->shape, &clearance))
      << "the second wire runs on 600 units past the contact towards the pin";
}

TEST_F(SameNet, LongDetoursAreCutShortAndATenfoldOneStays) {
  term_typ* a = pin(0, 0);
  term_typ* b = pin(50, 500);
  // Down 500, over 50 and up again past the start: a long way round for 50.
  wire_typ* w = wire(a, b, {{0, 0}, {0, -500}, {50, -500}, {50, 500}});
  remove_wire_detours();
  EXPECT_EQ(points(w), "(0,0)-(50,0) (50,0)-(50,500) ");
  EXPECT_EQ(w->shape->wire(), w);
  // Along the wire 490 + 40 + offset 50 = 580 against a straight distance of
  // 58: exactly ten times, which is kept.
  term_typ* c = pin(2000, 0);
  term_typ* e = pin(2058, 500);
  wire_typ* kept = wire(c, e, {{2000, 0}, {2000, -50}, {2058, -50}, {2058, 500}});
  const std::string before = points(kept);
  remove_wire_detours();
  EXPECT_EQ(points(kept), before);
}

TEST_F(SameNet, ProtectedWiresAndSkippedNetsKeepTheirDetours) {
  term_typ* a = pin(0, 0);
  term_typ* b = pin(50, 500);
  wire_typ* w = wire(a, b, {{0, 0}, {0, -500}, {50, -500}, {50, 500}});
  const std::string before = points(w);
  w->attributes |= wire_attr::kProtect;
  remove_wire_detours();
  EXPECT_EQ(points(w), before);
  w->attributes = 0;
  n->flags |= net_flags::kSkip;
  remove_wire_detours();
  EXPECT_EQ(points(w), before);
  n->flags &= ~net_flags::kSkip;
  remove_wire_detours();
  EXPECT_NE(points(w), before);
}

TEST_F(SameNet, IteratorsWalkTheNetOrAList) {
  term_typ* a = pin(0, 0);
  term_typ* b = pin(100, 0);
  wire_typ* w = wire(a, b, {{0, 0}, {100, 0}});
  net_object_holder holder;
  net_object_iterator* it = holder.set(n, nullptr);
  EXPECT_EQ(it->nextItem(), b);
  EXPECT_EQ(it->nextItem(), a);
  EXPECT_EQ(it->nextItem(), w);
  EXPECT_EQ(it->nextItem(), nullptr);
  link_typ* list = nullptr;
  push_link(&list, w->shape);
  push_link(&list, a->shape);
  it = holder.set(n, list);
  EXPECT_EQ(it->nextWire(), w) << "the terminal's shape is passed over";
  EXPECT_EQ(it->nextTerm(), nullptr);
  it = holder.set(nullptr, list);
  EXPECT_EQ(it->nextTerm(), a);
  EXPECT_EQ(it->nextItem(), w->shape);
  free_links(list);
}

}  // namespace
