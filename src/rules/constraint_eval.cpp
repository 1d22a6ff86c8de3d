// Values, checks and refreshes of the constraint model.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "database/guide.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "geometry/shape.h"
#include "rules/routing_controls.h"
#include "rules/constraint_methods.h"
#include "rules/constraint_internal.h"
#include "rules/constraints.h"
#include "rules/high_speed_props.h"
#include "rules/method_rules.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "runtime/assertions.h"
#include "selection/selection.h"

namespace {

// The clamps come before the cast because converting a double outside the int32 range is
// undefined. For a non-negative v a half goes up: 2.5 becomes 3.0 and gives 3, 2.4 becomes 2.9 and
// gives 2.
int32_t rounded(double v) {
  v += 0.5;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(std::trunc(v));
}

// Averaging needs both the global control and the constraint's own flag; a set without a
// constraint never averages.
bool pair_averaging(const constraint_set_typ* s) {
  return route_controls.average_pair_length && s->constraint && s->constraint->averaging;
}

// With averaging a paired entry counts half whatever its inSet says, so paired wires of 100 and
// 120 add 110. Without averaging, paired has no effect and an entry outside the set adds nothing.
double weight(const constraint_set_typ* s, bool in_set, bool paired) {
  if (paired && pair_averaging(s)) return 0.5;
  return in_set ? 1.0 : 0.0;
}

// A deleted wire weighs nothing even when unrouted wires are counted, so the state is tested
// first.
double wire_weight(const constraint_set_typ* s, const wire_set_rule_typ* w, bool count_unrouted) {
  if (w->wire->state() == WIRE_DELETED) return 0.0;
  if (!count_unrouted && w->wire->isUnrouted()) return 0.0;
  return weight(s, w->inSet, w->paired);
}

bool set_holds_wire(const constraint_set_typ* s, const wire_typ* wire) {
  for (const wire_set_rule_typ* w = s->wires; w; w = w->next)
    if (w->wire == wire) return true;
  return false;
}

bool path_holds(const guide_typ* g, const wire_typ* w) {
  for (const link_typ* l = g ? g->path : nullptr; l; l = l->next)
    if (l->item == w) return true;
  return false;
}

// Width of the allowed window. An unset minimum counts as 0: max 500 and min 450 give 50, max 500
// alone gives 500. Without a maximum there is no bound.
int32_t spread(int32_t max, int32_t min) {
  if (hs_value_unset(max)) return kHsUnbounded;
  return max - (hs_value_unset(min) ? 0 : min);
}

// The end point of the wire at the terminal.
void end_at(const wire_typ* w, const term_typ* t, int32_t* x, int32_t* y) {
  // A wire without shapes ends at the terminal's own coordinates.
  if (!w->shape) {
    *x = t->x, *y = t->y;
  } else if (w->from == t) {
    *x = w->shape->xpt, *y = w->shape->ypt;
  } else {
    // Any terminal other than from is taken as the to end, so the caller must have checked that
    // the wire touches t. The end point is read from the last shape's xsize and ysize.
    const shape_typ* last = w->lastShape();
    *x = last->xsize, *y = last->ysize;
  }
}

// With include pins: the span of the set's wire ends at each terminal counts.
void add_pin_spans(constraint_set_typ* s) {
  // This adds to t->actual instead of setting it, so the terminal values must be assigned anew
  // before each call; otherwise the spans pile up.
  for (term_set_rule_typ* t = s->terms; t; t = t->next) {
    int32_t lo_x = INT32_MAX, lo_y = INT32_MAX, hi_x = INT32_MIN, hi_y = INT32_MIN;
    int ends = 0;
    for (const wire_set_rule_typ* w = s->wires; w; w = w->next) {
      const wire_typ* wire = w->wire;
      if (wire->state() == WIRE_HIDDEN || wire->state() == WIRE_DELETED) continue;
      if (wire->from != t->term && wire->to != t->term) continue;
      int32_t x, y;
      end_at(wire, t->term, &x, &y);
      lo_x = std::min(lo_x, x), hi_x = std::max(hi_x, x);
      lo_y = std::min(lo_y, y), hi_y = std::max(hi_y, y);
      ++ends;
    }
    // The span is half the perimeter of the box around the ends: (0,0) and (30,40) add 70. The
    // count guards the subtraction too, since with no end found the limits still hold their INT32
    // start values and would overflow.
    if (ends > 1) t->actual += (hi_x - lo_x) + (hi_y - lo_y);
  }
}

// Only a positive factor other than 1.0 on the wire's or the net's own rule counts; a factor of
// zero or less is treated as not given.
bool own_rules_scale_length(const wire_typ* w) {
  auto differs = [](const rule_typ* r) { return r && r->length_factor > 0 && r->length_factor != 1.0; };
  return differs(w->own_rule) || differs(w->net_ ? w->net_->own_rule : nullptr);
}

// Collects the set again from its member.
void recollect(constraint_set_typ* s, wire_typ* wire, bool recount) {
  // Only the contents are replaced. The set object stays where it is in its constraint's list, so
  // callers can go on walking s->next after this.
  free_set_contents(s);
  constraint_typ* c = s->constraint;
  // A fresh set of the same member gives its contents.
  constraint_set_typ* fresh = collect_member_set(c, s->object, s->objectKind);
  // Ownership of both lists moves to s. The pointers in fresh are cleared before it is freed, so
  // that freeing it cannot release what s now holds.
  s->wires = fresh->wires;
  s->terms = fresh->terms;
  fresh->wires = nullptr;
  fresh->terms = nullptr;
  free_constraint_set(fresh, false);
  evaluate_constraint_set(s, recount);
  // The link is pushed without looking for an existing one, so the wire's old links must be
  // cleared before a refresh, as update_wire_constraints does.
  if (wire && set_holds_wire(s, wire)) push_wire_set_link(wire, s);
}

// With a non-zero matching kind the listener gets only the window width, otherwise the two limits;
// the values that do not apply are passed as unset. Without a listener nothing happens.
void notify_limits(constraint_typ* c) {
  length_limit_notice n = current_length_notice();
  if (!n) return;
  if (c->matching) n(c->object, c->objectKind, kHsUnset, kHsUnset, c->max - c->min);
  else n(c->object, c->objectKind, c->max, c->min, kHsUnset);
}

// Replaces the default length_control call in incrementalOptimizeConstraints while it is not null.
void (*length_setup)() = nullptr;

}  // namespace

