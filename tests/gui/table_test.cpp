// A form's table: read from its description, filled from its GUI list and
// following it, laid out and drawn by the toolkit, edited with the pointer
// and the keys, and turned into command lines, one a row, by OK.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/shell/listvar.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/table.h"
#include "gui/toolkit/widget_paint.h"
#include "platform/null_canvas.h"
#include "runtime/config_sources.h"
#include "runtime/variables.h"
#include "form_actions.h"
#include "support/capture.h"
#include "view_fixture.h"

namespace table_widget {

using form_actions::ran;

// Three columns: a layer that is not edited, a numeric width and a kind
// picked from a menu; its rows come from the list "tw_rows".
const char* const kWidths = R"((form "Widths" (action_area (default ok))
  (widgets (table (rows 2) (columns 3) (columnLabels Layer Width Kind)
    (columnWidths 6 5 8) (columnLabelAlignments l c r) (no_edit 0)
    (menu 2 (Signal signal) (Power power)) (numeric (1))
    (ID widths) (gui_list tw_rows) (initcmd "rule off") (tablecmd "begin rules")
    (command "rule %r %0 %1 %2 %x" (if_change)))))
)";

struct Table : FormActions {
  void TearDown() override {
    if (gui_form_exists(name_.c_str())) unregister_form(name_.c_str());
    FormActions::TearDown();
  }
  ZORWTable* open(const char* name, const char* text) {
    register_builtin_definition(name, text);
    name_ = name;
    form_ = open_form(name, 0);
    if (!form_) return nullptr;
    form_->state |= FORM_UP;
    if (form_->shell) form_->shell->relayout(1);
    return find(form_->root);
  }
  static ZORWTable* find(ZORWidgetObject* w) {
    if (!w) return nullptr;
    if (auto* t = dynamic_cast<ZORWTable*>(w)) return t;
    for (ZORWidgetObject* child : w->getChildren())
      if (ZORWTable* t = find(child)) return t;
    return nullptr;
  }
  // The texts of the data cells, row by row.
  static std::vector<std::vector<std::string>> data(const ZORWTable* t) {
    const ZORFTable& g = t->grid();
    std::vector<std::vector<std::string>> out;
    for (int r = g.fixedRows(); r < g.rows(); ++r) {
      out.emplace_back();
      for (int c = g.fixedCols(); c < g.cols(); ++c) out.back().push_back(g.text(r, c));
    }
    return out;
  }
  gui_form* form_ = nullptr;
  std::string name_;
};

using rows = std::vector<std::vector<std::string>>;

// The press at the middle of the cell shown at the visual row and column.
bool press_cell(ZORWTable* t, int visual_row, int col, int button = 1, unsigned modifiers = 0,
                unsigned long time = 0) {
  int l = 0, top = 0, r = 0, b = 0;
  t->grid().cellRect(visual_row, col, &l, &top, &r, &b);
  return t->grid().press((l + r) / 2, (top + b) / 2, button, modifiers, time);
}
// The press and its release.
bool click_cell(ZORWTable* t, int visual_row, int col, int button = 1, unsigned modifiers = 0,
                unsigned long time = 0) {
  const bool took = press_cell(t, visual_row, col, button, modifiers, time);
  t->grid().release(button);
  return took;
}

