// Services of the per-pass loop, the attack levels and the connection
// ordering that the pass drivers call, declared here until those are merged.
#pragma once

struct route_pass_record;
struct wire_typ;

// Stand-in until the per-pass loop is merged: one pass over the routing
// work list; the pass statistics record.
route_pass_record* route_pass_loop(int share, int aside, int mode, bool push_after, bool criticize_as_check,
                                   int passes_left);
// Stand-in until the per-pass loop is merged: the routing work list.
extern wire_typ* route_work_list;
// Stand-in until the checker's connection ordering is merged: fills the
// routing work list; the number of connections listed.
int sort_and_delay_wires(bool by_conflicts);
// Stand-in until the attack levels are merged.
int attack_level_setup();
void read_attempt_settings();
// Stand-in until the whole-design conflict check is merged: recounts the
// conflicts (report 1 writes them, 0 plain, -1 silent).
void check_all_conflicts(int report);
// The totals of the last whole check.
extern int conflict_cross_total;
extern int conflict_clear_total;
// Stand-in until the attempt options are merged: clears the share, aside
// and push levels and the attempt mode of the attempt options.
void clear_attempt_options();
// Stand-in until the routing status of the checks is merged: rewrites the
// status file.
void write_status_file();
// Stand-in until the attempt options are merged: the push request of the
// conflict-reduction pass (1 when muscle holds).
void set_push_request(int request);
