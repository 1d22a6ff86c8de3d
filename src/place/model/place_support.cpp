/*
 * Keeps a list of how long the placement passes took and turns it, with figures on components,
 * wiring and crossings, into one line of text. record_pass_time appends the timed passes,
 * pass_time_summary walks the list, and free_pass_times empties it. The two list ends are state
 * for the whole file and have to change together. The wiring length, the component total and the
 * crossings are worked out afresh for each summary.
 */
#include "place/model/place_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/component.h"
#include "database/design.h"
#include "database/net.h"
#include "database/summary.h"
#include "database/term.h"
#include "database/wire.h"
#include "place/model/place_checks.h"
#include "runtime/units.h"

namespace {

struct pass_time_typ {
  pass_time_typ* next = nullptr;
  time_t start = 0, end = 0;
  int time_class = 0;
  int count = 0;
};

pass_time_typ* first_pass_time = nullptr;
pass_time_typ* last_pass_time = nullptr;

// Below 1000 hours the text is nine characters wide, so the columns line up: 3725 seconds give "
// 1:02:05".
void append_duration(std::string& out, long seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%3ld:%02ld:%02ld", seconds / 3600, (seconds / 60) % 60, seconds % 60);
  out += text;
}

double wiring_manhattan_user_units() {
  double total = 0.0;
  net_iter it;
  for (net_typ* net = it.first(false); net; net = it.next())
    for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      // Fixed, deleted and degenerate wires and those missing an end add nothing; a wire from
      // (0,0) to (30,40) adds 70 database units, converted.
      if (w->fixed() || w->state() == WIRE_DELETED || wire_is_degenerate(w)) continue;
      if (!w->from || !w->to) continue;
      total += to_user_units(std::abs(w->from->x - w->to->x) + std::abs(w->from->y - w->to->y));
    }
  return total;
}

}  // namespace

int plc_placed_components() {
  int placed = 0;
  for (const place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (!(plc_violation_flags(c) & plc_violation_bits::kOffBoard)) ++placed;
  return placed;
}

bool dbl_near(double x, int a) { return std::fabs(x - a) <= 1e-6; }

int pass_time_class(int pass_code) {
  if (pass_code <= 2 || (pass_code >= 7 && pass_code <= 9)) return 2;
  if (pass_code >= 4 && pass_code <= 6) return 1;
  switch (pass_code) {
    case 50: return 3;
    case 60: return 4;
    case 10: return 5;
    case 11: return 6;
    case 1000: return 7;
    case 1001: return 8;
    default: return 0;
  }
}

// A code of class 0 returns before anything is allocated. Records join at the tail, so
// last_pass_time is the latest pass, whose count the summary prints.
void record_pass_time(int count, time_t start, time_t end, int pass_code) {
  int time_class = pass_time_class(pass_code);
  if (time_class == 0) return;
  auto* r = new pass_time_typ;
  r->start = start;
  r->end = end;
  r->time_class = time_class;
  r->count = count;
  if (last_pass_time) last_pass_time->next = r;
  else first_pass_time = r;
  last_pass_time = r;
}

void free_pass_times() {
  while (first_pass_time) {
    pass_time_typ* next = first_pass_time->next;
    delete first_pass_time;
    first_pass_time = next;
  }
  // Without this the next record would be linked behind a deleted one.
  last_pass_time = nullptr;
}

void pass_time_summary(char* text, size_t size) {
  std::string out;
  auto times = [&](int time_class) {
    bool any = false;
    long seconds = 0;
    for (const pass_time_typ* r = first_pass_time; r; r = r->next)
      if (time_class == 0 || r->time_class == time_class) {
        any = true;
        seconds += static_cast<long>(r->end - r->start);
      }
    if (any) append_duration(out, seconds);
    else out += " 00:00:00";
  };
  // Class 0 matches every record, so the total also holds classes 5 to 8, which get no column of
  // their own.
  times(0);
  for (int c = 1; c <= 4; ++c) times(c);
  char figures[128];
  std::snprintf(figures, sizeof figures, "%4d/%d  %8.4f %10d",
                last_pass_time ? last_pass_time->count : plc_placed_components(), design_component_count(),
                wiring_manhattan_user_units(), count_crossings());
  out += figures;
  std::snprintf(text, size, "%s", out.c_str());
}
