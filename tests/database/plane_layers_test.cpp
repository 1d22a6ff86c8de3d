// Plane sizes of padstacks, the mapping of padstack shapes onto planes and
// the anti-pads drawn on plane layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/plane_layers.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "gui/draw/kind_draw.h"
#include "gui/draw/plane_draw.h"
#include "support/design_builder.h"

namespace {

struct drawn_shape {
  int layer, kind;
  int32_t xlo, ylo, xhi, yhi;
};

void collect(const shape_typ* s, int layer, int kind, void* user) {
  static_cast<std::vector<drawn_shape>*>(user)->push_back(drawn_shape{layer, kind, s->xlo, s->ylo, s->xhi, s->yhi});
}

struct plane_fixture : ::testing::Test {
  design_builder b{2};
  layer_typ* gnd = add_plane_layer("GND", 1);
  std::vector<drawn_shape> drawn;
  plane_fixture() { set_shape_kind_watcher(collect, &drawn); }
  ~plane_fixture() override {
    set_shape_kind_watcher(nullptr, nullptr);
    plane_display_on = true;
    clear_layer_references();
  }
  // A square pad shape of half-size h on a named layer.
  static void add_named(padstack_typ* p, const char* layer, int32_t h, int at_x = 0) {
    shape_typ* s = new_shape();
    s->setShapeKind(RECTANGLE);
    s->setLayers(0, add_layer_reference(layer, 0, 0, false));
    s->set(at_x - h, -h, at_x + h, h);
    s->next = p->shapes;
    p->shapes = s;
  }
};

}  // namespace

TEST_F(plane_fixture, PadstackSizesByShapeLayer) {
  get_layer("drill", 1);
  padstack_typ* p = b.through_pad("p1", 10);
  add_named(p, "GND", 25);
  add_named(p, "drill", 6);
  padstack_typ* plain = b.through_pad("p2", 10);
  padstack_typ* fixed = b.through_pad("p3", 10);
  add_named(fixed, "GND", 40);
  fixed->fixed_size = true;
  fixed->flagged_size = 77;
  fixed->antipad_diameter = fixed->drill_diameter = 5;
  padstack_typ* flagged = b.through_pad("p4", 10);
  flagged->shapes->joint_mark = 1;
  compute_padstack_plane_sizes();
  EXPECT_EQ(p->antipad_diameter, 50);
  EXPECT_EQ(p->drill_diameter, 12);
  EXPECT_EQ(p->flagged_size, 0);
  EXPECT_EQ(plain->antipad_diameter, 0);  // no shape on a plane
  EXPECT_EQ(fixed->flagged_size, 77);
  EXPECT_EQ(fixed->antipad_diameter, 0);
  EXPECT_EQ(fixed->drill_diameter, 0);
  EXPECT_EQ(flagged->flagged_size, 20);
}

TEST_F(plane_fixture, ShapesMapOntoPlanePositions) {
  shape_typ own;
  own.setLayers(1, 2);
  EXPECT_EQ(map_plane_layers(&own), 1);
  EXPECT_EQ(own.zlo, 1);
  shape_typ on_plane;
  on_plane.setLayers(0, add_layer_reference("GND", 0, 0, false));
  EXPECT_EQ(map_plane_layers(&on_plane), 1);
  EXPECT_EQ(on_plane.zlo, design_layer_count + 1);
  EXPECT_EQ(on_plane.zhi, design_layer_count + 1);
  get_layer("power", 1);
  shape_typ power;
  power.setLayers(0, add_layer_reference("power", 0, 0, false));
  EXPECT_EQ(map_plane_layers(&power), 1);
  EXPECT_EQ(power.zhi, design_layer_count + plane_layer_count);
  get_layer("silk", 1);
  shape_typ other;
  other.setLayers(0, add_layer_reference("silk", 0, 0, false));
  EXPECT_EQ(map_plane_layers(&other), -1);
}

TEST_F(plane_fixture, ViasDrawAntipadsOnPlanesUnlessPlanesAreHidden) {
  padstack_typ* p = b.through_pad("via", 10);
  add_named(p, "GND", 25);
  net_typ* n = b.net("n");
  b.via(n, 1000, 2000, p);
  draw_power_planes();
  std::vector<drawn_shape> antipads;
  for (const drawn_shape& d : drawn)
    if (d.kind == DRAW_ANTIPAD) antipads.push_back(d);
  ASSERT_EQ(antipads.size(), 1u);
  EXPECT_EQ(antipads[0].layer, design_layer_count + 1);
  EXPECT_EQ(antipads[0].xlo, 975);
  EXPECT_EQ(antipads[0].yhi, 2025);
  drawn.clear();
  plane_display_on = false;
  draw_power_planes();
  EXPECT_TRUE(drawn.empty());
}

