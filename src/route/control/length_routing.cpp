/*
 * Steers one connection attempt by its length limits. An attempt measures the slacks to maximum
 * and minimum, turns them into search costs, layer weights and segment limits, and afterwards
 * mends and judges the new wiring. The steps share the connection_lengths record, route_costs and
 * two file-level slacks that begin_length_attempt stores for the later verdict. Limits must be in
 * the record before layer factors and costs are derived from them, and qualify_min_max must run
 * before end_length_attempt, which wipes the stored slacks. Without design length rules the
 * attempt functions change little or nothing and qualify_min_max accepts any route.
 */
#include "route/control/length_routing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "database/guide.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/routing/net_merge.h"
#include "database/routing/router_state.h"
#include "database/term.h"
#include "database/route_control.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "geometry/shape.h"
#include "route/control/attack_levels.h"
#include "route/control/length_limits.h"
#include "route/control/length_stretching.h"
#include "route/control/pass_loop.h"
#include "route/control/route_costs.h"
#include "route/control/wire_attempt.h"
#include "rules/constraint_methods.h"
#include "rules/constraints.h"
#include "rules/elongation.h"
#include "rules/high_speed_props.h"
#include "runtime/controls.h"
#include "runtime/output.h"
#include "runtime/ptrset.h"
#include "runtime/run_flags.h"
#include "runtime/units.h"

namespace {

// The values route_attempt.phase is compared with. In any other phase length_route_setup refreshes
// the factors and totals but sets no length costs.
constexpr int kLengthPhaseInitial = 1, kLengthPhaseConverge = 2, kLengthPhaseClean = 3;

// The slacks of the wiring as it stood when the attempt began. connection_over_maximum and
// qualify_min_max read them as the old state, so they must not be overwritten with measurements of
// the new route.
int32_t window_max_slack = kLengthUnset;
int32_t window_min_slack = kLengthUnset;
// Shared by both trace messages of qualify_min_max and never reset, so together they print at most
// 25 lines in a run.
int reject_trace_count = 0;

const char* length_net_name_of(const wire_typ* c) {
  const net_typ* n = c ? c->net_ : nullptr;
  return n && n->name ? n->name : "";
}

double draw() { return router_randomizer().next(); }

// Cuts toward zero and saturates. The low end stops at -INT32_MAX because INT_MIN is kLengthUnset;
// a value that saturates at the top becomes INT32_MAX, which length_value_set reads as no limit.
int32_t trunc_int(double v) {
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483647.0) return -INT32_MAX;
  return static_cast<int32_t>(std::trunc(v));
}

// Manhattan distance between the two end terminals, 0 when either is missing. The coordinates are
// widened before subtracting, since a difference of two 32-bit values can overflow.
int64_t straight_distance(const wire_typ* c) {
  if (!c || !c->from || !c->to) return 0;
  return std::llabs(static_cast<int64_t>(c->from->x) - c->to->x) + std::llabs(static_cast<int64_t>(c->from->y) - c->to->y);
}

// Gives 0 when no inch is defined, so callers must guard before they divide by the result.
double in_inches(int64_t length) { return pseudo_inch > 0 ? static_cast<double>(length) / pseudo_inch : 0.0; }

int32_t tenth_inch() { return std::max<int32_t>(1, pseudo_inch / 10); }

// Weights only ever go up here, so several kinds and both sweeps of set_length_costs can act on
// one layer in any order and the strongest wins.
void raise_weight(int layer, int32_t to) {
  int32_t& w = layer_route(layer).congestion[1];
  w = std::max(w, to);
}

// Keeps the tightest limit asked for so far, but never below a tenth of an inch: a tiny or
// negative request would otherwise leave the layer no usable segment length.
void lower_segment_limit(int layer, int32_t to) {
  int32_t& l = layer_route(layer).length_segment_limit;
  l = length_value_set(l) ? std::min(l, to) : to;
  l = std::max(l, tenth_inch());
}

// How many sets that carry a minimum the connection stands in.
int sets_with_minimum(const wire_typ* connection) {
  int n = 0;
  // Counts links, not distinct sets: a set that two wires of the run both stand in counts twice.
  for (const wire_typ* r = connection; r; r = r->run_link)
    for (const constraint_set_link_typ* l = wire_set_links(r); l; l = l->next)
      if (l->set && l->set->constraint && !hs_value_unset(l->set->constraint->min)) ++n;
  return n;
}

