// Terminal shapes from padstacks: layers for each kind of padstack on either
// side of the board, rotation, mirroring and the padstack's own flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/pad_outlines.h"
#include "database/rotate.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "support/design_builder.h"

namespace {

struct range {
  int lo, hi;
  bool operator==(const range& o) const { return lo == o.lo && hi == o.hi; }
};

std::vector<range> shape_layers(const term_typ* t) {
  std::vector<range> v;
  for (const shape_typ* s = t->shape; s; s = s->next) v.push_back({s->zlo, s->zhi});
  return v;
}

// A 1500 x 250 lead pad (a 0.5 pitch lead) on a pin at (5000, 5000), its
// pieces cut in slabs a wire width high, as on a real board.
struct fine_lead_pad {
  design_builder b{2};
  rule_typ rule;
  rule_typ* const saved_rule = pcb_design_rule;
  padstack_typ* fine = nullptr;
  term_typ* t = nullptr;
  explicit fine_lead_pad(const char* name) {
    rule.width = 100;
    pcb_design_rule = &rule;
    fine = b.padstack(name, 0, {{1, 1}});
    fine->shapes->set(-750, -125, 750, 125);
    fine->shapes->setXYsize(1500, 250);
    t = b.via(b.net("n"), 5000, 5000, nullptr);
  }
  ~fine_lead_pad() { pcb_design_rule = saved_rule; }
};

}  // namespace

TEST(TermShapes, LayersForEachPadstackKindAndSide) {
  design_builder b(4);
  padstack_typ* through = b.through_pad("through", 10);
  padstack_typ* blind = b.padstack("blind", 10, {{1, 2}});
  padstack_typ* smd = b.smd_pad("smd", 10);
  image_typ* img = b.image("part");
  b.image_pin(img, "T", 0, 0, through);
  b.image_pin(img, "B", 100, 0, blind);
  b.image_pin(img, "S", 200, 0, smd);
  const struct {
    const char* pin;
    int side;
    range shape;
  } rows[] = {
      {"T", 0, {1, 4}}, {"T", 1, {1, 4}}, {"B", 0, {1, 2}}, {"B", 1, {3, 4}}, {"S", 0, {1, 1}}, {"S", 1, {4, 4}},
  };
  place_typ* front = b.component("F", img, 0, 0, 0, 0);
  place_typ* back = b.component("K", img, 0, 1000, 0, 1);
  for (const auto& r : rows) {
    term_typ* t = b.pin(r.side ? back : front, r.pin);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(shape_layers(t), std::vector<range>{r.shape}) << r.pin << " side " << r.side;
    EXPECT_EQ(t->zlo, r.shape.lo);
    EXPECT_EQ(t->zhi, r.shape.hi);
    EXPECT_EQ(t->p_pads, r.pin[0] == 'T' ? through : r.pin[0] == 'B' ? blind : smd);
    EXPECT_EQ(t->radius(), 10);
  }
  EXPECT_EQ(b.pin(front, "S")->node(), SMD);
  EXPECT_EQ(b.pin(front, "T")->node(), PIN);
}

TEST(TermShapes, FlippingSkipsFlaggedOuterLayers) {
  design_builder b(6);
  layer_record(1)->flags |= layer_flags::kFlag4;
  layer_record(6)->flags |= layer_flags::kFlag4;
  padstack_typ* inner = b.padstack("inner", 5, {{2, 3}});
  net_typ* n = b.net("n");
  term_typ* t = b.via(n, 0, 0, nullptr);
  t->buildShapes(0, 0, 0, inner, true, 0, nullptr, false);
  EXPECT_EQ(shape_layers(t), (std::vector<range>{{4, 5}}));
  // The padstack can refuse the flip.
  release_owned_shape(t, false);
  inner->flags |= padstack_flags::kNoFlip;
  t->buildShapes(0, 0, 0, inner, true, 0, nullptr, false);
  EXPECT_EQ(shape_layers(t), (std::vector<range>{{2, 3}}));
}

