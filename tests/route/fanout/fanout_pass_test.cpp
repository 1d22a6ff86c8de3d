// The fanout pass on small boards: which pins it escapes, in what pattern,
// and that what it draws passes the conflict check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "database/routing/wire_grid.h"
#include "database/component.h"
#include "database/net.h"
#include "database/routing/router_state.h"
#include "database/rules.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/units.h"
#include "database/shapes/shape_chains.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/select/highlight.h"
#include "runtime/controls.h"
#include "runtime/host_requests.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "runtime/links.h"
#include "runtime/ptrset.h"
#include "runtime/units.h"
#include "output/wires_writer.h"
#include "route/fanout/area_queries.h"
#include "route/fanout/existing_escapes.h"
#include "route/fanout/fanout_pass.h"
#include "route/fanout/fanout_rule.h"
#include "route/fanout/grid_settings.h"
#include "route/fanout/pin_arrays.h"
#include "route/fanout/escape_window.h"
#include "route/fanout/pin_escape.h"
#include "route/fanout/via_table.h"
#include "database/zones/design_zoning.h"
#include "database/zones/zone.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// A 10 by 10 ball image at the pitch (mil) and its pads' diameter.
std::string ball_image(const char* name, const char* pad, double pitch, int skip_row = -1, int skip_column = -1) {
  std::ostringstream s;
  s << "    (image " << name << "\n";
  int n = 1;
  for (int row = 0; row < 10; ++row)
    for (int column = 0; column < 10; ++column, ++n) {
      if (row == skip_row && column == skip_column) continue;
      s << "      (pin " << pad << " " << n << " " << (column - 4.5) * pitch << " " << (row - 4.5) * pitch << ")\n";
    }
  s << "    )\n";
  return s.str();
}

// Two arrays, A at 0.8 mm and B at 0.5 mm pitch, ball n of one wired to
// ball n of the other; vias of 0.3 mm through four layers.
std::string bga_board(const std::string& extra_parts = "", const std::string& extra_images = "") {
  std::ostringstream nets;
  for (int n = 1; n <= 100; ++n) nets << "    (net N" << n << " (pins A-" << n << " B-" << n << "))\n";
  return R"((pcb bga.dsn
  (resolution mil 100)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer IN1 (type signal))
    (layer IN2 (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 3000 2000))
    (via via12)
    (rule (width 3) (clearance 3))
  )
  (placement
    (component BGA8 (place A 1000 1000 front 0))
    (component BGA5 (place B 2000 1000 front 0))
)" + extra_parts + R"(
  )
  (library
)" + ball_image("BGA8", "ball16", 31.5) +
         ball_image("BGA5", "ball10", 19.7) + extra_images + R"(
    (padstack ball16 (shape (circle TOP 16)) (attach off))
    (padstack ball10 (shape (circle TOP 9.8)) (attach off))
    (padstack via12 (shape (circle TOP 11.8)) (shape (circle IN1 11.8)) (shape (circle IN2 11.8))
      (shape (circle BOTTOM 11.8)) (attach off))
  )
  (network
)" + nets.str() + R"(
  )
))";
}

struct written_wiring {
  std::vector<std::pair<double, double>> vias;
  // Path end points (first and last point).
  std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> paths;
  // Every point of each path, in order.
  std::vector<std::vector<std::pair<double, double>>> points;
};

// Reads the vias and the paths' ends (in mil) back from the written wires.
written_wiring written(double per_mil) {
  written_wiring w;
  const std::string text = stream_text([](FILE* f) { write_wiring(f, 0); });
  if (std::getenv("KV_SHOW")) std::fprintf(stderr, "%s", text.c_str());
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    if (token == "(via") {
      std::string pad;
      double x, y;
      in >> pad >> x >> y;
      w.vias.emplace_back(x / per_mil, y / per_mil);
    } else if (token == "(path") {
      std::string layer;
      double width;
      in >> layer >> width;
      std::vector<double> values;
      std::string v;
      while (in >> v) {
        const bool last = v.back() == ')';
        while (!v.empty() && v.back() == ')') v.pop_back();
        if (!v.empty()) values.push_back(std::stod(v) / per_mil);
        if (last) break;
      }
      if (values.size() >= 4) {
        w.paths.push_back({{values[0], values[1]}, {values[values.size() - 2], values[values.size() - 1]}});
        w.points.emplace_back();
        for (size_t i = 0; i + 1 < values.size(); i += 2) w.points.back().emplace_back(values[i], values[i + 1]);
      }
    }
  }
  return w;
}

class fanout_pass_test : public testing::Test {
 protected:
  void TearDown() override {
    pin_escape_direction_rule(fanout_options{}, false);
    fresh.reset();
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
  }
  void load(const std::string& text) {
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    fs::remove_all(load_design_text(text, "kv_fanout_", "MIL"));
  }
  int conflicts() {
    output_capture quiet;
    check_all_conflicts(-1);
    return conflict_cross_total + conflict_clear_total;
  }
  fanout_pass_result run(const fanout_options& o, std::string* out = nullptr) {
    output_capture capture;
    const fanout_pass_result r = fanout_pass(o);
    if (out) *out = capture.out() + capture.err();
    return r;
  }
  std::unique_ptr<design_builder> fresh;
};

TEST_F(fanout_pass_test, EveryBallOfBothArraysGetsADogBoneAwayFromTheArraysCentre) {
  load(bga_board());
  ASSERT_EQ(conflicts(), 0);
  std::string out;
  const fanout_pass_result r = run(fanout_options{}, &out);
  EXPECT_EQ(r.successes, 200) << out;
  EXPECT_EQ(r.failures, 0);
  EXPECT_EQ(r.unfanned, 0);
  if (std::getenv("KV_SHOW")) report_unfanned_pins(stderr, nullptr, false);
  EXPECT_NE(out.find("Attempts 200 Successes 200 Failures 0 Vias 200"), std::string::npos) << out;
  EXPECT_EQ(conflicts(), 0);

  const written_wiring w = written(100);
  ASSERT_EQ(w.vias.size(), 200u);
  std::map<std::pair<long, long>, int> via_at;
  for (const auto& v : w.vias) ++via_at[{std::lround(v.first * 10), std::lround(v.second * 10)}];
  const struct {
    const char* what;
    double cx, pitch;
  } arrays[] = {{"0.8 mm", 1000, 31.5}, {"0.5 mm", 2000, 19.7}};
  for (const auto& a : arrays) {
    SCOPED_TRACE(a.what);
    int dog_bones = 0;
    for (int row = 0; row < 10; ++row)
      for (int column = 0; column < 10; ++column) {
        const double x = a.cx + (column - 4.5) * a.pitch, y = 1000 + (row - 4.5) * a.pitch;
        // The via stands between this ball and its diagonal neighbour on
        // the side away from the centre.
        const double vx = x + (column >= 5 ? 1 : -1) * a.pitch / 2, vy = y + (row >= 5 ? 1 : -1) * a.pitch / 2;
        bool found = false;
        for (const auto& p : w.paths) {
          const bool at_ball = std::abs(p.first.first - x) < 0.02 && std::abs(p.first.second - y) < 0.02;
          const bool at_via = std::abs(p.second.first - vx) < 0.02 && std::abs(p.second.second - vy) < 0.02;
          if (at_ball && at_via) found = true;
        }
        EXPECT_TRUE(found) << "ball at row " << row << " column " << column;
        EXPECT_EQ((via_at[{std::lround(vx * 10), std::lround(vy * 10)}]), 1);
        dog_bones += found;
      }
    EXPECT_EQ(dog_bones, 100);
  }
}

// The start of a two-layer board of 3000 by 2000 mil with 20 mil vias, up
// to its structure's rule: the wire width and clearance (mil) and the
// resolution (units per mil).
std::string two_layer_header(const char* name, int resolution, int rule) {
  const std::string r = std::to_string(rule);
  return std::string("(pcb ") + name + "\n  (resolution mil " + std::to_string(resolution) +
         ")\n  (unit mil)\n  (structure\n    (layer TOP (type signal))\n    (layer BOTTOM (type signal))\n"
         "    (boundary (rect pcb 0 0 3000 2000))\n    (via via20)\n    (rule (width " + r + ") (clearance " + r + "))\n";
}

// Two columns of four tall pads (a small outline part) at x 0 and 200 mil
// from its centre at (1000, 1000), each wired to a test pad far away.
std::string two_column_board() {
  std::ostringstream image, nets;
  for (int i = 0; i < 8; ++i) {
    image << "      (pin wide " << i + 1 << " " << (i < 4 ? -100 : 100) << " " << (i % 4) * 50 - 75 << ")\n";
    nets << "    (net S" << i + 1 << " (pins U-" << i + 1 << " T-" << i + 1 << "))\n";
  }
  return two_layer_header("soic.dsn", 10, 6) + R"(  )
  (placement
    (component SO8 (place U 1000 1000 front 0))
    (component ROW (place T 2500 1000 front 0))
  )
  (library
    (image SO8
)" + image.str() + R"(    )
    (image ROW
      (pin tp 1 0 0) (pin tp 2 0 100) (pin tp 3 0 200) (pin tp 4 0 300)
      (pin tp 5 0 400) (pin tp 6 0 500) (pin tp 7 0 600) (pin tp 8 0 700)
    )
    (padstack wide (shape (rect TOP -30 -10 30 10)) (attach off))
    (padstack tp (shape (circle TOP 20)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
)" + nets.str() + R"(  )
))";
}