// The connection is routed for extra length: detours become cheap, and
// conflicts forbidden so that the detour does not go through other wiring.
void route_longer(wire_typ* connection) {
  route_cost_table& c = route_costs;
  if (trace_output_on) out_printf("## routing %s longer\n", length_net_name_of(connection));
  // This flag also lifts the cap of 20 that set_length_costs puts on the shortage cost, so it must
  // be set before that function runs.
  connection_lengths.route_longer = true;
  c.bend = 1;
  c.extra_away = 0.0;
  c.per_unit_length = 0.0;
  c.move_away = 0;
  c.excess = 0;
  c.crossing = kForbidCost;
  c.via_to_wire_clearance = kForbidCost;
  route_attempt.aside_level = route_attempt.plow_level = 0;
  route_attempt.push_request = 0;
  // A forbidden via stays forbidden; only a permitted one becomes cheap.
  if (c.via < kForbidCost) c.via = 1;
  connection_lengths.current_length = static_cast<int32_t>(std::min<int64_t>(straight_distance(connection), INT32_MAX));
}

// The milder form of route_longer: crossings keep their cost, vias get half price instead of 1,
// and the route_longer flag stays off, so the shortage cost remains capped.
void relax_for_longer_route(wire_typ* connection) {
  route_cost_table& c = route_costs;
  if (trace_output_on) out_printf("## relaxing costs to get longer route on %s\n", length_net_name_of(connection));
  c.per_unit_length = 0.0;
  c.move_away = 0;
  c.bend = 1;
  if (c.via < kForbidCost) c.via /= 2;
  route_attempt.aside_level = route_attempt.plow_level = 0;
  route_attempt.push_request = 0;
}

void add_length_fence(wire_typ* connection) {
  connection_lengths.length_fence = true;
  if (trace_output_on) out_printf("## adding length fence for %s\n", length_net_name_of(connection));
}

// The window's owner terminals against the connection's ends: 0 the same
// order, 1 reversed, -1 neither.
int owner_order(const guide_typ* owner, const wire_typ* connection) {
  // A window without an owner covers the whole net and has no direction, so it counts as being in
  // order.
  if (!owner) return 0;
  if (owner->from == connection->from && owner->to == connection->to) return 0;
  if (owner->from == connection->to && owner->to == connection->from) return 1;
  return -1;
}

}  // namespace

// Answers for the wiring found at the start of the attempt, not for a new route. An unset slack,
// as before and after an attempt, gives false.
bool connection_over_maximum() { return length_value_set(window_max_slack) && window_max_slack < 0; }

namespace {

// Whether the connection's routed wiring stands in a crossing or a
// clearance conflict.
bool routed_wiring_in_conflict(const wire_typ* connection) {
  // Stops at the first unrouted wire; wiring further along the run is not looked at.
  for (const wire_typ* r = connection; r && !r->isUnrouted(); r = r->run_link)
    if (shape_conflict_total(r->shape) > 0) return true;
  return false;
}

// Between the first routing and the clean-up, a net over a maximum is
// trimmed before one of its connections is attempted, and the window taken
// again: else that connection alone would be asked to give back what the
// whole net is over.  A connection whose wiring is in conflict is trimmed
// only now and then: its rip-up is the usual cure.
bool trim_net_before_attempt(wire_typ* connection, bool deadlock, int pass_mode, int32_t max_slack) {
  if (deadlock || pass_mode != 0 || connection->gpaths) return false;
  if (route_attempt.phase == kLengthPhaseInitial || route_attempt.phase == kLengthPhaseClean) return false;
  net_typ* net = connection->net();
  if (!net) return false;
  const length_limit_state& L = connection_lengths;
  bool trim = false;
  if (length_value_set(max_slack) && routed_wiring_in_conflict(connection))
    trim = draw() < 0.1;
  else
    trim = (length_value_set(max_slack) && max_slack < 0 && L.over_max) ||
           ((!length_value_set(max_slack) || max_slack < 0) && L.over_max_single);
  // True only when the trim reports a change, because only then does the caller have to measure
  // the window again.
  return trim && fit_net_to_length_window(net, 0, true) > 0;
}

}  // namespace

