// UI lists: small tables of text rows with named, titled columns that
// command files define and fill at run time; each shows through the GUI
// list of its name, one fixed-width line per row.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum uilist_field_type { UILIST_INT = 0, UILIST_FLOAT = 1, UILIST_STRING = 2 };

struct uilist_field {
  std::string keyword;  // the field's name in commands, unique in its list
  std::string title;    // the column heading
  int width = 0;        // starts at the title's length and only grows
  int type = UILIST_STRING;
};

// One value per field, in field order; a value may be missing.
using uilist_values = std::vector<std::optional<std::string>>;

struct uilist {
  std::string name;
  std::vector<uilist_field> fields;
  std::vector<uilist_values> rows;  // in display order
  bool sorted = false;
};

// A new empty unsorted list shown through the GUI list of its name; none
// for an empty name.
uilist* uilist_create(const char* name);
// The list of exactly that name, or none.
uilist* find_uilist(const char* name);
// Empties its GUI list (which stays registered) and forgets the list.
bool uilist_delete(const char* name);

// False for an empty keyword or one the list has already.
bool uilist_add_field(uilist& list, const char* keyword, const char* title, int type);

enum uilist_add_result { UILIST_NOT_TAKEN = 0, UILIST_ADDED = 1, UILIST_DUPLICATE = 2 };
// At the end of an unsorted list, in order in a sorted one; a row equal to
// one the list holds is refused ("elemAlreadyInUIList").
uilist_add_result uilist_add_row(uilist& list, uilist_values values);

// Takes out the first row equal to the values (trailing blanks aside) and
// its line from the GUI list; false when no row is equal.
bool uilist_remove_row(uilist& list, const uilist_values& values);

// -1, 0 or 1; 1 when either value is missing or a is empty (or blanks
// only); otherwise the
// shorter is taken as filled up with blanks to the longer's length.
int uilist_compare_values(const std::optional<std::string>& a, const std::optional<std::string>& b);
// The row's line: each value left-justified in its column's width (the
// title's or the longest value's in this row and the rows after it) and
// four blanks.
std::string uilist_format_row(const uilist& list, size_t row);
// The header line of the titles in the widths over all rows.
std::string uilist_title_line(const uilist& list);
// Widens the fields to their longest values and pads every stored value to
// its column's width; true when any row holds a non-empty value.
bool uilist_update_widths(uilist& list);

namespace gui_display {
// The report's lines of the named list (install_display_hooks).
bool ui_list_lines(const char* name, std::string& titles, std::vector<std::string>& rows);
}  // namespace gui_display

// Forgets every list (a new run of the tests).
void uilist_forget_all();
