// Simplification of a cell's keepouts, pins and conductors as "simplify"
// does it in data preparation: the modes per layer, their distances, the
// merge, and undo and redo of "simplify keepouts".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "database/units.h"
#include "database/figures/keepout_simplify.h"
#include "geometry/polygon_part.h"
#include "geometry/shape.h"
#include "database/zones/zone.h"
#include "runtime/preprocessor.h"
#include "database/rules.h"
#include "support/capture.h"
#include "support/command_line.h"
#include "support/design_builder.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_round_trip.h"
#include "undo/undo_stack.h"

namespace {

// Offset of the cell from the origin. The helpers add it when they place shapes and subtract it
// when they print them, so the tests read in cell coordinates.
constexpr int32_t kAt = 600000;

// Each test gets one cell with a 1000 by 1000 outline on a two-layer design. Tests add keepouts,
// run a command line and compare the printed state from keepouts() or chain().
struct Simplify : ::testing::Test {
  design_builder db{2};
  rule_typ rule;
  place_typ* cell = nullptr;

  void SetUp() override {
    init_undo_record_types();
    clear_undo_history();
    reset_units();
    set_master_unit("MIL", 1);
    // With mils as both master and current unit, a distance in a command is used as typed: "expand
    // 10" moves an edge from 100 to 90.
    set_unit("MIL");
    // The simplify command is refused without this flag, as the end of SyntaxErrorsChangeNothing
    // checks.
    dataprep_flag = true;
    // Wire width 10 and clearance 10: a default expansion of (10 + 20 - 2) / 2 = 14.
    rule.width = 10;
    rule.clearance[RULE_WIRE][RULE_WIRE] = 10;
    // The layer records now point into this fixture, so TearDown has to clear the pointers before
    // rule goes away.
    for (int z = 1; z <= 2; ++z) layer_record(z)->layer_rule = &rule;
    cell = db.component("CELL", db.image("CELLIMG"), kAt, kAt);
    outline(0, 0, 1000, 1000);
  }
  void TearDown() override {
    clear_undo_history();
    if (term_typ* t = cell->keepoutTerm()) {
      // The shapes leave the zones before they are deleted; otherwise the zones would still refer
      // to freed memory.
      unzone_shape_chain(t->shape);
      delete_shape_chain(t->shape, false);
      t->destroy();
      cell->keepouts = nullptr;
    }
    delete_shape_chain(cell->shapes, false);
    // Cleared because db is destroyed only after TearDown and must not meet the freed chain.
    cell->shapes = nullptr;
    for (int z = 1; z <= 2; ++z) layer_record(z)->layer_rule = nullptr;
    dataprep_flag = false;
    reset_units();
  }
  // The cell's outline, a border of paths.
  void outline(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
    // link is the address of the pointer to fill next, so the first edge needs no special case and
    // the edges stay in order round the border.
    shape_typ** link = &cell->shapes;
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) % 4;
      *link = plain_border_edge(PATH, OBJ_COMPONENT, kAt + xs[i], kAt + ys[i], kAt + xs[j], kAt + ys[j], 1, 2, 0, i == 0);
      (*link)->setComponent(cell);
      link = &(*link)->next;
    }
  }
  // A keepout rectangle of the cell on the layers.
  void keepout(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int zlo, int zhi) {
    // The terminal that carries the keepouts is made on the first call and shared by later ones.
    if (!cell->keepouts) {
      cell->keepouts = new_terminal(AREA, kAt, kAt, 1, 2, 0.0);
      cell->keepouts->setComponent(cell);
    }
    shape_typ* s = new_shape();
    s->setShapeKind(RECTANGLE);
    s->set(kAt + x1, kAt + y1, kAt + x2, kAt + y2);
    s->setCentreFromBox();
    s->setXYsize(x2 - x1, y2 - y1);
    s->setLayers(zlo, zhi);
    s->setOwner(cell->keepouts, OBJ_KEEPOUT);
    // New shapes go to the front, so the chain holds them in the reverse order of the calls.
    s->next = cell->keepouts->shape;
    cell->keepouts->shape = s;
    // Comes last, when the box, layers and owner are set.
    zone_add_shape(s);
  }
  // Per layer the box of the cell's keepouts, and how many shapes.
  std::string keepouts() const {
    std::string out;
    for (int z = 1; z <= 2; ++z) {
      // The box starts inside out, so the first shape found sets all four sides. A shape spanning
      // both layers counts on each, and a layer without shapes prints only its name, as in "L1: ".
      box_typ b(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
      int n = 0;
      for (const shape_typ* s = cell->keepoutTerm() ? cell->keepoutTerm()->shape : nullptr; s; s = s->next) {
        if (s->zlo > z || s->zhi < z) continue;
        ++n;
        b.set(std::min(b.xlo, s->xlo), std::min(b.ylo, s->ylo), std::max(b.xhi, s->xhi), std::max(b.yhi, s->yhi));
      }
      out += "L" + std::to_string(z) + ":";
      if (n) out += std::to_string(b.xlo - kAt) + "," + std::to_string(b.ylo - kAt) + "," + std::to_string(b.xhi - kAt) +
                    "," + std::to_string(b.yhi - kAt) + "/" + std::to_string(n);
      out += " ";
    }
    return out;
  }
  // Every keepout shape as the undo test sees it.
  std::string chain() const {
    // Stricter than keepouts(): the text depends on the order of the shapes, their kinds and
    // whether they are zoned, so undo has to restore all of these.
    std::string out;
    for (const shape_typ* s = cell->keepoutTerm() ? cell->keepoutTerm()->shape : nullptr; s; s = s->next)
      out += std::to_string(s->shapeKind()) + "/" + std::to_string(s->objKind()) + "/" + std::to_string(s->zlo) + "-" +
             std::to_string(s->zhi) + "/" + std::to_string(s->xlo - kAt) + "," + std::to_string(s->ylo - kAt) + "," +
             std::to_string(s->xhi - kAt) + "," + std::to_string(s->yhi - kAt) + (s->zoned() ? "z" : "") + " ";
    return out;
  }
  // Returns the command's result code, 0 on success, and hands over its printed text if asked.
  static int run(const std::string& line, std::string* said = nullptr) {
    int result = 0;
    const std::string text = run_command_line(line.c_str(), &result);
    if (said) *said = text;
    return result;
  }
};