// Measures the slacks, lets an over-long net be trimmed first, then settles which lengthening
// patterns the attempt may use and, where the meander is among them, the target lengths it aims
// for.
void prepare_length_window(wire_typ* connection, bool deadlock, int pass_mode, int32_t* max_slack,
                           int32_t* min_slack) {
  length_limit_state& L = connection_lengths;
  get_wire_length_window(connection, max_slack, min_slack, true);
  if (trim_net_before_attempt(connection, deadlock, pass_mode, *max_slack))
    get_wire_length_window(connection, max_slack, min_slack, true);
  int32_t patterns = length_patterns::kDefault, unused = 0;
  // A missing, unset or negative property falls back to the default patterns, so the bit tests
  // below never see a negative mask.
  if (hs_prop_of_wire(connection, HS_PATTERNS_ALLOWED, &patterns, &unused) == 0 || hs_value_unset(patterns) ||
      patterns < 0)
    patterns = length_patterns::kDefault;
  L.target_min = L.target_max = kLengthUnset;
  if (patterns & length_patterns::kMeander) {
    // A meander only serves to reach a minimum; with none set the pattern is dropped and both
    // targets stay unset.
    if (!length_value_set(*min_slack)) {
      patterns &= ~length_patterns::kMeander;
    } else {
      const int64_t straight = straight_distance(connection);
      L.current_length = static_cast<int32_t>(std::min<int64_t>(straight, INT32_MAX));
      int64_t routed = 0;
      for (wire_typ* r = connection; r && !r->isUnrouted(); r = r->run_link) routed += wire_weighted_length(r);
      const int64_t base = connection->isUnrouted() ? straight : routed;
      // Slack is measured from the present length, so subtracting it gives back the limit: a base
      // of 900 with a minimum slack of -100 yields a target of 1000, and a maximum slack of 300
      // yields 1200. The clamp keeps the results off both unset markers.
      L.target_min = static_cast<int32_t>(std::clamp<int64_t>(base - *min_slack, INT32_MIN + 1, INT32_MAX - 1));
      if (length_value_set(*max_slack))
        L.target_max = static_cast<int32_t>(std::clamp<int64_t>(base + *max_slack, INT32_MIN + 1, INT32_MAX - 1));
      const int64_t over = static_cast<int64_t>(L.target_min) - L.current_length;
      // The missing length is large when it passes a tenth of the straight distance, or 10 units
      // on distances below 100. At a distance of 1000, 101 missing units are large and 100 are
      // not. The product is formed in 64 bits.
      const bool large = L.current_length >= 100 ? over * 10 > L.current_length : over > 10;
      if (patterns == length_patterns::kMeander || (L.target_min > tenth_inch() && large))
        patterns &= ~length_patterns::kMeander;
    }
  }
  L.patterns = patterns;
}

// Works on the record alone: windows and rules already built by build_length_windows keep their
// minima until they are rebuilt.
void forget_length_minima() {
  length_limit_state& L = connection_lengths;
  for (int k = 0; k < kLengthKinds; ++k) L.conn_min_short[k] = L.net_min_short[k] = kLengthUnset;
  L.has_min = false;
}

// Gives each set maximum ten percent more, so a room of 1000 becomes 1100. Unset entries must be
// skipped, as scaling the marker would turn it into a real limit.
void widen_length_maxima() {
  length_limit_state& L = connection_lengths;
  for (int k = 0; k < kLengthKinds; ++k)
    for (int32_t* v : {&L.conn_max_room[k], &L.net_max_room[k]})
      if (length_value_set(*v)) *v = trunc_int(*v * 1.1);
}

// Lifts only the rooms that the present measure already exceeds. With factor 1.0, a measure of
// 1200 against a room of 1000 raises the room to 1200, so the connection may stay as long as it is
// but not grow. maxima_raised is cleared even when the diagonal mode makes the function return
// early.
void relax_length_maxima(wire_typ* connection, double factor) {
  length_limit_state& L = connection_lengths;
  L.maxima_raised = false;
  if (attempt_config.diagonal_mode >= 3) return;
  for (int k = 0; k < kLengthKinds; ++k) {
    const int32_t measure = connection_kind_measure(connection, k);
    for (int32_t* v : {&L.conn_max_room[k], &L.net_max_room[k]})
      if (length_value_set(*v) && *v < measure) {
        *v = trunc_int(measure * factor);
        L.maxima_raised = true;
      }
  }
}

