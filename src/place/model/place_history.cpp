#include "place/model/place_history.h"

#include <ctime>

#include "checks/report_output.h"
#include "checks/routing_status.h"
#include "database/component.h"
#include "database/design.h"
#include "database/session/switches.h"
#include "place/commands/swap.h"
#include "place/model/place_checks.h"
#include "place/model/place_support.h"
#include "runtime/layout_mode.h"
#include "runtime/output.h"
#include "runtime/units.h"

namespace {

struct history_state {
  std::vector<plc_history_record> records;
  // The status file: kept up to date once place_status_file wrote it.
  std::string status_file;
  bool status_file_active = false;
};

history_state& state() {
  static history_state s;
  return s;
}

constexpr const char* kDefaultStatusFile = "$/plc_sts.rpt";

// The autorotate row by the rotated types: large 8, small 0x10, discrete 1,
// capacitor 2, resistor 0x1000.
const char* autorotate_row(int types) {
  const bool large = types & 0x8, small = types & 0x10;
  const bool cap = types & 0x2, disc = types & 0x1, res = types & 0x1000;
  if (large && small) return "Autorotate All        ";
  if (small) return "Autorotate Small      ";
  if (large) {
    if (cap && disc && res) return "Autorotate Lg C. D. R.";
    if (cap && disc) return "Autorotate Lg Cap Disc";
    if (cap && res) return "Autorotate Lg Cap Res ";
    if (disc && res) return "Autorotate Lg Disc Res";
    if (cap) return "Autorotate Large Cap  ";
    if (disc) return "Autorotate Lg Discrete";
    if (res) return "Autorotate Large Res  ";
    return "Autorotate Large      ";
  }
  if (cap && disc && res) return "Autorotate C. D. and R";
  if (cap && disc) return "Autorotate Cap Disc   ";
  if (cap && res) return "Autorotate  Cap Res   ";
  if (disc && res) return "Autorotate Disc Res   ";
  if (cap) return "Autorotate Capacitor  ";
  if (disc) return "Autorotate Discrete   ";
  if (res) return "Autorotate Resistor   ";
  return nullptr;
}

// The history row of an action; none for an action the history does not show.
const char* row_text(int kind, int subkind) {
  switch (kind) {
    case plc_action::kCheck: return "Check                 ";
    case plc_action::kInitplace: return "Initplace             ";
    case plc_action::kAutodiscrete:
      if (subkind == 2) return "Autodiscrete Small    ";
      if (subkind == 3) return "Autodiscrete Discrete ";
      if (subkind == 4) return "Autodiscrete Capacitor";
      return nullptr;
    case plc_action::kInterchange:
      if (subkind == 1 && is_ic_mode()) subkind = 0;
      switch (subkind) {
        case 0: return "Interchange All       ";
        case 1: return "Interchange Large     ";
        case 2: return "Interchange Small     ";
        case 3: return "Interchange Discrete  ";
        case 4: return "Interchange Capacitor ";
        default: return nullptr;
      }
    case plc_action::kSwap:
      if (subkind == 5) return "Swap Gates            ";
      if (subkind == 6) return "Swap Subgates         ";
      if (subkind == 7) return "Swap Pins             ";
      return nullptr;
    case plc_action::kReadPlacement: return "Read Placement        ";
    case plc_action::kAutorotate: return autorotate_row(subkind);
    default: return nullptr;
  }
}

void print_hms(FILE* f, long seconds) {
  int h, m, s;
  split_hms(0, seconds, &h, &m, &s);
  out_fprintf(f, "%3d:%02d:%02d", h, m, s);
}

// The file place_status_file keeps, else the one the start-up switch named;
// an unopenable file is reported and the action stands.
void rewrite_status_file() {
  const history_state& s = state();
  if (!s.status_file_active && !startup.has_place_status) return;
  const std::string& name = s.status_file_active ? s.status_file : startup.place_status_file;
  if (FILE* f = report_open_file(name.c_str(), kDefaultStatusFile, "w")) {
    print_place_status(f);
    report_close_file(f);
  }
}

}  // namespace

