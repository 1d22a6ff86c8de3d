// The table's value field and its reader: "(table (rows R) (columns N)
// ...)" read into a definition, the widget made over it, filled from its
// GUI list and following it; on Apply and OK the rows come back as
// command lines.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui/toolkit/command_template.h"
#include "gui/toolkit/form_syntax.h"
#include "gui/toolkit/table.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"

namespace {

using namespace form_syntax;

ZORWTableField* table_field_of(void* client) { return static_cast<ZORWTableField*>(client); }

void show_list_items(ZORWTableField* field) {
  std::vector<std::string> items;
  std::vector<int> marked;
  if (field->listName && gui_list_view(field->listName->c_str(), nullptr, &items, &marked))
    table_show_items(field->table, items);
}

// Whenever the list's items change the rows are made again from them; a
// change of the items' marks is not what a table shows.
void table_list_watcher(const char*, int event, const std::vector<int>&, const char*, void* client) {
  if (event == 3 || event == 4) return;
  show_list_items(table_field_of(client));
}

// A word that begins with "$" names a GUI variable.
std::string expanded(const std::string& word) {
  if (word.empty() || word[0] != '$') return word;
  return expand_command_template(word.c_str(), "").value_or("");
}

bool to_int(const std::string& text, int* out) {
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end) return false;
  *out = static_cast<int>(v);
  return true;
}

// The words of an entry up to its ")": false at the end of the text, or
// when a parenthesised list stands among them and lists is null.
bool read_words(std::vector<std::string>& words, const char* context, std::vector<std::vector<std::string>>* lists) {
  for (token t;;) {
    if (!next(t)) return report_unexpected_eof(context), false;
    if (t.close()) return true;
    if (t.open()) {
      if (!lists) return report_expected_parens(t.text.c_str(), context), false;
      lists->emplace_back();
      if (!read_words(lists->back(), context, nullptr)) return false;
      words.emplace_back();  // where the list stood
      continue;
    }
    words.push_back(t.text);
  }
}

// The data columns named by the words (counted from 0); the others are
// outside the table and are passed over.
std::vector<int> column_numbers(const std::vector<std::string>& words, int columns) {
  std::vector<int> out;
  for (const std::string& w : words) {
    int n = -1;
    if (to_int(expanded(w), &n) && n >= 0 && n < columns) out.push_back(n);
  }
  return out;
}

void split_blanks(const std::string& text, std::vector<std::string>& out) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t j = text.find(' ', i);
    if (i < text.size()) out.push_back(text.substr(i, j == std::string::npos ? std::string::npos : j - i));
    i = j == std::string::npos ? text.size() : j;
  }
}

