// The history of device-level placement runs and the device-level part of
// the placement status report.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "ic/devplace/place_model.h"

// One run as it ended.  The costs are the detailed placement's terms by
// their numbers: 1 and 2 the horizontal and vertical wire length, 12 the
// total; all 0 without rows.
struct dlp_history {
  std::string label;
  double estimated = 0;       // the spanning-tree estimate, user units
  double half_perimeter = 0;  // user units
  std::array<long long, 13> costs{};
  int conflicts = 0;
  int max_net_pins = 0;
  int pass = 0;
  long memory = 0;
  int start = 0, end = 0;  // CPU seconds of the process
};

// Kept for the program's run; nothing removes a record.
const std::vector<dlp_history>& dlp_history_list();
// Appends the record of the model as it stands, labelled.
void dlpAddHistory(dlp_design& d, int pass, int start, int end, const char* label);
// The cost lines of a record.
void dlpWriteCosts(FILE* f, const std::array<long long, 13>& costs);
// The device-level status and history lines of the placement status report.
void dlpStatusReport(FILE* f);
