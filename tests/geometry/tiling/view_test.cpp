// The free-space tiles in the design view: while "spacetile_graphics" is on
// every tile of the plane in view is filled, once, over the design; a
// picked tile is outlined in the highlight colour.  A recording canvas at a
// unit a pixel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "database/display/colour_table.h"
#include "geometry/shape.h"
#include "geometry/tiling/space_tile.h"
#include "geometry/tiling/space_tile_holder.h"
#include "gui/draw/space_tile_draw.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_redraw.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "platform/null_canvas.h"
#include "tiling_fixture.h"

void install_space_design_hooks();
void install_space_view_hooks();

namespace {

struct TileView : TilingTest {
  std::unique_ptr<platform::null_canvas> canvas = platform::make_null_canvas(400, 300);
  void SetUp() override {
    TilingTest::SetUp();
    install_space_design_hooks();
    install_space_view_hooks();
    space_holder_init();
    // The fixture builds its tiles in record 0.
    space_tile_holder().viewed_layer = 0;
    reset_view_state();
    attach_view_canvas(canvas.get());
    view_zoom_base(0, 0, 400, 300);
  }
  void TearDown() override {
    space_tile_holder().graphics = false;
    space_tile_holder().set(nullptr);
    space_holder_init();
    attach_view_canvas(nullptr);
    reset_view_state();
    TilingTest::TearDown();
  }
};

TEST_F(TileView, TheTilesInViewAreFilledWhileSpacetileGraphicsIsOn) {
  rect(OBJ_KEEPOUT, 100, 100, 150, 150, 1);
  buildArea(20, 20, 380, 280, 1, false);
  const size_t tile_count = tiles().size();
  ASSERT_GT(tile_count, 1u);
  space_tile_holder().set(plane);
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "on" : "off");
    space_tile_holder().graphics = on;
    canvas->forget_operations();
    redraw_view();
    EXPECT_EQ(static_cast<size_t>(canvas->count("fill_polygon")), on ? tile_count : 0u);
  }
  // Picked, a tile is outlined in the highlight colour.
  canvas->forget_operations();
  space_tile_highlight(tiles()[0], 0);
  char highlight[16];
  std::snprintf(highlight, sizeof highlight, "pen %06x ", slot_rgb(colour_category::kHighlight));
  bool highlighted = false;
  int drawn = 0;
  for (const std::string& op : canvas->operations()) {
    if (op.rfind("pen ", 0) == 0) highlighted = op.rfind(highlight, 0) == 0;
    else drawn += highlighted;
  }
  EXPECT_GE(drawn, 4) << "a side at least for each of the four box sides";
}

}  // namespace
