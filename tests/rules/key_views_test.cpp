// Key views over a small board: the nearest net shape seen across each
// stretch of a wire's side, hidden shapes, shapes beyond the depth, fixed
// pins, reversed paths, sources that give no view, and a pour seen by the
// copper it keeps once poured around the other nets.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "../reader/reader_fixture.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "rules/key_views.h"

namespace {

struct seen {
  int32_t lo, hi;
  const char* net;  // none: nothing seen
  int32_t edge, gap;
  bool operator==(const seen& o) const {
    return lo == o.lo && hi == o.hi && std::string(net ? net : "") == std::string(o.net ? o.net : "") &&
           edge == o.edge && gap == o.gap;
  }
};
std::ostream& operator<<(std::ostream& os, const seen& s) {
  return os << "[" << s.lo << "," << s.hi << "] " << (s.net ? s.net : "-") << " edge " << s.edge << " gap " << s.gap;
}

std::vector<seen> view(shape_typ* source, int direction, int32_t distance) {
  std::vector<seen> out;
  keyview_typ* list = find_visible_net_shapes(source, direction, distance, 1);
  for (const keyview_typ* k = list; k; k = k->next) {
    const net_typ* n = k->shape ? shape_net(k->shape) : nullptr;
    out.push_back({k->lo, k->hi, n ? n->name : nullptr, k->edge, k->gap});
  }
  free_visible_segments(list);
  return out;
}

// Net A's wire runs along y 500 from x 100 to 900 (width 10).  Above it: a
// wire of B at y 600 over x 200..400, one of D at y 650 over x 300..700, one
// of D at y 900 over the whole width, and pin 1 of U1 (net E) at (800, 560).
struct KeyViews : ReaderTest {
  void SetUp() override {
    ReaderTest::SetUp();
    std::string out;
    ASSERT_EQ(load_zoned("(pcb views\n"
                   "  (resolution mil 1)\n"
                   "  (structure (layer L1 (type signal)) (layer L2 (type signal))"
                   " (boundary (rect pcb 0 0 2000 2000)) (rule (width 10) (clearance 5)))\n"
                   "  (placement (component P (place U1 800 560 front 0) (place U2 100 1500 front 0) (place U3 100 1700 front 0)))\n"
                   "  (library (padstack p (shape (circle signal 20)) (attach off))"
                   " (image P (pin p 1 0 0) (pin p 2 1000 0)))\n"
                   "  (network (net A) (net B (pins U2-1 U2-2)) (net D (pins U3-1 U3-2)) (net E (pins U1-1 U1-2)))\n"
                   "  (wiring (wire (path L1 10 100 500 900 500) (net A))"
                   " (wire (path L1 10 200 600 400 600) (net B))"
                   " (wire (path L1 10 300 650 700 650) (net D))"
                   " (wire (path L1 10 50 900 1950 900) (net D)))\n"
                   ")\n",
                   &out),
              -1)
        << out;
    source = find_net("A")->first_wire->shape;
    ASSERT_NE(source, nullptr);
  }
  shape_typ* source = nullptr;
};

TEST_F(KeyViews, EachStretchSeesTheNearestNetShapeWithinTheDepth) {
  const std::vector<seen> up = {
      {95, 194, nullptr, 706, 200}, {195, 405, "B", 595, 89}, {406, 705, "D", 645, 139},
      {706, 789, nullptr, 706, 200}, {790, 810, "E", 550, 44}, {811, 905, nullptr, 706, 200},
  };
  EXPECT_EQ(view(source, KEYVIEW_UP, 200), up);
  // Deep enough to reach the wire at y 900 where nothing nearer stands.
  const std::vector<seen> deep = view(source, KEYVIEW_UP, 500);
  ASSERT_EQ(deep.size(), 6u);
  EXPECT_EQ(deep[0], (seen{95, 194, "D", 895, 389}));
  EXPECT_EQ(deep[3], (seen{706, 789, "D", 895, 389}));
  // Nothing below.
  EXPECT_EQ(view(source, KEYVIEW_DOWN, 100), (std::vector<seen>{{95, 905, nullptr, 394, 100}}));
}

TEST_F(KeyViews, AFixedPinIsNotSeen) {
  term_typ* pin = find_net("E")->first_term;
  for (term_typ* t = pin; t; t = t->pterm)
    if (t->x == 800) pin = t;
  for (shape_typ* s = pin->shape; s; s = s->next) s->setFixed(true);
  const std::vector<seen> up = view(source, KEYVIEW_UP, 200);
  ASSERT_EQ(up.size(), 4u);
  EXPECT_EQ(up[3], (seen{706, 905, nullptr, 706, 200}));
}

TEST_F(KeyViews, APathRunningLeftListsItsStretchesFromItsStart) {
  shape_typ* reversed = new_shape(source);
  reversed->next = nullptr;
  std::swap(reversed->xpt, reversed->xsize);
  const std::vector<seen> up = view(reversed, KEYVIEW_UP, 200);
  ASSERT_EQ(up.size(), 6u);
  EXPECT_EQ(up.front().lo, 811);
  EXPECT_EQ(up.back().hi, 194);
  delete_shape(reversed);
}

TEST_F(KeyViews, SourcesThatGiveNoView) {
  // A rectangle on the board's top edge looking out of the board.
  shape_typ* edge = new_shape(source);
  edge->next = nullptr;
  edge->setShapeKind(RECTANGLE);
  edge->ylo = 1990, edge->yhi = 2000;
  EXPECT_EQ(find_visible_net_shapes(edge, KEYVIEW_UP, 50, 1), nullptr);
  // A diagonal path.
  shape_typ* diagonal = new_shape(source);
  diagonal->next = nullptr;
  diagonal->xpt = 100, diagonal->ypt = 100, diagonal->xsize = 300, diagonal->ysize = 300;
  EXPECT_EQ(find_visible_net_shapes(diagonal, KEYVIEW_UP, 50, 1), nullptr);
  // No source, a bad direction.
  {
    output_capture quiet;
    EXPECT_EQ(find_visible_net_shapes(nullptr, KEYVIEW_UP, 50, 1), nullptr);
  }
  EXPECT_EQ(find_visible_net_shapes(source, 5, 50, 1), nullptr);
  delete_shape(edge);
  delete_shape(diagonal);
}

// A pour of G over the whole layer, poured again around the other nets
// with the clearance 5: wire A along y 500 (width 10) and, too near it for
// copper of the pour to fit between, a wire of B at y 518 over x 300..500.
struct KeyViewsOfAPour : ReaderTest {
  void SetUp() override {
    ReaderTest::SetUp();
    std::string out;
    ASSERT_EQ(load_zoned("(pcb pour\n"
                         "  (resolution mil 1)\n"
                         "  (structure (layer L1 (type signal)) (layer L2 (type signal))"
                         " (boundary (rect pcb 0 0 2000 2000))"
                         " (plane G (polygon L1 0 50 50 1950 50 1950 1950 50 1950))"
                         " (rule (width 10) (clearance 5)))\n"
                         "  (placement (component P (place U1 1800 1800 front 0)))\n"
                         "  (library (padstack p (shape (rect L1 -10 -10 10 10)) (attach off))"
                         " (image P (pin p 1 0 0)))\n"
                         "  (network (net A) (net B) (net G (pins U1-1)))\n"
                         "  (wiring (wire (path L1 10 100 500 900 500) (net A))"
                         " (wire (path L1 10 300 518 500 518) (net B)))\n"
                         ")\n",
                         &out),
              -1)
        << out;
    source = find_net("A")->first_wire->shape;
    ASSERT_NE(source, nullptr);
  }
  shape_typ* source = nullptr;
};

TEST_F(KeyViewsOfAPour, APourIsSeenWhereItsCopperLiesNotByItsOutline) {
  // The pour's outline covers the wire; its copper keeps the clearance
  // from it, and beside B, where no copper of it is left, B is seen.
  const std::vector<seen> up = {{95, 294, "G", 510, 4}, {295, 505, "B", 513, 7}, {506, 905, "G", 510, 4}};
  EXPECT_EQ(view(source, KEYVIEW_UP, 100), up);
  EXPECT_EQ(view(source, KEYVIEW_DOWN, 100), (std::vector<seen>{{95, 905, "G", 490, 4}}));
  // Copper of the pour within a scope is the same as without one.
  keyview_pour_scope scope;
  EXPECT_EQ(view(source, KEYVIEW_UP, 100), up);
  EXPECT_EQ(view(source, KEYVIEW_UP, 100), up);
}

}  // namespace
