// The layouts of the geometry managers and the action area, without a
// display: sizes and places come from the managers' arithmetic alone, and
// the windows that realise the widgets only record what they are sent.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/capture.h"
#include "gui/toolkit/layout_record.h"
#include "gui/toolkit/leaves.h"
#include "gui/toolkit/managers.h"
#include "gui/toolkit/text_metrics.h"

namespace {

// A leaf of a fixed preferred size.
struct box : ZORWFormLeaf {
  box(ZORWManager* parent, int w, int h) : ZORWFormLeaf("box", parent), w_(w), h_(h) {}
  void computePreferredSize(int) override {
    preferredWidth = w_;
    preferredHeight = h_;
  }
  int w_, h_;
};

struct recorded_move {
  int x, y, cx, cy;
  unsigned flags;
};

// A native window that records the moves it is sent.
struct recording_window : ZORWindow {
  std::vector<recorded_move>* moves;
  explicit recording_window(std::vector<recorded_move>* moves) : moves(moves) {}
  void show(bool) override {}
  void enable(bool) override {}
  void move(int x, int y, int cx, int cy, unsigned flags) override { moves->push_back({x, y, cx, cy, flags}); }
  bool rectInParent(int*, int*, int*, int*) const override { return false; }
};

struct windowed_box : box {
  windowed_box(ZORWManager* parent, std::vector<recorded_move>* moves) : box(parent, 10, 10), window(moves) {}
  ZORWindow* getWindow() const override { return const_cast<recording_window*>(&window); }
  recording_window window;
};

struct child_spec {
  int preferred;  // along the row
  int portion;
  bool resizable;
  bool spacer;
};

struct row_case {
  const char* what;
  std::vector<child_spec> children;
  int margin;  // left and right margin of the row
  int width;   // 0: the row's preferred width
  int preferred_width;
  std::vector<int> sizes;
  std::vector<int> positions;
};

TEST(RowLayout, ChildrenShareTheRowByPortionSlackAndCut) {
  const row_case cases[] = {
      {"portion, fixed and resizable",
       {{50, 20, false, false}, {40, 0, false, false}, {60, 0, true, false}},
       0,
       300,
       150,
       {60, 40, 201},
       {0, 60, 100}},
      {"the resizable child takes the slack",
       {{50, 0, false, false}, {40, 0, true, false}},
       0,
       200,
       90,
       {50, 150},
       {0, 50}},
      {"a child past the end is cut", {{100, 0, false, false}, {100, 0, false, false}, {100, 0, false, false}},
       0, 250, 300, {100, 100, 50}, {0, 100, 200}},
      {"a resizable child is never cut", {{100, 0, false, false}, {100, 0, true, false}}, 0, 150, 200,
       {100, 50}, {0, 100}},
      // A spacer only widens the row; it takes no room of its own.
      {"a spacer and two buttons", {{100, 0, false, true}, {30, 0, false, false}, {30, 0, false, false}}, 2, 0,
       100 + 2 * 4, {0, 30, 30}, {0, 0, 30}},
  };
  for (const row_case& c : cases) {
    SCOPED_TRACE(c.what);
    ZORWRow row("row", nullptr);
    row.leftMargin = row.rightMargin = c.margin;
    std::vector<ZORWFormObject*> kids;
    for (const child_spec& s : c.children) {
      ZORWFormObject* kid = s.spacer ? static_cast<ZORWFormObject*>(new ZORWSpacer("sp", &row, false, s.preferred))
                                     : new box(&row, s.preferred, 20);
      kid->portion = s.portion;
      kid->resizable = s.resizable;
      kids.push_back(kid);
    }
    row.computePreferredSize(1);
    EXPECT_EQ(row.preferredWidth, c.preferred_width);
    row.setSize(c.width ? c.width : row.preferredWidth, 20, 0);
    for (size_t i = 0; i < kids.size(); ++i) {
      EXPECT_EQ(kids[i]->width, c.sizes[i]) << "child " << i;
      EXPECT_EQ(kids[i]->x, c.positions[i]) << "child " << i;
      EXPECT_EQ(kids[i]->height, c.sizes[i] ? 20 : 0) << "child " << i;
    }
  }
}

TEST(ColumnLayout, UnmanagedChildrenTakeNoRoom) {
  ZORWColumn column("column", nullptr);
  auto* a = new box(&column, 30, 10);
  auto* hidden = new box(&column, 50, 40);
  auto* b = new box(&column, 20, 15);
  hidden->managed = 0;
  column.relayout(1);
  EXPECT_EQ(column.preferredWidth, 30);
  EXPECT_EQ(column.preferredHeight, 25);
  EXPECT_EQ(a->y, 0);
  EXPECT_EQ(b->y, 10);
  EXPECT_EQ(b->width, 30);  // the cross size is the column's
}

TEST(MatrixLayout, SevenChildrenOfATwoByThreeMatrixMakeThreeRowsOfEqualCells) {
  ZORWMatrix matrix("matrix", nullptr, 2, 3);
  std::vector<box*> kids;
  for (int i = 0; i < 7; ++i) kids.push_back(new box(&matrix, 10 + i, 5));
  EXPECT_EQ(matrix.rows(), 3);
  matrix.computePreferredSize(1);
  EXPECT_EQ(matrix.preferredWidth, 3 * 16);
  EXPECT_EQ(matrix.preferredHeight, 3 * 5);
  matrix.setSize(301, 200, 0);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(kids[i]->width, 100) << i;
    EXPECT_EQ(kids[i]->height, 66) << i;
    EXPECT_EQ(kids[i]->x, (i % 3) * 100) << i;
    EXPECT_EQ(kids[i]->y, (i / 3) * 66) << i;
  }
  EXPECT_EQ(matrix.cell(2, 0), kids[6]);
  EXPECT_EQ(matrix.cell(2, 1), nullptr);
  EXPECT_EQ(matrix.cell(0, 3), nullptr);
}

