#include "gui/toolkit/table.h"

#include <algorithm>
#include <cctype>

#include "gui/toolkit/text_metrics.h"
#include "gui/toolkit/widget_paint.h"

namespace {

// The row-button columns are a sixth of an inch wide at the screen's 96
// pixels to the inch.
constexpr int kRowButtonWidth = 16;
// The dash of the remove button.
const char* const kRemoveMark = "-";

int x_width() { return std::max(toolkit_metrics().textWidth("X"), 1); }

}  // namespace

void ZORFTable::initialise(ZORWTable* owner) {
  owner_ = owner;
  const ZORWTableField* field = owner ? owner->field() : nullptr;
  if (!field) return;
  const table_definition& d = field->definition;
  row_height_ = toolkit_metrics().lineHeight() + 4;
  // The grid keeps one data row even when the definition asks for none,
  // so that there is a row to type into and to insert before.
  fixed_rows_ = 1;
  const int n = d.flags & table_definition::FIXED ? 0 : 2;
  fixed_cols_ = n;
  cols_ = static_cast<int>(d.columns.size()) + n;
  widths_.assign(static_cast<size_t>(cols_), 10 * x_width());
  alignments_.assign(static_cast<size_t>(cols_), 'c');
  for (int c = 0; c < n; ++c) widths_[static_cast<size_t>(c)] = kRowButtonWidth;
  // The definition lists its data columns first; in the grid the
  // row-button columns stand before them.
  for (size_t i = 0; i < d.columns.size(); ++i) {
    if (i < d.widths.size()) widths_[i + static_cast<size_t>(n)] = std::max(d.widths[i], 1) * x_width();
    if (i < d.alignments.size()) {
      const char a = d.alignments[i];
      alignments_[i + static_cast<size_t>(n)] = a == 'l' ? 'l' : a == 'c' ? 'c' : 'r';
    }
  }
  cells_.assign(static_cast<size_t>(std::max(d.rows, 1) + fixed_rows_),
                std::vector<std::string>(static_cast<size_t>(cols_)));
  colours_.assign(cells_.size(), std::vector<int>(static_cast<size_t>(cols_), 0));
  // The row-button columns are headed by their marks.
  if (n == 2) cells_[0][0] = "+", cells_[0][1] = kRemoveMark;
  if (!d.headings.empty()) table_fill_rows(owner, 0, nullptr, &d.headings, 0);
  for (int r = fixed_rows_; r < rows(); ++r) fillRowButtons(r);
  setCurrent(fixed_rows_, fixed_cols_);
  top_row_ = fixed_rows_;
  left_col_ = fixed_cols_;
}

const table_column* ZORFTable::column(int col) const {
  const ZORWTableField* field = owner_ ? owner_->field() : nullptr;
  const int d = col - fixed_cols_;
  if (!field || d < 0 || d >= static_cast<int>(field->definition.columns.size())) return nullptr;
  return &field->definition.columns[static_cast<size_t>(d)];
}

void ZORFTable::fillRowButtons(int r) {
  if (fixed_cols_ == 2) {
    cells_[static_cast<size_t>(r)][0] = "+";
    cells_[static_cast<size_t>(r)][1] = kRemoveMark;
  }
  for (int c = fixed_cols_; c < cols_; ++c) {
    const table_column* k = column(c);
    colours_[static_cast<size_t>(r)][static_cast<size_t>(c)] = !k || k->kind == 0 ? 0 : k->kind < 0 ? -1 : 1;
  }
}

void ZORFTable::setText(int r, int c, const std::string& text) {
  if (r < 0 || r >= rows() || c < 0 || c >= cols_) return;
  cells_[static_cast<size_t>(r)][static_cast<size_t>(c)] = text;
}

void ZORFTable::setCurrent(int r, int c) {
  const bool changed = r != row_ || c != col_;
  row_ = row_sel_ = r;
  col_ = col_sel_ = c;
  if (changed) onRowColChange();
}

void ZORFTable::setTopRow(int r) {
  const int last = std::max(rows() - visibleDataRows(), fixed_rows_);
  top_row_ = std::clamp(r, fixed_rows_, last);
}

void ZORFTable::insertRow(int r) {
  r = std::clamp(r, fixed_rows_, rows());
  cells_.insert(cells_.begin() + r, std::vector<std::string>(static_cast<size_t>(cols_)));
  colours_.insert(colours_.begin() + r, std::vector<int>(static_cast<size_t>(cols_), 0));
  fillRowButtons(r);
}