TEST_F(fanout_pass_test, ThePadsOfAColumnLeaveSidewaysTheWayTheRuleAsks) {
  // The vias of U's pads, against the pad centres' x (-100 or 100 from the
  // centre): 1 away from the centre, -1 towards it, 2 towards the far ends
  // of the pads' connections (T, to the right of U), as an escape aimed at
  // them leaves when the rule lets it go either way.
  const struct {
    const char* what;
    int direction, location;
    uint8_t pins;
    int forced;  // "fanout_force_direction" (-1 unset)
    int side;
    int escaped;
    const char* echo;
  } rows[] = {
      {"in any direction", 3, 0, fanout_pins::kActive, -1, 2, 16, "Fanout in any direction."},
      {"in any direction, not aimed", 3, 0, fanout_pins::kActive, 0, 1, 16, "Fanout in any direction."},
      {"outwards", 2, 0, fanout_pins::kActive, -1, 1, 16, "Fanout away from the component center."},
      {"inwards", 1, 0, fanout_pins::kActive, -1, -1, 16, "Fanout towards the component center."},
      {"outside the outline", 3, 2, fanout_pins::kActive, -1, 1, 16, "Fanout outside component outline only."},
      {"power pins only", 3, 0, fanout_pins::kPower, -1, 0, 0, "Fanout..Power Nets."},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(two_column_board());
    set_ctrl_value("fanout_force_direction", r.forced);
    fanout_options o;
    o.direction = r.direction, o.location = r.location, o.pin_types = r.pins;
    std::string out;
    const fanout_pass_result result = run(o, &out);
    EXPECT_NE(out.find(r.echo), std::string::npos) << out;
    EXPECT_EQ(result.successes, r.escaped) << out;
    EXPECT_EQ(conflicts(), 0);
    if (r.escaped == 0) {
      EXPECT_NE(out.find("No Surface Mount Breakouts to do."), std::string::npos) << out;
      continue;
    }
    const written_wiring w = written(10);
    int on_side = 0;
    for (const auto& p : w.paths) {
      const double dx = p.first.first - 1000;
      if (std::abs(std::abs(dx) - 100) > 0.01) continue;  // not at U
      // Straight out along the pad's row.
      EXPECT_NEAR(p.second.second, p.first.second, 0.01);
      const double way = r.side == 2 ? 1 : dx * r.side;
      if ((p.second.first - p.first.first) * way > 0) ++on_side;
    }
    EXPECT_EQ(on_side, 8);
  }
  set_ctrl_value("fanout_force_direction", -1);
}

// A small outline part U whose four pads are: 1 on a signal net to a
// through test pin, 2 on no net, 3 alone on its net, 4 on a signal net; and
// a through part H whose pin 1 is on no net.
std::string pin_kinds_board() {
  return two_layer_header("kinds.dsn", 10, 6) + R"(  )
  (placement
    (component SO4 (place U 1000 1000 front 0))
    (component TP (place T 2500 1000 front 0) (place T2 2500 1400 front 0))
    (component DIP1 (place H 500 500 front 0))
  )
  (library
    (image SO4
      (pin wide 1 -100 -75) (pin wide 2 -100 75) (pin wide 3 100 -75) (pin wide 4 100 75)
    )
    (image TP (pin thru 1 0 0))
    (image DIP1 (pin thru 1 0 0))
    (padstack wide (shape (rect TOP -30 -10 30 10)) (attach off))
    (padstack thru (shape (circle TOP 40)) (shape (circle BOTTOM 40)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
    (net S1 (pins U-1 T-1))
    (net LONE (pins U-3))
    (net S4 (pins U-4 T2-1))
  )
))";
}

TEST_F(fanout_pass_test, WithABgaModeEveryViaStandsInItsQuadrantOfThePad) {
  // "fanout_bga_mode" 1 to 4 sends every escape one diagonal way (1 up
  // and right, 2 up and left, 3 down and left, 4 down and right), however
  // the pads' connections pull; other values leave the escapes aimed at
  // the far ends, to the right of U.
  const struct {
    int mode;
    int sx, sy;  // the side the vias take of their pads (0: either)
  } rows[] = {{1, 1, 1}, {2, -1, 1}, {3, -1, -1}, {4, 1, -1}, {5, 0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE("fanout_bga_mode " + std::to_string(r.mode));
    load(two_column_board());
    set_ctrl_value("fanout_bga_mode", r.mode);
    std::string out;
    const fanout_pass_result result = run(fanout_options{}, &out);
    set_ctrl_value("fanout_bga_mode", -1);
    // U's eight pads and the eight test pads of T.
    EXPECT_EQ(result.successes, 16) << out;
    EXPECT_EQ(conflicts(), 0);
    const written_wiring w = written(10);
    ASSERT_EQ(w.vias.size(), 16u);
    int in_quadrant = 0, right_of_pad = 0;
    for (const auto& v : w.vias)
      for (const auto& p : w.paths) {
        // The escape's end at a pad of U (the other end is its via).
        for (const auto& [pad, end] : {std::pair{p.first, p.second}, std::pair{p.second, p.first}}) {
          const bool at_u = std::abs(std::abs(pad.first - 1000) - 100) < 0.01 && std::abs(pad.second - 1000) < 80;
          if (!at_u || std::abs(end.first - v.first) > 0.01 || std::abs(end.second - v.second) > 0.01) continue;
          in_quadrant += (v.first - pad.first) * r.sx > 0 && (v.second - pad.second) * r.sy > 0;
          right_of_pad += v.first > pad.first;
        }
      }
    if (r.sx != 0) EXPECT_EQ(in_quadrant, 8) << out;
    else EXPECT_EQ(right_of_pad, 8) << out;
  }
}

TEST_F(fanout_pass_test, ThePinKindsOfTheRuleChooseThePadsThatAreEscaped) {
  // The pads of U by their centre's offset from U's centre.
  const std::map<std::string, std::pair<double, double>> pad = {
      {"signal", {-100, -75}}, {"unused", {-100, 75}}, {"single", {100, -75}}, {"signal too", {100, 75}}};
  const struct {
    const char* what;
    uint8_t pins;
    std::vector<std::string> escaped;
  } rows[] = {
      {"signal", fanout_pins::kSignal, {"signal", "signal too"}},
      {"unused", fanout_pins::kUnusedSmd | fanout_pins::kUnusedThrough, {"unused"}},
      {"single", fanout_pins::kSinglePin, {"single"}},
      {"all", fanout_pins::kAll, {"signal", "unused", "single", "signal too"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(pin_kinds_board());
    fanout_options o;
    o.pin_types = r.pins;
    std::string out;
    const fanout_pass_result result = run(o, &out);
    // The through pin on no net reaches every layer already: it is no
    // attempt.
    EXPECT_EQ(result.attempts, static_cast<int>(r.escaped.size())) << out;
    EXPECT_EQ(result.failures, 0) << out;
    EXPECT_EQ(conflicts(), 0);
    const written_wiring w = written(10);
    std::vector<std::string> found;
    for (const auto& [name, at] : pad)
      for (const auto& p : w.paths)
        if (std::abs(p.first.first - 1000 - at.first) < 0.01 && std::abs(p.first.second - 1000 - at.second) < 0.01)
          found.push_back(name);
    std::vector<std::string> wanted = r.escaped;
    std::sort(wanted.begin(), wanted.end());
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, wanted);
    EXPECT_EQ(w.vias.size(), wanted.size());
  }
}

// Three pads of one net in a row 100 mil apart, the net's far pad off to
// the right.
std::string pad_row_board() {
  return two_layer_header("row.dsn", 10, 6) + R"(  )
  (placement
    (component ROW3 (place U 1000 1000 front 0))
    (component TP (place T 2500 1000 front 0))
  )
  (library
    (image ROW3 (pin wide 1 -100 0) (pin wide 2 0 0) (pin wide 3 100 0))
    (image TP (pin wide 1 0 0))
    (padstack wide (shape (rect TOP -30 -10 30 10)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
    (net A (pins U-1 U-2 U-3 T-1))
  )
))";
}

TEST_F(fanout_pass_test, PadsShareAnEscapeOnlyAsFarAsTheRulesSharingLetsThem) {
  const struct {
    const char* what;
    bool via_share, smd_share;
    int via_max;
    int32_t share_len;  // mil
    size_t vias;
  } rows[] = {
      {"no sharing: a via per pad", false, false, 0, 300, 4},
      {"via sharing: the row ends on one via", true, false, 0, 300, 2},
      {"at most two pads at a via", true, false, 2, 300, 3},
      {"a share length short of the neighbour", true, false, 0, 50, 4},
      {"pad sharing: pads joined, vias only for the far pad and the row", false, true, 0, 300, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(pad_row_board());
    fanout_options o;
    o.via_share = r.via_share;
    o.via_share_max = r.via_max;
    o.smd_share = r.smd_share;
    o.share_len = r.share_len * 10;
    std::string out;
    const fanout_pass_result result = run(o, &out);
    EXPECT_EQ(result.failures, 0) << out;
    EXPECT_EQ(conflicts(), 0);
    const written_wiring w = written(10);
    EXPECT_EQ(w.vias.size(), r.vias);
    // Every pad of the row has its escape: a wire starting or ending at it.
    for (double x : {900.0, 1000.0, 1100.0}) {
      const bool wired = std::any_of(w.paths.begin(), w.paths.end(), [&](const auto& p) {
        return (std::abs(p.first.first - x) < 0.01 && std::abs(p.first.second - 1000) < 0.01) ||
               (std::abs(p.second.first - x) < 0.01 && std::abs(p.second.second - 1000) < 0.01);
      });
      EXPECT_TRUE(wired) << x;
    }
  }
}

TEST_F(fanout_pass_test, BetweenViaPitchesLeaveRoomForTheWiresAndKeepToTheGrids) {
  // Width 6, clearance 6 and a 20 mil via: one wire between vias takes a
  // via, a wire and two via-to-wire clearances (38 mil); two wires take a
  // via, two wires, two via-to-wire clearances and one between the wires
  // (50 mil).  Values in tenths of a mil.
  const struct {
    const char* what;
    int32_t wire_grid, via_grid;
    int32_t one, two;
  } rows[] = {
      {"no grids", 0, 0, 380, 500},
      {"rounded up to the via grid", 10, 250, 500, 500},
      {"rounded up to the wire grid without a via grid", 40, 0, 400, 520},
      {"never below the wire grid", 450, 0, 450, 900},
  };
  load(pad_row_board());
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const between_via_grids g = compute_between_via_grids(r.wire_grid, r.via_grid);
    EXPECT_EQ(g.one_between, r.one);
    EXPECT_EQ(g.two_between, r.two);
  }
}

TEST_F(fanout_pass_test, BetweenViaPitchesFollowEachLayersRuleAndNeedAVia) {
  // TOP's rule widens only the clearance to 10: its width stays the PCB's
  // 6, so one wire between vias takes 6 + 2 x 10 + 20 = 46 mil and two
  // take 10 + 2 x 10 + 2 x 6 + 20 = 62; of two layers the widest counts.
  // Without a via both pitches stay the via grid.
  const struct {
    const char* what;
    const char* from;
    const char* to;
    int32_t via_grid, one, two;
    bool no_via;
  } rows[] = {
      {"a layer rule naming only its clearance", "(layer TOP (type signal))",
       "(layer TOP (type signal) (rule (clearance 10)))", 0, 460, 620, false},
      {"no via for the router", "(via via20)", "", 250, 250, 250, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::string text = pad_row_board();
    text.replace(text.find(r.from), std::string(r.from).size(), r.to);
    load(text);
    output_capture said;
    const between_via_grids g = compute_between_via_grids(0, r.via_grid);
    const std::string out = said.out() + said.err();
    EXPECT_EQ(g.one_between, r.one);
    EXPECT_EQ(g.two_between, r.two);
    EXPECT_EQ(out.find("No via available for router use.") != std::string::npos, r.no_via) << out;
  }
}

TEST_F(fanout_pass_test, TheReportCountsThePinKindsAskedForAndLeavesUnconnectedPinsAlone) {
  const struct {
    const char* what;
    uint8_t pins;
    int unfanned;
  } rows[] = {
      {"signal", fanout_pins::kSignal, 2},
      {"single", fanout_pins::kSinglePin, 1},
      // The unconnected pad and through pin are on no net until a fanout
      // of unused pins puts them there.
      {"all", fanout_pins::kAll, 3},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(pin_kinds_board());
    fanout_options o;
    o.pin_types = r.pins;
    pin_escape_direction_rule(o, false);
    int count = -1;
    report_unfanned_pins(nullptr, &count, true);
    EXPECT_EQ(count, r.unfanned);
    for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
      for (const term_typ* p = c->pins; p; p = p->next_in_list)
        if (std::string(c->pname) + "-" + p->pname == "U-2" || std::string(c->pname) + "-" + p->pname == "H-1")
          EXPECT_EQ(p->net(), nullptr) << c->pname << "-" << p->pname;
  }
}

TEST_F(fanout_pass_test, TheReportListsThePinsStillWithoutAnEscape) {
  load(two_column_board());
  const auto report = [] {
    FILE* f = std::tmpfile();
    int count = -1;
    report_unfanned_pins(f, &count, false);
    std::rewind(f);
    std::string text;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, f)) text.append(buffer, n);
    std::fclose(f);
    return std::make_pair(count, text);
  };
  const auto before = report();
  EXPECT_EQ(before.first, 16);
  EXPECT_NE(before.second.find("U-1                  S1                900.0000   925.0000  wide           \n"),
            std::string::npos)
      << before.second;
  run(fanout_options{});
  const auto after = report();
  EXPECT_EQ(after.first, 0);
  EXPECT_EQ(after.second, "");
}

// What a linked host framework is told by the highlight form of the report.
std::vector<std::pair<std::string, std::string>> host_told;

TEST_F(fanout_pass_test, TheHighlightFormTellsTheHostOfEveryPinItClearsAndMarks) {
  load(two_column_board());
  host_told.clear();
  const auto saved = host_requests.highlight;
  host_requests.highlight = [](const char* kind, const char* name, const char* colour) {
    EXPECT_STREQ(kind, "pin");
    host_told.emplace_back(name, colour);
  };
  const auto told = [](const char* colour) {
    return std::count_if(host_told.begin(), host_told.end(), [&](const auto& t) { return t.second == colour; });
  };
  const auto highlighted_pins = [] {
    int n = 0;
    for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
      for (const term_typ* p = c->pins; p; p = p->next_in_list) n += pin_highlighted(p) ? 1 : 0;
    return n;
  };
  EXPECT_EQ(report_unfanned_pins(nullptr, nullptr, false), 16);
  EXPECT_EQ(told("none"), 16);
  EXPECT_EQ(told("color19"), 16);
  EXPECT_NE(std::find(host_told.begin(), host_told.end(), std::make_pair(std::string("U-1"), std::string("color19"))),
            host_told.end());
  EXPECT_EQ(highlighted_pins(), 16);

  // Once every pin has its escape the host hears each highlight go.
  run(fanout_options{});
  host_told.clear();
  EXPECT_EQ(report_unfanned_pins(nullptr, nullptr, false), 0);
  EXPECT_EQ(told("none"), 16);
  EXPECT_EQ(told("color19"), 0);
  EXPECT_EQ(highlighted_pins(), 0);
  host_requests.highlight = saved;
}

// A pad U-1 at (1000, 1000), square of 20 mil unless another shape is
// given, wired to a through test pin far away (at x 2500), with the
// keep-outs; those on the pad's layer straight out of each of its sides
// meet a straight escape wherever its via stands, where a bent one reaches
// the free corner between two of them.
std::string fenced_pad_board(const std::string& keepouts, const std::string& pad = "(rect TOP -10 -10 10 10)") {
  return two_layer_header("fenced.dsn", 10, 6) + R"()" + keepouts + R"(
  )
  (placement
    (component ONE (place U 1000 1000 front 0))
    (component TP (place T 2500 1000 front 0))
  )
  (library
    (image ONE (pin square 1 0 0))
    (image TP (pin thru 1 0 0))
    (padstack square (shape )" + pad + R"() (attach off))
    (padstack thru (shape (circle TOP 40)) (shape (circle BOTTOM 40)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
    (net S (pins U-1 T-1))
  )
))";
}

