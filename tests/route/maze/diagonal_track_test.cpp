// Diagonal pieces of a found path become diagonal line probes: a slant
// between two straight runs is cut to a 45-degree segment that meets both
// tracks; slants that add nothing leave the chain and adjacent slants merge.
#include <gtest/gtest.h>

#include <array>

#include "database/term.h"
#include "geometry/shape.h"
#include "maze_fixture.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"
#include "route/maze/track_assignment.h"
#include "support/design_builder.h"

namespace {
using namespace probe_flags;

class diagonal_track_test : public maze_test {
 protected:
  static std::array<int32_t, 4> box(const probe_typ* p) { return {p->xlo, p->ylo, p->xhi, p->yhi}; }
  static void link(probe_typ* parent, probe_typ* child) {
    child->psource = parent;
    parent->next = child;
    child->next = nullptr;
  }
};

TEST_F(diagonal_track_test, ASlantBetweenTwoRunsBecomesADiagonalSegmentMeetingBothTracks) {
  // An E run on y = 100, a slant rising to the NE, a N run on x = 500.
  probe_typ* east = make_probe(RECT, DIR_E, 0, 50, 450, 150);
  east->setXYpt(0, 100);
  probe_typ* slant = make_probe(SLNT, DIR_N, 100, 0, 600, 200, SPP45Dir);
  probe_typ* north = make_probe(RECT, DIR_N, 500, 201, 500, 900);
  north->setXYpt(500, 201);
  link(east, slant);
  link(slant, north);
  maze.target_probe = north;
  EXPECT_EQ(handle_diagonal_slants(), 1);
  EXPECT_EQ(slant->dir(), DIR_NE);
  EXPECT_EQ(slant->kind(), RECT);
  EXPECT_EQ(box(slant), (std::array<int32_t, 4>{400, 100, 500, 200}));
  EXPECT_EQ(slant->xpt, 400);
  EXPECT_EQ(slant->ypt, 100);
  // The run before it keeps its track at the segment's start.
  EXPECT_EQ(east->ypt, 100);
  EXPECT_EQ(east->ylo, 100);
  EXPECT_EQ(east->yhi, 100);
}

TEST_F(diagonal_track_test, ASlantWhoseChildRunsStraightThroughItsStartLeavesTheChain) {
  probe_typ* below = make_probe(RECT, DIR_N, 0, 0, 100, 99);
  probe_typ* slant = make_probe(SLNT, DIR_N, 0, 100, 300, 200, SPP45Dir);
  probe_typ* above = make_probe(RECT, DIR_N, 50, 201, 50, 900);
  above->setXYpt(50, 201);
  link(below, slant);
  link(slant, above);
  maze.target_probe = above;
  EXPECT_EQ(handle_diagonal_slants(), 0);
  EXPECT_EQ(above->psource, below);
  EXPECT_EQ(below->next, above);
}

TEST_F(diagonal_track_test, ASlantLeavingAPadRunsFromThePadSideToItsFarCorner) {
  // A slant launched from a pad's 45-degree edge, already put on its line
  // (the bounding square (100,100)-(300,300)), with the pad as its parent.
  // Whichever way it goes and leans, the segment spans the whole square and
  // starts on the side it left the pad from, so the wire reaches the pad.
  struct slant_case {
    int dir;
    uint32_t lean;
    int diagonal;
    int32_t start_x, start_y;
  };
  const slant_case cases[] = {
      {DIR_N, SPP45Dir, DIR_NE, 100, 100}, {DIR_N, SPN45Dir, DIR_NW, 300, 100},
      {DIR_S, SPP45Dir, DIR_SW, 300, 300}, {DIR_S, SPN45Dir, DIR_SE, 100, 300},
      {DIR_E, SPP45Dir, DIR_NE, 100, 100}, {DIR_E, SPN45Dir, DIR_SE, 100, 300},
      {DIR_W, SPP45Dir, DIR_SW, 300, 300}, {DIR_W, SPN45Dir, DIR_NW, 300, 100},
  };
  shape_typ pad;
  pad.setShapeKind(TRAPEZOID);
  for (const slant_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dir " << c.dir << " lean " << c.lean);
    probe_typ* slant = make_probe(SLNT, c.dir, 100, 100, 300, 300, c.lean);
    slant->psource = &pad;
    slant->next = nullptr;
    maze.target_probe = slant;
    handle_diagonal_slants();
    EXPECT_EQ(slant->dir(), c.diagonal);
    EXPECT_EQ(box(slant), (std::array<int32_t, 4>{100, 100, 300, 300}));
    EXPECT_EQ(slant->xpt, c.start_x);
    EXPECT_EQ(slant->ypt, c.start_y);
  }
}

TEST_F(diagonal_track_test, ATrapezoidTurningIntoARunGetsA45DegreeJointUnderItsLead) {
  // A north trapezoid (0,0)-(100,300) whose lead rises from (0,200) to
  // (100,300), tracked on x = 50, then a run east on y = 260.
  probe_typ* start = make_probe(RECT, DIR_N, 50, -100, 50, -1);
  probe_typ* tz = make_probe(TZOID, DIR_N, 0, 0, 100, 300, TPLeadP45);
  probe_typ* east = make_probe(RECT, DIR_E, 101, 260, 400, 260);
  start->psource = nullptr;
  tz->psource = start;
  east->psource = tz;
  rtrtk_save_chain(east);
  start->next = tz, tz->next = east, east->next = nullptr;
  tz->setXYpt(50, 0);
  east->setXYpt(101, 260);
  maze.target_probe = east;
  EXPECT_EQ(handle_diagonal_slants(), 1);
  probe_typ* joint = as_probe(east->psource);
  ASSERT_NE(joint, tz);
  EXPECT_EQ(joint->psource, tz);
  EXPECT_EQ(joint->dir(), DIR_NE);
  EXPECT_EQ(box(joint), (std::array<int32_t, 4>{50, 210, 100, 260}));
  EXPECT_EQ(joint->xpt, 50);
  EXPECT_EQ(joint->ypt, 210);
}

TEST_F(diagonal_track_test, ATrapezoidTargetBesideTheHeadIsReachedByA45DegreeJoint) {
  design_builder builder(kMazeLayers);
  net_typ* net = builder.net("N1");
  term_typ* t = design_builder::point(net, SMD, 80, 130);
  shape_typ pad;
  pad.setShapeKind(TRAPEZOID);
  pad.setTerm(t);
  probe_typ* head = make_probe(RECT, DIR_N, 50, 0, 50, 100);
  head->setXYpt(50, 100);
  head->psource = nullptr;
  maze.target_probe = head;
  probe_typ* h = head;
  rtrtk_term_trapezoid_joint(&pad, &h);
  ASSERT_NE(h, head);
  EXPECT_EQ(h->psource, head);
  EXPECT_EQ(h->dir(), DIR_NE);
  EXPECT_EQ(box(h), (std::array<int32_t, 4>{50, 100, 80, 130}));
  EXPECT_EQ(maze.target_probe, h);
  EXPECT_EQ(maze.target_x, 80);
  // A terminal within the head's cross range needs no joint.
  probe_typ* wide = make_probe(RECT, DIR_N, 0, 0, 100, 100);
  probe_typ* w = wide;
  rtrtk_term_trapezoid_joint(&pad, &w);
  EXPECT_EQ(w, wide);
  EXPECT_EQ(wide->dir(), DIR_N);
}

TEST_F(diagonal_track_test, AdjacentSlantsOfOneOrientationMerge) {
  probe_typ* q = make_probe(SLNT, DIR_N, 0, 0, 300, 100, SPP45Dir);
  probe_typ* p = make_probe(SLNT, DIR_N, 100, 101, 400, 200, SPP45Dir);
  q->psource = nullptr;
  p->psource = q;
  rtrtk_merge_adj_slant(p);
  EXPECT_EQ(p->psource, nullptr);
  // Extended back to q's start, sliding along the 45-degree sides.
  EXPECT_EQ(box(p), (std::array<int32_t, 4>{-1, 0, 400, 200}));
  // Slants of the two orientations stay apart.
  probe_typ* r = make_probe(SLNT, DIR_N, 0, 0, 300, 100, SPN45Dir);
  probe_typ* s = make_probe(SLNT, DIR_N, 100, 101, 400, 200, SPP45Dir);
  r->psource = nullptr;
  s->psource = r;
  rtrtk_merge_adj_slant(s);
  EXPECT_EQ(s->psource, r);
}

}  // namespace
