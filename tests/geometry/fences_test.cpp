// Fences: areas from overlapping rectangles, the outline edges of their
// union, the area tests routers ask, probe clipping and the commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "database/net.h"
#include "database/units.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/area_points.h"
#include "database/figures/fences.h"
#include "geometry/shape.h"
#include "support/command_line.h"
#include "support/design_builder.h"

namespace {

struct Fences : ::testing::Test {
  design_builder db{2};
  void TearDown() override {
    // Fences and the soft_fence control are global, so one left behind would change the area
    // answers in the next test.
    ok_to_delete_fences(false);
    set_ctrl_value("soft_fence", 0);
  }
  // The edges as "dir xlo ylo xhi yhi", sorted.
  static std::vector<std::string> edges() {
    std::vector<std::string> out;
    for (const shape_typ* e = fence_edges(); e; e = e->next)
      out.push_back(std::to_string(e->dir()) + " " + std::to_string(e->xlo) + " " + std::to_string(e->ylo) + " " +
                    std::to_string(e->xhi) + " " + std::to_string(e->yhi));
    // Sorting makes the comparison independent of the list order. It sorts text, not numbers, so
    // "100" comes before "50" and expected lists have to be written that way. Equal edges are kept
    // as separate entries.
    std::sort(out.begin(), out.end());
    return out;
  }
  static std::string box_text(const shape_typ& s) {
    return std::to_string(s.xlo) + " " + std::to_string(s.ylo) + " " + std::to_string(s.xhi) + " " +
           std::to_string(s.yhi);
  }
  // Returns what the command printed; result receives its status, which these tests expect to be 0
  // on success and 1 on an error.
  static std::string run(const char* line, int* result = nullptr) { return run_command_line(line, result); }
};

// Directions: 1 N, 2 S, 3 E, 4 W.
TEST_F(Fences, OverlappingRectanglesFormOneAreaBoundedByTheOutlineOfTheirUnion) {
  // Three kinds of answer: 0 when there are no fences, -1 when there are some but the point lies
  // in none, and a positive number for the area that holds it.
  EXPECT_EQ(fence_area_at(5, 5), 0) << "no fence at all";
  build_fence_net(0, 0, 100, 100, false);
  build_fence_net(200, 50, 50, 150, false);  // corners in any order
  // The first point lies in the first rectangle alone and the second in the other alone, so an
  // equal number shows that the overlap joined them.
  EXPECT_EQ(fence_area_at(10, 10), fence_area_at(190, 140));
  EXPECT_GT(fence_area_at(10, 10), 0);
  EXPECT_EQ(fence_area_at(10, 140), -1);
  // Sides are cut where the other rectangle covers them: the top of the first, y 100 from x 0 to
  // 100, keeps 0 to 50, because 50 to 100 lies inside the second.
  EXPECT_EQ(edges(), (std::vector<std::string>{"1 0 100 50 100", "1 50 150 200 150", "2 0 0 100 0",
                                               "2 100 50 200 50", "3 100 0 100 50", "3 200 50 200 150",
                                               "4 0 0 0 100", "4 50 100 50 150"}));
  for (const shape_typ* e = fence_edges(); e; e = e->next) {
    EXPECT_TRUE(e->zoned());
    EXPECT_EQ(e->objKind(), OBJ_TERM_OWNED);
  }
  // A third rectangle away from them is an area of its own.
  build_fence_net(500, 500, 600, 600, false);
  EXPECT_NE(fence_area_at(550, 550), fence_area_at(10, 10));
}

TEST_F(Fences, AnEdgeCrossingARectangleIsSplitAroundIt) {
  build_fence_net(0, 40, 300, 60, false);
  build_fence_net(100, 0, 200, 100, false);
  // The top of the flat bar, y 60 from x 0 to 300, is covered between 100 and 200 and leaves two
  // pieces. The same happens to its bottom and to both sides of the upright bar, so eight sides
  // become twelve edges.
  EXPECT_EQ(edges(), (std::vector<std::string>{"1 0 60 100 60", "1 100 100 200 100", "1 200 60 300 60",
                                               "2 0 40 100 40", "2 100 0 200 0", "2 200 40 300 40",
                                               "3 200 0 200 40", "3 200 60 200 100", "3 300 40 300 60",
                                               "4 0 40 0 60", "4 100 0 100 40", "4 100 60 100 100"}));
}

TEST_F(Fences, ARectangleInsideAFenceChangesNothing) {
  build_fence_net(0, 0, 100, 100, false);
  const shape_typ* head = fence_list_head();
  const shape_typ* first_edge = fence_edges();
  const std::vector<std::string> before = edges();
  // This rectangle touches the right side of the fence at x 100 and still counts as inside.
  build_fence_net(10, 10, 100, 90, false);
  // The pointers are compared, not just the contents, so a rebuild that gave equal edges would
  // fail as well.
  EXPECT_EQ(fence_list_head(), head);
  EXPECT_EQ(fence_edges(), first_edge);
  EXPECT_EQ(edges(), before);
}

TEST_F(Fences, EdgesOfRectanglesSharingASideAreBothKeptThere) {
  build_fence_net(0, 0, 100, 100, false);
  build_fence_net(0, 0, 100, 200, false);
  const std::vector<std::string> e = edges();
  // Both bottom sides run along y 0 from x 0 to 100. Sides that coincide do not cover each other,
  // so the edge appears twice. The smaller rectangle comes first here; in the opposite order it
  // would fall under the case of a rectangle inside a fence.
  EXPECT_EQ(std::count(e.begin(), e.end(), "2 0 0 100 0"), 2);
}

TEST_F(Fences, WiresStayInOneAreaUnlessFencesAreSoft) {
  build_fence_net(0, 0, 100, 100, false);
  build_fence_net(50, 50, 300, 150, false);
  net_typ* n = db.net("N");
  term_typ* a = design_builder::point(n, PIN, 10, 10);
  term_typ* b = design_builder::point(n, PIN, 250, 100);
  term_typ* outside = design_builder::point(n, PIN, 500, 500);
  wire_typ* inside = db.wire(n, a, b, 1, 2, {{10, 10}, {10, 100}, {250, 100}});
  // Both ends lie in the area, but the path climbs to y 200, above either rectangle. The ends
  // alone therefore do not decide the answer.
  wire_typ* leaving = db.wire(n, a, b, 1, 2, {{10, 10}, {10, 200}, {250, 200}, {250, 100}});
  wire_typ* across = db.connection(n, a, outside);
  EXPECT_TRUE(wire_in_one_fence_area(inside));
  EXPECT_FALSE(wire_in_one_fence_area(leaving));
  EXPECT_FALSE(wire_in_one_fence_area(across));
  // Asked while the fences are still hard: a wire that leaves its area counts as unmovable then.
  EXPECT_TRUE(leaving->isUnmovable(false));
  set_ctrl_value("soft_fence", 1);
  EXPECT_TRUE(wire_in_one_fence_area(leaving));
  EXPECT_TRUE(wire_in_one_fence_area(across));
  // A soft fence is opened for a connection that leaves its area.
  open_fences_of_connection(across, 1);
  // The open state is a bit on the fence's owner, not on the wire. It lasts until the next call,
  // which clears it again for a connection that stays inside.
  EXPECT_TRUE(fence_owner_at(10, 10)->contact & kFenceOpen);
  open_fences_of_connection(inside, 1);
  EXPECT_FALSE(fence_owner_at(10, 10)->contact & kFenceOpen);
}

TEST_F(Fences, ProbesAreCutToTheFenceTheirBaseLiesIn) {
  shape_typ probe;
  probe.setDir(DIR_N);
  probe.set(10, 10, 20, 20);
  EXPECT_TRUE(clip_probe_to_fence(&probe)) << "no fence";
  build_fence_net(0, 0, 100, 100, false);
  // The probe points north, so its base is the low y side at 40. The part west of x 0 and the tip
  // above y 100 are cut off.
  probe.set(-50, 40, 50, 500);
  ASSERT_TRUE(clip_probe_to_fence(&probe));
  EXPECT_EQ(box_text(probe), "0 40 50 100");
  probe.setDir(DIR_W);
  // Pointing west, the base is the high x side at 50, inside the fence, and the tip at -300 is
  // drawn back to 0.
  probe.set(-300, 10, 50, 20);
  ASSERT_TRUE(clip_probe_to_fence(&probe));
  EXPECT_EQ(box_text(probe), "0 10 50 20");
  // A base outside every fence is refused unless fences are soft.
  probe.setDir(DIR_E);
  probe.set(400, 10, 500, 20);
  EXPECT_FALSE(clip_probe_to_fence(&probe));
  set_ctrl_value("soft_fence", 1);
  EXPECT_TRUE(clip_probe_to_fence(&probe));
}

TEST_F(Fences, AnOutlineBecomesRectangularFencesOfOneArea) {
  // An L: (0,0) (200,0) (200,100) (100,100) (100,200) (0,200).
  const int32_t xs[6] = {0, 200, 200, 100, 100, 0}, ys[6] = {0, 0, 100, 100, 200, 200};
  point_typ* ring = nullptr;
  // Points are pushed onto the head of the chain, so the loop runs backwards to leave them in the
  // order of the arrays.
  for (int i = 5; i >= 0; --i) {
    point_typ* p = new_point();
    p->x = xs[i], p->y = ys[i];
    p->next = ring;
    ring = p;
  }
  EXPECT_TRUE(build_fences_from_points(ring));
  // Building the fences does not take over the chain; the caller still has to free it.
  free_point_chain(ring);
  const int area = fence_area_at(10, 10);
  EXPECT_GT(area, 0);
  EXPECT_EQ(fence_area_at(150, 50), area);
  EXPECT_EQ(fence_area_at(50, 150), area);
  // The notch of the L: within the bounding box of the outline but outside the fences.
  EXPECT_EQ(fence_area_at(150, 150), -1);
}

TEST_F(Fences, FenceAndDeleteFenceCommands) {
  // Units are global and the fixture does not restore them, so the test resets them here and again
  // at its end.
  reset_units();
  set_master_unit("MIL", 10);
  set_unit("MIL");
  int result = 0;
  EXPECT_NE(run("fence digitized", &result).find("There is no current polygon."), std::string::npos);
  EXPECT_EQ(result, 1);
  run("fence 0 0 100 100", &result);
  EXPECT_EQ(result, 0);
  // With 10 database units to the mil, the typed 100 becomes 1000. The corner itself still belongs
  // to the fence, while x 1001 is already outside.
  EXPECT_EQ(fence_area_at(1000, 1000), 1) << "the corners in the user unit";
  EXPECT_EQ(fence_area_at(1001, 0), -1);
  EXPECT_NE(run("fence 0 0 100", &result).find("while parsing fence"), std::string::npos);
  EXPECT_EQ(result, 1);
  run("delete fence", &result);
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(fences_exist());
  EXPECT_EQ(fence_edges(), nullptr);
  // With the last fence gone the answer is 0 again, not the -1 for a point outside existing
  // fences.
  EXPECT_EQ(fence_area_at(5, 5), 0);
  EXPECT_NE(run("delete bogus", &result).find("Unrecognized delete option bogus"), std::string::npos);
  EXPECT_EQ(result, 1);
  reset_units();
}

}  // namespace
