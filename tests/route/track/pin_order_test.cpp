// Wire partitioning and the pin-order core on a board of two rows of
// global tiles: where a global path is cut, which way an edge's order is
// read onto its neighbour, and a whole troute sweep whose runs must end on
// tracks apart from one another in the order of their pads.
#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/shapes/shape_chains.h"
#include "database/summary.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "reader/global_wiring.h"
#include "route/cleanup/net_islands.h"
#include "route/control/routing_params.h"
#include "route/global/gpath_ops.h"
#include "route/global/groute_model.h"
#include "route/track/pin_order.h"
#include "route/track/troute_pass.h"
#include "route/track/troute_state.h"
#include "route/track/wire_partition.h"
#include "runtime/assertions.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "undo/undo.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kTile = 2048;

// 2400 x 800 mil (24000 x 8000 units): tiles of 2048 make rows 1 to 4.
// Each net joins a pad at the left end to one at the right end; A's pads
// lie above B's, C's above D's.
const char* const kRows = R"((pcb rows.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer L1 (type signal) (direction horizontal))
    (layer L2 (type signal) (direction vertical))
    (boundary (rect pcb 0 0 2400 800))
    (via via20)
    (rule (width 10) (clearance 8))
  )
  (placement (component COL (place U1 200 400 front 0) (place U2 2200 400 front 0)))
  (library
    (image COL (pin pad 1 0 150) (pin pad 2 0 50) (pin pad 3 0 -50) (pin pad 4 0 -150))
    (padstack pad (shape (rect L1 -15 -15 15 15)) (attach off))
    (padstack via20 (shape (rect L1 -10 -10 10 10)) (shape (rect L2 -10 -10 10 10)) (attach off))
  )
  (network
    (net A (pins U1-1 U2-1))
    (net B (pins U1-2 U2-2))
    (net C (pins U1-3 U2-3))
    (net D (pins U1-4 U2-4))
  )
))";

net_typ* net_named(const std::string& name) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->name && name == n->name) return n;
  return nullptr;
}

wire_typ* only_connection(net_typ* net) {
  wire_typ* found = nullptr;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED) found = w;
  return found;
}

// A one-layer path gpath as the global router leaves it: a tile wide less
// two, on layer 1.
gpath_typ* give_gpath(wire_typ* w, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int dir) {
  net_typ* net = w->net();
  gpath_typ* g = create_path_gpath(&net->gpath_list, kGpathOwnerKind, x1, y1, x2, y2, kTile - 2, dir, 1);
  g->setLayers(1, 1);
  set_gpath_layers(g, 1, 1);
  g->setOwner(w, kGpathOwnerKind);
  g->setNext(nullptr);
  w->gpaths = g;
  return g;
}

std::vector<std::pair<int32_t, int32_t>> edge_pin_points(const net_typ* net) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const term_typ* t = net->first_term; t; t = t->pterm)
    if (is_edge_pin(t)) out.push_back({t->x, t->y});
  std::sort(out.begin(), out.end());
  return out;
}

int live_connections(const net_typ* net) {
  int n = 0;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) n += w->state() != WIRE_DELETED;
  return n;
}

// A's one connection, from its pad at the left end.
wire_typ* a_from_the_left() {
  wire_typ* w = only_connection(net_named("A"));
  if (w->from->x > w->to->x) w->setTerms(w->to, w->from, true);
  return w;
}

// A wire of B on the layer between the two points: an obstacle for A.
void lay_b_wire(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int dir, int layer) {
  wire_typ* b = only_connection(net_named("B"));
  shape_typ* s = create_path_shape(b, OBJ_WIRE, x1, y1, x2, y2, 100, dir, layer);
  b->shape = s;
  zone_add_shape(s);
}

// A's connection from the left given a global path along y on the layer
// and cut at x 4096: the edge pin there, narrowed to 200 across its edge,
// and the path.
struct cut_pin {
  term_typ* pin = nullptr;
  gpath_typ* gpath = nullptr;
};
cut_pin cut_a_at_4096(int32_t y, int layer) {
  wire_typ* w = a_from_the_left();
  cut_pin out;
  out.gpath = give_gpath(w, 2000, y, 22000, y, DIR_E);
  out.gpath->setLayers(layer, layer);
  set_gpath_layers(out.gpath, layer, layer);
  if (cut_connection(w, 4096, y - 20, 22000, y + 20, out.gpath) != 1) return out;
  for (term_typ* t = net_named("A")->first_term; t; t = t->pterm)
    if (is_edge_pin(t)) out.pin = t;
  if (out.pin) slide_terminal(out.pin, false, y, 200);
  return out;
}

class PinOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    forget_troute_state();
    fresh = std::make_unique<design_builder>(0);
    folder = load_design_text(design(), "kv_pin_order_");
    groute.tile_size = kTile;
    partition_mode = 2;
    troute_reset_state(0, 0);
  }
  void TearDown() override {
    fresh.reset();
    reset_units();
    forget_troute_state();
    partition_mode = 0;
    fs::remove_all(folder);
  }
  virtual std::string design() const { return kRows; }
  std::unique_ptr<design_builder> fresh;
  fs::path folder;
};

struct cut_row {
  const char* what;
  int32_t x1, y1, x2, y2;
  int dir;
  bool routed;  // the connection already has a wire shape
  // A routed wire of the net lies in the run from x 10000 to 11000.
  bool wired_beside;
  std::vector<std::pair<int32_t, int32_t>> pins;
};

void PrintTo(const cut_row& r, std::ostream* os) { *os << r.what; }

class CutTable : public PinOrder, public ::testing::WithParamInterface<cut_row> {};