TEST(TermShapes, RotationAndMirrorOfPads) {
  design_builder b(2);
  padstack_typ* oblong = b.padstack("oblong", 0, {{1, 1}});
  oblong->shapes->set(-20, -5, 30, 5);  // off-centre, 50 x 10
  oblong->shapes->setXYsize(50, 10);
  net_typ* n = b.net("n");
  term_typ* t = b.via(n, 1000, 1000, nullptr);
  t->buildShapes(1000, 1000, 90, oblong, false, 0, nullptr, false);
  ASSERT_NE(t->shape, nullptr);
  EXPECT_EQ(t->shape->shapeKind(), RECTANGLE);
  EXPECT_TRUE(t->shape->sameBox(box_typ(995, 980, 1005, 1030)));
  EXPECT_EQ(t->shape->xsize, 10);
  EXPECT_EQ(t->shape->ysize, 50);
  EXPECT_EQ(t->radius(), 30);
  release_owned_shape(t, false);
  t->buildShapes(1000, 1000, 0, oblong, false, 1, nullptr, false);  // mirror in x
  EXPECT_TRUE(t->shape->sameBox(box_typ(970, 995, 1020, 1005)));
  release_owned_shape(t, false);
  // A padstack that never rotates gives the same shapes at 90 as at 0.
  oblong->flags |= padstack_flags::kNoRotation;
  t->buildShapes(1000, 1000, 90, oblong, false, 1, nullptr, false);
  EXPECT_TRUE(t->shape->sameBox(box_typ(980, 995, 1030, 1005)));
  release_owned_shape(t, false);
}

// A fine-pitch pad rotated off the axes must still be copper inside its
// outline: pieces that cover the pin and most of the pad, none reaching
// past the rotated edges towards the neighbouring pads.
TEST(TermShapes, PadsRotatedOffTheAxesBecomePiecesInsideTheirOutline) {
  fine_lead_pad pad("fine");
  padstack_typ* fine = pad.fine;
  term_typ* t = pad.t;
  for (const double angle : {45.0, 135.0, 30.0, -60.0}) {
    t->buildShapes(5000, 5000, angle, fine, false, 0, nullptr, false);
    const double c = std::cos(angle * M_PI / 180), s = std::sin(angle * M_PI / 180);
    // Within the pad when the point, turned back about the pin, lies in the
    // template, give or take the rounding of the rotated corners.
    const auto inside = [&](double x, double y) {
      const double dx = x - 5000, dy = y - 5000;
      return std::fabs(dx * c + dy * s) <= 753 && std::fabs(-dx * s + dy * c) <= 128;
    };
    double area = 0;
    bool pin_covered = false;
    for (const shape_typ* p = t->shape; p; p = p->next) {
      EXPECT_EQ(p->term(), t) << angle;
      EXPECT_EQ(p->zlo, 1) << angle;
      EXPECT_NE(p->shapeKind(), PATH) << angle;
      for (const auto& [x, y] : {std::pair{p->xlo, p->ylo}, {p->xhi, p->ylo}, {p->xlo, p->yhi}, {p->xhi, p->yhi}})
        EXPECT_TRUE(inside(x, y)) << angle << ": corner " << x << "," << y;
      area += static_cast<double>(p->xhi - p->xlo) * (p->yhi - p->ylo);
      if (p->contains(5000, 5000)) pin_covered = true;
    }
    EXPECT_TRUE(pin_covered) << angle;
    EXPECT_GT(area, 0.5 * 1500 * 250) << angle;
    EXPECT_EQ(t->zlo, 1);
    EXPECT_EQ(t->zhi, 1);
    release_owned_shape(t, false);
  }
}

