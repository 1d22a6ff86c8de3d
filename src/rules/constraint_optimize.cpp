// Planning how much each wire must grow so that every constraint can be
// met: the share factors K of the wire records, the windows of match
// constraints and the member windows of relative constraints.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include "runtime/controls.h"
#include "database/guide.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "rules/routing_controls.h"
#include "rules/constraint_methods.h"
#include "rules/constraints.h"
#include "rules/high_speed_props.h"
#include "rules/method_rules.h"
#include "database/rule_holders.h"
#include "runtime/messages.h"
#include "runtime/ptrset.h"

namespace {

// The budget of one search. optimize_set and optimize_constraint call each other through shared
// wires and count one step per call; once it is spent they report failure, so a dense web of
// shared wires ends in a refusal.
constexpr int kMaxSteps = 10000;

// One instance outlasts the calls. adjusted holds the wires whose growth is on trial further up
// the recursion. held is the result wire_held_by_constraints reads until optimizeConstraints
// clears it. ignore_upper is refreshed there too, so optimizeConstraint works with the setting of
// the last full run.
struct run_state {
  bool ignore_upper = false;
  const void* last_object = nullptr;
  int32_t remembered_tolerance = kHsUnset;
  int32_t remembered_spread = kHsUnset;
  std::unordered_set<const wire_typ*> adjusted;
  std::unordered_set<const wire_typ*> held;
};
run_state& st() {
  static run_state s;
  return s;
}

bool unset(int32_t v) { return hs_value_unset(v); }

// At least 1 even when pseudo_inch is below 1000, so the halving of a need in optimize_set comes
// to an end.
int32_t min_step() { return std::max<int32_t>(1, pseudo_inch / 1000); }

bool step(int* steps) { return ++*steps <= kMaxSteps; }

bool pair_doubled(const constraint_set_typ* s, const wire_set_rule_typ* r) {
  return r->paired && route_controls.average_pair_length && s->constraint->averaging;
}

bool wire_shared(const wire_typ* w) { return wire_shared_by_fromtos(w); }

// A wire has a record in each set it belongs to, with its own K. They must move together,
// otherwise two constraints would plan the same wire at different lengths.
void add_to_K(const wire_typ* w, double r) {
  for (constraint_set_link_typ* l = wire_set_links(w); l; l = l->next)
    for (wire_set_rule_typ* rec = l->set->wires; rec; rec = rec->next)
      if (rec->wire == w) rec->K += r;
}
void set_K(const wire_typ* w, double v) {
  for (constraint_set_link_typ* l = wire_set_links(w); l; l = l->next)
    for (wire_set_rule_typ* rec = l->set->wires; rec; rec = rec->next)
      if (rec->wire == w) rec->K = v;
}
double K_of(const wire_typ* w, const constraint_set_typ* s) {
  for (const wire_set_rule_typ* rec = s->wires; rec; rec = rec->next)
    if (rec->wire == w) return rec->K;
  return 1.0;
}

// Compares link by link, so the same sets in a different order count as different, and so do
// chains of unequal length.
bool same_set_chains(const wire_typ* a, const wire_typ* b) {
  const constraint_set_link_typ* x = wire_set_links(a);
  const constraint_set_link_typ* y = wire_set_links(b);
  for (; x && y; x = x->next, y = y->next)
    if (x->set != y->set) return false;
  return !x && !y;
}

bool shares_wires(const constraint_typ* c) { return c->max_shared || c->min_shared; }

bool optimize_set(int depth, constraint_set_typ* s, double x, int32_t* added, int* steps, bool skip_shared,
                  bool check_max, bool fix_min, bool commit);
bool optimize_constraint(int depth, constraint_typ* c, double x, int32_t* added, int* steps, bool count_unrouted,
                         bool clamp, bool commit, bool second_pass);

// The other sets of the wire accept its growth (their maximums and windows).
bool neighbours_accept(int depth, const wire_typ* w, const constraint_set_typ* s, double x, int32_t* added,
                       int* steps, bool check_max, bool commit) {
  *added = 0;
  // A dry run over the neighbours. With fix_min false they are asked whether their maximum still
  // holds, not to make up a minimum, and one refusal ends the test before anything is committed.
  for (constraint_set_link_typ* l = wire_set_links(w); l; l = l->next) {
    if (l->set == s) continue;
    int32_t a = 0;
    const bool match = l->set->constraint->matching == kMatchConstraint;
    if (!optimize_set(depth + 1, l->set, x, &a, steps, match, check_max, false, false)) return false;
  }
  if (!commit) return true;
  // Reached once the neighbours have agreed. The commit matters for match constraints, whose other
  // members may have to grow along with the longer wire.
  for (constraint_set_link_typ* l = wire_set_links(w); l; l = l->next) {
    if (l->set == s) continue;
    int32_t a = 0;
    const bool match = l->set->constraint->matching == kMatchConstraint;
    optimize_set(depth + 1, l->set, x, &a, steps, match, check_max, false, true);
    *added += a;
  }
  return true;
}

// The margin a chained constraint keeps inside both ends of its window. With min 1000, max 1200
// and x 0.25 it is 50, so optimize_set wants a plan from 1050 to 1150.
int32_t extra_allowance(const constraint_typ* c, double x) {
  if (x > 0 && c->chained && !unset(c->min) && !unset(c->max)) return static_cast<int32_t>(x * (c->max - c->min));
  return 0;
}

// Raises the plan of one set towards its minimum by adding to the K of its wires, as far as the
// other sets on those wires agree. With commit false the trials are undone and K ends as it began.
// True can also mean that just part of the shortfall was placed, after the full amount was
// refused.
bool optimize_set(int depth, constraint_set_typ* s, double x, int32_t* added, int* steps, bool skip_shared,
                  bool check_max, bool fix_min, bool commit) {
  *added = 0;
  if (!step(steps)) return false;
  if (s->missing_factor) return true;
  constraint_typ* c = s->constraint;
  const int32_t p = constraint_set_value(s, true, true);
  const int32_t e = extra_allowance(c, x);
  const bool too_long = check_max && !unset(c->max) && static_cast<int64_t>(c->max) - e < p;
  // Done in 64 bits because min plus the margin can exceed the 32-bit range. With fix_min false
  // the minimum counts as met and the maximum alone decides.
  const bool min_met = !fix_min || c->ignored || unset(c->min) || static_cast<int64_t>(p) >= static_cast<int64_t>(c->min) + e;
  if (min_met && !too_long) return true;
  // A set already being worked on further up the recursion refuses, which breaks cycles through
  // shared wires. Each path out below has to clear the flag, or the set would go on refusing.
  if (s->busy) return false;
  s->busy = true;
  bool ok = false;
  if (min_met) {
    // The set is too long and is not shortened here. A match can still take it by moving its
    // window up and lengthening its other members, unless it is already adjusting. A plan that
    // merely intrudes on the margin is refused.
    if (c->max < p && c->matching == kMatchConstraint && !c->adjusting) {
      int32_t a = 0;
      if (optimize_constraint(depth + 1, c, x, &a, steps, true, true, false, false)) {
        ok = true;
        *added += a;
        if (commit) optimize_constraint(depth + 1, c, x, &a, steps, true, true, true, false);
      }
    }
    s->busy = false;
    return ok;
  }
  double need = static_cast<double>(c->min) + e - p;
  const double first_need = need;
  auto candidate = [&](const wire_set_rule_typ* r) {
    return !r->wire->fixed() && r->inSet && !(skip_shared && wire_shared(r->wire)) && r->actual != 0;
  };
  // Turns missing length into an increase of K: a need of 100 on an actual length of 400 gives
  // 0.25. An averaged pair gets 0.5, because growth of one wire counts half in the average.
  auto ratio_of = [&](const wire_set_rule_typ* r, double n) {
    double ratio = n / r->actual;
    if (pair_doubled(s, r)) ratio *= 2.0;
    return ratio;
  };
  // When the candidates of a total constraint belong to the same sets, those sets see the same
  // growth whichever wire takes it. The last candidate then gets the whole need without a trial.
  if (c->matching == kTotalConstraint) {
    const wire_set_rule_typ* last = nullptr;
    bool one_chain = true;
    for (const wire_set_rule_typ* r = s->wires; r; r = r->next) {
      if (!candidate(r) || ratio_of(r, need) == 0) continue;
      if (last && last->wire != r->wire && !same_set_chains(last->wire, r->wire)) one_chain = false;
      last = r;
    }
    if (last && one_chain) {
      if (commit) add_to_K(last->wire, ratio_of(last, need));
      *added += static_cast<int32_t>(need);
      s->busy = false;
      return true;
    }
  }
  // If a need of 800 is refused and 400 accepted, 400 is placed and then 200, 100 and so on are
  // tried until the need falls below min_step. These halves add up to less than 800, so the rounds
  // do not overshoot the minimum.
  while (need > 0) {
    const wire_set_rule_typ* kept = nullptr;
    double kept_score = 0;
    bool counted = false;
    for (const wire_set_rule_typ* r = s->wires; r; r = r->next) {
      // A wire on trial further up is skipped, as growing it again would stack a second ratio on
      // the first.
      if (!candidate(r) || st().adjusted.count(r->wire)) continue;
      const double ratio = ratio_of(r, need);
      if (ratio == 0) continue;
      const double saved = K_of(r->wire, s);
      add_to_K(r->wire, ratio);
      st().adjusted.insert(r->wire);
      int32_t a = 0;
      const bool check = c->matching == kMatchConstraint && check_max;
      if (neighbours_accept(depth, r->wire, s, x, &a, steps, check, false)) {
        counted = true;
        const double score = static_cast<double>(r->distance) * ratio + a;
        if (!kept || score < kept_score || (score == kept_score && kept->unrouted)) {
          kept = r;
          kept_score = score;
        }
      } else {
        // The full ratio was refused. A growth of one min_step shows whether the wire has any
        // room; if no wire has, halving the need is pointless and the loop ends.
        set_K(r->wire, saved);
        const double small = r->distance ? static_cast<double>(min_step()) / r->distance : 0.0;
        add_to_K(r->wire, small);
        if (neighbours_accept(depth, r->wire, s, x, &a, steps, check, false)) counted = true;
      }
      set_K(r->wire, saved);
      st().adjusted.erase(r->wire);
      if (kept && !shares_wires(c)) break;
    }
    if (kept) {
      *added += static_cast<int32_t>(kept_score);
      if (commit) {
        add_to_K(kept->wire, ratio_of(kept, need));
        int32_t a = 0;
        neighbours_accept(depth, kept->wire, s, x, &a, steps, c->matching == kMatchConstraint && check_max, true);
      }
      if (need == first_need) {
        ok = true;
        break;
      }
      need = need / 2 < min_step() ? 0 : need / 2;
      ok = true;
      continue;
    }
    if (!counted) break;
    // Halving is reserved for x equal to 0. With another x the set gets the full amount or
    // nothing.
    need = x != 0 ? 0 : (need / 2 < min_step() ? 0 : need / 2);
  }
  s->busy = false;
  return ok;
}

// -- match windows -----------------------------------------------------------------------------

// The target of a match: the largest member target, each member asking for
// at least its reference and its current value, within its bounds.
int32_t match_target(const constraint_typ* c) {
  int32_t m = 0, fixed = 0;
  for (const constraint_set_typ* s = c->sets; s; s = s->next) m = std::max(m, constraint_set_value(s, false, false));
  int32_t target = unset(c->min) ? 0 : c->min;
  for (const constraint_set_typ* s = c->sets; s; s = s->next) {
    const int32_t cur = std::max(s->reference, m);
    fixed = std::max(fixed, constraint_set_fixed_value(s, true, true));
    int32_t a = m == 0 ? s->reference : cur;
    if (!unset(s->lower) && a < s->lower) a = s->lower;
    if (!unset(s->upper) && a > s->upper) a = s->upper;
    // Length that cannot change outranks the upper bound. With reference 800, m 1000 and upper 900
    // the member asks for 900, but with fixed at 1100 it asks for 1100. fixed is a running
    // maximum, so members earlier in the list count too.
    if (fixed >= cur && a < fixed) a = fixed;
    target = std::max(target, a);
  }
  if (c->source) c->source->work[1] = target;
  return target;
}

const char* object_word(int kind) {
  switch (kind) {
    case CK_GROUP: return "Group";
    case CK_GROUP_SET: return "Group_set";
    case CK_NET: return "Net";
    case CK_CLASS: return "Class";
    default: return nullptr;
  }
}
const char* member_word(int kind) {
  switch (kind) {
    case CK_GROUP_SET: return "group";
    case CK_CLASS: return "net";
    default: return "fromto";
  }
}

// Places the window of a match constraint; whether it fits.
bool place_match_window(constraint_typ* c, int32_t tol, int32_t lower_bound, int32_t largest_current, bool commit) {
  const int32_t t = match_target(c);
  if (t > 0) {
    c->max = t;
    c->min = t - tol;
    // The window slides as a whole and keeps its width. Target 1000 and tolerance 100 give 900 to
    // 1000; a lower bound of 950 moves that to 950 to 1050.
    if (!unset(lower_bound) && lower_bound > c->min) {
      c->min = lower_bound;
      c->max = c->min + tol;
    }
    // A target below the tolerance would start the window below zero: 60 with tolerance 100 gives
    // -40, which becomes 0 to 100.
    if (c->min < 0) {
      c->min = 0;
      c->max = tol;
    }
  } else {
    c->min = 0;
    c->max = tol;
  }
  // The cap keeps one very long member from dragging the others after it. A window starting within
  // 1.1 times the lower bound passes, since that bound forces nearly this length anyway.
  if (!st().ignore_upper && c->cap > 0 && c->cap < c->min &&
      (unset(lower_bound) || static_cast<int32_t>(1.1 * lower_bound) < c->min)) {
    // A dry run refuses, and the caller puts back the min and max overwritten above. A committed
    // run goes on with a window that starts at the cap.
    if (!commit) return false;
    if (const char* word = object_word(c->objectKind)) {
      char name[256];
      constraint_object_name(c->object, c->objectKind, name, sizeof name);
      emit_message("matchLengthCap", word, name, member_word(c->objectKind), "1.50");
    }
    c->min = c->cap;
    c->max = c->cap + tol;
  }
  (void)largest_current;
  return true;
}

// -- relative windows ------------------------------------------------------------------------

relative_entry* entry_of(const constraint_typ* c, const constraint_set_typ* s) {
  if (c->objectKind == CK_GROUP)
    return relative_of_fromto(static_cast<const fromto_group_typ*>(c->object), static_cast<const guide_typ*>(s->object), false);
  if (c->objectKind == CK_GROUP_SET)
    return relative_of_group(static_cast<const group_set_typ*>(c->object), static_cast<const fromto_group_typ*>(s->object), false);
  return nullptr;
}

bool entry_empty(const relative_entry* e) {
  return unset(e->delta) && unset(e->tolerance) && !ratio_given(e->ratio_tolerance);
}

bool place_relative_windows(constraint_typ* c) {
  constraint_set_typ* reference = nullptr;
  bool any_given = false;
  // A member the rule does not name (or names "off") leaves the rule
  // without a member to measure from.
  bool zero_entries = false;
  for (constraint_set_typ* s = c->sets; s; s = s->next) {
    const relative_entry* e = entry_of(c, s);
    if (!e || !e->in_rule) return false;
    if (!entry_empty(e)) any_given = true;
    if (e->delta == 0 && e->tolerance == 0) zero_entries = true;
  }
  if (any_given)
    for (constraint_set_typ* s = c->sets; s && !reference; s = s->next)
      if (entry_empty(entry_of(c, s))) reference = s;
  // Otherwise the longest member, among those asked to keep no delta and no
  // tolerance to it where there are such.
  if (!reference)
    for (constraint_set_typ* s = c->sets; s; s = s->next) {
      const relative_entry* e = entry_of(c, s);
      if (zero_entries && (e->delta != 0 || e->tolerance != 0)) continue;
      if (!reference || s->reference > reference->reference) reference = s;
    }
  if (!reference) return false;
  auto own_sum = [](const constraint_set_typ* set) {
    int64_t sum = 0;
    for (const wire_set_rule_typ* r = set->wires; r; r = r->next)
      if (r->inSet) sum += r->actual;
    return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  };
  const int32_t s_ref = own_sum(reference);
  int32_t c_ref = s_ref;
  const bool bounded = c->objectKind == CK_GROUP && (!unset(reference->lower) || !unset(reference->upper));
  if (c->objectKind == CK_GROUP) {
    if (!unset(reference->lower)) c_ref = std::max(c_ref, reference->lower);
    if (!unset(reference->upper)) c_ref = std::min(c_ref, reference->upper);
  }
  // The member furthest above its window pulls the reference up.
  int32_t excess = 0, width = 0;
  for (const constraint_set_typ* set = c->sets; set; set = set->next) {
    if (unset(set->relative_max)) continue;
    // relative_max still holds the window of an earlier call, as new ones are written at the end.
    // A length of 1300 against 1200 gives an excess of 100, which lifts a reference of 1000 to
    // 1100.
    const int32_t over = own_sum(set) - set->relative_max;
    if (over > excess) {
      excess = over;
      width = unset(set->relative_min) ? 0 : set->relative_max - set->relative_min;
    }
  }
  int32_t target, upper;
  if (excess > 0 && c_ref != 0) {
    target = c_ref + excess;
    upper = target + width;
  } else if (bounded) {
    target = upper = c_ref;
  } else {
    target = reference->relative_min;
    upper = reference->relative_max;
  }
  const int32_t value = unset(target) ? s_ref : target;
  (void)upper;
  for (constraint_set_typ* set = c->sets; set; set = set->next) {
    if (set == reference) {
      set->relative_max = value;
      set->relative_min = unset(target) ? value : target;
      continue;
    }
    const relative_entry* e = entry_of(c, set);
    // The window is centred on the base plus delta, and a ratio is taken of that sum. Base 1000,
    // delta 50 and tolerance 20 give 1030 to 1070; with nothing given, 5 percent yields 950 to
    // 1050.
    const int32_t b = unset(e->delta) ? value : value + e->delta;
    int32_t t;
    if (!unset(e->tolerance)) t = e->tolerance;
    else if (ratio_given(e->ratio_tolerance)) t = static_cast<int32_t>(b * e->ratio_tolerance);
    else t = static_cast<int32_t>(b * 0.05);
    set->relative_min = b - t;
    set->relative_max = b + t;
  }
  return true;
}

bool optimize_constraint(int depth, constraint_typ* c, double x, int32_t* added, int* steps, bool count_unrouted,
                         bool clamp, bool commit, bool second_pass) {
  *added = 0;
  const int32_t tol = unset(c->max) ? 0 : c->max - (unset(c->min) ? 0 : c->min);
  if (c->object != st().last_object) {
    st().last_object = c->object;
    st().remembered_spread = kHsUnset;
  }
  if (!step(steps)) return false;
  const int32_t saved_min = c->min, saved_max = c->max;
  const int32_t e = extra_allowance(c, x);
  int counted = 0;
  int32_t lo_p = INT32_MAX, hi_p = INT32_MIN, hi_c = INT32_MIN;
  int32_t smallest_upper = kHsUnset, largest_lower = kHsUnset;
  for (constraint_set_typ* s = c->sets; s; s = s->next) {
    int32_t p = constraint_set_value(s, true, count_unrouted);
    const int32_t cur = constraint_set_value(s, false, false);
    if (s->missing_factor || (!s->wires && !s->terms)) continue;
    ++counted;
    if (!unset(s->upper) && (unset(smallest_upper) || s->upper < smallest_upper)) smallest_upper = s->upper;
    if (!unset(s->lower) && (unset(largest_lower) || s->lower > largest_lower)) largest_lower = s->lower;
    if (second_pass) {
      if (!unset(s->lower)) p = std::max(p, s->lower);
      if (!unset(s->upper)) p = std::min(p, s->upper);
    }
    lo_p = std::min(lo_p, p), hi_p = std::max(hi_p, p), hi_c = std::max(hi_c, cur);
  }
  // With fewer than two usable members there is nothing to compare, so the match is set aside.
  if (c->matching == kMatchConstraint && counted < 2) c->ignored = true;
  if (!counted) return true;
  if (!unset(largest_lower))
    for (constraint_set_typ* s = c->sets; s; s = s->next) {
      // A member shorter than the largest lower bound less the tolerance could not share a window
      // with the member holding that bound. With 1000 and a tolerance of 100 the others get at
      // least 900, and the bound itself raises the cap to at least 1500.
      s->lower = std::max(unset(s->lower) ? INT32_MIN : s->lower, largest_lower - tol);
      c->cap = std::max(c->cap, static_cast<int32_t>(1.5 * s->lower));
    }
  if (c->adjusting) {
    if (!unset(c->min) && lo_p < c->min && !c->ignored) return false;
    if (!unset(c->max) && c->max < hi_p) return false;
  }
  bool result = true;
  if (c->matching == kMatchConstraint) {
    if (!place_match_window(c, tol, largest_lower, hi_c, commit)) {
      c->min = saved_min, c->max = saved_max;
      return false;
    }
  } else if (c->matching == kRelativeConstraint) {
    c->skip = 0;
    if (!place_relative_windows(c)) c->skip = 1;
  } else {
    st().remembered_tolerance = st().remembered_spread = kHsUnset;
    const bool max_ok = unset(c->max) || c->max >= hi_p || !count_unrouted;
    const bool min_ok = unset(c->min) || static_cast<int64_t>(lo_p) >= static_cast<int64_t>(c->min) + e || c->ignored;
    if (max_ok && min_ok) {
      if (commit) c->ok = 1;
      return true;
    }
    if (commit && x == 0) c->ok = 0;
    st().remembered_spread = tol;
  }
  // The second pass just places the window. Leaving here skips the restore at the end, so the new
  // min and max stay even if members cannot reach them.
  if (second_pass) return true;
  // Lengthen the sets that fall short.
  c->adjusting = 1;
  for (constraint_set_typ* s = c->sets; s && result; s = s->next) {
    int32_t a = 0;
    // The dry run stops at the first set that cannot be served, and the commit loop below is then
    // skipped altogether.
    result = optimize_set(depth + 1, s, 0, &a, steps, c->matching == kMatchConstraint, count_unrouted, true, false);
  }
  if (result && commit && clamp)
    for (constraint_set_typ* s = c->sets; s; s = s->next) {
      int32_t a = 0;
      optimize_set(depth + 1, s, 0, &a, steps, c->matching == kMatchConstraint, count_unrouted, true, true);
      *added += a;
    }
  c->adjusting = 0;
  if (result && clamp) c->ok = 1;
  if (!result && commit && clamp && x == 0 && c->matching == kMatchConstraint) c->ok = 0;
  // A trial or a failed attempt must leave the window as it was; otherwise the next attempt would
  // take its limits from a rejected one.
  if (!commit || !result || !clamp) c->min = saved_min, c->max = saved_max;
  return result;
}

// Receives the constraint pointers themselves, not addresses of array slots as with the standard
// qsort. An unset minimum becomes INT64_MIN, so those constraints go last.
int by_min_descending(const void* a, const void* b) {
  const auto* x = static_cast<const constraint_typ*>(a);
  const auto* y = static_cast<const constraint_typ*>(b);
  const int64_t mx = unset(x->min) ? INT64_MIN : x->min, my = unset(y->min) ? INT64_MIN : y->min;
  return mx > my ? -1 : mx < my ? 1 : 0;
}
int totals_first(const void* a, const void* b) {
  const int x = static_cast<const constraint_typ*>(a)->matching != kTotalConstraint;
  const int y = static_cast<const constraint_typ*>(b)->matching != kTotalConstraint;
  return x - y;
}

}  // namespace