// The pin of the component by their names.
term_typ* pin_named(const char* component, const char* pin) {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (std::string(c->pname) == component)
      for (term_typ* p = c->pins; p; p = p->next_in_list)
        if (std::string(p->pname) == pin) return p;
  return nullptr;
}

TEST_F(fanout_pass_test, ASharedEscapeMakesTheConnectionThatJoinsThePinToTheViasSide) {
  // The row's net runs U-1 - U-2 - U-3 - T.  What an escape ending at a
  // terminal makes is the one open connection from the pin towards that
  // terminal's side of the net, wherever its far end lies on that side.
  const struct {
    const char* pin;
    const char* shared;  // component-pin
    const char* far;     // the far end of the connection made
  } rows[] = {
      {"U-1", "T-1", "U-2"},
      {"U-2", "T-1", "U-3"},
      {"U-2", "U-1", "U-1"},
      {"U-3", "T-1", "T-1"},
  };
  auto term = [](const std::string& name) {
    const size_t dash = name.find('-');
    return pin_named(name.substr(0, dash).c_str(), name.substr(dash + 1).c_str());
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.pin) + " sharing " + r.shared);
    load(pad_row_board());
    term_typ* pin = term(r.pin);
    term_typ* shared = term(r.shared);
    ASSERT_NE(pin, nullptr);
    ASSERT_NE(shared, nullptr);
    const wire_typ* made = rewire_fanout(pin, shared);
    ASSERT_NE(made, nullptr);
    const term_typ* far = made->from == pin ? made->to : made->from;
    EXPECT_EQ(far, term(r.far));
  }
}

TEST_F(fanout_pass_test, WhereNoStraightEscapeFitsTheSearchBendsRoundTheKeepouts) {
  const struct {
    const char* what;
    std::string keepouts;
    bool straight;
  } rows[] = {
      {"open pad", "", true},
      {"fenced on four sides",
       "    (keepout (rect TOP 985 1040 1015 1200))\n    (keepout (rect TOP 985 800 1015 960))\n"
       "    (keepout (rect TOP 1040 985 1200 1015))\n    (keepout (rect TOP 800 985 960 1015))\n",
       false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(fenced_pad_board(r.keepouts));
    ASSERT_EQ(conflicts(), 0);
    std::string out;
    const fanout_pass_result result = run(fanout_options{}, &out);
    // The pass makes straight escapes only.
    EXPECT_EQ(result.successes, r.straight ? 1 : 0) << out;
    if (!r.straight) {
      term_typ* pin = pin_named("U", "1");
      ASSERT_NE(pin, nullptr);
      wire_typ* connection = pick_fanout_connection(pin, true, nullptr, fanout_pins::kActive);
      ASSERT_NE(connection, nullptr);
      output_capture quiet;
      EXPECT_TRUE(bent_escape(pin, connection, 1, 2));
    }
    EXPECT_EQ(conflicts(), 0);
    const written_wiring w = written(10);
    ASSERT_EQ(w.vias.size(), 1u);
    const auto [vx, vy] = w.vias[0];
    // The escape runs from the pad's centre to the via.
    bool joined = false;
    std::pair<double, double> at{1000, 1000};
    for (int step = 0; step < 4 && !joined; ++step)
      for (const auto& p : w.paths) {
        if (std::abs(p.first.first - at.first) < 0.01 && std::abs(p.first.second - at.second) < 0.01) at = p.second;
        else if (std::abs(p.second.first - at.first) < 0.01 && std::abs(p.second.second - at.second) < 0.01) at = p.first;
        else continue;
        joined = std::abs(at.first - vx) < 0.01 && std::abs(at.second - vy) < 0.01;
        if (joined) break;
      }
    EXPECT_TRUE(joined) << "via at " << vx << " " << vy;
    // One straight segment from the pad's centre to the via only when
    // nothing stands in the way.
    const auto near = [](const std::pair<double, double>& p, double x, double y) {
      return std::abs(p.first - x) < 0.01 && std::abs(p.second - y) < 0.01;
    };
    bool one_segment = false;
    for (const auto& points : w.points)
      one_segment = one_segment || (points.size() == 2 && ((near(points[0], 1000, 1000) && near(points[1], vx, vy)) ||
                                                           (near(points[1], 1000, 1000) && near(points[0], vx, vy))));
    EXPECT_EQ(one_segment, r.straight) << "via at " << vx << " " << vy;
  }
}

TEST_F(fanout_pass_test, PenaltyBoxesRingOnlyThePadsWithoutAnEscapeAndOnlyWhileTheirPassRuns) {
  // With "fanout_penalties" 1 every pass rings the pads still without an
  // escape (the verbose trace counts them): a pad fanned by an earlier run
  // gets none.  No box may outlast its pass, where the router would pay
  // for it and the next pass would ring the pad twice.
  const std::string fenced = fenced_pad_board(
      "    (keepout (rect TOP 985 1040 1015 1200))\n    (keepout (rect TOP 985 800 1015 960))\n"
      "    (keepout (rect TOP 1040 985 1200 1015))\n    (keepout (rect TOP 800 985 960 1015))\n");
  const struct {
    const char* what;
    std::string board;
    int passes;
    std::vector<std::string> first, second;  // the traces of the two runs
  } rows[] = {
      {"a fenced pad, ringed in each pass", fenced, 2,
       {"## 1 penalties added", "## 1 penalties added"}, {"## 1 penalties added", "## 1 penalties added"}},
      {"a row fanned by the first run", pad_row_board(), 1, {"## 4 penalties added"}, {"## 0 penalties added"}},
  };
  auto traced = [](const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (line.find("penalties added") != std::string::npos) lines.push_back(line);
    return lines;
  };
  const int kept_log_level = log_level;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(r.board);
    set_ctrl_value("fanout_penalties", 1);
    log_level = 3;
    fanout_options o;
    o.passes = r.passes;
    std::string first, second;
    run(o, &first);
    run(o, &second);
    log_level = kept_log_level;
    set_ctrl_value("fanout_penalties", -1);
    EXPECT_EQ(traced(first), r.first);
    EXPECT_EQ(traced(second), r.second);
    EXPECT_EQ(count_penalty_shapes(0), 0);
    EXPECT_EQ(conflicts(), 0);
  }
}

