// The pair measure tool in the design view: a click on a paired wire makes
// it the measured wire, and the view options draw, in the select colour,
// the coupling zone's outline around it (dashed), the pieces of it that do
// not run beside its partner, and a box at each coupled pair of points; a
// check that finds the pair uncoupled too long marks the wire, and every
// redraw then shows its uncoupled pieces.  A path with an arc entry draws
// the arc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "database/display/colour_table.h"
#include "database/net.h"
#include "database/pair_measure.h"
#include "runtime/output.h"
#include "database/pair_access.h"
#include "database/pair_hugging.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "gui/draw/pair_display.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/view_redraw.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "gui/draw/world_draw.h"
#include "gui/shell/canvas_events.h"
#include "platform/null_canvas.h"
#include "runtime/work_files.h"
#include "shell/command_step.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "view_fixture.h"

namespace fs = std::filesystem;

namespace {

// P runs straight from J1 to U2; its partner N runs beside it at the pair's
// pitch (width 8 and gap 24: centre lines 32 apart) but leaves it between
// x 1000 and 1600, 200 lower.
const char* const kPairDesign = R"((pcb pair.dsn
  (resolution mil 10)
  (unit mil)
  (structure
    (layer TOP (type signal))
    (layer BOTTOM (type signal))
    (boundary (rect pcb 0 0 3000 2000))
    (via via20)
    (rule (width 8) (clearance 8))
  )
  (placement
    (component CONN (place J1 300 1000 front 0))
    (component CHIP (place U2 2700 1000 front 0))
  )
  (library
    (image CONN (pin top_pad 1 0 16) (pin top_pad 2 0 -16))
    (image CHIP (pin top_pad 1 0 16) (pin top_pad 2 0 -16))
    (padstack top_pad (shape (rect TOP -6 -6 6 6)) (attach off))
    (padstack via20 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network
    (net P (pins J1-1 U2-1)) (net N (pins J1-2 U2-2))
    (pair (nets P N))
    (class PAIRS P N (rule (edge_primary_gap 24)) (rule (max_uncoupled_length 100)))
  )
  (wiring
    (wire (path TOP 8 300 1016 2700 1016) (net P))
    (wire (path TOP 8 300 984 1000 984 1000 784 1600 784 1600 984 2700 984) (net N))
  )
))";

struct drawn_line {
  int x1, y1, x2, y2;
  bool dashed;
};

// The lines the recording canvas drew with a pen of the colour.
std::vector<drawn_line> lines_in(const platform::null_canvas& c, uint32_t rgb) {
  std::vector<drawn_line> out;
  bool in_colour = false, dashed = false;
  char want[16];
  std::snprintf(want, sizeof want, "%06x", rgb);
  for (const std::string& op : c.operations()) {
    std::istringstream in(op);
    std::string word;
    in >> word;
    if (word == "pen") {
      std::string hex;
      int width = 0, dash = 0;
      in >> hex >> width >> dash;
      in_colour = hex == want, dashed = dash != 0;
    } else if (word == "line" && in_colour) {
      drawn_line l{};
      in >> l.x1 >> l.y1 >> l.x2 >> l.y2;
      l.dashed = dashed;
      out.push_back(l);
    }
  }
  return out;
}

std::string at(int32_t x, int32_t y) { return std::string(format_dbu(x)) + " " + format_dbu(y); }