// The pieces of a turned pad leave bare the copper between them and the
// slanted edges; a router keeping clear of a piece must keep clear of that
// copper too.  The boxes standing for the pieces hold the whole turned pad,
// tips included, and stay inside the box of its turned corners (give or
// take the two units its rounded corners may be off the copper drawn); a
// pad on the axes is its pieces and has no such boxes.
TEST(TermShapes, TheBoxesOfATurnedPadsPiecesHoldItsWholeOutline) {
  fine_lead_pad pad("fine_cover");
  padstack_typ* fine = pad.fine;
  term_typ* t = pad.t;
  for (const double angle : {45.0, 135.0, 30.0, -60.0, 10.0}) {
    t->buildShapes(5000, 5000, angle, fine, false, 0, nullptr, false);
    const double c = std::cos(angle * M_PI / 180), s = std::sin(angle * M_PI / 180);
    const auto turned = [&](double u, double v) { return std::pair{5000 + u * c - v * s, 5000 + u * s + v * c}; };
    double hx = 0, hy = 0;
    for (const auto& [u, v] : {std::pair{750.0, 125.0}, {750.0, -125.0}})
      hx = std::max(hx, std::fabs(turned(u, v).first - 5000)), hy = std::max(hy, std::fabs(turned(u, v).second - 5000));
    std::vector<std::array<int64_t, 4>> boxes;
    for (const shape_typ* p = t->shape; p; p = p->next) {
      std::array<int64_t, 4> box{};
      ASSERT_TRUE(outline_cover_box(p, 1, box.data())) << angle;
      EXPECT_LE(box[0], p->xlo);
      EXPECT_GE(box[3], p->yhi);
      EXPECT_GE(box[0], 5000 - hx - 3) << angle;
      EXPECT_LE(box[2], 5000 + hx + 3) << angle;
      EXPECT_GE(box[1], 5000 - hy - 3) << angle;
      EXPECT_LE(box[3], 5000 + hy + 3) << angle;
      boxes.push_back(box);
    }
    // Points of the pad, its corners and edges included, each in a box.
    int missed = 0;
    for (double u = -750; u <= 750; u += 25)
      for (double v = -125; v <= 125; v += 25) {
        const auto [x, y] = turned(u, v);
        const bool held = std::any_of(boxes.begin(), boxes.end(), [&](const std::array<int64_t, 4>& q) {
          return x >= q[0] - 1 && x <= q[2] + 1 && y >= q[1] - 1 && y <= q[3] + 1;
        });
        if (!held) ++missed;
      }
    EXPECT_EQ(missed, 0) << angle;
    release_owned_shape(t, false);
  }
  for (const double angle : {0.0, 90.0}) {
    t->buildShapes(5000, 5000, angle, fine, false, 0, nullptr, false);
    std::array<int64_t, 4> box{};
    EXPECT_FALSE(outline_cover_box(t->shape, 1, box.data())) << angle;
    release_owned_shape(t, false);
  }
}

// The push measures a turned pad by its copper near a wire: the box of the
// part of the outline inside a window, rounded outward.  A 1500 x 250 lead
// turned 45 degrees about (5000, 5000) has its corners at 5000 +- 441.94
// and +- 618.72: the top corner (5441.94, 5618.72), its sides along
// x + y = 11060.66 and y - x = 176.78, the left corner (4381.28, 4558.06)
// with the lower side x + y = 8939.34.  Every piece of the lead answers
// for the whole lead; a window that holds no copper, and a lead on the
// axes, answer nothing.
TEST(TermShapes, ATurnedPadsCopperInsideAWindowIsBoxedFromItsOutline) {
  fine_lead_pad lead("fine_window");
  term_typ* t = lead.t;
  constexpr double kFar = 1e15;
  struct row {
    const char* what;
    double window[4];
    bool found;
    int64_t box[4];
  };
  const row rows[] = {
      {"the whole lead", {-kFar, -kFar, kFar, kFar}, true, {4381, 4381, 5619, 5619}},
      {"above y 5500: the top corner", {-kFar, 5500, kFar, kFar}, true, {5323, 5500, 5561, 5619}},
      {"left of x 4500: the left corner", {-kFar, -kFar, 4500, kFar}, true, {4381, 4439, 4500, 4677}},
      {"right of x 5700: no copper", {5700, -kFar, kFar, kFar}, false, {}},
      {"beside the top side, off the lead", {5550, 5550, kFar, kFar}, false, {}},
  };
  t->buildShapes(5000, 5000, 45.0, lead.fine, false, 0, nullptr, false);
  for (const row& r : rows)
    for (const shape_typ* p = t->shape; p; p = p->next) {
      int64_t box[4] = {};
      ASSERT_EQ(pad_copper_in_window(p, 1, r.window, box), r.found) << r.what;
      if (!r.found) continue;
      for (int i = 0; i < 4; ++i) EXPECT_EQ(box[i], r.box[i]) << r.what << " side " << i;
    }
  release_owned_shape(t, false);
  t->buildShapes(5000, 5000, 0.0, lead.fine, false, 0, nullptr, false);
  int64_t box[4] = {};
  EXPECT_FALSE(pad_copper_in_window(t->shape, 1, rows[0].window, box));
  release_owned_shape(t, false);
}

