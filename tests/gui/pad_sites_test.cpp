// The padstack form's via-site list: a typed pair joins the list once, in
// columns as wide as the widest offset yet, and the fields are emptied for
// the next pair; a line that is not a whole pair changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/shell/listvar.h"
#include "runtime/variables.h"
#include "support/command_line.h"
#include "support/variables.h"

namespace {

using items = std::vector<std::string>;

void type_fields() {
  gui_set_variable("pad_viasite_x", "7", nullptr, 2);
  gui_set_variable("pad_viasite_y", "8", nullptr, 2);
}

TEST(ViaSiteList, TypedPairsJoinOnceAndEmptyTheFields) {
  gui_list_clear_items("via_site_xy");
  struct step {
    const char* line;
    items list;
    const char* x_field;  // what pad_viasite_x holds afterwards
  };
  const step steps[] = {
      {"setup_form add_coord_list via_site_xy (1.5 -20)", {"1.5   -20"}, ""},
      // The same pair again: the list keeps one, the fields still empty.
      {"setup_form add_coord_list via_site_xy (1.5 -20)", {"1.5   -20"}, ""},
      // The list's name in any case.
      {"setup_form add_coord_list VIA_SITE_XY (0 4)", {"1.5   -20", "  0     4"}, ""},
      // Another list, no parenthesis, no closing one: nothing at all.
      {"setup_form add_coord_list via (5 6)", {"1.5   -20", "  0     4"}, "7"},
      {"setup_form add_coord_list via_site_xy 5 6", {"1.5   -20", "  0     4"}, "7"},
      {"setup_form add_coord_list via_site_xy (5 6", {"1.5   -20", "  0     4"}, "7"},
      {"setup_form add_coord_list", {"1.5   -20", "  0     4"}, "7"},
  };
  for (const step& s : steps) {
    type_fields();
    std::string said;
    EXPECT_EQ(run_line(s.line, &said), 0) << s.line;
    EXPECT_EQ(said.find("nknown"), std::string::npos) << s.line << ": " << said;
    EXPECT_EQ(gui_list_items("via_site_xy"), s.list) << s.line;
    EXPECT_EQ(published_var("pad_viasite_x"), s.x_field) << s.line;
  }
  EXPECT_EQ(published_var("pad_via_title"), "X Offset   Y Offset");

  // A wider offset widens the columns (and the title) for the items after
  // it; the items made before keep their text.
  EXPECT_EQ(run_line("setup_form add_coord_list via_site_xy (100.25 3)"), 0);
  EXPECT_EQ(gui_list_items("via_site_xy").back(), "100.25        3");
  EXPECT_EQ(gui_list_items("via_site_xy").front(), "1.5   -20");
  gui_list_clear_items("via_site_xy");
}

}  // namespace