TEST_F(Table, TheDescriptionMakesAGridFilledFromItsListAndFollowingIt) {
  gui_list_set_items("tw_rows", {"TOP", "0.2", "Signal", "BOT", "0.3", "Power"});
  ZORWTable* t = open("tw", kWidths);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->name(), "widths");
  ASSERT_TRUE(t->ready());
  const ZORFTable& g = t->grid();
  // A heading row; the row-button columns, 16 pixels wide, before the
  // data columns, whose widths are in characters of 8 pixels.
  EXPECT_EQ(g.fixedRows(), 1);
  EXPECT_EQ(g.fixedCols(), 2);
  EXPECT_EQ(g.cols(), 5);
  EXPECT_EQ((std::vector<int>{g.colWidth(0), g.colWidth(1), g.colWidth(2), g.colWidth(3), g.colWidth(4)}),
            (std::vector<int>{16, 16, 48, 40, 64}));
  EXPECT_EQ((std::vector<std::string>{g.text(0, 0), g.text(0, 1), g.text(0, 2), g.text(0, 3), g.text(0, 4)}),
            (std::vector<std::string>{"+", "-", "Layer", "Width", "Kind"}));
  EXPECT_EQ((std::string{g.fixedAlignment(0), g.fixedAlignment(2), g.fixedAlignment(3), g.fixedAlignment(4)}),
            "clcr");
  EXPECT_EQ(data(t), (rows{{"TOP", "0.2", "Signal"}, {"BOT", "0.3", "Power"}}));
  EXPECT_EQ(g.text(2, 0), "+");
  EXPECT_EQ(g.text(2, 1), "-");
  // The layer on the face colour, the kind on the highlight.
  EXPECT_EQ((std::vector<int>{g.cellColour(1, 2), g.cellColour(1, 3), g.cellColour(1, 4)}),
            (std::vector<int>{-1, 0, 1}));
  // Three rows of 20 pixels to the bottom right cell (183, 59), three more
  // pixels, the edge and the margins.
  EXPECT_EQ(t->preferredWidth, 2 + 2 + 4 + 186);
  EXPECT_EQ(t->preferredHeight, 2 + 2 + 4 + 62);
  EXPECT_FALSE(g.verticalBar());
  // Seven items make three rows, the last with one filled cell; fewer
  // items take rows away again.
  gui_list_set_items("tw_rows", {"L1", "1", "Signal", "L2", "2", "Power", "L3"});
  EXPECT_EQ(data(t), (rows{{"L1", "1", "Signal"}, {"L2", "2", "Power"}, {"L3", "", ""}}));
  EXPECT_EQ(t->preferredHeight, 2 + 2 + 4 + 82);
  gui_list_set_items("tw_rows", {});
  EXPECT_EQ(data(t), (rows{{"", "", ""}}));
}

// What each entry of a description gives the grid.
TEST_F(Table, EachEntryOfTheDescriptionShapesTheGrid) {
  gui_set_variable("tw_count", "3", nullptr, 2);
  gui_set_variable("tw_titles", "A B C", nullptr, 2);
  struct entry_case {
    const char* entries;
    int data_rows, fixed_cols;
    std::vector<int> widths;  // of the data columns
    std::vector<std::string> headings;
  } cases[] = {
      {"(rows 25) (columns 2)", 10, 2, {80, 80}, {"+", "-", "", ""}},
      {"(rows $tw_count) (columns 2) (fixed)", 3, 0, {80, 80}, {"", ""}},
      {"(rows 1) (columns 3) (columnWidths (2) 4) (fixed)", 1, 0, {32, 32, 80}, {"", "", ""}},
      {"(rows 1) (columns 3) (columnLabels $tw_titles) (fixed)", 1, 0, {80, 80, 80}, {"A", "B", "C"}},
      // An unknown entry ends the description: the rest is passed over.
      {"(rows 2) (columns 1) (fixed) (bogus (x) 1) (rows 5)", 2, 0, {80}, {""}},
      // No rows asked for: one to type into.
      {"(columns 1) (fixed)", 1, 0, {80}, {""}},
  };
  for (const entry_case& k : cases) {
    SCOPED_TRACE(k.entries);
    ZORWTable* t = open("tw_entry", (std::string("(form \"E\" (widgets (table ") + k.entries + ")))").c_str());
    ASSERT_NE(t, nullptr);
    const ZORFTable& g = t->grid();
    EXPECT_EQ(g.rows() - g.fixedRows(), k.data_rows);
    EXPECT_EQ(g.fixedCols(), k.fixed_cols);
    std::vector<int> widths;
    for (int c = g.fixedCols(); c < g.cols(); ++c) widths.push_back(g.colWidth(c));
    EXPECT_EQ(widths, k.widths);
    std::vector<std::string> headings;
    for (int c = 0; c < g.cols(); ++c) headings.push_back(g.text(0, c));
    EXPECT_EQ(headings, k.headings);
    unregister_form("tw_entry");
  }
  // A text ending inside the description makes no table.
  register_builtin_definition("tw_cut", "(form \"Cut\" (widgets (table (rows 1) (");
  output_capture said;
  EXPECT_EQ(open_form("tw_cut", 0), nullptr);
  EXPECT_NE((said.out() + said.err()).find("Unable to create 'table' widget--cannot display tw_cut window."),
            std::string::npos);
}