// A report or a visit tells a conflict with a turned pad by the pad the
// user's editor draws, whichever of its pieces led to it: every piece gives
// the one box of the turned corners, owned by the pad and on its layer; no
// layer the pad is not on and no pad on the axes has one.
TEST(TermShapes, EachPieceOfATurnedPadTellsTheWholePad) {
  fine_lead_pad lead("fine_told");
  padstack_typ* fine = lead.fine;
  term_typ* t = lead.t;
  for (const double angle : {45.0, 135.0, 30.0}) {
    t->buildShapes(5000, 5000, angle, fine, false, 0, nullptr, false);
    const double c = std::cos(angle * M_PI / 180), s = std::sin(angle * M_PI / 180);
    const double hx = std::max(std::fabs(750 * c - 125 * s), std::fabs(750 * c + 125 * s));
    const double hy = std::max(std::fabs(750 * s + 125 * c), std::fabs(750 * s - 125 * c));
    for (const shape_typ* p = t->shape; p; p = p->next) {
      shape_typ* pad = new_pad_outline_shape(p, 1);
      ASSERT_NE(pad, nullptr) << angle;
      EXPECT_EQ(pad->shapeKind(), POLYGON);
      EXPECT_EQ(pad->term(), t);
      EXPECT_EQ(pad->zlo, 1);
      EXPECT_EQ(pad->zhi, 1);
      EXPECT_NEAR(pad->xlo, 5000 - hx, 3) << angle;
      EXPECT_NEAR(pad->xhi, 5000 + hx, 3) << angle;
      EXPECT_NEAR(pad->ylo, 5000 - hy, 3) << angle;
      EXPECT_NEAR(pad->yhi, 5000 + hy, 3) << angle;
      delete_shape(pad);
      EXPECT_EQ(new_pad_outline_shape(p, 2), nullptr) << angle;
    }
    release_owned_shape(t, false);
  }
  t->buildShapes(5000, 5000, 90.0, fine, false, 0, nullptr, false);
  EXPECT_EQ(new_pad_outline_shape(t->shape, 1), nullptr);
  release_owned_shape(t, false);
}

TEST(TermShapes, TemplatesWithoutLayersAreSkipped) {
  design_builder b(2);
  padstack_typ* none = b.padstack("none", 5, {{0, 0}});
  net_typ* n = b.net("n");
  term_typ* t = b.via(n, 0, 0, none);
  EXPECT_EQ(t->shape, nullptr);
  EXPECT_EQ(t->zlo, 0);
  EXPECT_EQ(t->zhi, 0);
  // An array padstack whose 1 x 1 array cannot be had keeps its own templates.
  padstack_typ* array = b.through_pad("array", 5);
  array->array = 1;
  term_typ* v = b.via(n, 0, 0, array);
  EXPECT_NE(v->shape, nullptr);
  EXPECT_TRUE(v->kind_word & term_kind::kViaArray);
}