// The order of the stages matters: sharing marks, caps, the sort and the member bounds have to be
// in place before optimize_constraint uses them. Growth committed for one constraint is then part
// of what the next one finds. A run with x equal to 0 first takes back excessive plans; another x
// looks for chained matches, which get a margin if x is positive.
void optimizeConstraints(double x) {
  run_state& s = st();
  s.ignore_upper = get_ctrl_value("ignore_upper_limit") == 1;
  s.adjusted.clear();
  s.held.clear();
  std::vector<wire_typ*> wires;
  for (constraint_typ* c = first_constraint(); c; c = c->next) {
    c->max_shared = c->min_shared = c->chained = false;
    for (constraint_set_typ* set = c->sets; set; set = set->next) {
      set->max_shared = set->min_shared = false;
      for (wire_set_rule_typ* r = set->wires; r; r = r->next) wires.push_back(r->wire);
    }
  }
  std::sort(wires.begin(), wires.end());
  wires.erase(std::unique(wires.begin(), wires.end()), wires.end());
  for (wire_typ* w : wires) remark_constraint_wire(w);

  if (x == 0) {
    for (constraint_typ* c = first_constraint(); c; c = c->next) {
      c->ignored = !unset(c->max) && !unset(c->min) && c->max < c->min;
      for (constraint_set_typ* set = c->sets; set; set = set->next) {
        int64_t sum = 0;
        for (const wire_set_rule_typ* r = set->wires; r; r = r->next) sum += r->actual;
        // The clamp comes before the cast, as converting a double beyond the int range is
        // undefined. A sum of 1000 lifts a cap of 900 to 1200.
        const double raised = std::min(1.2 * static_cast<double>(sum), 2147483647.0);
        if (raised > c->cap) c->cap = static_cast<int32_t>(raised);
      }
      // Plans above their limits are taken back first.
      for (constraint_set_typ* set = c->sets; set; set = set->next) {
        const int32_t current = constraint_set_value(set, true, true);
        if (current <= 0) continue;
        double r = 0;
        if (c->matching == kMatchConstraint && !s.ignore_upper && current > c->cap && c->cap > 0) {
          // The excess share plus a tenth for headroom. A plan of 1250 against a cap of 1000 gives
          // 0.2 + 0.1, so K drops by 0.3.
          r = static_cast<double>(current - c->cap) / current + 0.1;
        } else if (c->matching == kTotalConstraint && !unset(c->max) && c->max > 0 && set->objectKind != CK_VIRTUAL_FROMTO) {
          const int32_t m = std::max(c->max, set->reference);
          if (current > m) r = static_cast<double>(current - m) / current + 0.1;
        }
        if (r <= 0) continue;
        for (wire_set_rule_typ* rec = set->wires; rec; rec = rec->next) {
          if (rec->wire->fixed()) continue;
          // Taking r from a K no larger than r would give zero or less; 0.01 keeps the factor
          // positive.
          if (rec->K > r) add_to_K(rec->wire, -r);
          else set_K(rec->wire, 0.01);
        }
      }
    }
  } else {
    // The first match whose maximum is another constraint's minimum on the same member.
    for (constraint_typ* c = first_constraint(); c && !c->chained; c = c->next) {
      if (c->matching != kMatchConstraint) continue;
      for (constraint_set_typ* set = c->sets; set && !c->chained; set = set->next)
        for (wire_set_rule_typ* r = set->wires; r && !c->chained; r = r->next)
          for (constraint_set_link_typ* l = wire_set_links(r->wire); l; l = l->next)
            if (l->set->constraint != c && l->set->object == set->object && l->set->constraint->min == c->max) {
              c->chained = true;
              break;
            }
    }
  }

  std::vector<void*> order;
  for (constraint_typ* c = first_constraint(); c; c = c->next) order.push_back(c);
  if (!order.empty()) {
    // Positive x puts totals before the rest, otherwise the largest minimum goes first. The loops
    // below walk the relinked list, so this decides which constraint claims growth first.
    qsort4(order.data(), static_cast<int>(order.size()), x > 0 ? totals_first : by_min_descending);
    relink_constraints(order.data(), static_cast<int>(order.size()));
  }

  for (constraint_typ* c = first_constraint(); c; c = c->next) {
    if (c->matching != kMatchConstraint) continue;
    for (constraint_set_typ* set = c->sets; set; set = set->next) {
      for (constraint_link_typ* l = constraint_chain_of(set->object); l; l = l->next) {
        const constraint_typ* t = l->constraint;
        // Total constraints on the same member narrow its bounds to the smallest maximum and the
        // largest minimum. Another method is skipped, as its limits are not comparable with these
        // values.
        if (t->matching != kTotalConstraint || t->method != c->method) continue;
        if (!unset(t->max) && (unset(set->upper) || t->max < set->upper)) set->upper = t->max;
        if (!unset(t->min) && (unset(set->lower) || t->min > set->lower)) set->lower = t->min;
      }
      const int32_t fixed = static_cast<int32_t>(1.5 * constraint_set_fixed_value(set, true, true));
      // Length that cannot change needs room under the cap: a fixed 1000 raises it to at least
      // 1500.
      if (fixed > c->cap) c->cap = fixed;
    }
  }

  int steps = 0;
  for (constraint_typ* c = first_constraint(); c; c = c->next) {
    int32_t added = 0;
    // A fresh budget, so one hard search does not starve the constraints after it.
    steps = 0;
    optimize_constraint(0, c, x, &added, &steps, true, true, true, false);
  }
  if (x == 0)
    for (constraint_typ* c = first_constraint(); c; c = c->next)
      if (c->matching == kMatchConstraint && !c->ok) {
        int32_t added = 0;
        steps = 0;
        // A match that could not be met still needs a window; this pass places one without
        // changing K.
        optimize_constraint(0, c, x, &added, &steps, true, true, true, true);
      }

  // Hold the wires of a lone set at its maximum while many fall short.
  for (constraint_typ* c = first_constraint(); c; c = c->next) {
    if (c->min == c->max || !c->sets) continue;
    int below = 0, at_max = 0;
    for (constraint_set_typ* set = c->sets; set; set = set->next) {
      if (!set->wires || set->missing_factor) continue;
      if (!unset(c->min) && constraint_set_value(set, false, false) < c->min) ++below;
      if (constraint_set_value(set, true, true) == c->max) ++at_max;
    }
    if (at_max != 1 || below <= 5) continue;
    for (constraint_set_typ* set = c->sets; set; set = set->next)
      if (constraint_set_value(set, true, true) == c->max)
        for (wire_set_rule_typ* r = set->wires; r; r = r->next)
          if (!(wire_constraint_mark_bits(r->wire) & wire_constraint_marks::kInTwoMin)) s.held.insert(r->wire);
  }
  set_constraint_model_changed(false);
}

bool wire_held_by_constraints(const wire_typ* wire) { return st().held.count(wire) != 0; }

// With commit false this tests whether the constraint can be met and puts K, min and max back.
// Sharing marks and list order are those of the last optimizeConstraints.
bool optimizeConstraint(constraint_typ* c, double x, bool commit) {
  int steps = 0;
  int32_t added = 0;
  return optimize_constraint(0, c, x, &added, &steps, true, true, commit, false);
}

bool optimizeConstraintSet(constraint_set_typ* s, double x, bool commit, int32_t* added) {
  int steps = 0;
  int32_t a = 0;
  const bool ok = optimize_set(0, s, x, &a, &steps, s->constraint->matching == kMatchConstraint, true, true, commit);
  if (added) *added = a;
  return ok;
}