// Reads the limits to decide which kinds need extremes, so the record must be filled first. The
// per-layer factors are written for every kind, limited or not, which replaces those of the
// previous connection.
void refresh_layer_factors() {
  length_limit_state& L = connection_lengths;
  for (int k = 0; k < kLengthKinds; ++k) {
    L.factor_min[k] = L.factor_max[k] = -1.0;
    // The first and last kind index have no method record, so their factors are 0 on every layer
    // and set_length_costs passes over them.
    const method_record* m = k > 0 && k < kLengthKinds - 1 ? method_record_of(k) : nullptr;
    for (int z = 1; z <= design_layer_count; ++z)
      layer_route(z).length_factor[k] = m && m->layer_factor ? m->layer_factor(z) : 0.0;
    const bool wanted = length_value_set(L.conn_max_room[k]) || length_value_set(L.net_max_room[k]) ||
                        length_value_set(L.conn_min_short[k]) || length_value_set(L.net_min_short[k]);
    if (wanted)
      for (int z = 1; z <= design_layer_count; ++z) {
        if (!layer_route(z).routing) continue;
        const double f = layer_route(z).length_factor[k];
        if (f < 0.0) continue;
        // -1 means nothing found yet. Factors of 0.9 and 1.2 on two routing layers end as minimum
        // 0.9 and maximum 1.2; layers that do not route and negative factors have no say.
        if (L.factor_min[k] < 0.0 || f < L.factor_min[k]) L.factor_min[k] = f;
        if (f > L.factor_max[k]) L.factor_max[k] = f;
      }
    // A kind without limits, or without a usable layer, ends at 0 for both extremes instead of
    // keeping the -1 marker.
    L.factor_min[k] = std::max(L.factor_min[k], 0.0);
    L.factor_max[k] = std::max(L.factor_max[k], 0.0);
  }
}

// Sums the measure of each limited kind over all wires of the net and renews has_min and has_max.
// set_length_costs compares these totals with the rooms, so this has to run first. Without a net
// the totals are 0.
void count_net_bends_and_vias(wire_typ* connection) {
  length_limit_state& L = connection_lengths;
  L.has_min = L.has_max = false;
  for (int k = 0; k < kLengthKinds; ++k)
    if (length_value_set(L.conn_min_short[k]) || length_value_set(L.net_min_short[k])) L.has_min = true;
  net_typ* net = connection ? connection->net_ : nullptr;
  for (int k = 0; k < kLengthKinds; ++k) {
    int64_t conn_total = 0, net_total = 0;
    if (net && length_value_set(L.conn_max_room[k]))
      for (wire_typ* w = net->first_wire; w; w = w->next_in_net) conn_total += connection_kind_measure(w, k);
    if (net && length_value_set(L.net_max_room[k]))
      for (wire_typ* w = net->first_wire; w; w = w->next_in_net) net_total += connection_kind_measure(w, k);
    // The sum runs in 64 bits and is cut to the 32-bit range on storing, so a huge net cannot wrap
    // to a negative total.
    L.conn_measure_total[k] = static_cast<int32_t>(std::min<int64_t>(conn_total, INT32_MAX));
    L.net_measure_total[k] = static_cast<int32_t>(std::min<int64_t>(net_total, INT32_MAX));
    if (length_value_set(L.conn_max_room[k]) || length_value_set(L.net_max_room[k])) L.has_max = true;
  }
}

