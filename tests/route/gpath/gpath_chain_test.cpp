// Gpath chains on their own: the packed layer word, releasing rectangles
// no connection holds, the corridor made of a chain for one attempt, how
// the chain steers probes and vias, and the repair that opens layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "database/design.h"
#include "database/layers.h"
#include "database/route_control.h"
#include "database/net.h"
#include "database/routing/probe.h"
#include "database/shapes/shape_chains.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "route/global/gpath_corridor.h"
#include "route/global/gpath_guidance.h"
#include "route/global/gpath_ops.h"
#include "route/global/gpath_repair.h"
#include "route/global/groute_model.h"
#include "route/maze/maze_state.h"
#include "route/maze/skyline.h"
#include "runtime/controls.h"
#include "support/design_builder.h"

namespace {

// A rectangle of the connection's net (or of nobody) on the layers.
gpath_typ* rect(wire_typ* owner, box_typ b, int dir, int zlo = 1, int zhi = 1) {
  gpath_typ* g = new_net_gpath(owner, nullptr);
  g->setShapeKind(RECTANGLE);
  g->set(b.xlo, b.ylo, b.xhi, b.yhi);
  g->setLayers(zlo, zhi);
  g->setDir(dir);
  return g;
}

gpath_typ* chain(std::vector<gpath_typ*> gs) {
  for (size_t i = 0; i + 1 < gs.size(); ++i) gs[i]->setNext(gs[i + 1]);
  gs.back()->setNext(nullptr);
  return gs.front();
}

std::vector<gpath_typ*> members(gpath_typ* head) {
  std::vector<gpath_typ*> v;
  for (gpath_typ* g = head; g; g = g->nextGPath()) v.push_back(g);
  return v;
}

struct gpath_chain_test : testing::Test {
  design_builder fresh{4};
  net_typ* net = fresh.net("N");
  padstack_typ* pad = fresh.padstack("P2", 50, {{2, 2}});
  term_typ* a = fresh.via(net, 0, 0, pad);
  term_typ* b = fresh.via(net, 5000, 0, pad);
  wire_typ* conn = fresh.connection(net, a, b);

  void TearDown() override {
    current_gpath_head = current_gpath_tail = nullptr;
    conn->gpaths = nullptr;
    purge_orphan_gpaths(nullptr);
    set_design_has_gpaths(false);
  }
  // The chain made current and fenced as for an attempt.
  void make_current(gpath_typ* head) {
    conn->gpaths = head;
    current_gpath_head = head;
    build_gpath_fence();
  }
};

TEST_F(gpath_chain_test, PackingTheLayerRangeKeepsTheOrphanMarkAndClearsTheMargin) {
  gpath_typ* g = rect(conn, {0, 0, 10, 10}, DIR_N);
  g->gpath_word = gpath_word_bits::kOrphan | (77u << gpath_word_bits::kMarginShift);
  set_gpath_layers(g, 31, 3);
  int lo, hi;
  get_gpath_layers(g, &lo, &hi);
  EXPECT_EQ(lo, 31);
  EXPECT_EQ(hi, 3);
  EXPECT_EQ(g->gpath_word, gpath_word_bits::kOrphan | (3u << 5) | 31u);
  EXPECT_EQ(gpath_corridor_margin(g), 0);
}

TEST_F(gpath_chain_test, RectanglesNoLiveConnectionHoldsAreFreedOnlyOnceTheDesignHasGpaths) {
  gpath_typ* held = rect(conn, {0, 0, 100, 100}, DIR_E);
  rect(conn, {0, 0, 50, 50}, DIR_E);  // on the net's list, in no chain
  conn->gpaths = held;
  set_design_has_gpaths(false);
  EXPECT_FALSE(purge_orphan_gpaths(net));
  int listed = 0;
  for (gpath_typ* g = net->gpath_list; g; g = g->list_next) ++listed;
  EXPECT_EQ(listed, 2);
  set_design_has_gpaths(true);
  EXPECT_TRUE(purge_orphan_gpaths(net));
  ASSERT_EQ(net->gpath_list, held);
  EXPECT_EQ(held->list_next, nullptr);
  // Forgetting the chain releases the rest.
  forget_gpaths(false);
  EXPECT_EQ(conn->gpaths, nullptr);
  EXPECT_EQ(net->gpath_list, nullptr);
}

TEST_F(gpath_chain_test, CopiesKeepOrReverseTheOrderAndAppendJoinsChains) {
  gpath_typ* head = chain({rect(conn, {0, 0, 1, 1}, DIR_E), rect(conn, {2, 0, 3, 1}, DIR_E)});
  for (bool keep : {true, false}) {
    std::vector<gpath_typ*> copies = members(copy_gpath_chain(head, conn, keep));
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->xlo, keep ? 0 : 2);
    EXPECT_EQ(copies[1]->xlo, keep ? 2 : 0);
    EXPECT_EQ(copies[0]->wire(), conn);
  }
  gpath_typ* tail = rect(conn, {4, 0, 5, 1}, DIR_E);
  append_gpath_chain(head, tail, conn);
  EXPECT_EQ(conn->gpaths, head);
  EXPECT_EQ(members(head).back(), tail);
  // Two long rectangles are not a simple chain; one long and squares are.
  head->set(0, 0, 10, 1);
  head->nextGPath()->set(2, 0, 30, 1);
  EXPECT_FALSE(gpath_is_simple(conn));
  head->nextGPath()->set(2, 0, 3, 1);
  EXPECT_TRUE(gpath_is_simple(conn));
}

