// A design boundary changed after the load: whatever outline the design
// file drew, the routing boundary becomes the rectangle on every layer it
// covered, the design's box follows, and undo gives the old outline back.
#include <string>
#include <tuple>
#include <vector>

#include "database/design.h"
#include "database/net.h"
#include "database/term.h"
#include "geometry/area_points.h"
#include "geometry/shape.h"
#include "reader/boundary_change.h"
#include "reader/shape_descriptor.h"
#include "reader_fixture.h"
#include "undo/undo_commands.h"

namespace {

using BoundaryChange = ReaderTest;

using segment = std::tuple<int, int32_t, int32_t, int32_t, int32_t, int, int, bool>;

// Every boundary outline's shapes: kind, points, layers, zoned.
std::vector<std::vector<segment>> outlines() {
  // The single boundary net goes first and the listed ones follow in their order, so that two
  // snapshots can be compared index by index.
  std::vector<net_typ*> nets{design_boundaries().boundary_net};
  for (net_typ* n : design_boundaries().boundary_nets) nets.push_back(n);
  std::vector<std::vector<segment>> out;
  for (net_typ* n : nets) {
    if (!n) continue;
    for (const term_typ* t = n->first_term; t; t = t->pterm) {
      std::vector<segment> chain;
      for (const shape_typ* s = t->shape; s; s = s->next)
        chain.emplace_back(s->shapeKind(), s->xpt, s->ypt, s->xsize, s->ysize, s->zlo, s->zhi, s->zoned());
      // One chain is stored per term, even an empty one, which keeps the positions steady between
      // snapshots.
      out.push_back(chain);
    }
  }
  return out;
}

// The two signal layers declared here are the layers 1 and 2 that the placement outline further
// down is expected to span.
std::string design_with(const std::string& boundary) {
  return "(pcb test (resolution mil 1) (structure (layer L1 (type signal)) (layer L2 (type signal)) " + boundary +
         "))";
}

TEST_F(BoundaryChange, EveryOutlineBecomesTheRectangleAndUndoGivesItBack) {
  struct row {
    const char* name;
    const char* boundary;
  };
  const row rows[] = {
      {"rectangle on the technology layer", "(boundary (rect pcb 0 0 1000 800))"},
      {"rectangle on the signal layers", "(boundary (rect signal 0 0 1000 800))"},
      {"six-sided outline", "(boundary (path pcb 0 0 0 0 800 600 800 1000 400 1000 0 500 -100 0 0))"},
      {"open triangle", "(boundary (path pcb 0 0 0 1000 0 500 800))"},
      {"circle", "(boundary (circle pcb 1000 500 500))"},
  };
  // The corners are given as low x, low y, high x, high y. No row draws this rectangle, so each
  // one shows a real change.
  const design_box rect{0, 0, 600, 500};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string out;
    // The load reports success as -1, unlike the boundary calls below, which return 0.
    ASSERT_EQ(load(design_with(r.boundary), &out), -1) << out;
    const auto before = outlines();
    const design_box old_box = design_bounds;
    ASSERT_FALSE(before.empty());
    // The address of the first shape is kept, not its contents, to check later that the change
    // reuses that very object.
    const shape_typ* head = design_boundaries().boundary_net->first_term->shape;

    // With the history emptied first, the undo below can reach nothing but this boundary change.
    clear_undo_history();
    begin_undoable_command(nullptr);
    ASSERT_EQ(set_design_boundary(rect), 0);
    finish_undoable_command();

    const auto after = outlines();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      ASSERT_EQ(after[i].size(), 4u);
      // Of the old outline's first piece the layers and the zoned mark carry over to the
      // rectangle; its kind and points do not.
      const auto& [kind, x1, y1, x2, y2, zlo, zhi, zoned] = before[i].front();
      // The rectangle runs up the left side first and then round: (0,0), (0,500), (600,500),
      // (600,0) and back. Each piece starts where the one before it ended, and the last one closes
      // the outline.
      const std::vector<segment> want{
          {PATH, 0, 0, 0, 500, zlo, zhi, zoned},
          {PATH, 0, 500, 600, 500, zlo, zhi, zoned},
          {PATH, 600, 500, 600, 0, zlo, zhi, zoned},
          {PATH, 600, 0, 0, 0, zlo, zhi, zoned},
      };
      EXPECT_EQ(after[i], want) << "outline " << i;
    }
    EXPECT_EQ(design_boundaries().boundary_net->first_term->shape, head) << "the reader's boundary stays valid";
    EXPECT_EQ(design_bounds.xhi, 600);
    EXPECT_EQ(design_bounds.yhi, 500);

