// A few small real boards routed by the kestrove program as a user runs it;
// the unrouted count it prints for the saved board must be what the oracle
// finds in the design and the written session, and no file the run writes
// holds debris.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "oracle.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The last "# Total Unroutes:" / "# Total Conflicts:" figure of a run, or -1.
long last_figure(const std::string& output, const std::string& label) {
  long value = -1;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(label, 0) == 0) value = std::strtol(line.c_str() + label.size(), nullptr, 10);
  return value;
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct routed {
  bool ran = false;
  std::string output;
  long unrouted = -1, conflicts = -1;
  fs::path session;
  fs::path report;  // the conflicts as the program's "report conflicts" lists them
};

// Runs the program in the scratch folder on the design file with the do
// file; the program's own temporaries (the log of a load with warnings)
// stay there too. Whether it ran to its end.
bool run_in(const fs::path& scratch, const std::string& design, const std::string& do_file, const std::string& output) {
  program_run run;
  run.argv = {KV_PROGRAM, "-nograph", design, "-nodid", "-do", do_file, "-quit"};
  run.folder = scratch;
  run.output = scratch / output;
  run.environment = {"XDG_CONFIG_HOME=" + (scratch / ".config").string(), "TMPDIR=" + scratch.string()};
  run.time_limit_seconds = 900;
  return run_program(run).succeeded();
}

constexpr const char* kUsualPasses = "route 10\nclean 1\n";

// Routes `design` with the routing commands `passes` in a scratch folder of
// its own and writes the session.
routed route_board(const fs::path& design, const fs::path& scratch, const std::string& passes = kUsualPasses) {
  routed r;
  fs::create_directories(scratch);
  fs::copy_file(design, scratch / "board.dsn", fs::copy_options::overwrite_existing);
  std::ofstream(scratch / "route.do")
      << passes << "check\nreport conflicts conflicts.txt\nwrite session routed.ses\nquit\n";
  r.ran = run_in(scratch, "board.dsn", "route.do", "route.out");
  r.output = read_text(scratch / "route.out");
  r.unrouted = last_figure(r.output, "# Total Unroutes:");
  r.conflicts = last_figure(r.output, "# Total Conflicts:");
  r.session = scratch / "routed.ses";
  r.report = scratch / "conflicts.txt";
  return r;
}

// Routes each board and judges its session; the boards where the router's
// unrouted count is not the oracle's, with the nets the oracle finds in
// islands, or "" when they all agree.
std::string differences_on(const std::vector<std::string>& boards, const std::string& passes = kUsualPasses) {
  const fs::path designs = KV_DESIGNS_DIR;
  const fs::path scratch = make_temp_folder("kv_oracle_corpus.");
  std::string differences;
  for (const std::string& name : boards) {
    const fs::path design = designs / name;
    if (!fs::exists(design)) continue;
    const routed r = route_board(design, scratch / fs::path(name).parent_path().filename(), passes);
    EXPECT_TRUE(r.ran && fs::exists(r.session)) << name << ": the routing run failed\n" << r.output;
    EXPECT_GE(r.unrouted, 0) << name << ": no unrouted count in the output\n" << r.output;
    const kv_oracle::findings f = kv_oracle::judge_files(design.string(), r.session.string());
    EXPECT_TRUE(f.ok) << name << ": " << f.error;
    std::printf("[ oracle   ] %s router unrouted=%ld conflicts=%ld, oracle %s\n", name.c_str(), r.unrouted,
                r.conflicts, kv_oracle::summary(f).c_str());
    if (f.ok && f.unrouted == r.unrouted) continue;
    differences += name + ": router says unrouted=" + std::to_string(r.unrouted) + ", the oracle finds " +
                   kv_oracle::summary(f) + " in the written session; nets in islands:";
    for (const auto& n : f.split) {
      differences += "\n  " + n.name + " (" + std::to_string(n.pins) + " pins):";
      for (const std::string& pins : n.island_pins) differences += " [" + pins + "]";
    }
    differences += "\n";
  }
  std::error_code ignored;
  if (differences.empty()) fs::remove_all(scratch, ignored);
  else differences += "scratch folders kept under " + scratch.string() + "\n";
  return differences;
}

// A conflict as the program's report and the oracle both name it: the
// nets of its two objects, in name order, and the layer.  The two count in
// units of their own (the program a pair of segments, the oracle a wire
// against another object), so what must agree is which pairs of nets come
// too close on which layer, and how many conflicts each prints.
using net_pair_on_layer = std::tuple<std::string, std::string, std::string>;

net_pair_on_layer pair_on_layer(std::string a, std::string b, std::string layer) {
  if (b < a) std::swap(a, b);
  return {a, b, layer};
}

