// The outline a user digitises for a keepout or a room, drawn over the view
// in the colour of the layers the ghost word chose for it.  Ten units a
// pixel on a recording canvas over the two layers L1 and L2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geometry/area_points.h"
#include "gui/draw/view_colours.h"
#include "runtime/output.h"
#include "support/command_line.h"
#include "view_fixture.h"

namespace {

using outline_fixture = view_fixture;

// The pens of the lines drawn along the outline's first edge, pixel
// (100, 200) to (200, 200).
std::vector<std::string> edge_pens(const platform::null_canvas& canvas) {
  std::vector<std::string> pens;
  std::string pen;
  for (const std::string& op : canvas.operations()) {
    if (op.rfind("pen ", 0) == 0) pen = op.substr(4, 6);
    if (op == "line 100 200 200 200" || op == "line 200 200 100 200") pens.push_back(pen);
  }
  return pens;
}

// The area word that adds the point (x, y), given in design units.
std::string add_point(int32_t x, int32_t y) {
  std::string line = "area add_pt ";
  line += format_dbu(x);
  line += " ";
  line += format_dbu(y);
  return line;
}

TEST_F(outline_fixture, TheOutlineBeingDigitisedIsDrawnInTheColourOfItsLayers) {
  struct outline_case {
    const char* name;
    const char* mode;
    std::vector<std::string> words;  // typed before the outline is drawn
    int result;                      // of the last word
    int zlo, zhi;                    // whose colour the outline is drawn in
  } cases[] = {
      {"before any choice: the colour of every layer", "mode edit keepout", {}, 0, 1, 2},
      {"a keepout's on the back layer", "mode edit keepout", {"ghost layer L2"}, 0, 2, 2},
      {"a room's on the front layer", "mode edit room", {"ghost layer L1"}, 0, 1, 1},
      {"signal takes every layer again", "mode edit room", {"ghost layer L1", "ghost layer signal"}, 0, 1, 2},
      {"a name that is no layer fails and leaves the choice", "mode edit keepout", {"ghost layer L2", "ghost layer L9"},
       1, 2, 2},
      // Nothing a placement pick draws follows these layers.
      {"the place pick leaves the choice", "mode place", {"ghost layer L2"}, 0, 1, 2},
  };
  for (const outline_case& c : cases) {
    SCOPED_TRACE(c.name);
    area_set_outline_layers(0, 0);
    ASSERT_EQ(run_line(c.mode), 0);
    int result = 0;
    for (const std::string& word : c.words) result = run_line(word);
    EXPECT_EQ(result, c.result);
    ASSERT_EQ(run_line("mode measure"), 0);
    // Two points 1000 units apart, 1000 units below the top of the board:
    // the view shows the edge as soon as its second point is added.
    ASSERT_EQ(run_line(add_point(1000, 1000)), 0);
    canvas->forget_operations();
    ASSERT_EQ(run_line(add_point(2000, 1000)), 0);
    EXPECT_EQ(edge_pens(*canvas), std::vector<std::string>{rgb_hex(slot_rgb(layer_range_slot(c.zlo, c.zhi)))});
    // Taken back, it is drawn no more.
    canvas->forget_operations();
    ASSERT_EQ(run_line("area backup_pt"), 0);
    EXPECT_EQ(edge_pens(*canvas), std::vector<std::string>{});
    ASSERT_EQ(run_line("area clear"), 0);
  }
  area_set_outline_layers(0, 0);
}

TEST_F(outline_fixture, ALayerNameThatIsNoLayerIsReported) {
  ASSERT_EQ(run_line("mode edit keepout"), 0);
  std::string out;
  EXPECT_EQ(run_line("ghost layer L9", &out), 1);
  EXPECT_NE(out.find("Unrecognized layer L9"), std::string::npos) << out;
  run_line("mode measure");
  area_set_outline_layers(0, 0);
}

}  // namespace