// Net A's pads lie at (2000, 5500) and (22000, 5500); row 3 spans y 4096
// to 6144, row 2 y 2048 to 4096.
TEST_P(CutTable, AGpathRunIsCutWhereItCrossesTileLinesClearOfItsTerminals) {
  const cut_row& r = GetParam();
  net_typ* a = net_named("A");
  ASSERT_NE(a, nullptr);
  wire_typ* w = only_connection(a);
  ASSERT_NE(w, nullptr);
  give_gpath(w, r.x1, r.y1, r.x2, r.y2, r.dir);
  if (r.routed) w->shape = create_path_shape(w, OBJ_WIRE, 2000, 5500, 22000, 5500, 100, DIR_E, 1);
  if (r.wired_beside) {
    shape_typ* s = create_path_shape(nullptr, OBJ_WIRE, 10000, 3072, 11000, 3072, 100, DIR_E, 1);
    // Between two points of its own, so that it closes no loop with the
    // connection's pieces.
    term_typ* left = create_pseudo_term(10000, 3072, 1, a, true);
    term_typ* right = create_pseudo_term(11000, 3072, 1, a, true);
    wire_typ* piece = add_wire(left, right, 100, 1, a, s, w, true);
    ASSERT_NE(piece, nullptr);
    zone_add_shape(s);
  }
  partition_in_area(nullptr);
  EXPECT_EQ(edge_pin_points(a), r.pins);
  // Every pin splits the connection once more.
  EXPECT_EQ(live_connections(a), static_cast<int>(r.pins.size()) + 1 + (r.wired_beside ? 1 : 0));
  if (r.routed) {
    delete_shape(w->shape);
    w->shape = nullptr;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CutTable,
    ::testing::Values(
        // Row 2 clear of both pads: cut at the first and last tile lines it
        // crosses whole.
        cut_row{"a run over three tiles", kTile / 2, 3072, 7 * kTile / 2, 3072, DIR_E, false, false, {{2048, 3072}, {6144, 3072}}},
        cut_row{"the same run going west", 7 * kTile / 2, 3072, kTile / 2, 3072, DIR_W, false, false, {{2048, 3072}, {6144, 3072}}},
        // A box one tile long crosses no line whole.
        cut_row{"a box one tile long", kTile / 2, 3072, kTile / 2 + 2, 3072, DIR_E, false, false, {}},
        // Row 3 holds both pads: the cuts keep two wire pitches from them
        // and then snap inward to the tile lines.
        cut_row{"a run between the pads", 2000, 5120, 22000, 5120, DIR_E, false, false, {{4096, 5120}, {20480, 5120}}},
        cut_row{"a routed connection", 2000, 5120, 22000, 5120, DIR_E, true, false, {}},
        // The net's own wire in the run moves the first cut beyond it, two
        // wire pitches and then to the next tile line.
        cut_row{"a run past a wire of its net", kTile / 2, 3072, 21504, 3072, DIR_E, false, true, {{12288, 3072}, {20480, 3072}}}));

// Partitioning by grid cells (the first partition mode, as a toporoute
// before any troute command uses it): every cell border a connection's
// gpath chain or routed wire crosses cuts it, whatever its terminals.
struct grid_row {
  const char* what;
  int cells;
  int32_t x1, x2;  // A's run along y 3072, going east or west
  bool routed;     // A already has its wire along the run
  std::vector<std::pair<int32_t, int32_t>> pins;
  int vias;
};

void PrintTo(const grid_row& r, std::ostream* os) { *os << r.what; }

class GridTable : public PinOrder, public ::testing::WithParamInterface<grid_row> {};

int xyz_points(const net_typ* net) {
  int n = 0;
  for (const term_typ* t = net->first_term; t; t = t->pterm) n += t->node() == XYZ;
  return n;
}

TEST_P(GridTable, EveryCellBorderTheConnectionCrossesCutsIt) {
  const grid_row& r = GetParam();
  partition_mode = 0;
  net_typ* a = net_named("A");
  ASSERT_NE(a, nullptr);
  wire_typ* w = a_from_the_left();
  give_gpath(w, r.x1, 3072, r.x2, 3072, r.x2 > r.x1 ? DIR_E : DIR_W);
  if (r.routed) {
    w->shape = create_path_shape(w, OBJ_WIRE, r.x1, 3072, r.x2, 3072, 100, r.x2 > r.x1 ? DIR_E : DIR_W, 1);
    zone_add_shape(w->shape);
  }
  partition_by_grid(r.cells);
  EXPECT_EQ(edge_pin_points(a), r.pins);
  EXPECT_EQ(xyz_points(a), r.vias);
  EXPECT_EQ(live_connections(a), static_cast<int>(r.pins.size()) + r.vias + 1);
  // Each piece keeps its own stretch of the chain: it runs from the
  // piece's start to its end, a unit short of each cut.
  for (const wire_typ* c = a->first_wire; c; c = c->next_in_net) {
    if (c->state() == WIRE_DELETED || r.routed) continue;
    ASSERT_NE(c->gpaths, nullptr);
    const gpath_typ* g = c->gpaths;
    EXPECT_EQ(g->nextGPath(), nullptr);
    const int32_t lo = std::min(g->xpt, g->xsize), hi = std::max(g->xpt, g->xsize);
    for (const term_typ* t : {c->from, c->to}) {
      if (!is_edge_pin(t)) continue;
      EXPECT_TRUE(t->x == lo - 1 || t->x == hi + 1) << "a piece at " << t->x << " runs " << lo << " to " << hi;
    }
  }
  // A routed connection is cut into wires that meet at the vias.
  if (r.routed) {
    int wired = 0;
    for (const wire_typ* c = a->first_wire; c; c = c->next_in_net) wired += c->state() != WIRE_DELETED && c->shape;
    EXPECT_EQ(wired, r.vias + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cells, GridTable,
    ::testing::Values(
        grid_row{"cells of one tile", 1, kTile / 2, 7 * kTile / 2, false, {{2048, 3072}, {4096, 3072}, {6144, 3072}}, 0},
        grid_row{"the same going west", 1, 7 * kTile / 2, kTile / 2, false, {{2048, 3072}, {4096, 3072}, {6144, 3072}}, 0},
        grid_row{"cells of two tiles", 2, kTile / 2, 7 * kTile / 2, false, {{4096, 3072}}, 0},
        grid_row{"a run inside one cell", 2, kTile / 2, 3 * kTile / 2, false, {}, 0},
        grid_row{"a routed connection", 1, kTile / 2, 7 * kTile / 2, true, {}, 3}));

// A route pass that does not follow the track router takes a partitioned
// connection whole again while no wire lays its pieces: one connection
// between the pads, with the one run of the chain it had before the cuts
// (the pieces of the first mode each kept a stretch a unit short of each
// cut), and no edge pin or point left.  Pieces a wire lays keep their
// vias.
struct rejoin_row {
  const char* what;
  int mode;  // the partition mode: 0 grid cells, 2 along the gpath
  int32_t x1, x2;
  bool routed;
  int connections, points;  // left afterwards
};

void PrintTo(const rejoin_row& r, std::ostream* os) { *os << r.what; }

class RejoinTable : public PinOrder, public ::testing::WithParamInterface<rejoin_row> {};

TEST_P(RejoinTable, PiecesNoWireLaysAreOneConnectionAgainAlongTheWholeRun) {
  const rejoin_row& r = GetParam();
  partition_mode = r.mode;
  net_typ* a = net_named("A");
  ASSERT_NE(a, nullptr);
  wire_typ* w = a_from_the_left();
  const int dir = r.x2 > r.x1 ? DIR_E : DIR_W;
  gpath_typ* run = give_gpath(w, r.x1, 3072, r.x2, 3072, dir);
  if (r.routed) {
    w->shape = create_path_shape(w, OBJ_WIRE, r.x1, 3072, r.x2, 3072, 100, dir, 1);
    zone_add_shape(w->shape);
  }
  if (r.mode == 0) partition_by_grid(1);
  else ASSERT_EQ(cut_connection(w, 4096, 2048, 18432, 4096, run), 2);
  ASSERT_GT(live_connections(a), 1);
  rejoin_unwired_track_points();
  EXPECT_TRUE(edge_pin_points(a).empty());
  EXPECT_EQ(xyz_points(a), r.points);
  EXPECT_EQ(live_connections(a), r.connections);
  if (r.routed) return;
  const wire_typ* c = only_connection(a);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->from->isPinOrSmd() && c->to->isPinOrSmd());
  ASSERT_NE(c->gpaths, nullptr);
  const gpath_typ* g = c->gpaths;
  EXPECT_EQ(g->nextGPath(), nullptr);
  EXPECT_EQ(std::make_pair(g->xpt, g->xsize), std::make_pair(r.x1, r.x2));
  EXPECT_EQ(g->p_object, c);
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, RejoinTable,
    ::testing::Values(rejoin_row{"cells of one tile", 0, kTile / 2, 7 * kTile / 2, false, 1, 0},
                      rejoin_row{"the same going west", 0, 7 * kTile / 2, kTile / 2, false, 1, 0},
                      rejoin_row{"cut along the gpath", 2, 2000, 22000, false, 1, 0},
                      rejoin_row{"a routed connection", 0, kTile / 2, 7 * kTile / 2, true, 4, 3}));

// The rows board with a rule region over the middle of row 2.
class RegionPartition : public PinOrder {
 protected:
  std::string design() const override {
    std::string d = kRows;
    const std::string at = "    (rule (width 10) (clearance 8))\n";
    d.insert(d.find(at) + at.size(), "    (region MIDDLE (rect L1 800 200 1200 400) (rule (width 10)))\n");
    return d;
  }
};

// Partitioning inside the troute area walks each rule region once more:
// a run the plain walk cut at the tile lines it crosses whole is cut again
// where it enters and leaves the region, at the region's own borders.
TEST_F(RegionPartition, ARuleRegionCutsTheRunsThroughItAtItsBorders) {
  net_typ* a = net_named("A");
  ASSERT_NE(a, nullptr);
  give_gpath(a_from_the_left(), kTile / 2, 3072, 21504, 3072, DIR_E);
  partition_in_area(nullptr);
  const std::vector<std::pair<int32_t, int32_t>> want{{2048, 3072}, {8000, 3072}, {12000, 3072}, {20480, 3072}};
  EXPECT_EQ(edge_pin_points(a), want);
  EXPECT_EQ(live_connections(a), 5);
}

// On the rows board the track router's sweep leaves a wire of A (10
// wide) from a point of its own west of A's left pad (x 1810, 40 off the
// pad, below it) up past the pad, along the top and down to the right
// pad, with the left pad's connection still open.  The wire's copper
// overlaps the left pad's west edge while its centre line passes it by:
// the pads are one piece of copper only through that overlap, and the
// pass settles the open connection with a bridge.  The completion's
// repair then takes the stub from the point, which holds one wire, up to
// the right pad.  The left pad, which no wire written reaches now, is open
// again: the bridge made before the repair kept it counted joined.
TEST_F(PinOrder, APadTheRepairLeavesWithoutCopperIsCountedOpenAgain) {
  net_typ* a = net_named("A");
  ASSERT_NE(a, nullptr);
  wire_typ* open = only_connection(a);
  ASSERT_NE(open, nullptr);
  term_typ* left = open->from->x < open->to->x ? open->from : open->to;
  term_typ* right = open->otherEnd(left);
  term_typ* point = create_pseudo_term(1810, 5000, 1, a, true);
  ASSERT_NE(point, nullptr);
  wire_typ* stub = irtu_create_wire(point, right, nullptr, true, 0);
  ASSERT_NE(stub, nullptr);
  stub->width = 100;
  shape_typ* up = create_path_shape(stub, OBJ_WIRE, 1810, 5000, 1810, 7000, 100, DIR_N, 1);
  shape_typ* along = create_path_shape(stub, OBJ_WIRE, 1810, 7000, 22000, 7000, 100, DIR_E, 1);
  shape_typ* down = create_path_shape(stub, OBJ_WIRE, 22000, 7000, 22000, 5500, 100, DIR_S, 1);
  up->next = along;
  along->next = down;
  stub->shape = up;
  for (shape_typ* s = up; s; s = s->next) zone_add_shape(s);
  settle_covered_connections(true);
  ASSERT_EQ(count_unrouted(), 3) << "B, C and D open: A's pads are one piece of copper";
  repair_after_completion();
  int shaped = 0;
  for (const wire_typ* w = a->first_wire; w; w = w->next_in_net) shaped += w->state() != WIRE_DELETED && w->shape;
  EXPECT_EQ(shaped, 0) << "the stub went";
  EXPECT_EQ(count_unrouted(), 4);
  EXPECT_TRUE(has_unrouted_connection(a));
}

// The sweep's wire from a point of its own stops short of the pad it
// joins: a 200-wide wire of A from a point 50 off the left pad's west
// edge (x 1800, level with the pad) up, along the top and down to the
// right pad.  Its centre line misses the left pad, but the point's own
// copper lies on it: settling after the pass takes the point onto the
// pad, so the wire the repair finds joins the two pads and stays, and A
// is routed.  Bridged instead, the point held one wire and the repair
// took the wire away.
TEST_F(PinOrder, APointWhoseCopperLiesOnThePadIsThePadsAfterThePass) {
  net_typ* a = net_named("A");
  ASSERT_NE(a, nullptr);
  wire_typ* open = only_connection(a);
  ASSERT_NE(open, nullptr);
  term_typ* left = open->from->x < open->to->x ? open->from : open->to;
  term_typ* right = open->otherEnd(left);
  term_typ* point = create_pseudo_term(1800, 5500, 1, a, true);
  ASSERT_NE(point, nullptr);
  wire_typ* stub = irtu_create_wire(point, right, nullptr, true, 0);
  ASSERT_NE(stub, nullptr);
  stub->width = 200;
  shape_typ* up = create_path_shape(stub, OBJ_WIRE, 1800, 5500, 1800, 7000, 200, DIR_N, 1);
  shape_typ* along = create_path_shape(stub, OBJ_WIRE, 1800, 7000, 22000, 7000, 200, DIR_E, 1);
  shape_typ* down = create_path_shape(stub, OBJ_WIRE, 22000, 7000, 22000, 5500, 200, DIR_S, 1);
  up->next = along;
  along->next = down;
  stub->shape = up;
  for (shape_typ* s = up; s; s = s->next) zone_add_shape(s);
  settle_covered_connections(true);
  ASSERT_EQ(count_unrouted(), 3) << "B, C and D open";
  EXPECT_TRUE((stub->from == left && stub->to == right) || (stub->from == right && stub->to == left))
      << "the wire ends on both pads";
  repair_after_completion();
  int shaped = 0;
  for (const wire_typ* w = a->first_wire; w; w = w->next_in_net) shaped += w->state() != WIRE_DELETED && w->shape;
  EXPECT_EQ(shaped, 1) << "the wire stays";
  EXPECT_EQ(count_unrouted(), 3);
  EXPECT_FALSE(has_unrouted_connection(a));
}

// The chain a partitioning walks: a gpath stored backwards is turned
// round (error code 1), and corridor rectangles meeting at an L become a
// copy of two centre-line paths that meet at the corner point.
TEST_F(PinOrder, AChainIsRepairedAndItsRectanglesWalkedAsCentreLines) {
  net_typ* a = net_named("A");
  ASSERT_NE(a, nullptr);
  wire_typ* w = a_from_the_left();
  // Along row 3 to x 12000, then a second piece stored from its far end.
  gpath_typ* g1 = give_gpath(w, 2000, 5500, 12000, 5500, DIR_E);
  gpath_typ* g2 = create_path_gpath(&a->gpath_list, kGpathOwnerKind, 22000, 5500, 12000, 5500, kTile - 2, DIR_W, 1);
  set_gpath_layers(g2, 1, 1);
  g2->setOwner(w, kGpathOwnerKind);
  g2->setNext(nullptr);
  g1->setNext(g2);
  EXPECT_EQ(check_gpath_chain(w, true), 1);
  EXPECT_EQ(g2->xpt, 12000);
  EXPECT_EQ(g2->xsize, 22000);
  EXPECT_EQ(g2->dir(), DIR_E);
  EXPECT_EQ(check_gpath_chain(w, false), 0);

  // Two rectangles: along row 3 from the left pad, then up a column at
  // its right end.
  gpath_typ* r1 = create_rect_gpath(&a->gpath_list, kGpathOwnerKind, 1000, 4600, 9000, 6400, 1, 1);
  gpath_typ* r2 = create_rect_gpath(&a->gpath_list, kGpathOwnerKind, 8000, 5000, 9800, 7800, 1, 1);
  for (gpath_typ* r : {r1, r2}) {
    set_gpath_layers(r, 1, 1);
    r->setOwner(w, kGpathOwnerKind);
  }
  r1->setDir(DIR_E);
  r2->setDir(DIR_N);
  r1->setNext(r2);
  r2->setNext(nullptr);
  w->gpaths = r1;
  gpath_typ* copy = nullptr;
  gpath_typ* first = nullptr;
  gpath_typ* last = nullptr;
  ASSERT_TRUE(prepare_gpath_walk(w, &copy, 1, &first, &last));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(first, copy);
  ASSERT_NE(first->nextGPath(), nullptr);
  EXPECT_EQ(first->nextGPath(), last);
  for (const gpath_typ* g : {first, last}) EXPECT_TRUE(g->isPath());
  // The row's centre line y 5500 and the column's x 8900 meet at (8900, 5500).
  EXPECT_EQ(std::make_pair(first->xsize, first->ysize), std::make_pair(8900, 5500));
  EXPECT_EQ(std::make_pair(last->xpt, last->ypt), std::make_pair(8900, 5500));
  EXPECT_EQ(first->ypt, 5500);
  EXPECT_EQ(last->xsize, 8900);
  delete_gpath_chain(copy, false);
}

struct reverse_row {
  const char* what;
  int side_a, column_a, row_a;
  int side_b, column_b, row_b;
  bool reverse;
};

void PrintTo(const reverse_row& r, std::ostream* os) { *os << r.what; }

class ReverseTable : public ::testing::TestWithParam<reverse_row> {};

TEST_P(ReverseTable, AnOrderIsReadBackwardsOnlyWhereTheWiresTurnAgainstIt) {
  const reverse_row& r = GetParam();
  pad_edge a, b;
  a.side = r.side_a, a.column = r.column_a, a.row = r.row_a;
  b.side = r.side_b, b.column = r.column_b, b.row = r.row_b;
  EXPECT_EQ(reverse_needed(&a, &b), r.reverse);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, ReverseTable,
    ::testing::Values(reverse_row{"two left sides in one row", pad_side::kLeft, 1, 1, pad_side::kLeft, 4, 1, false},
                      reverse_row{"two bottom sides in one column", pad_side::kBottom, 2, 1, pad_side::kBottom, 2, 3, false},
                      reverse_row{"a right side turning up to a top side", pad_side::kRight, 1, 1, pad_side::kTop, 2, 2, true},
                      reverse_row{"a top side turning to a left side", pad_side::kTop, 1, 1, pad_side::kLeft, 2, 1, false}));

// The whole sweep on gpaths as the global router leaves them: each net's
// run along its row's centre from pad to pad.
TEST_F(PinOrder, EachRowsRunsEndOnSeparateTracksInTheOrderOfTheirPads) {
  const std::map<std::string, int32_t> row_centre = {{"A", 5120}, {"B", 5120}, {"C", 3072}, {"D", 3072}};
  for (const auto& [name, y] : row_centre) {
    wire_typ* w = only_connection(net_named(name));
    ASSERT_NE(w, nullptr);
    // From the centre of one pad's tile to the other's, in the
    // connection's direction, as the global router stores them.
    const bool from_left = w->from->x < w->to->x;
    give_gpath(w, from_left ? 1024 : 21504, y, from_left ? 21504 : 1024, y, from_left ? DIR_E : DIR_W);
  }
  set_design_has_gpaths(true);
  troute_state.flags = (troute_state.flags & ~troute_flag::kCommandBits) |
                       (troute_flag::kConstraintGraph | troute_flag::kInsert | troute_flag::kPartition |
                        troute_flag::kPartitionNew | troute_flag::kXyz);
  troute_state.troute_mode = 3;
  {
    output_capture quiet;
    run_command_kind(kKindTroute);
  }
  // Every piece of every net, the pad wires included, is inserted.
  EXPECT_EQ(troute_state.inserted, 12);
  EXPECT_EQ(troute_state.failed, 0);
  // The track of each net: where its wiring crosses the middle of the
  // board.
  std::map<std::string, int32_t> track;
  for (const auto& [name, y] : row_centre) {
    for (const wire_typ* w = net_named(name)->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED) continue;
      for (const shape_typ* s = w->shape; s; s = s->next)
        if (s->ypt == s->ysize && std::min(s->xpt, s->xsize) <= 12000 && std::max(s->xpt, s->xsize) >= 12000)
          track[name] = s->ypt;
    }
    ASSERT_TRUE(track.count(name)) << name;
  }
  const int32_t pitch = 100 + 80;  // width and clearance
  EXPECT_GE(track["A"] - track["B"], pitch);
  EXPECT_GE(track["C"] - track["D"], pitch);
  // Each run stays within its own row of tiles, in line with its pads
  // (the edge pins were pulled to them), so that the pad wires run
  // straight.
  for (const char* n : {"A", "B"}) EXPECT_TRUE(track[n] >= 4096 && track[n] <= 6144) << n;
  for (const char* n : {"C", "D"}) EXPECT_TRUE(track[n] >= 2048 && track[n] <= 4096) << n;
  const std::map<std::string, int32_t> pad_y = {{"A", 5500}, {"B", 4500}, {"C", 3500}, {"D", 2500}};
  for (const auto& [name, y] : pad_y) EXPECT_EQ(track[name], y) << name;
  output_capture quiet;
  check_all_conflicts(-1);
  EXPECT_EQ(conflict_cross_total + conflict_clear_total, 0);
}

// Groups on the segment of row 3 after partitioning A's and B's runs: the
// pins of each net along the segment, split where their wires no longer
// join them.
struct group_row {
  const char* what;
  bool cut_a;  // A's wire between its two edge pins is gone
  std::vector<std::pair<std::string, std::vector<int32_t>>> groups;
};

void PrintTo(const group_row& r, std::ostream* os) { *os << r.what; }

class GroupTable : public PinOrder, public ::testing::WithParamInterface<group_row> {};

TEST_P(GroupTable, EachNetsPinsFormGroupsAlongTheSegmentAsTheirWiresJoinThem) {
  const group_row& r = GetParam();
  for (const char* name : {"A", "B"}) {
    wire_typ* w = only_connection(net_named(name));
    ASSERT_NE(w, nullptr);
    const bool from_left = w->from->x < w->to->x;
    give_gpath(w, from_left ? 3072 : 21504, 5120, from_left ? 21504 : 3072, 5120, from_left ? DIR_E : DIR_W);
  }
  partition_in_area(nullptr);
  if (r.cut_a) {
    int cut = 0;
    for (wire_typ* w = net_named("A")->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && is_edge_pin(w->from) && is_edge_pin(w->to)) {
        w->setType(WIRE_DELETED);
        ++cut;
      }
    ASSERT_EQ(cut, 1);
  }
  pin_order_run run;
  std::vector<pad_edge*> edges = build_pad_edges(run);
  std::vector<pa_segment*> segments = build_segments(run, edges);
  ASSERT_EQ(segments.size(), 1u);
  pa_segment* seg = segments.front();
  ASSERT_TRUE(try_order_segment(seg) || force_order(seg));
  segment_group_pass(run, seg, false, true, false);
  std::vector<std::pair<std::string, std::vector<int32_t>>> got;
  for (const pa_group* g = seg->first_group; g; g = g->next) {
    std::vector<int32_t> xs;
    for (const pa_pin* p : group_pins(g)) xs.push_back(p->term->x);
    got.push_back({g->first->term->pnet->name, xs});
  }
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, r.groups);
  clear_pad_edges();
  clear_pa_pins();
}