TEST(SingleChildLayout, CentreFrameAndPanels) {
  {
    ZORWCenterChild centre(nullptr, nullptr);
    auto* kid = new box(&centre, 80, 10);
    centre.computePreferredSize(1);
    centre.setSize(50, 30, 0);  // narrower than the child
    EXPECT_EQ(kid->x, 0);
    EXPECT_EQ(kid->width, 50);
    EXPECT_EQ(kid->y, 10);
    EXPECT_EQ(kid->height, 10);
  }
  {
    ZORWFrame frame(nullptr);
    frame.computePreferredSize(1);
    EXPECT_EQ(frame.preferredWidth, 6);
    EXPECT_EQ(frame.preferredHeight, 6);
  }
  {
    // Wider than its maximum: a horizontal bar below, the edge round it.
    ZORWScrollArea scroll(nullptr, 200, 100);
    auto* kid = new box(&scroll, 300, 50);
    scroll.relayout(1);
    EXPECT_EQ(scroll.preferredWidth, 200);
    EXPECT_EQ(scroll.preferredHeight, 50 + 16 + 2);
    EXPECT_EQ(kid->width, 300);  // the child keeps its size and scrolls
    EXPECT_EQ(scroll.rangeWidth(), 300);
    ZORWScrollArea screen_wide(nullptr, 0, -40);
    EXPECT_EQ(screen_wide.maxWidth(), 1024);
    EXPECT_EQ(screen_wide.maxHeight(), 768 - 40);
  }
  {
    ZORWMultiPanel panels("panels", nullptr);
    auto* one = new box(&panels, 10, 10);
    auto* two = new box(&panels, 40, 30);
    EXPECT_EQ(one->mapped, 0);  // nothing shows until a panel is chosen
    panels.selectPanel(two);
    EXPECT_EQ(panels.currentPanel(), two);
    EXPECT_EQ(panels.preferredWidth, 40);
    box stranger(nullptr, 5, 5);
    panels.selectPanel(&stranger);
    EXPECT_EQ(panels.currentPanel(), two);
    panels.selectPanel(one);
    EXPECT_EQ(panels.currentPanel(), one);
    EXPECT_EQ(panels.preferredHeight, 10);
  }
}

