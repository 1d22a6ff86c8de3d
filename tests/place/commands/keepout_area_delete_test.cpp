// A keepout of the design file that loses one of its areas stays a keepout
// of the design, changed: a session written next carries what is left of
// it under its number, and deletes it by its number once its last area
// has gone.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "database/net.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "place/commands/keepout_file.h"
#include "reader/keepouts.h"
#include "selection/protection.h"
#include "support/design_text.h"
#include "undo/undo_commands.h"

namespace {

const std::string kDesign = two_layer_board_head({.width = 1000, .height = 800, .via = "v12"}) + R"(
    (keepout KO (polygon TOP 0 100 100 300 100 200 300 100 100))
  )
  (placement)
  (library
    (padstack v12 (shape (circle TOP 20)) (shape (circle BOTTOM 20)) (attach off))
  )
  (network)
))";

// The structure section a session written now would carry.
std::string structure_section() {
  std::FILE* f = std::tmpfile();
  plc_write_structure_section(f);
  std::string text;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

struct keepout_areas : ::testing::Test {
  std::filesystem::path folder;
  term_typ* term = nullptr;
  shape_typ* rect = nullptr;  // the second area

  void SetUp() override {
    folder = load_design_text(kDesign, "kv_keepout_area");
    ASSERT_EQ(design_keepouts().size(), 1u);
    term = design_keepouts().front().net->first_term;
    ASSERT_NE(term, nullptr);
    shape_typ* last = term->shape;
    while (last->next) last = last->next;
    rect = new_shape();
    set_shape_fields(rect, RECTANGLE, term, OBJ_KEEPOUT, DIR_N, 600, 600, 100, 100, 0, 550, 550, 650, 650, 1, 1);
    last->next = rect;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

TEST_F(keepout_areas, ADesignKeepoutThatKeepsAnAreaIsWrittenUnderItsNumberAndGoesWithItsLast) {
  ASSERT_EQ(edit_delete_polygon({rect}, nullptr), 1);
  ASSERT_NE(term->shape, nullptr) << "the polygon stays";
  for (const shape_typ* s = term->shape; s; s = s->next) EXPECT_NE(s->shapeKind(), RECTANGLE);
  std::string written = structure_section();
  EXPECT_NE(written.find("(keepout KO (polygon TOP 0 1000 1000 3000 1000 2000 3000"), std::string::npos) << written;
  EXPECT_NE(written.find("(sequence_number 1)"), std::string::npos) << written;
  EXPECT_EQ(written.find("deleted_keepout"), std::string::npos) << written;

  net_typ* net = term->pnet;
  ASSERT_EQ(edit_delete_polygon({term->shape}, nullptr), 1);
  EXPECT_EQ(design_keepout_of(net), nullptr);
  written = structure_section();
  EXPECT_EQ(written.find("(keepout KO"), std::string::npos) << written;
  EXPECT_NE(written.find("(deleted_keepout 1"), std::string::npos) << written;

  // Undone, the keepout is back with its number and its polygon, changed;
  // undone again, as the design gave it, and a session has nothing to say.
  undo_last_command();
  written = structure_section();
  EXPECT_NE(written.find("(keepout KO (polygon TOP 0 1000 1000"), std::string::npos) << written;
  EXPECT_EQ(written.find("deleted_keepout"), std::string::npos) << written;
  undo_last_command();
  EXPECT_EQ(structure_section(), "");
  redo_last_command();
  redo_last_command();
  EXPECT_NE(structure_section().find("(deleted_keepout 1"), std::string::npos);
}

}  // namespace
