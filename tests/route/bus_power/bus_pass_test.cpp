// The bus pass over boards made for it: which groups of straight
// connections it takes, and that the members it wires run as shifted copies
// of one searched wire, clear of everything.  Then the real boards of the
// designs folder, whose members must stay parallel and add no conflict.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "checks/conflict_check.h"
#include "database/component.h"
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
#include "runtime/units.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/corpus_boards.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "support/temp_folder.h"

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

// The pin boxes kept on the components, in mil: over the pins' centres or
// over their pads (12 mil half width), a turned part's too; a part without
// pins keeps the box it had.  Only a change of the placement marks the kept
// boxes stale, and it marks every one.
TEST(component_pin_box, FollowsThePinsAndGoesStaleOnlyWhenThePlacementChanges) {
  const scoped_board board(
      two_layer_board("vertical", "horizontal",
                      "(component CONN (place J1 200 150 front 0) (place J2 700 150 front 90))"
                      "(component EMPTY (place E1 500 500 front 0))",
                      "(image CONN (pin pad 1 0 0) (pin pad 2 0 50) (pin pad 3 0 100)) (image EMPTY)",
                      "(net S1 (pins J1-1 J2-1))"),
      "kv_bus_box_");
  place_typ* e1 = find_component("E1");
  ASSERT_NE(e1, nullptr);
  struct box_case {
    const char* component;
    bool use_shapes;
    double xlo, ylo, xhi, yhi;
  };
  const box_case cases[] = {
      {"J1", false, 200, 150, 200, 250},
      {"J1", true, 188, 138, 212, 262},
      {"J2", false, 600, 150, 700, 150},
      {"J2", true, 588, 138, 712, 162},
  };
  for (const box_case& c : cases) {
    place_typ* p = find_component(c.component);
    ASSERT_NE(p, nullptr);
    compute_component_pin_box(p, c.use_shapes);
    EXPECT_EQ(p->pin_count, 3) << c.component;
    EXPECT_DOUBLE_EQ(to_user_units(p->pin_box_xlo), c.xlo) << c.component << " shapes " << c.use_shapes;
    EXPECT_DOUBLE_EQ(to_user_units(p->pin_box_ylo), c.ylo) << c.component << " shapes " << c.use_shapes;
    EXPECT_DOUBLE_EQ(to_user_units(p->pin_box_xhi), c.xhi) << c.component << " shapes " << c.use_shapes;
    EXPECT_DOUBLE_EQ(to_user_units(p->pin_box_yhi), c.yhi) << c.component << " shapes " << c.use_shapes;
  }
  e1->pin_box_xlo = 7, e1->pin_box_yhi = 9, e1->pin_count = 5;
  compute_component_pin_box(e1, false);
  EXPECT_EQ(e1->pin_count, 0);
  EXPECT_EQ(e1->pin_box_xlo, 7);
  EXPECT_EQ(e1->pin_box_yhi, 9);

  invalidate_component_pin_boxes();
  place_typ* j1 = find_component("J1");
  compute_component_pin_box(j1, false);
  invalidate_component_pin_boxes();
  EXPECT_DOUBLE_EQ(to_user_units(j1->pin_box_xlo), 200) << "nothing moved";
  std::string out;
  ASSERT_EQ(run_line("place J1 300 150 front 0", &out), 0) << out;
  invalidate_component_pin_boxes();
  for (place_typ* p = place_typ::firstPlace(); p; p = p->next) EXPECT_EQ(p->pin_box_xlo, INT32_MAX) << p->name();
  compute_component_pin_box(j1, false);
  EXPECT_DOUBLE_EQ(to_user_units(j1->pin_box_xlo), 300);
}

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

// A wire as the wires file holds it: its net, layer, width, the points of
// its path and whether it carries the bus mark.
struct written_wire {
  std::string net, layer;
  long width = 0;
  std::vector<std::pair<long, long>> points;
  bool bus = false;
};