// One entry of the description after its keyword; false ends the reading
// (the table is still made from what was read).
bool table_entry(const token& key, table_definition& d, zorw_field_spec& described, std::string& list,
                 std::optional<std::string>& initcmd, std::optional<std::string>& tablecmd, std::string* attr,
                 int* stretch, bool* unknown) {
  const int columns = static_cast<int>(d.columns.size());
  std::vector<std::string> words;
  std::vector<std::vector<std::string>> lists;
  if (key.is("rows") || key.is("columns")) {
    if (!read_words(words, key.text.c_str(), nullptr) || words.empty()) return false;
    int n = 0;
    if (!to_int(expanded(words[0]), &n)) return false;
    if (key.is("rows")) {
      d.rows = std::clamp(n, 0, 10);
    } else {
      d.columns.assign(static_cast<size_t>(std::max(n, 0)), table_column{});
      d.widths.assign(d.columns.size(), 10);
      d.alignments.assign(d.columns.size(), 'c');
    }
    return true;
  }
  if (key.is("visibleColumns") || key.is("visibleRows")) {
    int n = 0;
    if (!read_int_value(n, "table")) return false;
    (key.is("visibleRows") ? d.visibleRows : d.visibleColumns) = std::max(n, 0);
    return true;
  }
  if (key.is("menu")) {
    if (!read_words(words, "menu", &lists) || words.empty()) return false;
    int n = -1;
    if (!to_int(expanded(words[0]), &n)) return false;
    if (n < 0 || n >= columns) return true;
    table_column& c = d.columns[static_cast<size_t>(n)];
    c.labels.clear(), c.values.clear();
    for (const std::vector<std::string>& item : lists) {
      if (item.empty() || c.labels.size() >= 50) continue;
      c.labels.push_back(item[0]);
      c.values.push_back(item.size() > 1 ? item[1] : item[0]);
    }
    c.kind = static_cast<int>(c.labels.size());
    return true;
  }
  if (key.is("no_edit")) {
    if (!read_words(words, "no_edit", nullptr)) return false;
    for (int n : column_numbers(words, columns)) d.columns[static_cast<size_t>(n)].kind = -1;
    return true;
  }
  if (key.is("numeric")) {
    if (!read_words(words, "numeric", &lists)) return false;
    bool integer = false;
    for (const std::string& w : words) integer |= strcasecmp(w.c_str(), "integer") == 0;
    std::vector<int> chosen;
    if (lists.empty()) {
      for (int n = 0; n < columns; ++n) chosen.push_back(n);
    } else {
      chosen = column_numbers(lists[0], columns);
    }
    for (int n : chosen) d.columns[static_cast<size_t>(n)].valueType = integer ? 3 : 2;
    return true;
  }
  if (key.is("columnLabels")) {
    if (!read_words(words, "columnLabels", nullptr)) return false;
    d.headings.clear();
    if (words.size() == 1 && !words[0].empty() && words[0][0] == '$') split_blanks(expanded(words[0]), d.headings);
    else d.headings = words;
    if (d.headings.size() > d.columns.size()) d.headings.resize(d.columns.size());
    return true;
  }
  if (key.is("columnLabelAlignments")) {
    if (!read_words(words, "columnLabelAlignments", nullptr)) return false;
    for (size_t i = 0; i < words.size() && i < d.alignments.size(); ++i)
      if (!words[i].empty()) d.alignments[i] = words[i][0];
    return true;
  }
  if (key.is("columnWidths")) {
    if (!read_words(words, "columnWidths", &lists)) return false;
    if (!lists.empty()) {
      // "(K) W": the K first columns are W wide.
      int k = 0, w = 0;
      if (lists[0].empty() || !to_int(expanded(lists[0][0]), &k) || words.size() < 2 || !to_int(expanded(words[1]), &w))
        return false;
      for (int i = 0; i < k && i < columns; ++i) d.widths[static_cast<size_t>(i)] = w;
      return true;
    }
    for (size_t i = 0; i < words.size() && i < d.widths.size(); ++i) {
      int w = 0;
      if (to_int(expanded(words[i]), &w)) d.widths[i] = w;
    }
    return true;
  }
  if (key.is("ID") || key.is("attr") || key.is("gui_list") || key.is("initcmd") || key.is("tablecmd")) {
    std::string value;
    if (!read_value(value, "table")) return false;
    if (key.is("ID")) described.id = value;
    else if (key.is("attr")) *attr = value;
    else if (key.is("gui_list")) list = value;
    else (key.is("initcmd") ? initcmd : tablecmd) = value;
    return true;
  }
  if (key.is("command")) return read_command_attribute(described);
  if (key.is("fixed") || key.is("selected_only") || key.is("resize")) {
    if (key.is("fixed")) d.flags |= table_definition::FIXED;
    else if (key.is("selected_only")) d.flags |= table_definition::SELECTED_ONLY;
    else *stretch = 1;
    return expect_close("table");
  }
  // Any other keyword ends the description without a message.
  *unknown = true;
  return false;
}

}  // namespace

ZORWTableField::ZORWTableField(gui_form* form, const zorw_field_spec* described, table_definition definition)
    : ZORWFormField(form, described, FIELD_TABLE), definition(std::move(definition)) {}

int ZORWTableField::dataRows() const {
  return table ? table->grid().rows() - table->grid().fixedRows() : 0;
}

std::string ZORWTableField::cell(int row, int col) const {
  if (!table || row < 0 || row >= dataRows() || col < 0 || col >= columns()) return {};
  const ZORFTable& g = table->grid();
  return g.text(row + g.fixedRows(), col + g.fixedCols());
}

std::vector<std::string> ZORWTableField::stored() const {
  std::vector<std::string> items;
  std::vector<int> marked;
  if (listName) gui_list_view(listName->c_str(), nullptr, &items, &marked);
  return items;
}

bool ZORWTableField::rowChanged(int row, const std::vector<std::string>& items) const {
  for (int c = 0; c < columns(); ++c) {
    const size_t at = static_cast<size_t>(row) * static_cast<size_t>(columns()) + static_cast<size_t>(c);
    // A cell the list holds no item for is new.
    if (at >= items.size() || items[at] != cell(row, c)) return true;
  }
  return false;
}

bool ZORWTableField::rowEmpty(int row) const {
  for (int c = 0; c + 1 < columns(); ++c)
    if (!cell(row, c).empty()) return false;
  return true;
}

