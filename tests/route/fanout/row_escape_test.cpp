// The row escape pass: which components it escapes, where the vias go, and
// how crossing connections of a row are sorted out.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "route/fanout/row_escape.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

// The expected classes fix the tie rule as well as the order. With {0, kAbove}, {1, kBelow} each
// connection has one crossing, and the left one gives way. With two kBelow after it, connection 0
// has two crossings against one for each of the others, so moving it alone to kMiddle clears the
// row. In "two pairs" all four start with two crossings, and both kAbove entries end in kMiddle
// while the kBelow pair keeps its class.
TEST(row_crossings, TheConnectionCrossingMostIsDemotedFirstUntilNoneCross) {
  using namespace row_class;
  const struct {
    const char* what;
    std::vector<row_connection> before;
    std::vector<int> after;
  } rows[] = {
      {"neighbours crossing: the left pin's going right, the right pin's going left",
       {{0, kAbove}, {1, kBelow}},
       {kMiddle, kBelow}},
      {"one going right crosses two going left after it",
       {{0, kAbove}, {1, kBelow}, {2, kBelow}},
       {kMiddle, kBelow, kBelow}},
      {"nothing crosses", {{0, kBelow}, {1, kMiddle}, {2, kAbove}}, {kBelow, kMiddle, kAbove}},
      {"two pairs", {{0, kAbove}, {1, kAbove}, {2, kBelow}, {3, kBelow}}, {kMiddle, kMiddle, kBelow, kBelow}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The reduction rewrites the classes in place, and the table rows are const, so it works on a
    // copy.
    std::vector<row_connection> c = r.before;
    reduce_row_crossings(c);
    ASSERT_EQ(c.size(), r.after.size());
    for (size_t i = 0; i < c.size(); ++i) EXPECT_EQ(c[i].escape_class, r.after[i]) << i;
    // Checked apart from the expected classes, so a wrong entry in the table cannot hide a
    // crossing that remains.
    for (size_t i = 0; i < c.size(); ++i) EXPECT_EQ(row_crossings(c, i), 0);
  }
}

// A quad component Q with a north row and a south row of tall pads at 50
// mil pitch on TOP (horizontal); each pad wired to a test pad far beyond
// its row.  bottom_pins of the south row's pads are on BOTTOM instead.
std::string row_board(int north, int south, int bottom_pins) {
  std::ostringstream image, places, nets;
  int n = 0;
  for (int i = 0; i < north + south; ++i) {
    const bool top_row = i < north;
    // k restarts at 0 for the south row while n keeps counting. With 12 north pads, i = 12 is pin
    // 13 at k = 0, x = 0, y = 0.
    const int k = top_row ? i : i - north;
    const int x = k * 50, y = top_row ? 300 : 0;
    const char* pad = !top_row && k < bottom_pins ? "tall_bottom" : "tall";
    // The increment happens here, so this statement must stay ahead of the next two: the place T
    // and the net reuse the same n to join pin Q-n to T n.
    image << "      (pin " << pad << " " << ++n << " " << x << " " << y << ")\n";
    places << "      (place T" << n << " " << 1000 + x << " " << (top_row ? 1800 : 200) << " front 0)\n";
    nets << "    (net N" << n << " (pins Q-" << n << " T" << n << "-1))\n";
  }
  // QUAD stands at (1000, 850) mil, which puts its south pads at y = 850 and its north pads at y =
  // 1150. The test pads use the same 1000 + x, so each connection leaves its row straight up or
  // down, without sideways offset.
  return R"((pcb rows.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal) (direction horizontal))
    (layer BOTTOM (type signal) (direction vertical))
    (boundary (rect pcb 0 0 3000 2000))
    (via via40)
    (rule (width 8) (clearance 8))
  )
  (placement
    (component QUAD (place Q 1000 850 front 0))
    (component TP
)" + places.str() + R"(    )
  )
  (library
    (image QUAD
)" + image.str() + R"(    )
    (image TP (pin tp 1 0 0))
    (padstack tall (shape (rect TOP -10 -30 10 30)) (attach off))
    (padstack tall_bottom (shape (rect BOTTOM -10 -30 10 30)) (attach off))
    (padstack tp (shape (rect TOP -15 -15 15 15)) (attach off))
    (padstack via40 (shape (circle TOP 40)) (shape (circle BOTTOM 40)) (attach off))
  )
  (network
)" + nets.str() + R"(  )
))";
}

class row_escape_test : public testing::Test {
 protected:
  // Units, startup settings and the default rule are global and were changed by loading a design.
  // They are put back only after the builder is gone.
  void TearDown() override {
    fresh.reset();
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
  }
  std::unique_ptr<design_builder> fresh;
};

TEST_F(row_escape_test, OnlyComponentsOfTwentyPinsOnOneLayerHaveTheirRowsEscaped) {
  const struct {
    const char* what;
    // bottom_pins counts from the left end of the south row, so 2 moves pins 11 and 12 of a 10 +
    // 10 part to BOTTOM and leaves 18 on TOP.
    int north, south, bottom_pins;
    int escaped;
  } rows[] = {
      {"24 pins on TOP", 12, 12, 0, 24},
      {"19 pins", 10, 9, 0, 0},
      {"20 pins on two layers", 10, 10, 2, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The assignment below would build the new builder before destroying the old one. Resetting
    // first keeps two designs from being alive at once.
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    fs::remove_all(load_design_text(row_board(r.north, r.south, r.bottom_pins), "kv_rows_", "MIL"));
    row_escape_result result;
    std::string out;
    {
      // The inner block ends the capture before the checks run, so the text has to be copied into
      // out while the capture still exists.
      output_capture capture;
      result = escape_rows_pass();
      check_all_conflicts(-1);
      out = capture.out();
    }
    EXPECT_EQ(result.escaped, r.escaped);
    // A component the pass passes over is not counted as refused either: both counts are 0 for the
    // 19-pin part.
    EXPECT_EQ(result.refused, 0);
    EXPECT_EQ(conflict_cross_total + conflict_clear_total, 0) << out;
    EXPECT_NE(out.find("## bus horizontal="), std::string::npos);
    if (r.escaped == 0) continue;
    // Each escape runs straight from its pad into the component to a via on
    // the line one via and a clearance inside the row's pads.
    int vias_on_line = 0;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (term_typ* t = n->first_term; t; t = t->pterm) {
        if (!t->isVia()) continue;
        // Coordinates are tenths of a mil. The rows lie at y = 8500 and 11500, so 10000 is
        // half-way between them and tells a north via from a south one.
        const bool north = t->y > 10000;
        // From the pad's centre: 300 for half the pad's height, 80 for the clearance, 200 for the
        // via's radius. That gives y = 10920 for the north row and 9080 for the south row.
        EXPECT_EQ(t->y, north ? 11500 - 300 - 80 - 200 : 8500 + 300 + 80 + 200) << n->name;
        ++vias_on_line;
      }
    EXPECT_EQ(vias_on_line, r.escaped);
  }
}

}  // namespace
