/*
 * Estimates the capacitance of wires, connections, pin pairs and nets, and checks the results
 * against capacitance constraint records. A connection with a shape is valued from the wire
 * itself; otherwise its length is turned into a value through the layer rules of its net. The
 * checks total these values for their object and pass them to one shared routine that stores the
 * value in the records and counts violations. Lookups that fail add 0 and raise a shared failure
 * flag, so a caller that must tell a true 0 from a failed lookup clears the flag first and reads
 * it afterwards.
 */
#include "database/capacitance.h"

#include <algorithm>
#include <cmath>

#include "database/guide.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/path_list.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "database/parasitics.h"
#include "database/rules.h"

namespace {

constexpr uint32_t kNetVisited = 1u << 20;  // of the net's first flag word

// Sticky: a later successful lookup does not reset it, so it covers everything computed since the
// last capacitance_failure_clear().
bool failure = false;

// Markers stand for "no value" and must be sorted out before any numeric comparison, or one could
// win as the minimum.
bool is_marker(double v) { return v == kNoCapacitance || v == kNoCapacitanceLimit; }

// The smallest positive value of the length over the layers (a marker only
// when nothing else was found), 0 when there is none.
double value_for_length(int32_t length, int owner_kind, const void* owner) {
  // Layers giving 3, 0 and 2 yield 2, since zero and negative values are passed over. A layer
  // whose lookup fails is skipped, but the failure flag stays raised even when another layer
  // supplies the result.
  double best = 0, marker = 0;
  bool found = false, marker_found = false;
  for (int layer = 1; layer <= design_layer_count; ++layer) {
    double v1 = 0, v2 = 0;
    if (!parasitic_value_for_length(length, net_layer_rule_value(owner_kind, owner, layer), layer, &v1, &v2)) {
      failure = true;
      continue;
    }
    if (is_marker(v1)) {
      marker = v1, marker_found = true;
    } else if (v1 > 0 && (!found || v1 < best)) {
      best = v1, found = true;
    }
  }
  if (found) return best;
  return marker_found ? marker : 0;
}

// The resolution depends on the unit on top of the stack, so it has to be read between the push
// and the pop; the pop restores the caller's unit.
double unit_scale_factor(int unit_index) {
  push_unit(unit_table_name(unit_index));
  const double factor = current_resolution();
  pop_unit();
  return factor;
}

// The record of one check: nothing (0) unless checking is on and the object
// has a capacitance entry; then the value is recomputed and the first
// record, or every record, counted.
int check_records(const void* object, double value, FILE* report, int a, int b, bool all) {
  const uint32_t flag = all ? check_flag_bits::kCapacitanceAll : check_flag_bits::kCapacitance;
  if (!(program_check_flags & flag)) return 0;
  constraint_entry* entry = object_capacitance_entry(object, all);
  if (!entry) return 0;
  if (all && report) constraint_report_heading(report, entry, 0);
  int counted = 0;
  for (constraint_record* r = entry->records; r; r = r->next) {
    // The value is stored before the test because the constraint calls receive only the record. It
    // stays there even when the constraint is satisfied.
    r->value = value;
    const bool counts = report ? constraint_report(report, r, 0, 0) : !constraint_satisfied(r, 0);
    if (counts) {
      constraint_flag_violation(r, a, b);
      ++counted;
    }
    if (!all) break;
  }
  return counted;
}

bool net_left_out(const net_typ* n) { return n->fixed() || n->isPower(); }

}  // namespace

bool capacitance_failure() { return failure; }
void capacitance_failure_clear() { failure = false; }
void capacitance_failure_set() { failure = true; }

double capacitance_of_wire(const wire_typ* c) {
  double v = 0;
  if (!parasitic_value_of(c, &v)) {
    failure = true;
    return 0;
  }
  return v;
}

double capacitance_of_wire_scaled(const wire_typ* c) { return capacitance_of_wire(c) * unit_scale_factor(5); }

// The length is clamped to INT32_MAX before narrowing, so a very long connection cannot wrap to a
// negative length.
double capacitance_of_connection(wire_typ* c) {
  if (!c) return 0;
  if (c->shape) return capacitance_of_wire(c);
  const int64_t length = wire_or_guide_length(c);
  return value_for_length(static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX)), RULE_OWNER_NET, c->net());
}

double capacitance_of_pin_pair(const guide_typ* pair) {
  if (!pair) return 0;
  const int64_t length = manhattan_distance(pair->from, pair->to);
  return value_for_length(static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX)), RULE_OWNER_NET, pair->owner);
}

double capacitance_sum_list(const link_typ* pairs) {
  double sum = 0;
  for (const link_typ* l = pairs; l; l = l->next) sum += capacitance_of_pin_pair(static_cast<const guide_typ*>(l->item));
  return sum;
}

// Unlike capacitance_sum_list, this stops at the first link without an item and drops the
// fraction, so 2.7 becomes 2.
int32_t capacitance_sum_pairs(const link_typ* nodes) {
  double sum = 0;
  for (const link_typ* l = nodes; l && l->item; l = l->next) {
    sum += capacitance_of_pin_pair(static_cast<const guide_typ*>(l->item));
    // Tested after each addition, so the cast below never sees a sum too large for 32 bits. The
    // cap is one less than INT32_MAX.
    if (sum > 2147483646.0) return 2147483646;
  }
  return static_cast<int32_t>(sum);
}

