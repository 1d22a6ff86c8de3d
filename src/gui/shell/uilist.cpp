/*
 * Holds named tables of text rows for the whole process and mirrors each in the GUI list of the
 * same name. A new row is checked against the held ones and given its place; then columns are
 * widened, stored values padded in place and the GUI list refreshed. Because stored values carry
 * that padding, comparison ignores trailing blanks. Values are indexed by field number, so a row
 * must hold as many values as its list has fields.
 */
#include "gui/shell/uilist.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "gui/shell/listvar.h"
#include "runtime/messages.h"

namespace {

// Allocated once and not destroyed, so it stays usable during program exit. The lists sit behind
// unique_ptr, so a uilist pointer handed out survives growth of the vector, until that list is
// deleted.
std::vector<std::unique_ptr<uilist>>& all_uilists() {
  static auto* lists = new std::vector<std::unique_ptr<uilist>>;
  return *lists;
}

bool is_blank(const std::optional<std::string>& v) { return !v || v->find_first_not_of(' ') == std::string::npos; }

size_t value_length(const std::optional<std::string>& v) { return v ? v->size() : 0; }

// The column's width over the rows from the given one on.
size_t column_width(const uilist& list, size_t field, size_t from) {
  size_t width = list.fields[field].title.size();
  for (size_t r = from; r < list.rows.size(); ++r) width = std::max(width, value_length(list.rows[r][field]));
  return width;
}

// Registered as the GUI list's fill callback. Clearing comes before the lookup, so a name whose
// table is gone leaves an empty list.
void uilist_fill(const char* name) {
  gui_list_clear_items(name);
  const uilist* list = find_uilist(name);
  if (!list) return;
  for (size_t r = 0; r < list->rows.size(); ++r) {
    gui_list_insert_item(name, uilist_format_row(*list, r).c_str(), -1);
    gui_listvar_set_attribute(name, "select", static_cast<int>(r), true);
  }
}

// Argument order matters: a missing or blank given value makes the rows unequal, even when the
// held one is blank too.
bool rows_equal(const uilist_values& given, const uilist_values& held) {
  for (size_t f = 0; f < given.size(); ++f)
    if (uilist_compare_values(given[f], held[f]) != 0) return false;
  return true;
}

// Every line may change width when a row comes, so the list is rebuilt
// unless all values are empty.
void show_new_row(uilist& list, size_t row) {
  const std::string line = uilist_format_row(list, row);
  // The call also pads the stored values, so it has to run on both paths, not just for its answer.
  if (uilist_update_widths(list)) gui_update_listvar(list.name.c_str());
  else gui_list_insert_item(list.name.c_str(), line.c_str(), static_cast<int>(row));
}

uilist_add_result insert_row(uilist& list, uilist_values values, size_t at) {
  list.rows.insert(list.rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(values));
  show_new_row(list, at);
  return UILIST_ADDED;
}

}  // namespace

uilist* uilist_create(const char* name) {
  if (!name || !*name) return nullptr;
  all_uilists().push_back(std::make_unique<uilist>());
  uilist* list = all_uilists().back().get();
  list->name = name;
  gui_register_list(name, uilist_fill);
  return list;
}

uilist* find_uilist(const char* name) {
  if (!name || !*name) return nullptr;
  for (const auto& l : all_uilists())
    if (l->name == name) return l.get();
  return nullptr;
}

bool uilist_delete(const char* name) {
  auto& lists = all_uilists();
  auto it = std::find_if(lists.begin(), lists.end(), [&](const auto& l) { return name && l->name == name; });
  if (it == lists.end()) return false;
  // Done before the erase, since the name passed in may point into the list's own string, which
  // the erase frees.
  gui_list_clear_items(name);
  lists.erase(it);
  return true;
}

void uilist_forget_all() {
  for (const auto& l : all_uilists()) gui_list_clear_items(l->name.c_str());
  all_uilists().clear();
}

bool uilist_add_field(uilist& list, const char* keyword, const char* title, int type) {
  if (!keyword || !*keyword) return false;
  for (const uilist_field& f : list.fields)
    if (f.keyword == keyword) return false;
  uilist_field field;
  field.keyword = keyword;
  field.title = title ? title : "";
  field.width = static_cast<int>(field.title.size());
  field.type = type;
  list.fields.push_back(std::move(field));
  // Rows added earlier get a missing value for the new field, which keeps indexing by field number
  // within bounds.
  for (uilist_values& row : list.rows) row.resize(list.fields.size());
  return true;
}

