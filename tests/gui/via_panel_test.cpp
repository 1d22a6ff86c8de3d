// The add-via forms without a display: a row per routing layer, greyed
// where no via can go, a button per via showing its size on the layer, and
// the command lines a click sends.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "database/interactive/irt_state.h"
#include "database/layers.h"
#include "gui/shell/layer_panel.h"
#include "gui/toolkit/bitmaps.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/leaves.h"
#include "gui/toolkit/managers.h"
#include "runtime/config_sources.h"
#include "runtime/messages.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

std::vector<std::string> sent;
int note_line(const char* line) {
  sent.push_back(line);
  return 0;
}

ZORWidgetObject* child(ZORWidgetObject* w, const std::string& name) {
  for (ZORWidgetObject* c : w->getChildren())
    if (c->name() == name) return c;
  return nullptr;
}

// Four layers, the third a power plane; a through via of pads 10 wide and
// a via from L1 to L2 of pads 20 wide (in mils of resolution 10).
constexpr const char* kTwoVias = R"((pcb vias.dsn
  (resolution mil 10) (unit mil)
  (structure
    (layer L1 (type signal)) (layer L2 (type signal)) (layer GND (type power)) (layer L4 (type signal))
    (boundary (rect pcb 0 0 1000 1000))
    (via small big12)
    (rule (width 10) (clearance 8)))
  (placement)
  (library
    (padstack small (shape (rect L1 -5 -5 5 5)) (shape (rect L2 -5 -5 5 5)) (shape (rect L4 -5 -5 5 5)))
    (padstack big12 (shape (rect L1 -10 -10 10 10)) (shape (rect L2 -10 -10 10 10))))
  (network (net A)))
)";
// Only the L1-L2 via.
constexpr const char* kBlindOnly = R"((pcb vias.dsn
  (resolution mil 10) (unit mil)
  (structure
    (layer L1 (type signal)) (layer L2 (type signal)) (layer GND (type power)) (layer L4 (type signal))
    (boundary (rect pcb 0 0 1000 1000))
    (via big12)
    (rule (width 10) (clearance 8)))
  (placement)
  (library (padstack big12 (shape (rect L1 -10 -10 10 10)) (shape (rect L2 -10 -10 10 10))))
  (network (net A)))
)";