struct pair_view : ::testing::Test {
  design_builder db{0};
  fs::path folder;
  std::unique_ptr<platform::null_canvas> canvas = platform::make_null_canvas(600, 400);
  wire_typ* p_wire = nullptr;
  void SetUp() override {
    folder = load_design_text(kPairDesign, "kv_view_pair_");
    reset_view_state();
    ASSERT_GT(draw_view_at_zoom_all(canvas.get()), 0);
    // P's wire, as the view finds it under the point the test clicks.
    next_visit_stamp(1);
    ZoneSearch* z = zone_search_begin(15000, 10160, 15000, 10160, 1, 1, 0, 0, true, route_zone_index());
    while (shape_typ* sh = zone_search_next(z))
      if (sh->objKind() == OBJ_WIRE && sh->wire()) p_wire = sh->wire();
    z->release();
    ASSERT_NE(p_wire, nullptr);
  }
  void TearDown() override {
    measure_state& st = measure_state::instance();
    st.wire = nullptr, st.showing = 0;
    for (uint8_t& o : st.options) o = 0;
    attach_view_canvas(nullptr);
    reset_view_state();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  // Clicks on P's wire (a measure of no length) and redraws.
  void click_p() {
    ASSERT_EQ(run_line("measure " + at(15000, 10160) + " " + at(15000, 10160)), 0);
    ASSERT_EQ(measure_state::instance().wire, p_wire) << "the click picks the paired wire";
    canvas->forget_operations();
    redraw_view();
  }
  int py(int32_t y) const {
    int x = 0, v = 0;
    world_to_pixel(0, y, &x, &v);
    return v;
  }
  int px(int32_t x) const {
    int v = 0, y = 0;
    world_to_pixel(x, 0, &v, &y);
    return v;
  }
};

TEST_F(pair_view, TheViewOptionsDrawTheMeasuredWiresZoneStretchesAndCouplingPoints) {
  const uint32_t select = slot_rgb(colour_category::kSelect);
  struct option_case {
    const char* option;  // "" none
    bool any, dashed;
  } cases[] = {{"", false, false},
               {"draw_tol_plus", true, true},
               {"draw_tol_minus", true, true},
               {"draw_uncoupled_segs", true, false},
               {"draw_coupled_point", true, false}};
  for (const option_case& k : cases) {
    SCOPED_TRACE(k.option);
    for (const char* o : {"draw_tol_plus", "draw_tol_minus", "draw_uncoupled_segs", "draw_coupled_point"})
      ASSERT_EQ(run_line(std::string(o) + (std::string(o) == k.option ? " on" : " off")), 0);
    click_p();
    const std::vector<drawn_line> lines = lines_in(*canvas, select);
    EXPECT_EQ(!lines.empty(), k.any);
    for (const drawn_line& l : lines) EXPECT_EQ(l.dashed, k.dashed);
    if (lines.empty()) continue;
    int xlo = 1 << 20, xhi = -(1 << 20), ylo = 1 << 20, yhi = -(1 << 20);
    for (const drawn_line& l : lines) {
      xlo = std::min({xlo, l.x1, l.x2}), xhi = std::max({xhi, l.x1, l.x2});
      ylo = std::min({ylo, l.y1, l.y2}), yhi = std::max({yhi, l.y1, l.y2});
    }
    const std::string option = k.option;
    if (option == "draw_tol_plus" || option == "draw_tol_minus") {
      // The outline runs round P at about the pair's pitch (32 mil).
      EXPECT_NEAR(xlo, px(3000 - 320), 2);
      EXPECT_NEAR(xhi, px(27000 + 320), 2);
      EXPECT_NEAR(ylo, py(10160 + 320), 2);
      EXPECT_NEAR(yhi, py(10160 - 320), 2);
    } else if (option == "draw_uncoupled_segs") {
      // Only where N has left it, along P itself.
      EXPECT_EQ(ylo, py(10160));
      EXPECT_EQ(yhi, py(10160));
      EXPECT_GE(xlo, px(10000) - 1);
      EXPECT_LE(xhi, px(16000) + 1);
    } else {
      // The coupled points face each other across the pitch, each pair
      // joined: boxes reach from N to P and half a gap beyond, never into
      // N's detour.
      EXPECT_GE(ylo, py(10160 + 120) - 1);
      EXPECT_LE(yhi, py(9840 - 120) + 1);
    }
  }
}

TEST_F(pair_view, ACheckThatFindsThePairUncoupledTooLongShowsTheStretchesOnEveryRedraw) {
  const uint32_t select = slot_rgb(colour_category::kSelect);
  // The tool has been used: its state exists, showing nothing.
  measure_state::instance();
  canvas->forget_operations();
  redraw_view();
  EXPECT_TRUE(lines_in(*canvas, select).empty()) << "nothing marked before a check";
  ASSERT_EQ(run_line("check"), 0);
  EXPECT_TRUE(p_wire->uncoupled_mark) << "600 mil apart against a limit of 100";
  canvas->forget_operations();
  redraw_view();
  const std::vector<drawn_line> lines = lines_in(*canvas, select);
  ASSERT_FALSE(lines.empty());
  // Along P where N has left it, and along N's detour: each piece on one
  // of the two wires.
  for (const drawn_line& l : lines) {
    EXPECT_FALSE(l.dashed);
    const bool along = l.y1 == l.y2 && (l.y1 == py(10160) || l.y1 == py(9840) || l.y1 == py(7840));
    const bool down = l.x1 == l.x2 && (l.x1 == px(10000) || l.x1 == px(16000));
    EXPECT_TRUE(along || down) << l.x1 << " " << l.y1 << " " << l.x2 << " " << l.y2;
  }
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const drawn_line& l) { return l.y1 == py(10160); }))
      << "P's own uncoupled piece";
}

