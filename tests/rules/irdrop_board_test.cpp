// The IR-drop report of a wired power grid, read as a user reads it, against
// a nodal solve done here from the wires file the program writes: every
// written segment becomes a conductance (width over length over the sheet
// resistance of its layer), every via one of its padstack's resistance, a
// through-hole pin joins its layers, the driver pins are held at 0 V and
// the load pins draw their currents.  The figures of the report must agree
// with the solve within 0.1 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "database/rules.h"
#include "database/session/switches.h"
#include "database/units.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "nodal_solve.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

std::string irgrid_text_of(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A written segment in mil; a via stands as a segment of no length
// between TOP and BOTTOM, its layer "via" and its padstack named.
struct irgrid_segment {
  std::string layer;
  double width, x1, y1, x2, y2;
  std::string padstack;
};

double irgrid_per_mil(const std::string& text) {
  std::smatch resolution;
  if (std::regex_search(text, resolution, std::regex(R"(\(resolution\s+mil\s+([0-9.]+)\))")))
    return std::stod(resolution[1]);
  return 1;
}

// Every written path cut into its segments, and the vias.
std::vector<irgrid_segment> irgrid_written_segments(const std::string& text) {
  const double per_mil = irgrid_per_mil(text);
  std::vector<irgrid_segment> out;
  const std::regex path(R"(\(path\s+(\S+)\s+([0-9.]+)\s+([-0-9.\s]+)\))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), path); it != std::sregex_iterator(); ++it) {
    std::istringstream coords((*it)[3]);
    std::vector<double> v;
    for (double c; coords >> c;) v.push_back(c / per_mil);
    for (size_t i = 2; i + 1 < v.size(); i += 2)
      out.push_back({(*it)[1], std::stod((*it)[2]) / per_mil, v[i - 2], v[i - 1], v[i], v[i + 1]});
  }
  const std::regex via(R"(\(via\s+(\S+)\s+([-0-9.]+)\s+([-0-9.]+))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), via); it != std::sregex_iterator(); ++it) {
    const double x = std::stod((*it)[2]) / per_mil, y = std::stod((*it)[3]) / per_mil;
    out.push_back({"via", 0, x, y, x, y, (*it)[1]});
  }
  return out;
}

// The pins of the fixture: where they stand, and what they draw (mA); the
// drivers draw nothing and are held at the supply.  A through-hole pin
// joins its TOP and BOTTOM wires.
struct irgrid_pin {
  const char* name;
  double x, y;
  bool driver;
  double milliamps;
  bool through = false;
};
const irgrid_pin kIrgridPins[] = {
    {"S1-1", 1000, 1000, true, 0},          {"S2-1", 3000, 3000, true, 0},    {"A1-1", 3000, 1000, false, 1500},
    {"B1-1", 1000, 3000, false, 2500, true}, {"C1-1", 2000, 2000, false, 4000}, {"D1-1", 2000, 1000, false, 0},
    {"E1-1", 2500, 1500, false, 1000},
};
// The barrel of a through-hole pin: the least resistance the program gives
// any join, so small beside the wires that it hardly counts.
constexpr double kIrgridBarrelOhms = 0.001;
// Milliohms a square, as the fixture's layers give them.
const std::map<std::string, double> kIrgridSheetMilliohms{{"TOP", 20}, {"BOTTOM", 35}};

// The resistance of a via of each padstack: its "via_resistance" property
// in the design file, else the default the do file sets.
struct irgrid_vias {
  std::map<std::string, double> milliohms;
  double default_milliohms = -1;
  double of(const std::string& padstack) const {
    const auto at = milliohms.find(padstack);
    return at == milliohms.end() ? default_milliohms : at->second;
  }
};

// The drop at every point of the written wiring (volts below the drivers).
std::map<std::tuple<std::string, double, double>, double> irgrid_nodal_drops(
    const std::vector<irgrid_segment>& segments, const irgrid_vias& vias) {
  std::map<std::tuple<std::string, double, double>, int> index;
  auto node = [&index](const std::string& layer, double x, double y) {
    return index.emplace(std::make_tuple(layer, x, y), static_cast<int>(index.size())).first->second;
  };
  auto ends = [&node](const irgrid_segment& s) {
    if (s.layer == "via") return std::make_pair(node("TOP", s.x1, s.y1), node("BOTTOM", s.x1, s.y1));
    return std::make_pair(node(s.layer, s.x1, s.y1), node(s.layer, s.x2, s.y2));
  };
  for (const irgrid_segment& s : segments) ends(s);
  std::vector<std::pair<int, int>> barrels;
  for (const irgrid_pin& pin : kIrgridPins)
    if (pin.through) barrels.emplace_back(node("TOP", pin.x, pin.y), node("BOTTOM", pin.x, pin.y));
  const int n = static_cast<int>(index.size());
  nodal_network net(n);
  for (const irgrid_segment& s : segments) {
    const auto [p, q] = ends(s);
    const double ohms = s.layer == "via" ? vias.of(s.padstack) / 1000.0
                                         : kIrgridSheetMilliohms.at(s.layer) / 1000.0 *
                                               std::hypot(s.x2 - s.x1, s.y2 - s.y1) / s.width;
    net.conduct(p, q, 1.0 / ohms);
  }
  for (const auto& [p, q] : barrels) net.conduct(p, q, 1.0 / kIrgridBarrelOhms);
  for (const irgrid_pin& pin : kIrgridPins) {
    const auto at = index.find(std::make_tuple(std::string("TOP"), pin.x, pin.y));
    if (at == index.end()) continue;
    if (pin.driver) net.hold(at->second);
    else net.draw(at->second, pin.milliamps / 1000.0);
  }
  const std::vector<double> v = net.drops();
  std::map<std::tuple<std::string, double, double>, double> out;
  for (const auto& [key, i] : index) out[key] = v[i];
  return out;
}

struct irgrid_row {
  double current, maximum, actual;
  std::string status;
};

// The report's pin lines that carry a figure, by pin name.
std::map<std::string, irgrid_row> irgrid_report_rows(const std::string& text) {
  std::map<std::string, irgrid_row> out;
  const std::regex row(R"((\S+)\s+(\S+)\s+([0-9.]+)\s+([0-9.]+|N/A)\s+(?:[0-9.]+|N/A)\s+([0-9.]+)\s+(\S.*))");
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    out[m[2]] = {std::stod(m[3]), m[4] == "N/A" ? -1.0 : std::stod(m[4]), std::stod(m[5]), m[6]};
  }
  return out;
}

