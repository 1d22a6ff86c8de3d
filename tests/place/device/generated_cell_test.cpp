// Device-level placement of generated cells: typed n and p rows, devices
// scattered over the cell, nets between them and fixed pins at its sides.
// What a user relies on is read back from the design afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "database/component.h"
#include "database/design.h"
#include "database/library.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/units.h"
#include "geometry/box.h"
#include "gui/draw/view_transform.h"
#include "ic/devplace/comp_types.h"
#include "ic/devplace/rows.h"
#include "support/command_line.h"
#include "support/design_builder.h"

namespace {

constexpr int32_t kAt = 20000;     // the cell's lower left corner
constexpr int32_t kWidth = 40000;  // the rows' length
constexpr int32_t kRow = 2500;     // a row's height

// A device's position as a plain copy, so that it outlives the design it was read from. The
// defaulted comparison lets two whole placements be compared with one exact equality; rotation is
// not part of it.
struct placed_device {
  std::string name;
  int32_t x, y;
  bool operator==(const placed_device&) const = default;
};

// Each test gets a fresh board in IC mode with an n image, a p image and a one-pin image. A test
// that needs several cells calls b.clear() and then start() between them, because the images and
// the device pointers belong to the cleared design.
struct GeneratedCell : ::testing::Test {
  design_builder b;
  image_typ *nmos = nullptr, *pmos = nullptr, *pin = nullptr;
  std::vector<place_typ*> devices;

