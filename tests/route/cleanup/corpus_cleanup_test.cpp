// Real boards that carry wiring: after loading, the net merging and the
// continuity check find every net's structure sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/load_design.h"
#include "database/net.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "route/cleanup/net_continuity.h"
#include "route/cleanup/net_islands.h"
#include "database/routing/net_merge.h"
#include "database/rules.h"
#include "runtime/run_flags.h"
#include "runtime/termination.h"
#include "database/session/switches.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> wired_boards() {
  std::vector<fs::path> files;
  const fs::path root = KV_DESIGNS_DIR;
  // A missing folder gives an empty list, on which the tests skip; iterating over it would throw.
  if (!fs::is_directory(root)) return files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().extension() != ".dsn") continue;
    const std::string name = e.path().filename().string();
    const std::string folder = e.path().parent_path().filename().string();
    // A board counts by its own file name or by the folder directly above it; deeper subfolders of
    // kicad_demos do not match.
    if (name == "reference-routed.dsn" || folder == "kicad_demos") files.push_back(e.path());
  }
  // Directory iteration has no fixed order, so sorting keeps the boards in the same order on each
  // run.
  std::sort(files.begin(), files.end());
  return files;
}

TEST(corpus_cleanup, WiredBoardsKeepASoundNetStructure) {
  const std::vector<fs::path> files = wired_boards();
  if (files.empty()) GTEST_SKIP() << "no designs folder";
  const bool saved_trace = trace_output_on;
  int checked = 0, routed = 0;
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    design_builder fresh{0};
    if (!load_design_file_quietly(f)) continue;  // the reader's own tests cover refusals
    ++checked;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) routed += w->shape != nullptr;
    // The check is judged by the text it prints, so tracing is on while it runs and put back
    // before the next board loads.
    trace_output_on = true;
    std::string out;
    {
      output_capture capture;
      for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
        // Each net is merged before it is checked, so the check sees the structure that merging
        // leaves behind.
        merge_net_wiring(n, true);
        verify_net_continuity("corpus", n, 1);
      }
      // Both streams are joined, so an error is found whichever one it went to. The text has to be
      // taken before the capture ends.
      out = capture.out() + capture.err();
    }
    trace_output_on = saved_trace;
    EXPECT_EQ(out.find("### Net structure Error:"), std::string::npos) << out.substr(0, 4000);
  }
  // Loading boards changes settings shared by the whole process, so they are reset for the tests
  // that follow.
  reset_units();
  reset_startup_settings();
  design_default_rule() = rule_typ();
  // Without these two counts the test would pass even if every board were refused or none had
  // wiring.
  EXPECT_GT(checked, 0);
  EXPECT_GT(routed, 0) << "the boards carry wiring";
}

// Joining the islands of real wiring keeps each net whole: no net falls
// into more islands, none loses routed length, and the structure stays
// sound.
TEST(corpus_cleanup, JoiningIslandsOfWiredBoardsKeepsEveryNetWhole) {
  const std::vector<fs::path> files = wired_boards();
  if (files.empty()) GTEST_SKIP() << "no designs folder";
  const bool saved_trace = trace_output_on;
  const auto routed_length = [](const net_typ* n) {
    double length = 0;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED)
        for (const shape_typ* s = w->shape; s; s = s->next) length += path_length(s);
    return length;
  };
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    design_builder fresh{0};
    if (!load_design_file_quietly(f)) continue;
    struct before {
      int islands;
      double length;
    };
    // The figures are kept in net list order and matched by position after the joining, so the
    // list has to keep its order.
    std::vector<before> nets;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) nets.push_back({count_wire_islands(n), routed_length(n)});
    join_net_islands();
    size_t i = 0;
    for (net_typ* n = net_typ::firstNet(); n && i < nets.size(); n = n->next, ++i) {
      SCOPED_TRACE(net_name(n));
      // Joining may find nothing to do, so an equal count passes; only more islands fail.
      EXPECT_LE(count_wire_islands(n), nets[i].islands);
      // The tolerance works both ways: length gained by more than 1.0 fails just as lost length
      // does.
      EXPECT_NEAR(routed_length(n), nets[i].length, 1.0);
    }
    // Tracing is turned on only now, after the joining, so the captured text comes from the check
    // alone.
    trace_output_on = true;
    std::string out;
    {
      output_capture capture;
      for (net_typ* n = net_typ::firstNet(); n; n = n->next) verify_net_continuity("islands", n, 1);
      out = capture.out() + capture.err();
    }
    trace_output_on = saved_trace;
    EXPECT_EQ(out.find("### Net structure Error:"), std::string::npos) << out.substr(0, 4000);
  }
  reset_units();
  reset_startup_settings();
  design_default_rule() = rule_typ();
}

}  // namespace
