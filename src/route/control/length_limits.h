// The length limits of the connection being attempted: per length kind
// (the constraint methods: length, delay, capacitance ...), how much of the
// kind the connection may still take before a maximum is passed and how
// much it must take to reach a minimum, how far its present value lies
// from both, and the windows that the maze search watches while it grows a
// path.  All of it is worked out from the constraint model of the rules
// before each attempt and holds for that one attempt.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kLengthKinds = 8;
// A shortfall, room or slack that no rule sets.
constexpr int32_t kLengthUnset = INT_MIN;

struct guide_typ;
struct net_typ;
struct shape_typ;
struct wire_typ;

// Whether a shortfall, room or slack is set (neither unset marker).
inline bool length_value_set(int32_t v) { return v != kLengthUnset && v != INT_MAX; }

// A length rule of the connection as the maze search reads it, one per
// kind (index = kind): the two shapes between which the measure runs, the
// most a path may measure and the least it must (kLengthUnset: none), and
// the flag that swaps the end each side measures to.
struct connection_length_rule {
  shape_typ* end[2] = {nullptr, nullptr};
  int32_t maximum = kLengthUnset;
  int32_t target = kLengthUnset;
  bool swap_ends = false;
};

// One limit watched during a search: a window of a kind, bounded by the
// terminals of its owner (a from-to, or none for a whole-net window).
struct length_window {
  int kind = 0;
  bool reversed = false;
  guide_typ* owner = nullptr;
  int32_t max_measure = kLengthUnset;
  int32_t min_measure = kLengthUnset;
};

// Length patterns a connection may be lengthened with.
namespace length_patterns {
constexpr int kMeander = 1, kTrombone = 2, kAccordion = 4, kSawtooth = 8;
constexpr int kDefault = kTrombone | kAccordion;
}  // namespace length_patterns

struct length_limit_state {
  // The largest value of the kind that the connection may take, over the
  // sets that are not net sets, and the same over net sets.
  int32_t conn_max_room[kLengthKinds] = {kLengthUnset, kLengthUnset, kLengthUnset, kLengthUnset,
                                         kLengthUnset, kLengthUnset, kLengthUnset, kLengthUnset};
  int32_t net_max_room[kLengthKinds] = {kLengthUnset, kLengthUnset, kLengthUnset, kLengthUnset,
                                        kLengthUnset, kLengthUnset, kLengthUnset, kLengthUnset};
  // The smallest value of the kind that the connection must take.
  int32_t conn_min_short[kLengthKinds] = {kLengthUnset, kLengthUnset, kLengthUnset, kLengthUnset,
                                          kLengthUnset, kLengthUnset, kLengthUnset, kLengthUnset};
  int32_t net_min_short[kLengthKinds] = {kLengthUnset, kLengthUnset, kLengthUnset, kLengthUnset,
                                         kLengthUnset, kLengthUnset, kLengthUnset, kLengthUnset};
  // The longest and shortest length get_wire_length_limits found over the
  // sets that are not net sets alone.
  int32_t conn_length_max = kLengthUnset;
  int32_t conn_length_min = kLengthUnset;
  int32_t conn_measure_total[kLengthKinds] = {};
  int32_t net_measure_total[kLengthKinds] = {};
  // Smallest and largest layer factor of each kind (-1 until computed).
  double factor_min[kLengthKinds] = {-1, -1, -1, -1, -1, -1, -1, -1};
  double factor_max[kLengthKinds] = {-1, -1, -1, -1, -1, -1, -1, -1};
  // The connection's routed length, or its Manhattan distance unrouted.
  int32_t current_length = 0;
  bool has_max = false;
  bool has_min = false;
  bool over_max = false;
  bool over_max_single = false;
  bool far_too_short = false;
  bool min_beyond_estimate = false;
  bool matched_over_ref = false;
  bool has_marked_constraint = false;
  bool maxima_raised = false;
  // Set by other routers before a connection; taken by the cost set-up.
  bool strict_length = false;
  // The reactions chosen for the search: fence the connection in, route it
  // for extra length, or leave out the lengthening costs (too long).
  bool length_fence = false;
  bool route_longer = false;
  bool too_long_mode = false;
  // The targets and allowed patterns of lengthening.
  int32_t target_min = kLengthUnset;
  int32_t target_max = kLengthUnset;
  int patterns = length_patterns::kDefault;
  std::vector<length_window> windows;
  // The windows as the maze search takes them, one per kind.
  int rule_count = 0;
  connection_length_rule rules[kLengthKinds];
};
// The search's name for the record.
using connection_length_state = length_limit_state;
extern length_limit_state connection_lengths;

