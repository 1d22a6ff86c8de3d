// The global route passes on small boards: every gwire's path joins its
// pins through the cells, charging and taking off a path leave the cells
// as they were, Steiner points split and merge paths, and the small codes
// and settings the passes rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "database/breakup.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/routing/pass_stats.h"
#include "database/shapes/shape_chains.h"
#include "reader/global_wiring.h"
#include "route/global/cell_marks.h"
#include "route/global/gpath_ops.h"
#include "route/global/gpath_restore.h"
#include "route/global/groute_length.h"
#include "route/global/groute_model.h"
#include "route/global/groute_output.h"
#include "route/global/groute_search.h"
#include "route/global/groute_stages.h"
#include "route/global/layer_pairs.h"
#include "route/control/routing_params.h"
#include "rules/program_settings.h"
#include "runtime/links.h"
#include "runtime/paths.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// 1000 x 1000 mil, two layers, 200 mil tiles (a 5 x 5 grid): a two-pin
// net across the board, a three-pin net whose third pin lies above the
// middle of the line between the others, and a net whose pins share a tile.
const std::string kBoard = two_layer_board_head({.name = "gsearch.dsn", .width = 1000, .height = 1000,
    .via = "via20", .clearance = 10, .directions = true}) +
R"(  )
  (placement
    (component PAD (place A 100 100 front 0) (place B 900 900 front 0)
      (place C 100 500 front 0) (place D 500 900 front 0) (place E 900 500 front 0)
      (place F 300 850 front 0) (place G 340 850 front 0))
  )
  (library
    (image PAD (pin sq 1 0 0))
    (padstack sq (shape (rect TOP -10 -10 10 10)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
    (net N1 (pins A-1 B-1))
    (net N2 (pins C-1 D-1 E-1))
    (net N3 (pins F-1 G-1))
  )
))";

// A copy of the counters that charging a path changes in one cell. `use` holds, in order, the
// interior across horizontally, the interior across vertically, then the north, south, east and
// west sides; `blk` holds the via blockage of the same four sides. Tests index these arrays by
// number, so a change of order here must be followed there. The comparison is written out because
// built-in arrays have no `==`, and comparing two vectors of these needs one.
struct cell_counts {
  int16_t use[6], blk[4], via;
  bool operator==(const cell_counts& o) const {
    return std::equal(use, use + 6, o.use) && std::equal(blk, blk + 4, o.blk) && via == o.via;
  }
};

// Copies the counters of the whole grid, one entry per slot of `cells`. Slots without a tile still
// get an entry, so an index from `cellIndex` finds the same cell in the result, as the Steiner
// test does when it looks up a single point.
std::vector<cell_counts> snapshot() {
  std::vector<cell_counts> v;
  for (const gtile_typ* t : gtile_grid.cells) {
    // Zeroed first, so a slot without a tile compares equal in two snapshots instead of holding
    // leftover values.
    cell_counts c{};
    if (t) {
      const int16_t use[6] = {t->use_h, t->use_v, t->use_hy, t->use_ly, t->use_hx, t->use_lx};
      const int16_t blk[4] = {t->via_blk_hy, t->via_blk_ly, t->via_blk_hx, t->via_blk_lx};
      std::copy(use, use + 6, c.use);
      std::copy(blk, blk + 4, c.blk);
      c.via = t->via_use;
    }
    v.push_back(c);
  }
  return v;
}

// Walks the pin's shapes, since a pin may cover several cells and a path may end in whichever of
// them it likes. A null pin has no shapes and gives false, so callers can pass the result of a
// lookup unchecked.
bool pin_has_cell(const gpin_typ* p, int32_t cell) {
  for (const gpin_shape_typ* s = p ? p->shapes : nullptr; s; s = s->next)
    if (s->cell == cell) return true;
  return false;
}

// Loads a small board, lays the grid over it and keeps the counters as they stand before routing.
// The grid and the two state records are globals, so SetUp rebuilds them and TearDown releases
// them. Some tests call TearDown and SetUp themselves to give a table row a fresh board.
class gsearch_fixture : public ::testing::Test {
 protected:
  // The order matters: the design must be loaded before the grid is built over it, and the rules,
  // search fronts, thresholds and capacity limits are prepared on the finished grid. The snapshot
  // comes last, so it already contains whatever the preparation charges.
  void SetUp() override {
    fresh = std::make_unique<design_builder>(0);
    // The design is read inside the call, which returns the folder it used, so that folder can go
    // at once. `board()` is virtual and resolves to the derived board here because SetUp runs
    // after construction.
    fs::remove_all(load_design_text(board(), "kv_gsearch_", "MIL"));
    gtile_grid_delete();
    groute = groute_state{};
    grun = groute_run_state{};
    // 2000 units are 200 mil at ten units per mil, which divides the 1000 mil board into five
    // columns and five rows. It has to follow the reset of `groute` two lines up, which would wipe
    // it, and come before `groute_init`, which builds the grid.
    groute.user_tile_size = 2000;
    output_capture quiet;
    // A fatal assertion leaves SetUp here, so the fronts are not allocated and no baseline is
    // taken when the grid could not be built.
    ASSERT_TRUE(groute_init());
    build_region_rules();
    gsearch_alloc_fronts();
    groute_set_congestion_thresholds();
    groute_set_low_capacity_limits(0);
    before = snapshot();
  }
  void TearDown() override {
    clear_region_rules();
    gsearch_free_fronts();
    release_groute_pass_data();
    reset_global_router();
  }
  virtual const std::string& board() const { return kBoard; }
  // Runs the passes with their printed output held back, and returns the router's own verdict. A
  // true result does not mean that each connection found a path: the walled-in tests get true
  // together with one failure, so tests read `grun.failures` as well.
  bool run(int passes) {
    grun.pass_count = passes;
    output_capture quiet;
    return groute_run_passes(0);
  }
  // The net's connection after two passes and the output of their routes.
  wire_typ* routed_connection(const char* net_name);
  std::unique_ptr<design_builder> fresh;
  // The baseline that tests compare with or subtract from. It need not be zero, because pins and
  // the preparation may already have charged cells; expected charges are therefore written as
  // differences from it.
  std::vector<cell_counts> before;
};

// Checks the shape of the paths after one pass and again after three. The second run starts from
// the board the first one left, without a new SetUp, so it also covers passes that begin with
// routes in place.
TEST_F(gsearch_fixture, EveryPathJoinsItsPinsCellByCellWithinCapacity) {
  for (int passes : {1, 3}) {
    SCOPED_TRACE(testing::Message() << passes << " passes");
    ASSERT_TRUE(run(passes));
    EXPECT_EQ(grun.failures, 0);
    EXPECT_GT(grun.successes, 0);
    EXPECT_EQ(groute_count_overflow(), 0);
    int paths = 0;
    for (gnet_typ* g = groute.gnets; g; g = g->next)
      for (gwire_typ* w = g->gwires; w; w = w->next) {
        ASSERT_NE(w->shapes, nullptr);
        ++paths;
        EXPECT_TRUE(pin_has_cell(w->from, w->shapes->begin_cell));
        EXPECT_TRUE(pin_has_cell(w->to, gwire_last_segment(w)->end_cell));
        for (const gwire_shape_typ* s = w->shapes; s; s = s->next) {
          int c0, r0, z0, c1, r1, z1;
          gtile_cell_position(s->begin_cell, &c0, &r0, &z0);
          gtile_cell_position(s->end_cell, &c1, &r1, &z1);
          // Adds up how many of column, row and layer differ between the two ends. Zero is a
          // segment that stays in its cell, one is a straight run or a via, and two or more would
          // be a diagonal.
          EXPECT_LE((c0 != c1) + (r0 != r1) + (z0 != z1), 1) << "a segment runs straight";
          if (s->next) {
            EXPECT_EQ(s->end_cell, s->next->begin_cell) << "segments meet";
          }
          const int d = gshape_direction(s);
          // The direction codes spelled out from the coordinates: 1 north, 2 south, 3 east, 4
          // west, 5 to the next higher layer, 6 to a lower one, 0 for no movement. A segment from
          // (1, 1) to (4, 1) on one layer must answer 3.
          const int want = c1 > c0 ? 3 : c1 < c0 ? 4 : r1 > r0 ? 1 : r1 < r0 ? 2 : z1 > z0 ? 5 : z1 < z0 ? 6 : 0;
          EXPECT_EQ(d, want);
        }
      }
    // One path for N1, two for the three pins of N2 and one for N3 make four. A Steiner point adds
    // to that, hence a lower bound and not an exact count.
    EXPECT_GE(paths, 4);
  }
}

// Joins the terminals at the two ends of each gwire into groups and then asks for a single group
// per net. Steiner terminals take part in the joining, because two pins may be connected only
// through one.
TEST_F(gsearch_fixture, EachNetsPathsFormOneTreeOverItsPins) {
  ASSERT_TRUE(run(2));
  EXPECT_GE(grun.steiner_count, 1) << "the third pin of N2 joins the path between the other two";
  for (gnet_typ* g = groute.gnets; g; g = g->next) {
    std::map<const gterm_typ*, const gterm_typ*> parent;
    // Follows parents up to the group's root. A terminal not yet in the map counts as its own
    // root, so a pin that no gwire touches ends up as a second root and makes the test fail.
    auto find = [&](const gterm_typ* t) {
      while (parent.count(t) && parent[t] != t) t = parent[t];
      return t;
    };
    for (gwire_typ* w = g->gwires; w; w = w->next) {
      const gterm_typ* a = find(gpin_gterm(w->from));
      const gterm_typ* b = find(gpin_gterm(w->to));
      // Registers the root, then hangs the other group under it. With gwires C-S, S-D and E-S, the
      // first puts S under C, the second puts D under C, and the third puts C under E, so all four
      // terminals lead to E.
      parent[a] = a;
      if (a != b) parent[b] = a;
    }
    std::set<const gterm_typ*> roots;
    // Steiner terminals and terminals without any pin geometry are left out of the count. They
    // have no pin to reach, so a root of their own would say nothing about the net's connections.
    for (gterm_typ* t = g->gterms; t; t = t->next)
      if (!gterm_is_steiner(t) && t->gpins && t->gpins->shapes && t->gpins->shapes->items) roots.insert(find(t));
    EXPECT_EQ(roots.size(), 1u) << "one tree per net";
  }
}

// Charging and taking off must be exact opposites, or counters drift from pass to pass as paths
// are ripped up and routed again. The first comparison makes sure something was charged at all;
// without it, a run that charged nothing would pass the second one.
TEST_F(gsearch_fixture, TakingEveryPathOffLeavesTheCellsAsBefore) {
  ASSERT_TRUE(run(2));
  EXPECT_NE(snapshot(), before) << "the paths were charged";
  for (gnet_typ* g = groute.gnets; g; g = g->next) rip_up_gnet(g, true);
  EXPECT_EQ(snapshot(), before);
  // The net's lengths and the terminals' gwire counts are kept apart from the cell counters, so
  // they are checked on their own: they must fall back to zero as well.
  for (gnet_typ* g = groute.gnets; g; g = g->next) {
    EXPECT_EQ(g->h_length, 0);
    EXPECT_EQ(g->v_length, 0);
    for (gterm_typ* t = g->gterms; t; t = t->next) EXPECT_EQ(t->gwire_count, 0) << "unlinked while off the cells";
  }
}

// Sets recognisable conflict counts before the run and expects them unchanged in the records,
// which shows that the records take them from `route_status` and not from the grid's own
// crossings. Records live in a global list, so it is emptied before the run and again afterwards
// for the tests that follow.
TEST_F(gsearch_fixture, EachReportedPassJoinsTheRoutingHistoryWithTheDesignsOwnConflicts) {
  forget_pass_records();
  route_status.crossovers = 2, route_status.clearances = 3;  // what the last check found
  ASSERT_TRUE(run(3));
  std::vector<const route_pass_record*> records;
  for (const route_pass_record* r = first_pass_record; r; r = r->next) records.push_back(r);
  // The loop reports passes 1 and 2; the last one is the pass command's.
  ASSERT_EQ(records.size(), 2u);
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "record " << i);
    EXPECT_EQ(records[i]->pass_kind, 31);
    EXPECT_EQ(records[i]->pass_number, static_cast<int>(i) + 1);
    EXPECT_GT(records[i]->successes, 0);
    EXPECT_EQ(records[i]->failed, 0) << "every connection of the board finds a path";
    EXPECT_EQ(records[i]->crossovers, 2) << "the cells' crossings are no wiring conflicts";
    EXPECT_EQ(records[i]->clearances, 3);
    EXPECT_LE(records[i]->start_time, records[i]->end_time);
  }
  forget_pass_records();
  clear_route_status();
}

