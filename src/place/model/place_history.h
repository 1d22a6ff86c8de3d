// The placement history: one record per placement action with the figures
// the design had after it, the placement status written from it (as a
// report and as the status file kept up to date after every action).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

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