struct irdrop_board : testing::Test {
  std::unique_ptr<design_builder> fresh;
  fs::path dir, here;
  void load(const std::string& text) {
    fresh = std::make_unique<design_builder>(0);
    dir = load_design_text(text, "kv_irgrid_", "MIL");
    here = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    if (!here.empty()) fs::current_path(here);
    if (!dir.empty()) fs::remove_all(dir);
    fresh.reset();
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
  }
};

const fs::path kIrgridCase = fs::path(KV_SOURCE_DIR) / "tests/behaviour/cases/irdrop_power_grid";

// The case's do file reports and writes the grid as it was read, then
// routes it (the passes size the net's wires to its IR-drop maximum) and
// reports and writes it again: both reports must agree with the solve of
// the wires written beside them, and the sized one must meet the maximum.
TEST_F(irdrop_board, ReportedDropsAgreeWithANodalSolveOfTheWrittenWires) {
  const std::string design = irgrid_text_of(kIrgridCase / "grid.dsn");
  load(design);
  irgrid_vias vias;
  const std::regex property(R"(\(padstack\s+(\S+)\s.*\(property\s+\(via_resistance\s+([0-9.]+)\)\)\))");
  for (auto it = std::sregex_iterator(design.begin(), design.end(), property); it != std::sregex_iterator(); ++it)
    vias.milliohms[(*it)[1]] = std::stod((*it)[2]);
  ASSERT_FALSE(vias.milliohms.empty()) << "a via padstack of the grid gives its own resistance";
  // Line by line as the user's run reads it; it sets the resistance of the
  // other vias.
  std::string log;
  std::istringstream lines(irgrid_text_of(kIrgridCase / "ir.do"));
  for (std::string line; std::getline(lines, line);) {
    if (line == "quit") break;
    std::smatch m;
    if (std::regex_match(line, m, std::regex(R"(set default_via_resistance ([0-9.]+))"))) vias.default_milliohms = std::stod(m[1]);
    log += run_command_line(line.c_str());
  }
  ASSERT_GT(vias.default_milliohms, 0) << "the do file sets the via resistance";
  const struct {
    const char *report, *wires;
    bool sized;
  } cases[] = {{"ir.rpt", "grid.w", false}, {"sized.rpt", "sized.w", true}};
  std::map<bool, std::set<double>> top_widths;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    const std::vector<irgrid_segment> segments = irgrid_written_segments(irgrid_text_of(dir / c.wires));
    ASSERT_FALSE(segments.empty()) << log;
    // Both kinds of via carry the grid's current to its BOTTOM strap.
    for (const auto& [padstack, milliohms] : vias.milliohms)
      ASSERT_TRUE(std::any_of(segments.begin(), segments.end(),
                              [&padstack](const irgrid_segment& s) { return s.padstack == padstack; }))
          << padstack;
    ASSERT_TRUE(std::any_of(segments.begin(), segments.end(), [&vias](const irgrid_segment& s) {
      return s.layer == "via" && !vias.milliohms.count(s.padstack);
    }));
    // The strap also ends on the through-hole pin.
    for (const irgrid_pin& pin : kIrgridPins)
      if (pin.through)
        ASSERT_TRUE(std::any_of(segments.begin(), segments.end(), [&pin](const irgrid_segment& s) {
          return s.layer == "BOTTOM" && ((s.x1 == pin.x && s.y1 == pin.y) || (s.x2 == pin.x && s.y2 == pin.y));
        })) << pin.name;
    for (const irgrid_segment& s : segments)
      if (s.layer == "TOP") top_widths[c.sized].insert(s.width);
    const auto drops = irgrid_nodal_drops(segments, vias);
    const std::string report = irgrid_text_of(dir / c.report);
    const std::map<std::string, irgrid_row> rows = irgrid_report_rows(report);
    int failing = 0;
    for (const irgrid_pin& pin : kIrgridPins) {
      SCOPED_TRACE(pin.name);
      if (pin.driver) {
        EXPECT_EQ(rows.count(pin.name), 0u) << "a driver has no figures\n" << report;
        continue;
      }
      ASSERT_EQ(rows.count(pin.name), 1u) << report << log;
      const irgrid_row& row = rows.at(pin.name);
      const double volts = drops.at(std::make_tuple(std::string("TOP"), pin.x, pin.y));
      // The report prints millivolts: drops of a volt or more keep that
      // rounding well inside the tolerance.
      ASSERT_GT(volts, 1.0);
      EXPECT_NEAR(row.actual, volts, volts * 0.001) << report;
      EXPECT_NEAR(row.current, pin.milliamps, 1e-9);
      EXPECT_EQ(row.status, row.actual > row.maximum ? "*ERROR*" : "OK") << report;
      failing += row.actual > row.maximum;
    }
    if (c.sized) EXPECT_EQ(failing, 0) << report;
    else EXPECT_GT(failing, 0) << "the grid as read breaks its maximum, so the route has to size it\n" << report;
  }
  // One factor for the net gives every wire of a layer one width, wider
  // than the narrowest of the grid as read.
  ASSERT_EQ(top_widths[true].size(), 1u);
  EXPECT_GT(*top_widths[true].begin(), *top_widths[false].begin());
}

}  // namespace