// The pointer and the keys on the grid, each case from a fresh table of
// two rows (TOP 0.2 Signal, BOT 0.3 Power) with the first data cell
// current.  Cells are named by their visual row and grid column.
TEST_F(Table, ClicksAndKeysEditTheCellsAndTheRows) {
  struct step {
    enum { click, hold, let_go, key } kind;
    int row = 0, col = 0, button = 1;
    unsigned modifiers = 0;
    unsigned long time = 0;
    const char* sym = "";
    const char* text = "";
  };
  auto click = [](int r, int c, int button = 1, unsigned mods = 0, unsigned long time = 0) {
    step s{step::click};
    s.row = r, s.col = c, s.button = button, s.modifiers = mods, s.time = time;
    return s;
  };
  auto hold = [](int r, int c, int button) {
    step s{step::hold};
    s.row = r, s.col = c, s.button = button;
    return s;
  };
  auto let_go = [](int button) {
    step s{step::let_go};
    s.button = button;
    return s;
  };
  auto key = [](const char* sym, const char* text = "", unsigned mods = 0) {
    step s{step::key};
    s.sym = sym, s.text = text, s.modifiers = mods;
    return s;
  };
  struct event_case {
    const char* what;
    std::vector<step> steps;
    rows after;
    int row, col;  // the current cell, in grid rows and columns
    const char* editing;  // the editor's text, or none
    bool last_taken;  // whether the grid took the last key
  } cases[] = {
      {"a first click arms, a second opens the editor", {click(1, 3, 1, 0, 0), click(1, 3, 1, 0, 1000)},
       {{"TOP", "0.2", "Signal"}, {"BOT", "0.3", "Power"}}, 1, 3, "0.2", true},
      {"typed text and Return set the cell and go down", {click(1, 3, 1, 0, 0), click(1, 3, 1, 0, 1000),
       key("BackSpace"), key("5", "5"), key("Return")},
       {{"TOP", "0.5", "Signal"}, {"BOT", "0.3", "Power"}}, 2, 3, nullptr, true},
      {"a character typed opens the editor with it, numbers only", {click(2, 3), key("a", "a"), key("7", "7"),
       key("Tab")},
       {{"TOP", "0.2", "Signal"}, {"BOT", "7", "Power"}}, 2, 4, nullptr, true},
      {"Escape drops what was typed", {click(2, 3), key("9", "9"), key("Escape")},
       {{"TOP", "0.2", "Signal"}, {"BOT", "0.3", "Power"}}, 2, 3, nullptr, true},
      {"a double click selects the whole text, the next character replaces it",
       {click(1, 3, 1, 0, 0), click(1, 3, 1, 0, 100), key("4", "4"), key("Return")},
       {{"TOP", "4", "Signal"}, {"BOT", "0.3", "Power"}}, 2, 3, nullptr, true},
      {"a read-only cell takes no typing", {key("x", "x")},
       {{"TOP", "0.2", "Signal"}, {"BOT", "0.3", "Power"}}, 1, 2, nullptr, false},
      {"a blank steps a choice on, wrapping", {click(1, 4), key("space", " ")},
       {{"TOP", "0.2", "Power"}, {"BOT", "0.3", "Power"}}, 1, 4, nullptr, true},
      {"the choice after the last is the first", {click(2, 4), key("space", " ")},
       {{"TOP", "0.2", "Signal"}, {"BOT", "0.3", "Signal"}}, 2, 4, nullptr, true},
      {"Right past the last column goes to the next row's first", {click(1, 4), key("Right")},
       {{"TOP", "0.2", "Signal"}, {"BOT", "0.3", "Power"}}, 2, 2, nullptr, true},
      {"Tab on the last cell is left to the form", {click(2, 4), key("Tab")},
       {{"TOP", "0.2", "Signal"}, {"BOT", "0.3", "Power"}}, 2, 4, nullptr, false},
      {"Shift-Tab goes back a row", {click(2, 2), key("Tab", "", 1)},
       {{"TOP", "0.2", "Signal"}, {"BOT", "0.3", "Power"}}, 1, 4, nullptr, true},
      {"+ inserts an empty row before the row", {click(2, 0)},
       {{"TOP", "0.2", "Signal"}, {"", "", ""}, {"BOT", "0.3", "Power"}}, 2, 2, nullptr, true},
      {"the dash removes the row", {click(1, 1)}, {{"BOT", "0.3", "Power"}}, 1, 2, nullptr, true},
      {"the dash on the only row empties it", {click(1, 1), click(1, 1)}, {{"", "", ""}}, 1, 2, nullptr, true},
      {"a right click on + moves the row down", {click(1, 0, 3)},
       {{"BOT", "0.3", "Power"}, {"TOP", "0.2", "Signal"}}, 2, 2, nullptr, true},
      {"a control click on the dash moves the row up", {click(2, 1, 1, 2)},
       {{"BOT", "0.3", "Power"}, {"TOP", "0.2", "Signal"}}, 1, 2, nullptr, true},
      {"the first row goes no higher", {click(1, 1, 3)},
       {{"TOP", "0.2", "Signal"}, {"BOT", "0.3", "Power"}}, 1, 2, nullptr, true},
      {"a right press while the left is held is dropped", {hold(1, 3, 1), click(1, 0, 3), let_go(1)},
       {{"TOP", "0.2", "Signal"}, {"BOT", "0.3", "Power"}}, 1, 3, nullptr, true},
      {"once both are let go the right button acts again", {hold(1, 3, 1), hold(1, 0, 3), let_go(1), let_go(3),
       click(1, 0, 3)},
       {{"BOT", "0.3", "Power"}, {"TOP", "0.2", "Signal"}}, 2, 2, nullptr, true},
  };
  for (const event_case& k : cases) {
    SCOPED_TRACE(k.what);
    gui_list_set_items("tw_rows", {"TOP", "0.2", "Signal", "BOT", "0.3", "Power"});
    ZORWTable* t = open("tw", kWidths);
    ASSERT_NE(t, nullptr);
    bool taken = true;
    for (const step& s : k.steps) {
      if (s.kind == step::click) click_cell(t, s.row, s.col, s.button, s.modifiers, s.time);
      else if (s.kind == step::hold) press_cell(t, s.row, s.col, s.button);
      else if (s.kind == step::let_go) t->grid().release(s.button);
      else taken = t->grid().key(s.sym, s.text, s.modifiers);
    }
    EXPECT_EQ(data(t), k.after);
    EXPECT_EQ(t->grid().row(), k.row);
    EXPECT_EQ(t->grid().col(), k.col);
    const ZORFTableCellEdit* e = t->grid().editor();
    EXPECT_EQ(e ? std::string(e->text) : std::string("<none>"), k.editing ? k.editing : "<none>");
    EXPECT_EQ(taken, k.last_taken);
    unregister_form("tw");
  }
}

