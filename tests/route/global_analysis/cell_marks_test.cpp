// Marks on the global cells: pin-edge boxes counted per slot, the corridor
// of a global path shape, the cells under an aggressor's global wires and
// the warning for components off the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "analysis_board.h"
#include "database/component.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "route/global/cell_marks.h"
#include "route/global/edge_pins.h"
#include "runtime/links.h"
#include "support/design_text.h"

namespace {

std::vector<pin_edge_typ>& pad_edges() {
  static std::vector<pin_edge_typ> v;
  return v;
}
const term_typ* marked_pin = nullptr;

pin_edge_typ edge(int side, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  pin_edge_typ e;
  e.side = side, e.layer = 1, e.xlo = xlo, e.ylo = ylo, e.xhi = xhi, e.yhi = yhi;
  return e;
}

class marks_board : public analysis_board {
 protected:
  void TearDown() override {
    free_edge_boxes();
    pin_edge_source = pin_edge_source_table{};
    pad_edges().clear();
    analysis_board::TearDown();
  }
  void give_pad_a(std::vector<pin_edge_typ> list) {
    pad_edges() = std::move(list);
    for (size_t i = 0; i + 1 < pad_edges().size(); ++i) pad_edges()[i].next = &pad_edges()[i + 1];
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (c->name() && std::string(c->name()) == "A") marked_pin = c->pins;
    ASSERT_NE(marked_pin, nullptr);
    pin_edge_source.optimised = [](const term_typ* t) { return t == marked_pin; };
    pin_edge_source.edges_of = [](const term_typ* t) -> const pin_edge_typ* {
      return t == marked_pin && !pad_edges().empty() ? &pad_edges().front() : nullptr;
    };
  }
};

int box_count() {
  int n = 0;
  for (const bounding_edge_box_typ* b = edge_boxes(); b; b = b->next) ++n;
  return n;
}

TEST_F(marks_board, TouchingEdgesOfOneSideClassMergeIntoOneBox) {
  give_pad_a({edge(1, 100, 100, 300, 100), edge(2, 300, 100, 500, 100), edge(3, 200, 50, 200, 150)});
  bounding_edge_box_typ* list = nullptr;
  merge_pin_edge_boxes(&list, marked_pin);
  int n = 0;
  for (const bounding_edge_box_typ* b = list; b; b = b->next) {
    ++n;
    if (b->orientation == 1) {
      EXPECT_EQ(b->xlo, 100);
      EXPECT_EQ(b->xhi, 500);
      EXPECT_EQ(b->edges.size(), 2u);
    }
  }
  // North and south merge; the east edge overlaps them but keeps its box.
  EXPECT_EQ(n, 2);
  while (list) {
    bounding_edge_box_typ* next = list->next;
    delete list;
    list = next;
  }
}

TEST_F(marks_board, SlotMarksCountCoveringBoxesUpToTwo) {
  // Three boxes over cell (2, 2) and three over the corner slot (6, 6),
  // which has no cell; one box over cell (4, 2).
  ASSERT_NE(gtile_grid.at(2, 2, 1), nullptr);
  ASSERT_EQ(gtile_grid.at(6, 6, 1), nullptr);
  // Edges beyond the board's corner count in its last slot.
  give_pad_a({edge(1, 2100, 2100, 2200, 2100), edge(1, 2500, 2100, 2600, 2100), edge(3, 2300, 2050, 2300, 2150),
              edge(1, 10000, 10000, 10000, 10000), edge(3, 10000, 10000, 10000, 10000),
              edge(1, 10050, 10050, 10100, 10050), edge(1, 6100, 2100, 6200, 2100)});
  mark_edge_box_cells();
  EXPECT_EQ(box_count(), 7);
  EXPECT_EQ(edge_box_mark(gtile_grid.cellIndex(2, 2, 1)), 2);
  EXPECT_EQ(edge_box_mark(gtile_grid.cellIndex(6, 6, 1)), 4);
  EXPECT_EQ(edge_box_mark(gtile_grid.cellIndex(4, 2, 1)), 1);
  EXPECT_EQ(edge_box_mark(gtile_grid.cellIndex(5, 5, 1)), 0);
  EXPECT_EQ(edge_box_mark(gtile_grid.cellIndex(2, 2, 2)), 0);  // the edges lie on TOP
  free_edge_boxes();
  EXPECT_EQ(edge_boxes(), nullptr);
}

uint8_t mark(int c, int r, int z) { return gtile_grid.at(c, r, z) ? gtile_grid.at(c, r, z)->spare : 0xff; }

TEST_F(marks_board, ACorridorCoversTheCentreLineOrTheShapeLessTheMargin) {
  for (int z = 1; z <= 2; ++z) glayer.info[z].wire_span_tiles = 1;
  // A horizontal shape 10000 wide and 9000 high over rows 1 to 5, on TOP:
  // half its height comes off each end of its run, leaving column 3.
  shape_typ s{};
  s.xlo = 0, s.xhi = 10000, s.ylo = 500, s.yhi = 9500, s.zlo = 1, s.zhi = 1;
  struct c {
    bool start;
    std::vector<int> rows;
  };
  // Without start only the centre row; with it the rows less a margin of
  // one cell at either end.
  const c cases[] = {{false, {3}}, {true, {2, 3, 4}}};
  for (const c& k : cases) {
    SCOPED_TRACE(k.start);
    mark_corridor_shape(&s, k.start, true);
    for (int r = 1; r <= 6; ++r)
      for (int col = 1; col <= 5; ++col) {
        const bool in = col == 3 &&
                        std::find(k.rows.begin(), k.rows.end(), r) != k.rows.end();
        EXPECT_EQ((mark(col, r, 1) & gcell_mark::kCorridor) != 0, in) << col << "," << r;
        EXPECT_EQ(mark(col, r, 2) & gcell_mark::kCorridor, 0);
      }
    mark_corridor_shape(&s, k.start, false);
    for (gtile_typ* t : gtile_grid.cells) EXPECT_TRUE(!t || t->spare == 0);
  }
}

TEST_F(marks_board, CouplingMarksFollowThePlanarStepsOfTheAggressorsWires) {
  gwire_shape_typ east{}, up{}, north{};
  east.begin_cell = gtile_grid.cellIndex(1, 2, 1), east.end_cell = gtile_grid.cellIndex(3, 2, 1), east.dir_word = 3;
  up.begin_cell = east.end_cell, up.end_cell = gtile_grid.cellIndex(3, 2, 2), up.dir_word = 5;
  north.begin_cell = up.end_cell, north.end_cell = gtile_grid.cellIndex(3, 4, 2), north.dir_word = 1;
  east.next = &up, up.next = &north;
  gwire_typ w{};
  w.shapes = &east;
  gnet_typ g{};
  g.gwires = &w;
  mark_coupled_cells(new_link_to(&g), true);
  const int marked[][3] = {{1, 2, 1}, {2, 2, 1}, {3, 2, 1}, {3, 2, 2}, {3, 3, 2}, {3, 4, 2}};
  int count = 0;
  for (gtile_typ* t : gtile_grid.cells) count += t && (t->spare & gcell_mark::kCoupling);
  EXPECT_EQ(count, 6);
  for (const auto& m : marked) EXPECT_TRUE(mark(m[0], m[1], m[2]) & gcell_mark::kCoupling) << m[0] << m[1] << m[2];
  mark_coupled_cells(new_link_to(&g), false);
  for (gtile_typ* t : gtile_grid.cells) EXPECT_TRUE(!t || t->spare == 0);
}

const std::string kOffBoard = two_layer_board_head({.name = "off.dsn", .width = 1000, .height = 1000, .via = "via20",
    .clearance = 10}) +
R"(  )
  (placement
    (component PAD (place IN 500 500 front 0)
      (place O1 2000 100 front 0) (place O2 2000 200 front 0) (place O3 2000 300 front 0)
      (place O4 2000 400 front 0) (place O5 2000 500 front 0) (place O6 2000 600 front 0)
      (place O7 2000 700 front 0) (place O8 2000 800 front 0) (place O9 2000 900 front 0)
      (place O10 2100 100 front 0) (place O11 2100 200 front 0) (place O12 2100 300 front 0))
  )
  (library
    (image PAD (pin sq 1 0 0))
    (padstack sq (shape (rect TOP -20 -20 20 20)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network (net N1 (pins IN-1 O1-1)))
))";

TEST(offboard, AtMostTenComponentsOffTheBoardAreReportedInARun) {
  design_builder fresh{0};
  std::filesystem::remove_all(load_design_text(kOffBoard, "kv_offboard_", "MIL"));
  std::string err;
  {
    output_capture cap;
    check_offboard_components();
    check_offboard_components();
    err = cap.err();
  }
  size_t n = 0;
  for (size_t at = err.find("off the design boundary"); at != std::string::npos;
       at = err.find("off the design boundary", at + 1))
    ++n;
  EXPECT_EQ(n, 10u) << err;
  EXPECT_EQ(err.find("Component IN "), std::string::npos);
  EXPECT_NE(err.find("Component O1 "), std::string::npos);
}

}  // namespace