TEST_F(gpath_chain_test, TheCorridorIsWidenedOnceToEachMargin) {
  gpath_typ* g = rect(conn, {0, 0, 1000, 1000}, DIR_E);
  struct step {
    int32_t margin, xlo;
  };
  // Widened to 300, then again to 300 (no change), then to 400 (100 more),
  // then to 200 (never narrowed).
  const step steps[] = {{300, -300}, {300, -300}, {400, -400}, {200, -400}};
  for (const step& s : steps) {
    widen_gpath_chain(g, s.margin);
    EXPECT_EQ(g->xlo, s.xlo) << s.margin;
    EXPECT_EQ(g->yhi, 1000 - s.xlo) << s.margin;
  }
}

TEST_F(gpath_chain_test, TheMarginComesFromTheRuleOrTheMazeSpaceAndTheTile) {
  struct c {
    const char* what;
    int application, pcb_fence;  // -1: the control unset
    int32_t gpath_outside, maze_margin;
    int32_t margin;
  };
  const c cases[] = {
      {"no rule value: half the maze space", 0, -1, -1, 1000, 500},
      {"no rule value: capped by one and a half tiles", 0, -1, -1, 2000, 600},
      {"a rule value is taken whole", 0, -1, 700, 700, 700},
      {"PCB global routing, fence 1: the whole maze space", 10, 1, -1, 1000, 1000},
      {"PCB global routing, fence 2: half of it", 10, 2, -1, 1000, 500},
      {"PCB global routing, another fence: the plain rule", 10, 3, -1, 1000, 500},
  };
  const int saved_application = groute.application;
  const int32_t saved_tile = groute.tile_size;
  groute.tile_size = 400;
  for (const c& k : cases) {
    groute.application = k.application;
    if (k.pcb_fence < 0) remove_ctrl("gr_pcb_fence");
    else set_ctrl_value("gr_pcb_fence", k.pcb_fence);
    EXPECT_EQ(gpath_corridor_margin_for(k.gpath_outside, k.maze_margin), k.margin) << k.what;
  }
  remove_ctrl("gr_pcb_fence");
  groute.application = saved_application;
  groute.tile_size = saved_tile;
}