// Narrows the way between columns 2 and 3 to a single row and checks where N1 passes. The test
// relies on N1 being the first net in the list and on its first gwire carrying the whole route.
TEST_F(gsearch_fixture, PathsGoAroundAClosedSide) {
  // Close the east sides of column 2 on both layers between rows 1 and 4:
  // net N1 from (1, 1) to (5, 5) must cross into column 3 through row 5.
  for (int z = 1; z <= 2; ++z)
    for (int r = 1; r <= 4; ++r) {
      // One border between two cells is described twice, as the east side of the left cell and as
      // the west side of the right one. Both are closed, on both layers, so the path cannot get
      // through by reading the other cell or by changing layer first.
      gtile_grid.at(2, r, z)->band_hx = 0;
      gtile_grid.at(3, r, z)->band_lx = 0;
    }
  ASSERT_TRUE(run(1));
  const gnet_typ* n1 = groute.gnets;
  ASSERT_NE(n1->gwires, nullptr);
  for (const gwire_shape_typ* s = n1->gwires->shapes; s; s = s->next) {
    int c0, r0, z0, c1, r1, z1;
    gtile_cell_position(s->begin_cell, &c0, &r0, &z0);
    gtile_cell_position(s->end_cell, &c1, &r1, &z1);
    // True for a segment that spans the border, in either direction. Such a segment changes its
    // column, so as a straight run it keeps its row, and looking at `r0` is enough.
    if (std::min(c0, c1) <= 2 && std::max(c0, c1) >= 3) {
      EXPECT_EQ(r0, 5) << "crosses column 2 to 3 only in row 5";
    }
  }
  EXPECT_EQ(grun.failures, 0);
}

// Tile (1, 1) is the board's lower left corner, so north and east are the only sides that lead to
// other tiles and closing these two shuts it in. The router must report the connection as failed
// without forcing a path through, which is why the overflow is expected to stay zero.
TEST_F(gsearch_fixture, AConnectionWalledInOnAllSidesFailsAndIsCounted) {
  // Pin A's tile (1, 1) closed on both layers, with no via room either.
  for (int z = 1; z <= 2; ++z) {
    gtile_typ* t = gtile_grid.at(1, 1, z);
    t->band_hy = t->band_hx = 0;
    t->via_cap = 0;
  }
  ASSERT_TRUE(run(1));
  EXPECT_EQ(grun.failures, 1);
  EXPECT_EQ(groute_count_overflow(), 0);
}

// -- handing the routes to the connections ---------------------------------------------------

// The connection of the net, and the output written into a fresh folder,
// with the failure file's text.
wire_typ* connection_of(const char* net_name) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (std::string(n->name) == net_name)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
        if (w->state() != WIRE_DELETED) return w;
  return nullptr;
}

// Writes the routes out and returns the text of the failure file, empty when nothing failed.
// Callers also use it for its side effect: the same call hands the routes to the connections as
// their `gpaths`. The output directory is set back before the file is read, and the stream closes
// before the folder object goes, as locals are destroyed in reverse order.
std::string output_routes() {
  temp_folder folder("kv_groute_out_");
  set_output_directory(folder.str().c_str());
  write_groute_fail();
  set_output_directory(".");
  std::ifstream in(folder / "groute.fail");
  EXPECT_TRUE(in.good()) << "the failure file is written even when nothing failed";
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The shared start of the tests that edit a finished chain: two passes, the output, then the net's
// connection. It returns null when the run is refused or the net has no live connection, so
// callers assert on the result.
wire_typ* gsearch_fixture::routed_connection(const char* net_name) {
  if (!run(2)) return nullptr;
  output_routes();
  return connection_of(net_name);
}

// Centre of a column or row, counted from 1, in database units. Cell 3 runs from 4000 to 6000, so
// its centre is 2000 * 3 - 1000 = 5000. It holds for the 2000 unit tile set by the fixture.
int32_t centre_of(int c) { return 2000 * c - 1000; }

// Catches the report through a temporary file because the printer wants a `FILE*`. The rewind is
// required between writing and reading the same stream, and `ch` is an int so that EOF stays
// distinct from each real character.
std::string failure_report() {
  FILE* f = std::tmpfile();
  print_groute_failures(f);
  std::rewind(f);
  std::string text;
  for (int ch; (ch = std::fgetc(f)) != EOF;) text += static_cast<char>(ch);
  std::fclose(f);
  return text;
}

// Follows the chain of each connection piece by piece from one pad to the other. The failure
// report is read before and after the run, since it must tell "not run yet" from "run, and nothing
// failed".
TEST_F(gsearch_fixture, EveryConnectionGetsAnUnbrokenChainFromItsFromPinToItsToPin) {
  EXPECT_EQ(failure_report(),
            " ***********************************\n ** No Groute Failure Information **\n"
            " ***********************************\n\n Please run groute first.\n");
  ASSERT_TRUE(run(2));
  EXPECT_EQ(output_routes(), "");
  // The report looks at this counter to decide whether there is a run to speak of; the test sets
  // it by hand because it calls the passes directly.
  grun.ran = 2;
  EXPECT_EQ(failure_report(), " ***********************\n ** No Groute Failure **\n ***********************\n");
  EXPECT_EQ(last_groute_output().failed, 0);
  EXPECT_GT(last_groute_output().succeeded, 0);
  int chains = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || !w->gpaths) continue;
      SCOPED_TRACE(testing::Message() << "net " << n->name);
      ++chains;
      // The pads sit on cell centres: the chain starts at the from pad and
      // ends at the to pad.
      EXPECT_EQ(w->gpaths->xpt, w->termFrom()->x);
      EXPECT_EQ(w->gpaths->ypt, w->termFrom()->y);
      const gpath_typ* last = w->gpaths;
      for (const gpath_typ* g = w->gpaths; g; g = g->nextGPath()) {
        last = g;
        EXPECT_EQ(g->shapeKind(), PATH);
        EXPECT_TRUE(g->xpt == g->xsize || g->ypt == g->ysize) << "a gpath runs along an axis";
        // Works out the expected direction from the first point to the second. The check above has
        // shown that at most one coordinate differs, so the order of the questions does not
        // matter; a piece of no length has no direction.
        const int want = g->ysize > g->ypt ? DIR_N : g->ysize < g->ypt ? DIR_S : g->xsize > g->xpt ? DIR_E
                         : g->xsize < g->xpt ? DIR_W : DIR_NONE;
        EXPECT_EQ(g->dir(), want) << "the direction runs towards the to pin";
        EXPECT_EQ(g->zlo, g->zhi);
        int lo, hi;
        get_gpath_layers(g, &lo, &hi);
        EXPECT_EQ(lo, g->zlo);
        EXPECT_EQ(hi, g->zhi);
        EXPECT_EQ(g->wire(), w);
        // The corridor reaches 999 units to each side of its centre line, and past its ends. A run
        // north has equal x values and is 1998 wide; a run east over two tiles is 4000 + 1998 =
        // 5998.
        EXPECT_EQ(g->xhi - g->xlo, std::abs(g->xsize - g->xpt) + 1998) << "a tile wide, less two";
        if (const gpath_typ* q = g->nextGPath()) {
          EXPECT_EQ(q->xpt, g->xsize) << "consecutive gpaths meet";
          EXPECT_EQ(q->ypt, g->ysize);
          // Two pieces on one layer that follow the same axis would be one run cut in two, which
          // the output joins. After a layer change the next piece may well go on along the same
          // axis, so that case is not tested.
          if (q->zlo == g->zlo)
            EXPECT_NE(dir_orientation(q->dir()), dir_orientation(g->dir())) << "runs along one axis are merged";
        }
      }
      EXPECT_EQ(last->xsize, w->termTo()->x);
      EXPECT_EQ(last->ysize, w->termTo()->y);
    }
  // N1 contributes one chain and N2 two. N3 adds none, because its pins lie in the same tile.
  EXPECT_GE(chains, 3);
  wire_typ* within_one_tile = connection_of("N3");
  ASSERT_NE(within_one_tile, nullptr);
  EXPECT_EQ(within_one_tile->gpaths, nullptr) << "pins in one tile need no corridor";
}

// The chain's pieces as (first point, second point, layer range) texts.
std::vector<std::string> chain_text(const wire_typ* w) {
  std::vector<std::string> v;
  for (const gpath_typ* g = w->gpaths; g; g = g->nextGPath())
    v.push_back(std::to_string(g->xpt) + "," + std::to_string(g->ypt) + ">" + std::to_string(g->xsize) + "," +
                std::to_string(g->ysize) + " z" + std::to_string(g->zlo) + "-" + std::to_string(g->zhi) + " w" +
                std::to_string(g->xhi - g->xlo - std::abs(g->xsize - g->xpt)));
  return v;
}

// A gpath piece of the connection on layer 1, a tile wide less two.
gpath_typ* chain_piece(wire_typ* w, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int dir) {
  gpath_typ* g = create_path_gpath(&w->net()->gpath_list, kGpathOwnerKind, x1, y1, x2, y2, 1998, 0, 1);
  g->setOwner(w, kGpathOwnerKind);
  g->setDir(dir);
  pack_gpath_layers(g, 1, 1);
  return g;
}

// Takes one chain through the two finishing steps: the first puts it in order from the from pad,
// the second adds pieces at the pads of long connections. Each state of the chain is compared as
// text with the one the output made.
TEST_F(gsearch_fixture, ChainsRunFromTheirFromTerminalAndLongRoutesReachBothTerminals) {
  ASSERT_TRUE(run(2));
  output_routes();
  wire_typ* far = connection_of("N1");  // 800 + 800 mil apart: at least five tiles
  ASSERT_NE(far, nullptr);
  ASSERT_NE(far->gpaths, nullptr);
  const std::vector<std::string> as_output = chain_text(far);
  // A chain that reaches both pads gains nothing and keeps its direction.
  ASSERT_TRUE(far->route_marks & wire_attempt_bits::kGlobalRoute) << "the output marks what it handed over";
  close_gpaths_at_terminals({far});
  add_end_gpaths();
  EXPECT_EQ(chain_text(far), as_output);
  // Turned round, it is turned back.
  far->gpaths = reverse_gpath_chain(far->gpaths);
  close_gpaths_at_terminals({far});
  EXPECT_EQ(chain_text(far), as_output);
  // A chain that stops short of both pads gets a point a tile wide (less
  // two) at the centre of each pad's cell, on the pad's layer; the pads
  // sit on cell centres.
  net_typ* net = far->net();
  // Runs from cell (2, 3) to cell (4, 3), while the pads lie in the corner cells (1, 1) and (5,
  // 5). With 999 units to each side the corridor stays clear of both pads, so nothing tells the
  // closing step which end is which.
  gpath_typ* middle = create_path_gpath(&net->gpath_list, kGpathOwnerKind, 3000, 5000, 7000, 5000, 1998, 0, 1);
  middle->setOwner(far, kGpathOwnerKind);
  far->gpaths = middle;
  close_gpaths_at_terminals({far});
  EXPECT_EQ(far->gpaths, middle) << "touching neither pad, it stays as it is";
  // Only connections that carry the mark get end pieces.
  far->route_marks &= static_cast<uint8_t>(~wire_attempt_bits::kGlobalRoute);
  add_end_gpaths();
  EXPECT_EQ(far->gpaths, middle);
  far->route_marks |= wire_attempt_bits::kGlobalRoute;
  add_end_gpaths();
  auto point = [](const term_typ* t) {
    const std::string p = std::to_string(t->x) + "," + std::to_string(t->y);
    return p + ">" + p + " z1-1 w1998";
  };
  // The from pad's point leads, the old piece stays unchanged in the middle and the to pad's point
  // closes the chain. Naming the pads by `termFrom` and `termTo` keeps the expectation right
  // whichever pin the connection starts from.
  EXPECT_EQ(chain_text(far), (std::vector<std::string>{point(far->termFrom()), "3000,5000>7000,5000 z1-1 w1998",
                                                       point(far->termTo())}));
  EXPECT_NE(far->termFrom()->x, far->termTo()->x);
  // Pads closer than five tiles get no end pieces.
  wire_typ* near = connection_of("N3");
  ASSERT_NE(near, nullptr);
  // The pads of N3 are 40 mil apart, 400 units, against the 10000 units that five tiles measure.
  // The mark is set, so the distance alone must keep the end pieces away.
  gpath_typ* short_chain = create_path_gpath(&near->net()->gpath_list, kGpathOwnerKind, 1000, 3000, 3000, 3000, 1998, 0, 1);
  short_chain->setOwner(near, kGpathOwnerKind);
  near->gpaths = short_chain;
  near->route_marks |= wire_attempt_bits::kGlobalRoute;
  add_end_gpaths();
  EXPECT_EQ(chain_text(near).size(), 1u);
}

