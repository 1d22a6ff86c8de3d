// Power rings on real boards: the rings of a supply net and GND, on both
// copper layers or on one with jumpers on the other, are laid beside the
// components and add no conflict to the board, and the command's net set-up
// leaves every ring net whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/session/switches.h"
#include "database/units.h"
#include "database/wire.h"
#include "runtime/layout_mode.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/corpus_boards.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

namespace fs = std::filesystem;

int conflicts() {
  output_capture quiet;
  check_all_conflicts(-1);
  return conflict_cross_total + conflict_clear_total;
}

TEST(ring_corpus, RingsAddNoConflict) {
  // Boards whose rings once ran into each other or put a via on a pad; with
  // one primary layer, the vias a jumper lands on.
  const struct {
    const char* board;
    const char* supply;
    const char* layers;  // the sub-lists after the nets
  } rows[] = {
      {"boards_shift-register-demo-v2", "+9V", "(primary_layer F.Cu B.Cu)"},
      {"PiBook_pibook", "+3V3", "(primary_layer F.Cu B.Cu)"},
      {"59pct_keyboard", "VCC", "(primary_layer Front Back)"},
      {"RGBMatrixPanelCPLD-PhotonBackpack_RGBMatrixPanel_CPLD", "+5V", "(primary_layer F.Cu B.Cu)"},
      {"boards_shift-register-demo-v2", "+9V", "(primary_layer F.Cu) (jumper_layer B.Cu)"},
      {"PiBook_pibook", "+3V3", "(primary_layer F.Cu) (jumper_layer B.Cu)"},
  };
  const fs::path root = fs::path(KV_DESIGNS_DIR) / "pcbench";
  if (!fs::is_directory(root)) GTEST_SKIP() << "no designs folder";
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.board) + " " + r.layers);
    std::ifstream in(root / r.board / "unrouted.dsn");
    ASSERT_TRUE(in) << "board missing";
    std::stringstream text;
    text << in.rdbuf();
    // The ring command belongs to the IC layout: the board is read as one.
    std::string design = text.str();
    const size_t head = design.find("(pcb ");
    ASSERT_NE(head, std::string::npos);
    design.replace(head, 5, "(ic ");
    ic_mode_flag = true;
    {
      design_builder fresh{0};
      // The design's own folder goes however the checks below end.
      struct folder_remover {
        fs::path folder;
        ~folder_remover() { fs::remove_all(folder); }
      } const scratch{load_design_text(design, "kv_ring_corpus_")};
      ASSERT_EQ(conflicts(), 0) << "the board as given";
      const std::string line =
          std::string("proute ring (net ") + r.supply + " GND) " + r.layers;
      int result = -1;
      const std::string said = run_command_line(line.c_str(), &result);
      EXPECT_EQ(result, 0) << said;
      for (const char* name : {r.supply, "GND"}) {
        const net_typ* n = find_net(name);
        ASSERT_NE(n, nullptr) << name;
        EXPECT_GT(count_net_wires(n), 0) << name << " has rings";
      }
      EXPECT_EQ(conflicts(), 0);
      EXPECT_EQ(net_structure_errors("proute ring"), "");
    }
    ic_mode_flag = false;
    reset_units();
    reset_startup_settings();
  }
}

}  // namespace