TEST_F(fanout_pass_test, ASearchThatFindsNoEscapeLeavesThePinLinkedToLiveWiresOnly) {
  // Walls close round the pad on its layer: no wire leaves it, so the
  // search gives up and takes back the wire it drew into.  Whatever tries
  // the pin next (the straight sites after it) walks the pin's links.
  load(fenced_pad_board("    (keepout (rect TOP 960 1015 1040 1040))\n    (keepout (rect TOP 960 960 1040 985))\n"
                        "    (keepout (rect TOP 960 960 985 1040))\n    (keepout (rect TOP 1015 960 1040 1040))\n"));
  term_typ* pin = pin_named("U", "1");
  ASSERT_NE(pin, nullptr);
  wire_typ* connection = pick_fanout_connection(pin, true, nullptr, fanout_pins::kActive);
  ASSERT_NE(connection, nullptr);
  {
    output_capture quiet;
    EXPECT_FALSE(bent_escape(pin, connection, 1, 2));
  }
  int links = 0;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->state(), WIRE_DELETED);
    EXPECT_TRUE(w->from == pin || w->to == pin);
    ++links;
  }
  EXPECT_EQ(links, 1);
  EXPECT_EQ(written(10).vias.size(), 0u);
}

TEST_F(fanout_pass_test, TheViaSitesRunTheirReachFromThePadsEdgeHoweverItsShapesMakeIt) {
  // A rounded pad is read as a stack of rectangles, the first of them a
  // sliver at its rounded end; the via sites still start at the whole
  // pad's edge and run the reach of four via sizes (80 mil) beyond it.  A
  // keep-out on the far layer takes the via sites up to 60 mil past the
  // pad's right edge, so the escape, heading right towards T, needs nearly
  // its whole reach.
  const struct {
    const char* what;
    std::string pad;
    int right;  // the pad's extent right of its centre (mil)
  } rows[] = {
      {"square", "(rect TOP -10 -10 10 10)", 10},
      {"rounded",
       "(polygon TOP 0 -30 10 -27.071 17.071 -20 20 20 20 27.071 17.071 30 10 30 -10 27.071 -17.071 20 -20 "
       "-20 -20 -27.071 -17.071 -30 -10 -30 10)",
       30},
      {"reaching farther right of its centre", "(rect TOP -10 -10 50 10)", 50},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(fenced_pad_board("    (keepout (rect BOTTOM 1000 985 " + std::to_string(1000 + r.right + 60) + " 1015))\n",
                          r.pad));
    ASSERT_EQ(conflicts(), 0);
    std::string out;
    EXPECT_EQ(run(fanout_options{}, &out).successes, 1) << out;
    EXPECT_EQ(conflicts(), 0);
    const written_wiring w = written(10);
    ASSERT_EQ(w.vias.size(), 1u);
    const auto [vx, vy] = w.vias[0];
    EXPECT_NEAR(vy, 1000, 0.01) << "via at " << vx;
    // Clear of the keep-out by the via's radius (10 mil), within reach.
    EXPECT_GE(vx - 1000, r.right + 70) << "via at " << vx;
    EXPECT_LE(vx - 1000, r.right + 80) << "via at " << vx;
  }
}

TEST_F(fanout_pass_test, APadOffTheViaGridAlongItsLongerSideGoesLaterHoweverItsShapesMakeIt) {
  // U at (1000, 1030) comes first on the sweep, V at (1000, 1150) next; the
  // via grid of 50 holds U's y off it by 30, V is on it.  Keep-outs leave
  // one via site, (1000, 1100), between them: the pin escaped first takes
  // it.  A rounded pad is read as a stack of rectangles whose first is a
  // wide sliver at a rounded corner, however tall the pad.
  const struct {
    const char* what;
    std::string pad;
    bool u_first;
  } rows[] = {
      {"wide", "(rect TOP -20 -10 20 10)", true},
      {"tall", "(rect TOP -10 -20 10 20)", false},
      {"tall and rounded", "(polygon TOP 0 -5 -30 5 -30 15 -28 15 28 5 30 -5 30 -15 28 -15 -28)", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::string board = two_layer_header("order.dsn", 10, 6) + R"(    (grid via 50)
    (keepout (rect BOTTOM 0 0 2400 1075))
    (keepout (rect BOTTOM 0 1125 2400 2000))
    (keepout (rect BOTTOM 0 1075 975 1125))
    (keepout (rect BOTTOM 1025 1075 2400 1125))
  )
  (placement
    (component ONE (place U 1000 1030 front 0) (place V 1000 1150 front 0))
    (component TP (place T 2500 1000 front 0) (place W 2500 1500 front 0))
  )
  (library
    (image ONE (pin pad 1 0 0))
    (image TP (pin thru 1 0 0))
    (padstack pad (shape )" + r.pad + R"() (attach off))
    (padstack thru (shape (circle TOP 40)) (shape (circle BOTTOM 40)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
    (net S1 (pins U-1 T-1))
    (net S2 (pins V-1 W-1))
  )
))";
    load(board);
    ASSERT_EQ(conflicts(), 0);
    std::string out;
    EXPECT_EQ(run(fanout_options{}, &out).successes, 1) << out;
    const written_wiring w = written(10);
    ASSERT_EQ(w.vias.size(), 1u) << out;
    EXPECT_NEAR(w.vias[0].first, 1000, 0.01);
    EXPECT_NEAR(w.vias[0].second, 1100, 0.01);
    bool from_u = false, from_v = false;
    const auto at = [](const std::pair<double, double>& p, double x, double y) {
      return std::abs(p.first - x) < 0.01 && std::abs(p.second - y) < 0.01;
    };
    for (const auto& [a, b] : w.paths) {
      from_u = from_u || at(a, 1000, 1030) || at(b, 1000, 1030);
      from_v = from_v || at(a, 1000, 1150) || at(b, 1000, 1150);
    }
    EXPECT_EQ(from_u, r.u_first) << out;
    EXPECT_EQ(from_v, !r.u_first);
  }
}

// The escape search alone, set up as the pass sets it up; true when it
// escaped the pin.
bool search_escape(term_typ* pin, const escape_shaping& shaping) {
  wire_typ* connection = pick_fanout_connection(pin, true, nullptr, fanout_pins::kActive);
  if (!connection) return false;
  output_capture quiet;
  zone_whole_design(false);
  set_via_usage(via_usage_kind::kRouting, nullptr);
  return maze_escape_pin(pin, connection, 1, 2, nullptr, shaping);
}

// The side (a side_exit bit) by which the written escape leaves the square
// pad of half size `half` centred at (x, y): that of the first point of its
// path outside the pad; 0 when no path starts or ends at the pad's centre.
int written_exit_side(const written_wiring& w, double x, double y, double half) {
  for (auto points : w.points) {
    const auto at_centre = [&](const std::pair<double, double>& p) {
      return std::abs(p.first - x) < 0.01 && std::abs(p.second - y) < 0.01;
    };
    if (at_centre(points.back())) std::reverse(points.begin(), points.end());
    if (!at_centre(points.front())) continue;
    for (const auto& p : points) {
      const double dx = p.first - x, dy = p.second - y;
      if (std::abs(dx) <= half + 0.01 && std::abs(dy) <= half + 0.01) continue;
      if (std::abs(dx) > std::abs(dy)) return dx > 0 ? side_exit::kRight : side_exit::kLeft;
      return dy > 0 ? side_exit::kTop : side_exit::kBottom;
    }
  }
  return 0;
}

TEST_F(fanout_pass_test, TheSearchLeavesThePadOnlyByTheSideItMayUse) {
  const struct {
    const char* what;
    int side;
  } rows[] = {{"top", side_exit::kTop},
              {"bottom", side_exit::kBottom},
              {"right", side_exit::kRight},
              {"left", side_exit::kLeft}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(fenced_pad_board(""));
    term_typ* pin = pin_named("U", "1");
    ASSERT_NE(pin, nullptr);
    escape_shaping shaping;
    shaping.exit_mask = r.side | side_exit::kUp | side_exit::kDown;
    ASSERT_TRUE(search_escape(pin, shaping));
    // The walls that closed the other sides are gone with the search.
    EXPECT_EQ(keep_out_count(), 0);
    EXPECT_EQ(conflicts(), 0);
    EXPECT_EQ(written_exit_side(written(10), 1000, 1000, 10), r.side);
  }
}