INSTANTIATE_TEST_SUITE_P(
    Wiring, GroupTable,
    ::testing::Values(group_row{"two nets wired through", false, {{"A", {4096, 20480}}, {"B", {4096, 20480}}}},
                      group_row{"one net cut between its pins", true,
                                {{"A", {4096}}, {"A", {20480}}, {"B", {4096, 20480}}}}));

// A pin pulled into line with the pad its wire leads to: along its tile
// side to the pad's centre, and off the pad by the pin's width and spacing
// when it lies on it or too close: wire 100, and clearance 80 with half the
// room a via to L2 needs beyond the wire (200 - 100) / 2, so 230.
struct align_row {
  const char* what;
  int32_t x, y;
  bool aligned;
  int32_t want_x, want_y;
};

void PrintTo(const align_row& r, std::ostream* os) { *os << r.what; }

class AlignTable : public PinOrder, public ::testing::WithParamInterface<align_row> {};

TEST_P(AlignTable, APinComesIntoLineWithItsPadAndOffIt) {
  const align_row& r = GetParam();
  net_typ* a = net_named("A");
  term_typ* pad = nullptr;
  for (term_typ* t = a->first_term; t; t = t->pterm)
    if (t->x == 2000) pad = t;
  ASSERT_NE(pad, nullptr);  // U1-1: 1850..2150 x 5350..5650
  term_typ* pin = create_pseudo_term(r.x, r.y, 1, a, true);
  ASSERT_NE(pin, nullptr);
  ASSERT_NE(add_wire(pin, pad, 100, 1, a, nullptr, nullptr, true), nullptr);
  pad_edge edge;
  edge.side = pad_side::kLeft;
  edge.box = box_typ(4096, 4096, 4096, 6144);
  pa_segment seg;
  seg.orientation = 1;
  seg.box = box_typ(0, 4096, 24000, 6144);
  pa_pin p;
  p.edge = &edge;
  p.term = pin;
  p.kind = 1;
  EXPECT_EQ(align_pin_to_end(&seg, pad, &p), r.aligned);
  EXPECT_EQ(pin->x, r.want_x);
  EXPECT_EQ(pin->y, r.want_y);
}