TEST_F(plane_fixture, MirroredPadsTurnThePlaneStack) {
  add_plane_layer("VCC", 2);
  shape_typ s;
  s.setLayers(design_layer_count + 1, design_layer_count + 1);
  s.set(-5, -5, 15, 5);
  place_pad_shape(&s, 100, 100, 0.0, 1, true);
  EXPECT_EQ(s.zlo, design_layer_count + 2);
  EXPECT_EQ(s.zhi, design_layer_count + 2);
}

// A turned part's pad stands on the planes where its own shapes stand: its
// anti-pad's corners at the unit nearest their exact place, which lies off
// the pin's point (cut to whole units) by a fraction of a unit.  The pad's
// own turn in the image comes before the part mirrors and turns it, so on a
// mirrored part the two turns do not add up; the square stands off the pin's
// centre, so that a mirror shows at a quarter turn as well.  A square turned
// off the axes reaches out to all four corners (at 45 degrees as wide as its
// diagonal, where the box of two opposite corners had no width at all), and
// a round pad keeps its size however it turns.
TEST_F(plane_fixture, TurnedPartsDrawAntipadsAtTheirExactPlace) {
  padstack_typ* square = b.through_pad("pin", 10);
  add_named(square, "GND", 25, 10);
  padstack_typ* round = b.through_pad("round", 10);
  {
    shape_typ* c = new_shape();
    c->setShapeKind(CIRCLE);
    c->setLayers(0, add_layer_reference("GND", 0, 0, false));
    c->set(10 - 25, -25, 10 + 25, 25);
    c->setXYpt(10, 0);
    c->diameter = 50;
    c->next = round->shapes;
    round->shapes = c;
  }
  struct row {
    double part, pin;
    int side, mirror;
    bool round;
  } rows[] = {
      {-25.0, 0, 0, 0, false}, {30.0, 0, 0, 0, false},  {45.0, 0, 0, 0, false},   {100.0, 0, 0, 0, false},
      {90.0, 0, 1, 1, false},  {30.0, 0, 1, 1, false},  {30.0, 20, 1, 1, false}, {135.0, 90, 1, 1, false},
      {200.0, 45, 1, 2, false}, {60.0, 30, 0, 3, false}, {45.0, 0, 0, 0, true},   {135.0, 90, 1, 1, true},
  };
  int n = 0;
  for (const row& r : rows) {
    drawn.clear();
    const std::string name = "U" + std::to_string(++n);
    image_typ* img = b.image(("part" + name).c_str());
    b.image_pin(img, "1", 5000, 3800, r.round ? round : square, r.pin);
    b.component(name.c_str(), img, 0, 0, r.part, r.side, r.mirror);
    draw_power_planes();
    const auto turned = [](double x, double y, double degrees) {
      const double a = degrees * M_PI / 180;
      return std::pair{x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a)};
    };
    // A point of the pad in the image, then on the board.
    const auto placed = [&](double x, double y) {
      auto [ix, iy] = turned(x, y, r.pin);
      ix += 5000, iy += 3800;
      if (r.mirror & 1) ix = -ix;
      if (r.mirror & 2) iy = -iy;
      return turned(ix, iy, r.part);
    };
    double xlo = HUGE_VAL, ylo = HUGE_VAL, xhi = -HUGE_VAL, yhi = -HUGE_VAL;
    const auto reach = [&](double x, double y) {
      xlo = std::min(xlo, x), ylo = std::min(ylo, y), xhi = std::max(xhi, x), yhi = std::max(yhi, y);
    };
    if (r.round) {
      const auto [cx, cy] = placed(10, 0);
      reach(cx - 25, cy - 25);
      reach(cx + 25, cy + 25);
    } else {
      for (const auto& [x, y] : {std::pair{-15, -25}, {35, -25}, {35, 25}, {-15, 25}}) {
        const auto [px, py] = placed(x, y);
        reach(px, py);
      }
    }
    std::vector<drawn_shape> antipads;
    for (const drawn_shape& d : drawn)
      if (d.kind == DRAW_ANTIPAD) antipads.push_back(d);
    ASSERT_EQ(antipads.size(), static_cast<size_t>(n)) << r.part;
    const drawn_shape& d = antipads.back();
    const std::string what = name + " turned " + std::to_string(r.part) + ", pin " + std::to_string(r.pin) +
                             ", mirror " + std::to_string(r.mirror) + (r.round ? ", round" : "");
    EXPECT_NEAR(d.xlo, xlo, 0.5 + 1e-6) << what;
    EXPECT_NEAR(d.ylo, ylo, 0.5 + 1e-6) << what;
    EXPECT_NEAR(d.xhi, xhi, 0.5 + 1e-6) << what;
    EXPECT_NEAR(d.yhi, yhi, 0.5 + 1e-6) << what;
  }
}