struct ViaPanel : testing::Test {
  design_builder db{0};
  std::filesystem::path folder;
  std::unique_ptr<ZORWColumn> parent = std::make_unique<ZORWColumn>("popup", nullptr);
  ZORWidgetObject* panel = nullptr;
  void load(const char* text, bool rotated = false) {
    unbuild_zone_indexes();
    folder = load_design_text(text, "kv_via_panel_");
    reset_layer_panel();
    irt_globals().z1 = 1, irt_globals().z2 = 2;
    panel = build_layer_panel(nullptr, parent.get(), true, rotated);
    ASSERT_NE(panel, nullptr);
    sent.clear();
    set_command_executor(note_line);
  }
  void TearDown() override {
    set_command_executor(nullptr);
    parent.reset();
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
  ZORWidgetObject* control(const char* row, const char* name) {
    ZORWidgetObject* r = child(panel, row);
    return r ? child(r, name) : nullptr;
  }
  bool greyed(const char* row) {
    auto* label = dynamic_cast<ZORWFormObject*>(control(row, "label"));
    return label && !label->isSensitive();
  }
  gui_pixmap* picture(const char* row, const char* via) {
    auto* b = dynamic_cast<ZORWPixmapButton*>(control(row, via));
    return b ? b->pixmap() : nullptr;
  }
  void click(const char* row, const char* name) {
    ZORWidgetObject* w = control(row, name);
    ASSERT_NE(w, nullptr) << row << "." << name;
    w->handleCommand(0, nullptr);
  }
};

gui_pixmap* named(const char* name) { return get_named_bitmap(name, nullptr, nullptr); }

TEST_F(ViaPanel, RowsAreTheRoutingLayersWithAButtonPerViaSizedByItsPadThere) {
  load(kTwoVias);
  std::vector<std::string> rows;
  for (ZORWidgetObject* r : panel->getChildren()) rows.push_back(r->name());
  // No display layers and no "All Signal Layers" row in via mode; the
  // power plane after the signal layers.
  EXPECT_EQ(rows, (std::vector<std::string>{"L1", "L2", "L4", "GND"}));
  // A power plane is greyed and has no via buttons.
  EXPECT_TRUE(greyed("GND"));
  EXPECT_EQ(control("GND", "small_Via"), nullptr);
  EXPECT_FALSE(greyed("L4"));
  // Two sizes: the small pads show as via4, the big ones as via8, a layer
  // the via does not reach as via0.
  EXPECT_EQ(picture("L1", "small_Via"), named("via4"));
  EXPECT_EQ(picture("L1", "big12_Via"), named("via8"));
  EXPECT_EQ(picture("L4", "small_Via"), named("via4"));
  EXPECT_EQ(picture("L4", "big12_Via"), named("via0"));
}

TEST_F(ViaPanel, ALayerNoViaReachesIsGreyedAndItsLabelSendsNothing) {
  load(kBlindOnly);
  EXPECT_FALSE(greyed("L2"));
  EXPECT_TRUE(greyed("L4"));
  // One size alone shows as via6.
  EXPECT_EQ(picture("L2", "big12_Via"), named("via6"));
  EXPECT_EQ(picture("L4", "big12_Via"), named("via0"));
  click("L4", "label");
  EXPECT_TRUE(sent.empty());
}

TEST_F(ViaPanel, AClickClosesTheFormAndAddsTheViaToTheRowsLayer) {
  load(kTwoVias);
  struct clicked {
    const char* row;
    const char* control;
    std::vector<std::string> lines;
  };
  const clicked cases[] = {
      // A button names its via.
      {"L4", "small_Via", {"popdown_form add_via", "edit_add_via small L4"}},
      {"L2", "big12_Via", {"popdown_form add_via", "edit_add_via big12 L2"}},
      // The label takes the via routing chooses for the layer pair.
      {"L4", "label", {"popdown_form add_via", "edit_add_via small L4"}},
  };
  for (const clicked& c : cases) {
    sent.clear();
    click(c.row, c.control);
    EXPECT_EQ(sent, c.lines) << c.row << "." << c.control;
  }
}

TEST_F(ViaPanel, TheRotatedFormAddsARotatedVia) {
  load(kTwoVias, true);
  click("L4", "small_Via");
  EXPECT_EQ(sent, (std::vector<std::string>{"popdown_form add_via_rotated", "edit_add_rotated_via small L4"}));
}

TEST_F(ViaPanel, NoViaBetweenTheLayersIsSaidAndNoViaIsAsked) {
  load(kBlindOnly);
  output_capture said;
  layer_via_clicked("add_via", find_design_layer("L4"), false, -1);
  EXPECT_EQ(sent, (std::vector<std::string>{"popdown_form add_via"}));
  const std::string text = said.out() + said.err();
  EXPECT_NE(text.find("No selected via exists between layers L1 and L4."), std::string::npos) << text;
}

TEST(ViaSizeBitmap, FewSizesTakeTheLargerPicturesAndManyTheFourSmallest) {
  struct table {
    std::vector<std::vector<int32_t>> cells;
    std::vector<std::pair<int32_t, const char*>> shown;
  };
  const table cases[] = {
      {{{10}, {10}, {0}}, {{10, "via6"}, {0, "via0"}}},
      {{{10, 20}}, {{10, "via4"}, {20, "via8"}}},
      {{{10, 20, 30}}, {{10, "via2"}, {20, "via4"}, {30, "via6"}}},
      {{{10, 20}, {30, 40}, {50, 0}}, {{10, "via2"}, {40, "via8"}, {50, "via10"}, {0, "via0"}}},
  };
  for (const table& t : cases)
    for (const auto& [cell, name] : t.shown) EXPECT_STREQ(via_size_bitmap(cell, t.cells), name) << cell;
}

TEST(AddViaForms, AreBuiltIn) {
  install_layer_panel();
  for (const char* name : {"add_via", "add_via_rotated"}) EXPECT_NE(builtin_definition(name), nullptr) << name;
}

}  // namespace
