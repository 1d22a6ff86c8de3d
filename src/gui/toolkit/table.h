// The table widget of forms: an editable grid with a heading row, two
// row-button columns ("+" inserts a row, the dash removes one) unless the
// table is fixed, text cells edited in place and choice cells stepped
// through their choices.  The grid is the toolkit's own, drawn with the
// other widgets; its contents come back to the design as command lines,
// one per row, through the table's value field.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gui/toolkit/form.h"
#include "gui/toolkit/leaves.h"

// One data column of a table: kind -1 read-only, 0 text, n > 0 a choice
// column of n choices (the labels shown, the values commands get).
struct table_column {
  int kind = 0;
  // 1 text, 2 numeric, 3 integer: what typing into a cell keeps.
  int valueType = 1;
  std::vector<std::string> labels, values;
};

// What a form text gives of a table.
struct table_definition {
  std::vector<table_column> columns;
  // The heading of each data column; none when not given.
  std::vector<std::string> headings;
  // Widths in characters, one per data column.
  std::vector<int> widths;
  // One letter per data column: 'l' left, 'c' centred, any other right.
  std::string alignments;
  int rows = 0, visibleRows = 0, visibleColumns = 0;
  enum : unsigned { FIXED = 1, SELECTED_ONLY = 2, KEY_TABLE = 4 };
  unsigned flags = 0;
};

class ZORWTable;

// The cell editor over the current cell; typed once a character was
// typed, or when typing opened it; whole while its text is all selected,
// so that the next character replaces it.
struct ZORFTableCellEdit {
  std::string text;
  bool typed = false;
  bool whole = false;
};

// The grid of a table widget and what it does with the pointer and the
// keys.  Rows and columns count the heading row and the row-button
// columns (the fixed ones) first.
class ZORFTable {
 public:
  // 0 none, 1 text, 2 choice (the kind of the current cell).
  enum : int { CELL_NONE = 0, CELL_TEXT = 1, CELL_CHOICE = 2 };
  void initialise(ZORWTable* owner);
  int rows() const { return static_cast<int>(cells_.size()); }
  int cols() const { return cols_; }
  int fixedRows() const { return fixed_rows_; }
  int fixedCols() const { return fixed_cols_; }
  int row() const { return row_; }
  int col() const { return col_; }
  int rowSel() const { return row_sel_; }
  int topRow() const { return top_row_; }
  // The first data column shown.
  int leftCol() const { return left_col_; }
  void setLeftCol(int col);
  // Where the column starts among those shown; -1 for one scrolled out
  // of sight.
  int columnLeft(int col) const;
  const std::string& text(int row, int col) const { return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)]; }
  void setText(int row, int col, const std::string& text);
  // 0 none, -1 the face colour (read-only), 1 the highlight (choices).
  int cellColour(int row, int col) const { return colours_[static_cast<size_t>(row)][static_cast<size_t>(col)]; }
  int colWidth(int col) const { return widths_[static_cast<size_t>(col)]; }
  int rowHeight() const { return row_height_; }
  // 'l', 'c' or 'r': how a fixed cell of the column stands.
  char fixedAlignment(int col) const { return alignments_[static_cast<size_t>(col)]; }
  // Makes the cell current, the selection that one cell.
  void setCurrent(int row, int col);
  void setTopRow(int row);
  // Inserts an empty row at the row (the grid's rows count from 0); with
  // the row-button columns its buttons and its cells' colours.
  void insertRow(int row);
  void removeRow(int row);
  // Moves the row to the position.
  void moveRow(int row, int to);
  // As many data rows as asked, at least one: surplus ones go from the
  // top, missing ones come at the foot.
  void setDataRows(int count);

  int cellKind() const;
  // The cell's rectangle inside the grid: the visual row is counted from
  // the top of what is shown.
  void cellRect(int visual_row, int col, int* left, int* top, int* right, int* bottom) const;
  // The visual row and column under a point of the grid; -1 past the
  // columns.
  void cellAt(int x, int y, int* visual_row, int* col) const;
  bool nextCell();
  bool previousCell();
  bool cellBelow();
  bool cellAbove();
  void scrollIntoView();
  // The rows shown at once, and whether the grid needs its scroll bars.
  int visibleDataRows() const;
  int visibleDataCols() const;
  bool verticalBar() const { return vertical_bar_; }
  bool horizontalBar() const { return horizontal_bar_; }
  void setBars(bool vertical, bool horizontal) { vertical_bar_ = vertical, horizontal_bar_ = horizontal; }

  void startEdit(const std::string& text, bool typed);
  void commitEdit();
  // The editor's text (none: nothing) becomes the cell's; the editor goes.
  void finishEdit(const std::string* text);
  void cancelEdit() { editor_.reset(); }
  // Another widget takes the keys: an editor typed into gives its text
  // to the cell, any other just goes.
  void loseFocus();
  const ZORFTableCellEdit* editor() const { return editor_ ? &*editor_ : nullptr; }
  void cycleChoice();
  // Opens the current column's choices below the cell, the cell's own
  // checked; the next press picks one or, off the menu, closes it.
  void popupChoices();
  bool menuOpen() const { return menu_open_; }
  // The choices of the open menu, and the one the cell shows (-1 none).
  const std::vector<std::string>* menuChoices() const;
  int menuChecked() const { return choice_; }
  // A choice picked from the menu (-1: none) and the menu closed.
  void chooseFromMenu(int index);
  bool armed() const { return armed_; }

  // The pointer and the keys, at a point of the grid: a press of the
  // button (4 and 5 the wheel) with the modifiers held (1 Shift, 2
  // Control), twice within the double-click time on one cell a double
  // click.  True when the grid changed.
  bool press(int x, int y, int button, unsigned modifiers, unsigned long time);
  // A button let go.  While one button is held, the presses of the others
  // are dropped, so that a chord acts as its first button alone.
  void release(int button);
  // A key (the window system's name, the text it types, the modifiers):
  // true when the grid took it; Return and Escape outside an editor, Tab
  // with Control and Tab past the last cell are left to the form.
  bool key(const std::string& sym, const std::string& typed, unsigned modifiers);

 private:
  void onRowColChange();
  void onClick(int visual_row, int col, int button, unsigned modifiers);
  void onDblClick();
  bool onKeyDown(const std::string& sym, const std::string& typed, unsigned modifiers);
  const table_column* column(int col) const;
  void fillRowButtons(int row);
  ZORWTable* owner_ = nullptr;
  std::vector<std::vector<std::string>> cells_;
  std::vector<std::vector<int>> colours_;
  std::vector<int> widths_;
  std::vector<char> alignments_;
  int cols_ = 0, fixed_rows_ = 0, fixed_cols_ = 0;
  int row_ = 0, col_ = 0, row_sel_ = 0, col_sel_ = 0, top_row_ = 0, left_col_ = 0;
  int row_height_ = 0;
  bool vertical_bar_ = false, horizontal_bar_ = false;
  std::optional<ZORFTableCellEdit> editor_;
  int choice_ = -1;
  bool menu_open_ = false;
  bool armed_ = false;
  // The buttons held (bit 0 the left), of which the grid took only the
  // first press.
  unsigned held_ = 0;
  // The cell pressed last and when, for a double click.
  int last_row_ = -1, last_col_ = -1;
  unsigned long last_time_ = 0;
};