  void SetUp() override {
    ic_mode_flag = true;
    design_builder::zone_test_board();
    start();
  }
  void TearDown() override {
    // The type and row tables and the mode flag are global, so they are put back here; otherwise
    // the next test in the process would begin with this one's rows.
    reset_dlp_comp_types();
    reset_dlp_rows();
    ic_mode_flag = false;
  }
  void start() {
    reset_dlp_comp_types();
    reset_dlp_rows();
    // These are bare pointers to components of the design, so the list has to be emptied whenever
    // the design is rebuilt.
    devices.clear();
    padstack_typ* pad = b.smd_pad("pad", 200);
    // The third argument is the distance from the gate to source and drain: an n device spans 2000
    // between its outer pins, a p device 3000. The weight test below relies on the 1000 of the n
    // device.
    nmos = device_image("NMOS", "n_transistor", 1000, pad);
    pmos = device_image("PMOS", "p_transistor", 1500, pad);
    pin = b.image("PIN");
    b.image_pin(pin, "p", 0, 0, pad);
  }
  image_typ* device_image(const char* name, const char* type, int32_t half, padstack_typ* pad) {
    image_typ* image = b.image(name);
    prop_value v;
    v.text = type;
    // The device type comes from this property and not from the image's name; it has to match the
    // allow_type of the rows and the types named in the spacing rules.
    set_user_property(&image->properties, "type", v, prop_kind::kText);
    // The gate sits on the image's origin, so a component's x and y are also its gate's position.
    b.image_pin(image, "g", 0, 0, pad);
    b.image_pin(image, "s", -half, 0, pad);
    b.image_pin(image, "d", half, 0, pad);
    return image;
  }
  // Commands take lengths in user units while the tests count in database units. Nine significant
  // digits keep the conversion from shifting a coordinate when the command reads it back.
  static std::string user(int32_t dbu) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(dbu) / current_resolution());
    return text;
  }
  static std::string run(const std::string& line) { return run_command_line(line.c_str(), nullptr); }
  // Here ylo is counted from the cell's lower edge, not from the origin: 3000 gives a row from kAt
  // + 3000 to kAt + 5500. Each row takes a single device type and orientation 0 only, which the
  // row test reads back.
  void define_row(const char* name, int32_t ylo, const char* alignment, const char* type) {
    run(std::string("define_row ") + name + " (area " + user(kAt) + " " + user(kAt + ylo) + " " +
        user(kAt + kWidth) + " " + user(kAt + ylo + kRow) + ") (alignment " + alignment + ") (allow_type " + type +
        ") (allow_orient 0)");
  }
  // Two n rows below two p rows; pairs of n and p devices in gates joined
  // to their neighbours, one fixed pin at each side.
  void generate(int pairs, unsigned seed) {
    // The same seed gives the same cell within one build. The standard fixes the engine's numbers
    // but not the distribution's, so tests compare runs with each other and not with written
    // coordinates.
    std::mt19937 rng(seed);
    // The rows end 12000 above kAt but y is drawn up to 16000, so devices can start between the
    // rows, above them or in a row of the other type.
    std::uniform_int_distribution<int32_t> x(kAt, kAt + kWidth), y(kAt, kAt + 4 * kRow + 6000);
    define_row("n0", 0, "bottom", "n_transistor");
    define_row("n1", 3000, "top", "n_transistor");
    define_row("p0", 6500, "bottom", "p_transistor");
    define_row("p1", 9500, "top", "p_transistor");
    // The rules differ, 500 between n devices and 700 between p devices, so a mix-up of the two
    // types shows in the gap check.
    run("define_spacing (type n_transistor n_transistor) (distance " + user(500) + " 0)");
    run("define_spacing (type p_transistor p_transistor) (distance " + user(700) + " 0)");
    // Both pins stand 2000 beyond the rows' ends and at the height of the gap between the n rows,
    // which end at 5500, and the p rows, which begin at 6500.
    place_typ* in = b.component("IN", pin, kAt - 2000, kAt + 6000);
    place_typ* out = b.component("OUT", pin, kAt + kWidth + 2000, kAt + 6000);
    in->lock = out->lock = place_lock::kPosition;
    // Both chains start at the same pin, so for the first pair previous_n equals previous_p and
    // the test further down keeps IN from being connected twice. G0 then has three terminals (two
    // gates and IN), G1 has four (two gates and the drains of the pair before).
    place_typ* previous_n = in;
    place_typ* previous_p = in;
    const char* previous_pin = "p";
    for (int i = 0; i < pairs; ++i) {
      place_typ* n = b.component(("N" + std::to_string(i)).c_str(), nmos, x(rng), y(rng));
      place_typ* p = b.component(("P" + std::to_string(i)).c_str(), pmos, x(rng), y(rng));
      devices.push_back(n);
      devices.push_back(p);
      net_typ* gate = b.net(("G" + std::to_string(i)).c_str());
      b.connect(gate, n, "g");
      b.connect(gate, p, "g");
      b.connect(gate, previous_n, previous_pin);
      if (previous_p != previous_n) b.connect(gate, previous_p, previous_pin);
      previous_n = n, previous_p = p, previous_pin = "d";
    }
    // The last drains have no following gate and close the chain at OUT. This needs at least one
    // pair: with none, previous_n would still be IN, whose image has no pin d.
    net_typ* last = b.net("Z");
    b.connect(last, previous_n, "d");
    b.connect(last, previous_p, "d");
    b.connect(last, out, "p");
  }
  std::vector<placed_device> placement() const {
    std::vector<placed_device> out;
    for (const place_typ* c : devices) out.push_back({c->pname, c->x, c->y});
    return out;
  }
  // Sums the half perimeter of each net's bounding box over the whole design, in database units.
  // It reads the terminals' own coordinates, so it measures the placement as the nets see it.
  static long long wire_length() {
    long long total = 0;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      int64_t xlo = INT64_MAX, ylo = INT64_MAX, xhi = INT64_MIN, yhi = INT64_MIN;
      for (term_typ* t = n->first_term; t; t = t->pterm) {
        xlo = std::min<int64_t>(xlo, t->x), xhi = std::max<int64_t>(xhi, t->x);
        ylo = std::min<int64_t>(ylo, t->y), yhi = std::max<int64_t>(yhi, t->y);
      }
      // A net without terminals leaves the limits crossed over and is passed by; subtracting them
      // would overflow. A net with one terminal adds 0.
      if (xlo <= xhi) total += (xhi - xlo) + (yhi - ylo);
    }
    return total;
  }
};