// The wires of a wires file: each "(wire (path ...) (net ...) ...)" entry,
// read from the text as another program would read it.
std::vector<written_wire> read_written_wires(const fs::path& file) {
  std::ifstream in(file);
  std::string text, line;
  while (std::getline(in, line))
    if (line.rfind('#', 0) != 0) text += line + "\n";
  std::vector<written_wire> out;
  for (size_t at = text.find("(wire "); at != std::string::npos; at = text.find("(wire ", at + 1)) {
    size_t end = at;
    for (int depth = 0; end < text.size(); ++end) {
      if (text[end] == '(') ++depth;
      if (text[end] == ')' && --depth == 0) break;
    }
    const std::string entry = text.substr(at, end - at + 1);
    const size_t path = entry.find("(path ");
    const size_t net = entry.find("(net ");
    if (path == std::string::npos || net == std::string::npos) continue;
    written_wire w;
    std::istringstream p(entry.substr(path + 6, entry.find(')', path) - path - 6));
    p >> w.layer >> w.width;
    for (long x, y; p >> x >> y;) w.points.emplace_back(x, y);
    // A quoted name may hold blanks and brackets.
    size_t name = entry.find_first_not_of(' ', net + 5);
    if (name == std::string::npos) continue;
    const bool quoted = entry[name] == '"';
    if (quoted) ++name;
    w.net = entry.substr(name, entry.find_first_of(quoted ? "\"" : " )", name) - name);
    w.bus = entry.find("(attr bus)") != std::string::npos;
    out.push_back(std::move(w));
  }
  return out;
}

// A bus as the design holds it before routing: open connections that
// should be wired as copies of one another.  Each member keeps its net and
// its two pins.
struct bus_member_pins {
  std::string net;
  const term_typ* low;
  const term_typ* high;
};
struct design_bus {
  std::vector<bus_member_pins> members;
};

// At least four straight connections along one axis, equally long, starting
// at the same coordinate; the lower pin first.
std::vector<design_bus> straight_buses() {
  std::map<std::tuple<int, int64_t, int32_t>, design_bus> runs;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->isPower()) continue;
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || w->shape || !w->from || !w->to || w->from == w->to) continue;
      if (w->from->node() == XYZ || w->to->node() == XYZ) continue;
      const int axis = w->from->x == w->to->x ? 1 : w->from->y == w->to->y ? 2 : 0;
      if (axis == 0) continue;
      const term_typ* low = w->from;
      const term_typ* high = w->to;
      auto along = [axis](const term_typ* t) { return axis == 1 ? t->y : t->x; };
      if (along(high) < along(low)) std::swap(low, high);
      design_bus& b = runs[{axis, int64_t{along(high)} - along(low), along(low)}];
      b.members.push_back({n->name, low, high});
    }
  }
  std::vector<design_bus> out;
  for (auto& [key, b] : runs)
    if (b.members.size() >= 4) out.push_back(std::move(b));
  return out;
}

// A bus of two parts of one image side by side, turned alike: the open
// connections that join a pin of one to the same pin of the other, the
// first part's pin first.  Each part pair with two such members or more.
std::vector<design_bus> component_pair_buses() {
  std::vector<place_typ*> parts;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->pimage && c->pins) parts.push_back(c);
  auto joined = [](const term_typ* a, const term_typ* b) {
    for (const wire_typ* w = a->pnet->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && !w->shape && ((w->from == a && w->to == b) || (w->from == b && w->to == a)))
        return true;
    return false;
  };
  std::vector<design_bus> out;
  for (size_t i = 0; i < parts.size(); ++i)
    for (size_t j = i + 1; j < parts.size(); ++j) {
      if (parts[i]->pimage != parts[j]->pimage || parts[i]->rotation != parts[j]->rotation) continue;
      design_bus b;
      for (const term_typ *a = parts[i]->pins, *c = parts[j]->pins; a && c; a = a->next_in_list, c = c->next_in_list)
        if (a->pnet && a->pnet == c->pnet && !a->pnet->isPower() && joined(a, c)) b.members.push_back({a->pnet->name, a, c});
      if (b.members.size() >= 2) out.push_back(std::move(b));
    }
  return out;
}