TEST(TermShapes, ComponentPinsFollowRotationAndMirror) {
  design_builder b(2);
  padstack_typ* pad = b.smd_pad("s", 4);
  image_typ* img = b.image("chip");
  b.image_pin(img, "1", 10, 0, pad);
  place_typ* c = b.component("U1", img, 100, 100, 90);
  term_typ* p = b.pin(c, "1");
  EXPECT_EQ(p->x, 100);
  EXPECT_EQ(p->y, 110);
  EXPECT_DOUBLE_EQ(p->rotation(), 90.0);
  EXPECT_EQ(p->component(), c);
  EXPECT_TRUE(p->shape->sameBox(box_typ(96, 106, 104, 114)));
  place_typ* m = b.component("U2", img, 0, 0, 90, 0, 1);
  EXPECT_EQ(b.pin(m, "1")->y, -10);
}

// A pad turned within its image keeps that turn relative to the part: on a
// mirrored part it runs the other way round, unless the part turns before
// it mirrors, or mirrors in both axes (a half turn).  Each row places an
// oval turned in the image and compares its ends with the image geometry
// moved onto the board step by step.
TEST(TermShapes, PadsTurnedInTheirImageStayTurnedOnMirroredParts) {
  design_builder b(2);
  padstack_typ* oval = b.smd_pad("oval", 0);
  oval->shapes->setShapeKind(PATH);
  oval->shapes->setDiameter(203);
  oval->shapes->setBothPoints(0, -51, 0, 51);
  oval->shapes->updateBox();
  image_typ* img = b.image("valve");
  b.image_pin(img, "4", 3450, 4760, oval, 54);
  const struct {
    double component;
    int side, mirror;
    bool rotate_first;
  } rows[] = {{0, 0, 0, false},  {0, 1, 1, false},  {45, 1, 1, false}, {135, 1, 1, false},
              {90, 0, 2, false}, {30, 0, 3, false}, {45, 1, 1, true}};
  int n = 0;
  for (const auto& r : rows) {
    rotate_first_switch = r.rotate_first;
    const std::string name = "U" + std::to_string(++n);
    place_typ* c = b.component(name.c_str(), img, 1000, 2000, r.component, r.side, r.mirror);
    build_component_pins(c, 1000, 2000, r.component, r.side, r.mirror, true);
    const term_typ* t = b.pin(c, "4");
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->shape->shapeKind(), PATH);
    // Image frame: the pad turns about its pin, then the pin sits at its
    // offset; board: mirror and turn by the part (in the order asked), move.
    const auto on_board = [&](double px, double py) {
      const double a = 54 * M_PI / 180;
      double x = 3450 + px * std::cos(a) - py * std::sin(a), y = 4760 + px * std::sin(a) + py * std::cos(a);
      const double b2 = r.component * M_PI / 180;
      const auto mirror = [&] {
        if (r.mirror & 1) x = -x;
        if (r.mirror & 2) y = -y;
      };
      const auto turn = [&] {
        const double tx = x * std::cos(b2) - y * std::sin(b2), ty = x * std::sin(b2) + y * std::cos(b2);
        x = tx, y = ty;
      };
      if (r.rotate_first) turn(), mirror();
      else mirror(), turn();
      return std::pair{x + 1000, y + 2000};
    };
    const auto [x1, y1] = on_board(0, -51);
    const auto [x2, y2] = on_board(0, 51);
    // The pin's offset and the pad's ends each truncate toward zero.
    const auto near = [](double want, int32_t got) { return std::fabs(want - got) < 2.0; };
    EXPECT_TRUE(near(x1, t->shape->xpt) && near(y1, t->shape->ypt) && near(x2, t->shape->xsize) &&
                near(y2, t->shape->ysize))
        << "part at " << r.component << " mirror " << r.mirror << (r.rotate_first ? " turned first" : "") << ": ("
        << t->shape->xpt << "," << t->shape->ypt << ")-(" << t->shape->xsize << "," << t->shape->ysize
        << ") where (" << x1 << "," << y1 << ")-(" << x2 << "," << y2 << ")";
  }
  rotate_first_switch = false;
}