const dlp_comp_type& type_named(const char* name) {
  for (const dlp_comp_type& t : dlp_comp_types().types)
    if (t.name == name) return t;
  // A fatal assertion cannot be used in a function that returns a value, so the failure is
  // recorded and the first type returned in its place. That needs a table with at least one type.
  ADD_FAILURE() << "no type " << name;
  return dlp_comp_types().types.front();
}

TEST_F(GeneratedCell, EveryDeviceEndsInARowThatTakesItApartFromItsNeighbours) {
  generate(10, 7);
  const std::string said = run("device_place");
  EXPECT_NE(said.find("Device level placement is done."), std::string::npos) << said;
  struct in_row {
    const dlp_row* row;
    box_typ box;
    std::string name;
  };
  std::vector<in_row> stood;
  for (const place_typ* c : devices) {
    SCOPED_TRACE(c->pname);
    box_typ box;
    ASSERT_TRUE(component_box(c, box));
    const dlp_comp_type& type = type_named(c->pimage == nmos ? "n_transistor" : "p_transistor");
    const dlp_row* row = nullptr;
    // Touching the row's border counts as inside. The four rows lie at least 500 apart, so a box
    // fits in one of them at most and the order of the search does not matter.
    for (const dlp_row& r : dlp_rows().rows)
      if (box.xlo >= r.llx && box.xhi <= r.urx && box.ylo >= r.lly && box.yhi <= r.ury) row = &r;
    ASSERT_NE(row, nullptr) << "in no row";
    // The row keeps its permitted types as a bit mask, with the type's index as the bit number.
    EXPECT_TRUE(row->allowed_types & (1u << type.index)) << "row " << row->name << " refuses its type";
    EXPECT_EQ(c->rotation, 0) << "row " << row->name << " takes only orientation 0";
    // Alignment 1 is the bottom edge, so the device's lower side must lie on the row's; the rows
    // defined with "top" are compared at their upper edges.
    EXPECT_EQ(row->alignment == 1 ? box.ylo : box.yhi, row->alignment == 1 ? row->lly : row->ury)
        << "not on the aligned edge of " << row->name;
    stood.push_back({row, box, c->pname});
  }
  for (size_t i = 0; i < stood.size(); ++i)
    for (size_t j = i + 1; j < stood.size(); ++j) {
      if (stood[i].row != stood[j].row) continue;
      // Here a is the left device of the pair and c the right one. Both are references into the
      // list, which is why comparing addresses tells which was picked; with equal left edges the
      // gap comes out negative and the check fails as it should.
      const in_row& a = stood[i].box.xlo < stood[j].box.xlo ? stood[i] : stood[j];
      const in_row& c = &a == &stood[i] ? stood[j] : stood[i];
      const char* type = a.name[0] == 'N' ? "n_transistor" : "p_transistor";
      // The type's spacing towards itself, looked up by its own index: 500 for n and 700 for p.
      // One name is enough to choose it, since a row takes one type.
      const int32_t gap = type_named(type).spacing[static_cast<size_t>(type_named(type).index)].x;
      // A gap of 0 would mean that the spacing rule never reached the table, and the comparison
      // below would then prove no more than that the devices do not overlap.
      ASSERT_GT(gap, 0);
      EXPECT_GE(int64_t{c.box.xlo} - a.box.xhi, gap) << a.name << " and " << c.name;
    }
  // The program's own checker has to agree with the checks above. If no file is written, the text
  // stays empty and the search for the closing line fails.
  run("report dlp_violations placed_violations.rpt");
  std::string report;
  if (FILE* f = std::fopen("placed_violations.rpt", "r")) {
    for (int ch; (ch = std::fgetc(f)) != EOF;) report += static_cast<char>(ch);
    std::fclose(f);
    std::remove("placed_violations.rpt");
  }
  EXPECT_NE(report.find("** No conflicts are found.           **"), std::string::npos) << report;
}