TEST_F(fanout_pass_test, TheSearchKeepsTheEscapeWhereTheRulesDirectionAndLocationLetIt) {
  // U-1, the lowest pad of the left column, escaped by the search alone;
  // where its via may stand against the box of U's pads (x 870 to 1130,
  // y 915 to 1085 mil), which is also U's outline.
  const struct {
    const char* what;
    int direction, location;
    bool inside;
  } rows[] = {
      {"inwards", 1, 0, true},
      {"outwards", 2, 0, false},
      {"inside the outline", 3, 1, true},
      {"outside the outline", 3, 2, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(two_column_board());
    fanout_options o;
    o.direction = r.direction, o.location = r.location;
    pin_escape_direction_rule(o, false);
    term_typ* pin = pin_named("U", "1");
    ASSERT_NE(pin, nullptr);
    escape_shaping shaping;
    shaping.rule_keep_outs = true;
    ASSERT_TRUE(search_escape(pin, shaping));
    EXPECT_EQ(keep_out_count(), 0);
    EXPECT_EQ(conflicts(), 0);
    const written_wiring w = written(10);
    ASSERT_EQ(w.vias.size(), 1u);
    const auto [vx, vy] = w.vias[0];
    const bool inside = vx > 870 && vx < 1130 && vy > 915 && vy < 1085;
    EXPECT_EQ(inside, r.inside) << "via at " << vx << " " << vy;
  }
}

TEST_F(fanout_pass_test, TheSearchGoesNoFartherFromThePadThanItsReach) {
  // The fenced pad's free corners lie some 30 mil from its centre.
  const struct {
    const char* what;
    int32_t reach;  // database units, 10 a mil
    bool escaped;
  } rows[] = {{"as far as the rule lets", 0, true}, {"40 mil", 400, true}, {"10 mil", 100, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(fenced_pad_board("    (keepout (rect TOP 985 1040 1015 1200))\n    (keepout (rect TOP 985 800 1015 960))\n"
                          "    (keepout (rect TOP 1040 985 1200 1015))\n    (keepout (rect TOP 800 985 960 1015))\n"));
    term_typ* pin = pin_named("U", "1");
    ASSERT_NE(pin, nullptr);
    escape_shaping shaping;
    shaping.reach = r.reach;
    EXPECT_EQ(search_escape(pin, shaping), r.escaped);
    EXPECT_EQ(keep_out_count(), 0);
    // A search that found nothing leaves nothing behind.
    EXPECT_EQ(written(10).vias.size(), r.escaped ? 1u : 0u);
    EXPECT_EQ(conflicts(), 0);
  }
}

TEST_F(fanout_pass_test, AnEscapeSearchLeavesTheRoutersRandomDrawsAsItFoundThem) {
  // The search ties between via sites of equal cost by a draw; a route
  // after the fanout must see the same draws whatever the fanout tried,
  // found or not (else it routes differently after searches that left no
  // wiring).
  const std::string fenced = "    (keepout (rect TOP 985 1040 1015 1200))\n    (keepout (rect TOP 985 800 1015 960))\n"
                             "    (keepout (rect TOP 1040 985 1200 1015))\n    (keepout (rect TOP 800 985 960 1015))\n";
  const struct {
    const char* what;
    std::string keepouts;
    int32_t reach;
    bool escaped;
  } rows[] = {{"open pad", "", 0, true}, {"bent round the keep-outs", fenced, 0, true},
              {"nothing within reach", fenced, 100, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(fenced_pad_board(r.keepouts));
    term_typ* pin = pin_named("U", "1");
    ASSERT_NE(pin, nullptr);
    router_randomizer().set_seed(4711);
    escape_shaping shaping;
    shaping.reach = r.reach;
    EXPECT_EQ(search_escape(pin, shaping), r.escaped);
    EXPECT_EQ(router_randomizer().seed(), 4711);
  }
  router_randomizer().set_seed(randomizer().seed());
}

TEST_F(fanout_pass_test, TheBentEscapeHeadsForTheConnectionsFarEnd) {
  // The fenced pad's free corners lie no nearer its partner than the pad
  // itself; the escape aimed at the partner bends round the keep-out on the
  // partner's side and ends beyond it, some 20 mil nearer.
  const std::string fenced = "    (keepout (rect TOP 985 1040 1015 1200))\n    (keepout (rect TOP 985 800 1015 960))\n"
                             "    (keepout (rect TOP 1040 985 1200 1015))\n    (keepout (rect TOP 800 985 960 1015))\n";
  const struct {
    const char* what;
    double x, y;  // the partner, a through pin
  } rows[] = {{"to the right", 2500, 1000}, {"to the left", 200, 1000}, {"up and to the left", 700, 1800}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    std::ostringstream place;
    place << r.x << " " << r.y;
    std::string board = fenced_pad_board(fenced);
    board.replace(board.find("2500 1000"), 9, place.str());
    load(board);
    term_typ* pin = pin_named("U", "1");
    ASSERT_NE(pin, nullptr);
    wire_typ* connection = pick_fanout_connection(pin, true, nullptr, fanout_pins::kActive);
    ASSERT_NE(connection, nullptr);
    {
      output_capture quiet;
      zone_whole_design(false);
      set_via_usage(via_usage_kind::kRouting, nullptr);
      EXPECT_TRUE(bent_escape(pin, connection, 1, 2));
    }
    EXPECT_EQ(conflicts(), 0);
    const written_wiring w = written(10);
    ASSERT_EQ(w.vias.size(), 1u);
    const auto [vx, vy] = w.vias[0];
    const double from_pad = std::abs(r.x - 1000) + std::abs(r.y - 1000);
    const double from_via = std::abs(r.x - vx) + std::abs(r.y - vy);
    EXPECT_LT(from_via, from_pad - 15) << "via at " << vx << " " << vy;
  }
}

// The live wires at the pin: routed ones and open ones.
std::pair<int, int> wires_at(const term_typ* pin) {
  pin->net()->rebuildTermLinks();
  int routed = 0, open = 0;
  for (link_typ* l = pin->plinks; l; l = l->next) {
    const auto* w = static_cast<const wire_typ*>(l->item);
    if (!w || w->state() == WIRE_DELETED) continue;
    (w->shape ? routed : open) += 1;
  }
  return {routed, open};
}

TEST_F(fanout_pass_test, AnEscapeTooLongForTheRuleIsRippedAndTheConnectionGoesBackToThePin) {
  // The escape of the open pad runs about 26 mil from the pad's centre to
  // the via; a longest escape below that makes it bad, mode 2 rips it
  // whatever the rule.
  const struct {
    const char* what;
    int32_t max_len_mil;
    int mode;
    bool ripped;
  } rows[] = {
      {"within the limit", 100, 0, false},
      {"no limit", 0, 0, false},
      {"beyond the limit", 10, 0, true},
      {"forced", 0, 2, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(fenced_pad_board(""));
    run(fanout_options{});
    term_typ* pin = pin_named("U", "1");
    ASSERT_NE(pin, nullptr);
    ASSERT_EQ(written(10).vias.size(), 1u);
    EXPECT_EQ(wires_at(pin), std::make_pair(1, 0));
    fanout_rule.max_len = r.max_len_mil * 10;
    EXPECT_EQ(rip_pin_escape(pin, r.mode), r.ripped);
    fanout_rule.max_len = 0;
    EXPECT_EQ(written(10).vias.size(), r.ripped ? 0u : 1u);
    // Ripped, the pad is left with its open connection to the test pin.
    EXPECT_EQ(wires_at(pin), r.ripped ? std::make_pair(0, 1) : std::make_pair(1, 0));
    if (!r.ripped) continue;
    EXPECT_TRUE(needs_new_escape(pin, true, nullptr, fanout_pins::kActive));
    const fanout_pass_result again = run(fanout_options{});
    EXPECT_EQ(again.successes, 1);
    EXPECT_EQ(written(10).vias.size(), 1u);
    EXPECT_EQ(conflicts(), 0);
  }
}

TEST_F(fanout_pass_test, TheRipUpKeepsAViaThatCarriesRoutedWiring) {
  load(fenced_pad_board(""));
  run(fanout_options{});
  term_typ* pin = pin_named("U", "1");
  term_typ* far = pin_named("T", "1");
  ASSERT_TRUE(pin && far);
  term_typ* via = find_fanout_via(pin, false);
  ASSERT_NE(via, nullptr);
  ASSERT_TRUE(via->isVia());
  EXPECT_TRUE(is_fanout_via(via));
  // The router's wire from the via on towards the test pin.
  wire_typ* open = nullptr;
  for (link_typ* l = via->plinks; l; l = l->next) {
    auto* w = static_cast<wire_typ*>(l->item);
    if (w && w->state() != WIRE_DELETED && !w->shape) open = w;
  }
  ASSERT_NE(open, nullptr);
  shape_typ* path = create_path_shape(nullptr, OBJ_WIRE, via->x, via->y, far->x, via->y, 60, 0, 2);
  path->setOwner(open, OBJ_WIRE);
  open->shape = path;
  EXPECT_TRUE(rip_pin_escape(pin, 2));
  EXPECT_EQ(written(10).vias.size(), 1u);
  EXPECT_EQ(wires_at(pin), std::make_pair(0, 1));
}

// A through pin H-1 at (1000, 1000) whose "exit_direction" lets its wires
// leave by its top only, wired to a test pin to its right, and a pad U-1
// for the fanout to escape.
std::string exit_marked_pin_board() {
  return two_layer_header("exits.dsn", 10, 6) + R"(  )
  (placement
    (component HOLE (place H 1000 1000 front 0))
    (component TP (place T 2500 1000 front 0))
    (component ONE (place U 500 500 front 0))
    (component TP (place S 2500 500 front 0))
  )
  (library
    (image HOLE (pin thru 1 0 0 (property (exit_direction top))))
    (image TP (pin thru 1 0 0))
    (image ONE (pin square 1 0 0))
    (padstack square (shape (rect TOP -10 -10 10 10)) (attach off))
    (padstack thru (shape (circle TOP 40)) (shape (circle BOTTOM 40)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
    (net S (pins H-1 T-1))
    (net P (pins U-1 S-1))
  )
))";
}

TEST_F(fanout_pass_test, AFanoutShowsThePinsWhoseWiresLeaveByASideTheyMayNotUse) {
  const struct {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> points;  // the wire from H-1 on
    bool wrong;
  } rows[] = {
      {"straight to the right", {{1000, 1000}, {2500, 1000}}, true},
      {"up first, then right", {{1000, 1000}, {1000, 1100}, {2500, 1100}, {2500, 1000}}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(exit_marked_pin_board());
    term_typ* hole = pin_named("H", "1");
    ASSERT_NE(hole, nullptr);
    hole->net()->rebuildTermLinks();
    wire_typ* open = nullptr;
    for (link_typ* l = hole->plinks; l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (w && w->state() != WIRE_DELETED && !w->shape && w->from != w->to) open = w;
    }
    ASSERT_NE(open, nullptr);
    // An escape made earlier: the check judges fanout wires only.
    open->attributes |= wire_attr::kFanout;
    // The points run from the pin whichever end of the wire it is.
    std::vector<std::pair<int32_t, int32_t>> points = r.points;
    if (open->to == hole) std::reverse(points.begin(), points.end());
    shape_typ** tail = &open->shape;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      shape_typ* seg = create_path_shape(nullptr, OBJ_WIRE, points[i].first * 10, points[i].second * 10,
                                         points[i + 1].first * 10, points[i + 1].second * 10, 60, 0, 1);
      seg->setOwner(open, OBJ_WIRE);
      *tail = seg;
      tail = &seg->next;
    }
    const fanout_pass_result result = run(fanout_options{});
    EXPECT_EQ(result.successes, 1);
    EXPECT_EQ(side_exit_error(hole), r.wrong);
    // The pass left the pin highlighted when, and only when, it leaves by
    // the wrong side; the pad it escaped is not.
    EXPECT_EQ(shape_highlighted(hole->shape), r.wrong);
    EXPECT_FALSE(shape_highlighted(pin_named("U", "1")->shape));
    EXPECT_EQ(count_side_exit_pads(), r.wrong ? 1 : 0);
  }
}

TEST_F(fanout_pass_test, APinIsWithinShareDistanceOfWhatLiesNearItsPad) {
  load(fenced_pad_board(""));
  const term_typ* pad = pin_named("U", "1");
  const term_typ* through = pin_named("T", "1");
  ASSERT_TRUE(pad && through);
  // Half a pseudo inch beyond the pad's edge is the reach without a longest
  // escape; a through pin is near any other through pin.
  const int32_t half = pseudo_inch / 2;
  net_typ* net = pad->net();
  term_typ* near_point = design_builder::point(net, SMD, pad->x + 100 + half - 10, pad->y);
  term_typ* far_point = design_builder::point(net, SMD, pad->x + 100 + half + 10, pad->y);
  term_typ* far_pin = design_builder::point(net, PIN, pad->x + 10 * half, pad->y);
  near_point->zlo = near_point->zhi = far_point->zlo = far_point->zhi = 1;
  const struct {
    const char* what;
    const term_typ* a;
    const term_typ* b;
    int32_t max_len;
    bool within;
  } rows[] = {
      {"inside the reach", pad, near_point, 0, true},
      {"outside the reach", pad, far_point, 0, false},
      {"two through pins far apart", through, far_pin, 0, true},
      {"beyond the longest escape", pad, near_point, 50, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    fanout_rule.max_len = r.max_len;
    EXPECT_EQ(pins_within_share(r.a, r.b, -1), r.within);
  }
  fanout_rule.max_len = 0;
}

}  // namespace

namespace {

// A ball array U of columns x rows at the pitches (mil) centred at (1000,
// 1000), ball n wired to through pin n of a row T far off; the balls
// listed in together share one net with T's first pin instead.
std::string small_array_board(int columns, int rows, double px, double py, std::vector<int> together = {}) {
  std::ostringstream image, nets;
  const int n = columns * rows;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      image << "      (pin ball " << row * columns + column + 1 << " " << (column - (columns - 1) / 2.0) * px << " "
            << (row - (rows - 1) / 2.0) * py << ")\n";
  std::ostringstream row_pins;
  for (int i = 1; i <= n; ++i) row_pins << " (pin tp " << i << " 0 " << i * 40 << ")";
  if (!together.empty()) {
    nets << "    (net S (pins T-" << together.front();
    for (int b : together) nets << " U-" << b;
    nets << "))\n";
  }
  for (int i = 1; i <= n; ++i)
    if (std::find(together.begin(), together.end(), i) == together.end())
      nets << "    (net N" << i << " (pins U-" << i << " T-" << i << "))\n";
  return two_layer_header("small.dsn", 100, 3) + R"(  )
  (placement
    (component ARR (place U 1000 1000 front 0))
    (component ROW (place T 2500 200 front 0))
  )
  (library
    (image ARR
)" + image.str() + R"(    )
    (image ROW)" + row_pins.str() + R"()
    (padstack ball (shape (circle TOP 16)) (attach off))
    (padstack tp (shape (circle TOP 10)) (shape (circle BOTTOM 10)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
)" + nets.str() + R"(  )
))";
}

// Whether a written escape runs from the ball at (x, y) to the via at
// (vx, vy).
bool escape_between(const written_wiring& w, double x, double y, double vx, double vy) {
  auto near = [](const std::pair<double, double>& p, double px, double py) {
    return std::abs(p.first - px) < 0.02 && std::abs(p.second - py) < 0.02;
  };
  return std::any_of(w.paths.begin(), w.paths.end(), [&](const auto& p) {
    return (near(p.first, x, y) && near(p.second, vx, vy)) || (near(p.second, x, y) && near(p.first, vx, vy));
  });
}

TEST_F(fanout_pass_test, EscapingInwardsEveryBallTakesTheDiagonalTowardsTheCentre) {
  // The balls either side of a centre line point at the same places on
  // it: of the 100 balls of an array only 81 find their point free (9 by 9
  // points), the others fail rather than turn away from the centre.
  load(bga_board());
  fanout_options o;
  o.direction = 1;
  std::string out;
  const fanout_pass_result r = run(o, &out);
  EXPECT_EQ(r.successes, 162) << out;
  EXPECT_EQ(r.failures, 38);
  EXPECT_EQ(conflicts(), 0);
  const written_wiring w = written(100);
  EXPECT_EQ(w.vias.size(), 162u);
  const struct {
    const char* what;
    double cx, pitch;
  } arrays[] = {{"0.8 mm", 1000, 31.5}, {"0.5 mm", 2000, 19.7}};
  for (const auto& a : arrays) {
    SCOPED_TRACE(a.what);
    for (int row = 0; row < 10; ++row)
      for (int column = 0; column < 10; ++column) {
        const double x = a.cx + (column - 4.5) * a.pitch, y = 1000 + (row - 4.5) * a.pitch;
        const double vx = x + (column >= 5 ? -1 : 1) * a.pitch / 2, vy = y + (row >= 5 ? -1 : 1) * a.pitch / 2;
        const bool on_centre_line = column == 4 || column == 5 || row == 4 || row == 5;
        if (!on_centre_line) {
          EXPECT_TRUE(escape_between(w, x, y, vx, vy)) << "row " << row << " column " << column;
        }
      }
  }
}

TEST_F(fanout_pass_test, BallsKeepTheirViasOnTheViaGridWithoutOffCentreVias) {
  // The points between the balls of either array lie off a 10 mil via grid
  // but for the array's centre.
  std::string board = bga_board();
  board.replace(board.find("(via via12)"), 11, "(via via12) (grid via 10)");
  load(board);
  set_ctrl_value("fan_bga_off_center", 0);
  std::string out;
  const fanout_pass_result r = run(fanout_options{}, &out);
  set_ctrl_value("fan_bga_off_center", -1);
  EXPECT_EQ(conflicts(), 0);
  const written_wiring w = written(100);
  EXPECT_LE(w.vias.size(), 2u) << out;
  EXPECT_GE(r.failures, 198);
  for (const auto& v : w.vias) {
    EXPECT_NEAR(std::fmod(v.first, 10.0), 0, 0.01) << v.first;
    EXPECT_NEAR(std::fmod(v.second, 10.0), 0, 0.01) << v.second;
  }
}

TEST_F(fanout_pass_test, ABallsNeighboursAndSpacingChooseItsEscape) {
  // Balls 7 (column 2, row 1) and 12 (column 3, row 2) of a 4 by 4 array
  // share a net: each draws the other's ball to the point between them,
  // (1040, 1000) at a 40 mil pitch, where the outer ball 12 escapes first.
  const struct {
    const char* what;
    double px, py;
    bool via_share;
    bool twelve_between, seven_between;
    size_t vias;
  } rows[] = {
      {"the net's neighbour draws the outer ball to it", 40, 40, false, true, false, 16},
      {"with via sharing the inner ball ends on that via", 40, 40, true, true, true, 15},
      {"rows closer than the columns: no dog-bones", 40, 30, false, false, false, 16},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(small_array_board(4, 4, r.px, r.py, {7, 12}));
    fanout_options o;
    o.via_share = r.via_share;
    std::string out;
    run(o, &out);
    EXPECT_EQ(conflicts(), 0);
    const written_wiring w = written(100);
    const double x12 = 1000 + 1.5 * r.px, y12 = 1000 + 0.5 * r.py;
    const double x7 = 1000 + 0.5 * r.px, y7 = 1000 - 0.5 * r.py;
    const double between_x = 1000 + r.px, between_y = 1000;
    EXPECT_EQ(escape_between(w, x12, y12, between_x, between_y), r.twelve_between) << out;
    EXPECT_EQ(escape_between(w, x7, y7, between_x, between_y), r.seven_between) << out;
    if (r.px == r.py) {
      EXPECT_EQ(w.vias.size(), r.vias) << out;
    } else {
      // Uneven spacing: no via stands between four balls.
      for (const auto& v : w.vias)
        for (int row = 0; row < 4; ++row)
          for (int column = 0; column < 4; ++column) {
            const double bx = 1000 + (column - 1.5) * r.px, by = 1000 + (row - 1.5) * r.py;
            const bool between = std::abs(std::abs(v.first - bx) - r.px / 2) < 0.02 &&
                                 std::abs(std::abs(v.second - by) - r.py / 2) < 0.02;
            EXPECT_FALSE(between) << v.first << " " << v.second;
          }
    }
  }
}

TEST_F(fanout_pass_test, EscapingOutwardsABallLeavesThroughTheNearestEdgeOfTheArray) {
  // Ring 1 leaves straight out, ring 2 (even) sideways: on the top edge to
  // the right, on the bottom edge to the left.
  load(small_array_board(6, 6, 40, 40));
  // A via grid of 15 mil has no line through most columns and rows of balls
  // at a 40 mil pitch.
  define_grid("via", 1500, grid_axis::kBoth, 0);
  fanout_options o;
  o.direction = 2;
  std::string out;
  const fanout_pass_result r = run(o, &out);
  EXPECT_GT(r.successes, 0) << out;
  EXPECT_EQ(conflicts(), 0);
  const written_wiring w = written(100);
  const struct {
    const char* what;
    int column, row;
    int side;
  } balls[] = {
      {"top ring 1", 2, 5, side_exit::kTop},     {"bottom ring 1", 3, 0, side_exit::kBottom},
      {"right ring 1", 5, 2, side_exit::kRight}, {"left ring 1", 0, 3, side_exit::kLeft},
      {"top ring 2", 2, 4, side_exit::kRight},   {"bottom ring 2", 3, 1, side_exit::kLeft},
  };
  for (const auto& b : balls) {
    SCOPED_TRACE(b.what);
    // The side of the ball's box (radius 8 mil) the wire first crosses; it
    // may turn right beside the ball.
    const int side = written_exit_side(w, 1000 + (b.column - 2.5) * 40, 1000 + (b.row - 2.5) * 40, 7.99);
    // A ball the search found no way out for has no escape; one it found
    // leaves by the side its ring gives.
    if (side) {
      EXPECT_EQ(side, b.side) << out;
    }
    // In the first pass the via of a ball leaving straight out stays in its
    // column (top, bottom) or row (left, right): the grid line nearest it.
    const double bx = 1000 + (b.column - 2.5) * 40, by = 1000 + (b.row - 2.5) * 40;
    const bool straight_out = std::string(b.what).find("ring 1") != std::string::npos;
    for (const auto& path : w.points) {
      if (!straight_out || path.size() < 2) continue;
      const auto near_ball = [&](const std::pair<double, double>& p) {
        return std::abs(p.first - bx) < 0.5 && std::abs(p.second - by) < 0.5;
      };
      if (!near_ball(path.front()) && !near_ball(path.back())) continue;
      const auto& end = near_ball(path.front()) ? path.back() : path.front();
      const bool column = b.side == side_exit::kTop || b.side == side_exit::kBottom;
      const double line = std::round((column ? bx : by) / 15) * 15;
      EXPECT_NEAR(column ? end.first : end.second, line, 0.01) << "the via at " << end.first << " " << end.second;
    }
  }
}

}  // namespace

// A four-layer board whose part T has one pad on each of TOP (T-1),
// BOTTOM (T-2) and IN1 (T-3).
std::string layered_pads_board() {
  return R"((pcb layers.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal)) (layer IN1 (type signal)) (layer IN2 (type signal)) (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 3000 2000))
    (via via20)
    (rule (width 6) (clearance 6))
  )
  (placement
    (component P (place T 500 500 front 0))
  )
  (library
    (image P (pin top 1 0 0) (pin bottom 2 0 200) (pin inner 3 0 400))
    (padstack top (shape (rect TOP -30 -10 30 10)) (attach off))
    (padstack bottom (shape (rect BOTTOM -30 -10 30 10)) (attach off))
    (padstack inner (shape (rect IN1 -30 -10 30 10)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle IN1 20)) (shape (circle IN2 20))
      (shape (circle BOTTOM 20)) (attach off))
  )
  (network (net A (pins T-1 T-2 T-3)))
))";
}