// The smallest and the largest factor of a length kind over the routing
// layers (0 when no layer gives one).
double layer_factor_min(int kind);
double layer_factor_max(int kind);
// Length conflicts counted by the last check.
extern int length_conflict_count;

// Return codes of get_wire_length_limits.
namespace length_limit_code {
constexpr int kNone = 0, kBoth = 1, kBothCrossed = 2, kMaxOnly = 3, kMinOnly = 4;
}

// Clears the rooms, shortfalls and flags of the record, the layers' length
// weights and segment limits, and the windows.
void reset_length_rule_state();
// The longest and shortest length that the connection may have given the
// rest of its sets (internal units); a length_limit_code.  Fills the record.
int get_wire_length_limits(wire_typ* connection, int32_t* max_length, int32_t* min_length, bool recompute_with_wires,
                           bool recompute);
// The limits the connection's net sets put on the whole net, in length
// (kLengthUnset: none): the smallest maximum and the largest minimum over
// them.  False when no net set of the connection has either.  Fills the
// record as get_wire_length_limits does.
bool connection_net_length_limits(wire_typ* connection, int32_t* max_length, int32_t* min_length);
// The connection's window as two slacks: how much longer it may become
// (negative: too long by that much) and how far it lies above its minimum
// (negative: too short by that much); kLengthUnset when no such limit.
void get_wire_length_window(wire_typ* connection, int32_t* max_slack, int32_t* min_slack, bool recompute);
// The value of the kind that the connection (its whole run) measures: its
// routed value, or its estimate while unrouted.
int32_t connection_kind_measure(wire_typ* connection, int kind);

// The length window a from-to's own rules give it, in length (INT32_MAX
// and INT32_MIN when unset): the smaller maximum and the smaller minimum
// over its length-like rules; true, with from_rule, when either is set.
bool fromto_length_rule_limits(const guide_typ* fromto, int32_t* max_length, int32_t* min_length, bool* from_rule);

// The longest and shortest length a net's own length rules and those of its
// classes allow it (INT32_MAX and INT32_MIN when unset): the smallest
// maximum and the largest minimum over the length-like kinds, each turned
// into length as the kind turns a net's limits; true when either is set.
bool get_net_length_limits(net_typ* net, int32_t* max_length, int32_t* min_length);

// Reads the length settings ("special_rule_priorities" on whenever set,
// the match tolerance for a design with length rules) and rebuilds the
// constraint model; does nothing while suspended.  With "auto_report_length" 1 or more a design
// with length rules gets its length report written at each setup.
void setup_length_rules();
// The placement model's re-test of the connections left out of the length
// rules, which each setup runs first; none registered: the marks stay.
using length_exclusion_hook = void (*)();
void set_length_exclusion_hook(length_exclusion_hook hook);
// The file of the next automatic length report: "$/<design>_length_<pass>_<n>.rpt",
// the design's file name without folder and extension, the pass three
// digits wide, n counting the reports of one pass from 0.
std::string automatic_length_report_name(const std::string& design, int pass);
// Writes it when "auto_report_length" asks for it.
void write_automatic_length_report();
// Stores the counters of a pass that is no routing pass in the route status
// record: the reroute count, the attempt and current-wire counters take the
// attempts, then the successes, the failures and the vias.
void set_route_wire_status(int attempts, int successes, int failures, int vias);
void suspend_length_setup();
void resume_length_setup();
bool length_setup_suspended();
// The length report asked for while the program paused, by its destination
// (empty: the report's own file); one of each form is kept, a later request
// of a form taking the place of the earlier one.  The next setup writes
// each once and forgets it, whether or not the design has length rules.
void queue_length_report(const char* destination);
void queue_place_length_report(const char* destination);
// Whether a report of the form waits (the placement form: true).
bool length_report_queued(bool placement);
// Whether the design's rules give any length constraint.
bool design_has_length_constraints();
// Whether a wire of the connection's run stands in a length constraint.
bool carries_length_rules(const wire_typ* connection);
// "match_tolerance_adjustment" (-1 unset) as the match tolerance.
double match_tolerance_from_setting(int value, bool ic_mode);
// The match tolerance the last setup of a design with length rules read
// (a fraction: 0.1 allows ten percent).
double length_match_tolerance();

// The two pair marks left by the last get_wire_length_window.
bool pair_mismatch_mark();
bool pair_partner_missing_mark();
