// The heading of each constraint and the line of each member set in the
// length-type rule reports.
#include <cstdio>

#include "database/guide.h"
#include "database/library.h"
#include "database/net.h"
#include "rules/constraint_methods.h"
#include "rules/constraints.h"
#include "rules/high_speed_props.h"
#include "rules/pin_electrical.h"

namespace {

// An unset value prints as 0.0, so a zero in a limit column can also mean that no limit was given.
double user(const constraint_typ* c, int32_t v) {
  return hs_value_unset(v) ? 0.0 : convert_value_units(v, method_unit(c->method));
}

// One selected wire is enough. A constraint without sets counts as selected, so its heading still
// prints.
bool any_set_selected(const constraint_typ* c) {
  for (const constraint_set_typ* s = c->sets; s; s = s->next)
    if (constraint_set_any_wire_selected(s)) return true;
  return !c->sets;
}

// A group whose kind bits are exactly those of a net's or a class's arc group is shown as NET or
// CLASS. The mask drops the other flags first, so they do not upset the comparison.
const char* kind_word(const constraint_typ* c) {
  if (c->objectKind == CK_GROUP) {
    const uint32_t kinds = static_cast<const fromto_group_typ*>(c->object)->flags & group_flag_bits::kKindMask;
    if (kinds == kArcGroupOfNet) return "NET";
    if (kinds == kArcGroupOfClass) return "CLASS";
  }
  return constraint_kind_name(c->objectKind);
}

}  // namespace

