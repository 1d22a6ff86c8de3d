// The whole-design check on every routed board of the corpus agrees with the
// brute-force checker over the same shapes and rules: same pairs, same
// layers, same kinds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "checks/brute_force_checker.h"
#include "checks/check_types.h"
#include "checks/conflict_check.h"
#include "rules/largest_clearance.h"
#include "shell/load_design.h"
#include "database/design.h"
#include "database/layers.h"
#include "support/design_text.h"
#include "database/net.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/termination.h"
#include "database/session/switches.h"
#include "support/capture.h"
#include "support/corpus_boards.h"
#include "support/design_builder.h"

namespace fs = std::filesystem;

TEST(CorpusCheck, EveryRoutedBoardAgreesWithBruteForce) {
  const fs::path root = KV_DESIGNS_DIR;
  if (!fs::is_directory(root)) GTEST_SKIP() << "no designs folder at " << root;
  const std::vector<fs::path> boards = routed_corpus_boards(root);
  ASSERT_FALSE(boards.empty());
  design_builder db{0};
  int checked = 0;
  for (const fs::path& board : boards) {
    SCOPED_TRACE(board.string());
    db.clear();
    reset_startup_settings();
    const fs::path copy = scratch_copy_of_design(board);
    startup.design_dir = copy.parent_path().string();
    bool loaded = true;
    {
      output_capture quiet;
      reset_units();
      set_master_unit("MIL", 1);
      try {
        load_design(copy.string().c_str());
      } catch (const ZORTerminationReason&) {
        loaded = false;  // a board the reader refuses: the reader's tests name it
      }
      if (loaded) check_all_conflicts(-1);
    }
    if (!loaded) continue;
    // A loaded design is checked with the default check types.
    EXPECT_TRUE(check_type_on(check_bit::kClearance));
    const std::vector<shape_typ*> shapes = design_copper_shapes();
    if (shapes.empty()) continue;
    ++checked;
    const std::set<found_conflict> ours = checker_conflicts();
    const std::set<found_conflict> theirs = brute_force_conflicts(shapes);
    // The check walks the zone index: everything read must be in it, but for
    // the thin border of a polygon (a plane) whose pieces stand for its area.
    int unzoned = 0;
    for (const shape_typ* x : shapes)
      unzoned += !x->zoned() && !(x->isPolygonPart() && x->shapeKind() == PATH && x->diameter <= 1);
    EXPECT_EQ(unzoned, 0);
    for (const found_conflict& c : theirs) EXPECT_TRUE(ours.count(c)) << "missed: " << describe_conflict(c);
    for (const found_conflict& c : ours) EXPECT_TRUE(theirs.count(c)) << "extra: " << describe_conflict(c);

    // A routed board is clean under its own rules: with every clearance of
    // the PCB, layer, net and class rules four times as large, the two
    // checkers must still agree.
    std::set<rule_typ*> widened;
    auto widen = [&widened](rule_typ* r) {
      if (!r || !widened.insert(r).second) return;
      for (auto& row : r->clearance)
        for (int32_t& v : row)
          if (v > 0) v *= 4;
    };
    widen(pcb_design_rule);
    for (int l = 1; l <= design_layer_count; ++l)
      if (layer_typ* lr = layer_record(l)) widen(lr->layer_rule);
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
      widen(n->own_rule);
      widen(n->class_rule);
    }
    invalidate_rule_cache();
    invalidate_largest_clearance();
    {
      output_capture quiet;
      check_all_conflicts(-1);
    }
    const std::set<found_conflict> ours4 = checker_conflicts();
    const std::set<found_conflict> theirs4 = brute_force_conflicts(shapes);
    for (const found_conflict& c : theirs4) EXPECT_TRUE(ours4.count(c)) << "missed: " << describe_conflict(c);
    for (const found_conflict& c : ours4) EXPECT_TRUE(theirs4.count(c)) << "extra: " << describe_conflict(c);
  }
  EXPECT_GT(checked, 0);
  reset_units();
  reset_startup_settings();
  design_default_rule() = rule_typ();
}
