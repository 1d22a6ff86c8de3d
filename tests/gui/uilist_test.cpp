// UI list tables: the rows' fixed-width lines, the widening of columns as
// longer values come, the comparison that ignores trailing blanks, and the
// GUI list that shows the lines.
#include "gui/shell/uilist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/shell/listvar.h"
#include "runtime/display_hooks.h"

namespace {

// Every test on this fixture starts from one table "t" with a string column and an integer column
// and no rows, so a row needs exactly two values.
class UiList : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests read the shown lines back with gui_list_items, so the table's display hooks are
    // pointed at the real list functions before any table exists.
    display_hooks.gui_update_listvar = gui_display::gui_update_listvar;
    display_hooks.gui_listvar_set_attribute = gui_display::gui_listvar_set_attribute;
    uilist_forget_all();
    list = uilist_create("t");
    // A fatal failure here keeps the test body from running, so the bodies use list without
    // checking it for null.
    ASSERT_TRUE(list);
    ASSERT_TRUE(uilist_add_field(*list, "n", "Name", UILIST_STRING));
    ASSERT_TRUE(uilist_add_field(*list, "s", "Size", UILIST_INT));
  }
  void TearDown() override { uilist_forget_all(); }
  uilist* list = nullptr;
};

TEST_F(UiList, RowsShowInColumnsAsWideAsTitleOrLongestValue) {
  ASSERT_EQ(uilist_add_row(*list, {"a", "12"}), UILIST_ADDED);
  // "Name" and "Size" are 4 wide and each column is followed by 4 blanks: "a" takes 4 + 4 = 8
  // characters, and so does "12".
  EXPECT_EQ(gui_list_items("t"), std::vector<std::string>{"a       12      "});
  // The stored value is padded to the column width only; the 4 blanks between columns belong to
  // the shown line.
  EXPECT_EQ(list->rows[0][0], "a   ");
  EXPECT_EQ(list->rows[0][1], "12  ");

  // A longer value widens its column for every row, the stored values too.
  ASSERT_EQ(uilist_add_row(*list, {"abcdef", "1"}), UILIST_ADDED);
  EXPECT_EQ(gui_list_items("t"), (std::vector<std::string>{"a         12      ", "abcdef    1       "}));
  EXPECT_EQ(list->rows[0][0], "a     ");
  // "abcdef" raises the width from 4 to 6, so the first column now takes 10 characters in each
  // line and in the title.
  EXPECT_EQ(list->fields[0].width, 6);
  EXPECT_EQ(uilist_title_line(*list), "Name      Size    ");
}

TEST_F(UiList, RowEqualButForTrailingBlanksIsRefused) {
  ASSERT_EQ(uilist_add_row(*list, {"a", "12"}), UILIST_ADDED);
  EXPECT_EQ(uilist_add_row(*list, {"a  ", "12"}), UILIST_DUPLICATE);
  // One value for two fields is turned down with a result of its own, distinct from a duplicate.
  EXPECT_EQ(uilist_add_row(*list, {"a"}), UILIST_NOT_TAKEN);
  EXPECT_EQ(list->rows.size(), 1u);
  EXPECT_EQ(gui_list_items("t").size(), 1u);
}

TEST_F(UiList, RemovedRowLeavesTheGuiListAndAMissingRowChangesNothing) {
  ASSERT_EQ(uilist_add_row(*list, {"a", "12"}), UILIST_ADDED);
  ASSERT_EQ(uilist_add_row(*list, {"b", "3"}), UILIST_ADDED);
  EXPECT_FALSE(uilist_remove_row(*list, {"c", "3"}));
  EXPECT_EQ(gui_list_items("t").size(), 2u);
  // The unpadded "a" finds the row stored as "a   ".
  EXPECT_TRUE(uilist_remove_row(*list, {"a", "12"}));
  EXPECT_EQ(gui_list_items("t"), std::vector<std::string>{"b       3       "});
  ASSERT_EQ(list->rows.size(), 1u);
  EXPECT_EQ(list->rows[0][0], "b   ");
}

TEST_F(UiList, SortedListKeepsRowsInOrderAndEmptyValuesLast) {
  // Set before the first row goes in, so each row is placed in order as it is added.
  list->sorted = true;
  for (const char* name : {"b", "", "a", "c"}) ASSERT_EQ(uilist_add_row(*list, {name, "1"}), UILIST_ADDED);
  std::vector<std::string> firsts;
  for (const uilist_values& row : list->rows) firsts.push_back(*row[0]);
  EXPECT_EQ(firsts, (std::vector<std::string>{"a   ", "b   ", "c   ", "    "}));
}

TEST(UiListValues, CompareAsIfTheShorterWereFilledWithBlanks) {
  // An absent or blank value gives 1 on whichever side it stands, even "" against "", so 0 means
  // two equal values with text in them.
  struct compare_case {
    std::optional<std::string> a, b;
    int expected;
  };
  const compare_case cases[] = {
      {"a", "a  ", 0},  {"a  ", "a", 0},  {"a", "b", -1},          {"b", "a", 1},
      {"ab", "a", 1},   {"a", "ab", -1},  {"", "", 1},             {"", "x", 1},
      {"   ", "a", 1},
      {std::nullopt, "a", 1}, {"a", std::nullopt, 1},
  };
  for (const compare_case& c : cases)
    EXPECT_EQ(uilist_compare_values(c.a, c.b), c.expected) << (c.a ? *c.a : "(none)") << " vs " << (c.b ? *c.b : "(none)");
}

TEST(UiListDefinition, FieldKeywordsAreUniqueAndDeletingEmptiesTheGuiList) {
  // This test has no fixture, so it clears the tables itself.
  uilist_forget_all();
  uilist* l = uilist_create("u");
  ASSERT_TRUE(l);
  EXPECT_FALSE(uilist_create(""));
  EXPECT_TRUE(uilist_add_field(*l, "k", "Key", UILIST_STRING));
  EXPECT_FALSE(uilist_add_field(*l, "k", "Other", UILIST_STRING));
  EXPECT_FALSE(uilist_add_field(*l, "", "Empty", UILIST_STRING));
  ASSERT_EQ(uilist_add_row(*l, {"x"}), UILIST_ADDED);
  EXPECT_EQ(gui_list_items("u").size(), 1u);
  EXPECT_TRUE(uilist_delete("u"));
  EXPECT_FALSE(find_uilist("u"));
  // Deleting the table also takes its line out of the GUI list, which can still be asked for by
  // name.
  EXPECT_TRUE(gui_list_items("u").empty());
  EXPECT_FALSE(uilist_delete("u"));
}

}  // namespace
