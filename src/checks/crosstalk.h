// Crosstalk: coupling between routed shapes of different nets, parallel on
// one layer and tandem across layers, against segment rules (a coupled
// stretch no longer than a limit below a gap) and noise rules (a net's
// accumulated noise within its maximum); the whole-design check with its
// markers and the crosstalk report.
#pragma once

#include <cstdint>
#include <cstdio>

struct net_typ;
struct rule_typ;
struct shape_typ;
struct wire_typ;

// Coupling kinds.
constexpr int kTandemCoupling = 32;
constexpr int kParallelCoupling = 64;
// The measure mode of the noise rules; any other applies segment rules.
constexpr int kMeasureNoise = 16;

// -- settings ---------------------------------------------------------------------------------

// "crosstalk_report_max_shapes", "default_net_coupling", "crosstalk_model"
// or "sort_crosstalk_report" (any case); other names are ignored.
void set_crosstalk_option(const char* name, int value);
int get_default_net_coupling();
int get_crosstalk_report_max_shapes();
bool get_sort_crosstalk_report();
// The tri-state settings resolved: unset means on in IC mode only.
bool parallel_shielding_on();
bool pins_in_crosstalk();

// The limits of the current rules: the largest parallel and tandem gaps
// (-1 when none), the tandem depth and whether any net has a noise limit.
struct crosstalk_limits {
  int32_t parallel_gap = -1;
  int32_t tandem_gap = -1;
  int tandem_depth = 1;
  int noise_nets = 0;
  bool active() const { return parallel_gap >= 0 || tandem_gap >= 0; }
};
// Recomputes them from the design's rules.
void compute_crosstalk_limits();
const crosstalk_limits& current_crosstalk_limits();

// -- coupling --------------------------------------------------------------------------------

// Whether the victim's sample windows meet the aggressor's switch windows.
bool nets_can_couple(const net_typ* victim, const net_typ* aggressor);
bool wire_couples_with_net(const wire_typ* wire, const net_typ* net);

// -- measurement -----------------------------------------------------------------------------

// The context of the next measures: the report file, the net's noise limit
// during a report pass (0 otherwise), the mode (-1 or 0 accumulate, 1
// report), and the flags collect disturbed, stop at first, stop when
// exceeded.
void set_measure_context(FILE* file, double noise_limit, int mode, bool collect, bool stop_first,
                         bool stop_exceeded);
int shape_crosstalk(shape_typ* shape, int mode);
int wire_crosstalk(wire_typ* wire, int mode);
int net_crosstalk(net_typ* net, int mode);
// Recomputes the net's remaining noise budget.
void net_noise_budget(net_typ* net);
double remaining_noise_budget(const net_typ* net);
// Non-zero when the wire's net breaks a segment rule or its noise limit,
// or the wire drives a neighbouring net over its noise limit.
int check_wire_crosstalk(wire_typ* wire);
// The segment-rule violations of the wire, stopping at the first.
int count_wire_crosstalk(wire_typ* wire);

// The first crosstalk marker's shape, or none; the number of markers.
shape_typ* first_talk_marker();
int count_talk_markers();
// Takes every crosstalk marker out of the zone index and frees it.
void clear_talk_markers();

// Clears the coupling marks of every live wire's shapes (markers stay).
void clear_coupling_marks();
// The whole-design crosstalk check; with a file the violating nets and the
// contributions that matter are printed.  The number of violations.
int check_all_crosstalk(FILE* file, bool announce);
// The violations of the last whole-design check.
extern int crosstalk_violation_count;
// -- the coupled-run model -------------------------------------------------------------------

// Forgets the per-aggressor records of the last victim measured.
void clear_net_noise_records();
// The budget excesses signalled for one victim wire (its noisiest run from
// each aggressor net charged to its net's budget).
int wire_run_noise(wire_typ* wire);
// The records cleared, then the sum over the net's wires.
int net_run_noise(net_typ* net, bool skip_hidden);
// The noisiest runs of a net over its limit, printed (with a file) and
// marked until the net would be within it; the contributions reported.
int report_worst_runs(net_typ* net, FILE* file, double max_noise);

// -- the capacitance-ratio model --------------------------------------------------------------

// The electrical quantity of capacitances (the units' quantity code).
constexpr int kCapacitanceQuantity = 5;
// The nets (the selected ones when any is) whose coupling capacitance from
// nets that can disturb them exceeds their ratio limit; printed into the
// file when given.  The number of such nets.
int check_all_capacitance_ratio(FILE* file, bool announce);
// 1 when the net is over its limit (printed into the measure context's file).
int net_capacitance_ratio_check(net_typ* net);
// The "input_capacitance" properties of the net's PIN and SMD terminals.
int32_t net_input_capacitance(const net_typ* net);

// The "crosstalk" report (default "$/xtalk.rpt"); 0, or 1 on failure.
int report_xtalk(const char* destination, void* argument = nullptr);
// The crosstalk rules of the rule and of its per-layer parts under the
// title "prefix name" (a layer's part under "name Layer L Rules"), the
// title once before the first item; the number of item kinds printed.
int print_rule_set(FILE* file, const char* prefix, const char* name, const rule_typ* rule);
// Whether print_rule_set would print anything.
bool has_crosstalk_rules(const rule_typ* rule);