    ASSERT_EQ(undo_last_command(), 0);
    // The whole chains are compared, so a circle has to come back as a circle and an open triangle
    // as it was read, not just with the same extent.
    EXPECT_EQ(outlines(), before);
    EXPECT_EQ(design_bounds.xhi, old_box.xhi);
    EXPECT_EQ(design_bounds.yhi, old_box.yhi);
    ASSERT_EQ(redo_last_command(), 0);
    EXPECT_EQ(outlines(), after);
    EXPECT_EQ(design_bounds.xhi, 600);
    // The records belong to this row's design and must not be left for the next row, which loads
    // another.
    clear_undo_history();
  }
}

}  // namespace

namespace {

using DigitisedPlaceBoundary = ReaderTest;

// The outline a user digitises becomes the placement boundary: PATH pieces on
// every layer from the first point on, closed; the outline is used up, and
// one beyond the routing boundary places none.
TEST_F(DigitisedPlaceBoundary, TheDrawnOutlineBecomesTheBoundary) {
  std::string out;
  ASSERT_EQ(load(design_with("(boundary (rect pcb 0 0 1000 800))"), &out), -1) << out;
  net_typ* net = nullptr;
  clear_digitised_area();
  // With no outline drawn the call returns 1 and leaves the net null. That differs from the last
  // case below, where an outline exists but is refused: there the result is 0 with a null net.
  EXPECT_EQ(place_boundary_from_digitised_area(&net), 1);
  EXPECT_EQ(net, nullptr);

  set_polygon_orthogonal(true, 0);
  add_digitised_point(100, 100);
  add_digitised_point(500, 100);
  add_digitised_point(500, 600);
  // The corner takes its x from the first point and its y from the last, (500, 600), so both added
  // sides are orthogonal.
  close_area_polygon();  // adds the corner (100, 600)
  ASSERT_EQ(place_boundary_from_digitised_area(&net), 0);
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(design_boundaries().place_boundary_net, net);
  EXPECT_EQ(digitized_area_points(), nullptr);
  // The zoned mark is filled in as false instead of being read from the shape, so this comparison
  // says nothing about it.
  std::vector<segment> chain;
  for (const shape_typ* s = net->first_term->shape; s; s = s->next)
    chain.emplace_back(s->shapeKind(), s->xpt, s->ypt, s->xsize, s->ysize, s->zlo, s->zhi, false);
  const std::vector<segment> expected{{PATH, 100, 100, 500, 100, 1, 2, false},
                                      {PATH, 500, 100, 500, 600, 1, 2, false},
                                      {PATH, 500, 600, 100, 600, 1, 2, false},
                                      {PATH, 100, 600, 100, 100, 1, 2, false}};
  EXPECT_EQ(chain, expected);

  // An open outline is closed like a read one.
  add_digitised_point(200, 200);
  // Three points make three pieces: the closing one is added by the call and ends at the first
  // point, (200, 200), which is checked on the last shape.
  add_digitised_point(400, 200);
  add_digitised_point(300, 500);
  ASSERT_EQ(place_boundary_from_digitised_area(&net), 0);
  ASSERT_NE(net, nullptr);
  int pieces = 0;
  const shape_typ* last = nullptr;
  for (const shape_typ* s = net->first_term->shape; s; s = s->next) ++pieces, last = s;
  EXPECT_EQ(pieces, 3);
  EXPECT_EQ(std::make_tuple(last->xsize, last->ysize), std::make_tuple(200, 200));

  // An x of -100 lies left of the routing boundary, which starts at 0.
  add_digitised_point(-100, 100);
  add_digitised_point(900, 700);
  close_area_polygon();
  EXPECT_EQ(place_boundary_from_digitised_area(&net), 0);
  // The pointer still held the triangle's net from the call before, so a null here shows that the
  // call itself cleared it.
  EXPECT_EQ(net, nullptr);
  EXPECT_EQ(digitized_area_points(), nullptr);
}

}  // namespace