TEST_F(GeneratedCell, GlobalPlacementShortensTheWiringAndMovesNothingFixed) {
  generate(10, 11);
  // Taken from the random scatter, so the test asks only for an improvement and not for a certain
  // length.
  const long long before = wire_length();
  run("device_gplace");
  EXPECT_LT(wire_length(), before);
  const place_typ* in = find_component("IN");
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(in->x, kAt - 2000);
  EXPECT_EQ(in->y, kAt + 6000);
}

// A placement run ends with the view fitted to the placed cell, as "zoom
// all" then shows it, whatever the zoom before: every device in sight.
TEST_F(GeneratedCell, APlacementRunFitsTheViewToThePlacedCell) {
  generate(6, 5);
  auto shown = [] {
    const view_window_rec w = current_view_window();
    return box_typ{w.xlo, w.ylo, w.xhi, w.yhi};
  };
  for (const char* line : {"device_gplace", "device_place"}) {
    SCOPED_TRACE(line);
    run("zoom all");
    // Moves the view well away from the fitted one, so that a run which leaves the view alone
    // cannot pass.
    run("zoom in 4");
    const box_typ zoomed = shown();
    run(line);
    const box_typ after = shown();
    run("zoom all");
    const box_typ all = shown();
    // Guards the next comparison: if the zoomed view already equalled the fitted one, their match
    // after the run would say nothing.
    ASSERT_NE(std::tie(zoomed.xlo, zoomed.ylo, zoomed.xhi, zoomed.yhi), std::tie(all.xlo, all.ylo, all.xhi, all.yhi));
    EXPECT_EQ(std::tie(after.xlo, after.ylo, after.xhi, after.yhi), std::tie(all.xlo, all.ylo, all.xhi, all.yhi));
    for (const place_typ* c : devices) {
      SCOPED_TRACE(c->pname);
      box_typ box;
      ASSERT_TRUE(component_box(c, box));
      EXPECT_TRUE(after.xlo <= box.xlo && after.ylo <= box.ylo && box.xhi <= after.xhi && box.yhi <= after.yhi);
    }
  }
}

// Devices whose only net pulls them to one pin above the middle of a row.
TEST_F(GeneratedCell, PartitioningSpreadsDevicesThatOneNetPullsTogether) {
  struct level_case {
    const char* deepest;
    bool spread;
  };
  // With level 0 the single net draws the eight devices over one another; with -1 the partition
  // levels run and have to separate them.
  for (const level_case& lc : {level_case{"0", false}, level_case{"-1", true}}) {
    SCOPED_TRACE(std::string("gp_deepest_level ") + lc.deepest);
    b.clear();
    start();
    define_row("n0", 0, "bottom", "n_transistor");
    // The hub is at the middle of the row in x but 1500 above its upper edge, so the pull is the
    // same for all devices and favours no half of the row.
    place_typ* hub = b.component("HUB", pin, kAt + kWidth / 2, kAt + 4000);
    hub->lock = place_lock::kPosition;
    net_typ* pull = b.net("PULL");
    b.connect(pull, hub, "p");
    for (int i = 0; i < 8; ++i) {
      place_typ* n = b.component(("N" + std::to_string(i)).c_str(), nmos, kAt + 1000 * i, kAt + 8000);
      devices.push_back(n);
      b.connect(pull, n, "g");
    }
    // The cut lines fall on a grid finer than the devices (the builder's
    // unit is the inch).
    run("dlp_set x_place_grid 0.0001");
    // The levels' result itself, not made legal in the rows.
    run("dlp_set gp_refine_result off");
    run(std::string("dlp_set gp_deepest_level ") + lc.deepest);
    run("device_gplace");
    bool overlap = false;
    for (size_t i = 0; i < devices.size(); ++i)
      for (size_t j = i + 1; j < devices.size(); ++j) {
        box_typ a, c;
        ASSERT_TRUE(component_box(devices[i], a) && component_box(devices[j], c));
        // Only x is compared, as there is a single row to share. The bounds are strict, so devices
        // that just touch do not overlap; one overlapping pair is enough to set the flag.
        overlap = overlap || (a.xlo < c.xhi && c.xlo < a.xhi);
      }
    EXPECT_EQ(overlap, !lc.spread);
  }
  run("dlp_reset gp_deepest_level x_place_grid gp_refine_result");
}

