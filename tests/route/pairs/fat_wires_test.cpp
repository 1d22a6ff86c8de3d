// Fat shapes laid over members' wiring that runs side by side: across the
// travel as wide as the members together, along it their common stretch,
// and nothing where they do not run parallel long enough.
#include <gtest/gtest.h>

#include <vector>

#include "database/shapes/shape_chains.h"
#include "geometry/shape.h"
#include "route/pairs/fat_wires.h"

namespace {

struct pt {
  int32_t x, y;
};

// A member's centre line as path shapes of width 8 on layer 1.
struct member_line {
  std::vector<shape_typ*> shapes;
  explicit member_line(const std::vector<pt>& corners) {
    for (size_t i = 0; i + 1 < corners.size(); ++i) {
      shape_typ* s = create_path_shape(nullptr, OBJ_WIRE, corners[i].x, corners[i].y, corners[i + 1].x,
                                       corners[i + 1].y, 8, 0, 1);
      s->next = nullptr;
      shapes.push_back(s);
    }
  }
  ~member_line() {
    for (shape_typ* s : shapes) delete_shape_chain(s, false);
  }
  member_line(const member_line&) = delete;
  member_line& operator=(const member_line&) = delete;
  dp_member_run run() const {
    dp_member_run r;
    r.shapes = shapes;
    r.reversed.assign(shapes.size(), false);
    return r;
  }
};

struct fat_segment {
  int32_t x1, y1, x2, y2, width;
};

struct fat_case {
  const char* name;
  std::vector<pt> a, b;
  std::vector<fat_segment> fat;
  size_t covered;
};

TEST(FatWires, FatShapesCoverTheStretchesWhereTheMembersRunParallel) {
  const std::vector<fat_case> cases = {
      // 32 apart, width 8: the fat shape is 40 wide on the middle line, its
      // copper ending where the members' ends do.
      {"straight east", {{0, 32}, {1000, 32}}, {{0, 0}, {1000, 0}}, {{16, 16, 984, 16, 40}}, 2},
      // A left turn: the inner member turns first, so it lags and moves on;
      // the two fat shapes meet at the corner of their centre lines.
      {"left turn",
       {{0, 32}, {984, 32}, {984, 1000}},
       {{0, 0}, {1016, 0}, {1016, 1000}},
       {{16, 16, 1000, 16, 40}, {1000, 16, 1000, 984, 40}},
       4},
      // One member jogs toward the other: the jog is skipped (too short to
      // lead), and the members run parallel again beyond it, narrower.
      {"a jog in one member",
       {{0, 32}, {2000, 32}},
       {{0, 0}, {800, 0}, {800, 8}, {2000, 8}},
       {{16, 16, 784, 16, 40}, {812, 20, 1988, 20, 32}},
       3},
      // Overlapping along by less than twice the fat width: no fat shape.
      {"overlap too short", {{0, 32}, {1000, 32}}, {{950, 0}, {2000, 0}}, {}, 0},
      {"a diagonal stretch", {{0, 32}, {1000, 1032}}, {{22, 0}, {1022, 1000}}, {}, 0},
      // Side by side but heading apart: nothing parallel.
      {"at right angles", {{0, 32}, {1000, 32}}, {{0, 0}, {0, -1000}}, {}, 0},
  };
  for (const fat_case& c : cases) {
    member_line a(c.a), b(c.b);
    std::vector<shape_typ*> covered;
    shape_typ* chain = dp_fat_shapes_over(nullptr, {a.run(), b.run()}, 80, &covered);
    size_t k = 0;
    for (const shape_typ* s = chain; s; s = s->next, ++k) {
      ASSERT_LT(k, c.fat.size()) << c.name << ": more fat shapes than expected";
      const fat_segment& f = c.fat[k];
      EXPECT_EQ(s->xpt, f.x1) << c.name << " shape " << k;
      EXPECT_EQ(s->ypt, f.y1) << c.name << " shape " << k;
      EXPECT_EQ(s->xsize, f.x2) << c.name << " shape " << k;
      EXPECT_EQ(s->ysize, f.y2) << c.name << " shape " << k;
      EXPECT_EQ(s->diameter, f.width) << c.name << " shape " << k;
      EXPECT_TRUE(s->stateBit(shape_state::kPairMark)) << c.name << ": fat shapes carry the pair mark";
    }
    EXPECT_EQ(k, c.fat.size()) << c.name;
    EXPECT_EQ(covered.size(), c.covered) << c.name;
    if (chain) delete_shape_chain(chain, false);
  }
}

// Walked from the other end, a member's shapes run against their points:
// the fat shape takes the direction of travel.
TEST(FatWires, AMemberWalkedFromItsOtherEndTravelsTheOtherWay) {
  member_line a({{1000, 32}, {0, 32}});
  member_line b({{0, 0}, {1000, 0}});
  std::vector<shape_typ*> covered;
  shape_typ* chain = dp_fat_shapes_over(nullptr, {a.run(), b.run()}, 80, &covered);
  EXPECT_EQ(chain, nullptr) << "one member travelling west, the other east";
  dp_member_run rb = b.run();
  rb.reversed = {true};
  chain = dp_fat_shapes_over(nullptr, {a.run(), rb}, 80, &covered);
  ASSERT_NE(chain, nullptr);
  EXPECT_EQ(chain->dir(), DIR_W);
  EXPECT_EQ(chain->xpt, 984);
  EXPECT_EQ(chain->xsize, 16);
  delete_shape_chain(chain, false);
}

// The search for a parallel shape passes over at most four others.
TEST(FatWires, AParallelShapeIsSoughtPastAtMostFourOthers) {
  member_line ref({{0, 100}, {1000, 100}});
  for (int skipped : {3, 4}) {
    std::vector<pt> corners = {{0, 0}};
    for (int i = 0; i < skipped; ++i) corners.push_back({0, i % 2 ? 0 : 10});
    corners.push_back({1000, corners.back().y});
    member_line m(corners);
    dp_member_run r = m.run();
    const bool found = dp_find_parallel_shape(ref.run(), &r, 80);
    EXPECT_EQ(found, skipped < 4) << skipped << " shapes before the parallel one";
    if (found) EXPECT_EQ(r.at, static_cast<size_t>(skipped));
  }
  // A reference shorter than the length finds nothing.
  member_line shorter({{0, 100}, {70, 100}});
  member_line m({{0, 0}, {1000, 0}});
  dp_member_run r = m.run();
  EXPECT_FALSE(dp_find_parallel_shape(shorter.run(), &r, 80));
}

}  // namespace

