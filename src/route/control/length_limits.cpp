/*
 * Turns the length, matching and ratio rules that bear on a connection, from-to or net into plain
 * length limits for the router. Rules come in several kinds, each with its own unit; a factor of
 * length per unit brings them together, and the tightest result is normally kept. The connection
 * methods refresh the constraint sets, total each set's wires and terminals, and leave flags and
 * per-kind figures in connection_lengths, which holds one connection at a time and is overwritten
 * by the next query. setup_length_rules prepares the constraints beforehand and also releases
 * length reports queued while the setup was suspended.
 */
#include "route/control/length_limits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "checks/irdrop_analysis.h"
#include "checks/length_report.h"
#include "database/guide.h"
#include "database/session/switches.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/routing/pass_stats.h"
#include "database/routing/router_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/wire_length.h"
#include "rules/constraint_methods.h"
#include "rules/constraints.h"
#include "rules/high_speed_props.h"
#include "rules/method_rules.h"
#include "route/control/routing_params.h"
#include "rules/routing_controls.h"
#include "runtime/controls.h"
#include "runtime/layout_mode.h"
#include "runtime/links.h"

// Shared result area of the connection queries below. Read what you need before asking about
// another connection, since get_wire_length_limits and get_wire_length_window both rewrite it.
length_limit_state connection_lengths;
int length_conflict_count = 0;