int uilist_compare_values(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  // The width upkeep pads an empty value with blanks; it stays empty, so
  // rows without it still sort after every other.
  if (!b || is_blank(a)) return 1;
  // Works on padded copies: "ab" against "abc" becomes "ab " against "abc" and gives -1. Bytes are
  // compared whatever the field's type, so "10" comes before "9".
  std::string x = *a, y = *b;
  const size_t n = std::max(x.size(), y.size());
  x.resize(n, ' ');
  y.resize(n, ' ');
  const int c = std::memcmp(x.data(), y.data(), n);
  return (c > 0) - (c < 0);
}

uilist_add_result uilist_add_row(uilist& list, uilist_values values) {
  if (list.fields.empty() || values.size() != list.fields.size()) return UILIST_NOT_TAKEN;
  size_t at = list.rows.size();
  if (list.sorted) {
    // An empty or missing value sorts after every other, the new row's as
    // well as a held row's.
    for (size_t r = 0; r < list.rows.size() && at == list.rows.size(); ++r) {
      int c = 0;
      // The first field that differs decides. A blank held value yields 1, which puts the new row
      // ahead of it; a blank new value against a filled one is caught here as -1, since the
      // comparison does not test b for blanks.
      for (size_t f = 0; f < values.size() && c == 0; ++f)
        c = is_blank(values[f]) && !is_blank(list.rows[r][f]) ? -1 : uilist_compare_values(list.rows[r][f], values[f]);
      if (c == 0) {
        emit_message("elemAlreadyInUIList", list.name.c_str());
        return UILIST_DUPLICATE;
      }
      // With "a" and "c" held, "b" gives -1 and then 1, so at becomes 1 and the search stops; if
      // no held row is greater, at stays at the end.
      if (c > 0) at = r;
    }
  } else {
    for (const uilist_values& held : list.rows)
      if (rows_equal(values, held)) {
        emit_message("elemAlreadyInUIList", list.name.c_str());
        return UILIST_DUPLICATE;
      }
  }
  return insert_row(list, std::move(values), at);
}

bool uilist_remove_row(uilist& list, const uilist_values& values) {
  if (values.size() != list.fields.size()) return false;
  for (size_t r = 0; r < list.rows.size(); ++r) {
    if (!rows_equal(values, list.rows[r])) continue;
    // The GUI item is removed by its text, so the line is built while the row is still there.
    const std::string line = uilist_format_row(list, r);
    list.rows.erase(list.rows.begin() + static_cast<std::ptrdiff_t>(r));
    gui_list_remove_item(list.name.c_str(), line.c_str());
    return true;
  }
  return false;
}

std::string uilist_format_row(const uilist& list, size_t row) {
  std::string line;
  if (row >= list.rows.size()) return line;
  for (size_t f = 0; f < list.fields.size(); ++f) {
    std::string piece = list.rows[row][f].value_or("");
    piece.resize(std::max(piece.size(), column_width(list, f, row)), ' ');
    line += piece + "    ";
  }
  return line;
}

std::string uilist_title_line(const uilist& list) {
  std::string line;
  for (size_t f = 0; f < list.fields.size(); ++f) {
    std::string piece = list.fields[f].title;
    piece.resize(column_width(list, f, 0), ' ');
    line += piece + "    ";
  }
  return line;
}

bool uilist_update_widths(uilist& list) {
  bool any = false;
  for (uilist_field& field : list.fields) {
    const size_t f = static_cast<size_t>(&field - list.fields.data());
    for (const uilist_values& row : list.rows)
      if (row[f] && !row[f]->empty()) {
        any = true;
        field.width = std::max(field.width, static_cast<int>(row[f]->size()));
      }
  }
  // With title "Id" and values "a" and "abcd" the width is 4 and "a" gains three blanks. Missing
  // values stay missing, while an empty string turns into blanks, which is_blank still treats as
  // empty.
  for (size_t f = 0; f < list.fields.size(); ++f) {
    const size_t width = column_width(list, f, 0);
    for (uilist_values& row : list.rows)
      if (row[f] && row[f]->size() < width) row[f]->resize(width, ' ');
  }
  return any;
}

// An unknown name leaves both outputs untouched.
bool gui_display::ui_list_lines(const char* name, std::string& titles, std::vector<std::string>& rows) {
  const uilist* list = find_uilist(name);
  if (!list) return false;
  titles = uilist_title_line(*list);
  rows.clear();
  for (size_t r = 0; r < list->rows.size(); ++r) rows.push_back(uilist_format_row(*list, r));
  return true;
}