void plc_add_history(long start, long end, int kind, int subkind) {
  plc_history_record r;
  r.start = start;
  r.end = end;
  r.kind = kind;
  r.subkind = subkind;
  r.times = 1;
  for (const plc_history_record& o : state().records)
    if (o.kind == kind && o.subkind == subkind) ++r.times;
  r.length = plc_swap_total_manhattan();
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    const uint16_t bits = plc_violation_flags(c);
    if (bits & plc_violation_bits::kOffBoard) continue;
    ++r.placed;
    if (bits & plc_violation_bits::kErrors) ++r.conflicts;
  }
  state().records.push_back(r);
  rewrite_status_file();
}

const std::vector<plc_history_record>& plc_history() { return state().records; }

// The status file is the user's setting, not the design's: it stays.
void plc_reset_history() { state().records.clear(); }

void print_placement_history(FILE* f, const char* prefix) {
  out_fprintf(f, "%s PLACEMENT HISTORY ===========================================================\n", prefix);
  out_fprintf(f, "%s             Action         |Conf-|Placed| Total  Length |      CPU Time     |\n", prefix);
  out_fprintf(f, "%s       Command        |Times|licts|      |    (%4s)     |  Pass   |  Total  |\n", prefix,
              current_unit_name());
  out_fprintf(f, "%s----------------------+-----+-----+------+---------------+---------|---------|\n", prefix);
  long total = 0;
  for (const plc_history_record& r : state().records) {
    const char* row = row_text(r.kind, r.subkind);
    if (!row) continue;
    total += r.end - r.start;
    double length = 0.0;
    scale_to_user_units(r.length, &length);
    out_fprintf(f, "%s%s|%5d|%5d|%6d|%15.4f|", prefix, row, r.times, r.conflicts, r.placed, length);
    print_hms(f, r.end - r.start);
    out_fprintf(f, "|");
    print_hms(f, total);
    out_fprintf(f, "|\n");
  }
}

void print_place_status(FILE* f) {
  print_status_head(f, "PLACEMENT");
  const bool ic = is_ic_mode();
  // Stand-in until the device-level placement keeps its own status: IC
  // designs show the history as boards do.
  print_placement_history(f, "|");
  long placing = 0, swapping = 0;
  for (const plc_history_record& r : state().records)
    (r.kind == plc_action::kSwap ? swapping : placing) += r.end - r.start;
  out_fprintf(f, "\n# Overall Placement Time:");
  print_hms(f, placing);
  out_fprintf(f, "\n");
  if (swapping > 0) {
    out_fprintf(f, "# Overall Gate-pin Swap Time:");
    print_hms(f, swapping);
    out_fprintf(f, "\n");
  }
  const int components = design_component_count(), placed = plc_placed_components();
  out_fprintf(f, "#PLACEMENT STATISTICS==========================================================\n");
  out_fprintf(f, "Components     = %10d\n", components);
  out_fprintf(f, "Placed         = %10d\n", placed);
  out_fprintf(f, "Not Placed     = %10d\n", components - placed);
  if (!ic) {
    out_fprintf(f, "Completion     = %10.4f%%\n", components ? 100.0 * placed / components : 0.0);
    const int conflicts = state().records.empty() ? 0 : state().records.back().conflicts;
    out_fprintf(f, "All Violations = %10d\n", conflicts + components - placed);
  }
  double length = 0.0;
  scale_to_user_units(plc_swap_total_manhattan(), &length);
  out_fprintf(f, "Total from-to length including wires/vias   = %15.4f %s\n", length, current_unit_name());
}

namespace {

int place_status_report(const char* destination, void* argument) {
  return write_report(destination, argument, place_status_report, "plc_stat.tmp", "Placement Status",
                      "$/plc_stat.rpt", "Placement Status", [](FILE* f, void*) { print_place_status(f); });
}

}  // namespace

int report_place_status(const char* destination) { return place_status_report(destination, nullptr); }

int plc_keep_status_file(const std::string& name) {
  FILE* f = report_open_file(name.c_str(), kDefaultStatusFile, "w");
  if (!f) return 1;
  print_place_status(f);
  report_close_file(f);
  state().status_file = name;
  state().status_file_active = true;
  return 0;
}