TEST_F(Simplify, DetailedWithoutADistanceGrowsByTheLayersDefaultExpansion) {
  keepout(100, 100, 300, 200, 1, 1);
  keepout(250, 150, 400, 300, 1, 1);
  keepout(500, 500, 600, 600, 2, 2);
  EXPECT_EQ(default_keepout_expansion(1), 14);
  EXPECT_EQ(run("simplify keepouts (layer signal (detailed))"), 0);
  // On layer 1 the two blocks span 100 to 400 by 100 to 300, and 14 more on each side gives
  // 86,86,414,314. The union is stepped at both ends, which takes three rectangles. The lone block
  // on layer 2 stays one piece.
  EXPECT_EQ(keepouts(), "L1:86,86,414,314/3 L2:486,486,614,614/1 ");
  for (const shape_typ* s = cell->keepoutTerm()->shape; s; s = s->next) {
    EXPECT_TRUE(s->zoned());
    EXPECT_EQ(s->objKind(), OBJ_KEEPOUT);
  }
}

TEST_F(Simplify, ExpandOnSignalOpensByTheThresholdAndGrowsEveryLayer) {
  keepout(100, 100, 300, 300, 1, 2);
  // Had the sliver survived, it would have grown to 490,90,513,810 and each layer would report two
  // shapes.
  keepout(500, 100, 503, 800, 1, 2);  // a sliver narrower than the threshold
  EXPECT_EQ(run("simplify keepouts (layer signal (expand 10 (threshold 4)))"), 0);
  EXPECT_EQ(keepouts(), "L1:90,90,310,310/1 L2:90,90,310,310/1 ");
}

TEST_F(Simplify, ModesPerLayerAndTheUntouchedLayerKeepsItsShapes) {
  // One shape covers both layers, so changing layer 2 alone means the shape has to be split.
  keepout(100, 100, 200, 200, 1, 2);
  EXPECT_EQ(run("simplify keepouts (layer L2 (outline))"), 0);
  // Layer 1 keeps its keepout, moved onto its own layer; layer 2 takes the outline.
  EXPECT_EQ(keepouts(), "L1:100,100,200,200/1 L2:0,0,1000,1000/1 ");
}

TEST_F(Simplify, SmartChoosesThePerimeterForKeepoutsOfNearlyHalfTheOutline) {
  // 45% of the outline's area on layer 1, 10% on layer 2.
  keepout(0, 0, 1000, 450, 1, 1);
  keepout(0, 0, 100, 1000, 2, 2);
  // Starts at -1 so that the 0 expected below must have been written by smart_choice.
  int32_t value = -1;
  EXPECT_EQ(smart_choice(cell, 1, &value), SIMPLIFY_PERIMETER);
  EXPECT_EQ(smart_choice(cell, 2, &value), SIMPLIFY_DETAILED);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(run("simplify keepouts (layer signal (smart))"), 0);
  // The perimeter grows the merge by the cell's extent (its outline: 1000 by 1000).
  EXPECT_EQ(keepouts(), "L1:-1000,-1000,2000,1450/1 L2:0,0,100,1000/1 ");
}