INSTANTIATE_TEST_SUITE_P(
    Pins, AlignTable,
    ::testing::Values(align_row{"well clear of the pad", 4096, 5120, true, 4096, 5500},
                      align_row{"on the pad, right of its centre", 2050, 5400, true, 2150 + 230, 5500},
                      align_row{"on the pad, left of its centre", 1950, 5600, true, 1850 - 230, 5500},
                      align_row{"beside the pad within its reach", 2250, 5450, true, 2150 + 230, 5500},
                      // A wire from a pad to a pin above it leaves by the
                      // pad's top: no line along the segment to pull into.
                      align_row{"straight above the pad", 2000, 6000, false, 2000, 6000}));

// The ordered pins of one tile side spread along the first pin's slot:
// each as wide as its wire (100), apart by its spacing (130: clearance 80
// with half the room a via to L2 needs beyond the wire), the whole run
// centred in the slot, or packed from its low end when it does not fit.
struct spread_row {
  const char* what;
  int32_t slot;
  std::vector<int32_t> centres;
};

void PrintTo(const spread_row& r, std::ostream* os) { *os << r.what; }

class SpreadTable : public PinOrder, public ::testing::WithParamInterface<spread_row> {};

TEST_P(SpreadTable, PinsSitSideBySideAtTheirWidthsAndSpacingsCentredInTheSlot) {
  const spread_row& r = GetParam();
  std::vector<std::unique_ptr<pa_pin>> owned;
  std::vector<pa_pin*> pins;
  for (const char* name : {"A", "B", "C"}) {
    net_typ* net = net_named(name);
    ASSERT_NE(net, nullptr);
    term_typ* pad = net->first_term;
    term_typ* t = create_pseudo_term(10000 + 10 * static_cast<int32_t>(pins.size()), 4096, 1, net, true);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(add_wire(t, pad, 100, 1, net, nullptr, nullptr, true), nullptr);
    owned.push_back(std::make_unique<pa_pin>());
    owned.back()->term = t;
    pins.push_back(owned.back().get());
  }
  // The slot: the first pin's shape along the tile side.
  shape_typ* slot = pins.front()->term->shape;
  ASSERT_NE(slot, nullptr);
  const bool zoned = slot->zoned();
  if (zoned) unzone_shape(slot);
  slot->xlo = 10000, slot->xhi = 10000 + r.slot, slot->ylo = 4096 - 20, slot->yhi = 4096 + 20;
  slot->setCentreFromBox();
  if (zoned) zone_add_shape(slot);
  spread_by_widths(pins);
  std::vector<int32_t> got;
  for (const pa_pin* p : pins) got.push_back(p->term->x);
  EXPECT_EQ(got, r.centres);
  // The first pin's shape is narrowed to its width about its centre.
  EXPECT_EQ(slot->xhi - slot->xlo, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, SpreadTable,
    ::testing::Values(spread_row{"a slot with room to spare", 2000, {10770, 11000, 11230}},
                      spread_row{"a slot too short for the pins", 300, {10050, 10280, 10510}}));

// Edge pins that partitioning or a later move left where no tile side
// needs them become plain points before the edges are built: one on the
// border of the grid, one lying on the pad its wire leads to.
struct stray_row {
  const char* what;
  int32_t x, y;
  bool stray;
};

void PrintTo(const stray_row& r, std::ostream* os) { *os << r.what; }

class StrayTable : public PinOrder, public ::testing::WithParamInterface<stray_row> {};

TEST_P(StrayTable, AnEdgePinNoTileSideNeedsBecomesAPlainPoint) {
  const stray_row& r = GetParam();
  net_typ* a = net_named("A");
  wire_typ* w = only_connection(a);
  // Along the connection, as the global router stores it.
  const bool from_left = w->from->x < w->to->x;
  give_gpath(w, from_left ? 2000 : 22000, 5120, from_left ? 22000 : 2000, 5120, from_left ? DIR_E : DIR_W);
  partition_in_area(nullptr);
  term_typ* first = nullptr;
  for (term_typ* t = a->first_term; t; t = t->pterm)
    if (is_edge_pin(t) && t->x == 4096) first = t;
  ASSERT_NE(first, nullptr);
  slide_terminal(first, true, r.x, 100);
  slide_terminal(first, false, r.y, 100);
  pin_order_run run;
  build_pad_edges(run);
  EXPECT_EQ(!is_edge_pin(first), r.stray);
  EXPECT_EQ(first->node() == XYZ, r.stray);
  clear_pad_edges();
  clear_pa_pins();
}

INSTANTIATE_TEST_SUITE_P(
    Places, StrayTable,
    ::testing::Values(stray_row{"on its tile side", 4096, 5120, false},
                      stray_row{"on the grid's left border", 0, 5120, true},
                      stray_row{"on the pad it is wired to", 2100, 5500, true},
                      stray_row{"beside the pad, clear of it", 2400, 5500, false}));

// An exit pin whose straight run out of its pad was laid stays known as
// such once it is a plain point for the completion; the completion leaves
// from it alone only while it runs and holds to the laid exits, and a
// terminal elsewhere, of another net or after the exits are forgotten (a
// new sweep or design) is not taken for it.
struct laid_exit_row {
  const char* what;
  bool completing, held, moved, other_net, forgotten;
  bool leaves_from_pin;
};

void PrintTo(const laid_exit_row& r, std::ostream* os) { *os << r.what; }

class LaidExitTable : public PinOrder, public ::testing::WithParamInterface<laid_exit_row> {};

TEST_P(LaidExitTable, TheCompletionLeavesFromALaidExitPinAlone) {
  const laid_exit_row& r = GetParam();
  net_typ* a = net_named("A");
  wire_typ* w = only_connection(a);
  const bool from_left = w->from->x < w->to->x;
  give_gpath(w, from_left ? 2000 : 22000, 5120, from_left ? 22000 : 2000, 5120, from_left ? DIR_E : DIR_W);
  partition_in_area(nullptr);
  term_typ* pin = nullptr;
  for (term_typ* t = a->first_term; t; t = t->pterm)
    if (is_edge_pin(t) && t->x == 4096) pin = t;
  ASSERT_NE(pin, nullptr);
  note_laid_pad_exit(pin);
  demote_edge_pin(pin);
  ASSERT_EQ(pin->node(), XYZ);
  if (r.forgotten) forget_laid_pad_exits();
  const int32_t x = pin->x;
  if (r.moved) pin->x += 100;
  net_typ* const own = pin->net();
  if (r.other_net) pin->setNet(net_named("B"));
  if (r.completing) troute_state.flags |= troute_flag::kCompleting;
  hold_laid_pad_exits(r.held);
  EXPECT_EQ(completion_leaves_from_pin(pin), r.leaves_from_pin);
  EXPECT_EQ(is_laid_pad_exit(pin), !r.moved && !r.other_net && !r.forgotten);
  hold_laid_pad_exits(true);
  troute_state.flags &= ~troute_flag::kCompleting;
  pin->setNet(own);
  pin->x = x;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LaidExitTable,
    ::testing::Values(laid_exit_row{"completing", true, true, false, false, false, true},
                      laid_exit_row{"no completion running", false, true, false, false, false, false},
                      laid_exit_row{"the exits let go", true, false, false, false, false, false},
                      laid_exit_row{"a terminal elsewhere", true, true, true, false, false, false},
                      laid_exit_row{"a terminal of another net", true, true, false, true, false, false},
                      laid_exit_row{"the exits forgotten", true, true, false, false, true, false}));

// A's run along row 3 with its middle piece gone: nothing leads from one
// edge pin to the other, so only the line through the row brings the two
// edges into one segment, and only under new partitioning.
struct line_row {
  const char* what;
  bool partition_new;
  size_t segments;
  size_t edges_in_first;
};

void PrintTo(const line_row& r, std::ostream* os) { *os << r.what; }

class LineTable : public PinOrder, public ::testing::WithParamInterface<line_row> {};

TEST_P(LineTable, EdgesInLineJoinOneSegmentWithoutAWireBetweenThem) {
  const line_row& r = GetParam();
  net_typ* a = net_named("A");
  wire_typ* w = only_connection(a);
  const bool from_left = w->from->x < w->to->x;
  give_gpath(w, from_left ? 2000 : 22000, 5120, from_left ? 22000 : 2000, 5120, from_left ? DIR_E : DIR_W);
  partition_in_area(nullptr);
  for (wire_typ* c = a->first_wire; c; c = c->next_in_net)
    if (c->state() != WIRE_DELETED && is_edge_pin(c->from) && is_edge_pin(c->to)) c->setType(WIRE_DELETED);
  if (r.partition_new) troute_state.flags |= troute_flag::kPartitionNew;
  else troute_state.flags &= ~troute_flag::kPartitionNew;
  pin_order_run run;
  std::vector<pad_edge*> edges = build_pad_edges(run);
  ASSERT_EQ(edges.size(), 2u);
  std::vector<pa_segment*> segments = build_segments(run, edges);
  ASSERT_EQ(segments.size(), r.segments);
  // The edges on tile sides; the end edges hold the pads.
  const auto on_tile_side = [](const pad_edge* e) {
    const std::vector<pa_pin*>& pins = e->ordered.empty() ? e->unordered : e->ordered;
    return !pins.empty() && is_edge_pin(pins.front()->term);
  };
  const auto& first = segments.front()->edges;
  EXPECT_EQ(static_cast<size_t>(std::count_if(first.begin(), first.end(), on_tile_side)), r.edges_in_first);
  clear_pad_edges();
  clear_pa_pins();
}

INSTANTIATE_TEST_SUITE_P(
    Partitioning, LineTable,
    ::testing::Values(line_row{"new partitioning", true, 1, 2}, line_row{"old partitioning", false, 2, 1}));

// Two edge pins of A facing each other along row 3, the first on L1 at
// x 8192 and the second on L2 at x 16384, joined by a connection whose
// global path runs on L1 up to x 14336 and on L2 from x 10240: the layer
// change puts a via on the line between them, a straight leg on each
// layer, moving the via where the middle is taken.
struct layer_change_row {
  const char* what;
  int mode;
  bool obstacle;  // a wire of B crosses the row on L2 at x 12288
  bool inserted;
  int32_t via_x;
};

void PrintTo(const layer_change_row& r, std::ostream* os) { *os << r.what; }

class LayerChangeTable : public PinOrder, public ::testing::WithParamInterface<layer_change_row> {};

gpath_typ* layer_gpath(net_typ* net, int32_t x1, int32_t x2, int layer) {
  gpath_typ* g = create_path_gpath(&net->gpath_list, kGpathOwnerKind, x1, 5120, x2, 5120, 202, DIR_E, layer);
  g->setLayers(layer, layer);
  set_gpath_layers(g, layer, layer);
  g->setNext(nullptr);
  return g;
}

TEST_P(LayerChangeTable, AViaOnTheLineJoinsALegOnEachLayer) {
  const layer_change_row& r = GetParam();
  net_typ* a = net_named("A");
  wire_typ* w = a_from_the_left();
  gpath_typ* low = layer_gpath(a, 2000, 14336, 1);
  gpath_typ* high = layer_gpath(a, 10240, 22000, 2);
  low->setOwner(w, kGpathOwnerKind);
  high->setOwner(w, kGpathOwnerKind);
  low->setNext(high);
  w->gpaths = low;
  ASSERT_EQ(cut_connection(w, 8192, 5100, 14336, 5140, low), 1);
  ASSERT_EQ(cut_connection(w, 10240, 5100, 16384, 5140, high), 1);
  term_typ* first = nullptr;
  term_typ* second = nullptr;
  for (term_typ* t = a->first_term; t; t = t->pterm)
    if (is_edge_pin(t)) (t->x == 8192 ? first : second) = t;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(first->zlo, 1);
  ASSERT_EQ(second->zlo, 2);
  wire_typ* between = live_wire_between(first, second);
  ASSERT_NE(between, nullptr);
  if (r.obstacle) lay_b_wire(12288, 4900, 12288, 5340, DIR_N, 2);
  pad_edge edge;
  edge.side = pad_side::kLeft;
  pa_pin pa, pb;
  pa.edge = pb.edge = &edge;
  pa.term = first;
  pb.term = second;
  pa.kind = pb.kind = 1;
  EXPECT_EQ(insert_pin_pair_wire(&pa, &pb, r.mode), r.inserted);
  if (!r.inserted) {
    EXPECT_EQ(between->shape, nullptr);
    EXPECT_EQ(live_wire_between(first, second), between);
    return;
  }
  // The first leg keeps the connection, from the first pin to the via.
  ASSERT_NE(between->shape, nullptr);
  term_typ* via = between->to;
  ASSERT_TRUE(via->isVia());
  EXPECT_EQ(via->x, r.via_x);
  EXPECT_EQ(via->y, 5120);
  EXPECT_EQ(between->from, first);
  EXPECT_EQ(between->shape->zlo, 1);
  wire_typ* rest = live_wire_between(via, second);
  ASSERT_NE(rest, nullptr);
  ASSERT_NE(rest->shape, nullptr);
  EXPECT_EQ(rest->shape->zlo, 2);
  EXPECT_FALSE(owner_has_conflict(between));
  EXPECT_FALSE(owner_has_conflict(rest));
  EXPECT_FALSE(list_has_conflict(via->shape, 0, 0));
  EXPECT_EQ(troute_state.vias_added, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Pins, LayerChangeTable,
    ::testing::Values(layer_change_row{"clear: the via in the middle", 2, false, true, 12288},
                      // Toward the first pin the second leg would cross B;
                      // one width toward the second the via still comes
                      // too near it.
                      layer_change_row{"B across the middle", 2, true, true, 12688},
                      layer_change_row{"the straight mode", 1, false, false, 0}));

// An edge pin of A at x 4096 on row 3 (narrowed to 200 across its edge)
// and A's pad at (2000, 5500) off its line: the L join runs from the pin
// along its row to the pad's x and up into the pad, with a point at the
// corner, or a via when the pin lies on the other layer.
struct l_join_row {
  const char* what;
  int pin_layer;
  bool obstacle;  // a wire of B runs along the row between pad and pin
  bool inserted;
};

void PrintTo(const l_join_row& r, std::ostream* os) { *os << r.what; }

class LJoinTable : public PinOrder, public ::testing::WithParamInterface<l_join_row> {};

TEST_P(LJoinTable, AnLRunsFromThePinAcrossItsEdgeToThePadsLine) {
  const l_join_row& r = GetParam();
  net_typ* a = net_named("A");
  term_typ* pad = a_from_the_left()->from;
  ASSERT_EQ(pad->x, 2000);
  const cut_pin cut = cut_a_at_4096(5120, r.pin_layer);
  term_typ* pin = cut.pin;
  ASSERT_NE(pin, nullptr);
  ASSERT_EQ(pin->zlo, r.pin_layer);
  // Toward the pad the global path also takes the pad's layer.
  cut.gpath->setLayers(1, r.pin_layer);
  set_gpath_layers(cut.gpath, 1, r.pin_layer);
  wire_typ* between = live_wire_between(pin, pad);
  ASSERT_NE(between, nullptr);
  if (r.obstacle) lay_b_wire(2600, 5120, 3400, 5120, DIR_E, r.pin_layer);
  const int wires = live_connections(a);
  EXPECT_EQ(insert_l_join(pin, pad, false, true), r.inserted);
  EXPECT_EQ(troute_state.attempts, 1);
  if (!r.inserted) {
    EXPECT_EQ(between->shape, nullptr);
    EXPECT_EQ(live_wire_between(pin, pad), between);
    EXPECT_EQ(live_connections(a), wires);
    for (const term_typ* t = a->first_term; t; t = t->pterm) EXPECT_NE(t->node(), XYZ);
    return;
  }
  term_typ* corner = between->to;
  EXPECT_EQ(between->from, pin);
  EXPECT_EQ(corner->x, 2000);
  EXPECT_EQ(corner->y, 5120);
  EXPECT_EQ(corner->isVia(), r.pin_layer != 1);
  EXPECT_EQ(corner->node() == XYZ, r.pin_layer == 1);
  ASSERT_NE(between->shape, nullptr);
  EXPECT_EQ(between->shape->zlo, r.pin_layer);
  wire_typ* rest = live_wire_between(corner, pad);
  ASSERT_NE(rest, nullptr);
  ASSERT_NE(rest->shape, nullptr);
  EXPECT_EQ(rest->shape->zlo, 1);
  EXPECT_FALSE(owner_has_conflict(between));
  EXPECT_FALSE(owner_has_conflict(rest));
  EXPECT_EQ(troute_state.vias_added, r.pin_layer != 1 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Joins, LJoinTable,
    ::testing::Values(l_join_row{"on the pad's layer: a point at the corner", 1, false, true},
                      l_join_row{"on the other layer: a via at the corner", 2, false, true},
                      l_join_row{"B along the row: nothing", 1, true, false}));

// The forcing stage of the nano option: with conflicts not tested, A's
// two pieces on either side of an edge pin in line with its pads are
// wired straight into the pads even across a wire of B; without the
// option's flags nothing is forced.
struct force_row {
  const char* what;
  bool nano;
  bool obstacle;  // a wire of B crosses A's row on L1 at x 3000
  bool forced;
};

void PrintTo(const force_row& r, std::ostream* os) { *os << r.what; }

class ForceTable : public PinOrder, public ::testing::WithParamInterface<force_row> {};

TEST_P(ForceTable, NanoForcesEveryConnectionInLine) {
  const force_row& r = GetParam();
  net_typ* a = net_named("A");
  ASSERT_NE(cut_a_at_4096(5500, 1).pin, nullptr);
  if (r.obstacle) lay_b_wire(3000, 4800, 3000, 6000, DIR_N, 1);
  troute_state.flags |= troute_flag::kInsert;
  if (r.nano) troute_state.flags |= troute_flag::kNano;
  troute_state.no_conflict_check = r.nano;
  pin_order_run run;
  insert_t_junctions(run, {});
  troute_state.no_conflict_check = false;
  int shaped = 0, open = 0;
  for (wire_typ* c = a->first_wire; c; c = c->next_in_net) {
    if (c->state() == WIRE_DELETED) continue;
    if (!c->shape) {
      ++open;
      continue;
    }
    ++shaped;
    EXPECT_EQ(c->shape->ypt, 5500);
    EXPECT_EQ(c->shape->ysize, 5500);
    EXPECT_EQ(owner_has_conflict(c), r.obstacle && c->shape->xlo < 3000);
  }
  EXPECT_EQ(shaped, r.forced ? 2 : 0);
  EXPECT_EQ(open, r.forced ? 0 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Options, ForceTable,
    ::testing::Values(force_row{"nano: both pieces wired", true, false, true},
                      force_row{"nano: wired across B", true, true, true},
                      force_row{"without nano: nothing forced", false, false, false}));

// A's pads at either end of row 3 (y 3000) and a third, U3, above the
// row's middle at (10000, 5000), on L1 or L2.  A's row is cut at x 6000
// and 14000 into edge pins P and N; P's connection to U3 is moved onto a
// T on the straight run from P to N and runs straight up into U3.
const char* const kTee = R"((pcb tee.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer L1 (type signal) (direction horizontal))
    (layer L2 (type signal) (direction vertical))
    (boundary (rect pcb 0 0 2400 800))
    (via via20)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component ONE (place U1 200 300 front 0) (place U2 2200 300 front 0) (place U4 200 700 front 0)
      (place U5 2200 700 front 0))
    (component TOP (place U3 UPX 500 front 0))
  )
  (library
    (image ONE (pin pad 1 0 0))
    (image TOP (pin top 1 0 0))
    (padstack pad (shape (rect L1 -15 -15 15 15)) (attach off))
    (padstack top (shape (rect LAYER -15 -15 15 15)) (attach off))
    (padstack via20 (shape (rect L1 -10 -10 10 10)) (shape (rect L2 -10 -10 10 10)) (attach off))
  )
  (network
    (net A (pins U1-1 U2-1 U3-1))
    (net B (pins U4-1 U5-1))
  )
))";