// Uses the same selection test as report_constraint_set_line, so a constraint with sets but no
// selected wire leaves neither heading nor lines. The titles chosen here have to agree with the
// columns printed there; a change to one needs the same change in the other.
void report_constraint_heading(FILE* f, const constraint_typ* c, bool brief) {
  if (!any_set_selected(c)) return;
  char name[256];
  constraint_object_name(c->object, c->objectKind, name, sizeof name);
  std::fprintf(f, "%s %s :", kind_word(c), name);
  if (c->matching == kMatchConstraint) {
    const char* m = method_short_name(c->method);
    // The minimum is shown as the target and the width of the window as the tolerance: 1000 to
    // 1100 reads Target 1000, Toler 100.
    std::fprintf(f, " Target %s=%10.4f", m, user(c, c->min));
    std::fprintf(f, " Toler=%10.4f", convert_value_units(static_cast<double>(c->max) - c->min, method_unit(c->method)));
    std::fprintf(f, " Range=%10.4f to %10.4f\n", user(c, c->min), user(c, c->max));
  } else {
    std::fputs("\n", f);
  }
  // A value title joins a word and this method name in 6 + 1 + 3 characters, the 10 that a number
  // takes in the member lines. A method name longer than three characters would push the titles to
  // the right.
  const char* M = method_short_name(c->method);
  switch (c->objectKind) {
    case CK_NET:
      if (brief) {
        std::fprintf(f, "\n%-20s %6s %3s %2s %10s %7s\n", "Fromto Name", "Total", M, "LF", "Pair Avg", "Status");
        std::fprintf(f, "%-20s %10s %2s %10s %7s %8s\n", "-----------", "---------", "--", "--------", "------",
                     "--------");
      } else {
        std::fprintf(f, "\n%-20s %10s %6s %3s %6s %3s %6s %3s %2s %10s %7s\n", "FromTo Name", "Manhattan", "Routed", M,
                     "Via", M, "Total", M, "LF", "Pair Avg", "Status");
        std::fprintf(f, "%-20s %10s %10s %10s %10s %2s %10s %7s\n", "-----------", "---------", "----------",
                     "-------", "---------", "--", "--------", "------");
      }
      break;
    case CK_CLASS:
      if (brief) {
        std::fprintf(f, "\n%-15s  %6s %3s %2s %10s %7s\n", "Net Name", "Total", M, "LF", "Pair Avg", "Status");
        std::fprintf(f, "%-15s  %10s %2s %10s %7s\n", "--------", "---------", "--", "--------", "------");
      } else {
        std::fprintf(f, "\n%-15s %10s %6s %3s %6s %3s %6s %3s %2s %10s %7s\n", "Net Name", "Manhattan", "Routed", M,
                     "Via", M, "Total", M, "LF", "Pair Avg", "Status");
        std::fprintf(f, "%-15s %10s %10s %10s %10s %2s %10s %7s\n", "--------", "---------", "----------", "-------",
                     "---------", "--", "--------", "------");
      }
      break;
    case CK_GROUP_SET:
      if (brief) {
        std::fprintf(f, "\n%-20s %6s %3s %2s %10s %7s\n", "Group Name", "Total", M, "LF", "Pair Avg", "Status");
        std::fprintf(f, "%-20s %10s %2s %10s %7s\n", "-----------", "---------", "--", "--------", "------");
      } else if (c->matching == kRelativeConstraint) {
        // Members of a relative constraint have windows of their own, so Max and Min stand where
        // the other layout has the Manhattan column.
        std::fprintf(f, "\n%-15s %-5s %-4s %-5s %-4s %6s %3s %6s %3s %6s %3s %2s %7s\n", "Group Name", "  Max", M,
                     "  Min", M, "Routed", M, "Via", M, "Total", M, "LF", "Status");
        std::fprintf(f, "%-15s %10s %10s %10s %10s %10s %2s %7s\n", "-----------", "----------", "----------",
                     "----------", "-------", "---------", "--", "------");
      } else {
        // There is no Pair Avg title here because the full member line leaves that value out for
        // groups.
        std::fprintf(f, "\n%-15s %10s %6s %3s %6s %3s %6s %3s %2s %7s\n", "Group Name", "Manhattan", "Routed", M,
                     "Via", M, "Total", M, "LF", "Status");
        std::fprintf(f, "%-15s %10s %10s %10s %10s %2s %7s\n", "----------", "---------", "----------", "------",
                     "---------", "--", "------");
      }
      break;
    case CK_GROUP:
      if (brief) {
        // The fromtos of a group can come from different nets, hence the closing net column, which
        // the net layout does without.
        std::fprintf(f, "\n%-20s %6s %3s %2s %10s %7s %8s\n", "Fromto Name", "Total", M, "LF", "Pair Avg", "Status",
                     "Net Name");
        std::fprintf(f, "%-20s %10s %2s %10s %7s %8s\n", "-----------", "---------", "--", "--------", "------",
                     "--------");
      } else if (c->matching == kMatchConstraint) {
        std::fprintf(f, "\n%-20s %10s %6s %3s %6s %3s %6s %3s %2s %10s %7s %8s\n", "FromTo Name", "Manhattan",
                     "Routed", M, "Via", M, "Total", M, "LF", "Pair Avg", "Status", "Net Name");
        std::fprintf(f, "%-20s %10s %10s %10s %10s %2s %10s %7s %8s\n", "-----------", "---------", "----------",
                     "-------", "---------", "--", "--------", "------", "--------");
      } else if (c->matching == kRelativeConstraint) {
        std::fprintf(f, "\n%-20s %-5s %-4s %-5s %-4s %6s %3s %6s %3s %6s %3s %2s %10s %7s %8s\n", "FromTo Name",
                     "  Max", M, "  Min", M, "Routed", M, "Via", M, "Total", M, "LF", "Pair Avg", "Status",
                     "Net Name");
        std::fprintf(f, "%-20s %10s %10s %10s %10s %10s %2s %10s %7s %8s\n", "-----------", "----------",
                     "----------", "----------", "-------", "---------", "--", "--------", "------", "--------");
      }
      break;
    default:
      break;
  }
}