void ZORFTable::removeRow(int r) {
  if (r < fixed_rows_ || r >= rows()) return;
  cells_.erase(cells_.begin() + r);
  colours_.erase(colours_.begin() + r);
  if (row_ >= rows()) setCurrent(rows() - 1, col_);
  setTopRow(top_row_);
}

void ZORFTable::moveRow(int r, int to) {
  if (r < fixed_rows_ || r >= rows() || to < fixed_rows_ || to >= rows() || r == to) return;
  std::vector<std::string> moved = std::move(cells_[static_cast<size_t>(r)]);
  std::vector<int> shades = std::move(colours_[static_cast<size_t>(r)]);
  cells_.erase(cells_.begin() + r);
  colours_.erase(colours_.begin() + r);
  cells_.insert(cells_.begin() + to, std::move(moved));
  colours_.insert(colours_.begin() + to, std::move(shades));
}

void ZORFTable::setDataRows(int count) {
  count = std::max(count, 1);
  const int now = rows() - fixed_rows_;
  if (now > count) {
    cells_.erase(cells_.begin() + fixed_rows_, cells_.begin() + fixed_rows_ + (now - count));
    colours_.erase(colours_.begin() + fixed_rows_, colours_.begin() + fixed_rows_ + (now - count));
  }
  for (int r = now; r < count; ++r) insertRow(rows());
  if (row_ >= rows()) setCurrent(rows() - 1, col_);
  setTopRow(top_row_);
}

int ZORFTable::cellKind() const {
  if (row_ < fixed_rows_ || col_ < fixed_cols_) return CELL_NONE;
  const table_column* k = column(col_);
  if (!k) return CELL_TEXT;
  return k->kind < 0 ? CELL_NONE : k->kind > 0 ? CELL_CHOICE : CELL_TEXT;
}

int ZORFTable::columnLeft(int c) const {
  if (c < 0 || c >= cols_ || (c >= fixed_cols_ && c < left_col_)) return -1;
  int x = 0;
  for (int i = 0; i < c; ++i)
    if (i < fixed_cols_ || i >= left_col_) x += widths_[static_cast<size_t>(i)];
  return x;
}

void ZORFTable::cellRect(int visual_row, int c, int* left, int* top, int* right, int* bottom) const {
  *top = visual_row * row_height_;
  *bottom = *top + row_height_ - 1;
  // A column scrolled out of sight stands where it would be unscrolled.
  int x = columnLeft(c);
  if (x < 0) {
    x = 0;
    for (int i = 0; i < c && i < cols_; ++i) x += widths_[static_cast<size_t>(i)];
  }
  *left = x;
  *right = *left + (c >= 0 && c < cols_ ? widths_[static_cast<size_t>(c)] : 0) - 1;
}

void ZORFTable::cellAt(int x, int y, int* visual_row, int* c) const {
  *visual_row = row_height_ > 0 ? y / row_height_ : 0;
  *c = -1;
  int right = 0;
  for (int i = 0; i < cols_; ++i) {
    if (i >= fixed_cols_ && i < left_col_) continue;
    right += widths_[static_cast<size_t>(i)];
    if (right > x) {
      *c = i;
      return;
    }
  }
}

int ZORFTable::visibleDataCols() const {
  const int all = cols_ - fixed_cols_;
  const ZORWTableField* field = owner_ ? owner_->field() : nullptr;
  const int v = field ? field->definition.visibleColumns : 0;
  return v > 0 ? std::min(v, std::max(all, 1)) : all;
}

void ZORFTable::setLeftCol(int c) {
  const int last = std::max(cols_ - visibleDataCols(), fixed_cols_);
  left_col_ = std::clamp(c, fixed_cols_, last);
}

int ZORFTable::visibleDataRows() const {
  const int all = rows() - fixed_rows_;
  const ZORWTableField* field = owner_ ? owner_->field() : nullptr;
  const int v = field ? field->definition.visibleRows : 0;
  return v > 0 ? std::min(v, std::max(all, 1)) : all;
}

bool ZORFTable::nextCell() {
  int r = row_, c = col_ + 1;
  if (c >= cols_) {
    c = fixed_cols_;
    if (++r >= rows()) return false;
  }
  setCurrent(r, c);
  choice_ = -1;
  return true;
}