namespace {

// While set, setup_length_rules returns without doing anything, so queued reports stay queued.
bool setup_suspended = false;
// The tolerance the length matching allows, as the last setup read it.
double match_tolerance = 0.0;
// Guards against re-entry: a step of the setup that asks for the setup again, for instance through
// the length report hook, gets an immediate return instead of a recursion.
bool setup_running = false;
// The destinations of the reports waiting for the end of a pause.
std::optional<std::string> queued_routed_report;
std::optional<std::string> queued_placement_report;

void run_queued_length_reports() {
  // Each is taken off before it runs: a report that finds the program
  // paused again waits anew instead of running in a loop.
  std::optional<std::string> routed, placed;
  routed.swap(queued_routed_report);
  placed.swap(queued_placement_report);
  if (routed) report_length_rules(routed->c_str(), nullptr);
  if (placed) {
    int placement = 1;
    report_length_rules(placed->c_str(), &placement);
  }
}
// Describes the connection last given to get_wire_length_window, which clears it first and sets it
// when a wire of the run is paired in a set that is neither matched nor averaged.
bool mismatch_mark = false;
bool partner_missing_mark = false;

// Smallest or largest positive length factor of the kind over the design's layers, which count
// from 1. Layers with a factor of zero or less are passed over, and 0 comes back when none has a
// usable one. The mask keeps the index within 0 to 7.
double layer_factor_over_layers(int kind, bool largest) {
  double best = 0.0;
  bool any = false;
  for (int z = 1; z <= design_layer_count; ++z) {
    const double f = layer_route(z).length_factor[kind & 7];
    if (f <= 0.0) continue;
    if (!any || (largest ? f > best : f < best)) best = f;
    any = true;
  }
  return best;
}

// Record of a kind that can be measured on a wire, or null. Kinds run from 1 to kLengthKinds - 2;
// callers rely on the null to leave a set out altogether.
const method_record* measurable(int kind) {
  if (kind <= 0 || kind >= kLengthKinds - 1) return nullptr;
  const method_record* m = method_record_of(kind);
  return m && m->wire_value_or_estimate ? m : nullptr;
}

// The wires of the connection: the run from its head on.
bool in_run(const wire_typ* run, const wire_typ* w) {
  for (const wire_typ* r = run; r; r = r->run_link)
    if (r == w) return true;
  return false;
}

// The pair average applies when both the router control and the constraint itself ask for it.
bool averaged(const constraint_set_typ* s) {
  return route_controls.average_pair_length && s->constraint && s->constraint->averaging;
}

// Averaging outranks set membership: a paired item counts half whether or not it is in the set.
// Two halves of 1000 and 1200 thus add up to 1100, the mean of the pair.
double item_weight(const constraint_set_typ* s, bool in_set, bool paired) {
  if (paired && averaged(s)) return 0.5;
  return in_set ? 1.0 : 0.0;
}

// The set's total, without the connection's own items when rest is set;
// scale becomes 2 when the connection counts as half of a pair.
int32_t set_total(const constraint_set_typ* s, const wire_typ* connection, bool rest, bool with_excluded,
                  double* scale) {
  double sum = 0.0;
  if (scale) *scale = 1.0;
  for (const wire_set_rule_typ* w = s->wires; w; w = w->next) {
    const int st = w->wire->state();
    // Deleted and hidden wires are dropped before the membership test, so they can neither add
    // length nor change the scale.
    if (st == WIRE_DELETED || st == WIRE_HIDDEN) continue;
    const double wt = item_weight(s, w->inSet, w->paired);
    if (in_run(connection, w->wire)) {
      // Noted before the skip below, so that a caller asking for the rest still learns that its
      // connection counts by half. The comparison is exact because 0.5 has an exact binary form.
      if (scale && wt == 0.5) *scale = 2.0;
      if (rest) continue;
    }
    if (w->wire->fixed() && w->wire->isUnrouted()) continue;
    // An excluded wire is left out only once it is routed; while unrouted it still adds its value.
    if (!with_excluded && excluded_from_length(w->wire) && !w->wire->isUnrouted()) continue;
    sum += wt * w->actual * (w->length_factor ? w->K : 1.0);
  }
  for (const term_set_rule_typ* t = s->terms; t; t = t->next) sum += item_weight(s, t->inSet, t->paired) * t->actual;
  // Rounds to the nearest whole number together with the truncation below: 1100.5 becomes 1101 and
  // 1100.4 becomes 1100. A sum too large for the type is capped, not wrapped.
  sum += 0.5;
  if (sum >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(std::trunc(sum));
}

// Saturating conversion, needed because casting an out-of-range double to an integer is undefined.
// The low end stops at -INT32_MAX, so a computed limit cannot be mistaken for the INT32_MIN that
// means no minimum in the from-to and net queries.
int32_t trunc_to_int(double v) {
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483647.0) return -INT32_MAX;
  return static_cast<int32_t>(std::trunc(v));
}

// An unset value gives way to the other one, so a merge can start from kLengthUnset; the result is
// unset only when both are.
int32_t min_set(int32_t a, int32_t b) {
  if (!length_value_set(a)) return b;
  if (!length_value_set(b)) return a;
  return std::min(a, b);
}
int32_t max_set(int32_t a, int32_t b) {
  if (!length_value_set(a)) return b;
  if (!length_value_set(b)) return a;
  return std::max(a, b);
}

// Layer of the first wire in the run that has a shape, or 0 when none has. A run over several
// layers is therefore converted by that one layer.
int connection_layer(const wire_typ* c) {
  for (const wire_typ* r = c; r; r = r->run_link)
    if (r->shape) return r->shape->zlo;
  return 0;
}

// The factor from the kind's unit to length for this connection; 0 when
// there is none (the set is then skipped).
double kind_to_length(wire_typ* connection, int kind, int32_t measure, int32_t total) {
  length_limit_state& L = connection_lengths;
  // The connection's own ratio is the best conversion: a length of 2000 measured as 100 units
  // gives 20 per unit. current_length must already belong to this connection, so callers set it
  // before coming here.
  if (measure != 0) return static_cast<double>(L.current_length) / measure;
  if (total == 0) L.far_too_short = true;
  const method_record* m = method_record_of(kind);
  if (connection->isUnrouted()) {
    // An unrouted connection has no layer yet, so the layer with the smallest positive factor is
    // taken, which gives the most length per unit: factors 2 and 4 yield 1/2, not 1/4.
    double least = 0.0;
    bool any = false;
    for (int z = 1; z <= design_layer_count; ++z) {
      const double f = m && m->layer_factor ? m->layer_factor(z) : 0.0;
      if (f > 0.0 && (!any || f < least)) least = f, any = true;
    }
    return any && least > 0.0 ? 1.0 / least : 0.0;
  }
  const double f = m && m->layer_factor ? m->layer_factor(connection_layer(connection)) : 0.0;
  return f > 0.0 ? 1.0 / f : 0.0;
}

// An unrouted connection is estimated by the distance along x plus that along y: from (0,0) to
// (300,400) gives 700. The work is done in 64 bits, as a difference of two coordinates may not fit
// in 32, and the result is capped.
int32_t run_length(wire_typ* connection) {
  if (connection->isUnrouted()) {
    if (!connection->from || !connection->to) return 0;
    const int64_t d = std::llabs(static_cast<int64_t>(connection->from->x) - connection->to->x) +
                      std::llabs(static_cast<int64_t>(connection->from->y) - connection->to->y);
    return static_cast<int32_t>(std::min<int64_t>(d, INT32_MAX));
  }
  int64_t sum = 0;
  for (wire_typ* r = connection; r; r = r->run_link) sum += wire_length(r);
  return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

// The sets are gathered from the wires of the net and the paths of its
// from-tos; a connection put in place of a ripped-up string stands in
// neither until its new wiring is kept, and without this it would stand
// in no set: every attempt after the first would route it blind to its
// length rules.  It is entered in both for the refresh alone.
void refresh_connection_sets(wire_typ* connection) {
  for (wire_typ* r = connection; r; r = r->run_link) {
    net_typ* const n = r->net_;
    // A wire without a net counts as listed, and one without a guide as on its path, so the
    // insertions below never touch a null owner.
    bool listed = !n;
    for (const wire_typ* w = n ? n->first_wire : nullptr; w && !listed; w = w->next_in_net) listed = w == r;
    guide_typ* const g = r->guide;
    bool on_path = !g;
    for (const link_typ* l = g ? g->path : nullptr; l && !on_path; l = l->next) on_path = l->item == r;
    // Putting the wire at the head of the net's list overwrites its own link, which has to be
    // restored afterwards.
    wire_typ* const saved_next = r->next_in_net;
    if (!listed) {
      r->next_in_net = n->first_wire;
      n->first_wire = r;
    }
    link_typ* entry = nullptr;
    if (!on_path) {
      entry = new_link();
      entry->item = r;
      entry->next = g->path;
      g->path = entry;
    }
    // Has to run between the insertions and their removal. The undo below takes the wire and the
    // entry off the heads, so it relies on both still standing first in their lists.
    update_wire_constraints(r);
    if (entry) {
      g->path = entry->next;
      free_link(entry);
    }
    if (!listed) {
      n->first_wire = r->next_in_net;
      r->next_in_net = saved_next;
    }
  }
}

}  // namespace

// True when any wire of the run has a constraint mark or belongs to a set; the cheap test that
// lets the queries stop early.
bool carries_length_rules(const wire_typ* connection) {
  for (const wire_typ* r = connection; r; r = r->run_link)
    if (wire_constraint_mark_bits(r) != 0 || wire_set_links(r)) return true;
  return false;
}

namespace {

// The sets of the connection, each once (the wires of a run share them).
std::vector<constraint_set_typ*> connection_sets(const wire_typ* connection) {
  std::vector<constraint_set_typ*> sets;
  for (const wire_typ* r = connection; r; r = r->run_link)
    for (constraint_set_link_typ* l = wire_set_links(r); l; l = l->next)
      if (l->set && std::find(sets.begin(), sets.end(), l->set) == sets.end()) sets.push_back(l->set);
  return sets;
}

// A set takes part only if its constraint exists, is neither skipped nor ignored, has a measurable
// kind, and the set is not marked busy.
bool usable(const constraint_set_typ* s) {
  const constraint_typ* k = s->constraint;
  return k && !k->skip && !k->ignored && !s->busy && measurable(k->method);
}

// The set's limits in the unit of its kind. A relative constraint keeps its window per set, the
// others on the constraint. The rule tables' own mark for no value is turned into kLengthUnset,
// which the length_value_set tests here expect.
void own_window(const constraint_set_typ* s, int32_t* max, int32_t* min) {
  const constraint_typ* k = s->constraint;
  *max = k->max, *min = k->min;
  if (k->matching == kRelativeConstraint) *max = s->relative_max, *min = s->relative_min;
  if (hs_value_unset(*max)) *max = kLengthUnset;
  if (hs_value_unset(*min)) *min = kLengthUnset;
}

// The set's estimate: the kind's value of its whole object.
int32_t set_estimate(const constraint_set_typ* s) { return s->reference; }

bool net_set(const constraint_set_typ* s) { return s->objectKind == CK_NET; }

// True for exactly one wire that is not deleted. Counting stops at the second, so large sets cost
// little.
bool single_wire(const constraint_set_typ* s) {
  int n = 0;
  for (const wire_set_rule_typ* w = s->wires; w; w = w->next)
    if (w->wire->state() != WIRE_DELETED && ++n > 1) return false;
  return n == 1;
}

// Adds to the flags and clears none, so the callers reset them before going through the sets. The
// limits, total and measure must all be in the unit of the set's kind.
void note_flags(const constraint_set_typ* s, int32_t max, int32_t min, int32_t total, int32_t measure) {
  length_limit_state& L = connection_lengths;
  const constraint_typ* k = s->constraint;
  const bool matched = k->matching == kMatchConstraint;
  if (length_value_set(max)) {
    // A matched set is judged against its cap rather than its own maximum.
    const int32_t limit = matched ? k->cap : max;
    if (total > limit) {
      L.over_max = true;
      if (single_wire(s) && !route_attempt.pair_routing) L.over_max_single = true;
      if (matched) L.matched_over_ref = true;
    }
  }
  if (length_value_set(min)) {
    // Example: a minimum of 10000 with a total of 1000 and a measure of 500 is far too short,
    // since both products are 8000. With a measure of 700 the second product is 11200 and the flag
    // stays off. The products are formed in 64 bits to avoid overflow.
    if ((static_cast<int64_t>(min) > 8LL * total && static_cast<int64_t>(min) > 16LL * measure) ||
        (measure == 0 && total == 0))
      L.far_too_short = true;
    const int32_t estimate = set_estimate(s);
    // With an estimate of 1900 the threshold is 4750, so a minimum of 5000 sets the flag. An
    // estimate of zero or less says nothing and is left out.
    if (estimate > 0 && min > 2.5 * estimate) L.min_beyond_estimate = true;
  }
}

}  // namespace

// A stored factor of zero or more is used as it stands; a negative one means none is stored, and
// the layers are searched instead.
double layer_factor_min(int kind) {
  const double f = connection_lengths.factor_min[kind & 7];
  return f >= 0.0 ? f : layer_factor_over_layers(kind, false);
}
double layer_factor_max(int kind) {
  const double f = connection_lengths.factor_max[kind & 7];
  return f >= 0.0 ? f : layer_factor_over_layers(kind, true);
}

bool design_has_length_constraints() {
  return first_constraint() != nullptr && (method_limit_rules_defined() || method_match_rules_defined());
}

// Value of the connection in the kind's own unit, summed over its run, or 0 for an unmeasurable
// kind or no connection. The sum is held between 0 and INT32_MAX, and kind_to_length takes a 0 as
// having no measure.
int32_t connection_kind_measure(wire_typ* connection, int kind) {
  const method_record* m = measurable(kind);
  if (!m || !connection) return 0;
  if (connection->isUnrouted()) return m->wire_value_or_estimate(connection);
  int64_t sum = 0;
  for (wire_typ* r = connection; r; r = r->run_link) sum += m->wire_value_or_estimate(r);
  return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

// Runs before the first early return of get_wire_length_limits, so that a connection without rules
// does not show the limits of the one before. The over_max group of flags is not touched here.
void reset_length_rule_state() {
  length_limit_state& L = connection_lengths;
  for (int k = 0; k < kLengthKinds; ++k)
    L.conn_max_room[k] = L.net_max_room[k] = L.conn_min_short[k] = L.net_min_short[k] = kLengthUnset;
  L.conn_length_max = L.conn_length_min = kLengthUnset;
  L.has_max = L.has_min = L.maxima_raised = L.too_long_mode = L.has_marked_constraint = L.strict_length = false;
  for (int z = 1; z <= design_layer_count; ++z) {
    layer_route(z).length_segment_limit = kLengthUnset;
    layer_route(z).congestion[1] = 0;
  }
  L.windows.clear();
  L.rule_count = 0;
  for (connection_length_rule& r : L.rules) r = connection_length_rule{};
}

// Limits on the length of the connection itself: each set's limit less what its other members use,
// converted to length, the tightest of all sets winning. With a maximum of 1000 and 300 used
// elsewhere, 700 is left. Here recompute_with_wires decides whether routed wires excluded from
// length are counted, while recompute refreshes the sets. The return code tells which limits are
// set and whether they cross.
int get_wire_length_limits(wire_typ* connection, int32_t* max_length, int32_t* min_length, bool recompute_with_wires,
                           bool recompute) {
  reset_length_rule_state();
  *max_length = *min_length = kLengthUnset;
  if (!connection || !design_has_length_constraints()) return length_limit_code::kNone;
  if (recompute) refresh_connection_sets(connection);
  if (!carries_length_rules(connection)) return length_limit_code::kNone;
  length_limit_state& L = connection_lengths;
  L.over_max = L.over_max_single = L.far_too_short = L.min_beyond_estimate = L.matched_over_ref = false;
  L.current_length = run_length(connection);
  const int phase = route_attempt.phase;
  for (constraint_set_typ* s : connection_sets(connection)) {
    if (!usable(s)) continue;
    const constraint_typ* k = s->constraint;
    const int kind = k->method;
    int32_t max, min;
    own_window(s, &max, &min);
    double scale = 1.0;
    const int32_t rest = set_total(s, connection, true, recompute_with_wires, &scale);
    const int32_t measure = connection_kind_measure(connection, kind);
    int32_t room = kLengthUnset, shortfall = kLengthUnset;
    const bool to_net = net_set(s);
    if (length_value_set(max)) {
      L.has_max = true;
      room = max - rest;
      // Matched maxima are loosened outside phase 3. Phase 1 drops them. An incomplete set allows
      // at least 1.5 times the present measure. Otherwise a maximum below the cap gains a tenth,
      // up to the cap: maximum 1000, cap 1050 and 300 used elsewhere give min(1100, 1050) - 300 =
      // 750.
      if (k->matching == kMatchConstraint && phase != 3) {
        const int32_t ref = k->cap;
        if (phase == 1) room = kLengthUnset;
        else if (k->incomplete) room = std::max(trunc_to_int(measure * 1.5), ref - rest);
        else if (max < ref) room = std::min(trunc_to_int(max * 1.1), ref) - rest;
      }
      int32_t& into = to_net ? L.net_max_room[kind] : L.conn_max_room[kind];
      into = min_set(into, room);
    }
    if (length_value_set(min)) {
      L.has_min = true;
      shortfall = min - rest;
      // The minimum of an incomplete set stays out of the per-kind figures until phase 3, but it
      // still counts towards min_length below.
      if (!k->incomplete || phase == 3) {
        int32_t& into = to_net ? L.net_min_short[kind] : L.conn_min_short[kind];
        into = max_set(into, shortfall);
      }
    }
    // The total passed here leaves the connection out, so over_max means that the other members
    // alone already exceed the limit.
    note_flags(s, max, min, rest, measure);
    const double f = kind_to_length(connection, kind, measure, rest);
    // Without a conversion the set gives no length, though its per-kind room and shortfall above
    // have been recorded.
    if (f <= 0.0) continue;
    if (length_value_set(room)) {
      *max_length = min_set(*max_length, trunc_to_int(f * room * scale));
      // The scale doubles the room of an averaged half: 100 units left in the average let this one
      // wire take up 200. The conn values take the sets of other objects than nets, kept apart
      // from the net's.
      if (!to_net) L.conn_length_max = min_set(L.conn_length_max, trunc_to_int(f * room * scale));
    }
    if (length_value_set(shortfall)) {
      *min_length = max_set(*min_length, trunc_to_int(f * shortfall * scale));
      if (!to_net) L.conn_length_min = max_set(L.conn_length_min, trunc_to_int(f * shortfall * scale));
    }
  }
  const bool has_max = length_value_set(*max_length), has_min = length_value_set(*min_length);
  if (has_max && has_min)
    return *max_length >= *min_length ? length_limit_code::kBoth : length_limit_code::kBothCrossed;
  if (has_max) return length_limit_code::kMaxOnly;
  if (has_min) return length_limit_code::kMinOnly;
  return length_limit_code::kNone;
}

// Whole-net limits in length, not what is left for this connection. The first call matters for
// more than its code: it refreshes the sets and fills current_length, on which the conversion
// below depends. Both outputs stay unset when false is returned.
bool connection_net_length_limits(wire_typ* connection, int32_t* max_length, int32_t* min_length) {
  int32_t room = kLengthUnset, shortfall = kLengthUnset;
  const int code = get_wire_length_limits(connection, &room, &shortfall, false, true);
  *max_length = *min_length = kLengthUnset;
  if (code == length_limit_code::kNone) return false;
  for (constraint_set_typ* s : connection_sets(connection)) {
    // A matched set's window is relative to its members, not a length.
    if (!usable(s) || !net_set(s) || s->constraint->matching == kMatchConstraint) continue;
    int32_t max, min;
    own_window(s, &max, &min);
    const int kind = s->constraint->method;
    const double f = kind_to_length(connection, kind, connection_kind_measure(connection, kind),
                                    set_total(s, connection, false, false, nullptr));
    if (f <= 0.0) continue;
    if (length_value_set(max)) *max_length = min_set(*max_length, trunc_to_int(f * max));
    if (length_value_set(min)) *min_length = max_set(*min_length, trunc_to_int(f * min));
  }
  return length_value_set(*max_length) || length_value_set(*min_length);
}

// How much the connection may grow (max_slack) and shrink (min_slack) before a set's limit is
// reached; a negative value is the amount by which it is already broken. With a total of 1150 and
// a window of 1000 to 1200 at factor 1, the slacks are 50 and 150. Outputs remain unset where no
// limit applies.
void get_wire_length_window(wire_typ* connection, int32_t* max_slack, int32_t* min_slack, bool recompute) {
  *max_slack = *min_slack = kLengthUnset;
  mismatch_mark = partner_missing_mark = false;
  if (!connection || !design_has_length_constraints()) return;
  // Without a refresh, an unrouted connection gets no window at all.
  if (!recompute && connection->isUnrouted()) return;
  if (recompute) refresh_connection_sets(connection);
  if (!carries_length_rules(connection) && !route_attempt.pair_routing) return;
  length_limit_state& L = connection_lengths;
  L.far_too_short = L.over_max = L.over_max_single = L.min_beyond_estimate = L.has_marked_constraint = false;
  L.current_length = run_length(connection);
  bool max_from_fromto = false, min_from_fromto = false;
  for (constraint_set_typ* s : connection_sets(connection)) {
    if (!usable(s)) continue;
    const constraint_typ* k = s->constraint;
    if (k->adjusting) L.has_marked_constraint = true;
    if (k->matching != kMatchConstraint && !averaged(s)) {
      bool paired = false;
      for (const wire_set_rule_typ* w = s->wires; w; w = w->next)
        if (in_run(connection, w->wire) && w->paired) paired = true;
      if (paired) mismatch_mark = true;
    }
    int32_t max, min;
    own_window(s, &max, &min);
    const int32_t total = set_total(s, connection, false, false, nullptr);
    const int32_t measure = connection_kind_measure(connection, k->method);
    note_flags(s, max, min, total, measure);
    const double f = kind_to_length(connection, k->method, measure, total);
    if (f <= 0.0) continue;
    // Remembered with the tightest slack on each side, because the settling of crossed limits
    // below depends on which object the winning limit came from.
    const bool fromto = (s->objectKind == CK_FROMTO || s->objectKind == CK_VIRTUAL_FROMTO) &&
                        k->matching != kMatchConstraint;
    if (length_value_set(max)) {
      // The subtraction is done in double, so a wide limit and total cannot overflow an integer.
      const int32_t slack = trunc_to_int(f * (static_cast<double>(max) - total));
      if (!length_value_set(*max_slack) || slack < *max_slack) *max_slack = slack, max_from_fromto = fromto;
    }
    if (length_value_set(min)) {
      const int32_t slack = trunc_to_int(f * (static_cast<double>(total) - min));
      if (!length_value_set(*min_slack) || slack < *min_slack) *min_slack = slack, min_from_fromto = fromto;
    }
  }
  if (!length_value_set(*max_slack) || !length_value_set(*min_slack)) return;
  int32_t& mx = *max_slack;
  int32_t& mn = *min_slack;
  // A limit that cannot be met gives way to the other, so that the window
  // stays one a route can lie in: the from-to minimum outranks a maximum
  // of a wider object, every other maximum outranks the minimum.
  if (!(min_from_fromto && !max_from_fromto)) {
    // Here the minimum yields. Slacks of -100 and 30 become -100 and 100, so the wire may shrink
    // by the full excess; 300 would stay, as it already allows that. Slacks of 50 and -80 become
    // 50 and -50, asking for no more growth than the maximum permits.
    if (mx < 0) {
      if (mn < 0 || mn <= -mx) mn = -mx;
    } else if (mn < 0) {
      mn = std::max(mn, -mx);
    }
  } else {
    // The mirror case, in which the maximum yields. Slacks of -100 and 30 become -30 and 30, so
    // shrinking stops at the from-to minimum. Slacks of 10 and -40 become 40 and -40, giving room
    // for the growth the minimum needs.
    if (mx < 0) {
      if (mn < 0 || (mn <= -mx && mn != -mx)) mx = -mn;
    } else if (mn < 0) {
      mx = std::max(mx, -mn);
    }
  }
}

// Length limits from the rules of a from-to, installed as the hook for code that needs them
// outside routing. A side without a limit is returned as INT32_MAX or INT32_MIN, not as
// kLengthUnset, and the return value equals from_rule.
bool fromto_length_rule_limits(const guide_typ* fromto, int32_t* max_length, int32_t* min_length, bool* from_rule) {
  *max_length = INT32_MAX;
  *min_length = INT32_MIN;
  *from_rule = false;
  if (!fromto) return false;
  int32_t most = kLengthUnset, least = kLengthUnset;
  // The rules themselves, not the compiled sets: virtual pins are placed
  // when the design is read, before the first length set-up.
  for (int kind = 1; kind < kLengthKinds - 1; ++kind) {
    const method_record* m = method_record_of(kind);
    if (!m || !m->fromto_value) continue;
    method_limits l;
    hs_rule_of_fromto(fromto, kind, SLOT_LIMIT, &l);
    if (!l.any()) continue;
    // A ratio counts only where no absolute value is given. With a reference of 4000, a maximum
    // ratio of 1.2 gives 4800.
    const bool max_by_ratio = hs_value_unset(l.max) && ratio_given(l.max_ratio);
    const bool min_by_ratio = hs_value_unset(l.min) && ratio_given(l.min_ratio);
    if (max_by_ratio || min_by_ratio) {
      const double reference = m->fromto_value(const_cast<guide_typ*>(fromto));
      if (max_by_ratio) l.max = trunc_to_int(reference * l.max_ratio);
      if (min_by_ratio) l.min = trunc_to_int(reference * l.min_ratio);
    }
    const int32_t max = hs_value_unset(l.max) ? kLengthUnset : l.max;
    const int32_t min = hs_value_unset(l.min) ? kLengthUnset : l.min;
    // Another kind turns into length by the layer that gives the most
    // length for it: the loosest reading of a limit nothing is routed for.
    double f = 1.0;
    if (kind != METHOD_LENGTH) {
      double least_factor = 0.0;
      for (int z = 1; z <= design_layer_count; ++z) {
        const double lf = m->layer_factor ? m->layer_factor(z) : 0.0;
        if (lf > 0.0 && (least_factor <= 0.0 || lf < least_factor)) least_factor = lf;
      }
      // No layer has a usable factor for this kind, so its limits cannot be put as length and are
      // left out.
      if (least_factor <= 0.0) continue;
      f = 1.0 / least_factor;
    }
    if (length_value_set(max)) most = min_set(most, trunc_to_int(f * max));
    if (length_value_set(min)) least = min_set(least, trunc_to_int(f * min));
  }
  if (length_value_set(most)) *max_length = most;
  if (length_value_set(least)) *min_length = least;
  *from_rule = length_value_set(most) || length_value_set(least);
  return *from_rule;
}

namespace {

// The limits one level's net rule of the kind gives the net, merged into
// the tightest so far.  A ratio is taken of the reference value, asked for
// only then: a power net has none (its connections are its planes') and
// its ratios give nothing.
void merge_net_level(net_typ* net, const method_record* m, int kind, const rule_typ* rule,
                     const std::function<int32_t()>& reference, int32_t* most, int32_t* least) {
  method_limits l;
  if (!rule || !hs_rule_find(rule, kind, SLOT_NET, &l) || !l.any()) return;
  const bool max_by_ratio = hs_value_unset(l.max) && ratio_given(l.max_ratio);
  const bool min_by_ratio = hs_value_unset(l.min) && ratio_given(l.min_ratio);
  if ((max_by_ratio || min_by_ratio) && !net->isPower()) {
    const int32_t r = reference();
    if (max_by_ratio) l.max = trunc_to_int(r * l.max_ratio);
    if (min_by_ratio) l.min = trunc_to_int(r * l.min_ratio);
  }
  // Reached with both sides unset when the rule had only ratios and the net is a power net.
  if (hs_value_unset(l.max) && hs_value_unset(l.min)) return;
  int32_t mx = kLengthUnset, mn = kLengthUnset;
  // The kind's own method turns the limits into length for this net and may decline, in which case
  // the merged values stay as they were.
  if (!m->net_limits(net, l.max, l.min, &mx, &mn)) return;
  if (!hs_value_unset(mx)) *most = min_set(*most, mx);
  if (!hs_value_unset(mn)) *least = max_set(*least, mn);
}

}  // namespace

// Tightest length window over the net's own rule and the rules of its classes: maxima of 5000 and
// 4000 give 4000, minima of 1000 and 1500 give 1500. Sides without a limit come back as INT32_MAX
// and INT32_MIN, with false when neither is set.
bool get_net_length_limits(net_typ* net, int32_t* max_length, int32_t* min_length) {
  *max_length = INT32_MAX;
  *min_length = INT32_MIN;
  if (!net) return false;
  int32_t most = kLengthUnset, least = kLengthUnset;
  for (int kind = 1; kind < kLengthKinds - 1; ++kind) {
    const method_record* m = method_record_of(kind);
    if (!m || !m->net_limits) continue;
    // The other kinds turn a net's limits into length through its from-tos;
    // a power net's guides are not kept up as its planes take its pins.
    if (net->isPower() && kind != METHOD_LENGTH) continue;
    auto own_reference = [&] { return m->net_value ? m->net_value(net) : 0; };
    merge_net_level(net, m, kind, net->own_rule, own_reference, &most, &least);
    for (const link_typ* c = net->classes; c; c = c->next) {
      const auto* cls = static_cast<const net_class_typ*>(c->item);
      if (!cls || !cls->rule) continue;
      // A class's ratio is taken of its longest net, as the class's rule is.
      auto class_reference = [&] {
        int32_t r = own_reference();
        if (m->net_value)
          for (const link_typ* q = cls->nets; q; q = q->next)
            if (auto* other = static_cast<net_typ*>(q->item); other && !other->isPower())
              r = std::max(r, m->net_value(other));
        return r;
      };
      merge_net_level(net, m, kind, cls->rule, class_reference, &most, &least);
    }
  }
  if (length_value_set(most)) *max_length = most;
  if (length_value_set(least)) *min_length = least;
  return length_value_set(most) || length_value_set(least);
}

// The setting is a percentage, capped at 100: 25 gives 0.25. A negative value selects the default,
// 0.05 in IC mode and 0 otherwise.
double match_tolerance_from_setting(int value, bool ic_mode) {
  if (value > 99) value = 100;
  if (value < 0) return ic_mode ? 0.05 : 0.0;
  return value * 0.01;
}

namespace {

// The pass the last automatic length report belongs to, and the reports
// written in it so far.
int auto_report_pass = -1;
int auto_reports_in_pass = 0;

}  // namespace

// Numbers the reports within a pass, starting again at 0 when the pass changes. For design
// work/board.dsn in pass 3 the names are $/board_length_003_0.rpt, then $/board_length_003_1.rpt.
// Each call uses up a number, so ask once per report.
std::string automatic_length_report_name(const std::string& design, int pass) {
  if (pass != auto_report_pass) {
    auto_report_pass = pass;
    auto_reports_in_pass = 0;
  }
  const std::string stem = std::filesystem::path(design).stem().string();
  char name[64];
  std::snprintf(name, sizeof name, "_length_%03d_%d.rpt", pass, auto_reports_in_pass++);
  return "$/" + (stem.empty() ? std::string("design") : stem) + name;
}

void write_automatic_length_report() {
  if (get_ctrl_value("auto_report_length") < 1) return;
  report_length_rules(automatic_length_report_name(design_path(), route_params.current_pass).c_str(), nullptr);
}

// The attempt count goes to four counters that must agree, two in route_status and two of the
// router's own.
void set_route_wire_status(int attempts, int successes, int failures, int vias) {
  router_reroute_count = attempts;
  route_status.attempts = attempts;
  route_status.current_wires = attempts;
  router_current_wire = attempts;
  route_status.successes = successes;
  route_status.failed = failures;
  route_status.vias = vias;
}

namespace {
// Null until a hook is set, and then run at the start of each setup.
length_exclusion_hook exclusion_retest = nullptr;
}  // namespace

void set_length_exclusion_hook(length_exclusion_hook hook) { exclusion_retest = hook; }

// Prepares the constraints for the queries above. It does nothing while suspended or already
// running. The running flag is cleared only at the end, so a new early return in between would
// have to clear it too, or later setups would be blocked.
void setup_length_rules() {
  if (setup_running || setup_suspended) return;
  setup_running = true;
  if (exclusion_retest) exclusion_retest();
  special_rule_priorities = get_ctrl_value("special_rule_priorities") != -1;
  irdrop_size_all_nets();
  length_control(false);
  route_attempt.design_length_rules = design_has_length_constraints();
  route_attempt.other_length_rules = route_attempt.design_length_rules;
  if (route_attempt.design_length_rules) {
    int adjustment = get_ctrl_value("match_tolerance_adjustment");
    // Brings the setting into the range -1 to 100, where -1 stands for every negative value and
    // selects the default tolerance.
    adjustment = adjustment > 99 ? 100 : adjustment < 0 ? -1 : adjustment;
    route_controls.match_tolerance_adjustment = adjustment;
    match_tolerance = match_tolerance_from_setting(adjustment, is_ic_mode());
    const int phase = route_attempt.phase;
    if ((phase == 1 || phase == 2) && route_attempt.attack_level < 80) mark_incomplete_constraints();
    optimizeConstraints(0.0);
    optimizeConstraints(0.1);
  }
  // A design without length rules still owes the reports it announced as
  // queued (they say that no rules are defined).
  run_queued_length_reports();
  if (route_attempt.design_length_rules) write_automatic_length_report();
  setup_running = false;
}

double length_match_tolerance() { return match_tolerance; }

// The destination is copied, so the caller's buffer may go away. A null one is stored as an empty
// text and still counts as queued. One request is held for each report type, and a later one
// replaces it.
void queue_length_report(const char* destination) { queued_routed_report = destination ? destination : ""; }
void queue_place_length_report(const char* destination) { queued_placement_report = destination ? destination : ""; }
bool length_report_queued(bool placement) {
  return placement ? queued_placement_report.has_value() : queued_routed_report.has_value();
}

// A plain flag, not a counter: one resume ends any number of suspends. Resuming does not run the
// setup, so queued reports wait for the next call of setup_length_rules.
void suspend_length_setup() { setup_suspended = true; }
void resume_length_setup() { setup_suspended = false; }
bool length_setup_suspended() { return setup_suspended; }

bool pair_mismatch_mark() { return mismatch_mark; }
bool pair_partner_missing_mark() { return partner_missing_mark; }