// A table of more rows or columns than it shows: a scroll bar beside or
// below them; the wheel, the current cell and the keys move what is shown.
TEST_F(Table, ATableLargerThanItShowsScrolls) {
  gui_list_set_items("tw_many", {"a", "b", "c", "d", "e"});
  ZORWTable* t = open("tw_tall", R"((form "Tall" (widgets (table (columns 1) (visibleRows 2) (fixed)
    (gui_list tw_many)))))");
  ASSERT_NE(t, nullptr);
  ZORFTable& g = t->grid();
  EXPECT_TRUE(g.verticalBar());
  // Two rows shown (and the heading) and the bar's width.
  EXPECT_EQ(t->preferredHeight, 2 + 2 + 4 + 62);
  EXPECT_EQ(t->preferredWidth, 2 + 2 + 4 + 82 + 16);
  EXPECT_EQ(g.topRow(), 1);
  g.press(5, 30, 5, 0, 0);
  EXPECT_EQ(g.topRow(), 2);
  for (int i = 0; i < 5; ++i) g.press(5, 30, 5, 0, 0);
  EXPECT_EQ(g.topRow(), 4);
  // A key brings the current row, the first, back into view before it
  // moves down from it.
  g.key("Down", "", 0);
  EXPECT_EQ(g.row(), 2);
  EXPECT_EQ(g.topRow(), 1);
  g.key("Down", "", 0);
  EXPECT_EQ(g.row(), 3);
  EXPECT_EQ(g.topRow(), 2);
  unregister_form("tw_tall");

  // One column of three shown: a bar below it; moving right scrolls the
  // columns, and a press finds the column shown under it.
  gui_list_set_items("tw_many", {"a", "b", "c"});
  t = open("tw_wide", R"((form "Wide" (widgets (table (columns 3) (visibleColumns 1) (fixed) (gui_list tw_many)))))");
  ASSERT_NE(t, nullptr);
  ZORFTable& w = t->grid();
  EXPECT_TRUE(w.horizontalBar());
  EXPECT_FALSE(w.verticalBar());
  EXPECT_EQ(t->preferredWidth, 2 + 2 + 4 + 82);
  EXPECT_EQ(t->preferredHeight, 2 + 2 + 4 + 42 + 16);
  w.key("Right", "", 0);
  w.key("Right", "", 0);
  EXPECT_EQ(w.col(), 2);
  EXPECT_EQ(w.leftCol(), 2);
  EXPECT_EQ(w.columnLeft(0), -1);
  EXPECT_EQ(w.columnLeft(2), 0);
  click_cell(t, 1, 2);
  w.key("x", "x", 0);
  w.key("Return", "", 0);
  EXPECT_EQ(data(t), (rows{{"a", "b", "x"}}));
}