// The maze space a corridor takes doubles each time corridors ran out of
// layers, up to the design's extent; a margin the rule sets stays the user's.
TEST_F(gpath_chain_test, TheMazeSpaceOfCorridorsDoublesAsTheyRunOutOfLayers) {
  const design_box saved_boundary = signal_boundary;
  signal_boundary = {-1000, -2000, 9000, 2000};
  const int32_t extent = 10000;
  struct c {
    int doublings;
    int32_t space, grown;
  };
  const c cases[] = {{0, 300, 300}, {1, 300, 600}, {3, 300, 2400}, {30, 300, extent}, {5, 0, 0}};
  for (const c& k : cases) {
    groute.corridor_space_doublings = k.doublings;
    EXPECT_EQ(corridor_maze_space(k.space), k.grown) << k.doublings << " doublings of " << k.space;
  }

  const int32_t saved_tile = groute.tile_size, saved_outside = current_wire_limits.gpath_outside;
  groute.tile_size = 400;  // caps the margin at 600
  struct fit {
    const char* what;
    int doublings;
    int32_t gpath_outside, maze_margin;
    int32_t xlo;
  };
  // The gpath starts at x 0; a margin m moves its low side to -m.
  const fit fits[] = {
      {"half the maze space", 0, -1, 400, -200},
      {"half of it doubled", 1, -1, 400, -400},
      {"still one and a half tiles at most", 4, -1, 400, -600},
      {"a rule value is not doubled", 4, 150, 150, -150},
  };
  for (const fit& f : fits) {
    groute.corridor_space_doublings = f.doublings;
    current_wire_limits.gpath_outside = f.gpath_outside;
    conn->gpaths = rect(conn, {0, -100, 5000, 100}, DIR_E, 2, 2);
    current_gpath_head = conn->gpaths;
    fit_gpath_to_terms(a, b, f.maze_margin);
    EXPECT_EQ(current_gpath_head->xlo, f.xlo) << f.what;
  }
  groute.corridor_space_doublings = 0;
  groute.tile_size = saved_tile;
  current_wire_limits.gpath_outside = saved_outside;
  signal_boundary = saved_boundary;
}

TEST_F(gpath_chain_test, AChainFromTheFarEndIsTurnedForTheAttemptAndBackAfterIt) {
  // Drawn from b to a.
  gpath_typ* near_b = rect(conn, {4900, -100, 5100, 100}, DIR_W, 2, 2);
  gpath_typ* run = rect(conn, {100, -100, 4900, 100}, DIR_W, 2, 2);
  gpath_typ* near_a = rect(conn, {-100, -100, 100, 100}, DIR_W, 2, 2);
  gpath_typ* head = chain({near_b, run, near_a});
  conn->gpaths = head;
  current_gpath_head = head;
  fit_gpath_to_terms(a, b, 0);
  EXPECT_EQ(current_gpath_head, near_a);
  EXPECT_EQ(near_a->dir(), DIR_E);
  build_gpath_fence();
  EXPECT_EQ(current_gpath_tail, near_b);
  EXPECT_EQ(run->previousGPath(), near_a);
  EXPECT_EQ(maze.xmin, -100);
  EXPECT_EQ(maze.xmax, 5100);
  check_global_path(conn->gpaths);
  EXPECT_EQ(current_gpath_head, head);
  EXPECT_EQ(members(head), (std::vector<gpath_typ*>{near_b, run, near_a}));
  EXPECT_EQ(run->dir(), DIR_W);
}

TEST_F(gpath_chain_test, AChainMissingBothEndsIsCarriedOnToThemOnTheTerminalsLayers) {
  // Both pads are on layer 2; the chain starts on layer 4 away from a and
  // stops on layer 2 short of b.
  gpath_typ* first = rect(conn, {1000, -100, 4000, 100}, DIR_E, 4, 4);
  gpath_typ* last = rect(conn, {4000, -100, 4800, 100}, DIR_E, 2, 2);
  conn->gpaths = chain({first, last});
  current_gpath_head = conn->gpaths;
  fit_gpath_to_terms(a, b, 0);
  std::vector<gpath_typ*> got = members(current_gpath_head);
  ASSERT_EQ(got.size(), 6u);
  // The first steps down to a's layer, a copy on each layer between, the
  // copy with its old layer, and the copy grown to reach a; at the end the
  // copy of the last grown to reach b.
  const int layers[] = {2, 3, 4, 4, 2, 2};
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i]->zlo, layers[i]) << i;
  EXPECT_EQ(got[0], first);
  EXPECT_EQ(got[1]->xlo, 1000);
  EXPECT_LE(got[3]->xlo, -50);
  EXPECT_EQ(got[4], last);
  EXPECT_GE(got[5]->xhi, 5050);
  // Only the copy that reaches b touches it; the chain is in order now.
  EXPECT_TRUE(gpath_touches_term(got[5], b));
  fit_gpath_to_terms(a, b, 0);
  EXPECT_EQ(members(current_gpath_head).size(), 6u);
}

