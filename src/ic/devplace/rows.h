// The rows and columns that devices are placed in, their power rails, and
// the named clusters of rows and columns, with the rule language that
// defines them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct dlp_rail {
  std::string net;
  int layer = 0;
  int32_t width = 0;
  int position = 0;  // 0 inside, 1 outside, 2 above_center, 3 below_center
  int32_t offset = 0;
  bool sharable = false;
  bool operator==(const dlp_rail&) const = default;
};

struct dlp_row {
  std::string name;
  int kind = 0;  // 0 row, 1 column
  int class_id = 0;
  int32_t llx = 0, lly = 0, urx = 0, ury = 0;
  uint32_t allowed_types = 0;  // bit i: the component type of index i
  int alignment = 0;
  float max_util = -1.0f;
  int repeat = 1;
  int32_t pitch = 0;
  int32_t place_grid = -1;
  std::vector<dlp_rail> rails;  // newest first
  // Stand-in until components keep the row they are attached to: the row
  // keeps the names of its attached components and their alignments.
  std::vector<std::pair<std::string, int>> attached_components;
  std::vector<std::string> attached_ports;  // "net pin"
  uint8_t allowed_orients = 0;
  bool takes_ports = false;
  bool empty = false;  // no segment of the row holds a component
  bool operator==(const dlp_row&) const = default;
};

// The rows, columns and clusters of the device-level placement context.
struct dlp_row_table {
  std::vector<dlp_row> rows;  // newest first
  std::map<std::string, std::vector<std::string>> clusters;
  bool rails_present = false;
  bool operator==(const dlp_row_table&) const = default;
};
dlp_row_table& dlp_rows();
void reset_dlp_rows();
const dlp_row* dlp_find_row(const std::string& name);

// define row/column: the id and the rule groups, up to the ")" that
// closes the form; cluster: the id and one group.  0, or 1 after the
// report.
int dlp_define_row_col(int kind);
int dlp_define_row_col_pair();
// edit row/column: an existing id (a row edited as a column, or the other
// way, is told but edited) and rule groups that overwrite its fields; the
// groups before a failing one stay.  0, or 1 after the report.
int dlp_edit_row_col(int kind);
// delete row/column: "all", "selected" (the empty rows and columns of
// either kind), or ids and "(range from to)" groups, to the end of the
// command; 0, or 1 after the report.
int dlp_delete_row_col(int kind);
// Every row (kind 0), every column (kind 1), or both (kind 2).
void dlp_delete_all_row_col(int kind);
// Every row/column cluster; the rows and columns stay.
void dlp_delete_all_clusters();
// The clusters named, to the end of the command; unknown names are
// reported.  Always 0.
int dlp_delete_clusters();