// Where the table stands in its form's window: its sunken field's
// corner, inside its margins.
void table_origin(const ZORWTable* t, const gui_form* form, int* x, int* y) {
  *x = t->leftMargin, *y = t->topMargin;
  for (const ZORWFormObject* w = t; w; w = w == form->root ? nullptr : w->getParent()) *x += w->x, *y += w->y;
}

// A scroll bar's thumb taken with the left button follows the pointer
// along its trough and the rows or columns shown follow it; beside the
// thumb a press pages, and the thumb is held only from a press on it to
// the left button's release.
TEST_F(Table, AScrollBarsThumbDraggedScrollsTheTable) {
  enum step_kind { press, drag, release };
  struct step {
    step_kind kind;
    int along;  // pixels from the trough's start
    int shown;  // the first data row or column shown afterwards
  };
  struct drag_case {
    const char* what;
    bool vertical;
    std::vector<step> steps;
  };
  // Five rows, two shown: a trough of 62 pixels with a thumb of 24 that
  // travels 38, three rows on. Three columns, one shown, below a grid as
  // wide as the form: a trough of 169, a thumb of 56 that travels 113, two
  // columns on.
  const drag_case cases[] = {
      {"a row's worth down", true, {{press, 5, 0}, {drag, 18, 1}, {drag, 30, 2}, {release, 30, 2}}},
      {"to the end and past it", true, {{press, 5, 0}, {drag, 43, 3}, {drag, 300, 3}, {release, 0, 3}}},
      {"down and back above the start", true, {{press, 5, 0}, {drag, 43, 3}, {drag, -40, 0}}},
      {"taken where it stands after a page", true, {{press, 50, 2}, {press, 30, 2}, {drag, 17, 1}}},
      {"let go, the pointer moves alone", true, {{press, 5, 0}, {release, 5, 0}, {drag, 43, 0}}},
      {"a press beside the thumb holds nothing", true, {{press, 50, 2}, {drag, 5, 2}, {drag, 60, 2}}},
      {"the right button pages only", true, {{press, 50, 2}, {drag, 5, 2}}},
      {"columns across", false, {{press, 10, 0}, {drag, 67, 1}, {drag, 123, 2}, {release, 123, 2}, {drag, 0, 2}}},
  };
  for (const drag_case& k : cases) {
    SCOPED_TRACE(k.what);
    gui_list_set_items("tw_many", k.vertical ? std::vector<std::string>{"a", "b", "c", "d", "e"}
                                             : std::vector<std::string>{"a", "b", "c"});
    ZORWTable* t = open("tw_bar", k.vertical ? R"((form "Tall" (widgets (table (columns 1) (visibleRows 2) (fixed)
      (gui_list tw_many)))))"
                                             : R"((form "Wide" (widgets (table (columns 3) (visibleColumns 1) (fixed)
      (gui_list tw_many)))))");
    ASSERT_NE(t, nullptr);
    ZORFTable& g = t->grid();
    ASSERT_EQ(k.vertical ? g.verticalBar() : g.horizontalBar(), true);
    auto canvas = platform::make_null_canvas(400, 300);
    widget_painter painter;
    painter.paint(*canvas, form_->root, 0, 0);
    int x = 0, y = 0;
    table_origin(t, form_, &x, &y);
    const int w = t->width - t->leftMargin - t->rightMargin, h = t->height - t->topMargin - t->bottomMargin;
    // The trough's start, and the point across the middle of the bar.
    const int start = k.vertical ? y + 2 : x + 2;
    const int across = k.vertical ? x + w - 2 - 8 : y + h - 2 - 8;
    const bool right = std::string(k.what) == "the right button pages only";
    for (const step& s : k.steps) {
      const int px = k.vertical ? across : start + s.along, py = k.vertical ? start + s.along : across;
      if (s.kind == press) painter.press(px, py, right ? 3 : 1);
      else if (s.kind == drag) painter.drag(px, py);
      else painter.release(right ? 3 : 1);
      EXPECT_EQ(k.vertical ? g.topRow() - g.fixedRows() : g.leftCol() - g.fixedCols(), s.shown)
          << "after the step to " << s.along;
      painter.paint(*canvas, form_->root, 0, 0);
    }
    unregister_form("tw_bar");
  }
}