#include "database/wire.h"
#include "route/pairs/column_pair_board.h"
#include "database/net.h"
#include "database/term_create.h"
#include "database/zones/zone.h"

namespace {

class fat_wiring_test : public column_pair_fixture {
 protected:
  // Member wiring from a J1 pin straight east to U2 along its pin's line.
  wire_typ* lay(term_typ* pin, const char* to_net, int layer) {
    term_typ* far = column_pair_pin(to_net, 2);
    wire_typ* w = add_wire(pin, far, 80, layer, pin->net(), nullptr, nullptr, true);
    w->shape = create_path_shape(w, OBJ_WIRE, pin->x, pin->y, far->x, pin->y, 80, 0, layer);
    w->shape->next = nullptr;
    zone_add_shape(w->shape);
    laid.push_back(w);
    return w;
  }
  void take_back_laid() {
    for (wire_typ* w : laid) {
      delete_shape_chain(w->shape, true);
      w->shape = nullptr;
      delete_wire(w, true);
    }
    laid.clear();
  }
  void TearDown() override {
    take_back_laid();
    column_pair_fixture::TearDown();
  }
  std::vector<wire_typ*> laid;
};

TEST_F(fat_wiring_test, ThePairsWiringAtAFatEndIsCoveredByFatWiringWhileTheSearchLasts) {
  struct row {
    const char* what;
    int p_layer, n_layer;  // 0: no wiring
    int fat_wires;
  } rows[] = {
      {"both members east on TOP", 1, 1, 1},
      {"the members on different layers", 1, 2, 0},
      {"only one member wired", 1, 0, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    wire_typ* p = r.p_layer ? lay(p1, "P1", r.p_layer) : nullptr;
    wire_typ* n = r.n_layer ? lay(n1, "N1", r.n_layer) : nullptr;
    dp_neighbour_fat_wiring made;
    EXPECT_EQ(dp_make_fat_wires(&placeholder, {p1, n1}, {p1->net(), n1->net()}, &made), r.fat_wires);
    ASSERT_EQ(made.wires.size(), static_cast<size_t>(r.fat_wires));
    if (r.fat_wires) {
      const wire_typ* fat = made.wires[0];
      EXPECT_EQ(fat->net(), &placeholder);
      ASSERT_TRUE(fat->shape && !fat->shape->next);
      const shape_typ* s = fat->shape;
      EXPECT_TRUE(s->zoned());
      // Across: the two pads' lines 480 apart plus a member width; along:
      // the members' copper less half the fat width at either end.
      EXPECT_EQ(s->diameter, 560);
      EXPECT_EQ(s->ypt, 10000);
      EXPECT_EQ(s->xpt, 3240);
      EXPECT_EQ(s->xsize, 26760);
      EXPECT_FALSE(p->shape->zoned()) << "the covered member shapes are out of the search";
      EXPECT_FALSE(n->shape->zoned());
    } else {
      if (p) EXPECT_TRUE(p->shape->zoned());
      if (n) EXPECT_TRUE(n->shape->zoned());
    }
    dp_remove_fat_wires(&made);
    EXPECT_TRUE(made.covered.empty());
    for (wire_typ* w = placeholder.first_wire; w; w = w->next_in_net)
      EXPECT_EQ(w->state(), WIRE_DELETED) << "a fat wire is left on the placeholder net";
    if (p) EXPECT_TRUE(p->shape->zoned()) << "the member shapes are back in the search";
    if (n) EXPECT_TRUE(n->shape->zoned());
    take_back_laid();
  }
}

// The search that tees into the fat wiring splits a fat wire at a junction
// of the placeholder net: the half and the junction were never on the
// made lists, yet they go with the rest of the placeholder's wiring.
TEST_F(fat_wiring_test, FatWiringSplitByATeeGoesWholeWithThePlaceholdersWiring) {
  wire_typ* p = lay(p1, "P1", 1);
  wire_typ* n = lay(n1, "N1", 1);
  dp_neighbour_fat_wiring made;
  ASSERT_EQ(dp_make_fat_wires(&placeholder, {p1, n1}, {p1->net(), n1->net()}, &made), 1);
  wire_typ* fat = made.wires[0];
  shape_typ* s = fat->shape;
  const int32_t mid = (s->xpt + s->xsize) / 2;
  term_typ* tee = new_terminal_template(XYZ, mid, s->ypt, 1, 1, 0.0);
  ASSERT_NE(tee, nullptr);
  placeholder.addTerm(tee);
  term_typ* far = fat->to;
  wire_typ* half = add_wire(tee, far, s->diameter, 1, &placeholder, nullptr, nullptr, true);
  half->shape = create_path_shape(half, OBJ_WIRE, mid, s->ypt, s->xsize, s->ysize, s->diameter, 0, 1);
  half->shape->next = nullptr;
  zone_add_shape(half->shape);
  unzone_shape(s);
  s->setXYsize(mid, s->ypt);
  s->updateBox();
  zone_add_shape(s);
  fat->setTerms(fat->from, tee, true);

  dp_remove_placeholder_wiring(&placeholder, {}, {&made});
  EXPECT_TRUE(made.wires.empty() && made.ends.empty() && made.covered.empty());
  for (wire_typ* w = placeholder.first_wire; w; w = w->next_in_net)
    EXPECT_EQ(w->state(), WIRE_DELETED) << "a piece of the fat wiring is left on the placeholder net";
  EXPECT_EQ(placeholder.first_term, nullptr) << "an end or the junction is left on the placeholder net";
  EXPECT_TRUE(p->shape->zoned()) << "the member shapes are back in the search";
  EXPECT_TRUE(n->shape->zoned());
}

}  // namespace