namespace {

// The row's command: "%r" its number, "%" and a digit a cell, through its
// menu's label-to-value table when translate; any other "%" stays.
std::string row_line(const ZORWTableField& f, int row, bool translate) {
  const std::string& tmpl = *f.command;
  std::string out;
  for (size_t i = 0; i < tmpl.size(); ++i) {
    const char next_char = i + 1 < tmpl.size() ? tmpl[i + 1] : '\0';
    if (tmpl[i] != '%' || (next_char != 'r' && (next_char < '0' || next_char > '9'))) {
      out += tmpl[i];
      continue;
    }
    ++i;
    if (next_char == 'r') {
      out += std::to_string(row);
      continue;
    }
    const int c = next_char - '0';
    std::string text = f.cell(row, c);
    if (translate && c < f.columns()) {
      const table_column& k = f.definition.columns[static_cast<size_t>(c)];
      for (size_t m = 0; m < k.labels.size(); ++m)
        if (k.labels[m] == text) {
          text = k.values[m];
          break;
        }
    }
    out += text;
  }
  return out;
}

bool row_checked(const ZORWTableField& f, int row) {
  if (!(f.definition.flags & table_definition::SELECTED_ONLY) || !f.table) return true;
  const ZORFTable& g = f.table->grid();
  const int a = std::min(g.row(), g.rowSel()) - g.fixedRows(), b = std::max(g.row(), g.rowSel()) - g.fixedRows();
  return row >= a && row <= b;
}

}  // namespace

std::optional<int> ZORWTableField::runCommand(const char*) {
  if (table) table->grid().commitEdit();
  std::optional<int> result;
  if (preCommand) {
    std::optional<std::string> line = expand_command_template(preCommand->c_str(), "");
    if (line && !line->empty()) result = run_command(line->c_str());
  }
  if (!command) return result;
  const std::vector<std::string> items = stored();
  if (ifChange && items.size() == static_cast<size_t>(dataRows()) * static_cast<size_t>(columns())) {
    bool any = false;
    for (int r = 0; r < dataRows() && !any; ++r) any = rowChanged(r, items);
    if (!any) return 0;
  }
  // What each row's command answers is reported by the command itself.
  for (int r = 0; r < dataRows(); ++r) {
    if (!row_checked(*this, r) || rowEmpty(r)) continue;
    std::optional<std::string> line = expand_command_template(row_line(*this, r, true).c_str(), "");
    if (line && !line->empty()) run_command(line->c_str());
  }
  return 0;
}

std::optional<std::string> ZORWTableField::commandText(const char*) const {
  if (!command) return std::nullopt;
  std::string out;
  for (int r = 0; r < dataRows(); ++r) {
    if (!row_checked(*this, r)) continue;
    out += expand_command_template(row_line(*this, r, false).c_str(), "").value_or("");
    out += "; ";
  }
  return out;
}

void ZORWTableField::runApplyCommand() {
  if (!applyCommand) return;
  if (table) table->grid().commitEdit();
  const std::vector<std::string> items = stored();
  bool any = false;
  for (int r = 0; r < dataRows() && !any; ++r) any = rowChanged(r, items);
  if (!any) return;
  std::optional<std::string> line = expand_command_template(applyCommand->c_str(), "");
  if (line && !line->empty()) run_command(line->c_str());
}

ZORWTable* read_table_widget(gui_form* form, std::string* attr, int* stretch, ZORWManager* parent) {
  table_definition d;
  zorw_field_spec described;
  described.id = "table_widget";
  std::string list;
  std::optional<std::string> initcmd, tablecmd;
  for (token t;;) {
    if (!next(t)) return report_unexpected_eof("table"), nullptr;
    if (!t.open()) {
      if (!t.close()) report_expected_parens(t.text.c_str(), "table");
      break;
    }
    token key;
    // The text ending right after "(" leaves no table to make.
    if (!next(key)) return nullptr;
    bool unknown = false;
    if (table_entry(key, d, described, list, initcmd, tablecmd, attr, stretch, &unknown)) continue;
    // What follows an unknown entry, to the end of the description, is
    // passed over, so that the form goes on after the table.
    for (int depth = 2; unknown && depth > 0 && next(t);) depth += t.open() ? 1 : t.close() ? -1 : 0;
    break;
  }
  auto* field = new ZORWTableField(form, &described, std::move(d));
  if (!list.empty()) field->listName = list;
  field->applyCommand = initcmd;
  field->preCommand = tablecmd;
  auto* table = new ZORWTable(described.id.c_str(), parent, field);
  field->table = table;
  field->widget = table;
  if (field->listName) {
    std::vector<std::string> items;
    std::vector<int> marked;
    if (gui_list_view(list.c_str(), nullptr, &items, &marked)) {
      table_show_items(table, items);
      gui_add_list_watcher(list.c_str(), table_list_watcher, field);
      field->listWatcher = table_list_watcher;
    }
  }
  return table;
}

void table_initcmd_pass(gui_form* form) {
  for (ZORWFormField* f : form->fields)
    if (f->kind == FIELD_TABLE) static_cast<ZORWTableField*>(f)->runApplyCommand();
}