// Builds the same L-shaped chain for each case and varies what stands at its ends: pins, vias, or
// a via that fans out a pin. A via reaches both layers, so the corridor beside it has to open on
// both, or the detail route would be tied to layer 1 there.
TEST_F(gsearch_fixture, ARouteEndingAtAViaMayLeaveItOnEveryLayerTheViaSpans) {
  wire_typ* far = routed_connection("N1");
  ASSERT_NE(far, nullptr);
  net_typ* net = far->net();
  padstack_typ* via_pad = find_padstack("via20");
  ASSERT_NE(via_pad, nullptr);
  // Vias where the pads were: a fanout has moved both ends onto them.
  term_typ* pin_from = far->from;
  term_typ* pin_to = far->to;
  term_typ* via_from = fresh->via(net, pin_from->x, pin_from->y, via_pad);
  term_typ* via_to = fresh->via(net, pin_to->x, pin_to->y, via_pad);
  // The pieces are made anew for each case, since closing the chain changes the layers of pieces
  // and adds others.
  auto piece = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int dir) {
    return chain_piece(far, x1, y1, x2, y2, dir);
  };
  const int32_t ax = pin_from->x, ay = pin_from->y, bx = pin_to->x, by = pin_to->y;
  // A part far larger than the pads makes them small parts; the via at the
  // from pad fans that pad out.
  image_typ* big = fresh->image("BIG");
  fresh->image_pin(big, "1", 0, 0, fresh->through_pad("big_pad", 2000));
  fresh->component("P", big, 5000, 2000);
  reset_groute_applicability();
  // A wire of no length from the pin to the via on the same spot. It becomes a fanout only while
  // the case sets the attribute below.
  wire_typ* fanout = fresh->wire(net, pin_from, via_from, 1, 100, {{ax, ay}, {ax, ay}});
  ASSERT_NE(fanout, nullptr);
  struct via_case {
    const char* what;
    bool via_at_from, via_at_to, square_first, fanned_out;
    std::vector<std::string> want;
  };
  const std::string A = std::to_string(ax) + "," + std::to_string(ay), B = std::to_string(bx) + "," + std::to_string(by);
  // The chain is an L with its corner at the to pin's x and the from pin's y: first along x, then
  // along y. Both runs lie on layer 1, so a range of 1-2 in an expected text marks a piece that
  // the closing step added or widened.
  const std::string run_a = A + ">" + std::to_string(bx) + "," + std::to_string(ay);
  const std::string run_b = std::to_string(bx) + "," + std::to_string(ay) + ">" + B;
  // The near half of the first run. The pads' x values are 1000 and 9000, so it ends at x = 5000
  // whichever of the two pins is the from pin.
  const std::string half_a = A + ">" + std::to_string((ax + bx) / 2) + "," + std::to_string(ay);
  const via_case cases[] = {
      {"runs at both vias get a point on both layers at each end", true, true, false, false,
       {A + ">" + A + " z1-2 w1998", run_a + " z1-1 w1998", run_b + " z1-1 w1998", B + ">" + B + " z1-2 w1998"}},
      {"a via fanning out a small part's pin gets the half of the run next to it", true, false, false, true,
       {half_a + " z1-2 w1998", run_a + " z1-1 w1998", run_b + " z1-1 w1998"}},
      {"a square piece at the via takes its layers", true, false, true, false,
       {A + ">" + A + " z1-2 w1998", run_a + " z1-1 w1998", run_b + " z1-1 w1998"}},
      {"pins, not vias: nothing changes", false, false, false, false, {run_a + " z1-1 w1998", run_b + " z1-1 w1998"}},
  };
  for (const via_case& c : cases) {
    SCOPED_TRACE(c.what);
    // The connection's ends are moved for the case and put back after the loop. The chain itself
    // does not change with them: vias and pins share the same coordinates.
    far->from = c.via_at_from ? via_from : pin_from;
    far->to = c.via_at_to ? via_to : pin_to;
    // The attribute is cleared explicitly for the other cases, as the fanout wire is shared
    // between them and would otherwise keep the value of an earlier row.
    if (c.fanned_out) fanout->attributes |= wire_attr::kFanout;
    else fanout->attributes &= static_cast<uint16_t>(~wire_attr::kFanout);
    gpath_typ* first = piece(ax, ay, bx, ay, DIR_E);
    first->setNext(piece(bx, ay, bx, by, DIR_N));
    // A piece whose two points coincide covers just the cell around the via. The closing step can
    // widen its layers in place, so no further piece is expected in front of it.
    if (c.square_first) {
      gpath_typ* point = piece(ax, ay, ax, ay, DIR_NONE);
      point->setNext(first);
      first = point;
    }
    far->gpaths = first;
    close_gpaths_at_terminals({far});
    EXPECT_EQ(chain_text(far), c.want);
  }
  far->from = pin_from;
  far->to = pin_to;
}

// With the setting on, a pin whose exit side lies across its end run gets a point on both layers.
// A run along x is not crossed by leaving on the left, which is why the centred from pad gains
// nothing while the to pad, at the end of a run along y, does.
TEST_F(gsearch_fixture, WithMultipleLayersAPinLeftAcrossItsEndPieceOpensTheLayersBesideIt) {
  wire_typ* far = routed_connection("N1");
  ASSERT_NE(far, nullptr);
  term_typ* from = far->termFrom();
  term_typ* to = far->termTo();
  const int32_t ax = from->x, ay = from->y, bx = to->x, by = to->y;
  const std::string A = std::to_string(ax) + "," + std::to_string(ay), B = std::to_string(bx) + "," + std::to_string(by);
  const std::string run_a = A + ">" + std::to_string(bx) + "," + std::to_string(ay) + " z1-1 w1998";
  const std::string run_b = std::to_string(bx) + "," + std::to_string(ay) + ">" + B + " z1-1 w1998";
  // The pads are squares of 200 around their points: a centred pad leaves
  // on its left, one whose point sits near the top edge on its top.
  struct side_case {
    const char* what;
    bool on;
    // The pad reaches 100 units to each side. Moving the point up by 80 leaves 20 units to the top
    // edge against 100 to the left and right, so the nearest side becomes the top.
    int32_t from_dy;  // the from pin's point moved up inside its pad
    std::vector<std::string> want;
  };
  const side_case cases[] = {
      {"the setting off: nothing changes", false, 0, {run_a, run_b}},
      {"left of the to pad, across the run along y: a point on both layers at its end", true, 0,
       {run_a, run_b, B + ">" + B + " z1-2 w1998"}},
      {"top of the from pad, across the run along x: a point at its start too", true, 80,
       {A + ">" + A + " z1-2 w1998", run_a, run_b, B + ">" + B + " z1-2 w1998"}},
  };
  const bool saved = settings.groute_add_multiple_layer;
  for (const side_case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.groute_add_multiple_layer = c.on;
    // Only the terminal's point moves. The chain below is still drawn from the old position, so
    // the expected texts use the unshifted coordinates in each case.
    from->y = ay + c.from_dy;
    gpath_typ* first = chain_piece(far, ax, ay, bx, ay, DIR_E);
    first->setNext(chain_piece(far, bx, ay, bx, by, DIR_N));
    far->gpaths = first;
    close_gpaths_at_terminals({far});
    EXPECT_EQ(chain_text(far), c.want);
  }
  from->y = ay;
  // The settings are global and outlive the fixture, so the value found at the start goes back for
  // the tests that run later.
  settings.groute_add_multiple_layer = saved;
}

// A pin on the blocked list opens the layers of the end piece beside it, provided that piece is
// square. The table also covers the near misses: a run at the blocked pin, a square piece at the
// other end, and square pieces with no pin on the list.
TEST_F(gsearch_fixture, ABlockedPinIsEnteredThroughEveryLayerOfItsSquareEndPiece) {
  wire_typ* far = routed_connection("N1");
  ASSERT_NE(far, nullptr);
  term_typ* from = far->termFrom();
  term_typ* to = far->termTo();
  auto piece = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return chain_piece(far, x1, y1, x2, y2, DIR_NONE);
  };
  // Shows the piece's own layer range and the packed one side by side. Both must change together,
  // because readers of a gpath may use either.
  auto layers = [](const gpath_typ* g) {
    int lo = 0, hi = 0;
    get_gpath_layers(g, &lo, &hi);
    return std::to_string(g->zlo) + "-" + std::to_string(g->zhi) + " packed " + std::to_string(lo) + "-" +
           std::to_string(hi);
  };
  struct chain_case {
    const char* what;
    bool square_first, square_last;
    int blocked;  // 0 none, 1 the from pin, 2 the to pin
    // The star belongs to the name and not to the type, so `last` needs its own; both are text
    // pointers.
    const char* first, *last;  // the layers of the first and last piece afterwards
  };
  const chain_case cases[] = {
      {"square piece at the blocked pin opens", true, false, 1, "1-2 packed 1-2", "1-1 packed 1-1"},
      {"the last piece, square, at the blocked pin opens", false, true, 2, "1-1 packed 1-1", "1-2 packed 1-2"},
      {"a run at the pin stays; the square piece away from it stays too", false, true, 1, "1-1 packed 1-1",
       "1-1 packed 1-1"},
      {"pin not blocked: nothing opens", true, true, 0, "1-1 packed 1-1", "1-1 packed 1-1"},
  };
  for (const chain_case& c : cases) {
    SCOPED_TRACE(c.what);
    gpath_typ* first = c.square_first ? piece(from->x, from->y, from->x, from->y)
                                      : piece(from->x, from->y, from->x + 3000, from->y);
    gpath_typ* last = c.square_last ? piece(to->x, to->y, to->x, to->y) : piece(to->x - 3000, to->y, to->x, to->y);
    first->setNext(last);
    far->gpaths = first;
    // The list the run may have left is set aside, so that just the pin of this case is on it. The
    // links pushed here are freed before the saved list returns; freeing afterwards would release
    // the wrong list.
    link_typ* saved = groute.blocked_pins;
    groute.blocked_pins = nullptr;
    if (c.blocked) push_link(&groute.blocked_pins, c.blocked == 1 ? from : to);
    output_blocked_pin_routes();
    free_links(groute.blocked_pins);
    groute.blocked_pins = saved;
    EXPECT_EQ(layers(first), c.first);
    EXPECT_EQ(layers(last), c.last);
  }
}

// Separates two kinds of cleaning up. Releasing the pass data keeps the grid and the corridors,
// while freeing the data removes the grid and with it what refers to its cells. TearDown runs
// afterwards on the freed state and has to cope with an empty grid.
TEST_F(gsearch_fixture, FreeingTheCellsTakesTheGpathsAndBlockedPinsWithThem) {
  wire_typ* far = routed_connection("N1");
  ASSERT_NE(far, nullptr);
  ASSERT_NE(far->gpaths, nullptr);
  push_link(&groute.blocked_pins, far->termFrom());
  // The end of a run releases its pass data only: the cells and the
  // corridors it handed over stay for the analyses and the detail router.
  release_groute_pass_data();
  ASSERT_TRUE(gtile_grid.exists());
  ASSERT_NE(far->gpaths, nullptr);
  groute_free_data();
  EXPECT_FALSE(gtile_grid.exists());
  EXPECT_EQ(far->gpaths, nullptr) << "a corridor over cells that are gone no longer guides";
  EXPECT_EQ(groute.blocked_pins, nullptr);
  groute_free_data();  // nothing left: nothing happens
  EXPECT_FALSE(gtile_grid.exists());
}