// Returns 1 when the line carries *ERROR* and 0 otherwise, also for a set without a selected wire,
// where nothing is printed.
int report_constraint_set_line(FILE* f, constraint_set_typ* s, bool brief, bool match_layout) {
  if (!constraint_set_any_wire_selected(s)) return 0;
  constraint_typ* c = s->constraint;
  const bool fromto_kind = s->objectKind == CK_FROMTO || s->objectKind == CK_VIRTUAL_FROMTO;
  char name[256];
  constraint_object_name(s->object, s->objectKind, name, sizeof name);
  std::fprintf(f, fromto_kind ? "%-20s" : "%-15s", name);
  auto num = [&](int32_t v) { std::fprintf(f, " %10.4f", user(c, v)); };
  // Under its constraint's own heading a brief line has one value column,
  // the total: the reference and the window would sit under titles that
  // are not there.
  const bool total_only = brief && match_layout;
  if (match_layout && c->matching == kMatchConstraint && !total_only) num(s->reference);
  // The member's own window is copied into the constraint, so the columns and status tests below
  // can read c->max and c->min for relative members too. The copy stays there after the return. A
  // negative minimum becomes 0, while an unset one stays unset.
  if (c->matching == kRelativeConstraint) {
    c->max = s->relative_max;
    c->min = hs_value_unset(s->relative_min) || s->relative_min >= 0 ? s->relative_min : 0;
  }
  if (c->matching != kMatchConstraint && !total_only) {
    num(c->max);
    num(c->min);
  }
  int result = 0;
  // Tested after the copy above, so for a relative constraint these describe the member's window.
  const bool max_set = !hs_value_unset(c->max);
  const bool min_set = !hs_value_unset(c->min);
  if (brief) {
    // The brief status rests on this sum and looks at the maximum alone; falling short of the
    // minimum does not show here.
    const int32_t routed = constraint_set_routed_value(s, true) + constraint_set_terminal_value(s);
    num(routed);
    std::fprintf(f, " %2s", constraint_set_has_length_factor(s) ? "Y" : "N");
    // N/A fills 1 + 8 + 2 characters, the same 11 as a number with its leading space, so the
    // status column stays in line.
    if (constraint_set_has_pair_wires(s)) num(constraint_set_value(s, false, true));
    else std::fprintf(f, " %8s  ", " N/A");
    if (routed < 1) {
      std::fprintf(f, " %7s", "Incomp");
    } else if (max_set && routed > c->max) {
      const bool match = c->matching == kMatchConstraint;
      // Exceeding the window of a match is a notice and leaves the result at 0; for other
      // constraints it counts as an error.
      std::fprintf(f, " %-7s", match ? "*NOTICE*" : "*ERROR*");
      if (!match) result = 1;
    } else {
      std::fprintf(f, " %7s", "OK");
    }
  } else {
    const int32_t routed = constraint_set_routed_value(s, false);
    const int32_t via = constraint_set_terminal_value(s);
    num(routed);
    num(via);
    num(routed + via);
    std::fprintf(f, " %2s", constraint_set_has_length_factor(s) ? "Y" : "N");
    if (s->objectKind != CK_GROUP) {
      if (constraint_set_has_pair_wires(s)) num(constraint_set_value(s, false, true));
      else std::fprintf(f, " %8s  ", " N/A");
    }
    const int32_t value = constraint_set_value(s, false, false);
    const char* status;
    // The order of the tests decides the status. A set whose whole value is fixed reads Ignored
    // even when it breaks a limit, and an incomplete one is not compared with the limits, since
    // its value is still partial.
    if (c->ignored || (value > 0 && value == constraint_set_fixed_value(s, false, false))) {
      status = " Ignored";
    } else if (constraint_set_incomplete(s) || s->missing_factor || !s->wires) {
      status = " Incomp.";
    } else if (c->matching == kMatchConstraint) {
      status = constraint_match_check(c, value) ? " OK" : "*ERROR*";
    } else if ((max_set && value > c->max) || (min_set && value < c->min)) {
      status = "*ERROR*";
    } else {
      status = " OK";
    }
    std::fprintf(f, " %-7s", status);
    // Of the statuses above, the error text is the one that starts with an asterisk.
    if (status[0] == '*') result = 1;
  }
  // Under a net's own heading the name would repeat on each line, so it is left out there.
  if (fromto_kind && c->objectKind != CK_NET) {
    const net_typ* n = guide_net(static_cast<const guide_typ*>(s->object));
    std::fprintf(f, " %-15s", n ? net_name(n) : "");
  }
  if (s->objectKind == CK_FROMTO) {
    const int32_t shared = constraint_set_shared_value(s);
    if (shared > 0) std::fprintf(f, " (%10.4f shared)", user(c, shared));
  }
  if (c->method == METHOD_DELAY && s->missing_factor) std::fputs(" (Missing Time_Length_Factor)", f);
  // Tells a contradictory window apart from the other reasons for an ignored constraint. Like the
  // notes around it, this leaves the result unchanged.
  if (c->ignored && max_set && min_set && c->max < c->min) std::fputs(" (Max < Min)", f);
  if (!s->wires) std::fputs(" (No Wires?)", f);
  // Warns that the limit lies below the member's reference, for a relative member using the
  // maximum copied in above.
  if (max_set && c->max < s->reference) std::fputs(" (Max < Manhattan)", f);
  if (constraint_set_has_order_violations(s)) std::fputs(" (has order/stub viols)", f);
  std::fputs("\n", f);
  return result;
}
