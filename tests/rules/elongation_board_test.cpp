// The elongate command on a small routed board whose nets carry minimum
// and matched lengths: the lengths are measured from the wires file the
// command's result is written to, the conflicts from a check before and
// after, and a board without length rules must come out untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "checks/crosstalk.h"
#include "database/net.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/elongation.h"
#include "database/session/switches.h"
#include "database/units.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// Straight wires between pads 400 mil apart in y (10 units a mil), the
// network (with the case's length rules) and components the case adds.
std::string board(const std::string& network, const std::string& extra_components = "",
                  const std::string& extra_images = "", const std::string& extra_wiring = "") {
  return R"((pcb case.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 3000 2000))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component PAD
      (place A1 300 300 front 0) (place B1 1300 300 front 0)
      (place A2 300 700 front 0) (place B2 1100 700 front 0)
      (place A3 300 1100 front 0) (place B3 1300 1100 front 0)
      (place A4 300 1500 front 0) (place B4 1500 1500 front 0)
      (place A5 2000 300 front 0) (place B5 2600 300 front 0)
    )
)" + extra_components + R"(
  )
  (library
    (image PAD (pin smd 1 0 0))
)" + extra_images + R"(
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
)" + network + R"(
  )
  (wiring
    (wire (path TOP 10 300 300 1300 300) (net LONG))
    (wire (path TOP 10 300 700 1100 700) (net M1))
    (wire (path TOP 10 300 1100 1300 1100) (net M2))
    (wire (path TOP 10 300 1500 1500 1500) (net M3))
    (wire (path TOP 10 2000 300 2200 300 2200 600 2400 600 2400 300 2600 300) (net SHORTEN))
)" + extra_wiring + R"(
  )
))";
}

const char* const kLengthNetwork = R"(
    (net LONG (pins A1-1 B1-1) (circuit (length 3000 1400)))
    (net SHORTEN (pins A5-1 B5-1) (circuit (length 900 700)))
    (net M1 (pins A2-1 B2-1))
    (net M2 (pins A3-1 B3-1))
    (net M3 (pins A4-1 B4-1))
    (class MATCHED M1 M2 M3 (rule (match_net_length on (tolerance 20))))
)";

const char* const kPlainNetwork = R"(
    (net LONG (pins A1-1 B1-1))
    (net SHORTEN (pins A5-1 B5-1))
    (net M1 (pins A2-1 B2-1))
    (net M2 (pins A3-1 B3-1))
    (net M3 (pins A4-1 B4-1))
)";

struct wire_path {
  std::string net;
  std::vector<std::pair<double, double>> points;
};

// Every path of the wires file with its net, in mil.
std::vector<wire_path> read_wires(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  std::smatch resolution;
  double per_mil = 1;
  if (std::regex_search(s, resolution, std::regex(R"(\(resolution\s+mil\s+([0-9.]+)\))")))
    per_mil = std::stod(resolution[1]);
  std::vector<wire_path> out;
  const std::regex wire(R"(\(wire\s+\(path\s+\S+\s+[-0-9.]+\s+([-0-9.\s]+)\)[^(]*\(net\s+\"?([^\s\)\"]+))");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), wire); it != std::sregex_iterator(); ++it) {
    wire_path w;
    w.net = (*it)[2];
    std::istringstream coords((*it)[1]);
    double x = 0, y = 0;
    while (coords >> x >> y) w.points.emplace_back(x / per_mil, y / per_mil);
    out.push_back(w);
  }
  return out;
}

std::map<std::string, double> net_lengths(const std::vector<wire_path>& wires) {
  std::map<std::string, double> out;
  for (const wire_path& w : wires)
    for (size_t i = 1; i < w.points.size(); ++i)
      out[w.net] += std::hypot(w.points[i].first - w.points[i - 1].first, w.points[i].second - w.points[i - 1].second);
  return out;
}