TEST_F(fanout_pass_test, TheDepthChoosesTheLayersAnEscapeMustReach) {
  load(layered_pads_board());
  using namespace fanout_depth;
  const layer_span none{};
  const struct {
    const char* what;
    const char* pin;
    uint32_t depth;
    std::vector<int> to_layers;
    layer_span targets;
    int first, last;
  } rows[] = {
      {"a pad with no depth rule goes one layer towards the other side", "T-1", 0, {}, none, 2, 4},
      {"the same from the bottom", "T-2", 0, {}, none, 1, 3},
      {"opposite two", "T-1", kOpposite | 2, {}, none, 3, 4},
      {"opposite with no count is the far side", "T-1", kOpposite, {}, none, 4, 4},
      {"opposite no deeper than a target on the pad's own layer", "T-1", kOpposite | 2, {}, {1, 1}, 1, 4},
      {"opposite from the bottom no higher than the target", "T-2", kOpposite | 3, {}, {2, 2}, 1, 2},
      {"up three from layer 2 stops at layer 1", "T-3", kUp | 3, {}, none, 1, 1},
      {"down one from layer 2", "T-3", kDown | 1, {}, none, 3, 4},
      {"down beyond the last layer is the last layer", "T-1", kDown | 5, {}, none, 4, 4},
      {"a count with no way is every layer", "T-1", 2, {}, none, 1, 4},
      {"the to-layers", "T-1", kDown | 1, {3, 2}, none, 2, 3},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const term_typ* pin = nullptr;
    const place_typ* part = find_component("T");
    for (const term_typ* p = part ? part->pins : nullptr; p && !pin; p = p->next_in_list)
      if (std::string("T-") + p->name() == r.pin) pin = p;
    ASSERT_NE(pin, nullptr);
    const target_layer_range got = choose_target_layers(pin, r.depth, r.to_layers, r.targets);
    EXPECT_EQ(got.first, r.first);
    EXPECT_EQ(got.last, r.last);
  }
}

