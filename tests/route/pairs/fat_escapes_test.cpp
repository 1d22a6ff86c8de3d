// Escape shapes of a pair's fat pin: its pads stretched out past the
// component of its members by the "enlarge_term" setting or by the
// component's shape, the escape rectangles beside them on the next routing
// layer, keepouts that stop a stretch, and the escape shapes that go again
// where they would meet the other end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/units.h"
#include "database/session/switches.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "route/pairs/fat_escapes.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// J1: a row of ten 12 by 40 mil SMD pads 48 mil apart (from x 784 to 1216
// mil, y 980 to 1020); K1 one pad of its own.
std::string escapes_board(const std::string& extra) {
  return R"((pcb case.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 3000 2000))
    (via via20)
    (rule (width 8) (clearance 8))
)" + extra + R"(
  )
  (placement
    (component CONN (place J1 1000 1000 front 0))
    (component ONE (place K1 2000 1000 front 0))
  )
  (library
    (image CONN (pin smd 1 -216 0) (pin smd 2 -168 0) (pin smd 3 -120 0) (pin smd 4 -72 0)
      (pin smd 5 -24 0) (pin smd 6 24 0) (pin smd 7 72 0) (pin smd 8 120 0) (pin smd 9 168 0)
      (pin smd 10 216 0))
    (image ONE (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -6 -20 6 20)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
    (net P1 (pins J1-1 K1-1)) (net N1 (pins J1-2))
    (net P2 (pins J1-3)) (net N2 (pins J1-4))
  )
  (wiring)
))";
}

term_typ* escape_pin_of(const char* net_name) {
  net_typ* n = find_net(net_name);
  for (term_typ* t = n ? n->first_term : nullptr; t; t = t->pterm)
    if (t->isPinOrSmd()) return t;
  return nullptr;
}

term_typ* escape_pin_of_component(const char* net_name, const char* component) {
  net_typ* n = find_net(net_name);
  const place_typ* c = find_component(component);
  for (term_typ* t = n ? n->first_term : nullptr; t; t = t->pterm)
    if (t->isPinOrSmd() && t->component() == c) return t;
  return nullptr;
}

struct escape_shape_row {
  int layer;
  int32_t xlo, ylo, xhi, yhi;
  int orientation;
};

std::vector<escape_shape_row> escape_shapes_of(const term_typ* t) {
  std::vector<escape_shape_row> rows;
  for (const shape_typ* s = t->shape; s; s = s->next)
    rows.push_back({s->zlo, s->xlo, s->ylo, s->xhi, s->yhi, shape_escape_orientation(s)});
  return rows;
}

class fat_escapes_test : public testing::Test {
 protected:
  void load(const std::string& extra = "") {
    fresh = std::make_unique<design_builder>(0);
    dir = load_design_text(escapes_board(extra), "kv_escapes_");
    placeholder = net_typ{};
    placeholder.name = placeholder_name;
  }
  void TearDown() override {
    for (term_typ* t : made) {
      for (shape_typ* s = t->shape; s; s = s->next)
        if (s->zoned()) unzone_shape(s);
      del_term(t, false, true);
    }
    made.clear();
    forget_pair_bytes();
    fresh.reset();
    if (!dir.empty()) fs::remove_all(dir);
    dir.clear();
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
  }
  term_typ* fat_pin(term_typ* a, term_typ* b) {
    term_typ* t = make_pair_fat_pin(&placeholder, a, b);
    if (t) made.push_back(t);
    return t;
  }

  std::unique_ptr<design_builder> fresh;
  fs::path dir;
  char placeholder_name[24] = "dummy_diffpair_net";
  net_typ placeholder;
  std::vector<term_typ*> made;
};

// Values in database units (10 a mil): gap 50 and fat width 100 on both
// layers, as the edge case of a stretch by the setting gives them.
const std::vector<dp_layer_pair_values> kEscapeValues = {{0, 0}, {50, 100}, {50, 100}};