void set_length_costs(bool had_conflicts, bool too_long, bool too_short) {
  length_limit_state& L = connection_lengths;
  route_cost_table& c = route_costs;
  const bool clean = route_attempt.phase == kLengthPhaseClean;
  const int32_t P = c.crossing;
  int32_t X, S, B, I;
  bool toward_max = true;
  if (!had_conflicts) {
    if (too_long) {
      // Outside the clean-up, passing the maximum must cost more than a crossing: a crossing cost
      // of 30 gives 130, one of 300 gives 600. The forbidding cost caps the result further down.
      X = clean ? 100 : std::max(2 * P, P + 100);
      S = 0;
      B = clean ? 50 : (route_attempt.phase == kLengthPhaseInitial || L.strict_length) ? 200 : 0;
      I = 50;
    } else if (too_short) {
      X = clean ? 2048 : 50;
      S = clean ? 10 : 100;
      B = clean ? 20 : 200;
      I = 10;
      // From here on the minima drive the layer weights instead of the maxima.
      toward_max = false;
    } else {
      X = clean ? 2048 : 100;
      S = clean ? 20 : 100;
      B = clean ? 10 : 50;
      I = 0;
    }
  } else if (too_long) {
    X = 50, S = 0, B = clean ? 50 : 200, I = 50;
  } else if (too_short) {
    X = clean ? 2048 : 50;
    S = 50;
    B = clean ? 50 : 200;
    I = 50;
    toward_max = false;
  } else {
    X = 100, S = 10, B = 50, I = 0;
  }
  // The request counts for one connection only, so it is used up here.
  L.strict_length = false;
  // A strong shortage cost is kept only for a connection that is fenced in or deliberately routed
  // longer. Otherwise a value of 100 drops to 20, or to 10 in pair routing.
  if (route_attempt.pair_routing) S = std::min(S, 10);
  else if (!L.length_fence && !L.route_longer) S = std::min(S, 20);
  c.excess = std::min<int32_t>(X, kForbidCost);
  c.shortage = S;
  // Halving always starts from this value. Several layers and kinds may ask for cheaper vias, and
  // halving c.via itself would shrink it again with each one: 40 would go to 20, 10, 5 instead of
  // staying at 20.
  const int32_t via_on_entry = c.via;
  const double inches = in_inches(L.current_length);
  // The weight is spread over the length: a B of 200 on a four-inch connection gives 50. At one
  // inch or less B is taken whole, which also avoids dividing by 0.
  const int32_t base = inches > 1.0 ? trunc_int(B / inches) : B;
  for (int k = 0; k < kLengthKinds; ++k) {
    const double fmin = layer_factor_min(k), fmax = layer_factor_max(k);
    const bool extremes_differ = fmin != fmax;
    for (int sweep = 0; sweep < 2; ++sweep) {
      const int32_t v = toward_max ? (sweep == 0 ? L.conn_max_room[k] : L.net_max_room[k])
                                   : (sweep == 0 ? L.conn_min_short[k] : L.net_min_short[k]);
      if (!length_value_set(v)) continue;
      for (int z = 1; z <= design_layer_count; ++z) {
        const double f = layer_route(z).length_factor[k];
        // A layer that adds nothing to the kind cannot help or hurt its limit, and the divisions
        // by f below need it positive.
        if (f <= 0.0) continue;
        if (toward_max) {
          // Toward a maximum the layers that add more than the least are made dearer; toward a
          // minimum it is those that add less than the most.
          if (f > fmin) raise_weight(z, I);
          const int32_t total = sweep == 0 ? L.conn_measure_total[k] : L.net_measure_total[k];
          // Acts when the connection at its current length, or the net's total, reaches the limit
          // on this layer, and only if layers differ, since otherwise changing layers gains
          // nothing.
          if ((v <= L.current_length * f || v < total) && extremes_differ) {
            // Dividing by the factor turns the kind's value into length on this layer: a room of
            // 3000 at factor 1.5 allows 2000, and half of that, 1000, becomes the segment limit,
            // so no single segment uses up the whole room.
            lower_segment_limit(z, trunc_int(v / f) / 2);
            const double units = in_inches(trunc_int(total / f));
            const int32_t second = trunc_int(B / (units > 0.0 ? units : 1.0));
            raise_weight(z, std::min(200, std::max(base, second)));
            c.via = via_on_entry / 2;
          }
        } else {
          if (f < fmax) raise_weight(z, I);
          if (L.current_length * f < v) {
            int32_t candidate = 0;
            if (extremes_differ) {
              candidate = base;
              c.via = via_on_entry / 2;
            }
            // The length this layer would need to reach the minimum by itself; half of it limits a
            // segment.
            const int32_t need = trunc_int(v / f);
            if (!too_long && L.current_length < need) lower_segment_limit(z, need / 2);
            raise_weight(z, candidate);
          }
        }
      }
    }
  }
}