TEST(PairPath, AnArcEntryDrawsItsArcAndTheOtherEntriesDashedLines) {
  design_bounds.xlo = 0, design_bounds.ylo = 0, design_bounds.xhi = 4000, design_bounds.yhi = 3000;
  reset_view_state();
  auto canvas = platform::make_null_canvas(400, 300);
  attach_view_canvas(canvas.get());
  view_zoom_all();
  canvas->forget_operations();
  set_world_colour(0x112233);
  // A line, then a half circle of radius 500 about (2000, 1000) from 0
  // degrees over 180, then the end.
  measure_point path[kMeasurePoints];
  path[0] = {1000, 1000, MP_LINE};
  path[1] = {1500, 1000, MP_LINE};
  path[2] = {2000, 1000, 3};
  path[3] = {500, 0, MP_LINE};
  path[4] = {0, 180 * 64, MP_LINE};
  path[5] = {4000, 2000, MP_LINE};
  path[6] = {0, 0, MP_UNSPECIFIED};
  draw_measure_path(path);
  const std::vector<drawn_line> lines = lines_in(*canvas, 0x112233);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(lines[0].dashed);
  // The first line, then the arc from (2500, 1000) round the top to
  // (1500, 1000): nothing joins the arc's centre to the next entry.
  int x = 0, y = 0;
  world_to_pixel(1500, 1000, &x, &y);
  EXPECT_EQ(lines[0].x2, x);
  world_to_pixel(2500, 1000, &x, &y);
  EXPECT_EQ(lines[1].x1, x);
  EXPECT_EQ(lines[1].y1, y);
  world_to_pixel(1500, 1000, &x, &y);
  EXPECT_EQ(lines.back().x2, x);
  EXPECT_EQ(lines.back().y2, y);
  int top = y;
  for (const drawn_line& l : lines) top = std::min(top, l.y2);
  world_to_pixel(2000, 1500, &x, &y);
  EXPECT_NEAR(top, y, 1) << "the arc passes over its centre at its radius";
  attach_view_canvas(nullptr);
  reset_view_state();
}

}  // namespace

namespace {

// A click in the view in the measure mode (the mode after loading) picks
// the paired wire: the clicked point is snapped as the route cursor snaps
// it, onto the wire grid, so that a click just beside P's copper (1012 to
// 1020) lands on P's centre line when a grid line runs there.
TEST_F(pair_view, AClickInTheMeasureModePicksThePairedWireAtItsSnappedPoint) {
  const struct click_case {
    const char* grid;  // a grid command, or none
    int32_t y;         // mil
    bool picked;
  } cases[] = {
      {nullptr, 1016, true},
      {nullptr, 1030, false},
      {"grid wire 40 (offset 16)", 1030, true},
      {"grid wire 40 (offset 16)", 1046, false},
  };
  // The mouse's words run as command lines, as the program runs them.
  struct executor_scope {
    executor_scope() { set_command_executor(execute_command_string); }
    ~executor_scope() { set_command_executor(nullptr); }
  } executor;
  for (const click_case& k : cases) {
    SCOPED_TRACE(std::string(k.grid ? k.grid : "no grid") + ", y " + std::to_string(k.y));
    ASSERT_EQ(run_line(k.grid ? k.grid : "grid wire 0"), 0);
    measure_state& st = measure_state::instance();
    st.wire = nullptr, st.showing = 0;
    for (int type : {canvas_event::press, canvas_event::release})
      dispatch_canvas_event(type, px(15000), py(k.y * 10), 1, 0, 0, 0);
    EXPECT_EQ(st.wire == p_wire, k.picked);
    EXPECT_EQ(st.showing, k.picked ? 1 : 0);
  }
  ASSERT_EQ(run_line("grid wire 0"), 0);
}

}  // namespace