// Collects the cells under the connection's chain independently, by walking its pieces, and
// compares them with the marks on the grid. N1 has two pins and therefore one connection, so its
// chain is the whole net's corridor.
TEST_F(gsearch_fixture, TheNetsHandedOverPathsMarkTheCellsTheyRunThrough) {
  ASSERT_TRUE(run(2));
  output_routes();
  wire_typ* w = connection_of("N1");
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->gpaths, nullptr);
  std::set<int32_t> along;
  for (const gpath_typ* g = w->gpaths; g; g = g->nextGPath()) {
    const int c0 = gtile_col_of(g->xpt), c1 = gtile_col_of(g->xsize), r0 = gtile_row_of(g->ypt), r1 = gtile_row_of(g->ysize);
    // The smaller value is taken first because a chain may run west or south. One of the two loops
    // covers a single line, as each piece follows one axis, and the corner cell of two pieces
    // enters the set once.
    for (int c = std::min(c0, c1); c <= std::max(c0, c1); ++c)
      for (int r = std::min(r0, r1); r <= std::max(r0, r1); ++r) along.insert(gtile_grid.cellIndex(c, r, g->zlo));
  }
  // The flag for the start of a net must make no difference to which cells are marked. Marks are
  // taken off at the end of each round, so the second round starts from a grid without them.
  for (bool start : {false, true}) {
    SCOPED_TRACE(start ? "at the start of a net" : "within a net");
    mark_corridor_cells(w->net(), start, true);
    for (size_t i = 0; i < gtile_grid.cells.size(); ++i)
      if (const gtile_typ* t = gtile_grid.cells[i])
        EXPECT_EQ((t->spare & gcell_mark::kCorridor) != 0, along.count(static_cast<int32_t>(i)) == 1) << "cell " << i;
    mark_corridor_cells(w->net(), start, false);
    for (const gtile_typ* t : gtile_grid.cells) EXPECT_TRUE(!t || !(t->spare & gcell_mark::kCorridor));
  }
}

// The open connections of a net broken up anew after the global route.
std::vector<wire_typ*> open_connections_after_breakup(const char* net_name) {
  net_typ* net = connection_of(net_name)->net();
  net->flags &= ~breakup_flags::kBrokenUp;
  breakup_net(net, 0, false);
  std::vector<wire_typ*> open;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (w->state() != WIRE_DELETED && !w->shape) open.push_back(w);
  return open;
}

// Grows one box by `by` on its four sides and asks whether it meets the other; touching counts.
// With a from 0 to 10, b from 15 to 20 and `by` 5, the grown edge at 15 just reaches b. Layers are
// not compared, so pieces joined by a via meet as well.
bool breakup_grown_meet(const box_typ& a, const box_typ& b, int32_t by) {
  return a.xlo - by <= b.xhi && b.xlo <= a.xhi + by && a.ylo - by <= b.yhi && b.ylo <= a.yhi + by;
}

box_typ breakup_term_box(const term_typ* t) {
  int32_t xlo, ylo, xhi, yhi;
  t->bbox(&xlo, &ylo, &xhi, &yhi);
  return box_typ(xlo, ylo, xhi, yhi);
}

// A breakup after the global route makes new connections, which were not there when the corridors
// were handed out. They must get a chain cut from the net's corridors, in order from their own
// from pin to their own to pin.
TEST_F(gsearch_fixture, ConnectionsABreakupMakesAfterTheRouteFollowTheNetsCorridors) {
  wire_typ* routed = routed_connection("N2");
  ASSERT_NE(routed, nullptr);
  ASSERT_NE(routed->gpaths, nullptr);
  // The pass number is global and decides whether corridors are used, so it is kept here and put
  // back at the end of the test.
  const int kept_pass = route_params.current_pass;
  route_params.current_pass = 1;
  // A mark only the routed connection's record carries: a connection made
  // anew starts from a fresh record, which may well be the freed one's, so
  // its address tells nothing.
  constexpr uint8_t kOldConnection = 0xa5;
  routed->attempt_history = kOldConnection;
  const std::vector<wire_typ*> open = open_connections_after_breakup("N2");
  ASSERT_EQ(open.size(), 2u) << "three pins, two connections";
  // Boxes of neighbouring pieces stop one unit short of the cell border, so they need not touch.
  // Half a tile bridges that gap without reaching a piece more than a cell away.
  const int32_t half_cell = groute.tile_size / 2;
  for (wire_typ* w : open) {
    EXPECT_NE(w->attempt_history, kOldConnection) << "the breakup made the connection anew";
    ASSERT_NE(w->gpaths, nullptr) << "a new connection gets a corridor from the net's own";
    const gpath_typ* last = w->gpaths;
    for (const gpath_typ* g = w->gpaths; g; g = g->nextGPath()) {
      EXPECT_EQ(g->wire(), w);
      EXPECT_FALSE(g->userDefinedGPath());
      if (const gpath_typ* n = g->nextGPath()) EXPECT_TRUE(breakup_grown_meet(*g, *n, half_cell)) << "pieces follow each other";
      last = g;
    }
    EXPECT_TRUE(breakup_grown_meet(*w->gpaths, breakup_term_box(w->termFrom()), half_cell)) << "it starts at the from pin";
    EXPECT_TRUE(breakup_grown_meet(*last, breakup_term_box(w->termTo()), half_cell)) << "and ends at the to pin";
  }
  // From the fifth pass on an open connection routes without its corridor,
  // and one made anew gets none either.
  route_params.current_pass = 5;
  for (wire_typ* w : open_connections_after_breakup("N2")) EXPECT_EQ(w->gpaths, nullptr);
  route_params.current_pass = kept_pass;
}

// Gives N1 a chain by hand, walls its corner pin in and routes. The failure must be listed in the
// file and in the report, the old chain must survive it, and N2 must still receive its routes.
TEST_F(gsearch_fixture, AConnectionWithoutAGlobalPathIsListedAndKeepsTheChainItHad) {
  for (int z = 1; z <= 2; ++z) {
    gtile_typ* t = gtile_grid.at(1, 1, z);
    t->band_hy = t->band_hx = 0;
    t->via_cap = 0;
  }
  wire_typ* walled = connection_of("N1");
  ASSERT_NE(walled, nullptr);
  gpath_width() = 0;
  // A step that begins and ends in cell (3, 3) on layer 1. The final argument, true here, makes it
  // leave a piece; with false such a step gives nothing, as a row of the steps test shows.
  make_segment_gpaths(walled, {gtile_grid.cellIndex(3, 3, 1), gtile_grid.cellIndex(3, 3, 1), 0}, 100, true);
  gpath_typ* had = walled->gpaths;
  ASSERT_NE(had, nullptr);
  ASSERT_TRUE(run(1));
  EXPECT_EQ(output_routes(), "Net N1 fromto B-1 A-1 failed.\n");
  grun.ran = 1;
  EXPECT_EQ(failure_report(), " == Groute Failure Information ==========================\nNet N1 fromto B-1 A-1\n");
  // Setting this flag makes the failures out of date, and the report must then ask for a new run
  // instead of listing them, although a run is on record.
  groute.placement_changed = true;
  EXPECT_NE(failure_report().find("Please run groute first."), std::string::npos) << "a stale grid has no failures";
  groute.placement_changed = false;
  EXPECT_EQ(last_groute_output().failed, 1);
  // Compares the pointer and not the contents: the same piece must still be there, with nothing
  // linked behind it.
  EXPECT_EQ(walled->gpaths, had);
  EXPECT_EQ(had->nextGPath(), nullptr);
  wire_typ* other = connection_of("N2");
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other->gpaths, nullptr) << "the other nets are output all the same";
}

// The gpaths a connection carries when a run starts are fitted back onto
// the cells as its route: the path the passes had found, charged as they
// had charged it; a chain drawn from the other end is taken all the same,
// and a chain with a gap is not taken.
TEST_F(gsearch_fixture, AConnectionsGpathsAreRestoredAsTheRouteTheyCameFrom) {
  ASSERT_TRUE(run(2));
  output_routes();
  wire_typ* w = connection_of("N1");
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->gpaths, nullptr);
  gnet_typ* G = nullptr;
  gwire_typ* H = nullptr;
  // Finds the gwire that belongs to the connection, together with its net. The restored route is
  // expected on this very gwire.
  for (gnet_typ* g = groute.gnets; g; g = g->next)
    for (gwire_typ* x = g->gwires; x; x = x->next)
      if (x->conn == w) G = g, H = x;
  ASSERT_NE(H, nullptr);
  auto cells_of = [](const gwire_typ* x) {
    std::vector<int32_t> v;
    for (const gwire_shape_typ* s = x->shapes; s; s = s->next) v.insert(v.end(), {s->begin_cell, s->end_cell});
    return v;
  };
  const std::vector<int32_t> found = cells_of(H);
  const std::vector<cell_counts> charged = snapshot();
  // The order is fixed: taking the route off reads the segments to know which cells to credit, so
  // they may be freed only afterwards. Clearing the pointer leaves the gwire without a route,
  // ready for the next row.
  auto forget_route = [&] {
    groute_charge_gwire(H, false, false, false);
    gwire_shape_free_chain(H->shapes);
    H->shapes = nullptr;
  };
  forget_route();
  // The counters without N1's route but with the other nets still charged. Both states are needed:
  // a chain that is taken must lead back to `charged`, and one that is refused must leave the grid
  // at `without`.
  const std::vector<cell_counts> without = snapshot();
  ASSERT_NE(without, charged);
  gpath_typ* chain = w->gpaths;
  gpath_typ* reversed = nullptr;
  // Each new piece is put in front of the ones before it, so the copy lists the pieces from the
  // last to the first. The original chain stays intact for the rows that need it.
  for (const gpath_typ* g = chain; g; g = g->nextGPath()) {
    gpath_typ* c = new_net_gpath(w, g);
    c->setNext(reversed);
    reversed = c;
  }
  struct row {
    const char* name;
    gpath_typ* chain;
    bool restored;
  };
  const row rows[] = {
      {"the chain as it was output", chain, true},
      {"the chain drawn from the to end", reversed, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    w->gpaths = r.chain;
    output_capture quiet;
    restore_gpaths();
    // One is expected because N1's gwire is the only one that was stripped of its route before the
    // call.
    EXPECT_EQ(last_gpath_restore().restored, r.restored ? 1 : 0);
    EXPECT_EQ(cells_of(H), found) << "the route the passes had found";
    EXPECT_EQ(snapshot(), charged);
    forget_route();
  }
  // Without its middle the chain leaves a gap of cells.
  if (chain->nextGPath() && chain->nextGPath()->nextGPath()) {
    gpath_typ* middle = chain->nextGPath();
    chain->setNext(middle->nextGPath());
    w->gpaths = chain;
    output_capture quiet;
    restore_gpaths();
    EXPECT_EQ(last_gpath_restore().restored, 0);
    EXPECT_EQ(last_gpath_restore().failed, 1);
    EXPECT_EQ(H->shapes, nullptr);
    EXPECT_EQ(snapshot(), without) << "a chain not taken charges nothing";
    chain->setNext(middle);
  }
  w->gpaths = chain;
  groute_charge_gwire(H, true, false, false);
}

