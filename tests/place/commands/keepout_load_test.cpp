// What a cell design's load sets up for placement: the pick base, and
// whether a cell wide as most of the placement area turns the keepout cuts
// into retiling.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "place/commands/keepout_cut.h"
#include "place/commands/place_ops.h"
#include "runtime/layout_mode.h"
#include "support/design_text.h"

namespace {

// A board 1000 across and 800 high, one cell BIG of the given width with a
// keepout as wide, and `pads` more components.
std::string cell_design(const char* head, int width, int pads) {
  std::string places;
  for (int i = 0; i < pads; ++i)
    places += "      (place F" + std::to_string(i) + " " + std::to_string(20 + 15 * i) + " 760 front 0)\n";
  const std::string half = std::to_string(width / 2);
  return std::string("(") + head + R"( case.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer M1 (type signal) (function metal))
    (layer M2 (type signal) (function metal))
    (boundary (rect pcb 0 0 1000 800))
    (via v12)
    (rule (width 10) (clearance 5))
  )
  (placement
    (component BIG (place U1 500 400 front 0))
    (component PAD
)" + places + R"(    )
  )
  (library
    (image BIG
      (outline (rect signal -)" + half + " -50 " + half + R"( 50))
      (pin sq A 0 40)
      (keepout (rect M1 -)" + half + " -50 " + half + R"( 50))
    )
    (image PAD (pin sq Z 0 0))
    (padstack sq (shape (rect M1 -5 -5 5 5)) (attach off))
    (padstack v12 (shape (rect M1 -5 -5 5 5)) (shape (rect M2 -5 -5 5 5)) (attach off))
  )
  (network (net N1 (pins U1-A F0-Z)))
)";
}

struct loaded_cells {
  std::filesystem::path folder;
  loaded_cells(bool chip, int width, int pads) {
    ic_mode_flag = chip;
    folder = load_design_text(cell_design(chip ? "ic" : "pcb", width, pads), "kv_keepout_load");
  }
  ~loaded_cells() {
    ic_mode_flag = false;
    plc_settings.pick_base = 0;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

TEST(keepout_load, ACellDesignIsPickedAtTheCursorAndABoardKeepsItsPickBase) {
  for (const bool chip : {true, false}) {
    SCOPED_TRACE(chip ? "cell design" : "board");
    plc_settings.pick_base = 0;
    loaded_cells design(chip, 200, 1);
    EXPECT_EQ(plc_settings.pick_base, chip ? 1 : 0);
  }
}

TEST(keepout_load, TheBigKeepoutModeNeedsFiftyComponentsAndAKeepoutPastThreeQuartersOfTheArea) {
  struct big_case {
    const char* what;
    int width, pads;
    bool big;
  };
  // Three quarters of the board's 1000 across is 750.
  const big_case cases[] = {
      {"fifty components, a keepout 800 across", 800, 49, true},
      {"forty-nine components", 800, 48, false},
      {"a keepout exactly three quarters across", 750, 49, false},
      {"a keepout one unit past three quarters", 752, 49, true},
  };
  for (const big_case& c : cases) {
    SCOPED_TRACE(c.what);
    loaded_cells design(true, c.width, c.pads);
    EXPECT_EQ(plc_big_keepout_mode(), c.big);
  }
}

}  // namespace