// The entries of a "report conflicts" file: " #N: ... on Layer L ..." and
// under it a net line per object (" Net: NAME.  Class: ..." or " No Net
// Name Available."); an object that is not copper of a net has none.
std::set<net_pair_on_layer> reported_pairs(const std::string& report) {
  std::set<net_pair_on_layer> pairs;
  std::string layer;
  std::vector<std::string> nets;
  auto close_entry = [&] {
    if (!layer.empty()) {
      nets.resize(2, "(no net)");
      pairs.insert(pair_on_layer(nets[0], nets[1], layer));
    }
    layer.clear();
    nets.clear();
  };
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    const size_t on = line.find(" on Layer ");
    if (line.rfind(" #", 0) == 0 && on != std::string::npos) {
      close_entry();
      const size_t from = on + std::string(" on Layer ").size();
      layer = line.substr(from, line.find_first_of(" ,", from) - from);
    } else if (line.rfind(" Net: ", 0) == 0) {
      std::string name = line.substr(6);
      const size_t end = name.find(".  ");
      nets.push_back(end == std::string::npos ? name : name.substr(0, end));
    } else if (line.rfind(" No Net Name Available.", 0) == 0) {
      nets.push_back("(no net)");
    } else if (line.rfind("=====", 0) == 0) {
      close_entry();
    }
  }
  close_entry();
  return pairs;
}

std::string listed(const std::set<net_pair_on_layer>& pairs) {
  std::string text;
  for (const auto& [a, b, layer] : pairs) text += "\n    " + a + " | " + b + " on " + layer;
  return text;
}

// Routes each board and compares the conflicts the program reports with
// those the oracle finds in the written session; "" when they agree.
std::string conflict_differences_on(const std::vector<std::string>& boards) {
  const fs::path designs = KV_DESIGNS_DIR;
  const fs::path scratch = make_temp_folder("kv_oracle_conflicts.");
  std::string differences;
  for (const std::string& name : boards) {
    const fs::path design = designs / name;
    if (!fs::exists(design)) continue;
    const routed r = route_board(design, scratch / fs::path(name).parent_path().filename() / fs::path(name).stem());
    EXPECT_TRUE(r.ran && fs::exists(r.session) && fs::exists(r.report)) << name << ": the routing run failed\n"
                                                                         << r.output;
    const kv_oracle::findings f = kv_oracle::judge_files(design.string(), r.session.string());
    EXPECT_TRUE(f.ok) << name << ": " << f.error;
    std::set<net_pair_on_layer> found;
    for (const kv_oracle::conflict& c : f.conflict_list) found.insert(pair_on_layer(c.first_net, c.second_net, c.layer));
    const std::set<net_pair_on_layer> reported = reported_pairs(read_text(r.report));
    std::printf("[ conflict ] %s program conflicts=%ld (%zu pairs of nets), oracle conflicts=%ld (%zu)\n",
                name.c_str(), r.conflicts, reported.size(), f.conflicts, found.size());
    std::set<net_pair_on_layer> missed, extra;
    for (const auto& k : found)
      if (!reported.count(k)) missed.insert(k);
    for (const auto& k : reported)
      if (!found.count(k)) extra.insert(k);
    if (missed.empty() && extra.empty() && r.conflicts == f.conflicts) continue;
    differences += name + ": the program prints conflicts=" + std::to_string(r.conflicts) + ", the oracle finds " +
                   std::to_string(f.conflicts);
    if (!missed.empty()) differences += "\n  found by the oracle, not reported:" + listed(missed);
    if (!extra.empty()) differences += "\n  reported, not found by the oracle:" + listed(extra);
    differences += "\n";
  }
  std::error_code ignored;
  if (differences.empty()) fs::remove_all(scratch, ignored);
  else differences += "scratch folders kept under " + scratch.string() + "\n";
  return differences;
}

// The conflicts a routing run leaves, as the user's editor finds them from
// the session: wires too close to pads of no net (nrf52832_coin), a class
// clearance at a pin (pic_programmer's VCC) and two wires crossing
// (DAC2020_bm07).
TEST(OracleCorpus, CheckReportsTheConflictsTheOracleFindsInTheWrittenSession) {
  if (!fs::is_directory(KV_DESIGNS_DIR)) GTEST_SKIP() << "no designs under " << KV_DESIGNS_DIR;
  EXPECT_EQ(conflict_differences_on({"pcbench/Hardware_Playground_nrf52832_coin/unrouted.dsn",
                                     "kicad_demos/pic_programmer.dsn", "dac2020/DAC2020_bm07.dsn"}),
            "");
}

TEST(OracleCorpus, RoutersUnroutedCountIsTheOraclesOnTheWrittenSession) {
  if (!fs::is_directory(KV_DESIGNS_DIR)) GTEST_SKIP() << "no designs under " << KV_DESIGNS_DIR;
  EXPECT_EQ(differences_on({"pcbench/PixyWirelessShield_Shield_PIXY/unrouted.dsn", "dac2020/DAC2020_bm08.dsn",
                            "pcbench/PCB_serie_led_strip/unrouted.dsn", "kicad_demos/ecc83-pp.dsn"}),
            "");
}

