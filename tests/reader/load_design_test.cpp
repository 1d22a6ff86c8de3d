// The loading sequence: the checks of the PCB rule after a load, the
// pre-checks of padstacks and vias, and every real board of the corpus.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "checks/design_prechecks.h"
#include "checks/load_design.h"
#include "database/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "reader_fixture.h"
#include "rules/rules.h"
#include "shell/switches.h"

namespace {

using LoadDesign = ReaderTest;

TEST_F(LoadDesign, ThePcbRuleBecomesTheDesignDefaults) {
  std::string out;
  ASSERT_EQ(load(small_design("(rule (width 8) (clearance 6))"), &out), -1) << out;
  EXPECT_EQ(default_wire_width, 8);
  EXPECT_EQ(default_clearance, 6);
  ASSERT_EQ(load(small_design("(rule (width 8))"), &out), -1) << out;
  EXPECT_NE(out.find("Rule pcb wire_wire clearance is not valid (reason): cannot be zero"), std::string::npos) << out;
  EXPECT_EQ(default_clearance, 2147483647);
  EXPECT_NE(out.find("Total Conflicts: 0"), std::string::npos);
  EXPECT_STREQ(fanout_word(0), "Fanout");
}

// A padstack of the given shapes on layer 1 ({xlo, ylo, xhi, yhi} rectangles,
// or circles when xlo == xhi).
padstack_typ* padstack_of(const char* name, std::vector<std::vector<int32_t>> shapes) {
  padstack_typ* p = get_padstack(name);
  for (const auto& b : shapes) {
    shape_typ* s = new_shape();
    const bool circle = b[0] == b[2];
    s->setShapeKind(circle ? CIRCLE : RECTANGLE);
    s->setLayers(1, 1);
    s->set(b[0], b[1], b[2], b[3]);
    s->next = p->shapes;
    p->shapes = s;
  }
  return p;
}

TEST_F(LoadDesign, PadstackPrechecks) {
  set_design_layers(2);
  const struct {
    std::vector<std::vector<int32_t>> shapes;
    const char* message;
  } cases[] = {
      {{{10, 10, 20, 20}}, "Shape does not cover origin of Padstack p0"},
      {{{10, 10, 20, 20}, {30, 30, 30, 30}}, nullptr},
      {{{0, 0, 0, 0}}, "p2 contains shapes without any size"},
  };
  int i = 0;
  for (const auto& c : cases) {
    const std::string name = "p" + std::to_string(i++);
    SCOPED_TRACE(name);
    padstack_typ* p = padstack_of(name.c_str(), c.shapes);
    set_ctrl_value("originNotCover", 0);
    output_capture capture;
    check_padstack(p);
    const std::string err = capture.err();
    if (c.message) EXPECT_NE(err.find(c.message), std::string::npos) << err;
    else EXPECT_EQ(err.find("does not cover"), std::string::npos) << err;
    EXPECT_EQ(p->zlo, 1);
  }
  EXPECT_EQ(get_ctrl_value("originNotCover"), 0) << "the last padstack covered its origin";
  // Shapes on no layer of the design: a default pad, and no layers.
  padstack_typ* lost = get_padstack("lost");
  shape_typ* s = new_shape();
  s->setShapeKind(CIRCLE);
  s->setLayers(0, 77);
  lost->shapes = s;
  output_capture capture;
  check_padstack(lost);
  EXPECT_NE(capture.err().find("No signal layers defined for padstack lost"), std::string::npos);
  EXPECT_EQ(lost->zlo, 0);
  ASSERT_NE(lost->shapes, s);
  EXPECT_EQ(lost->shapes->shapeKind(), CIRCLE);
}

TEST_F(LoadDesign, ViaShapesFromTheirPadstacks) {
  set_design_layers(4);
  padstack_typ* p = padstack_of("round", {{-5, -5, 5, 5}});
  p->shapes->setShapeKind(CIRCLE);
  p->shapes->setLayers(2, 3);
  p->shapes->diameter = 10;
  term_typ* via = get_via("round");
  output_capture capture;
  precheck_via_shapes(via, false);
  const std::string err = capture.err();
  ASSERT_NE(via->shape, nullptr);
  EXPECT_EQ(p->kind_summary, CIRCLE);
  EXPECT_EQ(p->size, 10);
  EXPECT_EQ(via->zlo, 2);
  EXPECT_EQ(via->zhi, 3);
  EXPECT_NE(err.find("Via round z=2, 3"), std::string::npos) << err;
  padstack_typ* none = get_padstack("empty");
  term_typ* empty = get_via("empty");
  output_capture capture2;
  precheck_via_shapes(empty, false);
  EXPECT_NE(capture2.err().find("No shapes defined for via empty"), std::string::npos);
  EXPECT_EQ(none->size, 0);
}

// Every real board either loads or is refused with the file, line and token
// of the refusal; none crashes or hangs.
TEST_F(LoadDesign, EveryBoardOfTheCorpus) {
  namespace fs = std::filesystem;
  const fs::path root = KV_DESIGNS_DIR;
  if (!fs::is_directory(root)) GTEST_SKIP() << "no designs folder at " << root;
  std::vector<fs::path> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file() && e.path().extension() == ".dsn") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  int loaded = 0;
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    std::string out;
    int code;
    {
      design_builder fresh{0};
      startup.design_dir = f.parent_path().string();
      code = load_file(f.string(), &out);
    }
    if (code == -1) {
      ++loaded;
      EXPECT_NE(out.find("Layers Processed: Signal Layers"), std::string::npos) << out;
      continue;
    }
    EXPECT_EQ(code, 5) << out;
    EXPECT_NE(out.find("Error in file " + f.string() + ", line "), std::string::npos) << out;
    EXPECT_NE(out.find("Input design file had a syntax error."), std::string::npos) << out;
  }
  EXPECT_GT(loaded, static_cast<int>(files.size()) * 9 / 10) << "most real boards load";
}
}  // namespace