// The lengths of the routes per net and layer, in user units: N1 runs
// eight cells of 200 mil whichever way its route turns.
TEST_F(gsearch_fixture, EstimatedLengthsSumEachNetsRouteByLayer) {
  ASSERT_TRUE(run(2));
  temp_folder folder("kv_groute_len_");
  set_output_directory(folder.str().c_str());
  write_groute_length();
  set_output_directory(".");
  std::ifstream in(folder / "groute.length");
  ASSERT_TRUE(in.good());
  std::stringstream text;
  text << in.rdbuf();
  // Searching backwards from position 0 can match only at the very start, so this asks whether the
  // file begins with the heading.
  EXPECT_EQ(text.str().rfind("Net\t\t\tLayer\tEstimated Length\tHorizontal\t Vertical\n", 0), 0u);
  const std::vector<estimated_length_typ>& lengths = estimated_lengths();
  ASSERT_GE(lengths.size(), 2u);
  EXPECT_EQ(lengths.front().net, "") << "the summary leads";
  double n1 = 0, all = 0;
  // Starts at 1 because entry 0 is the summary, whose empty name also sorts before the others.
  // Layers count from 1, so index 0 of the two length arrays is not read.
  for (size_t i = 1; i < lengths.size(); ++i) {
    if (i > 1) EXPECT_LT(lengths[i - 1].net, lengths[i].net) << "by name";
    for (int z = 1; z <= 2; ++z) {
      const double sum = lengths[i].horizontal[z] + lengths[i].vertical[z];
      all += sum;
      if (lengths[i].net == "N1") n1 += sum;
    }
  }
  // From cell (1, 1) to (5, 5) takes four steps along x and four along y, eight steps of 200 mil.
  // Layer changes add no length, so the sum over both layers is 1600 whatever the turns.
  EXPECT_DOUBLE_EQ(n1, 1600.0);
  double total = 0;
  for (int z = 1; z <= 2; ++z) total += lengths.front().horizontal[z] + lengths.front().vertical[z];
  EXPECT_DOUBLE_EQ(total, all);
  EXPECT_NE(text.str().find("N1 "), std::string::npos);
  FILE* f = std::tmpfile();
  print_groute_length(f, true);
  std::rewind(f);
  std::string report;
  for (int ch; (ch = std::fgetc(f)) != EOF;) report += static_cast<char>(ch);
  std::fclose(f);
  // No net is selected on the board, so the call with true prints this request and no lengths.
  EXPECT_EQ(report, "\n Please select net first.\n");
}

// Each row feeds a list of steps to `make_segment_gpaths` and compares the chain that results.
// Steps arrive from the target's side backwards and pieces are put in front, so a path runs
// against its step: a step north from (2, 1) to (2, 3) becomes a path from (2, 3) south to (2, 1).
TEST_F(gsearch_fixture, StepsBecomeGpathsFromTheStartSideToTheTargetSide) {
  // Steps as the output walks them, from the target's side back to the
  // start's, and the chain they leave (head first).
  struct step {
    // The two cells of a step as column, row and layer, then its direction in the codes 1 to 6,
    // with 0 for a step within one cell. Some rows set the last field to mark the first segment of
    // a gwire, which matters in output mode 3.
    int c0, r0, z0, c1, r1, z1, dir;
    bool first_of_gwire = false;
  };
  struct piece {
    int x1, y1, x2, y2, z, dir;  // in cells: the centres of the two cells
  };
  struct k {
    const char* what;
    std::vector<step> steps;
    std::vector<piece> chain;
    int output_mode = 1;
  };
  // In the via row, the run east gives (3, 1) to (1, 1) on layer 1, the step up puts a point at
  // (3, 1) on layer 2 in front, and the run on to (5, 1) stretches that point. The chain then
  // reads (5, 1) to (3, 1) on layer 2, followed by the piece on layer 1.
  const k cases[] = {
      {"one run north gives a path running south", {{2, 1, 1, 2, 3, 1, 1}}, {{2, 3, 2, 1, 1, DIR_S}}},
      {"a run that goes on north extends the head",
       {{2, 1, 1, 2, 3, 1, 1}, {2, 3, 1, 2, 5, 1, 1}},
       {{2, 5, 2, 1, 1, DIR_S}}},
      {"a turn starts a new path", {{2, 1, 1, 2, 3, 1, 1}, {2, 3, 1, 4, 3, 1, 3}},
       {{4, 3, 2, 3, 1, DIR_W}, {2, 3, 2, 1, 1, DIR_S}}},
      {"a run back over the head is not folded into it", {{2, 1, 1, 2, 3, 1, 1}, {2, 3, 1, 2, 2, 1, 2}},
       {{2, 2, 2, 3, 1, DIR_N}, {2, 3, 2, 1, 1, DIR_S}}},
      {"a via leaves a point on the layer it climbs to; the run beyond grows from it",
       {{1, 1, 1, 3, 1, 1, 3}, {3, 1, 1, 3, 1, 2, 5}, {3, 1, 2, 5, 1, 2, 3}},
       {{5, 1, 3, 1, 2, DIR_W}, {3, 1, 1, 1, 1, DIR_W}}},
      {"a via at the target end puts a point on both layers", {{4, 4, 2, 4, 4, 1, 6}},
       {{4, 4, 4, 4, 1, DIR_NONE}, {4, 4, 4, 4, 2, DIR_NONE}}},
      {"the point on the layer the run leaves by grows into the run",
       {{4, 4, 2, 4, 4, 1, 6}, {4, 4, 1, 2, 4, 1, 4}},
       {{2, 4, 4, 4, 1, DIR_E}, {4, 4, 4, 4, 2, DIR_NONE}}},
      {"a step within one cell gives nothing", {{3, 3, 1, 3, 3, 1, 0}}, {}},
      {"for track routing a gwire's first segment starts a path of its own",
       {{2, 1, 1, 2, 3, 1, 1}, {2, 3, 1, 2, 5, 1, 1, true}},
       {{2, 5, 2, 3, 1, DIR_S}, {2, 3, 2, 1, 1, DIR_S}},
       3},
      {"for track routing a later segment still extends the head",
       {{2, 1, 1, 2, 3, 1, 1}, {2, 3, 1, 2, 5, 1, 1}},
       {{2, 5, 2, 1, 1, DIR_S}},
       3},
      {"without track routing a gwire's first segment extends the head too",
       {{2, 1, 1, 2, 3, 1, 1}, {2, 3, 1, 2, 5, 1, 1, true}},
       {{2, 5, 2, 1, 1, DIR_S}}},
  };
  wire_typ* w = connection_of("N1");
  ASSERT_NE(w, nullptr);
  for (const k& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts the case with an empty chain. Pieces of earlier cases are no longer reachable from
    // the connection, and the purge at the end of the test clears them away.
    w->gpaths = nullptr;
    grun.output_mode = c.output_mode;
    for (const step& s : c.steps)
      make_segment_gpaths(w,
                          {gtile_grid.cellIndex(s.c0, s.r0, s.z0), gtile_grid.cellIndex(s.c1, s.r1, s.z1), s.dir,
                           s.first_of_gwire},
                          1998, false);
    grun.output_mode = 1;
    std::vector<const gpath_typ*> got;
    for (const gpath_typ* g = w->gpaths; g; g = g->nextGPath()) got.push_back(g);
    ASSERT_EQ(got.size(), c.chain.size());
    for (size_t i = 0; i < got.size(); ++i) {
      const piece& p = c.chain[i];
      const gpath_typ* g = got[i];
      SCOPED_TRACE(testing::Message() << "piece " << i);
      EXPECT_EQ(g->xpt, centre_of(p.x1));
      EXPECT_EQ(g->ypt, centre_of(p.y1));
      EXPECT_EQ(g->xsize, centre_of(p.x2));
      EXPECT_EQ(g->ysize, centre_of(p.y2));
      EXPECT_EQ(g->zlo, p.z);
      EXPECT_EQ(g->zhi, p.z);
      EXPECT_EQ(g->dir(), p.dir);
      // Half of the 1998 passed as width lies on each side of the centre line, and the ends reach
      // out by the same amount. A path from row 3 to row 1 on column 2 therefore has its left edge
      // at 3000 - 999 = 2001.
      EXPECT_EQ(g->xlo, std::min(g->xpt, g->xsize) - 999);
      EXPECT_EQ(g->yhi, std::max(g->ypt, g->ysize) + 999);
    }
  }
  w->gpaths = nullptr;
  purge_orphan_gpaths(nullptr);
}

// Builds two paths that meet in cell (2, 3) and lets the merge decide whether they are one run.
// Same axis, same layer and an output mode other than track routing are needed together; three of
// the rows break one of these each.
TEST_F(gsearch_fixture, CollinearPathsMergeAcrossGwiresButTurnsAndLayerChangesStay) {
  wire_typ* w = connection_of("N1");
  ASSERT_NE(w, nullptr);
  struct k {
    const char* what;
    int second_dir, second_layer;  // the second path, from the end of the first (2, 3) on
    size_t pieces;
    int output_mode = 1;
  };
  const k cases[] = {
      {"on along the same axis", 1, 1, 1},
      {"turned", 3, 1, 2},
      {"on another layer", 1, 2, 2},
      // Track routing cuts the wiring where one gwire ends and the next
      // begins: a run that goes on the same way stays two pieces.
      {"on along the same axis, for track routing", 1, 1, 2, 3},
  };
  for (const k& c : cases) {
    SCOPED_TRACE(c.what);
    w->gpaths = nullptr;
    grun.output_mode = c.output_mode;
    // Made target first: the second path, then the first in front of it.
    const int c1 = c.second_dir == 3 ? 4 : 2, r1 = c.second_dir == 3 ? 3 : 5;
    make_segment_gpaths(w, {gtile_grid.cellIndex(c1, r1, c.second_layer), gtile_grid.cellIndex(2, 3, c.second_layer),
                            c.second_dir == 3 ? 4 : 2}, 1998, false);
    gpath_typ* second = w->gpaths;
    // The chain is emptied so that the next call cannot extend the second path while making the
    // first. The two are then linked by hand, which leaves the joining to the function under test.
    w->gpaths = nullptr;
    make_segment_gpaths(w, {gtile_grid.cellIndex(2, 3, 1), gtile_grid.cellIndex(2, 1, 1), 2}, 1998, false);
    w->gpaths->setNext(second);
    merge_collinear_gpaths_chain(w->gpaths);
    grun.output_mode = 1;
    size_t n = 0;
    for (const gpath_typ* g = w->gpaths; g; g = g->nextGPath()) ++n;
    EXPECT_EQ(n, c.pieces);
    if (c.pieces == 1) {
      // The merged path runs from (2, 1) to (2, 5): its second point is the far end at 9000, and
      // its box reaches 999 beyond that.
      EXPECT_EQ(w->gpaths->ysize, centre_of(5));
      EXPECT_EQ(w->gpaths->dir(), DIR_N);
      EXPECT_EQ(w->gpaths->yhi, centre_of(5) + 999);
    }
  }
  w->gpaths = nullptr;
  purge_orphan_gpaths(nullptr);
}

// A route counts as bent when one of its segments changes two coordinates, or when the
// connection's own wiring has a slanted direction. The two sources are tried separately by passing
// null for the other.
TEST_F(gsearch_fixture, SlantedWiringAndDiagonalSegmentsAreBent) {
  ASSERT_TRUE(run(1));
  gwire_typ* g = groute.gnets->gwires;
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(route_is_bent(g, nullptr));
  gwire_shape_typ* s = g->shapes;
  ASSERT_NE(s, nullptr);
  const int32_t end = s->end_cell;
  int c, r, z;
  gtile_cell_position(s->begin_cell, &c, &r, &z);
  // Moves the end one column and one row away from the start, which no straight segment can do.
  // From column or row 5 it steps back to 4, so the index stays on the board.
  s->end_cell = gtile_grid.cellIndex(c == 5 ? 4 : c + 1, r == 5 ? 4 : r + 1, z);
  EXPECT_TRUE(route_is_bent(g, nullptr));
  s->end_cell = end;
  wire_typ* w = connection_of("N1");
  shape_typ slant;
  slant.setDir(5);
  w->shape = &slant;
  EXPECT_TRUE(route_is_bent(nullptr, w));
  slant.setDir(DIR_E);
  EXPECT_FALSE(route_is_bent(nullptr, w));
  // The shape lives on this function's stack, so the connection must let go of it before the test
  // returns.
  w->shape = nullptr;
}