// A two-layer board whose back layer is typed power and carries no net:
// the pads of the parts on the back lie on that layer, where the editor has
// them, not on the one signal layer; the router counts the connections to
// them open, as the oracle does.
TEST(OracleCorpus, PadsOfBackSidePartsStayOnAPowerTypedBackLayer) {
  if (!fs::is_directory(KV_DESIGNS_DIR)) GTEST_SKIP() << "no designs under " << KV_DESIGNS_DIR;
  EXPECT_EQ(differences_on({"regress/case269-caniot-tiny-arm.dsn"}), "");
}

// A charger whose input net is poured: after three passes and a clean one
// a wire on the front runs over a via of that net without ending on it.
// The copper joins the via to the pad it was still to reach, and the count
// the run prints at its end says so, as the oracle does.
TEST(OracleCorpus, PouredNetsConnectionCoveredByAWireIsNotCountedOpen) {
  if (!fs::is_directory(KV_DESIGNS_DIR)) GTEST_SKIP() << "no designs under " << KV_DESIGNS_DIR;
  EXPECT_EQ(differences_on({"regress/case367-Charger.dsn"}, "route 3\nclean 1\n"), "");
}

// An SMA edge connector with ground pads on Top and on Bottom at the same
// places: only a via joins them, and the router counts them apart until one
// does, as the oracle does.
TEST(OracleCorpus, PadsSharingASpotOnTwoLayersAreNotJoinedByTheRouter) {
  if (!fs::is_directory(KV_DESIGNS_DIR)) GTEST_SKIP() << "no designs under " << KV_DESIGNS_DIR;
  EXPECT_EQ(differences_on({"pcbench/m2-electronics_m2pa-m3mount/unrouted.dsn"}), "");
}

// Routes each board as a user does (a few passes and two clean passes, a
// wires file and a session written, the session read back and its wiring
// written again) and lists the debris the oracle finds in each written
// file, or "" when there is none.
std::string debris_on(const std::vector<std::string>& boards) {
  const fs::path designs = KV_DESIGNS_DIR;
  const fs::path scratch = make_temp_folder("kv_debris_corpus.");
  std::string found;
  for (const std::string& name : boards) {
    const fs::path design = designs / name;
    if (!fs::exists(design)) continue;
    const fs::path dir = scratch / fs::path(name).parent_path().filename() / fs::path(name).stem();
    fs::create_directories(dir);
    fs::copy_file(design, dir / "board.dsn", fs::copy_options::overwrite_existing);
    std::ofstream(dir / "route.do") << "route 3\nclean 1\nclean 1\ncheck\nwrite wire routed.w\n"
                                       "write session routed.ses\nquit\n";
    std::ofstream(dir / "readback.do") << "check\nwrite wire readback.w\nquit\n";
    if (!run_in(dir, "board.dsn", "route.do", "route.out") || !run_in(dir, "routed.ses", "readback.do", "readback.out")) {
      found += name + ": a run failed\n";
      continue;
    }
    for (const char* written : {"routed.w", "routed.ses", "readback.w"}) {
      const kv_oracle::findings f = kv_oracle::judge_files(design.string(), (dir / written).string());
      if (!f.ok) {
        found += name + ": " + written + ": " + f.error + "\n";
        continue;
      }
      std::printf("[ debris   ] %s %s %s\n", name.c_str(), written, kv_oracle::debris_summary(f.junk).c_str());
      // A step of one resolution step onto a via or a tee, or a jog between
      // two runs, is still left by the router (taking it out would move
      // copper into another object's clearance): the corpus table counts
      // those; a step onto a pad is debris here.
      for (const std::string& d : f.junk.list)
        if (d.rfind("segment of one resolution step off any pad", 0) != 0)
          found += name + ": " + written + ": " + d + "\n";
    }
  }
  std::error_code ignored;
  if (found.empty()) fs::remove_all(scratch, ignored);
  else found += "scratch folders kept under " + scratch.string() + "\n";
  return found;
}

// Re-routed connections once arrived at a via of their old string on the
// layer its other wire runs on, and the via stayed, joined on one layer.
TEST(OracleCorpus, FilesWrittenByAUsersRunHoldNoDebris) {
  if (!fs::is_directory(KV_DESIGNS_DIR)) GTEST_SKIP() << "no designs under " << KV_DESIGNS_DIR;
  EXPECT_EQ(debris_on({"pcbench/StickIt-MB_StickIt-Hat/unrouted.dsn", "pcbench/EUC-VESC_electronics_sept/unrouted.dsn",
                       "dac2020/DAC2020_bm11.dsn", "kicad_demos/pic_programmer.dsn"}),
            "");
}

}  // namespace