TEST_F(GeneratedCell, DetailedPlacementShortensWhatGlobalPlacementLeft) {
  generate(12, 5);
  run("device_gplace");
  const long long global_only = wire_length();
  // The same seed rebuilds the same scatter, so the second run starts where the first one did and
  // not from its result.
  b.clear();
  start();
  generate(12, 5);
  run("device_place");
  EXPECT_LT(wire_length(), global_only);
}

TEST_F(GeneratedCell, TheSameCellPlacesTheSameWayTwice) {
  generate(12, 3);
  run("device_place");
  const std::vector<placed_device> first = placement();
  // The second run starts after a full one in the same process, so state left behind by the first
  // would show as a different placement.
  b.clear();
  start();
  generate(12, 3);
  run("device_place");
  EXPECT_EQ(placement(), first);
}

// One step of the wire-length trace: its label line and the three totals
// of the line after it.
struct trace_step {
  std::string label;
  double tree = 0, half = 0, crossings = 0;
};

// Picks the steps out of all that the command printed. The totals stand on the line after the
// label, so the line before is kept at each turn: "# Before Global placement" followed by totals
// gives the label "Before Global placement".
std::vector<trace_step> trace_steps(const std::string& err) {
  std::vector<trace_step> out;
  std::istringstream in(err);
  std::string line, previous;
  while (std::getline(in, line)) {
    trace_step t;
    // A result of 3 means that all three numbers were read; a line that only begins alike is not
    // taken for a step.
    if (std::sscanf(line.c_str(), "#   Overall (MST, half peri, crossings) : (%lf, %lf, %lf)", &t.tree, &t.half,
                    &t.crossings) == 3) {
      EXPECT_EQ(previous.rfind("# ", 0), 0u) << previous;
      // Drops the leading "# ". The minimum matters for a line shorter than two characters, where
      // substr would throw.
      t.label = previous.substr(std::min<size_t>(2, previous.size()));
      out.push_back(t);
    }
    previous = line;
  }
  return out;
}