bool ZORFTable::previousCell() {
  int r = row_, c = col_ - 1;
  if (c < fixed_cols_) {
    c = cols_ - 1;
    if (--r < fixed_rows_) return false;
  }
  setCurrent(r, c);
  choice_ = -1;
  return true;
}

bool ZORFTable::cellBelow() {
  int r = row_ + 1, c = col_;
  if (r >= rows()) {
    r = fixed_rows_;
    if (++c >= cols_) return false;
  }
  setCurrent(r, c);
  choice_ = -1;
  return true;
}

bool ZORFTable::cellAbove() {
  int r = row_ - 1, c = col_;
  if (r < fixed_rows_) {
    r = rows() - 1;
    if (--c < fixed_cols_) return false;
  }
  setCurrent(r, c);
  choice_ = -1;
  return true;
}

void ZORFTable::scrollIntoView() {
  const int v = std::max(visibleDataRows(), 1);
  if (row_ < top_row_) top_row_ = row_;
  else if (row_ >= top_row_ + v) top_row_ = row_ + 1 - v;
  // The current column too, when not every column is shown.
  const int c = std::max(visibleDataCols(), 1);
  if (col_ < fixed_cols_) return;
  if (col_ < left_col_) left_col_ = col_;
  else if (col_ >= left_col_ + c) left_col_ = col_ + 1 - c;
}

void ZORFTable::loseFocus() {
  if (!editor_) return;
  // An editor only typed into gives its text to the cell.
  const std::string text = editor_->text;
  finishEdit(editor_->typed ? &text : nullptr);
}

void ZORFTable::onRowColChange() {
  armed_ = false;
  choice_ = -1;
  scrollIntoView();
}

void ZORFTable::startEdit(const std::string& text, bool typed) {
  commitEdit();
  editor_ = ZORFTableCellEdit{text, typed, false};
}

void ZORFTable::commitEdit() {
  if (!editor_) return;
  const std::string text = editor_->text;
  finishEdit(&text);
}

void ZORFTable::finishEdit(const std::string* text) {
  if (text) setText(row_, col_, *text);
  editor_.reset();
}

void ZORFTable::cycleChoice() {
  const table_column* k = column(col_);
  if (!k || k->labels.empty() || cellKind() != CELL_CHOICE) return;
  const int n = static_cast<int>(k->labels.size());
  if (choice_ < 0) {
    auto it = std::find(k->labels.begin(), k->labels.end(), text(row_, col_));
    choice_ = it == k->labels.end() ? -1 : static_cast<int>(it - k->labels.begin());
  }
  choice_ = (choice_ + 1) % n;
  setText(row_, col_, k->labels[static_cast<size_t>(choice_)]);
}

void ZORFTable::popupChoices() {
  const table_column* k = column(col_);
  if (!k || k->labels.empty() || cellKind() != CELL_CHOICE) return;
  auto it = std::find(k->labels.begin(), k->labels.end(), text(row_, col_));
  choice_ = it == k->labels.end() ? -1 : static_cast<int>(it - k->labels.begin());
  menu_open_ = true;
}

const std::vector<std::string>* ZORFTable::menuChoices() const {
  const table_column* k = menu_open_ ? column(col_) : nullptr;
  return k ? &k->labels : nullptr;
}

void ZORFTable::chooseFromMenu(int index) {
  const std::vector<std::string>* labels = menuChoices();
  // The choice the cell shows already changes nothing.
  if (labels && index >= 0 && index < static_cast<int>(labels->size()) && index != choice_)
    setText(row_, col_, (*labels)[static_cast<size_t>(index)]);
  menu_open_ = false;
  choice_ = -1;
}