bool capacitance_limits_to_lengths(int owner_kind, const void* owner, int32_t low, int32_t high, int32_t* low_length,
                                   int32_t* high_length) {
  double low_factor = 0, high_factor = 0;
  bool low_found = false, high_found = false;
  // Falls back to 1 so that the divisions per layer cannot divide by zero.
  const double inch = pseudo_inch > 0 ? pseudo_inch : 1;
  for (int layer = 1; layer <= design_layer_count; ++layer) {
    double v1 = 0, v2 = 0;
    if (!parasitic_value_for_length(pseudo_inch, net_layer_rule_value(owner_kind, owner, layer), layer, &v1, &v2)) {
      failure = true;
      continue;
    }
    const double per_unit1 = v1 / inch, per_unit2 = v2 / inch;
    if (high != kNoCapacitance && high != kNoCapacitanceLimit && per_unit1 > 0 && (!low_found || per_unit1 < low_factor))
      low_factor = per_unit1, low_found = true;
    if (low != kNoCapacitance && low != kNoCapacitanceLimit && per_unit2 > 0 && (!high_found || per_unit2 > high_factor))
      high_factor = per_unit2, high_found = true;
  }
  // Both factors are needed: if either is missing, both lengths become kNoCapacitance and the call
  // fails. A true result can still leave the failure flag raised, by a layer that was skipped.
  if (!low_found || !high_found) {
    *low_length = *high_length = kNoCapacitance;
    failure = true;
    return false;
  }
  const double u = to_user_units(pseudo_inch);
  *low_length = static_cast<int32_t>(std::trunc(low / low_factor / u));
  *high_length = static_cast<int32_t>(std::trunc(high / high_factor / u));
  return true;
}

int32_t capacitance_zero() { return 0; }

// -- checks --------------------------------------------------------------------------------

int capacitance_check_wire(wire_typ* w, FILE* report, void*, int a, int b) {
  if (!w || w->visited()) return 0;
  if (!(program_check_flags & check_flag_bits::kCapacitance)) return 0;
  if (!object_capacitance_entry(w, false)) return 0;
  // Marked before the recursion below, which can come back to this wire through the path list of
  // the same guide.
  w->setVisited(true);
  int counted = check_records(w, capacitance_of_connection(w), report, a, b, false);
  // The check goes on with the other wires of the connection's guide.
  if (w->guide)
    for (link_typ* l = get_path_list(w->guide); l; l = l->next)
      counted += capacitance_check_wire(static_cast<wire_typ*>(l->item), report, nullptr, a, b);
  return counted;
}

int capacitance_check_pin_pair(guide_typ* pair, FILE* report, void*, int a, int b) {
  return pair ? check_records(pair, capacitance_of_pin_pair(pair), report, a, b, false) : 0;
}

int capacitance_check_net(net_typ* net, FILE* report, void*, int a, int b) {
  if (!net || (net->flags & kNetVisited) || net_left_out(net)) return 0;
  if (!(program_check_flags & check_flag_bits::kCapacitance)) return 0;
  if (!object_capacitance_entry(net, false)) return 0;
  // Set before the partner is checked, so that a partner leading back to this net ends the
  // recursion and neither net is counted twice.
  net->flags |= kNetVisited;
  double value = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) value += capacitance_of_connection(w);
  int counted = check_records(net, value, report, a, b, false);
  // The partner is checked with its own total; the two nets' capacitances are not added together.
  if (net_typ* partner = dp_differential_net_partner(net)) counted += capacitance_check_net(partner, report, nullptr, a, b);
  return counted;
}

int capacitance_check_all_wires(wire_typ* w, FILE* report, void*, int a, int b) {
  return w ? check_records(w, capacitance_of_connection(w), report, a, b, true) : 0;
}

int capacitance_check_all_pin_pairs(guide_typ* pair, FILE* report, void*, int a, int b) {
  return pair ? check_records(pair, capacitance_of_pin_pair(pair), report, a, b, true) : 0;
}

// Neither reads nor sets the visited mark and does not follow the differential partner, so
// repeated calls evaluate the net again.
int capacitance_check_all_nets(net_typ* net, FILE* report, void*, int a, int b) {
  if (!net || net_left_out(net)) return 0;
  double value = 0;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) value += capacitance_of_connection(w);
  return check_records(net, value, report, a, b, true);
}

int capacitance_check_all_groups(guide_group_typ* group, FILE* report, void*, int a, int b) {
  if (!group) return 0;
  double value = 0;
  for (link_typ* l = group->guides; l; l = l->next) {
    const guide_typ* g = static_cast<const guide_typ*>(l->item);
    // Guides of fixed or power nets, and of nets still marked visited, add nothing to the group's
    // total, so the marks left by capacitance_check_net affect this sum. A guide without an owner
    // net is included.
    if (!g || (g->owner && (net_left_out(g->owner) || (g->owner->flags & kNetVisited)))) continue;
    value += capacitance_of_pin_pair(g);
  }
  return check_records(group, value, report, a, b, true);
}
