// The inspection displays of the design view: with "inspect_terms" on every
// terminal in view carries its record's label over the design, also when it
// is drawn again on its own, and off the view is drawn without them; a ring
// of points on the debug display is drawn closed, whether or not its chain
// comes back to its first point.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "database/term.h"
#include "geometry/area_points.h"
#include "geometry/point_lists.h"
#include "gui/draw/view_draw.h"
#include "gui/draw/view_transform.h"
#include "platform/canvas.h"
#include "support/command_line.h"
#include "view_fixture.h"

namespace {

using inspect_fixture = view_fixture;

std::string record_label(const term_typ* t) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(t) & 0xFFFFFFFFu));
  return text;
}

TEST_F(inspect_fixture, TerminalLabelsFollowTheInspectTermsSwitch) {
  net_typ* a = db.net("A");
  net_typ* b = db.net("B");
  const term_typ* shown1 = design_builder::point(a, PIN, 1000, 1000);
  design_builder::point(a, PIN, 2500, 500);  // right of the window below
  const term_typ* shown2 = design_builder::point(b, PIN, 1800, 1200);
  view_zoom_box(view_box{0, 0, 2000, 1500});
  struct switch_case {
    const char* line;
    std::set<const term_typ*> labelled;
  } cases[] = {{"inspect_terms on", {shown1, shown2}}, {"inspect_terms off", {}}};
  for (const switch_case& k : cases) {
    SCOPED_TRACE(k.line);
    canvas->forget_operations();
    ASSERT_EQ(run_line(k.line), 0);
    ASSERT_GT(canvas->count("clear"), 0) << "the switch repaints the view";
    std::set<std::string> want;
    for (const term_typ* t : k.labelled) want.insert(record_label(t));
    std::set<std::string> seen;
    for (const std::string& op : canvas->operations()) {
      if (op.rfind("text ", 0) != 0) continue;
      std::istringstream in(op.substr(5));
      int x = 0, y = 0;
      std::string label;
      in >> x >> y >> label;
      seen.insert(label);
      // Each label is centred on its terminal.
      for (const term_typ* t : k.labelled) {
        if (record_label(t) != label) continue;
        int px = 0, py = 0;
        world_to_pixel(t->x, t->y, &px, &py);
        const int w = static_cast<int>(label.size()) * platform::kNullCharWidth;
        EXPECT_LE(std::abs(x + (w + platform::kNullCharWidth) / 2 - px), 1) << op;
        EXPECT_LE(std::abs(y + platform::kNullCharHeight / 2 - py), 1) << op;
      }
    }
    EXPECT_EQ(seen, want);
    // A terminal drawn again on its own brings its label while the switch
    // is on.
    canvas->forget_operations();
    gui_display::redraw_terminal(shown1);
    EXPECT_EQ(canvas->count("text"), k.labelled.empty() ? 0 : 1);
  }
}

TEST_F(inspect_fixture, ARingOfPointsIsDrawnClosed) {
  point_typ a, b, c;
  a.x = 1000, a.y = 1000, b.x = 2000, b.y = 1000, c.x = 2000, c.y = 2000;
  a.next = &b, b.next = &c;
  for (const char* chain : {"open", "coming back"}) {
    SCOPED_TRACE(chain);
    c.next = chain[0] == 'o' ? nullptr : &a;
    canvas->forget_operations();
    draw_point_ring(&a);
    EXPECT_EQ(canvas->count("line"), 3);
  }
  c.next = nullptr;
}

}  // namespace