TEST_F(fat_escapes_test, PadsStretchPastTheComponentBySettingOrShape) {
  struct row {
    const char* what;
    int enlarge_term;
    // Offsets of the stretched pad from the component's box (xlo - pad
    // xlo, ylo - pad ylo, pad xhi - xhi, pad yhi - yhi), the axis and the
    // pad's escape orientation; the escape rectangles on BOTTOM.
    int32_t out_left, out_bottom, out_right, out_top;
    int axis, orientation;
    std::vector<escape_shape_row> rects;  // relative: ylo/yhi (or xlo/xhi) beyond the box
  } rows[] = {
      // count 2 * 3 * (50 + 100) = 900 units, the pad reaching the escape
      // length; rectangles from 50 to 950 beyond on the next routing layer.
      {"setting 3 stretches in y by the escape length", 3, -1, 900, -1, 900, 1, 1,
       {{2, 0, -950, 0, -50, 2}, {2, 0, 50, 0, 950, 2}}},
      {"setting 2 stretches in x by the gap", 2, 50, -1, 50, -1, 2, 2,
       {{2, -950, 0, -50, 0, 1}, {2, 50, 0, 950, 0, 1}}},
      // The pins span 444 by 40 mil: more than four times wider than high,
      // so the pads run across in y, the gap past either side.
      {"a long body is crossed by the pads", 1, -1, 50, -1, 50, 1, 1, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load();
    term_typ* a = escape_pin_of("P2");
    term_typ* b = escape_pin_of("N2");
    ASSERT_TRUE(a && b);
    term_typ* fat = fat_pin(a, b);
    ASSERT_TRUE(fat);
    box_typ comp;
    ASSERT_TRUE(component_box(a->component(), comp));
    ASSERT_TRUE(extend_fat_pin_pads(fat, {a, b}, kEscapeValues, r.enlarge_term));
    EXPECT_EQ(term_escape_axis(fat), r.axis);
    EXPECT_TRUE(a->flags2 & term_flags2::kPadsExtended);
    EXPECT_TRUE(b->flags2 & term_flags2::kPadsExtended);
    std::vector<escape_shape_row> got = escape_shapes_of(fat);
    ASSERT_EQ(got.size(), r.rects.size() + 1);
    const escape_shape_row& pad = got.back();
    EXPECT_EQ(pad.layer, 1);
    EXPECT_EQ(pad.orientation, r.orientation);
    // A side that does not move keeps the pads' own edge (-1 here).
    if (r.out_left >= 0) EXPECT_EQ(comp.xlo - pad.xlo, r.out_left);
    if (r.out_right >= 0) EXPECT_EQ(pad.xhi - comp.xhi, r.out_right);
    if (r.out_bottom >= 0) EXPECT_EQ(comp.ylo - pad.ylo, r.out_bottom);
    if (r.out_top >= 0) EXPECT_EQ(pad.yhi - comp.yhi, r.out_top);
    // Each rectangle measured from the side of the box it stands beyond.
    std::vector<escape_shape_row> rects;
    for (size_t i = 0; i + 1 < got.size(); ++i) {
      escape_shape_row rel = got[i];
      if (r.axis == 1) {
        const int32_t from = rel.ylo > comp.yhi ? comp.yhi : comp.ylo;
        rel.ylo -= from, rel.yhi -= from;
        EXPECT_EQ(rel.xlo, pad.xlo);
        EXPECT_EQ(rel.xhi, pad.xhi);
        rel.xlo = rel.xhi = 0;
      } else {
        const int32_t from = rel.xlo > comp.xhi ? comp.xhi : comp.xlo;
        rel.xlo -= from, rel.xhi -= from;
        EXPECT_EQ(rel.ylo, pad.ylo);
        EXPECT_EQ(rel.yhi, pad.yhi);
        rel.ylo = rel.yhi = 0;
      }
      rects.push_back(rel);
    }
    const auto key = [](const escape_shape_row& x) {
      return std::vector<int32_t>{x.layer, x.xlo, x.ylo, x.xhi, x.yhi, x.orientation};
    };
    std::vector<std::vector<int32_t>> got_keys, want_keys;
    for (const escape_shape_row& x : rects) got_keys.push_back(key(x));
    for (const escape_shape_row& x : r.rects) want_keys.push_back(key(x));
    std::sort(got_keys.begin(), got_keys.end());
    std::sort(want_keys.begin(), want_keys.end());
    EXPECT_EQ(got_keys, want_keys);
    TearDown();
  }
}

TEST_F(fat_escapes_test, AKeepoutAcrossThePadStopsTheStretch) {
  // Over pins 3 and 4 (the fat pad from x 874 to 934 mil) from 40 mil
  // above their top edge: it covers the pad wholly across.  Beside it, a
  // narrow one covers less than two thirds of the pad and is passed over.
  load();
  shape_typ* wide = create_rect_shape(nullptr, OBJ_KEEPOUT, 8600, 10600, 9500, 12000, 1, 1);
  shape_typ* narrow = create_rect_shape(nullptr, OBJ_KEEPOUT, 8700, 10300, 8900, 10400, 1, 1);
  zone_add_shape(wide);
  zone_add_shape(narrow);
  term_typ* a = escape_pin_of("P2");
  term_typ* b = escape_pin_of("N2");
  term_typ* fat = fat_pin(a, b);
  ASSERT_TRUE(fat);
  ASSERT_TRUE(extend_fat_pin_pads(fat, {a, b}, kEscapeValues, 3));
  const escape_shape_row pad = escape_shapes_of(fat).back();
  EXPECT_EQ(pad.yhi, 10600) << "pulled back to the keepout's near side";
  box_typ comp;
  ASSERT_TRUE(component_box(a->component(), comp));
  EXPECT_EQ(comp.ylo - pad.ylo, 900) << "the other side runs its full length";
  for (shape_typ* k : {wide, narrow}) {
    unzone_shape(k);
    delete_shape(k);
  }
}

TEST_F(fat_escapes_test, MembersOfTwoComponentsAreNotStretched) {
  load();
  term_typ* a = escape_pin_of_component("P1", "K1");
  term_typ* b = escape_pin_of("N1");
  term_typ* fat = fat_pin(a, b);
  // The two pads share TOP, so there is a fat pin, but no stretch.
  ASSERT_TRUE(fat);
  EXPECT_FALSE(extend_fat_pin_pads(fat, {a, b}, kEscapeValues, 3));
  EXPECT_EQ(term_escape_axis(fat), 0);
  EXPECT_FALSE(a->flags2 & term_flags2::kPadsExtended);
  EXPECT_FALSE(not_on_same_component(escape_pin_of("P2"), escape_pin_of("N2")));
  EXPECT_TRUE(not_on_same_component(a, b));
  EXPECT_FALSE(pad_extension_allowed({a, b}, -1));
  EXPECT_TRUE(pad_extension_allowed({a, b}, 1));
}

TEST_F(fat_escapes_test, EscapeShapesMeetingTheOtherEndGo) {
  load();
  term_typ* near = fat_pin(escape_pin_of("P2"), escape_pin_of("N2"));
  term_typ* far = fat_pin(escape_pin_of_component("P1", "J1"), escape_pin_of("N1"));
  ASSERT_TRUE(near && far);
  // Two escape rectangles of the near end on TOP: one over the far end's
  // pads, one clear above them.
  const auto escape_at = [&](int32_t ylo, int32_t yhi, int32_t xlo, int32_t xhi) {
    shape_typ* r = new_shape(near->shape);
    r->setZoned(false);
    r->xlo = xlo, r->xhi = xhi, r->ylo = ylo, r->yhi = yhi;
    set_shape_escape_orientation(r, 1);
    r->next = near->shape;
    near->shape = r;
  };
  escape_at(far->shape->ylo, far->shape->yhi, far->shape->xlo, far->shape->xhi);
  escape_at(12000, 12500, 7800, 9400);
  const size_t before = escape_shapes_of(near).size();
  // Without an escape direction nothing goes.
  drop_overlapping_escape_shapes(near, far);
  EXPECT_EQ(escape_shapes_of(near).size(), before);
  set_term_escape_axis(near, 1);
  set_term_escape_direction(near, DIR_W);
  EXPECT_EQ(term_escape_direction(near), DIR_W);
  EXPECT_EQ(term_escape_axis(near), 1) << "the direction keeps the axis";
  drop_overlapping_escape_shapes(near, far);
  const std::vector<escape_shape_row> left = escape_shapes_of(near);
  ASSERT_EQ(left.size(), before - 1);
  EXPECT_EQ(left.front().ylo, 12000) << "the clear one stays";
  EXPECT_EQ(term_escape_direction(near), 0);
}

TEST_F(fat_escapes_test, BlockedEscapeRectangleGoesWithTheDirection) {
  load();
  term_typ* near = fat_pin(escape_pin_of("P2"), escape_pin_of("N2"));
  term_typ* far = fat_pin(escape_pin_of_component("P1", "J1"), escape_pin_of("N1"));
  ASSERT_TRUE(near && far);
  ASSERT_TRUE(extend_fat_pin_pads(near, {escape_pin_of("P2"), escape_pin_of("N2")}, kEscapeValues, 3));
  ASSERT_TRUE(extend_fat_pin_pads(far, {escape_pin_of_component("P1", "J1"), escape_pin_of("N1")}, kEscapeValues, 3));
  set_term_escape_direction(near, DIR_N);
  wire_typ w;
  w.from = near;
  w.to = far;
  // The two ends' rectangles on BOTTOM stand side by side 24 mil apart:
  // apart, nothing goes.
  const size_t before = escape_shapes_of(near).size();
  drop_blocked_escape_shapes(&placeholder, &w);
  EXPECT_EQ(escape_shapes_of(near).size(), before);
  EXPECT_EQ(term_escape_direction(near), DIR_N);
  // The first rectangle widened over the other end's one is blocked.
  unzone_shape(near->shape);
  near->shape->xlo = far->shape->xlo;
  drop_blocked_escape_shapes(&placeholder, &w);
  EXPECT_EQ(escape_shapes_of(near).size(), before - 1);
  EXPECT_EQ(term_escape_direction(near), 0);
}

TEST(FatEscapeShapes, DiagonalPathsMeetOnlyBoxesReachingIntoTheirOutline) {
  shape_typ s;
  s.setShapeKind(PATH);
  s.setDir(DIR_NE);
  s.xpt = 0, s.ypt = 0, s.xsize = 100, s.ysize = 100, s.diameter = 10;
  s.xlo = -5, s.ylo = -5, s.xhi = 105, s.yhi = 105;
  s.zlo = s.zhi = 1;
  int32_t overlap = 0;
  EXPECT_TRUE(shape_box_overlap(&s, box_typ(45, 45, 55, 55), 1, 2, &overlap));
  EXPECT_EQ(overlap, 20);
  EXPECT_FALSE(shape_box_overlap(&s, box_typ(80, 0, 100, 20), 1, 2, &overlap)) << "in the box, off the outline";
  EXPECT_FALSE(shape_box_overlap(&s, box_typ(45, 45, 55, 55), 2, 2, &overlap)) << "another layer";
  s.setDir(DIR_E);
  EXPECT_TRUE(shape_box_overlap(&s, box_typ(80, 0, 100, 20), 1, 2, &overlap)) << "a box test for others";
}

}  // namespace