// Tab hands the keys from field to table to field in the order they are
// drawn, round to the first, passing insensitive ones; inside a table Tab
// first steps through its cells and leaves it from the last one;
// Shift-Tab goes back.
TEST_F(Table, TabMovesTheKeysThroughTheFormsFieldsAndTables) {
  ZORWTable* t = open("tw_tabs", R"((form "Tabs" (widgets (column (widgets (textfield (ID tw_first))
      (table (rows 1) (columns 2) (fixed)) (textfield (ID tw_off))
      (textfield (ID tw_last)))))))");
  ASSERT_NE(t, nullptr);
  // The third field greyed.
  const std::vector<ZORWidgetObject*> in_column = form_->root->getChildren()[0]->getChildren();
  ASSERT_EQ(in_column.size(), 4u);
  in_column[2]->asWidget()->setSensitiveFlag(0);
  auto canvas = platform::make_null_canvas(400, 300);
  widget_painter painter;
  painter.paint(*canvas, form_->root, 0, 0);
  ZORWTextField* first = painter.focus;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, in_column[0]);
  auto* last = dynamic_cast<ZORWTextField*>(in_column[3]);
  ASSERT_NE(last, nullptr);
  // Where the keys go: "first", "last" or the table's current cell.
  const auto keys_at = [&]() -> std::string {
    if (painter.table_focus == t) return "cell " + std::to_string(t->grid().col());
    return painter.focus == first ? "first" : painter.focus == last ? "last" : "?";
  };
  struct tab_case {
    bool back;
    const char* then;
  };
  const tab_case steps[] = {
      {false, "cell 0"}, {false, "cell 1"}, {false, "last"}, {false, "first"}, {true, "last"},
      {true, "cell 1"},  {true, "cell 0"},  {true, "first"}, {true, "last"},
  };
  for (const tab_case& s : steps) {
    // As the form's window offers the key: to the table first.
    if (!(painter.table_focus && painter.table_focus->grid().key(s.back ? "ISO_Left_Tab" : "Tab", "\t", s.back ? 1u : 0u))) {
      EXPECT_TRUE(painter.tab(s.back));
    }
    painter.paint(*canvas, form_->root, 0, 0);
    EXPECT_EQ(keys_at(), s.then) << (s.back ? "Shift-Tab" : "Tab");
  }
  unregister_form("tw_tabs");
  // A form with nothing that takes the keys leaves Tab alone.
  open("tw_none", R"((form "None" (widgets (label "Nothing"))))");
  widget_painter bare;
  bare.paint(*canvas, form_->root, 0, 0);
  EXPECT_FALSE(bare.tab(false));
}

