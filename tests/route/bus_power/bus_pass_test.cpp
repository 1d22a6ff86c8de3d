// The bus pass over boards made for it: which groups of straight
// connections it takes, and that the members it wires run as shifted copies
// of one searched wire, clear of everything.  Then the real boards of the
// designs folder, whose members must stay parallel and add no conflict.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/routing/router_state.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "route/bus_power/bus_pass.h"
#include "route/control/routing_params.h"
#include "route/optimize/corners.h"
#include "support/capture.h"
#include "support/corpus_boards.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// One connection of a board: pins at (x1, y) and (x2, y) on net N<index>.
struct run {
  int32_t x1, x2, y;
};

// A board of the two signal layers M1 and M2 running in the directions
// given, 10 mil wires 8 mil apart and a via between them; the components,
// images and nets as given.
std::string two_layer_board(const char* m1_direction, const char* m2_direction, const std::string& placement,
                            const std::string& images, const std::string& nets) {
  return std::string(R"((pcb bus.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer M1 (type signal) (direction )") +
         m1_direction + R"())
    (layer M2 (type signal) (direction )" +
         m2_direction + R"())
    (boundary (rect pcb 0 0 1200 1200))
    (via via20)
    (rule (width 10) (clearance 8))
  )
  (placement )" +
         placement + R"()
  (library )" +
         images + R"(
    (padstack pad (shape (rect M1 -12 -12 12 12)) (attach off))
    (padstack via20 (shape (rect M1 -10 -10 10 10)) (shape (rect M2 -10 -10 10 10)) (attach off))
  )
  (network )" +
         nets + R"()
))";
}

// Single-pin parts on M1 (horizontal), joined in pairs by nets.
std::string board_text(const std::vector<run>& runs) {
  std::ostringstream placement, nets;
  for (size_t i = 0; i < runs.size(); ++i) {
    placement << "(place A" << i << " " << runs[i].x1 << " " << runs[i].y << " front 0)";
    placement << "(place B" << i << " " << runs[i].x2 << " " << runs[i].y << " front 0)";
    nets << "(net N" << i << " (pins A" << i << "-1 B" << i << "-1))";
  }
  return two_layer_board("horizontal", "vertical", "(component PAD " + placement.str() + ")",
                         "(image PAD (pin pad 1 0 0))", nets.str());
}

std::vector<wire_typ*> routed_wires() {
  std::vector<wire_typ*> out;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && w->shape) out.push_back(w);
  return out;
}

// A board loaded from its text for one test: the design, its units and
// its folder go when the test ends.
class scoped_board {
 public:
  scoped_board(const std::string& text, const char* prefix)
      : fresh_(std::make_unique<design_builder>(0)), folder_(load_design_text(text, prefix)) {}
  ~scoped_board() {
    fresh_.reset();
    reset_units();
    fs::remove_all(folder_);
  }
  scoped_board(const scoped_board&) = delete;
  scoped_board& operator=(const scoped_board&) = delete;

 private:
  std::unique_ptr<design_builder> fresh_;
  fs::path folder_;
};

// The whole bus pass as the command runs it; its messages.
std::string run_bus_pass() {
  output_capture capture;
  run_command_kind(kKindBus);
  return capture.out() + capture.err();
}

int conflicts() {
  output_capture quiet;
  check_all_conflicts(-1);
  return conflict_cross_total + conflict_clear_total;
}

// The lowest end of the wire along the cross axis.
int32_t cross_of(const wire_typ* w, int axis) {
  return axis == 1 ? std::min(w->from->x, w->to->x) : std::min(w->from->y, w->to->y);
}

// Whether b's shapes are a's shifted by the distance of their ends across
// the run, shape by shape (in either stored order of the chain).
bool shifted_copy(const wire_typ* a, const wire_typ* b, int axis) {
  const int32_t d = cross_of(b, axis) - cross_of(a, axis);
  const int32_t dx = axis == 1 ? d : 0, dy = axis == 2 ? d : 0;
  std::vector<const shape_typ*> sa, sb;
  for (const shape_typ* s = a->shape; s; s = s->next) sa.push_back(s);
  for (const shape_typ* s = b->shape; s; s = s->next) sb.push_back(s);
  if (sa.size() != sb.size()) return false;
  auto same = [&](bool reversed) {
    for (size_t i = 0; i < sa.size(); ++i) {
      const shape_typ* p = sa[i];
      const shape_typ* q = sb[reversed ? sb.size() - 1 - i : i];
      if (p->zlo != q->zlo || p->xlo + dx != q->xlo || p->ylo + dy != q->ylo || p->xhi + dx != q->xhi ||
          p->yhi + dy != q->yhi)
        return false;
    }
    return true;
  };
  return same(false) || same(true);
}