// -- values ----------------------------------------------------------------------------------

int32_t constraint_set_value(const constraint_set_typ* s, bool planned, bool count_unrouted) {
  // Weights and K can be fractions, so the sum is rounded once at the end. Two averaged wires of
  // 101 give 50.5 + 50.5 = 101; rounding each share would give 102.
  double sum = 0.0;
  for (const wire_set_rule_typ* w = s->wires; w; w = w->next)
    sum += wire_weight(s, w, count_unrouted) * w->actual * (planned ? w->K : 1.0);
  // The planned factor K applies to wires only; terminal values go in unscaled.
  for (const term_set_rule_typ* t = s->terms; t; t = t->next) sum += weight(s, t->inSet, t->paired) * t->actual;
  return rounded(sum);
}

// The part of constraint_set_value that comes from fixed wires and fixed terminals, with the same
// weights, so the two can be compared.
int32_t constraint_set_fixed_value(const constraint_set_typ* s, bool planned, bool count_unrouted) {
  double sum = 0.0;
  for (const wire_set_rule_typ* w = s->wires; w; w = w->next)
    if (w->wire->fixed()) sum += wire_weight(s, w, count_unrouted) * w->actual * (planned ? w->K : 1.0);
  for (const term_set_rule_typ* t = s->terms; t; t = t->next)
    if (t->term->fixed()) sum += weight(s, t->inSet, t->paired) * t->actual;
  return rounded(sum);
}

// What the set measures apart from the given wire. Hidden wires are left out here, although
// constraint_set_value counts them, so the difference between the two results can be more than
// this wire's share.
int32_t constraint_set_value_without(const constraint_set_typ* s, bool planned, bool count_unrouted,
                                     const wire_typ* wire, double* out_factor) {
  double sum = 0.0;
  if (out_factor) *out_factor = 1.0;
  for (const wire_set_rule_typ* w = s->wires; w; w = w->next) {
    const double wt = wire_weight(s, w, count_unrouted);
    if (w->wire == wire) {
      // A wire that counts half must change by 2 to move the set's value by 1. The exact
      // comparison holds because weight returns the literal 0.5, which a double represents
      // exactly.
      if (out_factor && wt == 0.5) *out_factor = 2.0;
      continue;
    }
    if (w->wire->state() == WIRE_HIDDEN) continue;
    sum += wt * w->actual * (planned ? w->K : 1.0);
  }
  for (const term_set_rule_typ* t = s->terms; t; t = t->next) sum += weight(s, t->inSet, t->paired) * t->actual;
  return rounded(sum);
}