// The form as the user meets it: drawn by the painter, a press reaching
// the grid and the keys the cell, the painter's texts showing the edit.
TEST_F(Table, TheFormDrawsTheTableAndItsEditor) {
  gui_list_set_items("tw_rows", {"TOP", "0.2", "Signal", "BOT", "0.3", "Power"});
  ZORWTable* t = open("tw", kWidths);
  ASSERT_NE(t, nullptr);
  auto canvas = platform::make_null_canvas(400, 300);
  widget_painter painter;
  painter.paint(*canvas, form_->root, 0, 0);
  for (const char* text : {"Layer", "Width", "Kind", "TOP", "0.3", "Power", "+"}) EXPECT_TRUE(wrote_text(*canvas, text)) << text;
  // The cell (2, 3) where the table stands in the form.
  int ox = 0, oy = 0;
  for (ZORWFormObject* w = t; w; w = w == form_->root ? nullptr : w->getParent()) ox += w->x, oy += w->y;
  int l = 0, top = 0, r = 0, b = 0;
  t->grid().cellRect(2, 3, &l, &top, &r, &b);
  const int px = ox + t->leftMargin + 2 + (l + r) / 2, py = oy + t->topMargin + 2 + (top + b) / 2;
  EXPECT_EQ(painter.press(px, py, 1, 0), widget_painter::repaint);
  painter.release(1);
  EXPECT_EQ(painter.table_focus, t);
  EXPECT_EQ(painter.press(px, py, 1, 1000), widget_painter::repaint);
  painter.release(1);
  ASSERT_NE(t->grid().editor(), nullptr);
  t->grid().key("BackSpace", "", 0);
  t->grid().key("9", "9", 0);
  canvas->forget_operations();
  painter.paint(*canvas, form_->root, 0, 0);
  EXPECT_TRUE(wrote_text(*canvas, "0.9"));

  // An armed choice cell opens its menu below it; a press on an entry
  // picks it, one off the menu closes it.
  t->grid().cellRect(1, 4, &l, &top, &r, &b);
  const int kx = ox + t->leftMargin + 2 + (l + r) / 2, ky = oy + t->topMargin + 2 + (top + b) / 2;
  for (unsigned long time : {2000ul, 3000ul}) {
    painter.press(kx, ky, 1, time);
    painter.release(1);
  }
  ASSERT_TRUE(t->grid().menuOpen());
  EXPECT_EQ(t->grid().menuChecked(), 0);
  EXPECT_EQ(data(t)[1][1], "0.9");
  canvas->forget_operations();
  painter.paint(*canvas, form_->root, 0, 0);
  EXPECT_TRUE(wrote_text(*canvas, "Power"));
  // The entries stand a line (and two) apart below the cell.
  const int entry = 16 + 2;
  EXPECT_EQ(painter.press(kx, oy + t->topMargin + 2 + b + 1 + 2 + entry + entry / 2, 1, 4000), widget_painter::repaint);
  EXPECT_FALSE(t->grid().menuOpen());
  EXPECT_EQ(data(t)[0][2], "Power");
  t->grid().popupChoices();
  painter.paint(*canvas, form_->root, 0, 0);
  painter.press(0, 0, 1, 5000);
  EXPECT_FALSE(t->grid().menuOpen());
  EXPECT_EQ(data(t)[0][2], "Power");
  unregister_form("tw");

  // A press on a field takes the keys from the table; what was typed into
  // the cell stays there.
  t = open("tw_field", R"((form "F" (widgets (column (widgets (table (rows 1) (columns 1) (fixed)) (textfield (ID tw_name)))))))");
  ASSERT_NE(t, nullptr);
  painter.paint(*canvas, form_->root, 0, 0);
  ox = oy = 0;
  for (ZORWFormObject* w = t; w; w = w == form_->root ? nullptr : w->getParent()) ox += w->x, oy += w->y;
  t->grid().cellRect(1, 0, &l, &top, &r, &b);
  painter.press(ox + t->leftMargin + 2 + (l + r) / 2, oy + t->topMargin + 2 + (top + b) / 2, 1, 0);
  painter.release(1);
  t->grid().key("q", "q", 0);
  ASSERT_NE(painter.focus, nullptr);
  ZORWFormObject* field = painter.focus;
  int fx = 0, fy = 0;
  for (ZORWFormObject* w = field; w; w = w == form_->root ? nullptr : w->getParent()) fx += w->x, fy += w->y;
  EXPECT_EQ(painter.press(fx + field->width / 2, fy + field->height / 2, 1, 0), widget_painter::repaint);
  EXPECT_EQ(painter.table_focus, nullptr);
  EXPECT_EQ(t->grid().editor(), nullptr);
  EXPECT_EQ(data(t), (rows{{"q"}}));
}