struct elongation_board : testing::Test {
  std::unique_ptr<design_builder> fresh;
  fs::path dir, here;
  void load(const std::string& text) {
    fresh = std::make_unique<design_builder>(0);
    dir = load_design_text(text, "kv_elong_", "MIL");
    here = fs::current_path();
    fs::current_path(dir);
  }
  // Runs the command and writes the wires; the conflicts the check counts
  // afterwards through out.
  std::vector<wire_path> run_and_write(const char* command, int* conflicts, std::string* log) {
    int result = 0;
    *log = run_command_line(command, &result);
    EXPECT_EQ(result, 0) << *log;
    run_command_line("check");
    *conflicts = conflict_cross_total + conflict_clear_total;
    run_command_line("write wire out.w");
    return read_wires(dir / "out.w");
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

TEST_F(elongation_board, MinimumAndMatchedLengthsAreMetWithoutConflicts) {
  load(board(kLengthNetwork));
  run_command_line("check");
  const int before = conflict_cross_total + conflict_clear_total;
  int after = 0;
  std::string log;
  const std::vector<wire_path> wires = run_and_write("elongate", &after, &log);
  EXPECT_LE(after, before) << log;
  const std::map<std::string, double> len = net_lengths(wires);
  ASSERT_EQ(len.size(), 5u) << log;
  for (const auto& [net, mil] : len) log += net + " " + std::to_string(mil) + "\n";
  EXPECT_GE(len.at("LONG"), 1400) << log;
  // The wire took a one-sided trombone: out two gaps, along, back one,
  // along the other way, back to the base line one gap on.
  bool trombone = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (std::string(n->name) == "LONG")
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
        for (const shape_typ* s = w->shape; s; s = s->next) {
          int count = 0;
          if (is_trombone(s, &count) && count == 7) trombone = true;
        }
  EXPECT_TRUE(trombone) << log;
  EXPECT_LE(len.at("LONG"), 3000) << log;
  double lo = 1e9, hi = 0;
  for (const char* n : {"M1", "M2", "M3"}) lo = std::min(lo, len.at(n)), hi = std::max(hi, len.at(n));
  EXPECT_LE(hi - lo, 20.0) << "M1 " << len.at("M1") << " M2 " << len.at("M2") << " M3 " << len.at("M3") << "\n" << log;
  // Every wire is still one orthogonal or 45-degree run from pad to pad.
  const std::map<std::string, std::pair<double, double>> ends{
      {"LONG", {300, 1300}}, {"M1", {300, 1100}}, {"M2", {300, 1300}}, {"M3", {300, 1500}}, {"SHORTEN", {2000, 2600}}};
  for (const wire_path& w : wires) {
    SCOPED_TRACE(w.net);
    ASSERT_GE(w.points.size(), 2u);
    const double x0 = std::min(w.points.front().first, w.points.back().first);
    const double x1 = std::max(w.points.front().first, w.points.back().first);
    EXPECT_EQ(x0, ends.at(w.net).first);
    EXPECT_EQ(x1, ends.at(w.net).second);
    for (size_t i = 1; i < w.points.size(); ++i) {
      const double dx = std::abs(w.points[i].first - w.points[i - 1].first);
      const double dy = std::abs(w.points[i].second - w.points[i - 1].second);
      EXPECT_TRUE(dx == 0 || dy == 0 || dx == dy) << i;
    }
  }
}

// The net's allowed pattern decides the shape the wire takes; each kind
// brings the wire to its minimum on the same free space (a sawtooth adds
// the least per run, so it is asked for less, and with an amplitude given:
// its default minimum is not a given one and would not keep the teeth from
// shrinking to nothing).
TEST_F(elongation_board, EachAllowedPatternKindLengthensTheWire) {
  const struct {
    const char* kind;
    const char* more;
    int minimum;
    bool (*recognise)(const shape_typ*, int*);
  } cases[] = {{"trombone", "", 1400, is_trombone},
               {"accordion", "", 1400, is_accordion_turn},
               {"sawtooth", "(sawtooth_amplitude 100 30)", 1200, is_sawtooth_corner}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string network = std::string("(net LONG (pins A1-1 B1-1) (rule (patterns_allowed ") + c.kind + ") " +
                                c.more + ") (circuit (length 3000 " + std::to_string(c.minimum) + ")))" + kPlainNetwork;
    std::string text = board(network);
    // The plain LONG of the rest of the network is left out.
    const std::string plain = "(net LONG (pins A1-1 B1-1))";
    text.erase(text.find(plain), plain.size());
    load(text);
    run_command_line("check");
    const int before = conflict_cross_total + conflict_clear_total;
    int after = 0;
    std::string log;
    const std::map<std::string, double> len = net_lengths(run_and_write("elongate", &after, &log));
    EXPECT_EQ(after, before) << log;
    EXPECT_GE(len.at("LONG"), c.minimum) << log;
    EXPECT_LE(len.at("LONG"), 3000) << log;
    bool found = false;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      if (std::string(n->name) == "LONG")
        for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
          for (const shape_typ* s = w->shape; s; s = s->next) {
            int count = 0;
            found |= c.recognise(s, &count);
          }
    EXPECT_TRUE(found) << log;
    TearDown();
    here.clear(), dir.clear();
  }
}

// A wire whose detour has mitred corners grows by pulling the mitred turn
// out; no new pattern is needed.
TEST_F(elongation_board, AMitredTurnIsPulledOutToTheMinimum) {
  load(board(std::string(kPlainNetwork) + "(net MITRE (pins A6-1 B6-1) (circuit (length 3000 1400)))",
             "(component PAD (place A6 2000 1500 front 0) (place B6 2600 1500 front 0))", "",
             "(wire (path TOP 10 2000 1500 2200 1500 2200 1760 2240 1800 2360 1800 2400 1760 2400 1500 2600 1500)"
             " (net MITRE))"));
  run_command_line("check");
  const int before = conflict_cross_total + conflict_clear_total;
  int after = 0;
  std::string log;
  const std::vector<wire_path> wires = run_and_write("elongate", &after, &log);
  EXPECT_EQ(after, before) << log;
  const std::map<std::string, double> len = net_lengths(wires);
  EXPECT_GE(len.at("MITRE"), 1400) << log;
  EXPECT_LE(len.at("MITRE"), 1500) << log;
  for (const wire_path& w : wires)
    if (w.net == "MITRE") EXPECT_EQ(w.points.size(), 8u) << log;
}

// A square turn whose crossing is one pattern pitch long is taken for a
// pattern (30 mil here: three wire widths); one of a pitch and a half is not.
// A mitred turn one pitch across is a pattern too, all five of its segments.
TEST_F(elongation_board, OnlyTurnsOnePitchAcrossAreMarkedAsPatterns) {
  load(board(std::string(kPlainNetwork) +
                 "(net P1 (pins A6-1 B6-1)) (net P2 (pins A7-1 B7-1)) (net P3 (pins A8-1 B8-1))",
             "(component PAD (place A6 2000 1100 front 0) (place B6 2600 1100 front 0)"
             " (place A7 2000 1500 front 0) (place B7 2600 1500 front 0)"
             " (place A8 2000 700 front 0) (place B8 2600 700 front 0))",
             "",
             "(wire (path TOP 10 2000 1100 2200 1100 2200 1200 2230 1200 2230 1100 2600 1100) (net P1))"
             "(wire (path TOP 10 2000 1500 2200 1500 2200 1600 2245 1600 2245 1500 2600 1500) (net P2))"
             "(wire (path TOP 10 2000 700 2200 700 2200 760 2210 770 2220 770 2230 760 2230 700 2600 700)"
             " (net P3))"));
  mark_all_pattern_segments();
  const struct {
    const char* net;
    std::vector<bool> marks;
  } cases[] = {{"P1", {false, true, true, true, false}},
               {"P2", {false, false, false, false, false}},
               {"P3", {false, true, true, true, true, true, false}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.net);
    std::vector<bool> marks;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      if (std::string(n->name) == c.net)
        for (const shape_typ* s = n->first_wire ? n->first_wire->shape : nullptr; s; s = s->next)
          marks.push_back(s->lengthen());
    EXPECT_EQ(marks, c.marks);
  }
}

TEST_F(elongation_board, ABlockedWireStaysShortAndAddsNoConflict) {
  // Keepouts close above and below LONG leave no room for any pattern.
  load(board(kLengthNetwork, "(component WALL (place W1 800 300 front 0))",
             "(image WALL (keepout (rect TOP -480 18 480 60)) (keepout (rect TOP -480 -60 480 -18)))"));
  run_command_line("check");
  const int before = conflict_cross_total + conflict_clear_total;
  int after = 0;
  std::string log;
  const std::vector<wire_path> wires = run_and_write("elongate", &after, &log);
  EXPECT_EQ(after, before) << log;
  const std::map<std::string, double> len = net_lengths(wires);
  EXPECT_LT(len.at("LONG"), 1400) << log;
}

TEST_F(elongation_board, UndoTakesTheWholeElongationBack) {
  load(board(kLengthNetwork));
  run_command_line("write wire before.w");
  std::string log = run_command_line("elongate");
  run_command_line("write wire grown.w");
  log += run_command_line("undo");
  run_command_line("write wire undone.w");
  auto text = [&](const char* name) {
    std::ifstream in(dir / name);
    std::stringstream t;
    t << in.rdbuf();
    return t.str();
  };
  EXPECT_NE(text("grown.w"), text("before.w")) << log;
  EXPECT_EQ(text("undone.w"), text("before.w")) << log;
}

net_typ* net_named(const char* name) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (std::string(n->name) == name) return n;
  return nullptr;
}

std::string file_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream t;
  t << in.rdbuf();
  return t.str();
}