// A point is on a terminal's copper when a piece of one of its pads holds
// it on the layer asked (any for 0), edges included.  A pad's box is not its
// copper: the notch of a polygon pad cut into pieces and the corners beside
// a turned lead stay off it, as does everything of a terminal without pads.
TEST(TermShapes, APointIsOnATerminalsCopperWhereOneOfItsPiecesHoldsIt) {
  fine_lead_pad lead("fine_point");
  design_builder& b = lead.b;
  net_typ* n = b.net("p");
  padstack_typ* rect = b.padstack("rect", 0, {{1, 1}});
  rect->shapes->set(-100, -50, 100, 50);
  rect->shapes->setXYsize(200, 100);
  padstack_typ* round = b.padstack("round", 0, {{1, 2}});
  round->shapes->setShapeKind(CIRCLE);
  round->shapes->diameter = 400;
  round->shapes->set(-200, -200, 200, 200);
  // An L of two pieces, as a polygon pad is cut: its notch is the upper right.
  padstack_typ* ell = b.padstack("ell", 0, {{1, 1}, {1, 1}});
  ell->shapes->set(-200, -200, 200, 0);
  ell->shapes->next->set(-200, 0, 0, 200);
  term_typ* r = b.via(n, 1000, 1000, rect);
  term_typ* c = b.via(n, 3000, 1000, round);
  term_typ* l = b.via(n, 1000, 3000, ell);
  term_typ* bare = b.via(n, 3000, 3000, b.padstack("bare", 5, {{0, 0}}));
  term_typ* turned = lead.t;
  turned->buildShapes(5000, 5000, 45.0, lead.fine, false, 0, nullptr, false);
  const struct {
    const char* what;
    const term_typ* t;
    int32_t x, y;
    int layer;
    bool on;
  } rows[] = {
      {"rect: middle", r, 1000, 1000, 1, true},
      {"rect: corner", r, 1100, 1050, 1, true},
      {"rect: on its top edge", r, 1000, 1050, 1, true},
      {"rect: a unit right of its corner", r, 1101, 1050, 1, false},
      {"rect: a unit above its top edge", r, 1000, 1051, 1, false},
      {"rect: on a layer it is not on", r, 1000, 1000, 2, false},
      {"rect: on any layer", r, 1000, 1000, 0, true},
      {"circle: centre on its second layer", c, 3000, 1000, 2, true},
      {"circle: on its rim", c, 3200, 1000, 1, true},
      {"circle: a unit past its rim", c, 3201, 1000, 1, false},
      {"circle: above its layers", c, 3000, 1000, 3, false},
      {"polygon: in its upper arm", l, 900, 3100, 1, true},
      {"polygon: on the arm's edge at the notch", l, 1000, 3100, 1, true},
      {"polygon: a unit into the notch", l, 1001, 3100, 1, false},
      {"polygon: in the notch", l, 1100, 3100, 0, false},
      {"turned: the pin", turned, 5000, 5000, 1, true},
      {"turned: along the lead", turned, 5300, 5300, 1, true},
      {"turned: inside its box, off the lead", turned, 5550, 4450, 1, false},
      {"turned: on a layer it is not on", turned, 5000, 5000, 2, false},
      {"no pads: its own point", bare, 3000, 3000, 0, false},
      {"no terminal", nullptr, 0, 0, 0, false},
  };
  ASSERT_NE(r->shape, nullptr);
  ASSERT_NE(c->shape, nullptr);
  ASSERT_EQ(bare->shape, nullptr);
  for (const auto& row : rows) EXPECT_EQ(point_on_term_copper(row.t, row.x, row.y, row.layer), row.on) << row.what;
  release_owned_shape(turned, false);
}
