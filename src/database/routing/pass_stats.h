// The route status record (running totals of the current command kind) and
// the pass statistics records: a copy of the status made at the end of each
// pass, kept in a list of the command, oldest first.
#pragma once

#include <cstdint>

// One entry of a pass's failure history: a classification word of the
// attempt's outcome and how many attempts it covers.
struct failure_history_entry {
  failure_history_entry* next = nullptr;
  uint32_t classification = 0;
  int32_t count = 0;
};
// Classification bits that do not count as failures.
constexpr uint32_t kFailureUsedUp = 0x80000;
constexpr uint32_t kFailureSuccess = 0x100000;

struct route_pass_record {
  route_pass_record* next = nullptr;
  // Owned by the record; freed with it.
  failure_history_entry* failure_history = nullptr;
  // 0 route, 1 clean, 2 filter, 30 area route, 42 pp route, or the command
  // kind that made it.
  int pass_kind = 0;
  int pass_number = 0;
  int stage = 0;
  int attempts = 0;
  int successes = 0;
  int failed = 0;
  int vias = 0;
  // Connections done (the fanout attempts after a fanout command).
  int current_wires = 0;
  int unroutes = 0;
  // The length completion in percent.
  double completion = 0.0;
  int crossovers = 0;
  int clearances = 0;
  // The check's figures as printed: pairs of objects, not of their pieces.
  int reported_crossovers = 0;
  int reported_clearances = 0;
  int crosstalk = 0;
  int length_violations = 0;
  int polygon_conflicts = 0;
  int reentrant = 0;
  int attack_level = 0;
  int uncross = 0;
  // The routed connection count (pin kinds 47 and 48).
  int routed_connections = 0;
  int total_vias = 0;
  double reduction = 0.0;
  double length_ratio = 0.0;
  int16_t conflict_reduction = 0;
  // The number of the smart route step current when the pass ran, 0 outside
  // smart route: a step judges only its own passes.
  int smart_step = 0;
  long start_time = 0;  // seconds
  long end_time = 0;
  // The cost details of the pass, shown by the routing history in the
  // engineering mode: phs atk bud shr asd msc plw utg fen cyc x sqz con via
  // psh thn pnt bnd rep drg, then the real ww, ext and dst.
  struct cost_details {
    int phs = 0, atk = 0, bud = 0, shr = 0, asd = 0, msc = 0, plw = 0, utg = 0, fen = 0, cyc = 0, x = 0, sqz = 0,
        con = 0, via = 0, psh = 0, thn = 0, pnt = 0, bnd = 0, rep = 0, drg = 0;
    double ww = 0.0, ext = 0.0, dst = 0.0;
  } details;

  int conflicts() const { return crossovers + clearances; }
};

// The running totals of the command kind in progress.
extern route_pass_record route_status;
// The pass records of the run, oldest first: the routing history of the
// status file and the status report.  The current one is the record of the
// last pass of the command in progress (none before its first pass); the
// command's own records run from command_first_pass_record to the last.
extern route_pass_record* first_pass_record;
extern route_pass_record* current_pass_record;
extern route_pass_record* last_pass_record;
extern route_pass_record* command_first_pass_record;
// The smart route step that the next records belong to (0 for none); smart
// route keeps it as its steps come and go.
extern int pass_record_smart_step;

// Clears the route status (its failure history is freed).
void clear_route_status();
// Copies the route status into a new record of the kind with the pass
// times, appends it and makes it current.
route_pass_record* make_pass_stats(int pass_kind, long start_time, long end_time);
// The record of the command in progress n places before its newest (0: the
// newest); none when the command has fewer.
route_pass_record* nth_last_pass_record(int n);
// Forgets every record of the run (a new design, the routing set-up reset).
void forget_pass_records();
// A command begins: its passes start a list of their own inside the run's
// history, which keeps the passes of the commands before it.
void start_command_pass_records();
// Copies a failure history (the status keeps its own, the record its copy).
failure_history_entry* copy_failure_history(const failure_history_entry* list);
void free_failure_history(failure_history_entry* list);