// A probe of the from side on layer 1 over the box, moving in the direction.
probe_typ* probe(box_typ b, int dir, int layer = 1) {
  probe_typ* p = rtrprb_alloc_probe(nullptr, 0);
  p->set(b.xlo, b.ylo, b.xhi, b.yhi);
  p->setXYpt(b.xlo, b.ylo);
  p->setDir(dir);
  p->setLayers(layer, layer);
  p->zpt = static_cast<uint8_t>(layer);
  p->sflags |= probe_side::kSource;
  return p;
}

TEST_F(gpath_chain_test, AProbeTakesTheOrientationOfTheGpathsItEntersAndIsClippedToTheLast) {
  gpath_typ* north = rect(conn, {0, 0, 200, 1000}, DIR_N);
  gpath_typ* east = rect(conn, {0, 1000, 3000, 1200}, DIR_E);
  gpath_typ* beyond = rect(conn, {3000, 1000, 3200, 3000}, DIR_N);
  // The from side heads for termTo's place until the corridor moves it.
  maze.tgt_x = 777, maze.tgt_y = 888;
  make_current(chain({north, east, beyond}));
  skyline.layer_dir = 0;
  struct c {
    const char* what;
    box_typ probe_box;
    int dir, layer;
    int orientation;
    box_typ clipped;
    int32_t goal_x, goal_y;  // the centre of the next gpath not entered
  };
  const c cases[] = {
      {"inside the first", {50, 100, 150, 900}, DIR_N, 1, LAYER_VERTICAL, {50, 100, 150, 900}, 1500, 1100},
      {"entering at the corner of two", {50, 1000, 150, 1500}, DIR_N, 1, LAYER_ORTHOGONAL, {50, 1000, 150, 1200}, 3100,
       2000},
      {"in a gap of the corridor", {500, 300, 600, 900}, DIR_N, 1, 0, {500, 300, 600, 900}, 777, 888},
      {"on a layer the corridor does not offer", {50, 100, 150, 900}, DIR_N, 2, 0, {50, 100, 150, 900}, 777, 888},
  };
  for (const c& k : cases) {
    probe_typ* p = probe(k.probe_box, k.dir, k.layer);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(gpath_direction_at_probe(p), k.orientation) << k.what;
    EXPECT_TRUE(box_typ(*p).sameBox(k.clipped)) << k.what << ": " << p->xlo << "," << p->ylo << " " << p->xhi << ","
                                                << p->yhi;
    EXPECT_EQ(maze.tgt_x, k.goal_x) << k.what;
    EXPECT_EQ(maze.tgt_y, k.goal_y) << k.what;
    rtrprb_free_probe(p);
  }
  EXPECT_GT(gpath_forward_visits(east), 0);
  EXPECT_EQ(gpath_forward_visits(beyond), 0);
}

TEST_F(gpath_chain_test, AViaStandsOnlyWhereTheCorridorOffersItsLayers) {
  struct c {
    const char* what;
    int next_zlo, next_zhi;  // none when 0
    bool allowed;
    box_typ via_box;
    int zlo, zhi;
  };
  const c cases[] = {
      {"the last gpath, single-layer", 0, 0, false, {}, 0, 0},
      {"next on layer 2 over it", 2, 2, true, {500, 50, 500, 50}, 1, 2},
      {"next on layer 1 only", 1, 1, false, {}, 0, 0},
  };
  for (const c& k : cases) {
    gpath_typ* g = rect(conn, {0, 0, 1000, 100}, DIR_E);
    std::vector<gpath_typ*> gs{g};
    if (k.next_zlo) gs.push_back(rect(conn, {400, 0, 600, 2000}, DIR_N, k.next_zlo, k.next_zhi));
    make_current(chain(gs));
    probe_typ* v = probe({500, 50, 500, 50}, DIR_NONE);
    v->setLayers(1, 4);
    v->zpt = 1;
    EXPECT_EQ(gpath_allows_via(v), k.allowed) << k.what;
    if (k.allowed) {
      EXPECT_TRUE(box_typ(*v).sameBox(k.via_box)) << k.what;
      EXPECT_EQ(v->zlo, k.zlo) << k.what;
      EXPECT_EQ(v->zhi, k.zhi) << k.what;
    }
    rtrprb_free_probe(v);
  }
}

