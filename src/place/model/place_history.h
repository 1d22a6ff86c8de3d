// The placement history: one record per placement action with the figures
// the design had after it, the placement status written from it (as a
// report and as the status file kept up to date after every action).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct place_typ;

namespace plc_action {
constexpr int kCheck = 0;
constexpr int kInitplace = 2;
constexpr int kAutodiscrete = 3;
constexpr int kInterchange = 4;
constexpr int kSwap = 7;
constexpr int kReadPlacement = 9;
constexpr int kAutorotate = 11;
}  // namespace plc_action

struct plc_history_record {
  double length = 0.0;  // the placement's total length after the action, database units
  long start = 0, end = 0;  // seconds
  int kind = 0, subkind = 0;
  int times = 0;  // records of this kind and sub-kind, this one included
  int conflicts = 0;  // placed components with placement errors
  int placed = 0;
};

// Appends the record of an action that ran from start to end, with the
// design's figures now; rewrites the status file while one is kept.
void plc_add_history(long start, long end, int kind, int subkind);
const std::vector<plc_history_record>& plc_history();
// Forgets the history (a new design); a kept status file stays kept.
void plc_reset_history();

// The history table, each line after the prefix.
void print_placement_history(FILE* stream, const char* prefix);
// The placement status: the head, the history with its times and the
// placement statistics.
void print_place_status(FILE* stream);

// Report kind "place_status": default "$/plc_stat.rpt", window
// "plc_stat.tmp".  0, or 1 when the file cannot be opened.
int report_place_status(const char* destination);
// The status file under the name (empty: "$/plc_sts.rpt"): written now and
// after every later action.  0, or 1 when the file cannot be opened.
int plc_keep_status_file(const std::string& name);

// One side of an interchange: the component (kept by name, so that a record
// outlives a deleted component) with its placement before and after.
struct plc_interchange_side {
  std::string name;  // empty: an empty space
  int32_t old_x = 0, old_y = 0, new_x = 0, new_y = 0;
  int old_rotation = 0, old_side = 0, old_mirror = 0;
  int new_rotation = 0, new_side = 0, new_mirror = 0;
};
struct plc_interchange_record {
  plc_interchange_side first, second;
};

// Records an exchange the engine kept: each component's placement now is
// its new one, the given values its old one.  Either component may be none
// (an empty space).
void plc_log_interchange(const place_typ* first, int32_t old_x, int32_t old_y, int old_rotation, int old_side,
                         int old_mirror, const place_typ* second, int32_t old_x2, int32_t old_y2, int old_rotation2,
                         int old_side2, int old_mirror2);
const std::vector<plc_interchange_record>& interchange_records();
// Forgets the records: an interchange run starts.
void plc_clear_interchange_log();
// The rotation column of IC reports: degrees and the mirror code, then the
// line's end or the gap before the next column.
void print_ic_rotation(FILE* stream, int rotation, int mirror, bool end_of_line);
// Report kind "interchange": default "$/interchg.rpt", window
// "interchg.tmp".  0; 1 when the file cannot be opened or the history holds
// an interchange of a kind the report does not know.
int report_interchanges(const char* destination);
