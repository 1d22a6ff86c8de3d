// The layer panel without a display: which rows it shows and under which
// names, the command lines its controls run, and how it follows the GUI
// variables that the layer commands set.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "checks/conflict_markers.h"
#include "database/display/colour_table.h"
#include "database/layers.h"
#include "gui/shell/layer_panel.h"
#include "gui/toolkit/leaves.h"
#include "gui/toolkit/managers.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_text.h"
#include "support/design_builder.h"

namespace {

std::vector<std::string> panel_ran;
int note_panel_line(const char* line) {
  panel_ran.push_back(line);
  return 0;
}

std::string panel_variable(const std::string& name) {
  char* text = gui_get_variable_string(name.c_str(), 1);
  std::string out = text ? text : "";
  free_string(text);
  return out;
}

ZORWidgetObject* panel_child(ZORWidgetObject* w, const std::string& name) {
  for (ZORWidgetObject* c : w->getChildren())
    if (c->name() == name) return c;
  return nullptr;
}

// Four layers (the third a power layer) and the built-in display layers;
// the panel's commands are noted instead of run.
struct LayerPanel : testing::Test {
  design_builder design{4};
  bool watches_before = variable_watches_enabled;
  void SetUp() override {
    reset_layer_panel();
    if (builtin_layer_count() == 0) create_color_layers();
    layer_record(3)->kind_flags |= layer_kind_bits::kPower;
    for (int z = 1; z <= 4; ++z) layer_record(z)->flags |= layer_flags::kFlag0;
    panel_ran.clear();
    set_command_executor(note_panel_line);
    variable_watches_enabled = true;
  }
  void TearDown() override {
    set_command_executor(nullptr);
    variable_watches_enabled = watches_before;
    ic_mode_flag = false;
    reset_layer_panel();
  }
  std::vector<std::string> row_names() {
    std::vector<std::string> names;
    for (const layer_panel_row& r : layer_panel_rows()) names.push_back(r.name);
    return names;
  }
};

TEST_F(LayerPanel, RowsAreTheRoutingLayersThenTheShownDisplayLayers) {
  const std::vector<layer_panel_row> rows = layer_panel_rows();
  ASSERT_GT(rows.size(), 4u);
  for (int z = 1; z <= 4; ++z) {
    const layer_panel_row& r = rows[static_cast<size_t>(z - 1)];
    EXPECT_EQ(r.layer, layer_record(z));
    EXPECT_TRUE(r.routing);
    // A power layer has no enable marker and no direction choice.
    EXPECT_EQ(r.signal, z != 3) << r.name;
  }
  for (size_t k = 4; k < rows.size(); ++k) EXPECT_FALSE(rows[k].routing || rows[k].signal) << rows[k].name;
  // Display layers show under their catalogue names, with the mark of a
  // translated name.
  const std::vector<std::string> names = row_names();
  EXPECT_NE(std::find(names.begin(), names.end(), "Guides_"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Wire Grid_"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "Pin_"), names.end());
  // The front and back component layers belong to PCB designs.
  EXPECT_NE(std::find(names.begin(), names.end(), "Place_back_"), names.end());
  ic_mode_flag = true;
  const std::vector<std::string> ic = row_names();
  EXPECT_EQ(std::find(ic.begin(), ic.end(), "Place_back_"), ic.end());
}

TEST(LayerGuiId, DropsDotsAndBlanks) {
  const std::pair<const char*, const char*> cases[] = {
      {"Top.1", "Top1"}, {"Wiring Polygons_", "WiringPolygons_"}, {"L1", "L1"}, {"", ""}, {". .", ""}};
  for (const auto& [text, id] : cases) EXPECT_EQ(layer_gui_id(text), id) << text;
}

TEST_F(LayerPanel, HidingALayerShowsItUnselectedAndStopsItsDrawing) {
  layer_typ* l2 = layer_record(2);
  set_layer_view_toggle(l2, false);
  EXPECT_EQ(panel_variable("L2_view"), "off");
  EXPECT_EQ(panel_variable("L2_select"), "off");
  EXPECT_EQ(l2->visible, 0);
  EXPECT_FALSE(layer_visible(l2));
  set_layer_view_toggle(l2, true);
  EXPECT_EQ(panel_variable("L2_view"), "on");
  EXPECT_EQ(panel_variable("L2_select"), "on");
  EXPECT_EQ(l2->visible, 1);
}

// A copper area of N1 drawn with wire-plow holds a piece of N3's wire far
// from its edges: a pair the wiring-polygon check alone looks at.
constexpr const char* kPlowedArea = R"((pcb board.dsn
  (resolution mil 10) (unit mil)
  (structure
    (layer TOP (type signal)) (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 2000 1500))
    (rule (width 10) (clearance 8)))
  (placement (component PAD (place A 200 200 front 0) (place D 500 200 front 0) (place E 1900 1400 front 0)))
  (library
    (image PAD (pin smd 1 0 0))
    (padstack smd (shape (rect TOP -25 -25 25 25)) (attach off)))
  (network (net N1 (pins A-1)) (net N3 (pins D-1 E-1)))
  (wiring
    (wire (polygon TOP 0 300 500 1800 500 1800 1300 1100 1450 300 1300 (wireplow on)) (net N1))
    (wire (path TOP 10 500 600 700 600) (net N3)))))";

