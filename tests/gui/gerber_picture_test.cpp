// The photoplot of each copper layer, drawn by gerbv, against the same
// layer drawn by the program's own view from the wires, pads and vias it
// holds: the two pictures show the same copper.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "database/display/colour_table.h"
#include "database/layers.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_redraw.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "platform/canvas.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "support/run_program.h"
#include "view_fixture.h"

namespace fs = std::filesystem;

namespace gerber_picture {

// The board is in tenths of a mil, 10,000 units an inch.  Ten units (a mil)
// a pixel: 1,000 dots an inch for gerbv, whose
// pictures are at most 2,000 pixels wide.
constexpr int kWidth = 1250, kHeight = 625, kUnitsPerPixel = 10, kDotsPerInch = 1000;
constexpr int32_t kLeft = -1250, kBottom = -625;  // the picture's lower left corner, design units
// The two renderers round a shape's edge each its own way: a pixel within
// two pixels of an edge in either picture may differ.  Elsewhere at most one
// copper pixel in a thousand may (a via flash left out of a layer file
// makes some 600 differ).
constexpr int kEdgeSlack = 2;
constexpr double kTolerance = 0.001;

// Pads of three shapes on the top layer (an octagon among them), vias,
// wires with corners on both layers, a plane on the bottom layer that no
// copper of its net reaches, and a power layer's plane between the two
// (copper of neither); the picture frames the board with a margin.  The
// board's outline is drawn in a colour of its own, not copper.
const char* const kBoard = R"((pcb gerbv.dsn
  (resolution mil 10) (unit mil)
  (structure
    (layer L1 (type signal)) (layer PWR (type power)) (layer L2 (type signal))
    (boundary (rect pcb 0 0 1000 500))
    (via via40)
    (rule (width 25) (clearance 8))
    (plane B (rect L2 100 40 950 250))
    (plane A (rect PWR 20 20 980 480))
  )
  (placement
    (component P (place R1 150 350 front 0))
    (component Q (place U1 850 350 front 0))
    (component O (place O1 550 250 front 0))
  )
  (library
    (padstack rectpad (shape (rect L1 -40 -30 40 30)))
    (padstack roundpad (shape (circle L1 70)))
    (padstack via40 (shape (circle signal 50)))
    (padstack octpad (shape (polygon L1 0 -20 -40 20 -40 40 -20 40 20 20 40 -20 40 -40 20 -40 -20)))
    (image P (pin rectpad 1 0 0) (pin rectpad 2 0 -200))
    (image Q (pin roundpad 1 0 0) (pin roundpad 2 0 -200))
    (image O (pin octpad 1 0 0))
  )
  (network (net A (pins R1-1 U1-1)) (net B (pins R1-2 U1-2)))
  (wiring
    (wire (path L1 25 150 350 400 350) (net A))
    (via via40 400 350 (net A))
    (wire (path L2 25 400 350 500 425 650 425 650 350) (net A))
    (via via40 650 350 (net A))
    (wire (path L1 25 650 350 850 350) (net A))
    (wire (path L1 25 150 150 450 150 450 75 750 75 850 150) (net B))
  )
))";

// The plane of the bottom layer, in design units.  The view hatches plane
// copper so that what lies under it shows: within its outline every pixel
// is copper.  (No other net's copper comes near it on its layer, so poured
// it is its outline.)
struct plane_area {
  int layer;
  int32_t xlo, ylo, xhi, yhi;
};
constexpr plane_area kPlane{2, 1000, 400, 9500, 2500};

// Whether pixel (i, j) of the picture lies inside the plane.
bool in_plane(int i, int j) {
  const int32_t x = kLeft + i * kUnitsPerPixel + kUnitsPerPixel / 2;
  const int32_t y = kBottom + (kHeight - j) * kUnitsPerPixel - kUnitsPerPixel / 2;
  return x >= kPlane.xlo && x <= kPlane.xhi && y >= kPlane.ylo && y <= kPlane.yhi;
}

// Copper pixels of a picture: those of one of the given colours.
std::vector<bool> copper_of(const std::vector<uint32_t>& px, const std::vector<uint32_t>& copper_colours) {
  std::vector<bool> copper(px.size());
  for (size_t k = 0; k < px.size(); ++k)
    for (uint32_t c : copper_colours) copper[k] = copper[k] || (px[k] & 0xFFFFFF) == c;
  return copper;
}

// Whether every pixel within the slack of (i, j) has the same value in the mask.
bool far_from_an_edge(const std::vector<bool>& m, int i, int j) {
  const bool v = m[static_cast<size_t>(j) * kWidth + i];
  for (int dj = -kEdgeSlack; dj <= kEdgeSlack; ++dj)
    for (int di = -kEdgeSlack; di <= kEdgeSlack; ++di) {
      const int x = i + di, y = j + dj;
      if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) continue;
      if (m[static_cast<size_t>(y) * kWidth + x] != v) return false;
    }
  return true;
}