// The trace tells the user how the wiring shrinks step by step; its last
// half-perimeter figure is the placement's, and tracing changes nothing.
// The root fence's crossings show once min-cut has split it: in a cell of
// one device type, where no split by type comes first.
TEST_F(GeneratedCell, TheTraceFollowsEveryStepAndMeasuresThePlacement) {
  struct trace_case {
    const char* verbose;
    const char* deepest;
    bool typed;    // the generated cell of n and p rows, else one row of pulled devices
    bool printed;
    bool cut;      // crossings show from the first partitioned step on
  };
  // Filled by the first run of each key, so in the list above the untraced case has to come before
  // its traced partner for the comparison to tell whether tracing changed anything.
  std::map<std::string, std::vector<placed_device>> quiet;  // by cell and deepest level
  for (const trace_case& tc :
       {trace_case{"0", "-1", true, false, false}, trace_case{"1", "-1", true, true, false},
        trace_case{"0", "0", true, false, false}, trace_case{"1", "0", true, true, false},
        trace_case{"0", "-1", false, false, false}, trace_case{"1", "-1", false, true, true},
        trace_case{"1", "0", false, true, false}}) {
    SCOPED_TRACE(std::string("verbose_level ") + tc.verbose + ", gp_deepest_level " + tc.deepest +
                 (tc.typed ? ", typed cell" : ", one row"));
    b.clear();
    start();
    if (tc.typed) {
      generate(12, 7);
    } else {
      define_row("n0", 0, "bottom", "n_transistor");
      place_typ* hub = b.component("HUB", pin, kAt + kWidth / 2, kAt + 4000);
      hub->lock = place_lock::kPosition;
      net_typ* pull = b.net("PULL");
      b.connect(pull, hub, "p");
      for (int i = 0; i < 8; ++i) {
        place_typ* n = b.component(("N" + std::to_string(i)).c_str(), nmos, kAt + 1000 * i, kAt + 8000);
        devices.push_back(n);
        b.connect(pull, n, "g");
      }
      run("dlp_set x_place_grid 0.0001");
    }
    run(std::string("dlp_set verbose_level ") + tc.verbose);
    run(std::string("dlp_set gp_deepest_level ") + tc.deepest);
    // The annealing draws random moves; with one seed for all cases, a difference between two runs
    // of a cell cannot come from the draws.
    run("dlp_set dp_annealing_seed 1");
    const double units = current_resolution();
    const double before = static_cast<double>(wire_length()) / units;
    const std::vector<trace_step> steps = trace_steps(run("device_place"));
    // Put back directly after the run, ahead of the checks, so that neither the early continue nor
    // a fatal assertion leaves these settings to later tests.
    run("dlp_reset verbose_level gp_deepest_level dp_annealing_seed x_place_grid");
    // Every run places the same way, traced or not.
    const std::string key = std::string(tc.typed ? "typed " : "row ") + tc.deepest;
    if (!quiet.count(key)) quiet[key] = placement();
    EXPECT_EQ(placement(), quiet[key]);
    if (!tc.printed) {
      EXPECT_TRUE(steps.empty());
      continue;
    }
    // The shortest trace has six steps: before global, iterations 1 and 2, after global, before
    // detailed and after detailed.
    ASSERT_GE(steps.size(), 6u);
    EXPECT_EQ(steps.front().label, "Before Global placement");
    EXPECT_EQ(steps[1].label, "Global placement-iteration 1)");
    EXPECT_EQ(steps[2].label, "Global placement-iteration 2)");
    const size_t last = steps.size() - 1;
    EXPECT_EQ(steps[last - 2].label, "After global placement");
    EXPECT_EQ(steps[last - 1].label, "Before detailed placement");
    EXPECT_EQ(steps[last].label, "After detailed placement");
    // Each porosity iteration numbers its steps from 1.
    bool seen_cut = false;
    int previous = 0, deepest = 0;
    // Walks the numbered iterations only, leaving out the first step and the last three. With six
    // steps last is 5, so i takes 1 and 2. Since previous starts at 0, the first number has to be
    // 1; 1 2 3 1 2 is accepted, 1 3 is not.
    for (size_t i = 1; i + 2 < last; ++i) {
      int k = 0;
      ASSERT_EQ(std::sscanf(steps[i].label.c_str(), "Global placement-iteration %d)", &k), 1) << steps[i].label;
      EXPECT_TRUE(k == previous + 1 || k == 1) << previous << " then " << k;
      previous = k, deepest = std::max(deepest, k);
      // Step 3 is the first partitioned one. The flag then stays set, because crossings keep
      // showing when the numbering starts again at 1.
      seen_cut = seen_cut || k >= 3;
      if (!tc.typed) {
        EXPECT_EQ(steps[i].crossings > 0, tc.cut && seen_cut) << steps[i].label;
      }
    }
    EXPECT_EQ(deepest > 2, tc.deepest != std::string("0")) << "partition levels";
    if (!tc.typed) {
      EXPECT_EQ(steps[last].crossings > 0, tc.cut);
    }
    // The trace prints user units, hence the division of the measured length; the margin is
    // absolute and in the same units.
    EXPECT_NEAR(steps.front().half, before, 0.006);
    EXPECT_NEAR(steps[last].half, static_cast<double>(wire_length()) / units, 0.006);
    if (tc.typed) {
      EXPECT_LT(steps[last].half, steps.front().half);
    }
    // No spanning tree is shorter than its net's half perimeter.
    for (const trace_step& t : steps) EXPECT_GE(t.tree, t.half) << t.label;
  }
}