TEST_F(gpath_chain_test, AShapeIsMatchedToTheGpathThatHoldsItOrWidensOne) {
  gpath_typ* low = rect(conn, {0, 0, 1000, 1000}, DIR_E, 1, 1);
  gpath_typ* wide = rect(conn, {500, 0, 3000, 1000}, DIR_E, 1, 1);
  gpath_typ* head = chain({low, wide});
  shape_typ* s = create_rect_shape(nullptr, OBJ_NONE, 600, 100, 900, 200, 3, 3);
  // Only in the plane: no match without flags, the largest overlap with
  // bit 0 (both overlap it fully: the first), the layers widened with bit 1.
  EXPECT_EQ(find_gpath_for_shape(head, s, 0), nullptr);
  EXPECT_EQ(find_gpath_for_shape(head, s, gpath_shape_flags::kLargestOverlap), low);
  EXPECT_EQ(low->zhi, 1);
  EXPECT_EQ(find_gpath_for_shape(head, s, gpath_shape_flags::kLargestOverlap | gpath_shape_flags::kWidenLayers), wide);
  EXPECT_EQ(wide->zlo, 1);
  EXPECT_EQ(wide->zhi, 3);
  // Now on a layer of the wide one, it holds the shape outright.
  EXPECT_EQ(find_gpath_for_shape(head, s, 0), wide);
  delete_shape(s);
}

TEST_F(gpath_chain_test, OpeningAGpathSkipsCutLayersAndSplitsALongOne) {
  layer_record(3)->cut = true;
  struct c {
    const char* what;
    box_typ box;
    int zlo;
    size_t pieces;
    int open_lo, open_hi;
    int32_t middle_ylo, middle_yhi;
  };
  const c cases[] = {
      {"short: opened whole", {0, 0, 1000, 3000}, 2, 1, 1, 4, 0, 3000},
      {"long: only the middle opens", {0, 0, 1000, 5000}, 2, 3, 1, 4, 1500, 3500},
  };
  for (const c& k : cases) {
    gpath_typ* g = rect(conn, k.box, DIR_N, k.zlo, k.zlo);
    conn->gpaths = g;
    EXPECT_TRUE(widen_gpath_layers(conn, g, nullptr, 1, 0)) << k.what;
    std::vector<gpath_typ*> got = members(conn->gpaths);
    ASSERT_EQ(got.size(), k.pieces) << k.what;
    gpath_typ* m = got[k.pieces / 2];
    EXPECT_EQ(m->zlo, k.open_lo) << k.what;
    EXPECT_EQ(m->zhi, k.open_hi) << k.what;
    EXPECT_EQ(m->dir(), DIR_NONE) << k.what;
    EXPECT_EQ(m->ylo, k.middle_ylo) << k.what;
    EXPECT_EQ(m->yhi, k.middle_yhi) << k.what;
    if (k.pieces == 3) {
      EXPECT_EQ(got[0]->yhi, 2500);
      EXPECT_EQ(got[2]->ylo, 2500);
      EXPECT_EQ(got[2]->zlo, k.zlo);
    }
  }
  layer_record(3)->cut = false;
  EXPECT_EQ(next_noncut_layer(4, 1), 4);
  EXPECT_EQ(next_noncut_layer(1, -1), 1);
}

TEST_F(gpath_chain_test, OneLayerCannotBeOpened) {
  const int saved = design_layer_count;
  design_layer_count = 1;
  gpath_typ* g = rect(conn, {0, 0, 100, 1000}, DIR_N);
  EXPECT_FALSE(widen_gpath_layers(conn, g, nullptr, 1, 0));
  design_layer_count = saved;
  EXPECT_EQ(g->zhi, 1);
}

