/*
 * Keeps two lists for the current design, the placement actions and the component exchanges, and
 * prints both as fixed-width tables. plc_add_history takes its figures from the live design,
 * appends the record and then rewrites the status file, whose text print_place_status builds from
 * the list just extended. Exchanges arrive through plc_log_interchange, and the interchange report
 * sets them beside the lengths found in the action history. All of it shares the one object behind
 * state(), where the lists belong to the design and the status file setting to the user.
 */
#include "place/model/place_history.h"

#include <ctime>

#include "checks/report_output.h"
#include "checks/routing_status.h"
#include "database/component.h"
#include "database/design.h"
#include "database/session/switches.h"
#include "ic/devplace/context.h"
#include "ic/devplace/run_history.h"
#include "place/model/place_checks.h"
#include "place/model/place_model.h"
#include "place/model/place_support.h"
#include "runtime/layout_mode.h"
#include "runtime/output.h"
#include "runtime/units.h"

namespace {

// The lists and the file setting have different lifetimes, so a reset has to clear the lists one
// by one; assigning a fresh object would also drop the status file.
struct history_state {
  std::vector<plc_history_record> records;
  std::vector<plc_interchange_record> interchanges;
  // The status file: kept up to date once place_status_file wrote it.
  std::string status_file;
  // A flag of its own, because an empty name is a valid choice that selects the default file and
  // so cannot mean "no file kept".
  bool status_file_active = false;
};

// The object is built on the first call, so it is ready even when another static initialiser gets
// here first.
history_state& state() {
  static history_state s;
  return s;
}

constexpr const char* kDefaultStatusFile = "$/plc_sts.rpt";

// The autorotate row by the rotated types: large 8, small 0x10, discrete 1,
// capacitor 2, resistor 0x1000.
const char* autorotate_row(int types) {
  // The bits combine freely: 0xB is 8 + 2 + 1, so large, capacitor and discrete are set and the
  // row reads "Autorotate Lg Cap Disc".
  const bool large = types & 0x8, small = types & 0x10;
  const bool cap = types & 0x2, disc = types & 0x1, res = types & 0x1000;
  // Large with small already means all, whatever the other bits say; 0x18 and 0x1B give the same
  // row. Small alone hides the other bits in the same way.
  if (large && small) return "Autorotate All        ";
  if (small) return "Autorotate Small      ";
  if (large) {
    // The fullest combination is tested first, then the pairs, then the single types. With the
    // single tests first, capacitor plus discrete would be reported as capacitor alone.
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
  // No known type bit is set; the null travels through row_text and the table leaves the action
  // out.
  return nullptr;
}

// The history row of an action; none for an action the history does not show.
const char* row_text(int kind, int subkind) {
  // Row texts are padded to 22 characters, the width of the first table column, so a new one must
  // be padded too or the bars after it shift. A null return is a normal answer, which callers have
  // to test before printing.
  switch (kind) {
    case plc_action::kCheck: return "Check                 ";
    case plc_action::kInitplace: return "Initplace             ";
    case plc_action::kAutodiscrete:
      if (subkind == 2) return "Autodiscrete Small    ";
      if (subkind == 3) return "Autodiscrete Discrete ";
      if (subkind == 4) return "Autodiscrete Capacitor";
      return nullptr;
    case plc_action::kInterchange:
      // In IC mode a run over the large components is shown as "Interchange All". Only this local
      // copy of the sub-kind changes; the record keeps 1.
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

// Writes nine characters up to 999 hours, the width of the two CPU time columns: 3661 seconds come
// out as "  1:01:01".
void print_hms(FILE* f, long seconds) {
  int h, m, s;
  split_hms(0, seconds, &h, &m, &s);
  out_fprintf(f, "%3d:%02d:%02d", h, m, s);
}

// The file place_status_file keeps, else the one the start-up switch named;
// an unopenable file is reported and the action stands.
void rewrite_status_file() {
  const history_state& s = state();
  // Nothing is written unless a file was kept by command or named at start-up; a kept one takes
  // precedence over the switch.
  if (!s.status_file_active && !startup.has_place_status) return;
  const std::string& name = s.status_file_active ? s.status_file : startup.place_status_file;
  // Opening with "w" replaces the old contents, so the file holds the whole present status and not
  // a log of appended ones.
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
  // The new record is not in the list yet, so the count starts at 1 for itself: two earlier
  // records of the same kind and sub-kind make it 3.
  r.times = 1;
  for (const plc_history_record& o : state().records)
    if (o.kind == kind && o.subkind == subkind) ++r.times;
  r.length = total_fromto_length();
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    const uint16_t bits = plc_violation_flags(c);
    // Components flagged off the board count neither as placed nor as conflicts, so conflicts
    // can't exceed placed.
    if (bits & plc_violation_bits::kOffBoard) continue;
    ++r.placed;
    if (bits & plc_violation_bits::kErrors) ++r.conflicts;
  }
  // The record must be in the list before the rewrite: the status prints the list and takes its
  // conflict count from the last entry.
  state().records.push_back(r);
  rewrite_status_file();
}

// This is the live list, not a copy. A later plc_add_history may move its elements, so don't hold
// iterators or element pointers across one.
const std::vector<plc_history_record>& plc_history() { return state().records; }

// The status file is the user's setting, not the design's: it stays.
void plc_reset_history() {
  state().records.clear();
  state().interchanges.clear();
}

void print_placement_history(FILE* f, const char* prefix) {
  out_fprintf(f, "%s PLACEMENT HISTORY ===========================================================\n", prefix);
  out_fprintf(f, "%s             Action         |Conf-|Placed| Total  Length |      CPU Time     |\n", prefix);
  out_fprintf(f, "%s       Command        |Times|licts|      |    (%4s)     |  Pass   |  Total  |\n", prefix,
              current_unit_name());
  out_fprintf(f, "%s----------------------+-----+-----+------+---------------+---------|---------|\n", prefix);
  long total = 0;
  for (const plc_history_record& r : state().records) {
    const char* row = row_text(r.kind, r.subkind);
    // A skipped action adds nothing to the running total either, so the Total column is the sum of
    // the passes shown above it.
    if (!row) continue;
    total += r.end - r.start;
    double length = 0.0;
    scale_to_user_units(r.length, &length);
    out_fprintf(f, "%s%s|%5d|%5d|%6d|%15.4f|", prefix, row, r.times, r.conflicts, r.placed, length);
    print_hms(f, r.end - r.start);
    out_fprintf(f, "|");
    // The running total includes this row: passes of 10 and 20 seconds show totals of 10 and 30.
    print_hms(f, total);
    out_fprintf(f, "|\n");
  }
}

void print_place_status(FILE* f) {
  print_status_head(f, "PLACEMENT");
  const bool ic = is_ic_mode();
  if (ic) {
    dlpStatusReport(f);
    // A device-level run in progress owns the placement: no statistics.
    if (dlp_context_exists() && dlp_get_context().running) return;
  } else {
    print_placement_history(f, "|");
    long placing = 0, swapping = 0;
    // Swaps are timed apart from all other kinds, including those without a row in the table.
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
  }
  const int components = design_component_count(), placed = plc_placed_components();
  out_fprintf(f, "#PLACEMENT STATISTICS==========================================================\n");
  out_fprintf(f, "Components     = %10d\n", components);
  out_fprintf(f, "Placed         = %10d\n", placed);
  out_fprintf(f, "Not Placed     = %10d\n", components - placed);
  if (!ic) {
    // The test for zero components avoids a division by zero on an empty design; 40 placed of 50
    // gives 80.0000%.
    out_fprintf(f, "Completion     = %10.4f%%\n", components ? 100.0 * placed / components : 0.0);
    // Conflicts are those of the last recorded action, while the component counts and the length
    // are read at print time. Without a history the figure is 0.
    const int conflicts = state().records.empty() ? 0 : state().records.back().conflicts;
    // An unplaced component counts as a violation: 3 conflicts with 48 of 50 placed give 5.
    out_fprintf(f, "All Violations = %10d\n", conflicts + components - placed);
  }
  double length = 0.0;
  scale_to_user_units(total_fromto_length(), &length);
  out_fprintf(f, "Total from-to length including wires/vias   = %15.4f %s\n", length, current_unit_name());
}

namespace {

// Hands itself to write_report as the callback, so its parameters and return type must stay as
// that function expects them.
int place_status_report(const char* destination, void* argument) {
  return write_report(destination, argument, place_status_report, "plc_stat.tmp", "Placement Status",
                      "$/plc_stat.rpt", "Placement Status", [](FILE* f, void*) { print_place_status(f); });
}

}  // namespace

int report_place_status(const char* destination) { return place_status_report(destination, nullptr); }

int plc_keep_status_file(const std::string& name) {
  FILE* f = report_open_file(name.c_str(), kDefaultStatusFile, "w");
  // The setting changes only after the file could be opened and written; on failure an earlier
  // kept file stays in force.
  if (!f) return 1;
  print_place_status(f);
  report_close_file(f);
  state().status_file = name;
  state().status_file_active = true;
  return 0;
}

// -- interchanges ------------------------------------------------------------------------

namespace {

plc_interchange_side interchange_side_of(const place_typ* c, int32_t x, int32_t y, int rotation, int side, int mirror) {
  plc_interchange_side s;
  // An empty side keeps its default values, and the empty name is what the report later recognises
  // as an empty space.
  if (!c) return s;
  // A null name is replaced first, since a std::string must not be assigned from a null pointer.
  s.name = c->name() ? c->name() : "";
  s.old_x = x, s.old_y = y, s.old_rotation = rotation, s.old_side = side, s.old_mirror = mirror;
  s.new_x = c->x, s.new_y = c->y;
  // The component holds hundredths of a degree, the record whole degrees: 27000 becomes 270 and
  // 36000 wraps to 0. The old rotation is stored as given, so callers pass it in degrees already.
  s.new_rotation = (c->rotation % 36000) / 100;
  s.new_side = c->side, s.new_mirror = c->mirror;
  return s;
}

double interchange_user_units(int32_t dbu) {
  double v = 0.0;
  scale_to_user_units(dbu, &v);
  return v;
}

const char* interchange_side_word(int side) { return side ? " Back  " : " Front "; }

void print_interchange_line(FILE* f, const plc_interchange_side& s, bool ic) {
  out_fprintf(f, " %10s", s.name.c_str());
  out_fprintf(f, " %10.4f %10.4f ", interchange_user_units(s.old_x), interchange_user_units(s.old_y));
  out_fprintf(f, "%s", interchange_side_word(s.old_side));
  // The old half passes false to leave the line open for the new half, which passes true and ends
  // it.
  if (ic) print_ic_rotation(f, s.old_rotation, s.old_mirror, false);
  else out_fprintf(f, " %3d        ", s.old_rotation);
  out_fprintf(f, " %10.4f %10.4f ", interchange_user_units(s.new_x), interchange_user_units(s.new_y));
  out_fprintf(f, "%s", interchange_side_word(s.new_side));
  if (ic) print_ic_rotation(f, s.new_rotation, s.new_mirror, true);
  else out_fprintf(f, " %3d\n", s.new_rotation);
}

// The exchanges, then each interchange run's length; a run of a kind
// without a text ends the report as failed.
int write_interchanges(FILE* f) {
  const bool ic = is_ic_mode();
  const std::vector<plc_interchange_record>& records = state().interchanges;
  const std::string dashes46(46, '-'), dashes38(38, '-');
  // The exchange log can be empty while the history still holds interchange runs, so the lengths
  // below may follow this message.
  if (records.empty()) {
    out_fprintf(f, "\n No components interchanged.\n");
  } else if (ic) {
    out_fprintf(f, "%40s%46s\n", "Old", "New");
    // The dashes are right-aligned to leave the name column free: 46 in a field of 58 puts 12
    // blanks before them, just what the name takes in print_interchange_line.
    out_fprintf(f, "%58s%50s\n", dashes46.c_str(), dashes46.c_str());
    out_fprintf(f, "  Component        Origin           Side  Rotation  Mirror");
    out_fprintf(f, "              Origin        Side  Rotation  Mirror\n");
  } else {
    out_fprintf(f, "%36s%42s\n", "Old", "New");
    out_fprintf(f, "%50s%42s\n", dashes38.c_str(), dashes38.c_str());
    out_fprintf(f, "  Component        Origin           Side  Rotation");
    out_fprintf(f, "              Origin        Side  Rotation\n");
  }
  for (const plc_interchange_record& r : records) {
    if (r.first.name.empty()) out_fprintf(f, " Empty Space ");
    else out_fprintf(f, " %s", r.first.name.c_str());
    out_fprintf(f, " <-> ");
    if (r.second.name.empty()) out_fprintf(f, " Empty Space\n");
    else out_fprintf(f, " %s\n", r.second.name.c_str());
    // Only sides with a component get a line, so a move into an empty space prints one line and a
    // true exchange two.
    for (const plc_interchange_side* s : {&r.first, &r.second})
      if (!s->name.empty()) print_interchange_line(f, *s, ic);
  }
  bool headed = false;
  for (const plc_history_record& h : state().records) {
    if (h.kind != plc_action::kInterchange) continue;
    // Past this test row_text has a text for the sub-kind, so the %s below gets no null. What was
    // printed before a failing record stays in the file.
    if (h.subkind < 1 || h.subkind > 4) return 1;
    if (!headed) {
      out_fprintf(f, "\n\n#=======================================================\n");
      out_fprintf(f, "# The manhattan distance after each interchange process:\n");
      headed = true;
    }
    out_fprintf(f, "# %s : %15.4f %s\n", row_text(h.kind, h.subkind), interchange_user_units(static_cast<int32_t>(h.length)),
                current_unit_name());
  }
  return 0;
}

int interchange_report(const char* destination, void* argument) {
  // For a window this call ends here; report_begin receives the function itself as the callback,
  // together with the argument.
  if (report_to_window(destination))
    return report_begin("interchg.tmp", "Component Interchange", interchange_report, argument);
  FILE* f = report_open_file(destination, "$/interchg.rpt", "w");
  // Like the other placement history reports, a file that cannot be
  // written is told and the command stands.
  if (!f) return 0;
  const int result = write_interchanges(f);
  report_info_file(destination, "$/interchg.rpt", "Component Interchange", f);
  return result;
}

}  // namespace

// Call this after the components have moved, because the new placement is read from them here, and
// while both still exist. Null stands for an empty space.
void plc_log_interchange(const place_typ* first, int32_t old_x, int32_t old_y, int old_rotation, int old_side,
                         int old_mirror, const place_typ* second, int32_t old_x2, int32_t old_y2, int old_rotation2,
                         int old_side2, int old_mirror2) {
  plc_interchange_record r;
  r.first = interchange_side_of(first, old_x, old_y, old_rotation, old_side, old_mirror);
  r.second = interchange_side_of(second, old_x2, old_y2, old_rotation2, old_side2, old_mirror2);
  state().interchanges.push_back(std::move(r));
}

const std::vector<plc_interchange_record>& interchange_records() { return state().interchanges; }

// The action history is untouched, so the lengths of earlier interchange runs remain in the
// report.
void plc_clear_interchange_log() { state().interchanges.clear(); }

void print_ic_rotation(FILE* f, int rotation, int mirror, bool end_of_line) {
  out_fprintf(f, " %3d      ", rotation);
  // Each mirror text is seven characters wide, which keeps the columns after it in line; an
  // unlisted code prints as None.
  switch (mirror) {
    case 1: out_fprintf(f, "  Y    "); break;
    case 2: out_fprintf(f, "  X    "); break;
    case 3: out_fprintf(f, "  XY   "); break;
    case 4: out_fprintf(f, "  OFF  "); break;
    default: out_fprintf(f, "  None "); break;
  }
  out_fprintf(f, end_of_line ? "\n" : "   ");
}

int report_interchanges(const char* destination) { return interchange_report(destination, nullptr); }
