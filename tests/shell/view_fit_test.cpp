// Fitting the view to nets and components named or selected on a loaded
// board: which wiring and pins make up the box the view is fitted to.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gui/draw/view_state.h"
#include "gui/shell/layer_panel.h"
#include "database/layers.h"
#include "shell/command_step.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace fs = std::filesystem;

namespace {

// Pads 20 mil square.  VCC runs from A (100, 100) along y = 100 and up to
// B (1100, 300); GND joins C (1500, 1200) and D (1900, 1400) with a
// protected wire that detours down to y = 100.  In database units (10 per
// mil) VCC with its pins spans 900..11100 by 900..3100 and GND's pins
// 14900..19100 by 11900..14100.
const char* const kBoard = R"((pcb fit.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 2000 1500))
    (via via30)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component PAD1
      (place A 100 100 front 0)
      (place B 1100 300 front 0)
      (place C 1500 1200 front 0)
      (place D 1900 1400 front 0)
    )
  )
  (library
    (image PAD1 (pin pad 1 0 0))
    (padstack pad (shape (rect TOP -10 -10 10 10)) (attach off))
    (padstack via30 (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net VCC (pins A-1 B-1))
    (net GND (pins C-1 D-1))
  )
  (wiring
    (wire (path TOP 10 100 100 1100 100 1100 300) (net VCC))
    (wire (path TOP 10 1500 1200 1500 100 1900 100 1900 1400) (net GND) (type protect))
  )
)
)";

struct ViewFit : ::testing::Test {
  std::unique_ptr<design_builder> fresh;
  fs::path dir;
  void SetUp() override {
    fresh = std::make_unique<design_builder>(0);
    dir = load_design_text(kBoard, "kv_view_fit_", "MIL");
    reset_view_state();
  }
  void TearDown() override {
    reset_view_state();
    fs::remove_all(dir);
  }
  // The box widened by 5 % of its width and height on each side.
  static view_box fitted(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
    const int32_t mx = (xhi - xlo) / 20, my = (yhi - ylo) / 20;
    return view_box{xlo - mx, ylo - my, xhi + mx, yhi + my};
  }
};

TEST_F(ViewFit, SelectfitFitsTheNamedNetsWiringAndPins) {
  const view_box whole = current_view_box();
  const struct {
    const char* line;
    int result;
    bool moves;
    view_box box;
  } cases[] = {
      {"selectfit ( net VCC )", 0, true, fitted(900, 900, 11100, 3100)},
      // The protected detour is no part of what the view is fitted to:
      // only the pins are.
      {"selectfit ( net GND )", 0, true, fitted(14900, 11900, 19100, 14100)},
      {"selectfit ( net VCC GND )", 0, true, fitted(900, 900, 19100, 14100)},
      {"selectfit ( comp C D )", 0, true, fitted(14900, 11900, 19100, 14100)},
      {"selectfit ( bogus VCC )", 1, false, {}},
      {"selectfit ( net VCC", 1, false, {}},
  };
  for (const auto& c : cases) {
    reset_view_state();
    int result = 0;
    const std::string out = run_command_line(c.line, &result);
    EXPECT_EQ(result != 0, c.result != 0) << c.line << "\n" << out;
    const view_box want = c.moves ? c.box : whole;
    const view_box got = current_view_box();
    EXPECT_EQ(got.xlo, want.xlo) << c.line;
    EXPECT_EQ(got.ylo, want.ylo) << c.line;
    EXPECT_EQ(got.xhi, want.xhi) << c.line;
    EXPECT_EQ(got.yhi, want.yhi) << c.line;
  }
}

TEST_F(ViewFit, ViewfitWithNothingSelectedLeavesTheView) {
  const view_box whole = current_view_box();
  int result = 0;
  run_command_line("viewfit ( selected )", &result);
  EXPECT_EQ(result, 0);
  const view_box got = current_view_box();
  EXPECT_EQ(got.xlo, whole.xlo);
  EXPECT_EQ(got.xhi, whole.xhi);
  EXPECT_EQ(got.ylo, whole.ylo);
  EXPECT_EQ(got.yhi, whole.yhi);
}

// A hidden layer of one design must not stay hidden in the next, whose
// layers the freed ones' records may be reused for.
TEST_F(ViewFit, ANewDesignShowsEveryLayer) {
  int result = 0;
  run_command_line("view TOP BOTTOM off", &result);
  ASSERT_EQ(result, 0);
  ASSERT_FALSE(layer_visible(find_layer("TOP")));
  // A second board in the same run, as after a new design is read.
  fresh.reset();
  fresh = std::make_unique<design_builder>(0);
  const fs::path again = load_design_text(kBoard, "kv_view_fit_again_", "MIL");
  EXPECT_TRUE(layer_visible(find_layer("TOP")));
  EXPECT_TRUE(layer_visible(find_layer("BOTTOM")));
  fs::remove_all(again);
}

}  // namespace