// Looks through the net's first_guides only and stops at the second path that holds the wire. A
// wire without a net is not shared.
bool wire_shared_by_fromtos(const wire_typ* wire) {
  const net_typ* n = wire->net_;
  int on = 0;
  for (const guide_typ* g = n ? n->first_guides : nullptr; g; g = g->next)
    if (path_holds(g, wire) && ++on > 1) return true;
  return false;
}

// Unrouted wires count here and K is not applied.
int32_t constraint_set_shared_value(const constraint_set_typ* s) {
  double sum = 0.0;
  for (const wire_set_rule_typ* w = s->wires; w; w = w->next)
    if (wire_shared_by_fromtos(w->wire)) sum += wire_weight(s, w, true) * w->actual;
  return rounded(sum);
}

// A plain sum of the wires in the set: pair averaging and K play no part. It is gathered in 64
// bits and capped at INT32_MAX.
int32_t constraint_set_routed_value(const constraint_set_typ* s, bool count_unrouted) {
  int64_t sum = 0;
  for (const wire_set_rule_typ* w = s->wires; w; w = w->next)
    if (w->inSet && (count_unrouted || !w->wire->isUnrouted())) sum += w->actual;
  return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

// Wires lacking either terminal add nothing. Coordinates are widened before the subtraction, since
// the difference of two int32 values may not fit in 32 bits.
int32_t constraint_set_unrouted_manhattan(const constraint_set_typ* s) {
  int64_t sum = 0;
  for (const wire_set_rule_typ* w = s->wires; w; w = w->next)
    if (w->inSet && w->wire->isUnrouted() && w->wire->from && w->wire->to)
      sum += std::llabs(static_cast<int64_t>(w->wire->from->x) - w->wire->to->x) +
             std::llabs(static_cast<int64_t>(w->wire->from->y) - w->wire->to->y);
  return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

int32_t constraint_set_terminal_value(const constraint_set_typ* s) {
  int64_t sum = 0;
  for (const term_set_rule_typ* t = s->terms; t; t = t->next)
    if (t->inSet) sum += t->actual;
  return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

// Paired wires outside the set count as well, so an unrouted partner also makes the set
// incomplete.
bool constraint_set_incomplete(const constraint_set_typ* s) {
  for (const wire_set_rule_typ* w = s->wires; w; w = w->next)
    if (w->wire->isUnrouted()) return true;
  return false;
}

bool constraint_set_has_pair_wires(const constraint_set_typ* s) {
  if (!route_controls.average_pair_length) return false;
  for (const wire_set_rule_typ* w = s->wires; w; w = w->next)
    if (!w->inSet) return true;
  return false;
}

bool constraint_set_has_order_violations(const constraint_set_typ* s) {
  for (const wire_set_rule_typ* w = s->wires; w; w = w->next)
    if (w->inSet && (w->wire->attributes & kWireOrderViolation)) return true;
  return false;
}

// Reads the flags left by the last evaluate_constraint_set, so a rule change shows only after the
// set is evaluated again.
bool constraint_set_has_length_factor(const constraint_set_typ* s) {
  for (const wire_set_rule_typ* w = s->wires; w; w = w->next)
    if (w->length_factor) return true;
  return false;
}

void evaluate_constraint_set(constraint_set_typ* s, bool recount) {
  // A set once marked as missing a factor keeps its old values; it is not evaluated again until
  // the mark is gone.
  if (s->missing_factor) return;
  const method_record* m = method_record_of(s->constraint->method);
  if (!m || !m->wire_value_or_estimate) return;
  for (wire_set_rule_typ* w = s->wires; w; w = w->next) {
    // Cleared for each wire so that the flag read further down belongs to this wire and not to an
    // earlier one.
    method_missing_factor_clear();
    w->actual = m->wire_value_or_estimate(w->wire);
    // Without recount the stored distance and K stay as they are and only the value and its flags
    // are renewed.
    if (recount) w->distance = static_cast<int32_t>(std::min<int64_t>(wire_or_guide_length(w->wire), INT32_MAX));
    w->unrouted = w->wire->isUnrouted();
    if (method_missing_factor()) w->missing_factor = s->missing_factor = true;
    w->length_factor = own_rules_scale_length(w->wire);
    // A method without a wire factor gets K = 1, which makes the planned and the actual value
    // equal.
    if (recount) w->K = w->saved_K = m->wire_factor ? m->wire_factor(w->wire) : 1.0;
  }
  // This plain assignment must come before add_pin_spans, which adds to it.
  for (term_set_rule_typ* t = s->terms; t; t = t->next) t->actual = m->term_value ? m->term_value(t->term) : 0;
  if (s->include_pins) add_pin_spans(s);
}

// Passes when all sets lie within the tolerance of each other; otherwise v is judged against the
// target, which it may not exceed. With values 100, 105 and 130 and a tolerance of 10 the target
// is normally 105: 100 passes, 130 fails.
bool constraint_match_check(const constraint_typ* c, int32_t v) {
  const int32_t tol = spread(c->max, c->min);
  int32_t lo = INT32_MAX, hi = INT32_MIN;
  for (const constraint_set_typ* s = c->sets; s; s = s->next) {
    const int32_t x = constraint_set_value(s, false, false);
    lo = std::min(lo, x), hi = std::max(hi, x);
  }
  if (c->sets && static_cast<int64_t>(hi) - lo <= tol) return true;
  const int32_t t = constraint_match_target(c);
  return v <= t && static_cast<int64_t>(t) - v <= tol;
}

// Picks the set value whose window, from tolerance below up to the value itself, leaves the fewest
// other values outside. For 100, 105 and 130 with tolerance 10, 105 leaves one outside and the
// others two. Without sets the target is 0.
int32_t constraint_match_target(const constraint_typ* c) {
  std::vector<int32_t> values;
  for (const constraint_set_typ* s = c->sets; s; s = s->next) values.push_back(constraint_set_value(s, false, false));
  if (values.empty()) return 0;
  const int64_t tol = spread(c->max, c->min);
  const int64_t last = c->source ? c->source->work[1] : 0;
  // With both limits set, candidates may lie at most one window width below the source's work[1]:
  // 200 with limits 90 and 100 gives a floor of 190.
  const int64_t floor = last + static_cast<int64_t>(hs_value_unset(c->min) ? 0 : c->min) -
                        (hs_value_unset(c->max) ? 0 : c->max);
  bool found = false;
  int32_t best = 0;
  size_t best_outside = 0;
  for (int32_t f : values) {
    // A value of 0 is no candidate; a set whose wires are all unrouted can measure 0, since they
    // weigh nothing here.
    if (f == 0 || f < floor) continue;
    size_t outside = 0;
    for (int32_t o : values)
      if (o < f - tol || o > f) ++outside;
    // On a tie the larger value wins, so the result does not depend on the order of the sets.
    if (!found || outside < best_outside || (outside == best_outside && f > best)) {
      best = f, best_outside = outside, found = true;
    }
  }
  // When no value qualifies, the first set's value stands in.
  return found ? best : values.front();
}

bool check_constraint_set(const constraint_set_typ* s, bool planned) {
  if (s->missing_factor || !s->wires) return true;
  const constraint_typ* c = s->constraint;
  // Here planned decides whether unrouted wires count; the K factors are not applied in either
  // case.
  const int32_t v = constraint_set_value(s, false, planned);
  // A planned check looks at the maximum alone.
  if (planned) return hs_value_unset(c->max) || v <= c->max;
  // The value above leaves unrouted wires out, so an unfinished set passes rather than being held
  // to its limits.
  if (constraint_set_incomplete(s)) return true;
  switch (c->matching) {
    case kTotalConstraint:
      return (hs_value_unset(c->min) || c->min <= v) && (hs_value_unset(c->max) || v <= c->max);
    case kMatchConstraint:
      return constraint_match_check(c, v);
    default:
      // The remaining kinds are held to the set's own relative limits, not to the constraint's min
      // and max.
      return (hs_value_unset(s->relative_min) || s->relative_min <= v) &&
             (hs_value_unset(s->relative_max) || v <= s->relative_max);
  }
}

// Evaluates each set afresh with recount and judges the constraint by its lowest and highest
// planned value. The check argument decides whether unrouted wires count. Kinds other than total
// and match are evaluated but keep ok = 1.
void evaluate_all_constraints(bool check) {
  if (!method_limit_rules_defined() && !method_match_rules_defined()) return;
  for (constraint_typ* c = first_constraint(); c; c = c->next) {
    const int64_t tol = spread(c->max, c->min);
    c->ok = 1;
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    for (constraint_set_typ* s = c->sets; s; s = s->next) {
      evaluate_constraint_set(s, true);
      const int32_t p = constraint_set_value(s, true, check);
      lo = std::min(lo, p), hi = std::max(hi, p);
    }
    // Without sets lo and hi still hold their start values, which would fail a limit; the
    // constraint stays ok.
    if (!c->sets) continue;
    if (c->matching == kTotalConstraint) {
      if ((!hs_value_unset(c->min) && lo < c->min) || (!hs_value_unset(c->max) && hi > c->max)) c->ok = 0;
    } else if (c->matching == kMatchConstraint) {
      if (static_cast<int64_t>(hi) - lo > tol) c->ok = 0;
    }
  }
}

void mark_incomplete_constraints() {
  for (constraint_typ* c = first_constraint(); c; c = c->next) {
    // A constraint without a minimum keeps the incomplete flag it had.
    if (hs_value_unset(c->min)) continue;
    c->incomplete = false;
    int open = 0, sets = 0;
    for (constraint_set_typ* s = c->sets; s; s = s->next) {
      ++sets;
      for (wire_set_rule_typ* w = s->wires; w; w = w->next) {
        // Ends the scan of this set, so only wires listed before the first paired one are judged.
        if (w->paired) break;
        const wire_typ* wire = w->wire;
        const bool unrouted_open = wire->isUnrouted() && !wire_is_degenerate(wire) && !wire->fixed();
        const bool conflict = (wire->work_word & wire_route_marks::kConflict) != 0;
        if (unrouted_open || conflict) {
          ++open;
          // One open wire is enough; stopping here counts each set at most once.
          break;
        }
      }
    }
    // A match constraint needs more than 80 percent of its sets open, in whole percent: 4 of 5
    // gives 80 and does not count, 9 of 11 gives 81 and does. An open set implies sets is not
    // zero.
    if (open > 0) c->incomplete = c->matching != kMatchConstraint || open * 100 / sets > 80;
  }
}

void mark_constraint_length_errors(constraint_set_typ* s, int mark, bool count_unrouted) {
  for (wire_set_rule_typ* w = s->wires; w; w = w->next) {
    if (!w->inSet && !route_controls.average_pair_length) continue;
    if ((!w->wire->isUnrouted() || count_unrouted) && !wire_is_degenerate(w->wire)) set_wire_length_error(w->wire, mark);
  }
}

// A set without wires always counts, whatever is selected elsewhere.
bool constraint_set_any_wire_selected(const constraint_set_typ* s) {
  bool selection = false;
  for (const wire_set_rule_typ* w = s->wires; w; w = w->next) {
    if (w->wire->isSelected()) return true;
    selection = true;
  }
  // Without a selected wire of its own the set counts only when nothing is selected.
  return !(selection && any_wire_selected());
}

// -- refreshes -------------------------------------------------------------------------------

void refresh_fromto_constraints(guide_typ* f, wire_typ* wire, bool recount) {
  for (constraint_link_typ* l = constraint_chain_of(f); l; l = l->next) {
    for (constraint_set_typ* s = l->constraint->sets; s; s = s->next) recollect(s, wire, recount);
    notify_limits(l->constraint);
  }
}

void refresh_group_constraints(fromto_group_typ* g, const guide_typ* filter, wire_typ* wire, bool recount) {
  // A deleted group gives up its constraints here, before its chain is walked.
  if (g->flags & group_flag_bits::kDeleted) {
    free_object_constraints(g);
    return;
  }
  for (constraint_link_typ* l = constraint_chain_of(g); l; l = l->next) {
    for (constraint_set_typ* s = l->constraint->sets; s; s = s->next) {
      // The set of the group itself is collected again whatever the filter says; the filter
      // narrows only the sets of single members.
      if (s->object != g && filter && s->object != filter) continue;
      recollect(s, wire, recount);
    }
    notify_limits(l->constraint);
  }
}

void refresh_group_set_constraints(group_set_typ* set, const fromto_group_typ* filter, wire_typ* wire, bool recount) {
  for (constraint_link_typ* l = constraint_chain_of(set); l; l = l->next) {
    for (constraint_set_typ* s = l->constraint->sets; s; s = s->next)
      if (!filter || s->object == filter) recollect(s, wire, recount);
    notify_limits(l->constraint);
  }
}

// A match constraint gets one new set per guide of the net, since guides may have come or gone;
// other kinds refresh their first set in place. The filter limits which new sets are evaluated,
// not which are collected.
void refresh_net_constraints(net_typ* n, const guide_typ* filter, wire_typ* wire, bool recount) {
  for (constraint_link_typ* l = constraint_chain_of(n); l; l = l->next) {
    constraint_typ* c = l->constraint;
    if (c->matching == kMatchConstraint) {
      for (constraint_set_typ* s = c->sets; s;) {
        // Read before the set is freed, as its next pointer is gone afterwards.
        constraint_set_typ* next = s->next;
        free_constraint_set(s, true);
        s = next;
      }
      c->sets = nullptr;
      for (guide_typ* g = n->first_guides; g; g = g->next) {
        constraint_set_typ* s = collect_member_set(c, g, CK_FROMTO);
        s->next = c->sets;
        c->sets = s;
        if (!filter || filter == g) evaluate_constraint_set(s, recount);
        if (wire && path_holds(g, wire)) push_wire_set_link(wire, s);
      }
    } else if (!c->sets) {
      report_unexpected_condition("ckt_constraint", __LINE__, "pcset == NULL");
      continue;
    } else {
      recollect(c->sets, wire, recount);
    }
    notify_limits(c);
  }
}

void refresh_class_constraints(net_class_typ* cls, const net_typ* filter, wire_typ* wire, bool recount) {
  // A forgotten class is treated like a deleted group: its constraints are released and nothing is
  // refreshed.
  if (cls->flags & class_flag_bits::kForgotten) {
    free_object_constraints(cls);
    return;
  }
  for (constraint_link_typ* l = constraint_chain_of(cls); l; l = l->next) {
    for (constraint_set_typ* s = l->constraint->sets; s; s = s->next)
      if (!filter || s->object == filter) recollect(s, wire, recount);
    notify_limits(l->constraint);
  }
}

namespace {
// Works outwards from the from-to to its groups and their group sets, passing the member just
// handled as the filter so that sets of unrelated members are left alone.
void refresh_fromto_with_groups(guide_typ* g, wire_typ* wire) {
  refresh_fromto_constraints(g, wire, false);
  for (const link_typ* l = g->memberships; l; l = l->next) {
    auto* m = static_cast<group_member_typ*>(l->item);
    if (!m || !m->group) continue;
    refresh_group_constraints(m->group, g, wire, false);
    for (const link_typ* k = m->group->group_sets; k; k = k->next)
      refresh_group_set_constraints(static_cast<group_set_typ*>(k->item), m->group, wire, false);
  }
}
}  // namespace

void update_wire_constraints(wire_typ* wire) {
  net_typ* n = wire ? wire->net_ : nullptr;
  if (!n || n->isPower()) return;
  // The refreshes below push the wire's set links again, so the old ones must go first or they
  // would appear twice.
  clear_wire_set_links(wire);
  for (guide_typ* g = n->first_guides; g; g = g->next)
    if ((g->flags & guide_flags::kFromTo) && (g == wire->guide || path_holds(g, wire))) refresh_fromto_with_groups(g, wire);
  // A second guide without a path is refreshed too, although nothing shows that it holds the wire.
  for (guide_typ* g = n->second_guides; g; g = g->next)
    if (!g->path || path_holds(g, wire)) refresh_fromto_with_groups(g, wire);
  refresh_net_constraints(n, nullptr, wire, false);
  for (const link_typ* l = n->classes; l; l = l->next)
    refresh_class_constraints(static_cast<net_class_typ*>(l->item), n, wire, false);
  // Must come last: the marks are derived from the links that the refreshes have just pushed.
  remark_constraint_wire(wire);
}

// The first set with a maximum is only remembered; when a second turns up, both sets and their
// constraints become shared, and a third marks itself. Minimums work the same way. The shared
// flags are only raised here, never cleared.
void remark_constraint_wire(wire_typ* wire) {
  namespace wm = wire_constraint_marks;
  uint8_t marks = 0;
  constraint_set_typ* first_max = nullptr;
  constraint_set_typ* first_min = nullptr;
  for (constraint_set_link_typ* l = wire_set_links(wire); l; l = l->next) {
    constraint_set_typ* s = l->set;
    constraint_typ* c = s->constraint;
    if (!hs_value_unset(c->max)) {
      if (!(marks & wm::kInMax)) {
        marks |= wm::kInMax;
        first_max = s;
      } else {
        marks |= wm::kInTwoMax;
        first_max->max_shared = first_max->constraint->max_shared = true;
        s->max_shared = c->max_shared = true;
      }
    }
    if (!hs_value_unset(c->min)) {
      if (!(marks & wm::kInMin)) {
        marks |= wm::kInMin;
        first_min = s;
      } else {
        marks |= wm::kInTwoMin;
        first_min->min_shared = first_min->constraint->min_shared = true;
        s->min_shared = c->min_shared = true;
      }
    }
  }
  store_wire_marks(wire, marks);
}

namespace {

// Raises the caps of the holders' match constraints of the method to what a
// member's lower value c asks (1.5 times its window floor); every other
// member of a raised holder carries on with that floor.
template <typename Holder, typename Member, typename Next>
void raise_match_caps(const link_typ* holders, int method, int32_t c, const Member* from,
                      const link_typ* (*members)(const Holder*), Next next) {
  for (const link_typ* l = holders; l; l = l->next) {
    auto* holder = static_cast<Holder*>(l->item);
    for (constraint_link_typ* k = constraint_chain_of(holder); k; k = k->next) {
      constraint_typ* match = k->constraint;
      if (match->matching != kMatchConstraint || match->method != method) continue;
      // The floor is c less the window width: c = 1000 with limits 900 and 1000 gives d = 900 and
      // a cap of 1350.
      const int32_t d = c + match->min - match->max;
      const int32_t b = static_cast<int32_t>(1.5 * d);
      // Caps only rise, and a holder whose cap already suffices is not followed further. This
      // keeps the recursion from circling between members that share holders.
      if (match->cap >= b) continue;
      match->cap = b;
      for (const link_typ* q = members(holder); q; q = q->next)
        if (q->item != from) next(static_cast<Member*>(q->item), d);
    }
  }
}

const link_typ* class_nets(const net_class_typ* cls) { return cls->nets; }
const link_typ* set_groups(const group_set_typ* set) { return set->groups; }

// The larger of the two values, where an unset one gives way to the other.
int32_t raised_to(int32_t c, int32_t start) {
  if (!hs_value_unset(start) && (hs_value_unset(c) || c < start)) return start;
  return c;
}

}  // namespace

// The method's net_limits turns the net's total limits into the lower value that is passed on.
// Without such a constraint or conversion only start counts, and if that is unset too the method
// is skipped.
void propagate_caps_from_net(net_typ* n, int32_t start) {
  for (int m = 0; m < kMethodCount; ++m) {
    const method_record* rec = method_record_of(m);
    constraint_typ* total = find_object_rule(constraint_chain_of(n), m, kTotalConstraint);
    int32_t c = kHsUnset;
    if (total && rec && rec->net_limits) {
      int32_t out_max, out_min;
      if (rec->net_limits(n, total->max, total->min, &out_max, &out_min)) c = out_min;
    }
    c = raised_to(c, start);
    if (hs_value_unset(c)) continue;
    raise_match_caps<net_class_typ, net_typ>(n->classes, m, c, n, class_nets, propagate_caps_from_net);
  }
}

// Same walk one level up, through group sets; a group's total minimum is used directly, without
// conversion.
void propagate_caps_from_group(fromto_group_typ* g, int32_t start) {
  for (int m = 0; m < kMethodCount; ++m) {
    constraint_typ* total = find_object_rule(constraint_chain_of(g), m, kTotalConstraint);
    const int32_t c = raised_to(total ? total->min : kHsUnset, start);
    if (hs_value_unset(c)) continue;
    raise_match_caps<group_set_typ, fromto_group_typ>(g->group_sets, m, c, g, set_groups, propagate_caps_from_group);
  }
}

void set_length_setup(void (*setup)()) { length_setup = setup; }

// Does nothing while the constraint model is unchanged. An installed setup hook runs instead of
// length_control, not in addition to it.
void incrementalOptimizeConstraints() {
  if (!constraint_model_changed()) return;
  if (length_setup) length_setup();
  else length_control(false);
}