TEST_F(gpath_chain_test, ASplitPieceRunningLikeItsNeighbourIsFoldedIntoIt) {
  // A middle piece without direction at the end of a northward gpath,
  // followed by a northward gpath of the same width and layers end to end:
  // the middle piece is folded into the follower.
  gpath_typ* f = rect(conn, {0, 0, 100, 1000}, DIR_N);
  gpath_typ* m = rect(conn, {0, 1000, 100, 1200}, DIR_N);
  gpath_typ* l = rect(conn, {0, 1200, 100, 3000}, DIR_N);
  conn->gpaths = chain({f, m, l});
  EXPECT_EQ(unspike_gpath(m, conn), 1);
  std::vector<gpath_typ*> got = members(conn->gpaths);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], l);
  EXPECT_EQ(l->ylo, 1000);
  EXPECT_EQ(l->yhi, 3000);
}

TEST_F(gpath_chain_test, TheRepairOpensWhereASideStoppedAndNothingWhenBothGotThrough) {
  struct c {
    const char* what;
    int forward[3], backward[3];
    int opened;
  };
  const c cases[] = {
      {"from side stopped in the first", {5, 0, 0}, {0, 0, 0}, 1},
      {"to side stopped in the last", {0, 0, 0}, {0, 0, 4}, 1},
      {"both sides went all the way", {1, 1, 1}, {1, 1, 1}, 0},
  };
  for (const c& k : cases) {
    std::vector<gpath_typ*> gs{rect(conn, {0, 0, 100, 200}, DIR_N), rect(conn, {0, 200, 100, 400}, DIR_N),
                               rect(conn, {0, 400, 100, 600}, DIR_N)};
    for (int i = 0; i < 3; ++i)
      gs[i]->polygon_word = static_cast<uint32_t>(k.forward[i]) | (static_cast<uint32_t>(k.backward[i]) << 16);
    conn->gpaths = chain(gs);
    EXPECT_EQ(widen_stuck_gpaths(conn), k.opened) << k.what;
    EXPECT_EQ(conn->gpaths, gs[0]) << k.what;
    int open = 0;
    for (gpath_typ* g : members(conn->gpaths)) open += g->zhi > 1;
    EXPECT_EQ(open, k.opened) << k.what;
  }
}

TEST_F(gpath_chain_test, ARoutedWireIsCutIntoRunsAGpathWideEachGrownByHalfOfIt) {
  const int32_t saved = gpath_width();
  gpath_width() = 100;
  // Along x with a short jog up (one run, 50 high), then up (a bend: a new
  // run), then along x again on layer 2 (a new run on another layer).
  wire_typ* w = fresh.wire(net, a, b, 1, 10, {{0, 0}, {3000, 0}, {3000, 40}, {3000, 2000}});
  ASSERT_NE(w, nullptr);
  shape_typ* last = w->shape;
  while (last->next) last = last->next;
  last->next = create_path_shape(nullptr, OBJ_WIRE, 3000, 2000, 5000, 2000, 10, 0, 2);
  EXPECT_EQ(wire_to_gpaths(w), 3);
  struct piece {
    std::array<int32_t, 4> box;
    int layer, dir;
  };
  const piece expected[] = {{{-55, -55, 3055, 95}, 1, DIR_E},
                            {{2945, -15, 3055, 2055}, 1, DIR_N},
                            {{2945, 1945, 5055, 2055}, 2, DIR_E}};
  std::vector<gpath_typ*> made = members(w->gpaths);
  ASSERT_EQ(made.size(), std::size(expected));
  for (size_t i = 0; i < made.size(); ++i) {
    const gpath_typ* g = made[i];
    EXPECT_EQ((std::array<int32_t, 4>{g->xlo, g->ylo, g->xhi, g->yhi}), expected[i].box) << i;
    EXPECT_EQ(g->zlo, expected[i].layer) << i;
    EXPECT_EQ(g->zhi, expected[i].layer) << i;
    EXPECT_EQ(g->dir(), expected[i].dir) << i;
    EXPECT_EQ(g->wire(), w) << i;
  }
  w->gpaths = nullptr;
  gpath_width() = saved;
}

}  // namespace