void ZORFTable::onClick(int visual_row, int c, int button, unsigned modifiers) {
  const bool ctrl = (modifiers & 2u) != 0;
  if (visual_row < fixed_rows_) return;
  const int r = top_row_ + visual_row - fixed_rows_;
  if (r >= rows() || c < 0) return;
  if (c < fixed_cols_) {
    // A row button: the row is the one pressed.
    if (button != 1 && button != 3) return;
    setCurrent(r, fixed_cols_);
    if (button == 3 || ctrl) {
      // Column 0 moves the row down, the other one up.
      int to = c == 0 ? row_ + 1 : row_ - 1;
      if (to < fixed_rows_ || to >= rows()) return;
      moveRow(row_, to);
      setCurrent(to, col_);
      scrollIntoView();
      return;
    }
    if (c == 0) {
      table_fill_rows(owner_, row_, nullptr, nullptr, 1);
    } else if (rows() - fixed_rows_ > 1) {
      removeRow(row_);
    } else {
      for (int k = fixed_cols_; k < cols_; ++k) setText(row_, k, "");
    }
    owner_->rowsChanged();
    return;
  }
  if (button != 1) return;
  const bool same = r == row_ && c == col_;
  if (!same) {
    commitEdit();
    setCurrent(r, c);
  }
  if (!same || !armed_) {
    // The first click on an editable cell arms it.
    if (cellKind() != CELL_NONE) armed_ = true;
    choice_ = -1;
    return;
  }
  armed_ = false;
  if (cellKind() == CELL_TEXT) startEdit(text(row_, col_), false);
  else if (cellKind() == CELL_CHOICE) popupChoices();
}

void ZORFTable::onDblClick() {
  if (cellKind() == CELL_CHOICE) {
    cycleChoice();
  } else if (cellKind() == CELL_TEXT && !editor_) {
    startEdit(text(row_, col_), false);
    editor_->whole = true;
  }
  armed_ = false;
}

bool ZORFTable::press(int x, int y, int button, unsigned modifiers, unsigned long time) {
  // A press off the open menu only closes it.
  if (menu_open_) {
    chooseFromMenu(-1);
    return true;
  }
  if (button == 4 || button == 5) {
    commitEdit();
    const int before = top_row_;
    setTopRow(top_row_ + (button == 4 ? -1 : 1));
    return before != top_row_;
  }
  if (button >= 1 && button <= 3) {
    const unsigned bit = 1u << (button - 1);
    const bool chord = held_ != 0;
    held_ |= bit;
    if (chord) return false;
  }
  int visual_row = 0, c = -1;
  cellAt(x, y, &visual_row, &c);
  const int r = visual_row < fixed_rows_ ? -1 : top_row_ + visual_row - fixed_rows_;
  const bool twice = button == 1 && !(modifiers & 2u) && r >= 0 && r == last_row_ && c == last_col_ &&
                     c >= fixed_cols_ && time - last_time_ < kDoubleClickMs;
  last_row_ = twice || button != 1 ? -1 : r;
  last_col_ = c;
  last_time_ = time;
  if (twice && r == row_ && c == col_) onDblClick();
  else onClick(visual_row, c, button, modifiers);
  return true;
}

void ZORFTable::release(int button) {
  if (button >= 1 && button <= 3) held_ &= ~(1u << (button - 1));
}

bool ZORFTable::key(const std::string& sym, const std::string& typed, unsigned modifiers) {
  // A key closes the open menu, choosing nothing.
  if (menu_open_) {
    chooseFromMenu(-1);
    return true;
  }
  const bool shift = (modifiers & 1u) != 0;
  const bool tab = sym == "Tab" || sym == "ISO_Left_Tab";
  if (editor_) {
    if (tab) {
      commitEdit();
      return shift || sym == "ISO_Left_Tab" ? previousCell() : nextCell();
    }
    if (sym == "Return" || sym == "KP_Enter") {
      commitEdit();
      cellBelow();
      return true;
    }
    if (sym == "Escape") {
      // What was typed is dropped.
      cancelEdit();
      return true;
    }
    if (sym == "BackSpace") {
      if (editor_->whole) editor_->text.clear();
      else if (!editor_->text.empty()) editor_->text.pop_back();
      editor_->typed = true, editor_->whole = false;
      return true;
    }
    if (!typed.empty() && static_cast<unsigned char>(typed[0]) >= 0x20 && typed[0] != 0x7f) {
      std::string now = editor_->whole ? typed : editor_->text + typed;
      const table_column* k = column(col_);
      if (k && k->valueType > 1) now = numeric_filter(now, k->valueType == 3);
      editor_->text = now;
      editor_->typed = true, editor_->whole = false;
      return true;
    }
    // The caret keys stay with the editor.
    return sym == "Left" || sym == "Right" || sym == "Up" || sym == "Down" || sym == "Home" || sym == "End";
  }
  return onKeyDown(sym, typed, modifiers);
}

