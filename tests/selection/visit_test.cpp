// Visiting: collecting items of chosen types, walking them with first, next,
// previous and item, the zoom margins of the scale, removing a type, the
// limited layers and the items of connections and unfanned pins.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/markers.h"
#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_utils.h"
#include "geometry/shape.h"
#include "gui/draw/view_draw.h"
#include "gui/shell/layer_panel.h"
#include "database/routing/wire_grid.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "selection/visit.h"
#include "shell/command_step.h"
#include "shell/command_table.h"
#include "support/capture.h"
#include "support/design_builder.h"

namespace {

// The visit list, the variable watches, the wire grid and the command table are globals that
// outlive a test, so the fixture puts them into a known state around each one. The tests mostly
// act through typed command lines and read the outcome back through the visit_* functions.
struct Visit : ::testing::Test {
  design_builder db{3};
  net_typ* net = nullptr;

  void SetUp() override {
    // Registration is needed before a line such as "visit init" can run. The lookup keeps a second
    // test in the same process from registering the commands again.
    if (!find_command("visit")) register_all_commands();
    reset_visits();
    net = db.net("N");
  }
  void TearDown() override {
    reset_visits();
    variable_watches_enabled = false;
    // Undoes the grid of 100 that the off-grid test sets through the same call, so wires of later
    // tests are not judged against it.
    set_layer_wire_grid(-1, 1, 0, 0);
  }