// OK: the initialising command once when a row changed, the table's
// command, then a command a row with the menu's values; unchanged rows
// of an if_change table run none, empty rows never.
TEST_F(Table, OkTurnsTheRowsIntoCommandLines) {
  struct ok_case {
    const char* what;
    const char* typed;  // into the second row's width, or none
    bool empty_row;     // a row inserted before the first
    std::vector<std::string> lines;
  } cases[] = {
      {"unchanged", nullptr, false, {"popdown_form tw", "begin rules"}},
      {"one width typed", "7", false,
       {"popdown_form tw", "rule off", "begin rules", "rule 0 TOP 0.2 signal %x", "rule 1 BOT 7 power %x"}},
      {"an empty row", nullptr, true,
       {"popdown_form tw", "rule off", "begin rules", "rule 1 TOP 0.2 signal %x", "rule 2 BOT 0.3 power %x"}},
  };
  for (const ok_case& k : cases) {
    SCOPED_TRACE(k.what);
    gui_list_set_items("tw_rows", {"TOP", "0.2", "Signal", "BOT", "0.3", "Power"});
    ZORWTable* t = open("tw", kWidths);
    ASSERT_NE(t, nullptr);
    if (k.typed) {
      click_cell(t, 2, 3);
      t->grid().key(k.typed, k.typed, 0);
    }
    if (k.empty_row) click_cell(t, 1, 0);
    ran.clear();
    EXPECT_EQ(gui_form_okay(form_), 0);
    EXPECT_EQ(ran, k.lines);
  }
  // Only the current row, with selected_only.
  gui_list_set_items("tw_rows", {"A", "B"});
  ASSERT_NE(open("tw_sel", R"((form "Sel" (action_area (default ok)) (widgets (table (columns 2) (selected_only)
    (gui_list tw_rows) (command "pick %0 %1")))))"), nullptr);
  ran.clear();
  gui_form_okay(form_);
  EXPECT_EQ(ran, (std::vector<std::string>{"popdown_form tw_sel", "pick A B"}));
}

}  // namespace table_widget
