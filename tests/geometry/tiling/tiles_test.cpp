// Tiles, links, cuts and merges of a plane, one behaviour at a time.
#include <algorithm>
#include <chrono>

#include "runtime/fasthash.h"
#include "geometry/direction.h"
#include "geometry/shape.h"
#include "geometry/tiling/space_tile.h"
#include "geometry/tiling/space_tile_holder.h"
#include "geometry/tiling/tile_index.h"
#include "geometry/tiling/tile_walks.h"
#include "tiling_fixture.h"

namespace {

const direction& N = direction::N;
const direction& S = direction::S;
const direction& E = direction::E;
const direction& W = direction::W;

// Counts by walking: the successor is looked up from the pair of t and the current neighbour, so
// the links of t must not change during the walk.
int list_length(const SpaceTile* t, const direction& side) {
  int n = 0;
  for (SpaceTile* u = SpaceTile::firstNeighbor(t, side); u; u = SpaceTile::nextNeighbor(t, u, side)) ++n;
  return n;
}

using PlaneTest = TilingTest;

// Bounds are inclusive, so equal corners still hold one grid point. For (5, 7) that point has y -
// x = 2 and x + y = 12, which pins the diagonal sides as well.
TEST_F(PlaneTest, OnePointTileHasEightZeroLengthSides) {
  SpaceTile* t = plane->newBoxTile(5, 7, 5, 7);
  ASSERT_NE(t, nullptr);
  EXPECT_FALSE(t->isEmpty());
  for (int code = 1; code <= 8; ++code) EXPECT_TRUE(t->sideIsPoint(code)) << code;
  EXPECT_TRUE(t->isZoned());
  EXPECT_EQ(plane->tileCount(), 1);
}

TEST_F(PlaneTest, ResetForgetsEverythingAndReusesTheFirstBlock) {
  SpaceTile* first = plane->newBoxTile(0, 0, 10, 10);
  for (int i = 1; i < 50; ++i) plane->newBoxTile(20 * i, 0, 20 * i + 10, 10);
  plane->linkNeighbors(first, plane->newBoxTile(11, 0, 19, 10), E);
  // Read before the reset, because the plane is expected to move on by exactly one generation.
  const int32_t g = plane->generation();
  plane->reset();
  EXPECT_EQ(plane->tileCount(), 0);
  EXPECT_EQ(plane->liveLinks(), 0);
  EXPECT_EQ(plane->generation(), g + 1);
  EXPECT_EQ(plane->usedCount(), 0);
  // Only the address is compared: the pool starts over at its first block, so the old pointer now
  // names a new tile and nothing may be read through it as the old one.
  EXPECT_EQ(plane->newBoxTile(0, 0, 1, 1), first);
  // The index forgot the old tiles too.
  EXPECT_EQ(tiles().size(), 1u);
}

// Resetting a plane of many tiles takes no longer than resetting a plane of
// one: nothing is walked.
TEST_F(PlaneTest, GivingBackAndTakingAgainIsConstantTime) {
  // Only the give and take are timed, not the making of the tiles, and the best of five rounds
  // filters out scheduling noise. Tiles sit on a pitch of 3 in rows of 500, so i = 501 gives the
  // box (3, 3) to (4, 4) and none overlap.
  auto reset_time = [&](int tiles_wanted) {
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
      for (int i = 0; i < tiles_wanted; ++i) plane->newBoxTile(3 * (i % 500), 3 * (i / 500), 3 * (i % 500) + 1, 3 * (i / 500) + 1);
      auto t0 = std::chrono::steady_clock::now();
      give_tile_plane(plane);
      // Stored back in the fixture's member, since TearDown gives back whatever plane is there.
      plane = take_tile_plane();
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      EXPECT_EQ(plane->tileCount(), 0);
    }
    return best;
  };
  const double small = reset_time(1);
  const double large = reset_time(100000);
  // The constant term, half a millisecond, keeps a tiny first measurement from making the limit
  // too tight: 1 microsecond for one tile allows 550 for 100000.
  EXPECT_LT(large, small * 50 + 0.0005) << small << " " << large;
}

