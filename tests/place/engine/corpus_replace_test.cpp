// A real board with its designer's placement: every component taken off
// and placed again by the engine lands on the board clear of the others;
// the half-perimeter wire length against the designer's is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "database/component.h"
#include "database/net.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/units.h"
#include "place/commands/place_ops.h"
#include "place/engine/engine_entry.h"
#include "place/engine/place_engine_state.h"
#include "shell/load_design.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace fs = std::filesystem;

namespace {

// Sum over the nets of the box of their component pins.
int64_t half_perimeter() {
  int64_t sum = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    bool any = false;
    int64_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (!t->isPinOrSmd() || !t->component()) continue;
      xlo = any ? std::min<int64_t>(xlo, t->x) : t->x;
      ylo = any ? std::min<int64_t>(ylo, t->y) : t->y;
      xhi = any ? std::max<int64_t>(xhi, t->x) : t->x;
      yhi = any ? std::max<int64_t>(yhi, t->y) : t->y;
      any = true;
    }
    if (any) sum += (xhi - xlo) + (yhi - ylo);
  }
  return sum;
}

struct box {
  int32_t xlo, ylo, xhi, yhi;
};

box box_of(const place_typ* c) {
  box b{};
  int zlo, zhi;
  component_bbox(c, &b.xlo, &b.ylo, &b.xhi, &b.yhi, &zlo, &zhi);
  return b;
}

bool through_hole(const place_typ* c) { return plc_image(plc_side_image(c, c->side)).mount_kind == 0; }

}  // namespace

TEST(PlaceEngineCorpus, PlacingADesignerBoardAgainLeavesNoOverlap) {
  const fs::path board = fs::path(KV_DESIGNS_DIR) / "pcbench" / "boards_shift-register-demo-v2" / "unrouted.dsn";
  if (!fs::exists(board)) GTEST_SKIP() << "no board at " << board;
  design_builder db{0};
  reset_startup_settings();
  const fs::path copy = scratch_copy_of_design(board);
  startup.design_dir = copy.parent_path().string();
  {
    output_capture quiet;
    reset_units();
    set_master_unit("MIL", 1);
    ASSERT_NO_THROW(load_design(copy.string().c_str()));
  }
  plc_engine_reset();
  const int64_t designer = half_perimeter();
  ASSERT_GT(designer, 0);

  std::vector<place_typ*> all;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) all.push_back(c);
  for (place_typ* c : all)
    if (!c->fixed()) plc_park_component(c), plc_set_placed(c, false);
  plc_engine.comp_scope = 9;
  place_typ* result = nullptr;
  {
    output_capture quiet;
    EXPECT_EQ(test_main(0, 0, 1, 1, &result), 0);
  }

  int placed = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    const place_typ* a = all[i];
    if (!plc_is_placed(a)) continue;
    ++placed;
    const box ba = box_of(a);
    for (size_t j = i + 1; j < all.size(); ++j) {
      const place_typ* b = all[j];
      if (!plc_is_placed(b) || (a->side != b->side && !through_hole(a) && !through_hole(b))) continue;
      const box bb = box_of(b);
      EXPECT_FALSE(ba.xlo < bb.xhi && bb.xlo < ba.xhi && ba.ylo < bb.yhi && bb.ylo < ba.yhi)
          << a->name() << " overlaps " << b->name();
    }
  }
  EXPECT_EQ(placed, static_cast<int>(all.size()));
  const int64_t ours = half_perimeter();
  std::printf("half-perimeter: placed %lld designer %lld ratio %.3f (%d of %zu components placed)\n",
              static_cast<long long>(ours), static_cast<long long>(designer), double(ours) / double(designer), placed,
              all.size());
}
