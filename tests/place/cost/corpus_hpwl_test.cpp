// On a real board with its designer's placement, the half-perimeter wire
// length the engine's measures give equals a sum over the nets' pin boxes
// taken straight from the design records.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <set>

#include "database/component.h"
#include "database/net.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/units.h"
#include "place/engine/connectivity.h"
#include "place/engine/place_cost.h"
#include "runtime/termination.h"
#include "shell/load_design.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace fs = std::filesystem;

TEST(PlaceCostCorpus, HalfPerimeterOfTheDesignerPlacement) {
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

  // Independent: per net, the box of its component pins; per component, the
  // sum of the boxes of its signal nets.
  int64_t net_sum = 0, comp_sum = 0;
  int nets = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    bool any = false;
    int64_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
    std::set<const place_typ*> comps;
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (!(t->node() == PIN || t->node() == SMD) || !t->component()) continue;
      comps.insert(t->component());
      xlo = any ? std::min<int64_t>(xlo, t->x) : t->x;
      ylo = any ? std::min<int64_t>(ylo, t->y) : t->y;
      xhi = any ? std::max<int64_t>(xhi, t->x) : t->x;
      yhi = any ? std::max<int64_t>(yhi, t->y) : t->y;
      any = true;
    }
    if (!any) continue;
    ++nets;
    net_sum += (xhi - xlo) + (yhi - ylo);
    if (!n->isPower()) comp_sum += static_cast<int64_t>(comps.size()) * ((xhi - xlo) + (yhi - ylo));
  }
  ASSERT_GT(nets, 10);

  plc_conn.clear();
  plc_cost = plc_cost_state{};
  plc_connectivity_setup(1);
  for (plc_comp_rec& c : plc_conn.comps) ASSERT_TRUE(c.placed) << c.name;
  double measured = 0.0;
  for (size_t n = 0; n < plc_conn.nets.size(); ++n) plc_net_bbox_cost(static_cast<int>(n), &measured);
  EXPECT_DOUBLE_EQ(measured, static_cast<double>(net_sum));

  // The bounding-box kernel of every component, with the turn and side
  // penalties off and no net left out by size, sums each signal net's box
  // once per component on it.
  plc_conn.set.net_size_limit_small = plc_conn.set.net_size_limit_large = INT_MAX;
  plc_cost.side_weight_same = plc_cost.side_weight_other = 0.0;
  double kernels = 0.0;
  for (size_t c = 0; c < plc_conn.comps.size(); ++c) {
    plc_conn.comps[c].discrete = 0;
    double cost = 0.0;
    plc_cost_bbox(static_cast<int>(c), plc_conn.comps[c].side, -1, 0, &cost);
    kernels += cost;
  }
  EXPECT_DOUBLE_EQ(kernels, static_cast<double>(comp_sum));
  plc_conn.clear();
}