// Two devices chained between two fixed pins at the row's ends, solved by
// the tree model alone: the heavier the edges to the pins, the nearer the
// devices stay to them.  The gaps at the two ends add up to
// 2 (L - 4000) / (w + 2) for end edges of weight w and a middle edge of 1.
TEST_F(GeneratedCell, EdgeWeightsPullDevicesTowardsTheirPins) {
  struct weight_case {
    const char* io;
    const char* by_type;
    const char* increased;
    double w;
  };
  // The expected w is the io weight, multiplied by the increased weight when weighting by type is
  // on: 10 and 10 give 100, while with it off the increased weight of 10 has no effect.
  for (const weight_case& wc : {weight_case{"1.0", "off", "10.0", 1}, weight_case{"10.0", "off", "10.0", 10},
                                weight_case{"1.0", "on", "10.0", 10}, weight_case{"10.0", "on", "10.0", 100},
                                weight_case{"1.0", "on", "1.0", 1}}) {
    SCOPED_TRACE(std::string("io ") + wc.io + ", by type " + wc.by_type + ", increased " + wc.increased);
    b.clear();
    start();
    define_row("n0", 0, "bottom", "n_transistor");
    place_typ* in = b.component("IN", pin, kAt, kAt);
    place_typ* out = b.component("OUT", pin, kAt + kWidth, kAt);
    in->lock = out->lock = place_lock::kPosition;
    place_typ* a = b.component("A", nmos, kAt + 15000, kAt + 8000);
    place_typ* c = b.component("B", nmos, kAt + 25000, kAt + 8000);
    // Three nets of two pins each, so each net is a single edge: IN to A's source, A's drain to
    // B's source, B's drain to OUT. The 4000 in the formula is the width of the two devices
    // between their outer pins.
    const std::pair<std::pair<place_typ*, const char*>, std::pair<place_typ*, const char*>> links[] = {
        {{in, "p"}, {a, "s"}}, {{a, "d"}, {c, "s"}}, {{c, "d"}, {out, "p"}}};
    int k = 0;
    for (const auto& link : links) {
      net_typ* n = b.net(("E" + std::to_string(k++)).c_str());
      b.connect(n, link.first.first, link.first.second);
      b.connect(n, link.second.first, link.second.second);
    }
    run("dlp_set x_place_grid 0.0001");
    run("dlp_set gp_refine_result off");
    // Without partition levels, and with the refinement off, the positions are those of the solve
    // itself, which is what the formula describes.
    run("dlp_set gp_deepest_level 0");
    run("dlp_set gp_initial_objective 3");
    run("dlp_set gp_successive_objective 5");
    run(std::string("dlp_set gp_increased_io_weight ") + wc.io);
    run(std::string("dlp_set gp_set_edge_weight ") + wc.by_type);
    run(std::string("dlp_set gp_increased_edge_weight ") + wc.increased);
    run("device_gplace");
    run("dlp_reset x_place_grid gp_refine_result gp_deepest_level gp_initial_objective gp_successive_objective "
        "gp_increased_io_weight gp_set_edge_weight gp_increased_edge_weight");
    // Measured from pin to pin, with source and drain 1000 either side of the origin. For w = 1
    // each gap is 12000, A at kAt + 13000 and B at kAt + 27000, together 24000; w = 10 gives 6000
    // and w = 100 about 706.
    const double gaps = static_cast<double>((a->x - 1000 - in->x) + (out->x - (c->x + 1000)));
    EXPECT_NEAR(gaps, 2 * (kWidth - 4000) / (wc.w + 2), 60) << "A at " << a->x << ", B at " << c->x;
    // The sum of the gaps says nothing about which device is where, so their order along the chain
    // is checked apart.
    EXPECT_LT(a->x, c->x);
  }
}

}  // namespace
