// The fanout pass over the real boards of the designs folder: on every
// board with surface-mount pins it escapes pins, counts those it could not
// escape, and adds no conflict and no break in a net's structure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "database/component.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/units.h"
#include "route/fanout/fanout_pass.h"
#include "support/corpus_boards.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// Searches pcbench at any depth for files named unrouted.dsn, but dac2020 only at its top level
// for any .dsn file. A missing folder adds nothing, so the list can be empty. Sorting gives a
// fixed order, since directory iteration promises none.
std::vector<fs::path> corpus_boards() {
  std::vector<fs::path> files;
  const fs::path root = fs::path(KV_DESIGNS_DIR);
  if (fs::is_directory(root / "pcbench"))
    for (const auto& e : fs::recursive_directory_iterator(root / "pcbench"))
      if (e.is_regular_file() && e.path().filename() == "unrouted.dsn") files.push_back(e.path());
  if (fs::is_directory(root / "dac2020"))
    for (const auto& e : fs::directory_iterator(root / "dac2020"))
      if (e.is_regular_file() && e.path().extension() == ".dsn") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Runs the check afresh and returns the sum of the two global totals, discarding what the check
// prints.
int conflicts() {
  output_capture quiet;
  check_all_conflicts(-1);
  return conflict_cross_total + conflict_clear_total;
}

TEST(fanout_corpus, EveryBoardWithSmdPinsIsFannedOutWithoutANewConflict) {
  const std::vector<fs::path> files = corpus_boards();
  if (files.empty()) GTEST_SKIP() << "no designs folder";
  // A substring of the path is enough to select a board. A value that matches none leaves boards
  // at 0, which fails the check after the loop.
  const char* only = std::getenv("KV_CORPUS_BOARD");
  int boards = 0, fanned_boards = 0;
  for (const fs::path& f : files) {
    if (only && f.string().find(only) == std::string::npos) continue;
    SCOPED_TRACE(f.string());
    design_builder fresh{0};
    // A design that does not load is passed over without failing the test.
    if (!load_design_file_quietly(f)) continue;
    bool smd = false;
    for (place_typ* c = place_typ::firstPlace(); c && !smd; c = c->next)
      for (term_typ* p = c->pins; p && !smd; p = p->next_in_list) smd = p->node() == SMD && p->net();
    if (!smd) continue;
    ++boards;
    // A board may have conflicts before the pass, so the baseline is compared with the later count
    // instead of expecting zero.
    const int before = conflicts();
    fanout_pass_result r;
    std::string out;
    {
      // The inner scope ends this capture before conflicts() opens its own and before the summary
      // line is printed.
      output_capture capture;
      r = fanout_pass(fanout_options{});
      out = capture.out() + capture.err();
    }
    const int after = conflicts();
    // Every pcbench file has the same name, so its parent folder identifies the board.
    const fs::path name = f.filename() == "unrouted.dsn" ? f.parent_path().filename() : f.stem();
    std::fprintf(stderr, "%s: attempts %d fanned %d failed %d unfanned %d conflicts %d -> %d\n", name.c_str(), r.attempts, r.successes, r.failures, r.unfanned, before, after);
    EXPECT_LE(after, before) << out.substr(0, 2000);
    EXPECT_NE(out.find("Attempts "), std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(r.attempts, r.successes + r.failures);
    // One escaped pin is enough here; failed pins do not fail the test.
    if (r.successes > 0) ++fanned_boards;
    const std::string broken = net_structure_errors("fanout");
    EXPECT_TRUE(broken.empty()) << broken.substr(0, 2000);
  }
  // The EXPECT checks above do not return early, so these resets run even after a board has
  // failed.
  reset_units();
  reset_startup_settings();
  design_default_rule() = rule_typ();
  EXPECT_GT(boards, 0);
  EXPECT_EQ(fanned_boards, boards);
}

}  // namespace
