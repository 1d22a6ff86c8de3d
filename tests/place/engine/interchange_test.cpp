// When a pair trial of the interchange is kept: by the pair's cost, or by
// the length-rule excess it takes away.
#include <gtest/gtest.h>

#include "place/engine/interchange.h"

namespace {

TEST(SwapAcceptance, ASwapIsKeptWhenItIsCheaperOrTakesExcessAway) {
  struct row {
    const char* what;
    int ea, ea_after, eb, eb_after;
    double cost, cost_after;
    bool kept;
  };
  const row rows[] = {
      {"cheaper by more than 0.01", 0, 0, 0, 0, 10.0, 9.98, true},
      {"cheaper by less than 0.01", 0, 0, 0, 0, 10.0, 9.995, false},
      {"dearer", 0, 0, 0, 0, 10.0, 12.0, false},
      {"A loses 6 of excess, B has none after, though dearer", 8, 2, 0, 0, 10.0, 12.0, true},
      {"A loses excess but B gains some", 8, 2, 0, 1, 10.0, 12.0, false},
      {"A loses some excess, B keeps its own", 5, 4, 3, 3, 10.0, 12.0, true},
      {"B loses 6 of excess, A has none after", 0, 0, 7, 1, 10.0, 12.0, true},
      {"B loses only 3 of excess and is left with some", 0, 0, 4, 1, 10.0, 12.0, false},
      {"cheaper, but B gains excess", 0, 0, 0, 2, 10.0, 5.0, false},
      {"cheaper, and both keep their excess", 3, 3, 2, 2, 10.0, 5.0, true},
  };
  for (const row& r : rows)
    EXPECT_EQ(plc_swap_accepted(r.ea, r.ea_after, r.eb, r.eb_after, r.cost, r.cost_after), r.kept) << r.what;
}

}  // namespace