// straight: wired by the straight-group stage; rivered: then wired as a
// bundle of the pin row by the river stage.
struct group_case {
  const char* name;
  std::vector<run> runs;
  size_t straight;
  size_t rivered;
};

class bus_straight_groups : public testing::TestWithParam<group_case> {};

TEST_P(bus_straight_groups, WiresOnlyGroupsOfFourEqualRunsAsShiftedCopies) {
  const group_case& c = GetParam();
  const scoped_board board(board_text(c.runs), "kv_bus_pass_");
  std::string out;
  size_t straight = 0;
  {
    output_capture capture;
    zone_whole_design();
    route_attempt.bus_mode = 1;
    bus_counters = bus_counter_set{};
    bus_route_straight_groups();
    straight = routed_wires().size();
    EXPECT_EQ(bus_counters.successes, static_cast<int>(straight));
    river_route_pass();
    route_attempt.bus_mode = 0;
    out = capture.out() + capture.err();
  }
  EXPECT_EQ(straight, c.straight) << out;
  const std::vector<wire_typ*> wires = routed_wires();
  EXPECT_EQ(wires.size(), c.straight + c.rivered) << out;
  EXPECT_EQ(bus_counters.successes, static_cast<int>(wires.size()));
  EXPECT_EQ(bus_counters.failures, 0);
  for (const wire_typ* w : wires) {
    EXPECT_TRUE(w->attributes & wire_attr::kBus);
    EXPECT_TRUE(shifted_copy(wires.front(), w, 2)) << w->net()->name;
  }
  EXPECT_EQ(conflicts(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    boards, bus_straight_groups,
    testing::Values(
        group_case{"five_equal_runs", {{200, 700, 200}, {200, 700, 250}, {200, 700, 300}, {200, 700, 350}, {200, 700, 400}}, 5, 0},
        group_case{"four_equal_runs", {{200, 700, 200}, {200, 700, 250}, {200, 700, 300}, {200, 700, 350}}, 4, 0},
        // Too few for a straight group, but a bundle of their pin rows.
        group_case{"three_equal_runs", {{200, 700, 200}, {200, 700, 250}, {200, 700, 300}}, 0, 3},
        group_case{"one_of_four_starts_elsewhere",
                   {{200, 700, 200}, {200, 700, 250}, {200, 700, 300}, {250, 750, 350}}, 0, 3},
        group_case{"one_of_four_is_longer", {{200, 700, 200}, {200, 700, 250}, {200, 700, 300}, {200, 760, 350}}, 0, 3},
        group_case{"runs_given_right_to_left",
                   {{700, 200, 200}, {700, 200, 250}, {200, 700, 300}, {700, 200, 350}}, 4, 0},
        // Two runs make no bundle: the row of two pins is left alone.
        group_case{"two_equal_runs", {{200, 700, 200}, {200, 700, 250}}, 0, 0},
        // The far ends spread out: no two runs span the same x range.
        group_case{"runs_of_three_lengths", {{200, 700, 200}, {200, 720, 250}, {200, 740, 300}}, 0, 0}),
    [](const testing::TestParamInfo<group_case>& i) { return std::string(i.param.name); });

// Two connectors of n surface pads each, side by side, whose pads are only
// on M1, a vertical layer: their horizontal bus can be wired only with the
// layer directions swapped, and then only as a bus of four pins or more.
// Before the swap no search can start from those pads: those pairs are not
// tried, so every attempt counted is a wire made.
std::string connector_board(int pins) {
  std::ostringstream image, nets;
  for (int k = 1; k <= pins; ++k) {
    image << "(pin pad " << k << " 0 " << (k - 1) * 50 << ")";
    nets << "(net S" << k << " (pins J1-" << k << " J2-" << k << "))";
  }
  return two_layer_board("vertical", "horizontal", "(component CONN (place J1 200 150 front 0) (place J2 700 150 front 0))",
                         "(image CONN " + image.str() + ")", nets.str());
}

struct swapped_case {
  int pins;
  size_t wired;
};

class bus_swapped_phase : public testing::TestWithParam<swapped_case> {};

TEST_P(bus_swapped_phase, SurfaceBusesAcrossTheLayerNeedFourPairsAndLeaveTheDirections) {
  const swapped_case& c = GetParam();
  const scoped_board board(connector_board(c.pins), "kv_bus_swap_");
  const std::string out = run_bus_pass();
  const std::vector<wire_typ*> wires = routed_wires();
  EXPECT_EQ(wires.size(), c.wired) << out;
  EXPECT_EQ(bus_counters.attempts, static_cast<int>(c.wired)) << out;
  EXPECT_EQ(bus_counters.failures, 0) << out;
  for (const wire_typ* w : wires) {
    EXPECT_EQ(w->layer, 1);
    EXPECT_TRUE(w->attributes & wire_attr::kBus);
    EXPECT_TRUE(shifted_copy(wires.front(), w, 2)) << w->net()->name;
  }
  EXPECT_EQ(conflicts(), 0);
  // The swap lasts for the phase only.
  EXPECT_EQ(layer_record(1)->direction, LAYER_VERTICAL);
  EXPECT_EQ(layer_record(2)->direction, LAYER_HORIZONTAL);
}

INSTANTIATE_TEST_SUITE_P(pairs, bus_swapped_phase,
                         testing::Values(swapped_case{3, 0}, swapped_case{4, 4}, swapped_case{6, 6}),
                         [](const testing::TestParamInfo<swapped_case>& i) {
                           return std::to_string(i.param.pins) + "_pins";
                         });

// The smart route's bus step sets the diagonal bus corners before the pass:
// a searched bus wire that jogs between two offset connectors takes them,
// and its copies carry them too.
TEST(bus_corners, SearchedBusWiresTakeTheCornerModeInForce) {
  std::ostringstream image, nets;
  for (int k = 1; k <= 4; ++k) {
    image << "(pin pad " << k << " 0 " << (k - 1) * 50 << ")";
    nets << "(net S" << k << " (pins J1-" << k << " J2-" << k << "))";
  }
  for (const bool diagonal : {false, true}) {
    SCOPED_TRACE(diagonal ? "diagonal corners" : "no corner mode");
    const scoped_board board(two_layer_board("horizontal", "vertical",
                                             "(component CONN (place J1 200 150 front 0) (place J2 700 170 front 0))",
                                             "(image CONN " + image.str() + ")", nets.str()),
                             "kv_bus_corners_");
    auto corners = [](int flags) {
      output_capture quiet;
      set_corner_mode(flags, 0, 0, 0, 0, 0);
    };
    if (diagonal) corners(0xa0);
    const std::string out = run_bus_pass();
    corners(0);
    const std::vector<wire_typ*> wires = routed_wires();
    EXPECT_EQ(wires.size(), 4u) << out;
    for (const wire_typ* w : wires) {
      bool slanted = false;
      for (const shape_typ* s = w->shape; s; s = s->next) slanted = slanted || s->dir() > DIR_W;
      EXPECT_EQ(slanted, diagonal) << w->net()->name;
    }
    EXPECT_EQ(conflicts(), 0);
  }
}

std::vector<fs::path> dac_boards() {
  std::vector<fs::path> files;
  const fs::path root = fs::path(KV_DESIGNS_DIR) / "dac2020";
  if (fs::is_directory(root))
    for (const auto& e : fs::directory_iterator(root))
      if (e.is_regular_file() && e.path().extension() == ".dsn") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The pass adds no conflict and breaks no net on the benchmark boards; the
// straight members it wired are counted with those that run as a shifted
// copy of another member (a member searched alone has no partner).
TEST(bus_corpus, TheBenchmarkBoardsGainNoConflictFromTheBusPass) {
  const std::vector<fs::path> files = dac_boards();
  if (files.empty()) GTEST_SKIP() << "no designs folder";
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    design_builder fresh{0};
    if (!load_design_file_quietly(f)) continue;
    const int before = conflicts();
    std::string out;
    {
      output_capture capture;
      run_command_kind(kKindBus);
      out = capture.out() + capture.err();
    }
    EXPECT_LE(conflicts(), before) << out.substr(0, 2000);
    EXPECT_NE(out.find("Attempts "), std::string::npos) << out.substr(0, 2000);
    std::vector<wire_typ*> bus;
    for (wire_typ* w : routed_wires())
      if ((w->attributes & wire_attr::kBus) && w->from && w->to) bus.push_back(w);
    int straight = 0, parallel = 0;
    for (const wire_typ* w : bus) {
      const int axis = w->from->x == w->to->x ? 1 : w->from->y == w->to->y ? 2 : 0;
      if (axis == 0) continue;
      ++straight;
      for (const wire_typ* o : bus)
        if (o != w && shifted_copy(o, w, axis)) {
          ++parallel;
          break;
        }
    }
    std::fprintf(stderr, "%s: bus wires %zu straight %d parallel %d\n", f.stem().c_str(), bus.size(), straight, parallel);
    const std::string broken = net_structure_errors("bus");
    EXPECT_TRUE(broken.empty()) << broken.substr(0, 2000);
    reset_units();
  }
}

}  // namespace