bool ZORFTable::onKeyDown(const std::string& sym, const std::string& typed, unsigned modifiers) {
  const bool shift = (modifiers & 1u) != 0, ctrl = (modifiers & 2u) != 0;
  scrollIntoView();
  if (sym == "Tab" || sym == "ISO_Left_Tab") {
    if (ctrl) return false;
    return shift || sym == "ISO_Left_Tab" ? previousCell() : nextCell();
  }
  if (sym == "Left") return previousCell(), true;
  if (sym == "Right") return nextCell(), true;
  if (sym == "Up") return cellAbove(), true;
  if (sym == "Down") return cellBelow(), true;
  if (sym == "F2") {
    if (cellKind() == CELL_TEXT) startEdit(text(row_, col_), false);
    else if (cellKind() == CELL_CHOICE) popupChoices();
    return cellKind() != CELL_NONE;
  }
  if (ctrl || typed.empty() || static_cast<unsigned char>(typed[0]) < 0x20 || typed[0] == 0x7f) return false;
  if (cellKind() == CELL_CHOICE && typed == " ") {
    cycleChoice();
    return true;
  }
  if (cellKind() != CELL_TEXT) return false;
  startEdit("", true);
  return key(sym, typed, modifiers);
}

ZORWTable::ZORWTable(const char* name, ZORWManager* parent, ZORWTableField* field)
    : ZORWFormLeaf(name, parent), field_(field) {
  if (field_) setCallbacks(field_);
  grid_.initialise(this);
  ready_ = true;
  topMargin = bottomMargin = leftMargin = rightMargin = 2;
  computePreferredSize(1);
}

void ZORWTable::computePreferredSize(int) {
  if (!field_) return;
  const ZORFTable& g = grid_;
  const int data_rows = g.rows() - g.fixedRows();
  const int data_cols = g.cols() - g.fixedCols();
  const int v = field_->definition.visibleRows > 0 ? field_->definition.visibleRows : data_rows;
  const int c = field_->definition.visibleColumns > 0 ? field_->definition.visibleColumns : data_cols;
  // To the far corner of the last cell shown, unscrolled, and three
  // pixels more.
  int right = -1;
  for (int i = 0; i < c + g.fixedCols() && i < g.cols(); ++i) right += g.colWidth(i);
  const int bottom = (v + g.fixedRows()) * g.rowHeight() - 1;
  int w = right + 3, h = bottom + 3;
  const bool horizontal = c < data_cols;
  if (horizontal) h += toolkit_metrics().scrollBarHeight();
  const bool vertical = v < data_rows;
  if (vertical) w += toolkit_metrics().scrollBarWidth();
  grid_.setBars(vertical, horizontal);
  const int edge = toolkit_metrics().edge();
  preferredWidth = leftMargin + rightMargin + 2 * edge + w;
  preferredHeight = topMargin + bottomMargin + 2 * edge + h;
}

void ZORWTable::rowsChanged() {
  computePreferredSize(0);
  geometryRequest(0);
}

void table_fill_rows(ZORWTable* table, int row, const char*, const std::vector<std::string>* texts, int flag) {
  if (!table) return;
  ZORFTable& g = table->grid();
  if (flag == 0) {
    if (!texts || g.rows() == 0) return;
    // The definition's headings are its data columns'.
    const int n = g.fixedCols();
    for (size_t i = 0; i < texts->size() && static_cast<int>(i) + n < g.cols(); ++i)
      g.setText(0, static_cast<int>(i) + n, (*texts)[i]);
    return;
  }
  g.insertRow(row);
}

void table_show_items(ZORWTable* table, const std::vector<std::string>& items) {
  if (!table) return;
  ZORFTable& g = table->grid();
  const int columns = g.cols() - g.fixedCols();
  // A table without data columns has nothing to divide its items by.
  if (columns <= 0) return;
  g.cancelEdit();
  const int wanted = static_cast<int>((items.size() + static_cast<size_t>(columns) - 1) / static_cast<size_t>(columns));
  g.setDataRows(wanted);
  for (int r = g.fixedRows(); r < g.rows(); ++r)
    for (int c = g.fixedCols(); c < g.cols(); ++c) g.setText(r, c, "");
  for (size_t k = 0; k < items.size(); ++k)
    g.setText(g.fixedRows() + static_cast<int>(k) / columns, g.fixedCols() + static_cast<int>(k) % columns, items[k]);
  table->rowsChanged();
}
