// Corners that would cut a pour apart: another net's mitre must never close
// the last neck of pour copper between two pins of the pour's net.
#include "route/optimize/pour_guard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <filesystem>
#include <memory>
#include <string>

#include "database/component.h"
#include "database/net.h"
#include "database/power.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "rules/compiled_rules.h"
#include "route/optimize/corners.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// GND pours BOT from (1000, 200) to (2000, 1300).  SIG runs an L on BOT
// from west of the pour east to (1400, 600) and south out of it: the L and
// the pour's edges fence the pocket (1000..1400, 200..600), which holds the
// GND pins UP (above SIG2) and DOWN (below it).  SIG2 runs diagonally into
// the pocket and ends 45 mil short of each of the L's legs, so the pour
// flows round its end through the L's inner corner - the pins' only join.
std::string pocket_board(const std::string& sig2_end) {
  return R"((pcb pocket.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOT (type signal))
    (boundary (rect pcb 0 0 3000 1500))
    (plane GND (polygon BOT 0 1000 200 2000 200 2000 1300 1000 1300 1000 200))
    (via via40)
    (rule (width 10) (clearance 8))
  )
  (placement
    (component TH
      (place UP 1100 450 front 0)
      (place DOWN 1300 300 front 0)
    )
    (component SM
      (place SA 900 600 front 0)
      (place SB 1400 100 front 0)
      (place TA 900 100 front 0)
      (place TB )" + sig2_end + R"( front 0)
    )
  )
  (library
    (image TH (pin th 1 0 0))
    (image SM (pin sm 1 0 0))
    (padstack th (shape (circle TOP 60)) (shape (circle BOT 60)) (attach off))
    (padstack sm (shape (circle BOT 10)) (attach off))
    (padstack via40 (shape (circle TOP 40)) (shape (circle BOT 40)) (attach off))
  )
  (network
    (net GND (pins UP-1 DOWN-1))
    (net SIG (pins SA-1 SB-1))
    (net SIG2 (pins TA-1 TB-1))
  )
  (wiring
    (wire (path BOT 10 900 600 1400 600 1400 100) (net SIG))
    (wire (path BOT 10 900 100 )" + sig2_end + R"() (net SIG2))
  )
))";
}

struct pocket {
  std::unique_ptr<design_builder> fresh = std::make_unique<design_builder>(0);
  term_typ* pour = nullptr;
  explicit pocket(const std::string& text) {
    std::filesystem::remove_all(load_design_text(text, "kv_pour_guard_"));
    for (term_typ* t = find_net("GND")->first_term; t; t = t->pterm)
      if (is_plane_copper(t)) pour = t;
  }
  ~pocket() { reset_compiled_rules(); }
  bool pins_joined() const {
    const pour_joins j = refill_pour_term(pour);
    const term_typ* up = find_component_pin(find_component("UP"), "1");
    const term_typ* down = find_component_pin(find_component("DOWN"), "1");
    int g_up = -1, g_down = -1;
    for (size_t i = 0; i < j.terms.size(); ++i) {
      if (j.terms[i] == up) g_up = j.group[i];
      if (j.terms[i] == down) g_down = j.group[i];
    }
    return j.ok && g_up >= 0 && g_up == g_down;
  }
  static int shape_count(const char* net) {
    int n = 0;
    for (const shape_typ* s = find_net(net)->first_wire->shape; s; s = s->next) ++n;
    return n;
  }
};

// Which terminals each pour piece reached before a change and after it:
// the change parts them when a terminal lost its piece or one piece became
// two; joining pieces, or reaching a piece at last, parts nothing.
TEST(PourGuard, PartedWhenAPieceLosesATerminalOrFallsInTwo) {
  // Terminals stand only as names here: the guard compares them, nothing more.
  term_typ* t[4];
  for (uintptr_t i = 0; i < 4; ++i) t[i] = reinterpret_cast<term_typ*>((i + 1) * 64);
  auto joins = [&](std::vector<int> group) {
    pour_joins j;
    j.ok = true;
    j.terms.assign(t, t + 4);
    j.group = std::move(group);
    return j;
  };
  const struct {
    const char* what;
    std::vector<int> before, after;
    bool parted;
  } cases[] = {
      {"nothing moved", {0, 0, 1, 1}, {0, 0, 1, 1}, false},
      {"the pieces were numbered again", {0, 0, 1, 1}, {1, 1, 0, 0}, false},
      {"two pieces joined into one", {0, 0, 1, 1}, {0, 0, 0, 0}, false},
      {"a terminal reaches a piece at last", {0, 0, -1, 1}, {0, 0, 1, 1}, false},
      {"a lone terminal keeps a piece of its own", {0, 0, 1, 2}, {0, 0, 1, 3}, false},
      {"one piece fell in two", {0, 0, 1, 1}, {0, 2, 1, 1}, true},
      {"a terminal was cut off every piece", {0, 0, 1, 1}, {0, 0, 1, -1}, true},
      {"a lone terminal's own piece was filled in", {0, 0, 1, 2}, {0, 0, 1, -1}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pour_guard::parted(joins(c.before), joins(c.after)), c.parted);
  }
}

// The "miter" command's corner pass over the pocket: SIG's corner is still
// mitred, but only by a mitre that leaves the neck open.
TEST(PourGuard, CornerPassNeverClosesAPoursLastNeck) {
  const struct {
    const char* what;
    std::string sig2_end;
  } cases[] = {
      {"SIG2 ends 45 from each leg: the larger mitres close the neck", "1355 555"},
      {"SIG2 ends far from the corner: the mitre leaves room", "1200 400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pocket d(pocket_board(c.sig2_end));
    ASSERT_NE(d.pour, nullptr);
    ASSERT_TRUE(d.pins_joined());
    ASSERT_EQ(pocket::shape_count("SIG"), 2);
    set_corner_mode(corner_flags::kMiter | corner_flags::kPin | corner_flags::kSlant | corner_flags::kBend |
                        corner_flags::kTjunction,
                    0, 0, 0, 0, 0);
    corner_state().multi_pass = true;
    output_capture quiet;
    run_corner_pass();
    EXPECT_TRUE(d.pins_joined());
    EXPECT_GT(pocket::shape_count("SIG"), 2);
  }
}

}  // namespace