struct tee_row {
  const char* what;
  const char* pad_layer;
  bool obstacle;  // a wire of B crosses the way up at y 4000
  bool inserted;
  const char* up_x = "1000";  // where U3 stands, in mil
  // The T falls inside P's copper: P slides onto it and is the T.
  bool slides = false;
};

void PrintTo(const tee_row& r, std::ostream* os) { *os << r.what; }

class TeeTable : public PinOrder, public ::testing::WithParamInterface<tee_row> {
 protected:
  std::string design() const override {
    std::string text = kTee;
    text.replace(text.find("LAYER"), 5, GetParam().pad_layer);
    text.replace(text.find("UPX"), 3, GetParam().up_x);
    return text;
  }
};

TEST_P(TeeTable, AConnectionMovesOntoATOnTheRunAndGoesStraightUp) {
  const tee_row& r = GetParam();
  net_typ* a = net_named("A");
  term_typ* left = nullptr;
  term_typ* right = nullptr;
  term_typ* up = nullptr;
  for (term_typ* t = a->first_term; t; t = t->pterm)
    (t->y == 5000 ? up : t->x == 2000 ? left : right) = t;
  ASSERT_TRUE(left && right && up);
  for (wire_typ* w = a->first_wire; w; w = w->next_in_net) w->setType(WIRE_DELETED);
  wire_typ* row = add_wire(left, right, 0, 0, a, nullptr, nullptr, true);
  gpath_typ* g = create_path_gpath(&a->gpath_list, kGpathOwnerKind, 2000, 3000, 22000, 3000, 202, DIR_E, 1);
  g->setLayers(1, 1);
  set_gpath_layers(g, 1, 1);
  g->setOwner(row, kGpathOwnerKind);
  g->setNext(nullptr);
  row->gpaths = g;
  ASSERT_EQ(cut_connection(row, 6000, 2980, 14000, 3020, g), 2);
  term_typ* p = nullptr;
  term_typ* n = nullptr;
  for (term_typ* t = a->first_term; t; t = t->pterm)
    if (is_edge_pin(t)) (t->x == 6000 ? p : n) = t;
  ASSERT_TRUE(p && n);
  wire_typ* c = add_wire(p, up, 0, 0, a, nullptr, nullptr, true);
  if (r.obstacle) lay_b_wire(9000, 4000, 11000, 4000, DIR_E, up->zlo);
  pa_segment row_segment, column_segment;
  pad_edge pe, ne, ue;
  pe.side = pad_side::kLeft, ne.side = pad_side::kRight, ue.side = pad_side::kBottom;
  pe.segment = ne.segment = &row_segment;
  ue.segment = &column_segment;
  pa_pin pp, np, up_pin;
  pp.edge = &pe, np.edge = &ne, up_pin.edge = &ue;
  pp.term = p, np.term = n, up_pin.term = up;
  pp.next_in_group = &np;
  np.prev_in_group = &pp;
  EXPECT_EQ(join_pin_pair(&pp, &up_pin), r.inserted);
  // The run from P to N is laid either way.
  if (!r.inserted) {
    EXPECT_EQ(c->from, p);
    EXPECT_EQ(c->shape, nullptr);
    ASSERT_NE(live_wire_between(p, n), nullptr);
    EXPECT_NE(live_wire_between(p, n)->shape, nullptr);
    return;
  }
  term_typ* t = c->from;
  EXPECT_EQ(t->x, up->x);
  EXPECT_EQ(t->y, 3000);
  if (r.slides) {
    // No second point beside P: P itself moved onto the T, a plain point
    // now, with the run to N still whole.
    EXPECT_EQ(t, p);
    int at_row = 0;
    for (term_typ* e = a->first_term; e; e = e->pterm) at_row += e->y == 3000 && std::abs(e->x - up->x) < 100;
    EXPECT_EQ(at_row, 1);
    wire_typ* run = live_wire_between(p, n);
    ASSERT_NE(run, nullptr);
    ASSERT_NE(run->shape, nullptr);
    EXPECT_FALSE(owner_has_conflict(run));
    EXPECT_FALSE(owner_has_conflict(c));
    return;
  }
  EXPECT_EQ(t->isVia(), up->zlo != 1);
  ASSERT_NE(c->shape, nullptr);
  EXPECT_EQ(c->shape->zlo, up->zlo);
  EXPECT_EQ(c->shape->xpt, 10000);
  EXPECT_EQ(c->shape->xsize, 10000);
  EXPECT_FALSE(owner_has_conflict(c));
  // The run is split at the T.
  for (term_typ* end : {p, n}) {
    wire_typ* half = live_wire_between(end, t);
    ASSERT_NE(half, nullptr);
    ASSERT_NE(half->shape, nullptr);
    EXPECT_FALSE(owner_has_conflict(half));
  }
  EXPECT_EQ(troute_state.vias_added, up->zlo != 1 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Joins, TeeTable,
    ::testing::Values(tee_row{"pad on the run's layer: a point at the T", "L1", false, true},
                      tee_row{"pad on the other layer: a via at the T", "L2", false, true},
                      tee_row{"B across the way up: no T", "L1", true, false},
                      tee_row{"T inside P's copper: P slides onto it", "L1", false, true, "600.3", true}));

// A's run along row 3 cut at every tile side: the first edge pin's ends
// are the pads the run's global path leads to.
struct ends_row {
  const char* what;
  int layer;
  // Where the global path stops on the right.
  int32_t path_end;
  int32_t lo_x, hi_x;
};

void PrintTo(const ends_row& r, std::ostream* os) { *os << r.what; }

class EndsTable : public PinOrder, public ::testing::WithParamInterface<ends_row> {};

TEST_P(EndsTable, AnEdgePinsEndsAreThePadsItsRunsGlobalPathLeadsTo) {
  const ends_row& r = GetParam();
  net_typ* a = net_named("A");
  gpath_typ* g = give_gpath(a_from_the_left(), 2000, 5120, r.path_end, 5120, DIR_E);
  g->setLayers(r.layer, r.layer);
  set_gpath_layers(g, r.layer, r.layer);
  partition_in_area(nullptr);
  term_typ* first = nullptr;
  for (term_typ* t = a->first_term; t; t = t->pterm)
    if (is_edge_pin(t) && t->x == 4096) first = t;
  ASSERT_NE(first, nullptr);
  pin_order_run run;
  build_pad_edges(run);
  const pa_pin* p = find_pa_pin(first);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->end_lo, nullptr);
  ASSERT_NE(p->end_hi, nullptr);
  EXPECT_EQ(p->end_lo->x, r.lo_x);
  EXPECT_EQ(p->end_hi->x, r.hi_x);
  clear_pad_edges();
  clear_pa_pins();
}