// Chooses how hard length is pursued in this attempt. Factors and totals are renewed first because
// set_length_costs relies on them; any change to the limits or flags is also made before that
// call, as it reads both.
void length_route_setup(wire_typ* connection, bool deadlock, int pass_mode, int attack_level, int32_t max_slack,
                        int32_t min_slack, bool had_conflicts) {
  length_limit_state& L = connection_lengths;
  refresh_layer_factors();
  if (!route_attempt.pair_routing) count_net_bends_and_vias(connection);
  if (deadlock || pass_mode != 0) {
    // Deadlock and special passes have other aims, so the length costs are left as they are apart
    // from capping the shortage.
    route_costs.shortage = std::min(route_costs.shortage, 25);
    return;
  }
  if (route_attempt.global_path) {
    // With a global path to follow, length costs are switched off altogether.
    route_costs.excess = route_costs.shortage = 0;
    return;
  }
  const bool too_long = length_value_set(max_slack) && max_slack < 0;
  const bool too_short = length_value_set(min_slack) && min_slack < 0 && !route_attempt.pair_routing;
  const int phase = route_attempt.phase;
  if (phase == kLengthPhaseInitial) {
    set_length_costs(had_conflicts, too_long, too_short);
  } else if (phase == kLengthPhaseConverge) {
    // With a high attack level, conflicts and room to spare, about one attempt in three drops the
    // length rules to get the conflicts solved. The cleared record then leaves set_length_costs no
    // kind to weight, though it still sets the excess and shortage costs.
    if (attack_level >= 90 && length_value_set(max_slack) && max_slack > 0 && had_conflicts &&
        sets_with_minimum(connection) < 5 && draw() < 0.3333) {
      reset_length_rule_state();
      if (trace_output_on) out_printf("## ignoring length during routing for %s\n", length_net_name_of(connection));
    } else if (too_long && had_conflicts) {
      widen_length_maxima();
    } else if ((too_long && L.over_max && !had_conflicts) || (too_long && L.over_max_single)) {
      L.too_long_mode = true;
    } else if (too_short) {
      // The reactions are drawn at random so that repeated attempts differ. If draws are uniform
      // from 0 to 1, a level of 99 or more gives the fence 10 percent, relaxed costs 9 percent and
      // the longer route about 16 percent; in the rest only the costs change.
      if (attack_level >= 90 && draw() < 0.1) {
        add_length_fence(connection);
      } else if (route_attempt.pair_routing) {
        if (attack_level > 99 && draw() < 0.1) add_length_fence(connection);
      } else if (draw() < 0.1) {
        relax_for_longer_route(connection);
      } else if (attack_level >= 99) {
        const double d = draw();
        if (d > 0.1 && d <= 0.3) route_longer(connection);
      }
    }
    set_length_costs(had_conflicts, too_long, too_short);
  } else if (phase == kLengthPhaseClean) {
    // Must come before the costs: the raised rooms decide which layers are weighted.
    relax_length_maxima(connection, 1.0);
    set_length_costs(had_conflicts, too_long, too_short);
  }
}

void free_length_windows() {
  connection_lengths.windows.clear();
  connection_lengths.rule_count = 0;
  for (connection_length_rule& r : connection_lengths.rules) r = connection_length_rule{};
}

void build_length_windows(wire_typ* connection) {
  free_length_windows();
  length_limit_state& L = connection_lengths;
  if (!connection) return;
  // Whole-net windows carry no owner and hold what the connection may still take or must take,
  // while the from-to windows below hold the limits of the constraint itself.
  for (int k = 0; k < kLengthKinds; ++k)
    if (length_value_set(L.net_max_room[k]) || length_value_set(L.net_min_short[k]))
      L.windows.push_back({k, false, nullptr, L.net_max_room[k], L.net_min_short[k]});
  std::vector<const constraint_set_typ*> seen;
  for (const wire_typ* r = connection; r; r = r->run_link)
    for (const constraint_set_link_typ* l = wire_set_links(r); l; l = l->next) {
      const constraint_set_typ* s = l->set;
      // Wires of one run may share a set, which must give only one window.
      if (!s || std::find(seen.begin(), seen.end(), s) != seen.end()) continue;
      seen.push_back(s);
      const constraint_typ* c = s->constraint;
      if (!c || c->skip || c->ignored || s->busy) continue;
      const int k = c->method;
      if (k <= 0 || k >= kLengthKinds) continue;
      // This test must stay ahead of the cast below: only for these kinds is the set's object
      // treated as a from-to.
      if (s->objectKind != CK_FROMTO && s->objectKind != CK_VIRTUAL_FROMTO) continue;
      const bool has_max = !hs_value_unset(c->max) && length_value_set(L.conn_max_room[k]);
      const bool has_min = !hs_value_unset(c->min) || length_value_set(L.conn_min_short[k]);
      if (!has_max && !has_min) continue;
      auto* owner = static_cast<guide_typ*>(s->object);
      const int order = owner_order(owner, connection);
      // A from-to between other terminals measures something other than this connection's path, so
      // it gives no window.
      if (order < 0) continue;
      L.windows.push_back({k, order == 1, owner, hs_value_unset(c->max) ? kLengthUnset : c->max,
                           hs_value_unset(c->min) ? kLengthUnset : c->min});
    }
  // The search watches one window per kind: the tightest of the kind's.
  for (const length_window& w : L.windows) {
    // Maxima of 1000 and 1200 leave 1000, minima of 500 and 700 leave 700, so a path that
    // satisfies the rule satisfies every window of its kind.
    connection_length_rule& r = L.rules[w.kind];
    if (length_value_set(w.max_measure))
      r.maximum = length_value_set(r.maximum) ? std::min(r.maximum, w.max_measure) : w.max_measure;
    if (length_value_set(w.min_measure))
      r.target = length_value_set(r.target) ? std::max(r.target, w.min_measure) : w.min_measure;
    r.swap_ends = w.reversed;
    r.end[0] = connection->from ? connection->from->shape : nullptr;
    r.end[1] = connection->to ? connection->to->shape : nullptr;
    // One past the highest kind in use, not the number of windows: a single window of kind 3 gives
    // 4, and the entries before it stay unset.
    L.rule_count = std::max(L.rule_count, w.kind + 1);
  }
}

