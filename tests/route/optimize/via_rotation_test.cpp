// Vias with long pads turned and shifted to suit their wires: read from a
// small design whose wiring leaves each via a different way.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/session/switches.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "runtime/links.h"
#include "route/cleanup/conflict_wiring.h"
#include "route/optimize/via_rotation.h"
#include "database/rule_record.h"
#include "runtime/controls.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/design_text.h"

namespace {

// One net N with a via V at (500, 500) of the padstack named, its wires
// given as path texts, and a second net's wiring beside it when asked.
std::string board(const char* padstack, const std::string& wires, const std::string& rotation = "",
                  const std::string& other = "") {
  return std::string("(pcb vr.dsn (resolution mil 10) (unit mil)\n"
                     " (structure (layer TOP (type signal)) (layer BOTTOM (type signal))\n"
                     "  (boundary (rect pcb 0 0 1000 1000)) (via round wide tall) (rule (width 10) (clearance 8)))\n"
                     " (placement)\n (library\n"
                     "  (padstack round (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))\n"
                     "  (padstack wide (shape (rect TOP -30 -10 30 10)) (shape (rect BOTTOM -30 -10 30 10)) (attach off))\n"
                     "  (padstack tall (shape (rect TOP -10 -30 10 30)) (shape (rect BOTTOM -10 -30 10 30)) (attach off)))\n"
                     " (network (net N) (net OTHER))\n"
                     " (wiring\n  (via ") +
         padstack + " 500 500 (net N)" + (rotation.empty() ? "" : " (rotate " + rotation + ")") + ")\n" + wires +
         other + "))\n";
}

std::string wire(const char* path) { return std::string("  (wire (path TOP 10 ") + path + ") (net N))\n"; }

class via_rotation_test : public testing::Test {
 protected:
  // Outside IC mode the wires vote only under microvia.
  void SetUp() override { microvia = true; }
  void TearDown() override {
    microvia = false;
    set_ctrl_value("rotate_via", -1);
    set_ctrl_value("offset_via", -1);
    fresh.reset();
    if (!folder.empty()) std::filesystem::remove_all(folder);
    reset_units();
    reset_startup_settings();
    design_default_rule() = rule_typ();
  }
  term_typ* load(const std::string& text) {
    fresh.reset();
    if (!folder.empty()) std::filesystem::remove_all(folder);
    fresh = std::make_unique<design_builder>(0);
    folder = load_design_text(text, "kv_via_rotation_");
    output_capture quiet;
    check_all_conflicts(-1);
    EXPECT_EQ(conflict_cross_total + conflict_clear_total, 0) << "the board starts clean";
    return via_of_n();
  }
  // N's via V, wherever it now stands: the via nearest (500, 500), which
  // moves by less than any second via of a row stands away.
  static term_typ* via_of_n() {
    term_typ* best = nullptr;
    int64_t nearest = 0;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (term_typ* t = n->first_term; t; t = t->pterm) {
        if (!t->isVia()) continue;
        const int64_t dx = t->x - 5000, dy = t->y - 5000, d = dx * dx + dy * dy;
        if (!best || d < nearest) best = t, nearest = d;
      }
    return best;
  }
  std::unique_ptr<design_builder> fresh;
  std::filesystem::path folder;
};

// Coordinates below are in mils; the design's database unit is a tenth.
TEST_F(via_rotation_test, WiresVoteOnThePadsAxis) {
  const struct {
    const char* name;
    const char* padstack;
    std::string wires;
    std::string rotation;
    int turned_to;  // the angle after the run
    std::string other = "";
    // Left as it was, the wide pad leaves 25 mils of room beside the
    // upright wires, and the one wire along it draws it that way.
    int32_t x_after = 5000;
  } rows[] = {
      {"round pad: nothing to choose", "round", wire("500 500 500 800") + wire("500 500 500 200") + wire("500 500 800 500"),
       "", 0},
      {"wide pad, two wires along it", "wide", wire("500 500 800 500") + wire("500 500 200 500") + wire("500 500 500 800"),
       "", 0},
      {"wide pad, two wires across it", "wide", wire("500 500 500 800") + wire("500 500 500 200") + wire("500 500 800 500"),
       "", 90},
      {"turned back from 90", "wide", wire("500 500 800 500") + wire("500 500 200 500") + wire("500 500 500 800"), "90",
       0},
      {"180 turns to 90", "wide", wire("500 500 500 800") + wire("500 500 500 200") + wire("500 500 800 500"), "180",
       90},
      {"the turn would meet another net", "wide",
       wire("500 500 500 800") + wire("500 500 500 200") + wire("500 500 800 500"), "", 0,
       "  (wire (path BOTTOM 10 300 535 700 535) (net OTHER))\n", 5250},
  };
  for (const auto& r : rows) {
    term_typ* via = load(board(r.padstack, r.wires, r.rotation, r.other));
    ASSERT_NE(via, nullptr) << r.name;
    output_capture quiet;
    rotate_and_offset_vias(true);
    term_typ* after = via_of_n();
    ASSERT_NE(after, nullptr) << r.name;
    EXPECT_EQ(static_cast<int>(after->rotation()), r.turned_to) << r.name;
    EXPECT_EQ(after->x, r.x_after) << r.name;
    EXPECT_EQ(after->y, 5000) << r.name;
    // A turned via still holds its three wires: the tidy that follows in
    // the criticize sequence keeps it.
    EXPECT_EQ(after->linkCount(), 3) << r.name;
    tidy_all_nets();
    EXPECT_EQ(via_of_n(), after) << r.name;
  }
}

// A tall via whose one wire leaves downward and whose other leaves to the
// right 25 mils below the pad's top: the pad may come down those 25 mils,
// unless that lands it on another net's wire, or the switches are off.
TEST_F(via_rotation_test, ALongPadMovesTowardItsWires) {
  const std::string down_and_right = wire("500 500 500 200") + wire("500 500 800 500");
  const struct {
    const char* name;
    std::string wires, other;
    bool switches_off;
    int32_t y_after;  // in database units
    const char* trace;
  } rows[] = {
      {"room below", down_and_right, "", false, 4750, "## 0 rotated vias and 1 offset vias"},
      {"another net below", down_and_right, "  (wire (path BOTTOM 10 300 455 700 455) (net OTHER))\n", false, 5000,
       "## 0 rotated vias and 0 offset vias"},
      {"wires up and down: no slack", wire("500 500 500 200") + wire("500 500 500 800"), "", false, 5000,
       "## 0 rotated vias and 0 offset vias"},
      // The moved pad would reach a second via of N (with a wire of its
      // own on BOTTOM) that shares no end layer to stack on.
      {"a via of the net where the pad would go", down_and_right,
       "  (via tall 515 420 (net N))\n  (wire (path BOTTOM 10 515 420 515 100) (net N))\n", false, 5000,
       "## 0 rotated vias and 0 offset vias"},
      {"switches off", down_and_right, "", true, 5000, nullptr},
  };
  for (const auto& r : rows) {
    ASSERT_NE(load(board("tall", r.wires, "", r.other)), nullptr) << r.name;
    if (r.switches_off) set_ctrl_value("rotate_via", 0), set_ctrl_value("offset_via", 0);
    std::string said;
    {
      output_capture capture;
      trace_output_on = true;
      rotate_and_offset_vias(true);
      trace_output_on = false;
      said = capture.out();
    }
    const term_typ* after = via_of_n();
    EXPECT_EQ(after->y, r.y_after) << r.name;
    EXPECT_EQ(after->x, 5000) << r.name;
    EXPECT_EQ(static_cast<int>(after->rotation()), 0) << r.name;
    if (r.trace) EXPECT_NE(said.find(r.trace), std::string::npos) << r.name << "\n" << said;
    else EXPECT_EQ(said, "") << r.name;
    // The wires still meet the via where it now stands.
    for (const link_typ* l = after->wireLinks(); l; l = l->next) {
      const auto* w = static_cast<const wire_typ*>(l->item);
      if (!w->shape) continue;  // the connection still to route to a second via
      const shape_typ* end = w->termFrom() == after ? w->shape : w->lastShape();
      const int32_t x = w->termFrom() == after ? end->xpt : end->xsize, y = w->termFrom() == after ? end->ypt : end->ysize;
      EXPECT_EQ(x, after->x) << r.name;
      EXPECT_EQ(y, after->y) << r.name;
    }
    output_capture quiet;
    check_all_conflicts(-1);
    EXPECT_EQ(conflict_cross_total + conflict_clear_total, 0) << r.name;
    set_ctrl_value("rotate_via", -1), set_ctrl_value("offset_via", -1);
  }
}

}  // namespace
