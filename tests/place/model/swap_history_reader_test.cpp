// A session's swap history as the session reader hands it over: which
// records each entry makes, and the entries that stop the read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "place/commands/place_ops.h"
#include "place/model/part_sections.h"
#include "support/command_line.h"

namespace {

struct history_case {
  const char* entries;
  int result;
  std::vector<plc_swap_record> records;  // kept only when the read succeeds
};

TEST(swap_history_reader, EachEntryRecordsItsSwapUnderItsKind) {
  const history_case cases[] = {
      {"(gates U1 A   U1 D) (pins U1-4   U1-5))",
       0,
       {{"U1 A", "U1 D", swap_kind::kGates}, {"U1-4", "U1-5", swap_kind::kPins}}},
      // The gate and subgate names are joined by one blank, as the swaps
      // name them, so a written history reads back as it was.
      {"(subgates U2 B s1 U2 C s2))", 0, {{"U2 B s1", "U2 C s2", swap_kind::kSubgates}}},
      {"(terminators RN1 T1 RN1 T2))", 0, {{"RN1 T1", "RN1 T2", swap_kind::kTerminators}}},
      // A pin entry keeps its last pair.
      {"(pins U1-1 U1-2 U1-3))", 0, {{"U1-2", "U1-3", swap_kind::kPins}}},
      {")", 0, {}},
      {"(moves U1 U2))", 1, {}},
      {"(gates U1 A U1))", 1, {}},
      {"(subgates U2 B s1 U2 C))", 1, {}},
      {"(pins U1-1))", 1, {}},
      {"(gates U1 A (U1 D)))", 1, {}},
      {"(gates U1 A U1 D)", 1, {}},
  };
  for (const history_case& c : cases) {
    SCOPED_TRACE(c.entries);
    plc_swap_history(1).clear();
    EXPECT_EQ(run_after_command_word((std::string("history ") + c.entries).c_str(), read_swap_history), c.result);
    if (c.result != 0) continue;
    const std::vector<plc_swap_record>& got = plc_swap_history(1);
    ASSERT_EQ(got.size(), c.records.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].from, c.records[i].from);
      EXPECT_EQ(got[i].to, c.records[i].to);
      EXPECT_EQ(got[i].kind, c.records[i].kind);
    }
    // The run's own swaps are not mixed with those read.
    EXPECT_TRUE(plc_swap_history(0).empty());
  }
  plc_swap_history(1).clear();
}

}  // namespace
