// A few small real boards routed by the kestrove program as a user runs it;
// the unrouted count it prints for the saved board must be what the oracle
// finds in the design and the written session, and no file the run writes
// holds debris.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

// Routes `design` in a scratch folder of its own and writes the session.
routed route_board(const fs::path& design, const fs::path& scratch) {
  routed r;
  fs::create_directories(scratch);
  fs::copy_file(design, scratch / "board.dsn", fs::copy_options::overwrite_existing);
  std::ofstream(scratch / "route.do") << "route 10\nclean 1\ncheck\nwrite session routed.ses\nquit\n";
  r.ran = run_in(scratch, "board.dsn", "route.do", "route.out");
  r.output = read_text(scratch / "route.out");
  r.unrouted = last_figure(r.output, "# Total Unroutes:");
  r.conflicts = last_figure(r.output, "# Total Conflicts:");
  r.session = scratch / "routed.ses";
  return r;
}

// Routes each board and judges its session; the boards where the router's
// unrouted count is not the oracle's, with the nets the oracle finds in
// islands, or "" when they all agree.
std::string differences_on(const std::vector<std::string>& boards) {
  const fs::path designs = KV_DESIGNS_DIR;
  const fs::path scratch = make_temp_folder("kv_oracle_corpus.");
  std::string differences;
  for (const std::string& name : boards) {
    const fs::path design = designs / name;
    if (!fs::exists(design)) continue;
    const routed r = route_board(design, scratch / fs::path(name).parent_path().filename());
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

TEST(OracleCorpus, RoutersUnroutedCountIsTheOraclesOnTheWrittenSession) {
  if (!fs::is_directory(KV_DESIGNS_DIR)) GTEST_SKIP() << "no designs under " << KV_DESIGNS_DIR;
  EXPECT_EQ(differences_on({"pcbench/PixyWirelessShield_Shield_PIXY/unrouted.dsn", "dac2020/DAC2020_bm08.dsn",
                            "pcbench/PCB_serie_led_strip/unrouted.dsn", "kicad_demos/ecc83-pp.dsn"}),
            "");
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
      for (const std::string& d : f.junk.list) found += name + ": " + written + ": " + d + "\n";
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