// Clears the stored slacks before any early return, so that a connection without length rules is
// not judged by the window of the one before it.
length_attempt begin_length_attempt(wire_typ* connection, bool deadlock, int pass_mode) {
  length_attempt a;
  connection_lengths.length_fence = connection_lengths.route_longer = false;
  window_max_slack = window_min_slack = kLengthUnset;
  a.max_slack = a.min_slack = kLengthUnset;
  if (!route_attempt.design_length_rules || !connection) return a;
  prepare_length_window(connection, deadlock, pass_mode, &a.max_slack, &a.min_slack);
  window_max_slack = a.max_slack, window_min_slack = a.min_slack;
  return a;
}

// Hands the limits to the router's own controls, and may first seed a via. It does not touch the
// stored slacks, so the old state for qualify_min_max comes from begin_length_attempt alone.
length_attempt limit_length_attempt(wire_typ* connection) {
  length_attempt a;
  a.max_slack = a.min_slack = kLengthUnset;
  route_attempt.length_check_flag = false;
  if (!route_attempt.design_length_rules || !connection) return a;
  int32_t max_length = kLengthUnset, min_length = kLengthUnset;
  get_wire_length_limits(connection, &max_length, &min_length, false, true);
  // A connection far too short for its minimum gets a via seeded away from
  // its ends, so that the two halves route the longer way round.
  if (get_ctrl_value("use_far_via") > 0 && connection->isUnrouted() && !route_attempt.pair_routing &&
      length_value_set(min_length) && seed_far_via(connection, max_length, min_length)) {
    a.far_via = true;
    // The seeded via changes the connection, so its limits are taken anew.
    get_wire_length_limits(connection, &max_length, &min_length, false, true);
  }
  get_wire_length_window(connection, &a.max_slack, &a.min_slack, true);
  route_attempt.length_check_flag = length_value_set(max_length) || length_value_set(min_length);
  // Only a positive minimum is passed on; for anything else the bit is off and the value is 0.
  route_control.min_length_bit = length_value_set(min_length) && min_length > 0;
  route_control.min_length = route_control.min_length_bit ? min_length : 0;
  return a;
}

void set_up_length_attempt(wire_typ* connection, const length_attempt& window, bool deadlock, int pass_mode,
                           bool had_conflicts) {
  if (!route_attempt.design_length_rules || !connection) return;
  length_route_setup(connection, deadlock, pass_mode, route_attempt.attack_level, window.max_slack,
                     window.min_slack, had_conflicts);
}

// Takes the limits again before repeating the set-up, because the earlier set-up may have widened
// or cleared them in the record. The slacks are the caller's and are not measured again.
void take_back_length_attempt(wire_typ* connection, const length_attempt& window, bool deadlock, int pass_mode,
                              bool had_conflicts) {
  if (!route_attempt.design_length_rules || !connection) return;
  int32_t max_length = kLengthUnset, min_length = kLengthUnset;
  get_wire_length_limits(connection, &max_length, &min_length, false, true);
  route_attempt.length_check_flag = length_value_set(max_length) || length_value_set(min_length);
  route_control.min_length_bit = length_value_set(min_length) && min_length > 0;
  route_control.min_length = route_control.min_length_bit ? min_length : 0;
  set_up_length_attempt(connection, window, deadlock, pass_mode, had_conflicts);
}

void end_length_attempt() {
  connection_lengths.too_long_mode = false;
  connection_lengths.route_longer = false;
  connection_lengths.length_fence = false;
  route_attempt.length_check_flag = false;
  route_control.min_length_bit = false;
  route_control.min_length = 0;
  window_max_slack = window_min_slack = kLengthUnset;
  if (route_attempt.design_length_rules) reset_length_rule_state();
}