TEST(WindowMoves, OnlyWhatChangedIsSentAndBatchesWaitForTheirEnd) {
  std::vector<recorded_move> moves;
  ZORWRow row("row", nullptr);
  auto* kid = new windowed_box(&row, &moves);
  kid->setPosition(0, 0, 0);
  ASSERT_EQ(moves.size(), 1u);  // the first move always sends both
  EXPECT_EQ(moves[0].flags & (ZORW_NOMOVE | ZORW_NOSIZE), 0u);
  kid->setPosition(0, 0, 0);
  EXPECT_EQ(moves.size(), 1u);
  kid->setSize(25, 10, 0);
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[1].flags & (ZORW_NOMOVE | ZORW_NOSIZE), unsigned{ZORW_NOMOVE});
  EXPECT_EQ(moves[1].cx, 25);
  row.beginDeferral(1);
  kid->setPosition(7, 0, 0);
  EXPECT_EQ(moves.size(), 2u);
  row.endDeferral();
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[2].x, 7);
}

TEST(GeometryRequest, AnUnchangedChildOnlyRelaysItsParent) {
  ZORWColumn top("top", nullptr);
  auto* row = new ZORWRow("row", &top);
  auto* kid = new box(row, 30, 10);
  top.relayout(1);
  EXPECT_EQ(top.width, 30);
  // A portion child never enlarges its parent.
  kid->w_ = 90;
  kid->portion = 50;
  kid->geometryRequest(0);
  EXPECT_EQ(top.width, 30);
  EXPECT_EQ(row->preferredWidth, 30);
  // Asked again with the same preferred size: the parent is only laid out
  // again at its present size.
  kid->portion = 0;
  kid->geometryRequest(0);
  EXPECT_EQ(top.width, 30);
  kid->w_ = 120;
  kid->geometryRequest(0);
  EXPECT_EQ(row->preferredWidth, 120);
  EXPECT_EQ(top.width, 120);  // the size change climbed to the top
}

// Metrics under which a label is as wide as the number it reads.
struct numbered_metrics : ZORTextMetrics {
  int textWidth(const char* text) const override { return std::atoi(text); }
  int textHeight(const char*) const override { return 10; }
  int lineHeight() const override { return 10; }
  int edge() const override { return 0; }
  int sliderChannel() const override { return 0; }
  int sliderThumbAcross() const override { return 0; }
  int sliderThumbLength() const override { return 0; }
  int scrollBarWidth() const override { return 0; }
  int scrollBarHeight() const override { return 0; }
  int windowEdge() const override { return 0; }
  int screenWidth() const override { return 800; }
  int screenHeight() const override { return 600; }
};

TEST(ActionArea, ButtonsSpreadOverTheAreaOrSqueezeIntoIt) {
  numbered_metrics metrics;
  set_toolkit_metrics(&metrics);
  // Push buttons add 6 of padding to their text: 40, 50 and 60 wide.
  std::vector<ZORWActionSpec> specs(3);
  specs[0].label = "34";
  specs[1].label = "44";
  specs[2].label = "54";
  ZORWActionArea area("actionArea", nullptr, &specs, false);
  set_toolkit_metrics(nullptr);
  struct area_case {
    int width;
    std::vector<int> xs, widths;
  };
  const area_case cases[] = {
      {200 + 2 * 4, {9, 74, 139}, {60, 60, 60}},
      {170 + 2 * 4, {4, 59, 114}, {55, 55, 55}},
      // Narrower than the buttons' sum: each gives up a third of the
      // shortfall from the widest width, the remainder from the first.
      {140 + 2 * 4, {4, 60, 117}, {56, 57, 57}},
  };
  for (const area_case& c : cases) {
    area.setSize(c.width, 30, 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(area.button(i)->x, c.xs[i]) << c.width << " button " << i;
      EXPECT_EQ(area.button(i)->width, c.widths[i]) << c.width << " button " << i;
    }
  }
  EXPECT_EQ(area.commandBindings().front().first, 90);
}

TEST(NumericField, TypedTextKeepsOnlyWhatANumberHolds) {
  struct typed_case {
    const char* typed;
    bool integer;
    const char* kept;
  };
  const typed_case cases[] = {
      {"-1.2.3x", false, "-1.23"}, {"-1.2.3x", true, "-123"}, {"1-2", false, "12"},
      {" 4 2", false, "42"},       {"12.5", false, "12.5"},
  };
  for (const typed_case& c : cases) {
    ZORWTextField field("formString", nullptr, "", true, c.integer);
    const bool dropped = field.type(c.typed);
    EXPECT_EQ(field.getValue(), c.kept) << c.typed;
    EXPECT_EQ(dropped, std::string(c.typed) != c.kept) << c.typed;
  }
}