class ZORWTableField;

// The form leaf that shows the grid; its value field keeps the definition.
class ZORWTable : public ZORWFormLeaf {
 public:
  ZORWTable(const char* name, ZORWManager* parent, ZORWTableField* field);
  const char* className() const override { return "ZORWTable"; }
  void computePreferredSize(int) override;
  ZORWTableField* field() const { return field_; }
  ZORFTable& grid() { return grid_; }
  const ZORFTable& grid() const { return grid_; }
  bool ready() const { return ready_; }
  // The grid's rows changed: the widget takes the size they need.
  void rowsChanged();

 private:
  ZORWTableField* field_;
  ZORFTable grid_;
  bool ready_ = false;
};

// The value field of a table (kind 10): the row command, the command run
// once when a row changed and the one run before the rows, the GUI list
// the rows came from, and the menu columns' label-to-value tables.
class ZORWTableField : public ZORWFormField {
 public:
  ZORWTableField(gui_form* form, const zorw_field_spec* described, table_definition definition);
  // The command run once before the rows (the table command), then one
  // per row that is not empty (and, with selected_only, selected): "%r"
  // the row's number from 0, "%" and a digit the cell of that column, a
  // menu label turned into its value.  With if_change and the same number
  // of cells as the list holds, the rows run only when one changed.
  std::optional<int> runCommand(const char* own = nullptr) override;
  std::optional<std::string> commandText(const char* own = nullptr) const override;
  // The initialising command, once, when a row differs from the list.
  void runApplyCommand();
  // The data cells, row by row.
  int dataRows() const;
  int columns() const { return static_cast<int>(definition.columns.size()); }
  std::string cell(int row, int col) const;
  bool rowChanged(int row, const std::vector<std::string>& stored) const;
  bool rowEmpty(int row) const;
  // The items of the GUI list the rows came from.
  std::vector<std::string> stored() const;

  ZORWTable* table = nullptr;
  table_definition definition;
  std::optional<std::string> applyCommand, preCommand;
};

// Fills the grid: with flag 0 the heading row from the texts; with flag 1
// an empty data row inserted at the row.
void table_fill_rows(ZORWTable* table, int row, const char* second, const std::vector<std::string>* texts, int flag);
// Fills the data rows from the items (row by row, as many rows as the
// items need); an empty list leaves one empty row.
void table_show_items(ZORWTable* table, const std::vector<std::string>& items);

// Reads a table's description after "(table", up to its closing ")", and
// makes the table and its field; the "attr" text goes to attr, "resize"
// sets stretch.  None when the text ends inside the description.
ZORWTable* read_table_widget(gui_form* form, std::string* attr, int* stretch, ZORWManager* parent);
// Before anything else of the form runs, each of its tables whose rows
// changed runs its initialising command.
void table_initcmd_pass(gui_form* form);