TEST(WiringPolygonsRow, ShowingItChecksTheWiringPolygonsAndHidingItTakesTheirMarkersAway) {
  const std::filesystem::path folder = load_design_text(kPlowedArea, "kv_poly_row_");
  layer_typ* row = find_builtin_layer("poly_wire");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(layer_gui_id(layer_gui_name(row)), "WiringPolygons_");
  ASSERT_EQ(run_line("setup_check (polygon_wire on)"), 0);
  // The whole check leaves the pair to the wiring-polygon check.
  ASSERT_EQ(run_line("check"), 0);
  EXPECT_EQ(count_conflict_markers(), 0);
  set_layer_view_toggle(row, true);
  EXPECT_EQ(count_conflict_markers(), 1);
  set_layer_view_toggle(row, false);
  EXPECT_EQ(count_conflict_markers(), 0);
  // With the wiring-polygon check type off the row is only a view.
  ASSERT_EQ(run_line("setup_check (polygon_wire off)"), 0);
  set_layer_view_toggle(row, true);
  EXPECT_EQ(count_conflict_markers(), 0);
  std::filesystem::remove_all(folder);
}

// A panel built as the form reader builds it; its controls reached by the
// row ID and the control's name.
struct BuiltPanel : LayerPanel {
  std::unique_ptr<ZORWColumn> parent = std::make_unique<ZORWColumn>("popup", nullptr);
  ZORWidgetObject* panel = nullptr;
  void SetUp() override {
    LayerPanel::SetUp();
    panel = build_layer_panel(nullptr, parent.get(), false, false);
    ASSERT_NE(panel, nullptr);
  }
  ZORWidgetObject* control(const char* row, const char* name) {
    ZORWidgetObject* r = panel_child(panel, row);
    return r ? panel_child(r, name) : nullptr;
  }
  void click(const char* row, const char* name) {
    ZORWidgetObject* w = control(row, name);
    ASSERT_NE(w, nullptr) << row << "." << name;
    w->handleCommand(0, nullptr);
  }
};

TEST_F(BuiltPanel, EachControlRunsItsCommandLines) {
  struct action {
    const char* what;
    std::function<void(BuiltPanel&)> act;
    std::vector<std::string> lines;
  };
  auto choose = [](const char* row, int code) {
    return [row, code](BuiltPanel& p) { static_cast<ZORWOption*>(p.control(row, "direction"))->choose(code); };
  };
  auto press = [](const char* row, const char* name) { return [row, name](BuiltPanel& p) { p.click(row, name); }; };
  const action actions[] = {
      {"view toggle", press("L2", "view"), {"vset L2 off", "repaint"}},
      {"label", press("L1", "label"), {"vset L1 off", "repaint"}},
      {"display layer", press("Guides_", "view"), {"vset system Unroute off", "repaint"}},
      {"select toggle", press("L4", "select"), {"sset L4 off"}},
      {"no direction", choose("L1", 0), {"unselect layer L1"}},
      {"direction", choose("L2", 1), {"direction L2 vertical", "select layer L2"}},
      {"diagonal", choose("L4", 6), {"direction L4 negative_diagonal", "select layer L4"}},
      {"setup button", press("Guides_", "setup_layer"), {"popup unroute"}},
      {"all view", press("AllSignalLayers", "viewtitle"),
       {"vset L1 off", "vset L2 off", "vset L3 off", "vset L4 off", "repaint"}},
      {"all select", press("AllSignalLayers", "select"), {"sset L1 off", "sset L2 off", "sset L3 off", "sset L4 off"}},
      // Turned off, every signal layer but the one kept to route on.
      {"all enable", press("AllSignalLayers", "pencil"), {"edit_enable_layer L2 L4 off"}},
      {"marker", press("L2", "layers_pencil"), {"edit_enable_layer L2 off"}},
  };
  for (const action& a : actions) {
    panel_ran.clear();
    a.act(*this);
    EXPECT_EQ(panel_ran, a.lines) << a.what;
  }
  // A power row has neither marker nor direction; grids have no select.
  EXPECT_EQ(control("L3", "layers_pencil"), nullptr);
  EXPECT_EQ(control("L3", "direction"), nullptr);
  EXPECT_EQ(control("WireGrid_", "select"), nullptr);
  EXPECT_NE(control("WireGrid_", "view"), nullptr);
}

