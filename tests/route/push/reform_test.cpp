// Reform and balloon: a segment crossed by many other nets moved to the
// other layer between two vias, and wires widened where there is room.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "checks/conflict_check.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/rules.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "route/push/balloon.h"
#include "route/push/reform.h"
#include "database/rule_record.h"
#include "runtime/controls.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_stack.h"

namespace {

// A board in mils, wires 10 wide with 8 clearance, holding the nets and
// wiring of the case.  With the pad, U1 has one SMD pad 40 by 30 at
// (200, 500), the pin of net A; with three layers a MID layer lies between
// TOP and BOTTOM.
struct board_kind {
  bool pad = false;
  bool three_layers = false;
};
std::string board(const std::string& wiring, board_kind k) {
  std::string head = two_layer_board_head({.name = "case.dsn", .resolution = 1});
  if (k.three_layers) {
    const std::string bottom = "    (layer BOTTOM";
    head.insert(head.find(bottom), "    (layer MID (type signal))\n");
  }
  const std::string mid = k.three_layers ? " (shape (circle MID 30))" : "";
  return head + "  )\n  (placement " + (k.pad ? "(component PAD1 (place U1 200 500 front 0))" : "") + R"()
  (library
    (image PAD1 (pin smd40 1 0 0))
    (padstack smd40 (shape (rect TOP -20 -15 20 15)) (attach off))
    (padstack via30 (shape (circle TOP 30)))" + mid + R"( (shape (circle BOTTOM 30)) (attach off))
  )
  (network
    (net A)" + (k.pad ? " (pins U1-1)" : "") + R"() (net B) (net C) (net D) (net E) (net F)
  )
  (wiring )" + wiring + R"()
))";
}

std::string path(const char* layer, const std::string& net, const std::string& points) {
  return std::string("(wire (path ") + layer + " 10 " + points + ") (net " + net + "))";
}

// Four vertical wires of four other nets across y = 500 between x = 300 and
// x = 600, on the layer.
std::string four_crossers(const char* layer) {
  std::string out;
  const char* nets[] = {"B", "C", "D", "E"};
  for (int i = 0; i < 4; ++i) {
    const std::string x = std::to_string(300 + 100 * i);
    out += path(layer, nets[i], x + " 300 " + x + " 700");
  }
  return out;
}

class reform_test : public testing::Test {
 protected:
  void load(const std::string& wiring, board_kind k = {}) {
    fresh.reset();
    fresh = std::make_unique<design_builder>(0);
    std::filesystem::remove_all(load_design_text(board(wiring, k), "kv_reform_", "MIL"));
    zone_whole_design(true);
    init_undo_record_types();
    clear_undo_history();
    tie_free_ends();
  }
  // A wire read with an end at no pin has no terminal there, or a fixed
  // point the load made for it; routed wiring ends at pins, vias and the
  // movable XYZ points of its junctions, as the free ends here do now.
  static void tie_free_ends() {
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (term_typ* t = n->first_term; t; t = t->pterm)
        if (t->node() == XYZ) t->setFixedFlag(false);
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
        if (!w->shape) continue;
        const shape_typ* last = w->lastShape();
        if (!w->from) w->setTermFrom(create_pseudo_term(w->shape->xpt, w->shape->ypt, w->shape->zlo, n, true), true);
        if (!w->to) w->setTermTo(create_pseudo_term(last->xsize, last->ysize, last->zlo, n, true), true);
      }
  }
  void TearDown() override {
    clear_undo_history();
    fresh.reset();
    reset_units();
    design_default_rule() = rule_typ();
    set_ctrl_value("balloon", -1);
    set_ctrl_value("reform_conflicts", -1);
  }
  static std::string layer_letter(int z) { return z == 1 ? "T" : z == design_layer_count ? "B" : "M"; }
  // The net's wires, each as its segments "<layer>x1,y1>x2,y2" in chain
  // order from the end nearer the origin, sorted and joined by " | ".
  // Every wire must start at its from-terminal and end at its to-terminal,
  // and run on through its chain without a gap.
  static std::string wiring_of(const char* name) {
    std::vector<std::string> wires;
    for (wire_typ* w = find_net(name)->first_wire; w; w = w->next_in_net) {
      if (!w->shape || w->state() == WIRE_DELETED) continue;
      const shape_typ* last = w->lastShape();
      EXPECT_TRUE(w->from && w->shape->xpt == w->from->x && w->shape->ypt == w->from->y) << name;
      EXPECT_TRUE(w->to && last->xsize == w->to->x && last->ysize == w->to->y) << name;
      std::vector<std::string> segs;
      for (const shape_typ* s = w->shape; s; s = s->next) {
        if (s->next) {
          EXPECT_TRUE(s->xsize == s->next->xpt && s->ysize == s->next->ypt) << name;
        }
        segs.push_back(layer_letter(s->zlo) + std::to_string(s->xpt) + "," + std::to_string(s->ypt) + ">" +
                       std::to_string(s->xsize) + "," + std::to_string(s->ysize));
      }
      const bool reversed = std::make_pair(last->xsize, last->ysize) < std::make_pair(w->shape->xpt, w->shape->ypt);
      if (reversed) {
        std::reverse(segs.begin(), segs.end());
        for (std::string& s : segs) {
          const size_t gt = s.find('>');
          s = s.substr(0, 1) + s.substr(gt + 1) + ">" + s.substr(1, gt - 1);
        }
      }
      std::string text;
      for (const std::string& s : segs) text += (text.empty() ? "" : " ") + s;
      wires.push_back(text);
    }
    std::sort(wires.begin(), wires.end());
    std::string out;
    for (const std::string& w : wires) out += (out.empty() ? "" : " | ") + w;
    return out;
  }
  // The net's vias as "x,y", sorted.
  static std::string vias_of(const char* name) {
    std::vector<std::string> vias;
    for (const term_typ* t = find_net(name)->first_term; t; t = t->pterm)
      if (t->isVia()) vias.push_back(std::to_string(t->x) + "," + std::to_string(t->y));
    std::sort(vias.begin(), vias.end());
    std::string out;
    for (const std::string& v : vias) out += (out.empty() ? "" : " ") + v;
    return out;
  }
  static int conflicts() {
    output_capture quiet;
    check_all_conflicts(-1);
    return conflict_cross_total + conflict_clear_total;
  }

  std::unique_ptr<design_builder> fresh;
};