TEST(GerberPicture, EachCopperLayerAsGerbvDrawsItIsTheLayerTheViewDraws) {
  const fs::path gerbv = find_on_path("gerbv");
  if (gerbv.empty()) GTEST_SKIP() << "gerbv is not installed";
  design_builder db{0};
  const view_detach detach;
  unbuild_zone_indexes();
  const fs::path folder = load_design_text(kBoard, "kv_gerber_picture_");
  ASSERT_EQ(run_line("write gerber " + (folder / "plot").string()), 0);
  reset_view_state();
  auto picture = platform::make_image_canvas(kWidth, kHeight);
  attach_view_canvas(picture.get());
  view_zoom_base(kLeft, kBottom, kLeft + kWidth * kUnitsPerPixel, kBottom + kHeight * kUnitsPerPixel);
  ASSERT_EQ(units_per_pixel(), kUnitsPerPixel);
  ASSERT_GT(redraw_view(), 0);
  if (std::getenv("KV_KEEP_PICTURES")) {
    std::string error;
    platform::write_canvas_png(*picture, (folder / "view.png").string(), &error);
  }
  for (int layer = 1; layer <= 2; ++layer) {
    SCOPED_TRACE("layer " + std::to_string(layer));
    // The view draws every layer, each in its colour, and vias in theirs:
    // a layer's copper is what has its colour, with the vias.  (No wire of
    // one layer crosses the other's copper but at a via.)
    std::vector<bool> ours = copper_of(
        picture->pixels(), {slot_rgb(signal_layer_category(layer)), slot_rgb(colour_category::kVias)});
    if (layer == kPlane.layer) {
      size_t inside = 0, hatched = 0;
      for (int j = 0; j < kHeight; ++j)
        for (int i = 0; i < kWidth; ++i) {
          if (!in_plane(i, j)) continue;
          const size_t k = static_cast<size_t>(j) * kWidth + i;
          ++inside, hatched += ours[k];
          ours[k] = true;
        }
      EXPECT_GT(hatched * 10, inside) << "the view draws the plane";
    }

    const std::string plot = (folder / ("plot_" + std::to_string(layer) + ".gb")).string();
    const std::string png = (folder / ("gerbv_" + std::to_string(layer) + ".png")).string();
    char origin[64];
    std::snprintf(origin, sizeof origin, "--origin=%.4fx%.4f", kLeft / 10000.0, kBottom / 10000.0);
    program_run run;
    run.argv = {gerbv.string(),
                "-x", "png",
                "--dpi=" + std::to_string(kDotsPerInch),
                origin,
                "--window=" + std::to_string(kWidth) + "x" + std::to_string(kHeight),
                "--border=0",
                "--background=#000000",
                "--foreground=#FFFFFFFF",
                "-o", png, plot};
    run.folder = folder;
    run.output = folder / ("gerbv_" + std::to_string(layer) + ".txt");
    run.environment = {"XDG_CONFIG_HOME=" + (folder / ".config").string()};
    run.time_limit_seconds = 60;
    ASSERT_TRUE(run_program(run).succeeded());
    std::ifstream said(run.output);
    std::stringstream words;
    words << said.rdbuf();
    EXPECT_EQ(words.str(), "") << "gerbv says nothing of the file";
    int w = 0, h = 0;
    std::vector<uint32_t> drawn;
    ASSERT_TRUE(platform::read_png_pixels(png, &w, &h, &drawn));
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    const std::vector<bool> theirs = copper_of(drawn, {0xFFFFFF});

    size_t copper = 0, differ = 0;
    for (int j = 0; j < kHeight; ++j)
      for (int i = 0; i < kWidth; ++i) {
        const size_t k = static_cast<size_t>(j) * kWidth + i;
        copper += ours[k];
        if (ours[k] != theirs[k] && far_from_an_edge(ours, i, j) && far_from_an_edge(theirs, i, j)) ++differ;
      }
    EXPECT_GT(copper, 10000u) << "the layer has copper";
    EXPECT_LE(static_cast<double>(differ), kTolerance * static_cast<double>(copper))
        << differ << " of " << copper << " copper pixels differ";
  }
  attach_view_canvas(nullptr);
  reset_view_state();
  // KV_KEEP_PICTURES names a folder to copy the plots and pictures to.
  if (const char* keep = std::getenv("KV_KEEP_PICTURES"))
    fs::copy(folder, keep, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::remove_all(folder);
}

}  // namespace gerber_picture