// With microvias a pad's stack always heads for the side with more layers;
// in the nested retry a deep count is cut to what leaves the other side's
// stack its layers (on four layers: one each).
TEST_F(fanout_pass_test, WithMicroviasTheDepthHeadsForTheFarSideAndTheRetrySharesTheLayers) {
  load(layered_pads_board());
  using namespace fanout_depth;
  const struct {
    const char* what;
    const char* pin;
    uint32_t depth;
    bool nested;
    int first, last;
  } rows[] = {
      {"up from the top acts as opposite", "T-1", kUp | 1, false, 2, 4},
      {"down from the bottom acts as opposite", "T-2", kDown | 1, false, 1, 3},
      {"up with no count is one layer", "T-1", kUp, false, 2, 4},
      {"two down from the top outside the retry", "T-1", kDown | 2, false, 3, 4},
      {"two down from the top in the retry: one", "T-1", kDown | 2, true, 2, 4},
      {"two down from the bottom in the retry: one", "T-2", kDown | 2, true, 1, 3},
      {"three up from the top in the retry: one", "T-1", kUp | 3, true, 2, 4},
      {"a count of one stays in the retry", "T-2", kOpposite | 1, true, 1, 3},
      {"opposite with no count is still the far side", "T-1", kOpposite, true, 4, 4},
  };
  struct modes_scope {
    ~modes_scope() { microvia = false, microvia_nested_retry = false; }
  } restore;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    microvia = true;
    microvia_nested_retry = r.nested;
    const term_typ* pin = nullptr;
    const place_typ* part = find_component("T");
    for (const term_typ* p = part ? part->pins : nullptr; p && !pin; p = p->next_in_list)
      if (std::string("T-") + p->name() == r.pin) pin = p;
    ASSERT_NE(pin, nullptr);
    const target_layer_range got = choose_target_layers(pin, r.depth, {}, layer_span{});
    EXPECT_EQ(got.first, r.first);
    EXPECT_EQ(got.last, r.last);
  }
}

TEST_F(fanout_pass_test, AnEscapeIsMadeOnlyWhereItsShareTargetsStayWithinReach) {
  const struct {
    const char* what;
    layer_span seeded;
    target_layer_range range;
    layer_span targets;
    bool reachable;
  } rows[] = {
      {"nothing to share", {1, 1}, {2, 4}, {}, true},
      {"a pad on the top layer below an escape to the inner layers", {1, 1}, {2, 4}, {1, 1}, false},
      {"a pad on the top layer and a range that holds it", {1, 1}, {1, 4}, {1, 1}, true},
      {"a through pin reaches the range", {1, 1}, {2, 4}, {1, 4}, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(depth_reachable(r.seeded, r.range, r.targets), r.reachable);
  }
}

// The pass pulls an escape's dog-leg back to its pad: a straight piece out
// of the pad, a 45-degree piece and a straight piece across the first get
// the diagonal started where the wire's copper leaves the pad's edge; any
// other bend, or one whose moved diagonal would meet something, stays.
TEST_F(fanout_pass_test, AnEscapesDogLegIsPulledBackToThePadsEdge) {
  using points = std::vector<std::pair<int32_t, int32_t>>;  // units, from the pin on
  const points dog_leg = {{10000, 10000}, {10400, 10000}, {10600, 10200}, {10600, 11000}};
  // Width 60: the corner stands 0.7071 x 30 = 21 units beyond the pad's
  // edge at 10100, the diagonal runs to the third piece's line x = 10600.
  const points tightened = {{10000, 10000}, {10121, 10000}, {10600, 10479}, {10600, 11000}};
  const struct {
    const char* what;
    std::string keepouts;
    points wire;
    points after;
  } rows[] = {
      {"east, north-east, north", "", dog_leg, tightened},
      {"north, north-west, west", "",
       {{10000, 10000}, {10000, 10400}, {9800, 10600}, {9000, 10600}},
       {{10000, 10000}, {10000, 10121}, {9521, 10600}, {9000, 10600}}},
      {"the third piece runs on the way of the first", "",
       {{10000, 10000}, {10400, 10000}, {10600, 10200}, {11000, 10200}},
       {{10000, 10000}, {10400, 10000}, {10600, 10200}, {11000, 10200}}},
      {"the diagonal turns back", "",
       {{10000, 10000}, {10400, 10000}, {10200, 10200}, {10200, 11000}},
       {{10000, 10000}, {10400, 10000}, {10200, 10200}, {10200, 11000}}},
      {"the third piece too short for the longer diagonal", "",
       {{10000, 10000}, {10400, 10000}, {10600, 10200}, {10600, 10400}},
       {{10000, 10000}, {10400, 10000}, {10600, 10200}, {10600, 10400}}},
      {"a keepout clear of the moved diagonal", "    (keepout (rect TOP 1080 1100 1090 1110))\n", dog_leg, tightened},
      {"a keepout beside the moved diagonal", "    (keepout (rect TOP 1025 1025 1030 1030))\n", dog_leg, dog_leg},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(fenced_pad_board(r.keepouts));
    term_typ* pin = pin_named("U", "1");
    ASSERT_NE(pin, nullptr);
    pin->net()->rebuildTermLinks();
    wire_typ* escape = nullptr;
    for (link_typ* l = pin->plinks; l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (w && w->state() != WIRE_DELETED && !w->shape && w->from != w->to) escape = w;
    }
    ASSERT_NE(escape, nullptr);
    escape->attributes |= wire_attr::kFanout;
    points wire = r.wire;
    const bool reversed = escape->to == pin;
    if (reversed) std::reverse(wire.begin(), wire.end());
    shape_typ** tail = &escape->shape;
    for (size_t i = 0; i + 1 < wire.size(); ++i) {
      shape_typ* seg = create_path_shape(nullptr, OBJ_WIRE, wire[i].first, wire[i].second, wire[i + 1].first,
                                         wire[i + 1].second, 60, 0, 1);
      seg->setOwner(escape, OBJ_WIRE);
      zone_add_shape(seg);
      *tail = seg;
      tail = &seg->next;
    }
    const int before = conflicts();
    EXPECT_EQ(tighten_escape_corners(pin), r.after == r.wire ? 0 : 1);
    points now;
    for (const shape_typ* s = escape->shape; s; s = s->next) {
      if (now.empty()) now.emplace_back(s->xpt, s->ypt);
      now.emplace_back(s->xsize, s->ysize);
    }
    if (reversed) std::reverse(now.begin(), now.end());
    EXPECT_EQ(now, r.after);
    EXPECT_EQ(conflicts(), before);
  }
}

// Two pads of one net 100 mil apart on a board of four layers: U-1 at
// (1000, 1000) and V-1 at (1100, 1000), and a keepout on TOP that may stand
// between V-1 and the via U-1 escapes to.
std::string neighbour_pads_board(const std::string& keepouts) {
  return std::string(R"((pcb share.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer IN1 (type signal))
    (layer IN2 (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 3000 2000))
    (via via20)
    (rule (width 6) (clearance 6))
)") + keepouts + R"(  )
  (placement
    (component ONE (place U 1000 1000 front 0))
    (component ONE (place V 1100 1000 front 0))
  )
  (library
    (image ONE (pin square 1 0 0))
    (padstack square (shape (rect TOP -10 -10 10 10)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle IN1 20)) (shape (circle IN2 20))
      (shape (circle BOTTOM 20)) (attach off))
  )
  (network
    (net S (pins U-1 V-1))
  )
))";
}