// Net T runs through three pads: a short wire A6-B6 and a longer B6-C6 with
// room beside it, under one length rule on the whole net.  The short wire
// breaks the rule; only its related wire may change to mend it, and a rule
// that cannot be met leaves that wire exactly as it was.
TEST_F(elongation_board, ARelatedWireIsLengthenedForTheSharedRuleOrLeftAlone) {
  const struct {
    const char* window;
    bool held;
  } cases[] = {{"3000 1400", true}, {"10000 9000", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    load(board(std::string(kPlainNetwork) + "(net T (pins A6-1 B6-1 C6-1) (circuit (length " + c.window + ")))",
               "(component PAD (place A6 2000 1100 front 0) (place B6 2200 1100 front 0)"
               " (place C6 2900 1100 front 0))",
               "", "(wire (path TOP 10 2000 1100 2200 1100) (net T)) (wire (path TOP 10 2200 1100 2900 1100) (net T))"));
    run_command_line("write wire before.w");
    elongation_hook_table().setup_length_rules();
    wire_typ* short_wire = nullptr;
    for (wire_typ* w = net_named("T")->first_wire; w; w = w->next_in_net)
      if (w->shape && std::max(w->shape->xpt, w->shape->xsize) <= 22000) short_wire = w;
    ASSERT_NE(short_wire, nullptr);
    short_wire->list_link = nullptr;
    EXPECT_EQ(fix_length_in_related_wires(short_wire, short_wire), c.held);
    int conflicts = 0;
    std::string log;
    const std::vector<wire_path> wires = run_and_write("check", &conflicts, &log);
    EXPECT_EQ(conflicts, 0) << log;
    const double total = net_lengths(wires).at("T");
    if (c.held) {
      EXPECT_GE(total, 1400) << log;
      EXPECT_LE(total, 3000) << log;
      for (const wire_path& w : wires)
        if (w.net == "T" && w.points.size() == 2) EXPECT_EQ(w.points.back().first - w.points.front().first, 200) << log;
    } else {
      EXPECT_EQ(file_text(dir / "out.w"), file_text(dir / "before.w")) << log;
    }
    TearDown();
    here.clear(), dir.clear();
  }
}

// An accordion turn one pitch across with legs 100 mil long, under the
// pattern properties of each case; the report lists each finding's
// segments.
TEST_F(elongation_board, TheElongationReportListsPatternsThatBreakTheirProperties) {
  const struct {
    const char* rule;
    int total;
    std::vector<std::string> segments;
  } cases[] = {
      {"", 0, {}},
      {"(rule (accordion_amplitude 60 10))", 1, {"2200.0000,  1900.0000   To   2200.0000,  1800.0000"}},
      {"(rule (accordion_amplitude 300 150))", 1, {"2200.0000,  1900.0000   To   2200.0000,  1800.0000"}},
      {"(rule (patterns_allowed trombone))",
       1,
       {"2200.0000,  1900.0000   To   2200.0000,  1800.0000", "2200.0000,  1800.0000   To   2230.0000,  1800.0000",
        "2230.0000,  1800.0000   To   2230.0000,  1900.0000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    load(board(std::string(kPlainNetwork) + "(net ACC (pins A6-1 B6-1) " + c.rule + ")",
               "(component PAD (place A6 2000 1900 front 0) (place B6 2600 1900 front 0))", "",
               "(wire (path TOP 10 2000 1900 2200 1900 2200 1800 2230 1800 2230 1900 2600 1900) (net ACC))"));
    const std::string log = run_command_line("report elongation_violations ev.rpt");
    const std::string text = file_text(dir / "ev.rpt");
    EXPECT_NE(text.find("Total Elongation Violations: " + std::to_string(c.total) + "\n"), std::string::npos)
        << text << log;
    std::vector<std::string> segments;
    const std::regex line(R"(From\s+(.*)\n)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
      segments.push_back((*it)[1]);
    EXPECT_EQ(segments, c.segments) << text;
    TearDown();
    here.clear(), dir.clear();
  }
}

TEST_F(elongation_board, ADesignWithoutLengthRulesIsLeftAsItWas) {
  load(board(kPlainNetwork));
  run_command_line("write wire before.w");
  int after = 0;
  std::string log;
  run_and_write("elongate", &after, &log);
  std::ifstream a(dir / "before.w"), b(dir / "out.w");
  std::stringstream sa, sb;
  sa << a.rdbuf();
  sb << b.rdbuf();
  EXPECT_EQ(sa.str(), sb.str()) << log;
}

// A U-turn one pitch across whose crossing cannot move out (a keepout
// right above it) and whose feet are too short for a pattern: only a new
// pattern on one of its legs can bring the wire to its minimum.  Patterns
// stack on earlier ones unless the user switches stacking off.
TEST_F(elongation_board, PatternsStackOnEarlierPatternsUnlessSwitchedOff) {
  const bool saved = pattern_stacking;
  const struct {
    const char* name;
    const char* command;
    bool grows;
  } cases[] = {{"by default", nullptr, true}, {"switched off", "set pattern_stacking off", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_pattern_stacking(saved);
    load(board(std::string(kPlainNetwork) + "(net U (pins A6-1 B6-1) (circuit (length 3000 1000)))",
               "(component PAD (place A6 2000 1500 front 0) (place B6 2060 1500 front 0))"
               "(component LID (place L1 2030 1937 front 0))",
               "(image LID (keepout (rect TOP -80 -22 80 23)))",
               "(wire (path TOP 10 2000 1500 2015 1500 2015 1900 2045 1900 2045 1500 2060 1500) (net U))"));
    if (c.command) run_command_line(c.command);
    run_command_line("check");
    const int before = conflict_cross_total + conflict_clear_total;
    int after = 0;
    std::string log;
    const std::map<std::string, double> len = net_lengths(run_and_write("elongate", &after, &log));
    EXPECT_EQ(after, before) << log;
    if (c.grows) EXPECT_GE(len.at("U"), 1000) << log;
    else EXPECT_EQ(len.at("U"), 860) << log;
    TearDown();
    here.clear(), dir.clear();
  }
  set_pattern_stacking(saved);
}

// A net that keeps 40 mil from other copper is patterned at its own pitch
// (10 mil wide: legs 50 mil apart, centre to centre), and its pattern
// starts a pitch clear of each pad's edge (the pads reach 25 mil from
// their centres), not a pitch from the pad's centre.
TEST_F(elongation_board, APatternKeepsItsNetsPitchFromItsPadsAndBetweenItsLegs) {
  std::string network = std::string("(net LONG (pins A1-1 B1-1) (rule (clearance 40)) (circuit (length 3000 1400)))") +
                        kPlainNetwork;
  const std::string plain = "(net LONG (pins A1-1 B1-1))";
  network.erase(network.find(plain), plain.size());
  load(board(network));
  run_command_line("check");
  const int before = conflict_cross_total + conflict_clear_total;
  int after = 0;
  std::string log;
  const std::vector<wire_path> wires = run_and_write("elongate", &after, &log);
  EXPECT_LE(after, before) << log;
  EXPECT_GE(net_lengths(wires).at("LONG"), 1400) << log;
  const double pitch = 50, pad_reach = 25;
  for (const wire_path& w : wires) {
    if (w.net != "LONG") continue;
    ASSERT_GT(w.points.size(), 2u) << log;
    std::vector<double> legs;
    for (size_t i = 1; i + 1 < w.points.size(); ++i) {
      const double x = w.points[i].first;
      EXPECT_GE(x, 300 + pad_reach + pitch) << i << "\n" << log;
      EXPECT_LE(x, 1300 - pad_reach - pitch) << i << "\n" << log;
      if (w.points[i].first == w.points[i + 1].first) legs.push_back(x);
    }
    std::sort(legs.begin(), legs.end());
    ASSERT_GE(legs.size(), 2u) << log;
    for (size_t i = 1; i < legs.size(); ++i)
      if (legs[i] != legs[i - 1]) EXPECT_GE(legs[i] - legs[i - 1], pitch) << log;
  }
}

// A run longer than a hundred pattern pitches (30 mil here) is cut into
// runs that long before a pattern goes in: the accordion that brings
// an 8000 mil wire to 20000 mil folds within one 3000 mil run, where
// it would otherwise spread low across the whole run.
TEST_F(elongation_board, ARunOfMoreThanAHundredPitchesIsPatternedInRunsOfThatLength) {
  load(R"((pcb long.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 9000 2000))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement (component PAD (place A1 500 1000 front 0) (place B1 8500 1000 front 0)))
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network (net SIG (pins A1-1 B1-1) (rule (patterns_allowed accordion)) (circuit (length 30000 20000))))
  (wiring (wire (path TOP 10 500 1000 8500 1000) (net SIG)))
))");
  int after = 0;
  std::string log;
  const std::vector<wire_path> wires = run_and_write("elongate", &after, &log);
  EXPECT_EQ(after, 0) << log;
  ASSERT_EQ(wires.size(), 1u) << log;
  EXPECT_GE(net_lengths(wires).at("SIG"), 20000) << log;
  double lo = 1e9, hi = -1e9;
  for (const auto& [x, y] : wires[0].points)
    if (y != 1000) lo = std::min(lo, x), hi = std::max(hi, x);
  EXPECT_LE(hi - lo, 100 * 30) << log;
}

// The search looks on the first side (above an E segment) and stops there
// when a box meets the need; only a need no box meets sends it to the
// other side (a million units: more than the board holds).  Each box
// stands on the segment's centre line.
TEST_F(elongation_board, TheSpaceSearchStopsOnTheFirstSideThatMeetsTheNeed) {
  load(board(kLengthNetwork));
  wire_typ* wire = nullptr;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (std::string(n->name) == "LONG") wire = n->first_wire;
  ASSERT_TRUE(wire && wire->shape);
  shape_typ* segment = wire->shape;
  ASSERT_EQ(segment->dir(), DIR_E);
  refresh_wire_rule(wire);
  compute_pattern_parameters(wire->layer, wire);
  const int32_t pitch = elongation_parameters().pattern_pitch;
  pattern_space_ends ends;
  ends.from = wire->termFrom(), ends.to = wire->termTo();
  const struct {
    const char* name;
    int32_t need;
    bool second_side;
  } cases[] = {{"met above", 2 * pitch, false}, {"met nowhere", 1000000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool has1 = false, has2 = false;
    elong_box b1, b2;
    find_pattern_space(1, segment, ends, c.need, &has1, &b1, &has2, &b2);
    ASSERT_TRUE(has1);
    EXPECT_EQ(b1.ylo, segment->ypt);
    EXPECT_GT(b1.yhi, segment->ypt);
    EXPECT_EQ(has2, c.second_side);
    if (has2) {
      EXPECT_EQ(b2.yhi, segment->ypt);
      EXPECT_LT(b2.ylo, segment->ypt);
    }
  }
}

}  // namespace

// The wires of a pair, P outside and N inside, each with a square U-turn
// bent up beside the other's at a 50 mil gap; both start 1280 mil long.
// Their crossings move out together: both reach the length asked for and
// the pair keeps its gap at the turn, whichever way the partner runs and
// on a wire grid the two wires do not sit on alike.  A pair whose wires
// want opposite changes is left alone.
TEST_F(elongation_board, BothWiresOfAPairGrowTogetherAndStayCoupled) {
  const std::string p_wiring =
      "(wire (path TOP 10 1800 1000 2060 1000 2060 1240 2340 1240 2340 1000 2600 1000) (net P))";
  const std::string n_forward = "(wire (path TOP 10 1800 940 2120 940 2120 1180 2280 1180 2280 940 2600 940) (net N))";
  const std::string n_reversed = "(wire (path TOP 10 2600 940 2280 940 2280 1180 2120 1180 2120 940 1800 940) (net N))";
  const char* const pair_pads =
      "(component PAD (place A6 1800 1000 front 0) (place B6 2600 1000 front 0)"
      " (place A7 1800 940 front 0) (place B7 2600 940 front 0) (place A8 1800 1500 front 0)"
      " (place B8 2600 1500 front 0))";
  const struct {
    const char* name;
    std::string rules;
    double minimum;  // 0: the pair must stay as it was
    bool matched;    // both wires within 20 mil of Q (1500 mil) afterwards
    bool reversed;   // N's wire runs the other way from P's
    bool on_grid;    // a 7 mil wire grid, on which the two wires do not sit alike
  } cases[] = {
      {"minimum on both", "(class PN P N (circuit (length 3000 1500)))", 1500, false, false, false},
      {"minimum on both, the partner running the other way", "(class PN P N (circuit (length 3000 1500)))", 1500,
       false, true, false},
      {"minimum on both, on a wire grid", "(class PN P N (circuit (length 3000 1500)))", 1500, false, false, true},
      {"matched with a longer net", "(class PNQ P N Q (rule (match_net_length on (tolerance 20))))", 1, true, false,
       false},
      {"opposite wants", "(class PL P (circuit (length 3000 1500))) (class NL N (circuit (length 1200 0)))", 0,
       false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = board(std::string(kPlainNetwork) + "(net P (pins A6-1 B6-1)) (net N (pins A7-1 B7-1))" +
                                 "(net Q (pins A8-1 B8-1))" + c.rules,
                             pair_pads, "",
                             p_wiring + (c.reversed ? n_reversed : n_forward) +
                                 "(wire (path TOP 10 1800 1500 2200 1500 2200 1850 2300 1850 2300 1500 2600 1500) (net Q))");
    if (c.on_grid) text.replace(text.find("    (rule (width 10)"), 0, "    (grid wire 7)\n");
    load(text);
    run_command_line("define (pair (wires (fromto A6-1 B6-1) (fromto A7-1 B7-1) (gap 50)))");
    run_command_line("check");
    const int before = conflict_cross_total + conflict_clear_total;
    int after = 0;
    std::string log;
    const std::vector<wire_path> wires = run_and_write("elongate", &after, &log);
    EXPECT_LE(after, before) << log;
    const std::map<std::string, double> len = net_lengths(wires);
    double top_p = 0, top_n = 0;
    for (const wire_path& w : wires)
      for (const auto& [x, y] : w.points) {
        if (w.net == "P") top_p = std::max(top_p, y);
        if (w.net == "N") top_n = std::max(top_n, y);
      }
    if (c.minimum > 0) {
      EXPECT_GE(len.at("P"), c.minimum) << log;
      EXPECT_GE(len.at("N"), c.minimum) << log;
      EXPECT_LE(std::abs(len.at("P") - len.at("N")), 20.0) << log;
      if (c.matched) {
        for (const char* n : {"P", "N"}) EXPECT_LE(std::abs(len.at(n) - len.at("Q")), 20.0) << n << "\n" << log;
      }
    } else {
      EXPECT_EQ(len.at("P"), 1280) << log;
      EXPECT_EQ(len.at("N"), 1280) << log;
    }
    EXPECT_EQ(top_p - top_n, 60) << log;
    TearDown();
    here.clear(), dir.clear();
  }
}

// The square-turn adjustment on its own, on SHORTEN (two legs up and a
// crossing between them): a crossing pulled in onto other copper settles a
// pitch short of it, and a turn whose legs are already at the shortest an
// accordion leg may be is taken out altogether when only that meets the
// window.
TEST_F(elongation_board, SquareTurnsArePulledInAsFarAsTheCopperAndTheMinimumLegAllow) {
  const char* const shorten = "(wire (path TOP 10 2000 300 2200 300 2200 600 2400 600 2400 300 2600 300) (net SHORTEN))";
  const struct {
    const char* name;
    const char* rule;
    const char* wiring;
    const char* wall;  // a keepout inside the turn, or none
    double lo, hi;     // where the wire's length must end
  } cases[] = {
      {"onto a keepout", "(length 900 700)", shorten, "(keepout (rect TOP -50 -10 50 10))", 700, 900},
      {"legs at the minimum", "(length 606 600)",
       "(wire (path TOP 10 2000 300 2200 300 2200 330 2400 330 2400 300 2600 300) (net SHORTEN))", nullptr, 600, 606},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string network = std::string(kPlainNetwork);
    const std::string plain = "(net SHORTEN (pins A5-1 B5-1))";
    network.replace(network.find(plain), plain.size(),
                    std::string("(net SHORTEN (pins A5-1 B5-1) (circuit ") + c.rule + "))");
    std::string text = board(network, c.wall ? "(component WALL (place W1 2300 350 front 0))" : "",
                             c.wall ? std::string("(image WALL ") + c.wall + ")" : "");
    text.replace(text.find(shorten), std::strlen(shorten), c.wiring);
    load(text);
    run_command_line("check");
    const int before = conflict_cross_total + conflict_clear_total;
    wire_typ* wire = net_named("SHORTEN")->first_wire;
    ASSERT_NE(wire, nullptr);
    refresh_wire_rule(wire);
    compute_pattern_parameters(wire->layer, wire);
    EXPECT_TRUE(fine_adjust_length(wire, false, false));
    run_command_line("check");
    EXPECT_EQ(conflict_cross_total + conflict_clear_total, before);
    run_command_line("write wire out.w");
    const std::vector<wire_path> wires = read_wires(dir / "out.w");
    const double got = net_lengths(wires).at("SHORTEN");
    std::string path;
    for (const wire_path& w : wires)
      if (w.net == "SHORTEN")
        for (const auto& [x, y] : w.points) path += std::to_string(x) + "," + std::to_string(y) + " ";
    EXPECT_GE(got, c.lo) << path;
    EXPECT_LE(got, c.hi) << path;
    TearDown();
    here.clear(), dir.clear();
  }
}

// A short straight wire between two near pads takes a square detour out
// past both pads: above an E/W wire where the pads may be left by their
// tops, below where their exit rule allows only the bottom; pads more than
// ten pitches apart, or nearer than the layer's clearance (scaled by the
// global clearance factor), are left joined straight.  The net's own
// clearance does not count: the detour leaves the pads by the layer's.
TEST_F(elongation_board, AShortStraightWireBetweenNearPadsTakesASquareDetour) {
  const struct {
    const char* name;
    const char* exits;       // the pads' exit_direction property, or none
    int far_x;               // where the second pad stands (150 mil of gap)
    const char* layer_rule;  // TOP's own rule, or none
    const char* net_rule;    // N7's own rule, or none
    double factor;           // the global clearance factor while it runs
    int side;                // 1 the detour runs above, -1 below, 0 none is made
  } cases[] = {
      {"free pads", nullptr, 2200, nullptr, nullptr, 0, 1},
      {"pads left by the bottom", "bottom", 2200, nullptr, nullptr, 0, -1},
      {"pads too far apart", nullptr, 2600, nullptr, nullptr, 0, 0},
      // The wider spacing sets the detour too near the board's top edge: it
      // runs below.
      {"pads nearer than the net's clearance", nullptr, 2200, nullptr, "(rule (clearance 160))", 0, -1},
      {"pads nearer than the layer's clearance", nullptr, 2200, "(rule (clearance 200))", nullptr, 0, 0},
      {"the layer's clearance scaled below the gap", nullptr, 2200, "(rule (clearance 200))", nullptr, 0.5, -1},
      {"the layer's clearance scaled past the gap", nullptr, 2200, nullptr, nullptr, 30, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string far = std::to_string(c.far_x);
    const std::string image = std::string("(image NEAR (pin smd 1 0 0") +
                              (c.exits ? std::string(" (property (exit_direction ") + c.exits + "))" : "") + "))";
    std::string text = board(std::string(kPlainNetwork) + "(net N7 (pins A7-1 B7-1) (circuit (length 3000 900)) " +
                                 (c.net_rule ? c.net_rule : "") + ")",
                             "(component NEAR (place A7 2000 1700 front 0) (place B7 " + far + " 1700 front 0))", image,
                             "(wire (path TOP 10 2000 1700 " + far + " 1700) (net N7))");
    if (c.layer_rule) {
      const std::string top = "(layer TOP (type signal) (direction horizontal))";
      text.replace(text.find(top), top.size(),
                   std::string("(layer TOP (type signal) (direction horizontal) ") + c.layer_rule + ")");
    }
    load(text);
    run_command_line("check");
    const int before = conflict_cross_total + conflict_clear_total;
    wire_typ* wire = net_named("N7")->first_wire;
    ASSERT_NE(wire, nullptr);
    set_clearance_scale(c.factor);
    refresh_wire_rule(wire);
    compute_pattern_parameters(wire->layer, wire);
    const bool made = adjust_single_shape_wire(wire);
    set_clearance_scale(0.0);
    EXPECT_EQ(made, c.side != 0);
    run_command_line("check");
    EXPECT_EQ(conflict_cross_total + conflict_clear_total, before);
    run_command_line("write wire out.w");
    std::string path;
    double lowest = 1e9, highest = -1e9;
    size_t points = 0;
    for (const wire_path& w : read_wires(dir / "out.w"))
      if (w.net == "N7")
        for (const auto& [x, y] : w.points) {
          path += std::to_string(x) + "," + std::to_string(y) + " ";
          lowest = std::min(lowest, y), highest = std::max(highest, y);
          ++points;
        }
    if (c.side == 0) {
      EXPECT_EQ(points, 2u) << path;
    } else {
      EXPECT_EQ(points, 4u) << path;
      // Out past the pads' copper (25 mil from their centres), on one side.
      EXPECT_GT(c.side > 0 ? highest - 1700 : 1700 - lowest, 25) << path;
      EXPECT_EQ(c.side > 0 ? lowest : highest, 1700) << path;
    }
    TearDown();
    here.clear(), dir.clear();
  }
}

namespace {

// SHORTEN's wiring as loaded: its second segment runs north.
shape_typ* shorten_rise() {
  wire_typ* wire = net_named("SHORTEN")->first_wire;
  return wire && wire->shape ? wire->shape->next : nullptr;
}

}  // namespace

// A segment whose direction code disagrees with its points would be taken
// for another turn than it is: the fine adjustment recodes the wire before
// it looks for turns, even one already inside its window, and after each
// move, unless its direction check is switched off.
TEST_F(elongation_board, TheFineAdjustmentRecodesStaleDirectionsUnlessSwitchedOff) {
  const struct {
    const char* name;
    const char* rule;  // SHORTEN's length rule (its wiring is 1200 mil long)
    bool check;        // the direction check switch
    bool recoded;
  } cases[] = {
      {"inside its window", "(length 1300 1100)", true, true},
      {"pulled into its window", "(length 900 700)", true, true},
      {"inside its window, check off", "(length 1300 1100)", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string network = std::string(kPlainNetwork);
    const std::string plain = "(net SHORTEN (pins A5-1 B5-1))";
    network.replace(network.find(plain), plain.size(),
                    std::string("(net SHORTEN (pins A5-1 B5-1) (circuit ") + c.rule + "))");
    load(board(network));
    shape_typ* rise = shorten_rise();
    ASSERT_NE(rise, nullptr);
    ASSERT_EQ(rise->dir(), DIR_N);
    rise->setDir(DIR_E);
    wire_typ* wire = net_named("SHORTEN")->first_wire;
    refresh_wire_rule(wire);
    compute_pattern_parameters(wire->layer, wire);
    elongation_direction_check = c.check;
    fine_adjust_length(wire, false, false);
    elongation_direction_check = true;
    bool stale = false;
    for (const shape_typ* s = wire->shape; s; s = s->next) {
      const int64_t dx = static_cast<int64_t>(s->xsize) - s->xpt, dy = static_cast<int64_t>(s->ysize) - s->ypt;
      const int want = dx > 0 ? DIR_E : dx < 0 ? DIR_W : dy > 0 ? DIR_N : DIR_S;
      if (dx * dy == 0 && (dx != 0 || dy != 0) && s->dir() != want) stale = true;
    }
    EXPECT_EQ(stale, !c.recoded);
    TearDown();
    here.clear(), dir.clear();
  }
}

// A pattern folded towards another net's wire may run beside it further
// than a crosstalk segment rule allows: the fast length check takes such a
// change back, and the wire is left short rather than coupled.  Without
// the rule the same wire grows to its minimum on the same side.
TEST_F(elongation_board, APatternThatBreaksACrosstalkRuleIsTakenBack) {
  const char* const neighbour_pads = "(component PAD (place A9 300 420 front 0) (place B9 1300 420 front 0))";
  const std::string neighbour_wire = "(wire (path TOP 10 300 420 1300 420) (net NB))";
  const struct {
    const char* name;
    const char* rule;
    bool grows;
  } cases[] = {
      {"no crosstalk rule", "", true},
      {"a segment rule between the two nets",
       "(class LC LONG) (class NC NB) (class_class (classes LC NC) (rule (parallel_segment (gap 80) (limit 40))))",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(board(std::string(kLengthNetwork) + "(net NB (pins A9-1 B9-1))" + c.rule, neighbour_pads, "", neighbour_wire));
    run_command_line("check");
    const int before = conflict_cross_total + conflict_clear_total;
    const int talk_before = count_talk_markers();
    int after = 0;
    std::string log;
    const std::vector<wire_path> wires = run_and_write("elongate", &after, &log);
    EXPECT_LE(after, before) << log;
    const std::map<std::string, double> len = net_lengths(wires);
    // The check after the command leaves a marker per coupled run too long.
    const int talk_after = count_talk_markers();
    if (c.grows) {
      EXPECT_GE(len.at("LONG"), 1400) << log;
    } else {
      EXPECT_LT(len.at("LONG"), 1400) << log;
    }
    EXPECT_LE(talk_after, talk_before) << log;
    TearDown();
    here.clear(), dir.clear();
  }
}