// Sets width classes on the pins before routing and reads the widths of the resulting segments.
// The last check matters as much as the widths: a wide end must give back the wide demand it was
// charged, not the plain one.
TEST_F(gsearch_fixture, AnEndSegmentIsAsWideAsItsPinLetsItLeaveOnThatAxis) {
  // The pins of N1 let a path leave north or south three tracks wide and
  // east or west half a track wide; its runs between the ends stay plain
  // wires.  A pin without width classes gives plain wires throughout.
  struct row {
    const char* what;
    double ns_tracks, ew_tracks;
  };
  const row rows[] = {{"no width classes", 0, 0}, {"narrow east-west, wide north-south", 3, 0.5}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Compares addresses to recognise the first row, which uses the board SetUp has just made. The
    // later row needs a new one, since the pins' classes and the routes of the previous row are
    // still in place.
    if (&r != rows) {
      TearDown();
      SetUp();
    }
    gnet_typ* g = groute.gnets;
    ASSERT_NE(g, nullptr);
    const int32_t pitch = glayer.info[1].base_wire_pitch;
    ASSERT_EQ(pitch, glayer.info[2].base_wire_pitch) << "the fixture's layers share a pitch";
    const int ns = gwidth_class(static_cast<int32_t>(r.ns_tracks * pitch));
    const int ew = gwidth_class(static_cast<int32_t>(r.ew_tracks * pitch));
    for (gterm_typ* t = g->gterms; t; t = t->next)
      for (gpin_typ* p = t->gpins; p; p = p->next)
        for (gpin_shape_typ* s = p->shapes; s; s = s->next) {
          // `width_a` applies to leaving north or south and `width_b` to leaving east or west.
          // They are set on each shape of each pin of the net, so it does not matter at which cell
          // a path starts.
          s->width_a = static_cast<int16_t>(ns);
          s->width_b = static_cast<int16_t>(ew);
        }
    ASSERT_TRUE(run(1));
    gwire_typ* w = g->gwires;
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->shapes, nullptr);
    ASSERT_NE(w->shapes->next, nullptr) << "corner to corner takes more than one run";
    // Plain pitch for segments between the ends, for vias and for pins without a class. Otherwise
    // it is the number of tracks for the segment's axis times the track unit: 3 units for an end
    // that leaves north, half a unit for one that leaves east.
    auto want = [&](const gwire_shape_typ* s, bool end) {
      const int d = gshape_direction(s);
      const gtile_typ* t = gtile_grid.cell(s->begin_cell);
      const int32_t plain = glayer.info[t->layer].wire_pitch;
      if (!end || !gdir::planar(d) || (gdir::north_south(d) ? r.ns_tracks : r.ew_tracks) == 0) return plain;
      return static_cast<int32_t>((gdir::north_south(d) ? r.ns_tracks : r.ew_tracks) * kTrackUnit);
    };
    for (const gwire_shape_typ* s = w->shapes; s; s = s->next) {
      SCOPED_TRACE(testing::Message() << "segment of direction " << gshape_direction(s));
      EXPECT_EQ(s->width, want(s, s == w->shapes || !s->next));
    }
    for (gnet_typ* x = groute.gnets; x; x = x->next) rip_up_gnet(x, true);
    EXPECT_EQ(snapshot(), before) << "taken off by the demand it was charged with";
  }
}

// -- Steiner points on a hand-made path ----------------------------------------------------

TEST_F(gsearch_fixture, ASteinerPointSplitsASegmentAndItsRemovalMergesItAgain) {
  // Puts one straight path on the grid, cuts it with a Steiner point and removes the point again.
  // After both steps the gwires, their segments and the charges must be what they were for the
  // single path.
  gnet_typ* g = groute.gnets;
  gwire_typ* w = g->gwires;
  ASSERT_NE(w, nullptr);
  // Any route the gwire holds comes off the cells before its segments are freed, so that the
  // hand-made path starts on counters without it.
  groute_charge_gwire(w, false, false, false);
  gwire_shape_free_chain(w->shapes);
  w->shapes = nullptr;
  const int32_t a = gtile_grid.cellIndex(1, 1, 1), e = gtile_grid.cellIndex(5, 1, 1);
  gwire_add_straight(w, a, e, 100);
  groute_charge_gwire(w, true, false, false);
  const int wires = [&] { int n = 0; for (gwire_typ* x = g->gwires; x; x = x->next) ++n; return n; }();
  // The point lies inside the run from (1, 1) to (5, 1). The first gwire keeps the part up to
  // column 3, and a new one right behind it in the list takes the part from 3 to 5.
  gterm_typ* t = groute_make_steiner(g, gtile_grid.cellIndex(3, 1, 1), w->shapes);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(grun.steiner_count, 1);
  EXPECT_EQ(t->gwire_count, 2);
  ASSERT_NE(w->next, nullptr);
  gwire_typ* w2 = w->next;
  EXPECT_EQ(w->shapes->begin_cell, a);
  EXPECT_EQ(w->shapes->end_cell, gtile_grid.cellIndex(3, 1, 1));
  EXPECT_EQ(w2->shapes->begin_cell, gtile_grid.cellIndex(3, 1, 1));
  EXPECT_EQ(w2->shapes->end_cell, e);
  // Segments carry a pointer back to their gwire, so the part that moved to the new gwire must
  // name its new owner.
  EXPECT_EQ(w2->shapes->gwire, w2);
  groute_remove_steiner(g, t);
  // Removing the point sets the superfluous gwire aside, and this call frees it. `w2` must not be
  // used from here on.
  groute_free_removed_gwires();
  EXPECT_EQ(grun.steiner_count, 0);
  int n = 0;
  for (gwire_typ* x = g->gwires; x; x = x->next) ++n;
  EXPECT_EQ(n, wires);
  ASSERT_NE(w->shapes, nullptr);
  EXPECT_EQ(w->shapes->next, nullptr) << "the two runs east merge into one";
  EXPECT_EQ(w->shapes->begin_cell, a);
  EXPECT_EQ(w->shapes->end_cell, e);
  // Takes off the merged path as one piece although it was charged as one, split and merged in
  // between. Equal counters show that the split and the merge kept the charges in step.
  groute_charge_gwire(w, false, false, false);
  EXPECT_EQ(snapshot(), before);
}

// What a path charges at a shared cell depends on the other paths there at that moment. Each must
// still give back its own charge, in whatever order they come off, which the test tries with all
// six orders of three paths.
TEST_F(gsearch_fixture, PathsMeetingAtASteinerPointShareItsCellAndComeOffInAnyOrder) {
  // A run east along row 3 meets a branch north to (3, 5) at the Steiner
  // point (3, 3): a through line cut in two there, or a line that ends
  // there so the branch turns it north.  The path that turns through the
  // point takes its interior; a via site goes with it only where the
  // planar paths pair off through the point.
  struct row {
    const char* what;
    int run_to;  // the run's last column
    int interior_h, interior_v, via_sites;
  };
  // In both rows the branch's turn charges the vertical interior at the point and the horizontal
  // one stays unchanged. With the run going on to column 5 a via site is added; with the run
  // ending at column 3 there is none.
  const row rows[] = {
      {"a branch off a through line", 5, 0, 1, 1},
      {"a line turning north at its end", 3, 0, 1, 0},
  };
  constexpr int32_t D = 100;
  const int32_t V = glayer.info[1].via_pitch;
  ASSERT_GT(V, 0);
  gnet_typ* g = groute.gnets;
  gwire_typ* w = g->gwires;
  ASSERT_NE(w, nullptr);
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    groute_charge_gwire(w, false, false, false);
    gwire_shape_free_chain(w->shapes);
    w->shapes = nullptr;
    const int32_t point = gtile_grid.cellIndex(3, 3, 1);
    gwire_add_straight(w, gtile_grid.cellIndex(1, 3, 1), gtile_grid.cellIndex(r.run_to, 3, 1), D);
    groute_charge_gwire(w, true, false, false);
    gterm_typ* t = groute_make_steiner(g, point, w->shapes);
    ASSERT_NE(t, nullptr);
    gwire_typ* rest = w->next;  // the half beyond the point (no path when the run ends there)
    ASSERT_NE(rest, nullptr);
    // The branch starts at the Steiner point's pin and borrows the run's from pin and connection
    // for its other end. Its path stops at (3, 5), away from that pin, which is enough for
    // charging cells. It is placed behind `rest` in the net's list.
    gwire_typ* branch = gwire_new(g, rest, t->gpins, w->from, w->conn, nullptr);
    gwire_add_straight(branch, point, gtile_grid.cellIndex(3, 5, 1), D);
    auto charge_all = [&] {
      for (gwire_typ* x : {w, rest, branch}) groute_charge_gwire(x, true, false, false);
    };
    auto take_off = [&](std::vector<gwire_typ*> order) {
      for (gwire_typ* x : order) groute_charge_gwire(x, false, false, false);
    };
    groute_charge_gwire(branch, true, false, false);
    const cell_counts at = snapshot()[static_cast<size_t>(point)];
    const cell_counts was = before[static_cast<size_t>(point)];
    EXPECT_EQ(at.use[0] - was.use[0], r.interior_h * D) << "interior across horizontally";
    EXPECT_EQ(at.use[1] - was.use[1], r.interior_v * D) << "interior across vertically";
    EXPECT_EQ(at.via - was.via, r.via_sites * V) << "via sites";
    EXPECT_EQ(at.use[2] - was.use[2], D) << "the branch leaves by the north side";
    EXPECT_EQ(at.use[5] - was.use[5], D) << "the run arrives by the west side";

    // However the paths come off, the cells are as before they went on:
    // each gives back what it was charged, although what the others
    // leave at the point has changed since.
    std::vector<gwire_typ*> order = {w, rest, branch};
    take_off(order);
    // The reference for recharging: the three paths go on in the fixed order run, rest, branch.
    // Charges depend on that order, so `charge_all` uses the same one in each round below.
    const std::vector<cell_counts> first_charge = [&] {
      charge_all();
      return snapshot();
    }();
    // `next_permutation` ends when it has passed the largest order, so it must start from the
    // smallest to visit all six.
    std::sort(order.begin(), order.end());
    do {
      SCOPED_TRACE(testing::Message() << "taken off " << (order[0] == w ? "run " : order[0] == rest ? "rest " : "branch ")
                                      << (order[1] == w ? "run " : order[1] == rest ? "rest " : "branch ")
                                      << (order[2] == w ? "run" : order[2] == rest ? "rest" : "branch"));
      take_off(order);
      EXPECT_EQ(snapshot(), before);
      charge_all();
      EXPECT_EQ(snapshot(), first_charge) << "charged again in the same order, the same counts";
    } while (std::next_permutation(order.begin(), order.end()));
    // A path turned round while on the cells gives back by its new ends
    // what it charged by the old ones (the branch, last off, would find
    // nothing left to turn through at the point).
    for (gwire_typ* x : {w, rest, branch}) reverse_gwire(x);
    take_off({w, rest, branch});
    EXPECT_EQ(snapshot(), before);
    for (gwire_typ* x : {w, rest, branch}) reverse_gwire(x);

    // Back to one run for the next row.
    groute_charge_gwire(branch, false, false, false);
    // Unlinks the branch by hand before freeing it, so that the list keeps no pointer to it. The
    // branch has to go before the point is removed, as the two halves can merge only when nothing
    // else ends there.
    if (branch->prev) branch->prev->next = branch->next;
    if (branch->next) branch->next->prev = branch->prev;
    gwire_free(branch);
    groute_remove_steiner(g, t);
    groute_free_removed_gwires();
    ASSERT_EQ(w->next, nullptr) << "the two halves merged again";
  }
  groute_charge_gwire(w, false, false, false);
  EXPECT_EQ(snapshot(), before);
}