TEST_F(fanout_pass_test, APadReachesTheViaItSharesRoundWhatBlocksTheStraightWay) {
  const struct {
    const char* what;
    std::string keepouts;
    bool via_share;
    size_t vias;  // after V-1's escape
  } rows[] = {
      {"the straight way is open", "", true, 1},
      {"a keepout across the straight way", "    (keepout (rect TOP 1050 1015 1070 1045))\n", true, 1},
      {"no sharing: a via of its own", "    (keepout (rect TOP 1050 1015 1070 1045))\n", false, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(neighbour_pads_board(r.keepouts));
    fanout_options o;
    o.via_share = r.via_share;
    o.share_len = 2000;
    pin_escape_direction_rule(o, false);
    term_typ* u = pin_named("U", "1");
    term_typ* v = pin_named("V", "1");
    ASSERT_TRUE(u && v);
    u->net()->rebuildTermLinks();
    wire_typ* connection = nullptr;
    for (link_typ* l = u->plinks; l; l = l->next) {
      auto* w = static_cast<wire_typ*>(l->item);
      if (w && w->state() != WIRE_DELETED && !w->shape && w->from != w->to) connection = w;
    }
    ASSERT_NE(connection, nullptr);
    int low = 0, high = 0;
    escape_target_layers(u, &low, &high);
    term_typ* via = select_via_for_layers(low, high);
    ASSERT_NE(via, nullptr);
    // U-1 escapes up to a via at (1000, 1060): the connection now runs from
    // that via to V-1.
    ASSERT_TRUE(escape_pin_to(u, connection, via, low, high, 10000, 10600));
    EXPECT_EQ(conflicts(), 0);
    {
      output_capture quiet;
      EXPECT_EQ(fanout_pin(v, 1), 1);
    }
    EXPECT_EQ(conflicts(), 0);
    const written_wiring w = written(10);
    EXPECT_EQ(w.vias.size(), r.vias);
    // V-1's escape leaves its pad and, sharing, ends on U-1's via.
    const bool to_u_via = std::any_of(w.points.begin(), w.points.end(), [](const auto& p) {
      auto at = [](const std::pair<double, double>& q, double x, double y) {
        return std::abs(q.first - x) < 0.01 && std::abs(q.second - y) < 0.01;
      };
      return (at(p.front(), 1100, 1000) && at(p.back(), 1000, 1060)) ||
             (at(p.back(), 1100, 1000) && at(p.front(), 1000, 1060));
    });
    EXPECT_EQ(to_u_via, r.via_share);
    // Nothing is left open: the shared via joins the two pads.
    EXPECT_EQ(wires_at(v).second, 0);
  }
}

// Three GND pads in a row 200 mil apart over a GND plane, with a pour of
// GND (pour_layer, its corners given) on a routing layer.
std::string pour_board(const char* pour_layer, int xlo, int ylo, int xhi, int yhi) {
  std::ostringstream pour;
  pour << "    (plane GND (polygon " << pour_layer << " 0 " << xlo << ' ' << ylo << ' ' << xhi << ' ' << ylo << ' '
       << xhi << ' ' << yhi << ' ' << xlo << ' ' << yhi << ' ' << xlo << ' ' << ylo << "))\n";
  return R"((pcb pour.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer GNDP (type power))
    (layer BOT (type signal))
    (boundary (rect pcb 0 0 2000 2000))
    (plane GND (polygon GNDP 0 0 0 2000 0 2000 2000 0 2000 0 0))
)" + pour.str() + R"(    (via via20)
    (rule (width 6) (clearance 6))
  )
  (placement
    (component ROW3 (place U 1000 1000 front 0))
  )
  (library
    (image ROW3 (pin pad 1 -200 0) (pin pad 2 0 0) (pin pad 3 200 0))
    (padstack pad (shape (rect TOP -15 -15 15 15)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle GNDP 20)) (shape (circle BOT 20)) (attach off))
  )
  (network
    (net GND (pins U-1 U-2 U-3))
  )
))";
}

TEST_F(fanout_pass_test, APowerPadItsOwnPourFeedsIsNoAttempt) {
  const struct {
    const char* what;
    const char* layer;
    int xlo, ylo, xhi, yhi;
    std::vector<double> escaped;  // x of the pads that get an escape
  } rows[] = {
      {"pour under U-1 on its layer", "TOP", 700, 800, 850, 1200, {1000, 1200}},
      {"pour under U-1 on the far layer", "BOT", 700, 800, 850, 1200, {800, 1000, 1200}},
      {"pour on the pads' layer beside them", "TOP", 100, 100, 400, 400, {800, 1000, 1200}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(pour_board(r.layer, r.xlo, r.ylo, r.xhi, r.yhi));
    fanout_options o;
    o.pin_types = fanout_pins::kPower;
    std::string out;
    const fanout_pass_result result = run(o, &out);
    EXPECT_EQ(result.attempts, static_cast<int>(r.escaped.size())) << out;
    EXPECT_EQ(result.failures, 0) << out;
    EXPECT_EQ(conflicts(), 0);
    const written_wiring w = written(10);
    std::vector<double> found;
    for (const auto& p : w.paths)
      if (std::abs(p.first.second - 1000) < 0.01) found.push_back(p.first.first);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, r.escaped);
    EXPECT_EQ(w.vias.size(), r.escaped.size());
  }
}

TEST_F(fanout_pass_test, APowerPadWalledInOnTwoLayersIsLoggedAsAFailedBreakout) {
  // On two routing layers a power pad tries its straight sites only: no
  // search runs, yet its failure is logged as a search's is, with no probe
  // grown.  The walls round U-2 shut every side; its neighbours escape.
  const std::string walls =
      "    (keepout (rect TOP 950 1016 1050 1080))\n    (keepout (rect TOP 950 920 1050 984))\n"
      "    (keepout (rect TOP 920 920 984 1080))\n    (keepout (rect TOP 1016 920 1080 1080))\n";
  std::string board = pour_board("TOP", 100, 100, 400, 400);
  board.replace(board.find("    (via via20)"), 0, walls);
  const struct {
    const char* what;
    int level;
    bool logged;
  } rows[] = {{"the usual log", 1, false}, {"a verbose log", 2, true}};
  const int kept_log_level = log_level;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(board);
    fanout_options o;
    o.pin_types = fanout_pins::kPower;
    std::string out;
    log_level = r.level;
    const fanout_pass_result result = run(o, &out);
    log_level = kept_log_level;
    EXPECT_EQ(result.attempts, 3) << out;
    EXPECT_EQ(result.failures, 1) << out;
    EXPECT_EQ(out.find("breakout fails probes=0 (10000 10000)") != std::string::npos, r.logged) << out;
    EXPECT_EQ(written(10).vias.size(), 2u);
  }
}

TEST_F(fanout_pass_test, TakingBackAnEscapeJoinsTheTwoWiresItsJunctionPointSplit) {
  // A fanout junction point between U-1 and U-2 holds two routed wires.
  // Cleaning up beyond a ripped escape, two wires alike become one straight
  // wire across the point; two that differ in width or in the fanout mark
  // keep the point between them.
  const struct {
    const char* what;
    int32_t second_width;
    bool second_fanout;
    bool joined;
  } rows[] = {
      {"two fanout wires alike", 60, true, true},
      {"wider second wire", 80, true, false},
      {"second wire not the fanout's", 60, false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    load(pour_board("TOP", 100, 100, 400, 400));
    term_typ* a = pin_named("U", "1");
    term_typ* b = pin_named("U", "2");
    ASSERT_TRUE(a && b);
    net_typ* net = a->net();
    term_typ* point = create_pseudo_term(9000, 10000, 1, net, false);
    ASSERT_NE(point, nullptr);
    set_fanout_via(point, true);
    wire_typ* first = fresh->wire(net, a, point, 1, 60, {{8000, 10000}, {9000, 10000}});
    wire_typ* second = fresh->wire(net, point, b, 1, r.second_width, {{9000, 10000}, {10000, 10000}});
    first->attributes |= wire_attr::kFanout;
    if (r.second_fanout) second->attributes |= wire_attr::kFanout;
    zone_shape_chain(first->shape);
    zone_shape_chain(second->shape);
    net->rebuildTermLinks();
    remove_dangling_escape(point, false);
    const written_wiring w = written(10);
    if (r.joined) {
      ASSERT_EQ(w.points.size(), 1u);
      const std::vector<std::pair<double, double>> straight = {{800, 1000}, {1000, 1000}};
      std::vector<std::pair<double, double>> run = w.points[0];
      if (run.front() > run.back()) std::reverse(run.begin(), run.end());
      EXPECT_EQ(run, straight);
    } else {
      EXPECT_EQ(w.points.size(), 2u);
    }
    EXPECT_EQ(conflicts(), 0);
  }
}
