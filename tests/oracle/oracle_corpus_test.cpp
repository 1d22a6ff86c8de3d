// A few small real boards routed by the kestrove program as a user runs it;
// the unrouted count it prints for the saved board must be what the oracle
// finds in the design and the written session.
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

// Routes `design` in a scratch folder of its own and writes the session; the
// program's own temporaries (the log of a load with warnings) stay there too.
routed route_board(const fs::path& design, const fs::path& scratch) {
  routed r;
  fs::create_directories(scratch);
  fs::copy_file(design, scratch / "board.dsn", fs::copy_options::overwrite_existing);
  std::ofstream(scratch / "route.do") << "route 10\nclean 1\ncheck\nwrite session routed.ses\nquit\n";
  program_run run;
  run.argv = {KV_PROGRAM, "-nograph", "board.dsn", "-nodid", "-do", "route.do", "-quit"};
  run.folder = scratch;
  run.output = scratch / "route.out";
  run.environment = {"XDG_CONFIG_HOME=" + (scratch / ".config").string(), "TMPDIR=" + scratch.string()};
  run.time_limit_seconds = 900;
  r.ran = run_program(run).succeeded();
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

}  // namespace