TEST_F(BuiltPanel, NamesThatWouldBreakALineAreQuoted) {
  layer_record(1)->name = "Top (1);x";
  parent = std::make_unique<ZORWColumn>("popup", nullptr);
  panel = build_layer_panel(nullptr, parent.get(), false, false);
  click("Top(1);x", "select");
  EXPECT_EQ(panel_ran, (std::vector<std::string>{"sset \"Top (1);x\" off"}));
}

TEST_F(BuiltPanel, TheMarkerEnablesADisabledLayerAndKeepsOneEnabled) {
  for (int z : {2, 4}) set_layer_enable_toggle(layer_record(z), false);
  click("L2", "layers_pencil");
  EXPECT_EQ(panel_ran, (std::vector<std::string>{"edit_enable_layer L2 on"}));
  // L1 is the only enabled signal layer: it stays so, and the user is told.
  panel_ran.clear();
  output_capture said;
  click("L1", "layers_pencil");
  const std::string text = said.out() + said.err();
  EXPECT_TRUE(panel_ran.empty());
  EXPECT_NE(text.find("You must have one layer active."), std::string::npos) << text;
}

TEST_F(BuiltPanel, ControlsFollowTheLayerVariables) {
  auto view = [&](const char* row) { return static_cast<ZORWColourToggle*>(control(row, "view"))->checked(); };
  auto selected = [&](const char* row) { return static_cast<ZORWToggleButton*>(control(row, "select"))->checked(); };
  EXPECT_TRUE(view("L2"));
  EXPECT_TRUE(selected("L2"));
  // What a typed "vset L2 off" does reaches the row.
  set_layer_view_toggle(layer_record(2), false);
  EXPECT_FALSE(view("L2"));
  EXPECT_FALSE(selected("L2"));
  EXPECT_TRUE(view("L1"));
  set_layer_enable_toggle(layer_record(4), false);
  EXPECT_FALSE(static_cast<ZORWToggleButton*>(control("L4", "layers_pencil"))->checked());
  // What a typed "direction L1 horizontal" does.
  set_layer_direction_toggle(layer_record(1), LAYER_HORIZONTAL);
  EXPECT_EQ(static_cast<ZORWOption*>(control("L1", "direction"))->selected(), 2);
  // A value out of range leaves the choice.
  gui_set_variable("L1_direction", "9", nullptr, 2);
  EXPECT_EQ(static_cast<ZORWOption*>(control("L1", "direction"))->selected(), 2);
  // A click whose command changed nothing leaves the toggle as the layer is.
  click("L1", "view");
  EXPECT_TRUE(view("L1"));
  // Gone with its panel, a row no longer watches.
  parent.reset();
  EXPECT_EQ(gui_watch_count("L2_view", 1), 0);
}

// New colours for a layer reach its row's label and view toggle.
TEST_F(BuiltPanel, ARefreshRecoloursTheRows) {
  ASSERT_TRUE(set_named_color(50, "panel_green", 0, 255, 0));
  set_category_colour(signal_layer_category(1), 50);
  gui_display::layer_panel_refresh();
  EXPECT_EQ(static_cast<ZORWColourToggle*>(control("L1", "view"))->rgb, 0x00FF00u);
  EXPECT_EQ(static_cast<ZORWLabel*>(control("L1", "label"))->textColour, 0x00FF00u);
  EXPECT_NE(static_cast<ZORWColourToggle*>(control("L2", "view"))->rgb, 0x00FF00u);
  reset_colour_table();
}

}  // namespace