TEST_F(Simplify, UndoBringsBackThePreviousKeepoutsAndRedoTheSimplifiedOnes) {
  keepout(100, 100, 300, 200, 1, 1);
  keepout(250, 150, 400, 300, 1, 1);
  keepout(500, 500, 600, 600, 2, 2);
  const std::string after = expect_undo_round_trip([this] { return chain(); },
                                                   [] {
                                                     output_capture cap;
                                                     simplify_keepouts_run(
                                                         place_typ::firstPlace(),
                                                         [] {
                                                           // The vectors are indexed by layer number, so entry
                                                           // 0 is only a filler; layer 2 gets a distance of 5,
                                                           // which turns 500 to 600 into 495 to 605.
                                                           simplify_settings s(2);
                                                           s.modes = {0, SIMPLIFY_DETAILED, SIMPLIFY_DETAILED};
                                                           s.values = {0, 0, 5};
                                                           return s;
                                                         }());
                                                   });
  EXPECT_NE(after.find("/2-2/495,495,605,605z"), std::string::npos) << after;
  // The command does the same through undo and redo.
  const std::string before = chain();
  EXPECT_EQ(run("simplify keepouts (layer signal (detailed 0))"), 0);
  const std::string simplified = chain();
  // Without this check a command that did nothing would pass the undo and redo comparisons below.
  EXPECT_NE(simplified, before);
  EXPECT_EQ(undo_last_command(), 0);
  EXPECT_EQ(chain(), before);
  EXPECT_EQ(redo_last_command(), 0);
  EXPECT_EQ(chain(), simplified);
}

TEST_F(Simplify, SyntaxErrorsChangeNothing) {
  keepout(100, 100, 200, 200, 1, 1);
  const std::string before = chain();
  struct bad_case {
    const char* line;
    const char* message;
  };
  const bad_case cases[] = {
      {"simplify keepouts (comp NOPE)", "No such component: NOPE"},
      {"simplify keepouts (layer NOWHERE (detailed))", "Unrecognized layer NOWHERE"},
      {"simplify keepouts (level L1 (detailed))", "Unrecognized layer level"},
      {"simplify keepouts (layer L1 (expand 10 threshold 4))", "'(' expected, found threshold"},
      {"simplify keepouts (layer L1 (expand 10 (limit 4)))", "Unrecognized threshold limit"},
      {"simplify keepouts (layer L1 (outline)", "')' expected"},
      {"simplify everything", "Unrecognized token everything while parsing simplify"},
  };
  // The cases share one keepout. The line with the missing last parenthesis holds a complete
  // outline clause, so the keepouts may change only after the whole line has been parsed.
  for (const bad_case& c : cases) {
    std::string said;
    EXPECT_NE(run(c.line, &said), 0) << c.line;
    EXPECT_NE(said.find(c.message), std::string::npos) << c.line << "\n" << said;
    EXPECT_EQ(chain(), before) << c.line;
  }
  // This line is well formed, so only the flag can make it fail.
  dataprep_flag = false;
  EXPECT_NE(run("simplify keepouts (layer L1 (detailed))"), 0) << "data preparation only";
  EXPECT_EQ(chain(), before);
}

TEST_F(Simplify, PinShapesOfALayerAreMergedAndZoned) {
  padstack_typ* pad = db.padstack("TWO", 50, {{1, 1}});
  // A second square overlapping the first on the same layer.
  shape_typ* extra = new_shape(pad->shapes);
  // The pad's own square runs from -50 to 50, so the two overlap by half and their union is 150 by
  // 100.
  extra->set(0, -50, 100, 50);
  extra->setCentreFromBox();
  pad->shapes->next = extra;
  image_typ* image = db.image("PINS");
  db.image_pin(image, "A", 0, 0, pad);
  place_typ* c = db.component("P1", image, kAt, kAt);
  EXPECT_EQ(run("simplify pins (component P1)"), 0);
  term_typ* pin = db.pin(c, "A");
  double area = 0;
  int pieces = 0;
  for (const shape_typ* s = pin->shape; s; s = s->next, ++pieces) {
    EXPECT_TRUE(s->zoned());
    EXPECT_EQ(s->term(), pin);
    area += static_cast<double>(s->xhi - s->xlo) * (s->yhi - s->ylo);
  }
  EXPECT_EQ(pieces, 1);
  // Counting the overlap twice would give 20000 instead of 15000.
  EXPECT_DOUBLE_EQ(area, 150.0 * 100.0);
  // TearDown unzones only the keepouts of cell, so the pin shapes of P1 are taken out here.
  unzone_shape_chain(pin->shape);
}

}  // namespace