// Returns true when the new wiring is to be kept and false when the old should come back. It first
// tries to mend a route outside its window, then compares what is left with the slacks from the
// start of the attempt.
bool qualify_min_max(wire_typ* new_wiring, bool old_had_conflicts, bool last_pass) {
  if (!new_wiring || !route_attempt.design_length_rules) return true;
  if (get_ctrl_value("stretching") == 0) return true;
  // The first level takes any route, except on the last pass: nothing
  // after it would mend a route that misses its window.
  if (route_attempt.attack_level == 0 && !route_attempt.pair_routing && !last_pass) return true;
  // The window is judged on the last wire that carries copper: the chain's
  // pieces share the connection's sets, and that one measures them whole.
  wire_typ* judged = new_wiring;
  for (wire_typ* w = new_wiring; w; w = w->run_link)
    if (w->shape) judged = w;
  int32_t max_slack, min_slack;
  get_wire_length_window(judged, &max_slack, &min_slack, true);
  if (!length_value_set(max_slack) && !length_value_set(min_slack)) return true;
  const auto violated = [](int32_t slack) { return length_value_set(slack) && slack < 0; };
  // A new route that misses its window is mended before it is judged, so
  // that a route the search could not make long enough is not thrown away
  // for what a detour or a pattern would give it.
  if (violated(min_slack)) {
    // Every wire of the chain may take a detour; the shortage is the one
    // the window measured.
    stretch_run(new_wiring, wire_weighted_length(new_wiring) - static_cast<int64_t>(min_slack));
    get_wire_length_window(judged, &max_slack, &min_slack, true);
  }
  if (violated(max_slack) || violated(min_slack)) {
    // The elongation walks its own scratch list; the wires' links are put
    // back for whoever chained them before.
    std::vector<std::pair<wire_typ*, wire_typ*>> saved_links;
    wire_typ* list = nullptr;
    wire_typ** tail = &list;
    for (wire_typ* w = new_wiring; w; w = w->run_link) {
      saved_links.emplace_back(w, w->list_link);
      w->list_link = nullptr;
      *tail = w;
      tail = &w->list_link;
    }
    const bool saved_mode = connection_routing_mode;
    connection_routing_mode = true;
    const bool grew = elongate(list);
    connection_routing_mode = saved_mode;
    for (const auto& [w, link] : saved_links) w->list_link = link;
    // The slacks are stale once the elongation has changed a wire.
    if (grew) get_wire_length_window(judged, &max_slack, &min_slack, true);
  }
  if (!violated(max_slack) && !violated(min_slack)) {
    for (wire_typ* w = new_wiring; w; w = w->run_link) set_wire_length_error(w, 0);
    return true;
  }
  // Marked even if one of the tests below accepts the route: accepting it does not mean it meets
  // its window.
  for (wire_typ* w = new_wiring; w; w = w->run_link) set_wire_length_error(w, 1);
  // A window that cannot be met (its maximum below its minimum) is judged by
  // its maximum alone.
  if (length_value_set(max_slack) && length_value_set(min_slack) && max_slack < -min_slack) {
    if (trace_output_on && reject_trace_count++ < 25) out_printf("## qualify_min_max: min_len > max_len\n");
    min_slack = kLengthUnset;
  }
  const int32_t old_max = window_max_slack, old_min = window_min_slack;
  // Old wiring that was in conflict, had no limits or was incomplete gives no reason to go back to
  // it.
  if (old_had_conflicts) return true;
  if (!length_value_set(old_max) && !length_value_set(old_min)) return true;
  const bool old_incomplete = pass_state.unrouted_at_start;
  if (old_incomplete) return true;
  // A sum of 0 means maximum and minimum are equal, a window of a single length, and a miss is
  // tolerated.
  if (length_value_set(max_slack) && length_value_set(min_slack) &&
      static_cast<int64_t>(max_slack) + min_slack == 0)
    return true;
  // Before the clean-up a miss leads to rejection only from attack level 75 on.
  if (route_attempt.phase != kLengthPhaseClean && route_attempt.attack_level <= 74) return true;
  // A route that still misses is kept if it is no worse than before on a side that was already
  // violated: 150 too long replaces 200 too long, and a tie also favours the new wiring.
  if (length_value_set(old_max) && old_max < 0 && length_value_set(max_slack) && max_slack >= old_max) return true;
  if (length_value_set(old_min) && old_min < 0 && length_value_set(min_slack) && min_slack >= old_min) return true;
  if (trace_output_on && reject_trace_count++ < 25)
    out_printf("## qualify_min_max: taking old wiring[%s] %d %d %d %d\n", length_net_name_of(new_wiring), old_max, old_min,
               max_slack, min_slack);
  return false;
}