  // The two terms are made at the first and the last point, so points must not be empty. Each call
  // makes its own terms, so no two wires share an end.
  wire_typ* wire(std::vector<std::pair<int32_t, int32_t>> points, int layer = 1) {
    term_typ* a = design_builder::point(net, XYZ, points.front().first, points.front().second);
    term_typ* b = design_builder::point(net, XYZ, points.back().first, points.back().second);
    return db.wire(net, a, b, layer, 10, points);
  }
  // Runs the visit line; what it reported.
  static std::string run(const std::string& line, int* result = nullptr) {
    output_capture out;
    const int r = execute_command_string(line.c_str());
    if (result) *result = r;
    // The error text comes before the normal text whatever order they were printed in, so callers
    // should search it and not rely on the order.
    return out.err() + out.out();
  }
};

TEST_F(Visit, WalkingTheItems) {
  wire({{0, 0}, {100, 100}});
  wire({{500, 0}, {600, 100}});
  wire({{900, 0}, {1000, 100}});
  // Each of the three wires is one diagonal segment and yields one item, hence the count of 3.
  run("visit init bend45");
  ASSERT_EQ(visit_item_count(), 3);
  EXPECT_EQ(visit_current_index(), 1);
  EXPECT_NE(run("visit previous").find("There is no previous item to visit."), std::string::npos);
  EXPECT_EQ(visit_current_index(), 1) << "a failed step leaves the current item";
  run("visit next");
  EXPECT_EQ(visit_current_index(), 2);
  // An item number outside the list is moved to its nearest end: 0 becomes 1 and 99 becomes 3.
  // Only stepping past an end is refused with a message.
  run("visit item 0");
  EXPECT_EQ(visit_current_index(), 1);
  run("visit item 99");
  EXPECT_EQ(visit_current_index(), 3);
  EXPECT_NE(run("visit next").find("There is no next item to visit."), std::string::npos);
  // A second "init" with the same type lists the items again.
  run("visit init bend45");
  // The items are added to the list, not put in place of it: 3 + 3 = 6. Only "visit done" empties
  // it.
  EXPECT_EQ(visit_item_count(), 6);
  run("visit done");
  EXPECT_EQ(visit_item_count(), 0);
  EXPECT_NE(run("visit next").find("There is nothing to visit."), std::string::npos);
}

TEST_F(Visit, ScaleSetsTheMargins) {
  wire({{0, 0}, {1000, 1000}});
  run("visit init bend45");
  const visit_item* item = visit_current_item();
  ASSERT_NE(item, nullptr);
  const int32_t width = item->xhi - item->xlo;
  int32_t x1, y1, x2, y2;
  view_window(&x1, &y1, &x2, &y2);
  // The division comes first and drops the remainder, so the order matters: a width of 110 gives 4
  // * 20 = 80, while multiplying first would give 88.
  EXPECT_EQ(item->xlo - x1, width / 25 * 20) << "at 80 each side gets 0.8 of the box";
  run("visit scale 100");
  run("visit current");
  view_window(&x1, &y1, &x2, &y2);
  // Scale 100 leaves no margin, so the window's sides in x are those of the item itself.
  EXPECT_EQ(x1, item->xlo);
  EXPECT_EQ(x2, item->xhi);
}

// A move of the scale slider by the user becomes a "visit scale" command, so
// that a journal repeats it, and shows the item again; the writes of the
// command itself to the slider run nothing more.
TEST_F(Visit, SliderMovesBecomeScaleCommands) {
  // The slider's watch needs both an executor to run its command line and watches that are
  // enabled. Without them the write to the slider below would leave scale and view as they were.
  set_command_executor(execute_command_string);
  variable_watches_enabled = true;
  wire({{0, 0}, {1000, 1000}});
  visit();
  run("visit init bend45");
  const visit_item* item = visit_current_item();
  ASSERT_NE(item, nullptr);
  auto scale_text = [] {
    // The returned text belongs to the caller: it is copied into a string and then freed, and a
    // null result reads as empty.
    char* text = gui_get_variable_string("visit_scale", 1);
    std::string s = text ? text : "";
    free_string(text);
    return s;
  };
  std::string said;
  {
    output_capture out;
    gui_set_variable_int("@_visit_scale_CurrentValue", 100);
    said = out.err() + out.out();
  }
  EXPECT_EQ(scale_text(), "100") << said;
  int32_t x1, y1, x2, y2;
  view_window(&x1, &y1, &x2, &y2);
  EXPECT_EQ(x1, item->xlo);
  EXPECT_EQ(x2, item->xhi);
  EXPECT_EQ(said.find("nest"), std::string::npos) << said;
  // The other direction: a typed command must also bring the published variable and the stored
  // percentage to 40.
  run("visit scale 40");
  EXPECT_EQ(scale_text(), "40");
  EXPECT_EQ(visit_scale_percent(), 40);
}

TEST_F(Visit, RemovingATypeKeepsTheOthers) {
  wire({{0, 0}, {100, 100}});
  wire({{0, 500}, {100, 500}, {100, 600}});
  // The diagonal wire gives the bend45 item and the wire with a right-angled corner the bend90
  // item, so removing one type must leave exactly one.
  run("visit init bend45 bend90");
  ASSERT_EQ(visit_item_count(), 2);
  const std::string text = run("visit remove bend45");
  EXPECT_NE(text.find("1 items removed"), std::string::npos) << text;
  ASSERT_EQ(visit_item_count(), 1);
  EXPECT_EQ(visit_first_item()->kind, 2);
  // The numbers close up after a removal: the remaining item becomes number 1 and is the current
  // one.
  EXPECT_EQ(visit_current_index(), 1);
}

TEST_F(Visit, LimitedLayersShowExactlyTheItemsLayers) {
  auto* marker = new marker_typ;
  shape_typ* s = new_shape();
  s->setShapeKind(RECTANGLE);
  s->set(0, 0, 100, 100);
  s->setLayers(2, 2);
  marker->shape = s;
  add_marker(marker);
  // The limit is switched on before the init because init already shows the first item, and that
  // showing is what hides layers 1 and 3.
  run("visit limit_layers on");
  run("visit init markers");
  EXPECT_FALSE(layer_visible(layer_record(1)));
  EXPECT_TRUE(layer_visible(layer_record(2)));
  EXPECT_FALSE(layer_visible(layer_record(3)));
  run("visit limit_layers off");
  EXPECT_TRUE(layer_visible(layer_record(1)));
  // The marker leaves the design's list before its shape and then the marker itself are freed, so
  // the list never holds a freed marker.
  remove_marker(marker);
  delete_shape_chain(marker->shape, false);
  delete marker;
}

TEST_F(Visit, ConnectionToItselfSpansToTheMiddleOfTheDesign) {
  design_bounds = {0, 0, 10000, 8000};
  term_typ* t = design_builder::point(net, XYZ, 1000, 1000);
  // Both ends are the same term, so the connection has no extent of its own to zoom to.
  db.connection(net, t, t);
  run("visit init guides");
  ASSERT_EQ(visit_item_count(), 1);
  const visit_item* item = visit_first_item();
  // From (1000, 1000) to (5000, 4000), widened by 5% on each side.
  EXPECT_EQ(item->xlo, 1000 - 200);
  EXPECT_EQ(item->xhi, 5000 + 200);
  // The margin is taken for each axis apart: the box is 4000 wide and 3000 high, which gives 200
  // in x and 150 in y.
  EXPECT_EQ(item->ylo, 1000 - 150);
  EXPECT_EQ(item->yhi, 4000 + 150);
  design_bounds = {};
}

TEST_F(Visit, PinsWithOnlyOpenConnectionsAreUnfanned) {
  padstack_typ* pad = db.smd_pad("S", 10);
  image_typ* img = db.image("R");
  db.image_pin(img, "1", 0, 0, pad);
  db.image_pin(img, "2", 500, 0, pad);
  place_typ* c = db.component("U1", img, 0, 0);
  term_typ* p1 = db.connect(net, c, "1");
  term_typ* p2 = db.connect(net, c, "2");
  term_typ* far = design_builder::point(net, XYZ, 3000, 0);
  // Both pins have just an open connection to the same far point. They differ only in the
  // protection set below, so pin 1 alone may be listed.
  db.connection(net, p1, far);
  wire_typ* kept = db.connection(net, p2, far);
  set_wire_layer_bits(kept, wire_attr::kProtect);
  run("visit init no_fanout");
  ASSERT_EQ(visit_item_count(), 1) << "a protected connection counts as fanout";
  EXPECT_NE(visit_first_item()->text.find("U1-1"), std::string::npos) << visit_first_item()->text;
}

TEST_F(Visit, OffGridAllCollectsEachKindInOrder) {
  set_layer_wire_grid(100, 1, 0, 0);
  // With a grid of 100, x = 30 is off the grid while y = 0 and y = 200 are on it, so the report
  // names X.
  wire({{30, 0}, {30, 200}});
  padstack_typ* pad = db.through_pad("P", 5);
  image_typ* img = db.image("R");
  db.image_pin(img, "1", 0, 0, pad);
  place_typ* c = db.component("U1", img, 2000, 2000);
  c->placement_extra |= 1u << 13;
  run("visit init off_grid all");
  ASSERT_EQ(visit_item_count(), 2);
  // The component first, then the wire; both carry the kind of the type.
  EXPECT_NE(visit_first_item()->text.find("Component U1"), std::string::npos) << visit_first_item()->text;
  EXPECT_NE(visit_first_item()->next->text.find("Off X Layer Wire Grid"), std::string::npos)
      << visit_first_item()->next->text;
  EXPECT_EQ(visit_first_item()->kind, 15);
}

}  // namespace