// Lays a straight run over three cells in each of the four directions and states the change of
// each counter in each cell of the grid. Direction matters at the end cells alone: east and west
// runs charge the middle cell alike.
TEST_F(gsearch_fixture, AStraightPathChargesTheSidesItCrossesAndTheInteriorOfItsAxis) {
  // A run across three free cells of the middle (no pin lies in them): the
  // end cells take the side the path leaves or enters by, the middle cell
  // both of its sides on the path's axis, that axis's interior and a via
  // site.  Counters: interior h, v; sides N, S, E, W; vias (in via usages).
  struct counters {
    int h, v, n, s, e, w, via;
  };
  struct row {
    const char* what;
    int c0, r0, c1, r1;
    counters first, middle, last;
    bool horizontal;
  };
  // For the run east from (2, 3) to (4, 3), the first cell is charged on its east side, the last
  // on its west side. The middle cell (3, 3) gets the horizontal interior, both of those sides and
  // one via site.
  const row rows[] = {
      {"east along row 3", 2, 3, 4, 3, {0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 1, 0}, true},
      {"west along row 3", 4, 3, 2, 3, {0, 0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 1, 0, 0}, true},
      {"north up column 3", 3, 2, 3, 4, {0, 0, 1, 0, 0, 0, 0}, {0, 1, 1, 1, 0, 0, 1}, {0, 0, 0, 1, 0, 0, 0}, false},
      {"south down column 3", 3, 4, 3, 2, {0, 0, 0, 1, 0, 0, 0}, {0, 1, 1, 1, 0, 0, 1}, {0, 0, 1, 0, 0, 0, 0}, false},
  };
  constexpr int32_t D = 100;
  const int32_t V = glayer.info[1].via_pitch;
  ASSERT_GT(V, 0);
  gnet_typ* g = groute.gnets;
  gwire_typ* w = g->gwires;
  ASSERT_NE(w, nullptr);
  groute_charge_gwire(w, false, false, false);
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    gwire_shape_free_chain(w->shapes);
    w->shapes = nullptr;
    const int32_t a = gtile_grid.cellIndex(r.c0, r.r0, 1), b = gtile_grid.cellIndex(r.c1, r.r1, 1);
    gwire_add_straight(w, a, b, D);
    // Read after the segment is added and before it is charged, so the difference shows that
    // charging is what lengthens the net. Three cells in a row count as a length of two.
    const int32_t h_length = g->h_length, v_length = g->v_length;
    groute_charge_gwire(w, true, false, false);
    EXPECT_EQ(g->h_length - h_length, r.horizontal ? 2 : 0);
    EXPECT_EQ(g->v_length - v_length, r.horizontal ? 0 : 2);
    const std::vector<cell_counts> after = snapshot();
    const int32_t mid = gtile_grid.cellIndex((r.c0 + r.c1) / 2, (r.r0 + r.r1) / 2, 1);
    const std::map<int32_t, counters> want = {{a, r.first}, {mid, r.middle}, {b, r.last}};
    for (size_t i = 0; i < after.size(); ++i) {
      const cell_counts& x = after[i];
      const cell_counts& y = before[i];
      const auto it = want.find(static_cast<int32_t>(i));
      // Cells off the run expect zero in each counter, so the loop also catches a charge that
      // lands in a wrong cell.
      const counters c = it == want.end() ? counters{} : it->second;
      SCOPED_TRACE(testing::Message() << "cell " << i);
      EXPECT_EQ(x.use[0] - y.use[0], c.h * D) << "interior across horizontally";
      EXPECT_EQ(x.use[1] - y.use[1], c.v * D) << "interior across vertically";
      EXPECT_EQ(x.use[2] - y.use[2], c.n * D) << "north side";
      EXPECT_EQ(x.use[3] - y.use[3], c.s * D) << "south side";
      EXPECT_EQ(x.use[4] - y.use[4], c.e * D) << "east side";
      EXPECT_EQ(x.use[5] - y.use[5], c.w * D) << "west side";
      EXPECT_EQ(x.via - y.via, c.via * V) << "via sites";
      EXPECT_TRUE(std::equal(x.blk, x.blk + 4, y.blk)) << "a plain path blocks no side";
    }
    groute_charge_gwire(w, false, false, false);
    EXPECT_EQ(snapshot(), before) << "taken off again";
  }
}

// Turning a path swaps its pins, the order of its segments and the ends of each segment. Doing it
// twice must give back the same cells, while the place in the terminal's list may change.
TEST_F(gsearch_fixture, ReversingAGwireTwiceRestoresIt) {
  ASSERT_TRUE(run(1));
  gwire_typ* w = groute.gnets->gwires;
  std::vector<std::pair<int32_t, int32_t>> cells;
  for (const gwire_shape_typ* s = w->shapes; s; s = s->next) cells.emplace_back(s->begin_cell, s->end_cell);
  const gpin_typ* from = w->from;
  reverse_gwire(w);
  EXPECT_EQ(w->to, from);
  EXPECT_EQ(w->shapes->begin_cell, cells.back().second);
  std::vector<int> dirs;
  for (const gwire_shape_typ* s = w->shapes; s; s = s->next) dirs.push_back(gshape_direction(s));
  reverse_gwire(w);
  EXPECT_EQ(w->from, from);
  size_t j = dirs.size();
  // Walks the saved directions from the back, because the last segment of the turned path is the
  // first one of the original with its direction reversed.
  for (const gwire_shape_typ* s = w->shapes; s; s = s->next) EXPECT_EQ(gshape_direction(s), opposite_direction(dirs[--j]));
  size_t k = 0;
  for (const gwire_shape_typ* s = w->shapes; s; s = s->next, ++k) {
    ASSERT_LT(k, cells.size());
    EXPECT_EQ(s->begin_cell, cells[k].first);
    EXPECT_EQ(s->end_cell, cells[k].second);
  }
  EXPECT_EQ(gpin_gterm(w->from)->out_gwires, w) << "relinked at the front";
}

// Writes counters straight into one cell and compares with the counts taken before, so charges
// elsewhere on the board do not matter.
TEST_F(gsearch_fixture, OverflowAndCrossingsCountWholeTracksOfTheWorstSide) {
  struct row {
    const char* what;
    int16_t use_hy, blk_hy, use_v, use_h;
    uint16_t band_hy, cap_v;
    int overflow, crossings;
  };
  // One cell of 10 tracks each way; a track is 100 units.
  const row rows[] = {
      {"within capacity", 900, 100, 500, 0, 1000, 1000, 0, 0},
      {"the north side 2.5 tracks over", 1000, 250, 0, 0, 1000, 1000, 2, 0},
      {"the interior worse than the side", 1100, 0, 1350, 0, 1000, 1000, 3, 0},
      {"an interior of one unit is not counted", 0, 0, 500, 0, 1000, 1, 0, 0},
      {"a side of one unit is not counted", 700, 0, 0, 0, 1, 1000, 0, 0},
      {"3 x 2 tracks crossing", 0, 0, 250, 399, 1000, 1000, 0, 6},
  };
  gtile_typ* t = gtile_grid.at(3, 3, 1);
  // A copy of the whole tile, written back before each row and at the end, so that no counter or
  // mark of one row reaches the next.
  const gtile_typ saved = *t;
  const int base_overflow = groute_count_overflow(), base_crossings = groute_count_crossings();
  for (const row& r : rows) {
    *t = saved;
    t->use_hy = r.use_hy, t->via_blk_hy = r.blk_hy, t->use_v = r.use_v, t->use_h = r.use_h;
    t->band_hy = r.band_hy, t->cap_v = r.cap_v, t->cap_h = 1000;
    EXPECT_EQ(groute_count_overflow() - base_overflow, r.overflow) << r.what;
    EXPECT_EQ(groute_count_crossings() - base_crossings, r.crossings) << r.what;
  }
  *t = saved;
  // 300 units over on the north side would count as three tracks; the mark set below must suppress
  // them.
  t->use_hy = 1300;
  t->band_hy = 1000;
  t->marks |= gtile_marks::kNoEdgeOverflow;
  EXPECT_EQ(groute_count_overflow(), base_overflow) << "the side is not counted for this cell";
  *t = saved;
}

// With two layers there is exactly one pair. The two refusals vary one argument each: pass 2 at
// the first wire, then pass 1 at a later wire.
TEST_F(gsearch_fixture, LayerPairsComeOnlyOnPassOneAtTheFirstWire) {
  groute.local_direction_mode = 3;
  build_layer_pairs();
  ASSERT_NE(layer_pair_list(), nullptr);
  EXPECT_EQ(layer_pair_list()->layer_a, 1);
  EXPECT_EQ(layer_pair_list()->layer_b, 2);
  EXPECT_EQ(layer_pair_list()->next, nullptr);
  gnet_typ* g = groute.gnets;
  assign_layer_pair(g, false, 3, 2, true, 0);
  EXPECT_EQ(g->layer_pair, nullptr) << "not after pass 1";
  assign_layer_pair(g, false, 3, 1, false, 0);
  EXPECT_EQ(g->layer_pair, nullptr) << "only at the first wire";
  // Given by hand so that freeing the list has a net to clear. A pointer kept past the release
  // would lead to freed memory.
  g->layer_pair = layer_pair_list();
  free_layer_pairs();
  EXPECT_EQ(g->layer_pair, nullptr) << "no net keeps a released pair";
}

// Starts from a valid pair and breaks one condition at a time. The direction and the mode are put
// back before the next step, so each refusal has a single cause.
TEST_F(gsearch_fixture, PairsNeedCrossingDirectionsAndAVia) {
  groute.local_direction_mode = 3;
  EXPECT_TRUE(layer_pair_valid(1, 2));
  layer_record(2)->direction = LAYER_HORIZONTAL;
  EXPECT_FALSE(layer_pair_valid(1, 2)) << "both horizontal";
  layer_record(2)->direction = LAYER_VERTICAL;
  groute.local_direction_mode = 1;
  EXPECT_FALSE(layer_pair_valid(1, 2)) << "no pairs by pin layer";
  groute.local_direction_mode = 3;
  glayer.pair_via[glayer.idx(1, 2)] = nullptr;
  EXPECT_FALSE(layer_pair_valid(1, 2)) << "no via joins them";
}

// Style 0 stands for a design that has not named one. Asking aloud settles it as 10 without a
// question in the output, and the silent form then says no, as it also does for style 5.
TEST_F(gsearch_fixture, BoardsWithoutAStyleAreRoutedWithoutAQuestion) {
  groute.application = 0;
  output_capture out;
  EXPECT_TRUE(ok_to_groute(true));
  EXPECT_EQ(groute.application, 10);
  EXPECT_EQ(out.out().find("Continue"), std::string::npos);
  EXPECT_FALSE(ok_to_groute(false)) << "the silent decision stays with chip assembly";
  groute.application = 5;
  EXPECT_TRUE(ok_to_groute(true));
  EXPECT_FALSE(ok_to_groute(false));
  groute.application = 0;
  reset_groute_applicability();
  EXPECT_FALSE(ok_to_groute(false)) << "fewer than 1000 wires";
}

// Three pins in a row across the board (columns 1, 3 and 5 of row 3), so
// that the breakup joins each to its neighbour and the farthest pair, the
// two outer pins, has no connection of its own; and a two-pin net.
const std::string kLineBoard = two_layer_board_head({.name = "farthest.dsn", .width = 1000, .height = 1000,
    .via = "via20", .clearance = 10, .directions = true}) +
R"(  )
  (placement
    (component PAD (place A 100 500 front 0) (place B 500 500 front 0) (place C 900 500 front 0)
      (place D 100 100 front 0) (place E 900 100 front 0))
  )
  (library
    (image PAD (pin sq 1 0 0))
    (padstack sq (shape (rect TOP -10 -10 10 10)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
    (net P (pins A-1 B-1 C-1))
    (net Q (pins D-1 E-1))
  )
))";

// The same fixture over the board with three pins in a row, with helpers to find its nets and
// terminals by place, since list order is not something these tests should depend on.
class farthest_pair_fixture : public gsearch_fixture {
 protected:
  const std::string& board() const override { return kLineBoard; }
  gnet_typ* gnet_of(const char* name) {
    for (gnet_typ* g = groute.gnets; g; g = g->next)
      if (g->net && std::string(g->net->name) == name) return g;
    return nullptr;
  }
  // The net's terminal whose pin lies in the column of row 3.
  gterm_typ* at_column(gnet_typ* g, int col) {
    for (gterm_typ* t = g->gterms; t; t = t->next)
      if (!gterm_is_steiner(t) && pin_has_cell(t->gpins, gtile_grid.cellIndex(col, 3, 1))) return t;
    return nullptr;
  }
  // Accepts either orientation, because which end of a gwire is its from pin is not fixed.
  static bool joins(const gwire_typ* w, const gterm_typ* a, const gterm_typ* b) {
    const gterm_typ *f = gpin_gterm(w->from), *t = gpin_gterm(w->to);
    return (f == a && t == b) || (f == b && t == a);
  }
  static int count(const gnet_typ* g) {
    int n = 0;
    for (const gwire_typ* w = g->gwires; w; w = w->next) ++n;
    return n;
  }
};