// Net A leaves a free point, an SMD pad, or runs through the crossed
// segment between two bends; four other nets cross it on TOP between
// x = 300 and x = 600.
TEST_F(reform_test, crossed_segment_moves_to_the_other_layer_between_two_vias) {
  const std::string head = path("TOP", "A", "100 900 100 500 700 500 700 900");
  struct row {
    const char* what;
    std::string wiring;
    int n;
    int moved;
    const char* after;
    const char* vias;
    bool pad = false;
  };
  const row rows[] = {
      {"a segment between two bends", head + four_crossers("TOP"), 4, 1,
       "B100,500>700,500 | T100,500>100,900 | T700,500>700,900", "100,500 700,500"},
      {"exactly the default n of 4 crossings", head + four_crossers("TOP"), 0, 1,
       "B100,500>700,500 | T100,500>100,900 | T700,500>700,900", "100,500 700,500"},
      {"n - 1 crossings do not", head + four_crossers("TOP"), 5, 0,
       "T100,900>100,500 T100,500>700,500 T700,500>700,900", ""},
      {"crossed as often on the other layer", head + four_crossers("TOP") + four_crossers("BOTTOM"), 4, 0,
       "T100,900>100,500 T100,500>700,500 T700,500>700,900", ""},
      // The free end at (100, 500) becomes the first via.
      {"a segment leaving a free point", path("TOP", "A", "100 500 700 500 700 900") + four_crossers("TOP"), 4, 1,
       "B100,500>700,500 | T700,500>700,900", "100,500 700,500"},
      {"a segment arriving at a free point", path("TOP", "A", "700 900 700 500 100 500") + four_crossers("TOP"), 4,
       1, "B100,500>700,500 | T700,500>700,900", "100,500 700,500"},
      // From the pad (x 180 to 220) the via stands one pad width beyond its
      // west side, and the moved segment runs back east under the pad.
      {"a segment leaving an SMD pad", path("TOP", "A", "200 500 700 500 700 900") + four_crossers("TOP"), 4, 1,
       "B140,500>700,500 | T140,500>200,500 | T700,500>700,900", "140,500 700,500", true},
      {"a segment arriving at an SMD pad", path("TOP", "A", "700 900 700 500 200 500") + four_crossers("TOP"), 4, 1,
       "B140,500>700,500 | T140,500>200,500 | T700,500>700,900", "140,500 700,500", true},
      // The free point's via would touch F's wire: the point stays a
      // point, and no via is left behind.
      {"a free point whose via would meet another net",
       path("TOP", "A", "100 500 700 500 700 900") + four_crossers("TOP") + path("BOTTOM", "F", "80 300 80 700"), 4, 0,
       "T100,500>700,500 T700,500>700,900", ""},
      // A via at the far end would touch F's wire at x = 720.
      {"a via that would meet another net",
       head + four_crossers("TOP") + path("BOTTOM", "F", "720 300 720 700"), 4, 0,
       "T100,900>100,500 T100,500>700,500 T700,500>700,900", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load(r.wiring, {.pad = r.pad});
    ASSERT_EQ(conflicts(), 4);
    set_ctrl_value("reform_conflicts", -1);
    EXPECT_EQ(reform_conflicts(r.n), r.moved);
    EXPECT_EQ(wiring_of("A"), r.after);
    EXPECT_EQ(vias_of("A"), r.vias);
    EXPECT_EQ(conflicts(), r.moved ? 0 : 4);
  }
}

// Two qualifying segments of one wire: the less crossed moves, and the wire
// then counts as tried, so the other stays in the same pass.
TEST_F(reform_test, one_segment_of_a_wire_moves_in_a_pass) {
  std::string wiring = path("TOP", "A", "100 300 700 300 700 600 100 600 100 800");
  const char* nets[] = {"B", "C", "D", "E", "F"};
  for (int i = 0; i < 5; ++i) {
    const std::string x = std::to_string(200 + 100 * i);
    wiring += path("TOP", nets[i], x + " 250 " + x + " 350");
  }
  for (int i = 0; i < 4; ++i) {
    const std::string x = std::to_string(250 + 100 * i);
    wiring += path("TOP", nets[i], x + " 550 " + x + " 650");
  }
  load(wiring);
  ASSERT_EQ(conflicts(), 9);
  EXPECT_EQ(reform_conflicts(4), 1);
  EXPECT_EQ(wiring_of("A"), "B100,600>700,600 | T100,300>700,300 T700,300>700,600 | T100,600>100,800");
  EXPECT_EQ(conflicts(), 5);
}

// After a routing attempt the new wiring's first qualifying segment moves,
// and the move is logged with its crossing count.
TEST_F(reform_test, connection_reforms_its_first_crossed_segment) {
  load(path("TOP", "A", "100 900 100 500 700 500 700 900") + four_crossers("TOP"));
  wire_typ* a = nullptr;
  for (wire_typ* w = find_net("A")->first_wire; w && !a; w = w->next_in_net)
    if (w->shape) a = w;
  ASSERT_NE(a, nullptr);
  {
    output_capture out;
    EXPECT_EQ(reform_connection(a, 5), 0);
    EXPECT_EQ(out.out().find("reform"), std::string::npos);
  }
  output_capture out;
  EXPECT_EQ(reform_connection(a, 4), 1);
  EXPECT_NE(out.out().find("reform 4\n"), std::string::npos);
  EXPECT_EQ(wiring_of("A"), "B100,500>700,500 | T100,500>100,900 | T700,500>700,900");
}

// While anything is selected only selected wires and the wires of selected
// nets are reformed; while nets are selected, only their wires.
TEST_F(reform_test, pass_keeps_to_the_selection) {
  struct row {
    const char* what;
    const char* wire_selected;  // the net whose wire is selected, or none
    const char* net_selected;
    int moved;
  };
  const row rows[] = {
      {"nothing selected", nullptr, nullptr, 1},
      {"another net's wire selected", "B", nullptr, 0},
      {"the wire selected", "A", nullptr, 1},
      {"its net selected", nullptr, "A", 1},
      {"another net selected, the wire too", "A", "B", 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load(path("TOP", "A", "100 900 100 500 700 500 700 900") + four_crossers("TOP"));
    if (r.wire_selected)
      for (wire_typ* w = find_net(r.wire_selected)->first_wire; w; w = w->next_in_net)
        if (w->shape) w->setSelectedMark(true);
    if (r.net_selected) find_net(r.net_selected)->flags |= net_flags::kSelected;
    EXPECT_EQ(reform_conflicts(4), r.moved);
  }
}

TEST_F(reform_test, three_routing_layers_are_left_alone) {
  load(path("TOP", "A", "100 900 100 500 700 500 700 900") + four_crossers("TOP"), {.three_layers = true});
  EXPECT_EQ(reform_conflicts(4), 0);
  EXPECT_EQ(wiring_of("A"), "T100,900>100,500 T100,500>700,500 T700,500>700,900");
  EXPECT_EQ(vias_of("A"), "");
}

TEST_F(reform_test, crossings_count_only_full_crossings_of_other_nets) {
  struct row {
    const char* what;
    std::string crosser;
    int count;  // with n = 1
  };
  const row rows[] = {
      {"another net across", path("TOP", "B", "400 300 400 700"), 1},
      {"own net across", path("TOP", "A", "400 300 400 700"), 0},
      // Its box reaches beyond the segment's line by half its width.
      {"another net ending on the segment's line", path("TOP", "B", "400 300 400 500"), 1},
      {"another net ending short of it", path("TOP", "B", "400 300 400 480"), 0},
      {"another net across at its end", path("TOP", "B", "700 300 700 700"), 0},
      {"another net across on the other layer", path("BOTTOM", "B", "400 300 400 700"), 0},
      {"another net along it", path("TOP", "B", "300 500 500 500"), 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load(path("TOP", "A", "100 500 700 500") + r.crosser);
    const shape_typ* s = find_net("A")->first_wire->shape;
    while (!s) s = find_net("A")->first_wire->next_in_net->shape;
    EXPECT_EQ(count_segment_crossings(s, 1), r.count);
  }
}

// A segment too short for n clearances, or longer than an inch, is never
// counted as crossed.
TEST_F(reform_test, crossings_count_only_segments_of_a_reformable_length) {
  struct row {
    const char* what;
    std::string segment;
    int n;
    int count;
  };
  const row rows[] = {
      {"one clearance long", "396 500 404 500", 1, 1},
      {"shorter than one clearance", "397 500 404 500", 1, 0},
      {"an inch long", "0 500 1000 500", 1, 1},
      {"longer than an inch", "0 500 1001 500", 1, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load(path("TOP", "A", r.segment) + path("TOP", "B", "400 300 400 700"));
    const shape_typ* s = nullptr;
    for (const wire_typ* w = find_net("A")->first_wire; w && !s; w = w->next_in_net) s = w->shape;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(count_segment_crossings(s, r.n), r.count);
  }
}

// A wire 10 wide runs east 100..500 at y = 500, then north to 900.
TEST_F(reform_test, balloon_widens_where_there_is_room_and_always_narrows) {
  const std::string a = path("TOP", "A", "100 500 500 500 500 900");
  struct row {
    const char* what;
    std::string wiring;
    int value;
    int changed;
    int32_t first, second;  // the widths after
  };
  const row rows[] = {
      {"room everywhere", a, 20, 2, 20, 20},
      {"unset: twice the layer's width", a, -1, 2, 20, 20},
      // B at y = 520 leaves 10 at width 10 and 5 at width 20 (clearance 8).
      {"another net beside the first segment", a + path("TOP", "B", "100 520 300 520"), 20, 1, 10, 20},
      {"another net beside both", a + path("TOP", "B", "100 520 300 520") + path("TOP", "C", "520 600 520 800"), 20,
       0, 10, 10},
      // Narrowing is kept even where the wire already meets another net;
      // B narrows too.
      {"narrower through a conflict", a + path("TOP", "B", "100 505 300 505"), 6, 3, 6, 6},
      {"the width it has", a, 10, 0, 10, 10},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    load(r.wiring);
    const int before = conflicts();
    set_ctrl_value("balloon", r.value);
    {
      output_capture quiet;
      EXPECT_EQ(balloon_wires(), r.changed);
    }
    const wire_typ* w = nullptr;
    for (const wire_typ* x = find_net("A")->first_wire; x && !w; x = x->next_in_net)
      if (x->shape) w = x;
    ASSERT_NE(w, nullptr);
    const shape_typ* s1 = w->shape->xpt == 100 || w->shape->xsize == 100 ? w->shape : w->shape->next;
    const shape_typ* s2 = s1 == w->shape ? w->shape->next : w->shape;
    EXPECT_EQ(s1->diameter, r.first);
    EXPECT_EQ(s2->diameter, r.second);
    // The box follows the width: the points grown by half of it.
    EXPECT_EQ(s1->ylo, 500 - r.first / 2);
    EXPECT_EQ(s2->xhi, 500 + r.second / 2);
    EXPECT_EQ(conflicts(), before);
  }
}

TEST_F(reform_test, balloon_of_zero_changes_nothing) {
  load(path("TOP", "A", "100 500 500 500"));
  set_ctrl_value("balloon", 0);
  output_capture out;
  EXPECT_EQ(balloon_wires(), 0);
  EXPECT_EQ(out.out().find("wire widths changed"), std::string::npos);
}

}  // namespace