bool on_pin(const term_typ* t, const std::pair<long, long>& p) {
  int32_t xlo, ylo, xhi, yhi;
  t->bbox(&xlo, &ylo, &xhi, &yhi);
  return xlo <= p.first && p.first <= xhi && ylo <= p.second && p.second <= yhi;
}

// The member's written bus wire from pin to pin, its points ordered from
// the lower pin; empty when the member was left open or wired in several
// pieces (through vias), which no copy can be.
std::vector<std::pair<long, long>> member_path(const bus_member_pins& m, const std::vector<written_wire>& wires,
                                               std::string* layer) {
  for (const written_wire& w : wires) {
    if (w.net != m.net || !w.bus || w.points.size() < 2) continue;
    const auto& a = w.points.front();
    const auto& b = w.points.back();
    const bool forward = on_pin(m.low, a) && on_pin(m.high, b);
    if (!forward && !(on_pin(m.low, b) && on_pin(m.high, a))) continue;
    *layer = w.layer + "/" + std::to_string(w.width);
    if (forward) return w.points;
    return {w.points.rbegin(), w.points.rend()};
  }
  return {};
}

// The pass adds no conflict and breaks no net on the benchmark boards; the
// straight members it wired are counted with those that run as a shifted
// copy of another member (a member searched alone has no partner).  Read
// back from the wires file it writes, the members of each bus of the
// design (straight, or between two parts of one image) that were wired as
// one run each lie on one layer at one width and are the same path moved by
// the distance of their pins: parallel, at the pins' pitch.
TEST(bus_corpus, TheBenchmarkBoardsGainNoConflictFromTheBusPass) {
  const std::vector<fs::path> files = dac_boards();
  if (files.empty()) GTEST_SKIP() << "no designs folder";
  const temp_folder temp("kv_bus_corpus_");
  int wired_anywhere = 0;
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    design_builder fresh{0};
    if (!load_design_file_quietly(f)) continue;
    const int before = conflicts();
    std::vector<design_bus> buses = straight_buses();
    const size_t straight_count = buses.size();
    for (design_bus& b : component_pair_buses()) buses.push_back(std::move(b));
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
    const fs::path written = fs::path(temp.str()) / (f.stem().string() + ".w");
    run_command_line(("write wires " + written.string()).c_str());
    const std::vector<written_wire> wires = read_written_wires(written);
    int members = 0, wired = 0, at_pitch = 0;
    for (const design_bus& b : buses) {
      members += static_cast<int>(b.members.size());
      const bus_member_pins* first = nullptr;
      std::vector<std::pair<long, long>> first_path;
      std::string first_layer;
      for (const bus_member_pins& m : b.members) {
        std::string layer;
        const std::vector<std::pair<long, long>> path = member_path(m, wires, &layer);
        if (path.empty()) continue;
        ++wired;
        if (!first) {
          first = &m, first_path = path, first_layer = layer;
          ++at_pitch;
          continue;
        }
        const long dx = m.low->x - first->low->x, dy = m.low->y - first->low->y;
        bool moved = layer == first_layer && path.size() == first_path.size();
        for (size_t k = 0; moved && k < path.size(); ++k)
          moved = path[k].first == first_path[k].first + dx && path[k].second == first_path[k].second + dy;
        EXPECT_TRUE(moved) << m.net << " against " << first->net << " (" << layer << " / " << first_layer << ")";
        at_pitch += moved;
      }
    }
    std::fprintf(stderr, "%s: straight buses %zu, part pair buses %zu: members %d wired %d at pitch %d\n",
                 f.stem().c_str(), straight_count, buses.size() - straight_count, members, wired, at_pitch);
    wired_anywhere += wired;
    const std::string broken = net_structure_errors("bus");
    EXPECT_TRUE(broken.empty()) << broken.substr(0, 2000);
    reset_units();
  }
  // Boards with buses are among them: a pass that wired none would pass the
  // checks above unseen.
  EXPECT_GT(wired_anywhere, 0);
}

}  // namespace