// Walks the tree from one terminal to another and returns the last gwire on the way. On the line a
// - b - c, going from a to c ends with the gwire b - c, so `other` is b; going from c to a ends
// with a - b, and `other` is b again.
TEST_F(farthest_pair_fixture, TheConnectionBetweenTwoTerminalsIsTheTreeEdgeThatReachesTheSecond) {
  gnet_typ* g = gnet_of("P");
  ASSERT_NE(g, nullptr);
  gterm_typ *a = at_column(g, 1), *b = at_column(g, 3), *c = at_column(g, 5);
  ASSERT_TRUE(a && b && c);
  struct row {
    gterm_typ *from, *to, *other;  // the edge found joins `to` and `other`
  } rows[] = {{a, c, b}, {c, a, b}, {a, b, a}, {b, c, b}, {b, a, b}};
  for (const row& r : rows) {
    gwire_typ* w = gwire_between(r.from, r.to);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(joins(w, r.to, r.other));
  }
  EXPECT_EQ(gwire_between(a, a), nullptr);
  EXPECT_EQ(gwire_between(a, at_column(gnet_of("Q"), 1)), nullptr) << "another net's terminal is not on the tree";
}

// Adding the connection a - c to the tree a - b - c closes a ring, so one of the two neighbour
// connections must go. The number of gwires stays at two, and b still hangs on the tree through
// the one that is left.
TEST_F(farthest_pair_fixture, TheFarthestPairGetsItsOwnConnectionAndTheTreeStaysWhole) {
  gnet_typ* g = gnet_of("P");
  ASSERT_NE(g, nullptr);
  gterm_typ *a = at_column(g, 1), *b = at_column(g, 3), *c = at_column(g, 5);
  ASSERT_TRUE(a && b && c);
  for (gwire_typ* w = g->gwires; w; w = w->next) ASSERT_FALSE(joins(w, a, c)) << "the breakup joins neighbours";
  const int wires = count(g);
  const long long open = groute.open_gwires;
  ASSERT_TRUE(groute_route_farthest_pins(g));
  EXPECT_EQ(count(g), wires);
  EXPECT_EQ(groute.open_gwires, open) << "the trials are given back";
  EXPECT_EQ(snapshot(), before) << "the trials stay off the cells";
  gwire_typ* longest = nullptr;
  for (gwire_typ* w = g->gwires; w; w = w->next)
    if (joins(w, a, c)) longest = w;
  ASSERT_NE(longest, nullptr);
  EXPECT_TRUE(longest->conn->kind & kLongestPairMark);
  EXPECT_TRUE(gwire_between(a, b) && gwire_between(b, c)) << "every terminal is still on the tree";
  // Each gwire is counted at both its ends, so the three counts add up to twice the number of
  // gwires. A dropped connection that was not unlinked from a terminal would make the sum too
  // large.
  EXPECT_EQ(a->gwire_count + b->gwire_count + c->gwire_count, 2 * wires);
  // The ordering puts the marked connection first and takes the mark away.
  sort_gnet_wires(g, true, 1);
  EXPECT_EQ(g->gwires, longest);
  for (gwire_typ* w = g->gwires; w; w = w->next) EXPECT_FALSE(w->conn->kind & kLongestPairMark);
}

// The outer pair appears when the net is critical and the pass is the first; the other two rows
// take away one condition each. Sorting changes the net's gwires, so each row starts on a fresh
// board.
TEST_F(farthest_pair_fixture, ACriticalNetIsOrderedFromItsFarthestPairOnItsFirstPassOnly) {
  struct row {
    bool critical;
    int pass;
    bool outer_pair;  // a connection joins the two outer pins afterwards
  } rows[] = {{false, 1, false}, {true, 2, false}, {true, 1, true}};
  for (const row& r : rows) {
    TearDown();
    SetUp();
    gnet_typ* g = gnet_of("P");
    ASSERT_NE(g, nullptr);
    gterm_typ *a = at_column(g, 1), *c = at_column(g, 5);
    if (r.critical) g->route_flags |= gnet_route_flags::kCritical;
    sort_gnet_wires(g, r.critical, r.pass);
    bool outer = false;
    for (gwire_typ* w = g->gwires; w; w = w->next) outer = outer || joins(w, a, c);
    EXPECT_EQ(outer, r.outer_pair) << "critical " << r.critical << " pass " << r.pass;
    if (r.outer_pair) EXPECT_TRUE(joins(g->gwires, a, c)) << "and it is routed first";
    gnet_typ* q = gnet_of("Q");
    sort_gnet_wires(q, true, 1);
    EXPECT_EQ(count(q), 1) << "a two-pin net has nothing to choose";
  }
}

// Checks the penalty tables at points on both sides of the band limits. The first index selects
// the tables for low capacity cells, the second those for a path starting at a pin, and the third
// is the percentage band. The table state is global, so it is reset before and after.
TEST(global_search_codes, PenaltiesRiseByBandsAboveTheThreshold) {
  struct row {
    int k;
    int32_t normal, not_plain, pin_start, low_cap;
  };
  // Pass 4: P / 2, P, 2P, 4P, 8P, 16P by bands of ten points.
  const row rows[] = {{1, 2, 0, 0, 2},      {10, 2, 0, 0, 2},     {11, 4, 0, 0, 4},   {30, 8, 0, 0, 8},
                      {31, 16, 16, 16, 500}, {45, 32, 32, 32, 500}, {51, 64, 64, 64, 500}};
  grun = groute_run_state{};
  groute_build_penalty_tables(0, 4, false, true, 0);
  // The tables are copied out because the next call builds them again in `grun` with the plain
  // flag off. The copy and the new tables are then compared row by row.
  const groute_run_state plain = grun;
  groute_build_penalty_tables(0, 4, false, false, 0);
  for (const row& r : rows) {
    EXPECT_EQ(plain.penalty[0][0][r.k], r.normal) << r.k;
    EXPECT_EQ(grun.penalty[0][0][r.k], r.not_plain) << r.k;
    EXPECT_EQ(plain.penalty[0][1][r.k], r.pin_start) << r.k;
    EXPECT_EQ(plain.penalty[1][0][r.k], r.low_cap) << r.k;
  }
  groute_build_penalty_tables(0, 4, false, true, 1);
  EXPECT_EQ(grun.penalty[0][0][51], 32) << "a length retry halves them";
  grun = groute_run_state{};
}

TEST(global_search_codes, ARoomyDesignPricesDeepOverflowSteeply) {
  // Two layers of one-track wires (usage 100): roomy from 500 free tracks
  // on every layer.
  struct row {
    int free_a, free_b;
    bool bundle_phase;
    int pass;
    int32_t k31, k41, k51;  // the plain normal table
  };
  // Traced for pass 4: 32 * 4 = 128 and 64 * 4 = 256 stand, while 128 * 4 = 512 exceeds 384 and
  // becomes 500. For pass 10, 320 stands, and 640 already exceeds 448.
  const row rows[] = {
      {500, 800, false, 4, 128, 256, 500},  // 32P, 64P, 128P > 384 gives 500
      {500, 800, false, 10, 320, 500, 500},  // 64P > 448 gives 500
      {500, 499, false, 4, 16, 32, 64},     // one layer short: the ordinary 4P, 8P, 16P
      {500, 800, true, 4, 16, 32, 64},      // never in the bundle phase
      {0, 0, false, 4, 16, 32, 64},         // no free capacity counted: not roomy
  };
  // The layer tables are global and are replaced for each row, so the real ones are kept and put
  // back at the end.
  const groute_layer_tables saved = glayer;
  for (const row& r : rows) {
    glayer = groute_layer_tables{};
    glayer.n = 2;
    // Three entries for two layers, because layers count from 1 and entry 0 is left unused.
    glayer.info.assign(3, glayer_info{});
    for (int z = 1; z <= 2; ++z) glayer.info[z].wire_pitch = 100;
    glayer.info[1].free_tracks = r.free_a, glayer.info[2].free_tracks = r.free_b;
    grun = groute_run_state{};
    EXPECT_EQ(groute_layers_roomy(), r.free_a >= 500 && r.free_b >= 500) << r.free_a << " " << r.free_b;
    groute_build_penalty_tables(0, r.pass, r.bundle_phase, true, 0);
    EXPECT_EQ(grun.penalty[0][0][31], r.k31) << r.free_b << " pass " << r.pass << " bundle " << r.bundle_phase;
    EXPECT_EQ(grun.penalty[0][0][41], r.k41) << r.free_b << " pass " << r.pass;
    EXPECT_EQ(grun.penalty[0][0][51], r.k51) << r.free_b << " pass " << r.pass;
    EXPECT_EQ(grun.penalty[0][0][11], r.pass) << "the bands below 31 are the same";
  }
  glayer = saved;
  grun = groute_run_state{};
}

}  // namespace

// -- codes and settings ----------------------------------------------------------------------

TEST(global_search_codes, OppositeDirectionsAndCellSteps) {
  const int opposite[][2] = {{0, 0}, {1, 2}, {2, 1}, {3, 4}, {4, 3}, {5, 6}, {6, 5}, {7, -1}, {-1, -1}};
  for (auto [d, o] : opposite) EXPECT_EQ(opposite_direction(d), o) << d;
  // Seven columns and three rows are set without building any cells, as the steps need just the
  // sizes. One row north is then 7 cells on, and one layer up 7 * 3 = 21. Unequal sizes make a
  // mix-up of the two visible.
  gtile_grid.cols = 7;
  gtile_grid.rows = 3;
  const int32_t step[][2] = {{1, 7}, {2, -7}, {3, 1}, {4, -1}, {5, 21}, {6, -21}};
  for (auto [d, s] : step) {
    int32_t delta = 0;
    EXPECT_TRUE(cell_step(d, false, &delta));
    EXPECT_EQ(delta, s) << d;
  }
  int32_t delta = 0;
  // With the flag true only movement within a layer is allowed, so the layer step is refused, as
  // is direction 0 without the flag.
  EXPECT_FALSE(cell_step(5, true, &delta)) << "no via step in the plane";
  EXPECT_FALSE(cell_step(0, false, &delta));
  gtile_grid.cols = gtile_grid.rows = 0;
}

// The rows of mode 1 fit five points off 100 for each pass still to come: pass 4 of 5 gives 95 and
// pass 1 of 5 gives 80. Pass 1 of 10 would come to 55 and is held at 70. In the bundle phase even
// the first pass gets 100.
TEST(global_search_codes, StopPercentByPassAndMode) {
  struct row {
    int mode, pass, total;
    bool bundle;
    int percent;
  };
  const row rows[] = {{1, 5, 5, false, 100}, {1, 4, 5, false, 95}, {1, 1, 5, false, 80}, {1, 1, 10, false, 70},
                      {0, 5, 5, false, 70},  {1, 1, 5, true, 100}};
  for (const row& r : rows) {
    grun.mode = r.mode;
    groute_set_stop_percent(r.pass, r.total, r.bundle);
    EXPECT_EQ(grun.search_stop_percent, r.percent) << r.mode << " " << r.pass << "/" << r.total;
  }
  grun = groute_run_state{};
}

// Words are accepted in either case and may be shortened. The style is cleared once before the
// loop, so each row begins with the style that the row before it left.
TEST(global_search_codes, DesignApplicationWords) {
  struct row {
    const char* word;
    int style;
  };
  const row rows[] = {{"chip_assembly", 1}, {"CHIP", 1}, {"stan", 5}, {"standard_cell", 5}, {"dp_c", 9},
                      {"pcb", 10},          {"PCB", 10}, {"pc", 10},  {"chi", 10}};
  groute.application = 0;
  for (const row& r : rows) {
    output_capture quiet;
    set_design_application(r.word);
    EXPECT_EQ(groute.application, r.style) << r.word;
  }
  output_capture err;
  EXPECT_FALSE(set_design_application("board"));
  // The message must name the rejected word. Both streams are searched, so the test does not
  // depend on which of them carries it.
  EXPECT_NE((err.err() + err.out()).find("board"), std::string::npos);
  groute.application = 0;
}