INSTANTIATE_TEST_SUITE_P(
    Paths, EndsTable,
    ::testing::Values(ends_row{"on the pads' layer", 1, 22000, 2000, 22000},
                      // The far pad lies behind the chain of edge pins.
                      ends_row{"stopping short of the far pad", 1, 15000, 2000, 22000}));

// The box of the items' centres, and which line they lie on.
struct bounding_row {
  const char* what;
  std::vector<box_typ> items;
  int line;
  box_typ box;
};

void PrintTo(const bounding_row& r, std::ostream* os) { *os << r.what; }

class BoundingTable : public ::testing::TestWithParam<bounding_row> {};

TEST_P(BoundingTable, PinsGiveTheBoxOfTheirCentresOnTheirLine) {
  const bounding_row& r = GetParam();
  box_typ box;
  EXPECT_EQ(pins_bounding_box(r.items, &box), r.line);
  EXPECT_EQ(box.xlo, r.box.xlo);
  EXPECT_EQ(box.ylo, r.box.ylo);
  EXPECT_EQ(box.xhi, r.box.xhi);
  EXPECT_EQ(box.yhi, r.box.yhi);
}

INSTANTIATE_TEST_SUITE_P(
    Items, BoundingTable,
    ::testing::Values(
        bounding_row{"a column", {box_typ(90, 0, 110, 20), box_typ(90, 100, 110, 140), box_typ(95, 50, 105, 60)}, 2,
                     box_typ(100, 10, 100, 120)},
        bounding_row{"a row", {box_typ(0, 40, 20, 60), box_typ(200, 45, 220, 55)}, 1, box_typ(10, 50, 210, 50)},
        // Neither: the last item's centre line, along its longer side.
        bounding_row{"off both lines, the last tall", {box_typ(0, 0, 10, 10), box_typ(50, 60, 60, 100)}, 2,
                     box_typ(55, 60, 55, 100)},
        bounding_row{"off both lines, the last wide", {box_typ(0, 0, 10, 10), box_typ(50, 60, 90, 70)}, 1,
                     box_typ(50, 65, 90, 65)},
        bounding_row{"one point twice", {box_typ(0, 0, 10, 10), box_typ(0, 0, 10, 10)}, 1, box_typ(0, 5, 10, 5)}));

// Re-pointing a wire keeps within its net: another net's terminal raises
// the alarm and the wire keeps its ends.
TEST_F(PinOrder, AWireIsNotRepointedToAnotherNetsTerminal) {
  wire_typ* w = only_connection(net_named("A"));
  term_typ* from = w->from;
  term_typ* to = w->to;
  term_typ* other = only_connection(net_named("B"))->from;
  const int alarms = assertion_count;
  EXPECT_FALSE(set_wire_end(w, other, true));
  // The run prints at most ten alarms.
  if (alarms < 10) EXPECT_EQ(assertion_count, alarms + 1);
  EXPECT_EQ(w->from, from);
  EXPECT_EQ(w->to, to);
  // Its own pad at the other end would make both ends one terminal.
  EXPECT_FALSE(set_wire_end(w, to, true));
  EXPECT_EQ(w->from, from);
}

}  // namespace