TEST_F(PlaneTest, ListsGrowNewestFirstAndCollapseBack) {
  SpaceTile* a = plane->newBoxTile(0, 0, 30, 10);
  SpaceTile* b[3];
  for (int i = 0; i < 3; ++i) {
    b[i] = plane->newBoxTile(10 * i, 11, 10 * i + 9, 20);
    plane->linkNeighbors(a, b[i], N);
  }
  EXPECT_TRUE(a->slotIsList(N.slot()));
  EXPECT_EQ(SpaceTile::firstNeighbor(a, N), b[2]);
  EXPECT_EQ(SpaceTile::nextNeighbor(a, b[2], N), b[1]);
  EXPECT_EQ(SpaceTile::nextNeighbor(a, b[1], N), b[0]);
  // Only the side of a needs links, one per neighbour. Each b[i] has a single neighbour to the
  // south and holds it directly in its slot.
  EXPECT_EQ(plane->liveLinks(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SpaceTile::firstNeighbor(b[i], S), a);
  plane->unlinkNeighbors(a, b[2], N);
  plane->unlinkNeighbors(a, b[0], N);
  // With one neighbour left the list is dissolved and the slot points at the tile itself, so code
  // that reads a slot must ask slotIsList first.
  EXPECT_FALSE(a->slotIsList(N.slot()));
  EXPECT_EQ(a->slots[N.slot()], b[1]);
  EXPECT_EQ(plane->liveLinks(), 0);
  // Unlinking from the side of a clears the opposite slot of the neighbour too.
  EXPECT_EQ(SpaceTile::firstNeighbor(b[0], S), nullptr);
  // Freeing a tile takes it out of its neighbours' slots.
  plane->freeTile(b[1]);
  EXPECT_EQ(a->slots[N.slot()], nullptr);
}

TEST_F(PlaneTest, MoveAndMergeSideLinksHandTheNeighboursOver) {
  SpaceTile* a = plane->newBoxTile(0, 0, 20, 10);
  // Covers the same box as a, so the northern neighbours fit either tile. Link calls work on the
  // slots alone here, and the overlap does not matter.
  SpaceTile* b = plane->newBoxTile(0, 0, 20, 10);
  SpaceTile* n1 = plane->newBoxTile(0, 11, 9, 20);
  SpaceTile* n2 = plane->newBoxTile(10, 11, 20, 20);
  plane->linkNeighbors(a, n1, N);
  plane->linkNeighbors(a, n2, N);
  plane->moveSideLinks(a, b, N);
  EXPECT_EQ(a->slots[N.slot()], nullptr);
  EXPECT_EQ(list_length(b, N), 2);
  // The back links must be rewritten together with the moved list, or n1 and n2 would still point
  // south at a.
  EXPECT_EQ(SpaceTile::firstNeighbor(n1, S), b);
  EXPECT_EQ(SpaceTile::firstNeighbor(n2, S), b);
  plane->mergeSideLinks(b, a, N);
  EXPECT_EQ(list_length(a, N), 2);
  EXPECT_EQ(list_length(b, N), 0);
  EXPECT_TRUE(SpaceTile::hasNeighbor(n1, a, S));
  plane->dropSideLinks(a, N);
  EXPECT_EQ(plane->liveLinks(), 0);
  EXPECT_EQ(n2->slots[S.slot()], nullptr);
}

TEST_F(PlaneTest, UsedCountFollowsCopiesAndFrees) {
  SpaceTile* t = plane->newBoxTile(0, 0, 10, 10);
  t->kind |= space_kind::kOwnNet;
  SpaceTile* c = plane->copyTile(t);
  // The bit was set on t by hand, which the counter does not notice; the 1 comes from the copy,
  // which inherits the kind. Freeing the copy therefore brings the count to 0 although t still
  // carries the bit.
  EXPECT_EQ(plane->usedCount(), 1);
  EXPECT_FALSE(c->isZoned());
  EXPECT_EQ(c->generation, 0);
  plane->freeTile(c);
  EXPECT_EQ(plane->usedCount(), 0);
}

TEST_F(PlaneTest, SpansAndAdjacency) {
  SpaceTile* a = plane->newBoxTile(0, 0, 10, 10);
  // Touching at one end point still faces.
  SpaceTile* b = plane->newBoxTile(11, 10, 20, 20);
  // The y spans 0..10 and 10..20 share only y = 10, and x = 10 and x = 11 are one unit apart,
  // which is enough for an eastern neighbour.
  EXPECT_TRUE(SpaceTile::spansOverlap(a, b, E));
  EXPECT_TRUE(SpaceTile::isAdjacent(a, b, E));
  EXPECT_FALSE(SpaceTile::isAdjacent(a, b, N));
  // Two units above: a grid row lies between.
  SpaceTile* c = plane->newBoxTile(0, 12, 10, 20);
  EXPECT_FALSE(SpaceTile::isAdjacent(a, c, N));
  SpaceTile* d = plane->newBoxTile(0, 11, 10, 20);
  EXPECT_TRUE(SpaceTile::isAdjacent(a, d, N));
  EXPECT_TRUE(SpaceTile::isAdjacent(d, a, S));
  // Across a diagonal one unit is a step; two leave a line of grid points
  // between the tiles, which they do not share.
  plane->setOctagonal(true);
  octagon_bounds_ext lo, hi1, hi2;
  lo.xlo = 0, lo.xhi = 20, lo.ylo = 0, lo.yhi = 20, lo.alo = -10, lo.ahi = 10, lo.blo = 0, lo.bhi = 15;
  hi1.xlo = 12, hi1.xhi = 40, hi1.ylo = 12, hi1.yhi = 40, hi1.alo = -10, hi1.ahi = 10, hi1.blo = 16, hi1.bhi = 40;
  hi2 = hi1;
  // Now t ends at x + y = 15 and this tile starts at 17, so points such as (8, 8) lie in neither.
  hi2.blo = 17;
  SpaceTile* t = plane->allocTile(lo, plane->record(0), false, false, false);
  SpaceTile* u1 = plane->allocTile(hi1, plane->record(0), false, false, false);
  SpaceTile* u2 = plane->allocTile(hi2, plane->record(0), false, false, false);
  EXPECT_TRUE(SpaceTile::isAdjacent(t, u1, direction::NE));
  EXPECT_FALSE(SpaceTile::isAdjacent(t, u2, direction::NE));
}

// -- cuts ---------------------------------------------------------------------------------------

TEST_F(PlaneTest, CutNEdgeLines) {
  // Cut lines for y are given in doubled units: the tile is stored as Y 0..20, and 22 means y =
  // 11.
  SpaceTile* t = plane->newBoxTile(0, 0, 10, 10);
  EXPECT_EQ(plane->cutN(t, 0), 1);  // at ylo: all of the tile lies beyond
  EXPECT_EQ(plane->cutN(t, 22), 0);  // past yhi: nothing to cut
  // A result of 0 does not prove that a cut was made; lastNewTile tells the two cases apart.
  EXPECT_EQ(plane->lastNewTile(), nullptr);
  EXPECT_EQ(plane->tileCount(), 1);
}

TEST_F(PlaneTest, CutNSplitsARectangleAndHandsOverTheLinks) {
  plane->suspendMerging();
  SpaceTile* t = plane->newBoxTile(0, 0, 10, 10);
  SpaceTile* up = plane->newBoxTile(0, 11, 10, 20);
  SpaceTile* left = plane->newBoxTile(-10, 0, -1, 10);
  plane->linkNeighbors(t, up, N);
  plane->linkNeighbors(t, left, W);
  // The index files a tile by its bounds, so a tile is taken out before its bounds change and put
  // back afterwards.
  plane->unzoneTile(t);
  ASSERT_EQ(plane->cutN(t, 8), 0);  // the line y = 4
  SpaceTile* p = plane->lastNewTile();
  ASSERT_NE(p, nullptr);
  // The lower piece keeps y up to 3, stored as 6, and its extension of 2 makes up the distance to
  // the line at 8, where p begins.
  EXPECT_EQ(t->yhi, 6);
  EXPECT_EQ(t->extension(octagon_bounds_ext::YHI), 2);
  EXPECT_EQ(p->ylo, 8);
  EXPECT_EQ(p->extension(octagon_bounds_ext::YLO), 0);
  EXPECT_EQ(p->yhi, 20);
  // The upper neighbour touches only the new piece and is handed over, while the left one runs
  // along both pieces and must end up linked to both.
  EXPECT_EQ(SpaceTile::firstNeighbor(up, S), p);
  EXPECT_FALSE(SpaceTile::hasNeighbor(t, up, N));
  EXPECT_TRUE(SpaceTile::hasNeighbor(t, p, N));
  EXPECT_TRUE(SpaceTile::hasNeighbor(left, t, E));
  EXPECT_TRUE(SpaceTile::hasNeighbor(left, p, E));
  EXPECT_EQ(plane->fractureCount(), 1);
  // The oracle reports links to tiles that the index does not return, so t has to be back in it
  // before tiles() is called.
  plane->zoneTile(t);
  EXPECT_EQ(link_oracle(plane, tiles()), "");
}

TEST_F(PlaneTest, CutOfADiagonalSegmentIsTheDiagonalCut) {
  plane->setOctagonal(true);
  octagon_bounds_ext seg;
  // The segment from (0, 0) to (10, 10): a = 0, b from 0 to 20.
  seg.xlo = 0, seg.xhi = 20, seg.ylo = 0, seg.yhi = 20, seg.alo = 0, seg.ahi = 0, seg.blo = 0, seg.bhi = 20;
  SpaceTile* t = plane->allocTile(seg, plane->record(0), false, false, false);
  ASSERT_EQ(plane->cutN(t, 10), 0);  // y = 5 splits it at b = 10
  SpaceTile* p = plane->lastNewTile();
  ASSERT_NE(p, nullptr);
  // On the line y = x the sum x + y equals the doubled y, so a cut at Y = 10 is also one at b =
  // 10. The lower piece ends at 9 in both, and its last grid point is (4, 4).
  EXPECT_EQ(t->bhi, 9);
  EXPECT_EQ(p->blo, 10);
  EXPECT_EQ(p->ylo, 10);
  EXPECT_EQ(t->yhi, 9);
}

// Every cut of an octagon, along each of the eight sides at every line
// across it: every grid point of the tile lies in exactly one piece.
TEST_F(PlaneTest, CutsKeepEveryGridPoint) {
  plane->setOctagonal(true);
  const direction* sides[8] = {&direction::N,  &direction::S,  &direction::E,  &direction::W,
                               &direction::NE, &direction::SW, &direction::SE, &direction::NW};
  octagon_bounds_ext o;
  o.xlo = -20, o.xhi = 21, o.ylo = -19, o.yhi = 20, o.alo = -15, o.ahi = 14, o.blo = -16, o.bhi = 15;
  for (int slot = 0; slot < 8; ++slot) {
    // The range reaches well past the tile on both sides, so lines that miss it are tried too;
    // then t alone must hold every point.
    for (int32_t v = -44; v <= 44; ++v) {
      if (slot < 4 && (v & 1)) continue;  // x and y lines lie on the grid
      SCOPED_TRACE(testing::Message() << sides[slot]->shortName() << " " << v);
      plane->reset();
      SpaceTile* t = plane->allocTile(o, plane->record(0), false, false, false);
      const int r = plane->cut(t, *sides[slot], v);
      SpaceTile* p = r == 0 ? plane->lastNewTile() : nullptr;
      // The square is wider than the octagon, whose x runs from -10 to 10 and y from -9 to 10.
      // Points outside are skipped by testing o, which keeps the bounds that t loses in the cut.
      for (int32_t y = -12; y <= 12; ++y) {
        for (int32_t x = -12; x <= 12; ++x) {
          if (!octagon_holds(o, x, y)) continue;
          const int in = (octagon_holds(*t, x, y) ? 1 : 0) + (p && octagon_holds(*p, x, y) ? 1 : 0);
          EXPECT_EQ(in, 1) << x << "," << y;
        }
      }
      if (p) {
        EXPECT_FALSE(p->isEmpty());
        EXPECT_TRUE(SpaceTile::hasNeighbor(t, p, *sides[slot]));
      }
    }
  }
}

TEST_F(PlaneTest, StackedRectanglesMergeOnlyWhenTheyLineUp) {
  SpaceTile* a = plane->newBoxTile(0, 0, 10, 10);
  SpaceTile* b = plane->newBoxTile(0, 11, 10, 20);
  plane->linkNeighbors(a, b, N);
  // The window is in stored units and has room for the merged tile, whose Y reaches 40.
  plane->setWindow(octagon_bounds{-100, 100, -100, 100, -100, 100, -100, 100});
  plane->unzoneTile(a);
  EXPECT_TRUE(plane->mergeSide(a, N));
  // The upper box ends at y = 20, stored as 40. It is gone after the merge, so b must not be used
  // again.
  EXPECT_EQ(a->yhi, 40);
  EXPECT_EQ(plane->tileCount(), 1);
  plane->zoneTile(a);

  // One unit wider than a: together they would not form a rectangle.
  SpaceTile* c = plane->newBoxTile(0, 41, 11, 50);
  plane->linkNeighbors(a, c, N);
  plane->unzoneTile(a);
  EXPECT_FALSE(plane->mergeSide(a, N));
  // Different kinds never merge.
  SpaceTile* d = plane->newBoxTile(-10, 0, -1, 20);
  d->kind |= space_kind::kOwnNet;
  plane->linkNeighbors(a, d, W);
  EXPECT_FALSE(plane->mergeSide(a, W));
  plane->zoneTile(a);
}

TEST_F(PlaneTest, ACollectedNeighbourAbsorbedByAMergeStaysForItsOwner) {
  SpaceTile* a = plane->newBoxTile(0, 0, 10, 10);
  SpaceTile* b = plane->newBoxTile(0, 11, 10, 20);
  plane->linkNeighbors(a, b, N);
  plane->setWindow(octagon_bounds{-100, 100, -100, 100, -100, 100, -100, 100});
  // Marks b as held by someone else, so the merge may not free it under that owner.
  b->state |= space_state::kCollected;
  plane->unzoneTile(a);
  ASSERT_TRUE(plane->mergeSide(a, N));
  // The cleared flag tells the owner that the tile was absorbed. It is out of the index but still
  // counted, and freeing it falls to the owner.
  EXPECT_FALSE(b->isCollected());
  EXPECT_FALSE(b->isZoned());
  EXPECT_EQ(plane->tileCount(), 2);
  plane->freeTile(b);
  plane->zoneTile(a);
  EXPECT_EQ(tiles().size(), 1u);
}

// -- the index and its iteration ---------------------------------------------------------------------

TEST_F(PlaneTest, ATileInSeveralCellsIsReturnedOnce) {
  const int32_t cell = plane->tileIndex()->row(0).pitch;
  SpaceTile* t = plane->newBoxTile(10, 10, 3 * cell + 10, 20);
  SpaceTileIter* it = take_tile_iterator();
  it->startOnRecord(0, 0, 4 * cell, 30, 0, plane);
  EXPECT_EQ(it->next(), t);
  EXPECT_EQ(it->next(), nullptr);
  // Starting again must drop the state of the first search. This box begins at 5 pitches, while
  // the tile ends at 3 pitches plus 10.
  it->startOnRecord(5 * cell, 0, 6 * cell, 30, 0, plane);
  EXPECT_EQ(it->next(), nullptr);
  give_tile_iterator(it);
}

TEST_F(PlaneTest, IndexEntriesFollowTheTilesThatStartThere) {
  SpaceTileIndex* index = plane->tileIndex();
  const tile_index_row& row = index->row(0);
  const int32_t p = row.pitch;
  // Two tiles starting in the same band, one in a later band that the first
  // reaches into.
  SpaceTile* a = plane->newBoxTile(0, 0, 10, 3 * p);
  SpaceTile* b = plane->newBoxTile(20, 5, 30, 10);
  SpaceTile* c = plane->newBoxTile(40, 2 * p + 5, 50, 2 * p + 10);
  // A reference, so the counts below follow the index as tiles leave it.
  const SpaceTileCell& cell = row.cells[static_cast<size_t>(row.cellOf(0))];
  const bool columns = row.columns();
  if (!columns) GTEST_SKIP() << "row runs in y";
  // The count is of bands in which some tile starts, not of tiles: a and b share the first band
  // and c has its own, so three tiles give 2.
  ASSERT_EQ(cell.count, 2);
  // The later band inherited the tile that reaches it.
  int in_later = 0;
  for (tile_index_node* n = cell.entries[1].list; n; n = n->next) in_later += n->tile == a || n->tile == c;
  EXPECT_EQ(in_later, 2);
  plane->unzoneTile(b);
  EXPECT_EQ(cell.count, 2);  // a still starts in the first band
  plane->unzoneTile(c);
  EXPECT_EQ(cell.count, 1);  // nothing else starts in the second
  plane->unzoneTile(a);
  EXPECT_EQ(cell.count, 0);
  EXPECT_EQ(index->liveNodes(), 0);
}

TEST_F(PlaneTest, IteratorsHaveTheirOwnSeenSetsAndComeBackEmpty) {
  SpaceTileIter* a = take_tile_iterator();
  SpaceTileIter* b = take_tile_iterator();
  EXPECT_NE(a->seenSet(), b->seenSet());
  SpaceTile* t = plane->newBoxTile(0, 0, 10, 10);
  // Asking also marks: the first call answers false and records the tile, the second finds it.
  EXPECT_FALSE(a->seen(t));
  EXPECT_TRUE(a->seen(t));
  EXPECT_FALSE(b->seen(t));
  give_tile_iterator(a);
  SpaceTileIter* again = take_tile_iterator();
  // The iterator given back is handed out again, so its seen set has to be emptied in between, or
  // a new search would skip tiles.
  EXPECT_EQ(again, a);
  EXPECT_FALSE(again->seen(t));
  give_tile_iterator(again);
  give_tile_iterator(b);
}


TEST_F(PlaneTest, OutlineGoesRoundClockwiseInDesignUnits) {
  octagon_bounds_ext o;
  // The octagon of |x| <= 2, |y| <= 2 with corners cut at |x| + |y| <= 3.
  o.xlo = -4, o.xhi = 4, o.ylo = -4, o.yhi = 4, o.alo = -3, o.ahi = 3, o.blo = -3, o.bhi = 3;
  SpaceTile* t = plane->allocTile(o, plane->record(0), false, false, false);
  std::vector<double> pts;
  // The callback gets its target through the void pointer. Storing only the start of each edge
  // still yields all eight corners, as one edge ends where the next starts.
  t->outline([](double x1, double y1, double, double, void* d) {
    auto* v = static_cast<std::vector<double>*>(d);
    v->push_back(x1);
    v->push_back(y1);
  }, &pts);
  // The first corner is where y = 2 meets y - x = 3, which gives x = -1; the next is where y = 2
  // meets x + y = 3, at x = 1.
  const std::vector<double> want = {-1, 2, 1, 2, 2, 1, 2, -1, 1, -2, -1, -2, -2, -1, -2, 1};
  EXPECT_EQ(pts, want);
}

TEST_F(PlaneTest, ABlankNeighbourIsFilledBeforeItsSideIsUsed) {
  SpaceTile* a = plane->newBoxTile(0, 0, 10, 10);
  // Filling a blank tile punches it, so the clearance rule and the layer range must be in place
  // before a side is asked for.
  plane->setup(nullptr, true, true, test_clearance, false, false, false, true);
  plane->setLayerRange(0, 2, 2, 3);
  plane->setLayerClearance(0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  SpaceTile* b = plane->newTile(0, 11, 10, 20, plane->record(0), false, true, true);
  plane->linkNeighbors(a, b, N);
  EXPECT_TRUE(a->hasBlankNeighbor(N.slot()));
  EXPECT_FALSE(b->hasBlankNeighbor(S.slot()));
  SpaceTile* chain = plane->sideNeighbors(a, N);
  // This test adds no shapes, so filling b leaves it whole and the same pointer stays valid.
  EXPECT_EQ(chain, b);
  EXPECT_FALSE(b->isBlank());
  EXPECT_FALSE(a->hasBlankNeighbor(N.slot()));
}

TEST_F(PlaneTest, NeighbourWalksVisitEverySideInSlotOrder) {
  SpaceTile* a = plane->newBoxTile(0, 0, 10, 10);
  SpaceTile* up1 = plane->newBoxTile(0, 11, 4, 20);
  SpaceTile* up2 = plane->newBoxTile(5, 11, 10, 20);
  SpaceTile* right = plane->newBoxTile(11, 0, 20, 10);
  plane->linkNeighbors(a, right, E);
  plane->linkNeighbors(a, up1, N);
  plane->linkNeighbors(a, up2, N);
  space_neighbor_walk walk(a);
  std::vector<SpaceTile*> seen;
  for (SpaceTile* n = walk.first(); n; n = walk.next()) seen.push_back(n);
  // The eastern link was made first, yet north comes first because sides go by slot; within a side
  // the newest link leads, hence up2 before up1.
  EXPECT_EQ(seen, (std::vector<SpaceTile*>{up2, up1, right}));
  space_side_walk side(a, E);
  EXPECT_EQ(side.first(), right);
  EXPECT_EQ(side.next(), nullptr);
  EXPECT_EQ(a->firstLinkedSide().code(), N.code());
  EXPECT_EQ(a->nextLinkedSide(N).code(), E.code());
  EXPECT_EQ(a->nextLinkedSide(E).code(), direction::nowhere.code());
  // Sharing links with a tile that faces only one of them.
  SpaceTile* half = plane->newBoxTile(5, 5, 10, 10);
  plane->shareSideLinks(a, half, N);
  EXPECT_TRUE(SpaceTile::hasNeighbor(half, up2, N));
  EXPECT_FALSE(SpaceTile::hasNeighbor(half, up1, N));
}

}  // namespace
