#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/controls.h"
#include "maze_fixture.h"
#include "route/fanout/via_launch.h"
#include "route/maze/maze_state.h"
#include "database/routing/probe.h"

namespace {

using probe_pool = maze_test;

TEST_F(probe_pool, BlockServes999ProbesAndASearchOfTheSameSizeAllocatesNoBlock) {
  std::vector<probe_typ*> made;
  for (int i = 0; i < 2500; ++i) made.push_back(rtrprb_alloc_probe(nullptr, 0));
  // Each block's first record heads the block: 999 neighbours, then a jump.
  int runs = 0;
  for (size_t i = 1; i < made.size(); ++i)
    if (made[i] != made[i - 1] + 1) ++runs;
  EXPECT_EQ(runs, 2);
  for (size_t i = 0; i + 1 < 999; ++i) ASSERT_EQ(made[i + 1], made[i] + 1);
  EXPECT_NE(made[999], made[998] + 1);
  const int blocks = probe_block_count();

  rtrprb_init_maze(nullptr, nullptr);
  EXPECT_EQ(probe_live_count(), 0);
  std::vector<probe_typ*> again;
  for (int i = 0; i < 2500; ++i) again.push_back(rtrprb_alloc_probe(nullptr, 0));
  EXPECT_EQ(probe_block_count(), blocks);
  EXPECT_EQ(again.front(), made.front());
}

// A sweep tests the box of every probe it meets and then whether it is dead,
// its side and its pair; the zone search asks ahead only for the line where
// the shape part starts. Probes from fresh blocks, from blocks kept over a
// rewind and from the free list each keep those fields in that one line.
TEST_F(probe_pool, ASweptProbesCostSideAndPairShareTheLineOfItsBox) {
  const auto line = [](const void* a) { return reinterpret_cast<uintptr_t>(a) / 64; };
  const auto check = [&](probe_typ* p) {
    const shape_typ* s = p;
    const uintptr_t at = line(s);
    ASSERT_EQ(line(&s->xlo), at);
    ASSERT_EQ(line(&s->yhi), at);
    ASSERT_EQ(line(&s->kind_bits), at);
    ASSERT_EQ(line(&p->cost), at);
    ASSERT_EQ(line(&p->sflags), at);
    ASSERT_EQ(line(&p->pair), at);
  };
  std::vector<probe_typ*> made;
  for (int i = 0; i < 2500; ++i) made.push_back(rtrprb_alloc_probe(nullptr, 0));
  for (probe_typ* p : made) check(p);
  for (int i = 0; i < 2500; i += 7) rtrprb_free_probe(made[static_cast<size_t>(i)]);
  for (int i = 0; i < 2500; i += 7) check(rtrprb_alloc_probe(made[1], 3));
  rtrprb_init_maze(nullptr, nullptr);
  for (int i = 0; i < 3000; ++i) check(rtrprb_alloc_probe(nullptr, 0));
}

TEST_F(probe_pool, ProbeLimitRefusesTheNextProbeUntilOneIsFreed) {
  set_probe_limit(5);
  rtrprb_init_maze(nullptr, nullptr);
  std::vector<probe_typ*> made;
  for (int i = 0; i < 5; ++i) made.push_back(rtrprb_alloc_probe(nullptr, 0));
  for (probe_typ* p : made) ASSERT_NE(p, nullptr);
  EXPECT_EQ(rtrprb_alloc_probe(nullptr, 0), nullptr);
  EXPECT_EQ(rtrprb_free_probe(made[2]), 4);
  EXPECT_EQ(rtrprb_alloc_probe(nullptr, 0), made[2]);

  // A probe with a queued child stays; a probe given back twice counts once.
  made[0]->pflags |= probe_flags::kKept;
  EXPECT_EQ(rtrprb_free_probe(made[0]), 5);
  EXPECT_EQ(rtrprb_free_probe(made[1]), 4);
  EXPECT_EQ(rtrprb_free_probe(made[1]), 4);
  EXPECT_NE(rtrprb_alloc_probe(nullptr, 0), nullptr);
  EXPECT_EQ(rtrprb_alloc_probe(nullptr, 0), nullptr);
  set_probe_limit(0);
}

// A breakout via that wins becomes the search's best target at cost 0, and
// a via chain drops its probes of cost 0: the target must not go back to the
// pool, or the next probe made is written over the chain the path is drawn
// from.
TEST_F(probe_pool, TheBestTargetIsNeverHandedOutAgain) {
  const struct {
    const char* how;
    void (*drop)(probe_typ*);
  } ways[] = {
      {"dropped from a via chain", [](probe_typ* p) { push_via_probes(p, 5); }},
      {"freed", [](probe_typ* p) { rtrprb_free_probe(p); }},
      {"freed with its chain", [](probe_typ* p) { rtrprb_free_probe_chain(p); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    rtrprb_init_maze(nullptr, nullptr);
    probe_typ* target = make_probe(RECT, DIR_NONE, 700, 800, 700, 800);
    target->setLayers(1, 2);
    target->cost = 0;
    maze.target_probe = target;
    way.drop(target);
    const probe_typ* next = rtrprb_alloc_probe(nullptr, 0);
    EXPECT_NE(next, target);
    EXPECT_EQ(target->zlo, 1);
    EXPECT_EQ(target->zhi, 2);
    EXPECT_EQ(target->xlo, 700);
    maze.target_probe = nullptr;
  }
}

TEST_F(probe_pool, TheMazeSettingIsReadOncePerRun) {
  const int limit = probe_limit();
  set_ctrl_value("maze", 7);
  rtrprb_init_maze(nullptr, nullptr);
  EXPECT_EQ(probe_limit(), limit);
  set_ctrl_value("maze", -1);
}

TEST_F(probe_pool, AllocationTypesResetTheLaunchFields) {
  shape_typ parent_shape;
  maze.old_probe = &parent_shape;
  probe_typ* t = make_probe(TZOID, DIR_E, 10, 10, 50, 20, probe_flags::TPBaseP45);
  shape_typ wire;
  t->jumped = &wire;
  t->pflags |= probe_flags::kJumped | probe_flags::kKept | probe_flags::kSmdChain | probe_flags::kDragCharged;
  t->sflags |= probe_side::kJump | probe_side::kSqueeze | 0x0F;
  t->cost = 77;
  t->links = rtrprb_new_acon_link();
  t->links->length = 123;

  struct row {
    int type;
    bool keeps_geometry;  // a split piece: kind, parent and marks as the template
    bool keeps_jumped;    // the object it jumped
    bool keeps_jump_bit;
    uint32_t low_sflags;  // the side marks left
  } rows[] = {
      {3, true, true, true, 0x0F},
      {0, false, false, false, 0x00},
      {1, false, true, true, 0x0F},
      {2, false, true, false, 0x00},
      {4, false, false, false, 0x00},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.type);
    probe_typ* p = rtrprb_alloc_probe(t, r.type);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->objKind(), OBJ_PROBE);
    EXPECT_EQ(p->cost, 77);
    EXPECT_EQ(p->stamp, 0);
    EXPECT_EQ(p->kind(), r.keeps_geometry ? TZOID : RECT);
    EXPECT_EQ(p->psource, r.keeps_geometry ? t->psource : &parent_shape);
    EXPECT_EQ((p->pflags & probe_flags::kKept) != 0, r.keeps_geometry);
    EXPECT_EQ((p->pflags & probe_flags::kDragCharged) != 0, true);
    EXPECT_EQ(p->jumped == &wire, r.keeps_jumped);
    EXPECT_EQ((p->pflags & probe_flags::kJumped) != 0, r.keeps_jump_bit);
    EXPECT_EQ(p->sflags & 0xFF, r.low_sflags);
    // Links are copied one by one: the copy's lengths move on their own.
    ASSERT_NE(p->links, nullptr);
    EXPECT_NE(p->links, t->links);
    EXPECT_EQ(p->links->length, 123);
  }
  // A probe of type 4 inside a pipe keeps what it jumped.
  t->sflags |= probe_side::kPipe;
  probe_typ* piped = rtrprb_alloc_probe(t, 4);
  EXPECT_EQ(piped->jumped, &wire);
  EXPECT_EQ(piped->sflags & (probe_side::kJump | probe_side::kSqueeze), 0u);
  maze.old_probe = nullptr;
}

// Every test that takes polygon points is here: the table's size is fixed
// at its first use.
TEST_F(probe_pool, PolygonPointsComeFromATableOfTheSetSize) {
  if (polypt_table_size() == 0) {
    set_ctrl_value("polypt_table", 20000);
    std::vector<polypt_typ*> points;
    for (int i = 0; i < 20000; ++i) points.push_back(rtrprb_alloc_polypt(nullptr));
    EXPECT_NE(points.back(), nullptr);
    EXPECT_EQ(polypt_table_size(), 20000);
    EXPECT_EQ(rtrprb_alloc_polypt(nullptr), nullptr);
    set_ctrl_value("polypt_table", 50000);
    rtrprb_init_maze(nullptr, nullptr);
    EXPECT_EQ(polypt_table_size(), 20000);
    EXPECT_NE(rtrprb_alloc_polypt(nullptr), nullptr);
    set_ctrl_value("polypt_table", -1);
    rtrprb_init_maze(nullptr, nullptr);
  }

  // A split piece of a polygon probe owns its own points.
  probe_typ* poly = make_probe(POLY, DIR_N, 0, 0, 10, 10);
  polypt_typ corner{nullptr, 3, 4, 0};
  poly->polypts = rtrprb_alloc_polypt(&corner);
  poly->polypts->next = rtrprb_alloc_polypt(&corner);
  probe_typ* piece = rtrprb_alloc_probe(poly, 3);
  ASSERT_NE(piece->polypts, nullptr);
  EXPECT_NE(piece->polypts, poly->polypts);
  rtrprb_free_probe(poly);
  polypt_typ* reused = rtrprb_alloc_polypt(nullptr);
  EXPECT_NE(reused, piece->polypts);
  EXPECT_NE(reused, piece->polypts->next);
  EXPECT_EQ(piece->polypts->x, 3);
  EXPECT_EQ(piece->polypts->next->y, 4);
}

TEST_F(probe_pool, NoiseEntriesStayGroupedByNetAndAreOwnedPerProbe) {
  net_typ* a = reinterpret_cast<net_typ*>(0x10);
  net_typ* b = reinterpret_cast<net_typ*>(0x20);
  int o1 = 0, o2 = 0, o3 = 0;
  probe_typ* p = make_probe(RECT, DIR_N, 0, 0, 10, 10);
  rtrprb_find_noise(a, &o1, p, nullptr);
  rtrprb_find_noise(b, &o2, p, nullptr);
  probe_noise_typ* e = rtrprb_find_noise(a, &o3, p, nullptr);
  e->budget = 5.0;
  EXPECT_EQ(rtrprb_find_noise(a, &o3, p, nullptr), e);
  std::vector<net_typ*> order;
  for (probe_noise_typ* n = p->noise; n; n = n->next) order.push_back(n->net);
  EXPECT_EQ(order, (std::vector<net_typ*>{a, a, b}));

  probe_typ* child = rtrprb_alloc_probe(p, 0);
  ASSERT_NE(child->noise, nullptr);
  EXPECT_NE(child->noise, p->noise);
  EXPECT_EQ(child->noise->probe, child);
  // An entry the child adds does not appear in the parent's list.
  int o4 = 0;
  rtrprb_find_noise(a, &o4, child, nullptr);
  int parent_entries = 0;
  for (probe_noise_typ* n = p->noise; n; n = n->next) ++parent_entries;
  EXPECT_EQ(parent_entries, 3);
}

}  // namespace