TEST(LayoutRecord, OneResizableChildOnly) {
  ZORWColumn popup("popup", nullptr);
  ZORWLayoutRecord record;
  record.firstChildResizable = true;
  auto* first = new box(&popup, 10, 10);
  auto* second = new box(&popup, 10, 10);
  auto* third = new box(&popup, 10, 10);
  EXPECT_TRUE(record.add(first, false));
  EXPECT_EQ(first->resizable, 1);  // a popup root's first child takes the slack
  capture_stderr();
  EXPECT_FALSE(record.add(second, true));
  EXPECT_EQ(captured_stderr(),
            "Error: Resizable forms can have only one resizable child, sorry.\n");
  EXPECT_EQ(second->resizable, 0);
  record.pendingPortion = 30;
  EXPECT_TRUE(record.add(third, false));
  EXPECT_EQ(third->portion, 30);
  EXPECT_EQ(record.pendingPortion, 0);
  EXPECT_EQ(record.last, third);
}

}  // namespace

TEST(ListWidget, SizeIsTheWidestItemWithItsScrollBarByTheVisibleRows) {
  struct list_metrics : numbered_metrics {
    int edge() const override { return 2; }
    int scrollBarWidth() const override { return 16; }
  } metrics;
  set_toolkit_metrics(&metrics);
  ZORWList list("list", nullptr, false, 4);
  list.setItems({"30", "75"});
  list.computePreferredSize(0);
  set_toolkit_metrics(nullptr);
  EXPECT_EQ(list.preferredWidth, 2 + 2 + (75 + 16 + 4) + 2);
  EXPECT_EQ(list.preferredHeight, 2 + 2 + 4 * 10 + 2 + 2);
}

TEST(ListWidget, SelectionOfSingleAndExtendedLists) {
  ZORWList single("single", nullptr, false, 3), extended("extended", nullptr, true, 3);
  for (ZORWList* l : {&single, &extended}) {
    l->setItems({"a", "b", "c"});
    l->select(2);
    l->select(0);
    l->select(7);  // past the end: nothing
  }
  EXPECT_EQ(single.getSelection(false), std::vector<int>({1}));
  EXPECT_EQ(extended.getSelection(false), std::vector<int>({1, 3}));
  EXPECT_EQ(extended.getSelection(true), std::vector<int>({0, 2}));
  EXPECT_EQ(extended.getSelectedTexts(), std::vector<std::string>({"a", "c"}));
  extended.deselect(0);
  EXPECT_EQ(extended.getSelectedTexts(), std::vector<std::string>({"c"}));
  single.deselect(2);  // a single list clears its current item whatever the index
  EXPECT_TRUE(single.getSelection(true).empty());
  extended.deselectAll();
  EXPECT_TRUE(extended.getSelection(true).empty());
  // An empty first text leaves the list empty.
  extended.setItems({"", "b"});
  EXPECT_TRUE(extended.getItems().empty());
}

TEST(ListWidget, ChangedItemsAreScrolledIntoView) {
  struct scroll_case {
    int top, first, last, new_top;
  };
  // Five visible rows.
  const scroll_case cases[] = {
      {0, 1, 3, 0},     // seen already
      {10, 7, 8, 7},    // just above: the first at the top
      {0, 6, 7, 3},     // just below: the last at the bottom
      {0, 20, 21, 19},  // far away: centred, the half truncated toward zero
      {0, 2, 9, 2},     // longer than the view, past its end: from the first
      {5, 0, 6, 2},     // longer than the view, ending inside: the last at the bottom
      {4, -1, -1, 4},   // no range
  };
  for (const scroll_case& c : cases) {
    ZORWList list("list", nullptr, false, 5);
    list.setItems(std::vector<std::string>(30, "x"));
    list.setTopIndex(c.top);
    if (c.first >= 0) list.noteChanged(c.last), list.noteChanged(c.first);
    list.showChanged();
    EXPECT_EQ(list.topIndex(), c.new_top) << c.top << " " << c.first << ".." << c.last;
  }
}
