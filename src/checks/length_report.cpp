/*
 * Writes the length and delay rule report, either for the routed wiring or, as notices, for the
 * placement. report_length_rules opens the output and has prepare_length_report bring the
 * constraint model up to date; write_length_report then runs the section writers for each method
 * type. A section writer walks one kind of object, filters it by rule and selection, and passes it
 * through visit and length_section to a check function from the type's method record, which prints
 * the rows and returns the failures. Those failures add up to the report total, which a routed run
 * keeps in length_violation_count to decide on repainting.
 */
#include "checks/length_report.h"

#include <cstdarg>
#include <cstring>
#include <string>
#include <strings.h>

#include "database/electrical_units.h"
#include "checks/net_order.h"
#include "checks/report_output.h"
#include "checks/report_wiring_hooks.h"
#include "database/guide.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/rule_holders.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/work_files.h"
#include "rules/constraint_methods.h"
#include "rules/constraints.h"
#include "rules/method_rules.h"
#include "selection/selection.h"
#include "undo/undo_commands.h"

// Failures found by the last routed report. A placement run leaves it alone, because its figures
// are estimates and not the state of the wiring.
int length_violation_count = 0;

// The table is a function-local static, so it exists from the first call on, even when that call
// comes from another file's static initialization. Callers get a reference they can fill in;
// entries left null are tested before use here.
length_report_hooks& length_report_hook_table() {
  static length_report_hooks hooks;
  return hooks;
}

namespace {

// Method types run from 0 to 7. METHOD_LENGTH and METHOD_DELAY also index an array of this size,
// so they must stay below it.
constexpr int kRuleTypes = 8;
const char kSeparator[] = "-------------------------------------------------------\n";
const char kSectionEnd[] = "=======================================================\n";

// The pad of a heading: the Delay headings carry one more "-".
const char* pad(int type) { return type == METHOD_DELAY ? "-" : ""; }
// The same pad in the totals, where it shows as a blank.
const char* total_pad(int type) { return type == METHOD_DELAY ? " " : ""; }

const char* type_name(int type) { return method_name(type); }

// Whether the object carries a constraint of the type and kind, and, when
// wires are selected, has a selected wire in one of its sets.
bool has_rule(const void* object, int type, int matching) {
  // An object that fails this test is neither printed nor counted, so a selection can shrink a
  // section or make it vanish.
  const constraint_typ* c = find_object_rule(constraint_chain_of(object), type, matching);
  if (!c) return false;
  // With no wire selected the selection does not filter, and carrying the rule is enough.
  if (!any_wire_selected()) return true;
  // One selected wire in any set is enough to report the whole object; the other wires of its sets
  // need not be selected. Deleted wires are ignored even if their selected flag is still on.
  for (const constraint_set_typ* s = c->sets; s; s = s->next)
    for (const wire_set_rule_typ* w = s->wires; w; w = w->next)
      if (w->wire && w->wire->isSelected() && w->wire->state() != WIRE_DELETED) return true;
  // Reached when the rule exists but wires are selected elsewhere: the object is outside the
  // user's selection.
  return false;
}

// Kind is 0 for plain groups, 1 for the groups that stand for a net's arcs and 2 for those of a
// class. The same numbers index the heading and member tables further down, so the order must
// agree.
uint32_t group_kind_bits(int kind) { return kind == 1 ? kArcGroupOfNet : kind == 2 ? kArcGroupOfClass : 0; }
// The whole kind mask is compared, not single bits: a plain group must have neither the net nor
// the class bit, so a net's group never shows up under kind 0.
bool group_of_kind(const fromto_group_typ* g, int kind) {
  return !(g->flags & group_flag_bits::kDeleted) && (g->flags & group_flag_bits::kKindMask) == group_kind_bits(kind);
}

// The frame every section writer shares.
struct length_section {
  // May be null. Nothing is printed by the frame then, but objects and failures are still counted.
  // The sections fill this struct by position, so the order of the members up to marker matters.
  FILE* f;
  // Owned by the caller and shared by the sections of one type. It is only added to, never reset
  // here.
  int* count;
  bool table;  // the column titles follow the heading, no separators between objects
  std::string heading;
  // Called only when table is true; other sections pass no_table.
  void (*titles)(FILE*, int type, bool notice, int kind);
  int type;
  bool notice;
  int kind;
  // The line printed after a failing object in a section without a table; table sections leave it
  // empty, as their rows have a Status column.
  std::string marker;
  // Objects visited, objects that failed (by weight), and the failures summed over them. Three
  // groups whose checks return 2, 0 and 1 give taken 3, failing 2 and total 3.
  int taken = 0, failing = 0, total = 0;

  // The object passed the filters; its rows are printed by the row printer.
  void take() {
    // Counted before the file is looked at, so the caller learns that the type has objects even
    // without any output.
    ++*count;
    // The heading waits for the first object that passes the filters, so a section with nothing to
    // show leaves no trace in the report.
    if (f && taken == 0) {
      out_fprintf(f, "%s", heading.c_str());
      if (table) titles(f, type, notice, kind);
    }
    ++taken;
  }
  // Relies on taken still being the count of earlier objects, so it has to run before take.
  void separator() {
    if (f && taken > 0 && !table) out_fprintf(f, kSeparator);
  }
  void result(int failures, int weight = 1) {
    // A check that returns zero or less counts as passed, and a negative result cannot lower the
    // totals.
    if (failures <= 0) return;
    failing += weight;
    total += failures;
    if (f && !table) out_fprintf(f, "%s", marker.c_str());
  }
  // The totals lines when an object failed, and the closing line.
  int close(const std::string& totals) {
    // The totals appear only if something failed, while the closing line appears whenever the
    // section had an object. The returned total does not depend on the file.
    if (f && failing > 0) {
      out_fprintf(f, kSeparator);
      out_fprintf(f, "%s", totals.c_str());
    }
    if (f && taken > 0) out_fprintf(f, kSectionEnd);
    return total;
  }
};

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  // Text beyond 511 characters is cut off by vsnprintf, not overrun. The headings and totals built
  // here are short, but a longer one would lose its end, including the newline.
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  return text;
}

// Joins a word and the short name of the method into a column title, such as "Max" followed by
// that name. The tables print it right-aligned in ten columns; a longer title pushes the rest of
// the line to the right.
std::string value_title(const char* word, int type) { return std::string(word) + " " + method_short_name(type); }

std::string marker_line(bool notice, const char* what, int indent) {
  // The empty string printed with a width of indent gives that many blanks, so an indent of 4 puts
  // four blanks before the dashes.
  return format("%*s--- %sVIOLATION DETECTED IN THIS %s ---\n", indent, "", notice ? "POTENTIAL " : "", what);
}

// Runs the object through the frame: the separator before any but the
// first, the row printer, the failure count.
template <typename Printer>
void visit(length_section& s, Printer print, int weight_when_failing = 1) {
  // The separator comes before take because take raises the object count; the other way round, the
  // first object would get a separator between the heading and its rows.
  s.separator();
  s.take();
  // The printer both writes the rows and returns the failures, so checking and printing are one
  // pass. It receives the section's file as it is, null included.
  const int failures = print(s.f);
  s.result(failures, weight_when_failing);
}

// Has the signature that length_section::titles asks for; the kind is not needed for nets. The
// placement form drops the Routed and Via columns, leaving seven of the nine.
void net_table(FILE* f, int type, bool notice, int) {
  const std::string mx = value_title("Max", type), mn = value_title("Min", type), tot = value_title("Total", type);
  if (notice) {
    out_fprintf(f, "\n%-15s %10s %10s %10s %2s %10s %7s\n", "Net Name", mx.c_str(), mn.c_str(), tot.c_str(), "LF",
                "Pair Avg", "Status");
    out_fprintf(f, "%-15s %10s %10s %10s %2s %10s %7s\n", "--------", "-------", "-------", "---------", "--",
                "--------", "------");
    return;
  }
  const std::string routed = value_title("Routed", type), via = value_title("Via", type);
  out_fprintf(f, "\n%-15s %10s %10s %10s %10s %10s %2s %10s %7s\n", "Net Name", mx.c_str(), mn.c_str(),
              routed.c_str(), via.c_str(), tot.c_str(), "LF", "Pair Avg", "Status");
  out_fprintf(f, "%-15s %10s %10s %10s %10s %10s %2s %10s %7s\n", "--------", "-------", "-------", "----------",
              "-------", "---------", "--", "--------", "------");
}

// Shared by groups, nets and classes, with only the first title depending on the kind. It has no
// Pair Avg column, unlike the tables for nets and fromtos.
void total_table(FILE* f, int type, bool notice, int kind) {
  const char* name = kind == 0 ? "Group Name " : kind == 1 ? "Net Name " : "Class Name ";
  const std::string mx = value_title("Max", type), mn = value_title("Min", type), tot = value_title("Total", type);
  if (notice) {
    out_fprintf(f, "\n%-15s %10s %10s %10s %2s %7s\n", name, mx.c_str(), mn.c_str(), tot.c_str(), "LF", "Status");
    out_fprintf(f, "%-15s %10s %10s %10s %2s %7s\n", "----------", "-------", "-------", "---------", "--", "------");
    return;
  }
  const std::string routed = value_title("Routed", type), via = value_title("Via", type);
  out_fprintf(f, "\n%-15s %10s %10s %10s %10s %10s %2s %7s\n", name, mx.c_str(), mn.c_str(), routed.c_str(),
              via.c_str(), tot.c_str(), "LF", "Status");
  out_fprintf(f, "%-15s %10s %10s %10s %10s %10s %2s %7s\n", "----------", "-------", "-------", "----------",
              "-------", "---------", "--", "------");
}

// The name column is 20 wide rather than 15, and the net is named in a column of its own, since a
// fromto is listed apart from its net.
void fromto_table(FILE* f, int type, bool notice, int) {
  const std::string mx = value_title("Max", type), mn = value_title("Min", type), tot = value_title("Total", type);
  if (notice) {
    out_fprintf(f, "\n%-20s %10s %10s %10s %2s %10s %7s %-15s %-15s\n", "FromTo Name", mx.c_str(), mn.c_str(),
                tot.c_str(), "LF", "Pair Avg", "Status", "Net Name", "Comments");
    out_fprintf(f, "%-20s %10s %10s %10s %2s %10s %7s %-15s %-15s\n", "-----------", "-------", "-------",
                "---------", "--", "--------", "------", "--------", "--------");
    return;
  }
  const std::string routed = value_title("Routed", type), via = value_title("Via", type);
  out_fprintf(f, "\n%-20s %10s %10s %10s %10s %10s %2s %10s %7s %-15s\n", "FromTo Name", mx.c_str(), mn.c_str(),
              routed.c_str(), via.c_str(), tot.c_str(), "LF", "Pair Avg", "Status", "Net Name");
  out_fprintf(f, "%-20s %10s %10s %10s %10s %10s %2s %10s %7s %-15s %-15s\n", "-----------", "-------", "-------",
              "----------", "-------", "---------", "--", "--------", "------", "--------", "--------");
}

// Fills the titles member of sections that print object by object. As their table flag is false,
// take does not call it.
void no_table(FILE*, int, bool, int) {}

// Plural for headings and totals; the function after it gives the singular in capitals for the
// violation line. Any kind other than 0 or 1 is treated as a class.
const char* group_kind_word(int kind) { return kind == 0 ? "Groups" : kind == 1 ? "Nets" : "Classes"; }
const char* group_marker_word(int kind) { return kind == 0 ? "GROUP" : kind == 1 ? "NET" : "CLASS"; }

// A record with an empty name is treated like no record at all. The section writers then return 0
// at once, so they can be called with any type.
const method_record* method_of(int type) {
  const method_record* m = method_record_of(type);
  return m && m->name[0] ? m : nullptr;
}

// Whether any object of the design carries a length-type rule.
bool length_rules_defined() { return method_limit_rules_defined() || method_match_rules_defined(); }

// Brings the constraint model up to date and evaluates the net orders the
// rows mention.
void prepare_length_report() {
  // The ordered nets are measured as the clean-up leaves them, over super
  // wires that hold what is wired now.
  refresh_wiring_for_report();
  tidy_wiring_for_report(true);
  // The hook may be absent or may decline by returning false. In both cases the model is marked as
  // changed and evaluated here, so the checks do not read results from before the wiring was
  // refreshed.
  const auto setup = length_report_hook_table().setup_length_rules;
  if (!setup || !setup()) {
    set_constraint_model_changed(true);
    incrementalOptimizeConstraints();
  }
  // Comes after the model is evaluated and before any row is written, because the rows refer to
  // the outcome. Fixed and power nets are passed over.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->fixed() || n->isPower()) continue;
    check_one_net_order(n, false, false, nullptr, true);
  }
}

int write_length_report(FILE* f, bool notice) {
  int report_total = 0;
  // Records per type whether any object was reported, failing or not. It decides which lines the
  // key at the end needs.
  bool had_objects[kRuleTypes] = {};
  if (!length_rules_defined()) {
    out_fprintf(f, " *****************************\n");
    out_fprintf(f, " ** No Length Rules Defined **\n");
    out_fprintf(f, " *****************************\n");
    return 0;
  }
  for (int t = 0; t < kRuleTypes; ++t) {
    if (!method_of(t)) continue;
    // Done once for each type, ahead of all its sections and not between them.
    reset_constraint_checks();
    // Starts at zero for each type and is shared by all the sections that follow.
    int count = 0;
    // The sections go from the wide rules to the narrow: classes (kind 2), nets and their arcs
    // (kind 1), group sets, groups (kind 0), single fromtos, and at last the relative rules. This
    // order is the order of the report.
    report_total += report_min_max_total_rules(f, t, &count, notice, 2);
    report_total += report_class_matched_net_rules(f, t, &count, notice);
    report_total += report_matched_group_rules(f, t, &count, notice, 2);
    report_total += report_net_min_max_rules(f, t, &count, notice);
    report_total += report_min_max_total_rules(f, t, &count, notice, 1);
    report_total += report_net_matched_fromto_rules(f, t, &count, notice);
    report_total += report_matched_group_rules(f, t, &count, notice, 1);
    report_total += report_group_set_matched_rules(f, t, &count, notice);
    report_total += report_min_max_total_rules(f, t, &count, notice, 0);
    report_total += report_matched_group_rules(f, t, &count, notice, 0);
    report_total += report_fromto_min_max_rules(f, t, &count, notice);
    report_total += report_relative_group_rules(f, t, &count, notice, 0);
    report_total += report_group_set_relative_rules(f, t, &count, notice);
    // Taken from the objects visited and not from the failures, so a type whose rules are all met
    // still gets its line in the key.
    had_objects[t] = count != 0;
  }
  bool any = false;
  for (bool b : had_objects) any = any || b;
  // Rules can be defined and yet leave nothing to report, for instance when the selected wires
  // belong to no ruled object. The total is 0 here, since failures come only from visited objects.
  if (!any) {
    out_fprintf(f, " *****************************\n");
    out_fprintf(f, " ** No Length Rules Defined **\n");
    out_fprintf(f, " *****************************\n");
    return report_total;
  }
  out_fprintf(f, "\n  Key to Report Data:\n");
  // The placement tables have no Via column, so its explanation is left out for them.
  if (!notice) {
    if (had_objects[METHOD_LENGTH]) out_fprintf(f, "    Via Len: Length from effective_via_length rules\n");
    if (had_objects[METHOD_DELAY]) out_fprintf(f, "    Via Del: Length from effective_via_delay rules\n");
  }
  out_fprintf(f, "    LF: Length factor rule applied\n");
  out_fprintf(f, "    Pair Avg: Differential pair average length\n");
  for (int t = 0; t < kRuleTypes; ++t) {
    if (!had_objects[t]) continue;
    // Length is named as INCH directly; other methods take the name of their electrical unit. A
    // negative unit, or a unit without a name, leaves the place blank instead of printing a null
    // string.
    const int unit = method_unit(t);
    const char* unit_name = t == METHOD_LENGTH ? "INCH" : unit >= 0 ? electrical_unit_name(unit) : "";
    out_fprintf(f, "    %s reported in %s\n", type_name(t), unit_name ? unit_name : "");
  }
  return report_total;
}

}  // namespace

// Handles three kinds of object with one check function, since the arcs of nets and classes are
// held as groups too. The kind must be 0, 1 or 2, because it indexes the headings without a test.
int report_min_max_total_rules(FILE* f, int type, int* count, bool notice, int kind) {
  const method_record* m = method_of(type);
  if (!m || !m->check_group) return 0;
  // The heading is left empty at first and set once the kind has picked its text; this must happen
  // before the first visit, which prints it.
  length_section s{f, count, true, "", total_table, type, notice, kind, ""};
  static const char* const headings[] = {
      "\n-- Groups With Minimum/Maximum Total_%s Rules -------------%s\n",
      "\n-- Nets With Minimum/Maximum Arc_%s Rules -------------%s\n",
      "\n-- Classes With Minimum/Maximum Arc_%s Rules -------------%s\n"};
  s.heading = format(headings[kind], type_name(type), pad(type));
  for (fromto_group_typ* g = first_group(); g; g = g->next) {
    // The cheap flag test comes first, so rules are looked up only for live groups of the wanted
    // kind.
    if (!group_of_kind(g, kind) || !has_rule(g, type, kTotalConstraint)) continue;
    visit(s, [&](FILE* out) { return m->check_group(g, out, 0, 1, notice); });
  }
  const char* word = group_kind_word(kind);
  // Built after the walk because the text takes in the final counts. The first figure counts
  // objects, the second the failures that their checks returned.
  std::string totals =
      notice ? format("   %s With Total_%s Notice %s: %d\n", word, type_name(type), total_pad(type), s.failing) +
                   format("   Number of Wires With Notice     : %d\n", s.total)
             : format("   %s With Total_%s Violations %s: %d\n", word, type_name(type), total_pad(type), s.failing) +
                   format("   Number of Wires Failed              : %d\n", s.total);
  return s.close(totals);
}

// Compares whole nets within a class. Its rows come in blocks, so a failing class gets the marker
// line below it instead of a status column.
int report_class_matched_net_rules(FILE* f, int type, int* count, bool notice) {
  const method_record* m = method_of(type);
  if (!m || !m->check_class_match) return 0;
  length_section s{f, count, false, format("\n-- Classes With Matched Net %s --------------------%s\n", type_name(type), pad(type)),
            no_table, type, notice, 0, marker_line(notice, "CLASS", 4)};
  for (net_class_typ* c = first_class(); c; c = c->next) {
    if (!has_rule(c, type, kMatchConstraint)) continue;
    visit(s, [&](FILE* out) { return m->check_class_match(c, out, 0, 1, notice); });
  }
  std::string totals =
      notice ? format("   Classes With %s Notice %s: %d\n", type_name(type), total_pad(type), s.failing) +
                   format("   Number of Wires With Notice  : %d\n", s.total)
             : format("   Classes With %s Violations %s: %d\n", type_name(type), total_pad(type), s.failing) +
                   format("   Number of Wires Failed         : %d\n", s.total);
  return s.close(totals);
}

// Kind 0 compares the fromtos of a group, kinds 1 and 2 the arcs of a net or class. As above, the
// kind indexes a table and must lie between 0 and 2.
int report_matched_group_rules(FILE* f, int type, int* count, bool notice, int kind) {
  const method_record* m = method_of(type);
  if (!m || !m->check_group_match) return 0;
  static const char* const members[] = {"Fromto", "Arc", "Arc"};
  const char* word = group_kind_word(kind);
  length_section s{f, count, false,
            format("\n-- %s With Matched %s %s ------------------%s\n", word, members[kind], type_name(type), pad(type)),
            no_table, type, notice, kind, marker_line(notice, group_marker_word(kind), 4)};
  for (fromto_group_typ* g = first_group(); g; g = g->next) {
    if (!group_of_kind(g, kind) || !has_rule(g, type, kMatchConstraint)) continue;
    visit(s, [&](FILE* out) { return m->check_group_match(g, out, 0, 1, notice); });
  }
  std::string totals =
      notice ? format("   %s With Match %s %s Notice %s: %d\n", word, members[kind], type_name(type), total_pad(type),
                      s.failing) +
                   format("   Number of Wires With Notice            : %d\n", s.total)
             : format("   %s With Match %s %s Violations %s: %d\n", word, members[kind], type_name(type),
                      total_pad(type), s.failing) +
                   format("   Number of Wires Failed                     : %d\n", s.total);
  return s.close(totals);
}

// Limits on a net as a whole, as opposed to those on its arcs, which are reported through groups
// of kind 1.
int report_net_min_max_rules(FILE* f, int type, int* count, bool notice) {
  const method_record* m = method_of(type);
  if (!m || !m->check_net) return 0;
  length_section s{f, count, true,
            format("\n-- Nets With Minimum/Maximum %s Rules -------------%s\n", type_name(type), pad(type)), net_table,
            type, notice, 0, ""};
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    // Fixed and power nets are outside the length rules here, even if a constraint is attached to
    // them.
    if (n->fixed() || n->isPower() || !has_rule(n, type, kTotalConstraint)) continue;
    // A failing net of a differential pair counts for both nets.
    visit(s, [&](FILE* out) { return m->check_net(n, out, 0, 1, notice); }, dp_differential_net_partner(n) ? 2 : 1);
  }
  // If a net with a differential partner returns 3 failures, the first figure grows by 2 and the
  // second by 3: the weight applies to nets, not to wires.
  std::string totals =
      notice ? format("   Nets With %s Notice %s: %d\n", type_name(type), total_pad(type), s.failing) +
                   format("   Number of Wires With Notice    : %d\n", s.total)
             : format("   Nets With %s Violations %s: %d\n", type_name(type), total_pad(type), s.failing) +
                   format("   Number of Wires Failed      : %d\n", s.total);
  return s.close(totals);
}

// Compares the fromtos inside one net. This walk filters by rule and selection only, without the
// fixed and power test of the minimum/maximum section.
int report_net_matched_fromto_rules(FILE* f, int type, int* count, bool notice) {
  const method_record* m = method_of(type);
  if (!m || !m->check_net_match) return 0;
  length_section s{f, count, false,
            format("\n-- Nets With Matched FromTo %s -------------------%s\n", type_name(type), pad(type)), no_table,
            type, notice, 0, marker_line(notice, "NET", 5)};
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!has_rule(n, type, kMatchConstraint)) continue;
    visit(s, [&](FILE* out) { return m->check_net_match(n, out, 0, 1, notice); });
  }
  std::string totals =
      notice ? format("   Nets With Match Fromto %s Notice %s: %d\n", type_name(type), total_pad(type), s.failing) +
                   format("   Number of Wires With Notice          : %d\n", s.total)
             : format("   Nets With Match FromTo %s Violations %s: %d\n", type_name(type), total_pad(type), s.failing) +
                   format("   Number of Wires Failed                   : %d\n", s.total);
  return s.close(totals);
}

// Compares groups with each other inside a set. Group sets have a deleted flag of their own,
// tested before the rule is looked up.
int report_group_set_matched_rules(FILE* f, int type, int* count, bool notice) {
  const method_record* m = method_of(type);
  if (!m || !m->check_grpset_match) return 0;
  length_section s{f, count, false,
            format("\n-- Group_Sets With Matched Group %s ---------------%s\n", type_name(type), pad(type)), no_table,
            type, notice, 0, marker_line(notice, "GROUP_SET", 4)};
  for (group_set_typ* g = first_group_set(); g; g = g->next) {
    if ((g->flags & group_set_flag_bits::kDeleted) || !has_rule(g, type, kMatchConstraint)) continue;
    visit(s, [&](FILE* out) { return m->check_grpset_match(g, out, 0, 1, notice); });
  }
  std::string totals =
      notice ? format("   Group_Sets With Match Group %s Notice %s: %d\n", type_name(type), total_pad(type), s.failing) +
                   format("   Number of Wires With Notice            : %d\n", s.total)
             : format("   Group_Sets With Match Group %s Violations %s: %d\n", type_name(type), total_pad(type),
                      s.failing) +
                   format("   Number of Wires Failed                        : %d\n", s.total);
  return s.close(totals);
}

// Limits on single fromtos. They have no list of their own, so they are reached through the nets,
// and leaving out a fixed or power net leaves out all its fromtos.
int report_fromto_min_max_rules(FILE* f, int type, int* count, bool notice) {
  const method_record* m = method_of(type);
  if (!m || !m->check_fromto) return 0;
  length_section s{f, count, true,
            format("\n-- FromTo With Minimum/Maximum %s Rules -----------%s\n", type_name(type), pad(type)),
            fromto_table, type, notice, 0, ""};
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (n->fixed() || n->isPower()) continue;
    // A net keeps its guides in two lists and both are walked; an empty list just ends the inner
    // loop at once.
    for (guide_typ* lists[] = {n->first_guides, n->second_guides}; guide_typ* first : lists)
      for (guide_typ* g = first; g; g = g->next) {
        if (!has_rule(g, type, kTotalConstraint)) continue;
        visit(s, [&](FILE* out) { return m->check_fromto(g, out, 0, 1, notice); });
      }
  }
  // A single line is enough, and it shows the summed failures rather than the number of failing
  // objects as the other sections do.
  std::string totals = notice ? format("   FromTos With %s Notice  : %d\n", type_name(type), s.total)
                              : format("   FromTos With %s Violations  : %d\n", type_name(type), s.total);
  return s.close(totals);
}

// The heading and totals always say Groups and Fromto, which fits kind 0, the one kind the report
// asks for.
int report_relative_group_rules(FILE* f, int type, int* count, bool notice, int kind) {
  const method_record* m = method_of(type);
  if (!m || !m->check_group_relative) return 0;
  length_section s{f, count, false,
            format("\n-- %s With Relative %s %s ------------------%s\n", "Groups", "Fromto", type_name(type), pad(type)),
            no_table, type, notice, kind, marker_line(notice, "GROUP", 4)};
  for (fromto_group_typ* g = first_group(); g; g = g->next) {
    if (!group_of_kind(g, kind) || !has_rule(g, type, kRelativeConstraint)) continue;
    visit(s, [&](FILE* out) { return m->check_group_relative(g, out, 0, 1, notice); });
  }
  std::string totals =
      notice ? format("   %s With Relative %s %s Notice %s: %d\n", "Groups", "Fromto", type_name(type), total_pad(type),
                      s.failing) +
                   format("   Number of Wires With Notice            : %d\n", s.total)
             : format("   %s With Relative %s %s Violations %s: %d\n", "Groups", "Fromto", type_name(type),
                      total_pad(type), s.failing) +
                   format("   Number of Wires Failed                     : %d\n", s.total);
  return s.close(totals);
}

// The relative counterpart of the matched group set section: same walk and frame, but another
// constraint kind and another check function of the method.
int report_group_set_relative_rules(FILE* f, int type, int* count, bool notice) {
  const method_record* m = method_of(type);
  if (!m || !m->check_grpset_relative) return 0;
  length_section s{f, count, false,
            format("\n-- Group_Sets With Relative Group %s ---------------%s\n", type_name(type), pad(type)), no_table,
            type, notice, 0, marker_line(notice, "GROUP_SET", 4)};
  for (group_set_typ* g = first_group_set(); g; g = g->next) {
    if ((g->flags & group_set_flag_bits::kDeleted) || !has_rule(g, type, kRelativeConstraint)) continue;
    visit(s, [&](FILE* out) { return m->check_grpset_relative(g, out, 0, 1, notice); });
  }
  std::string totals =
      notice ? format("   Group_Sets With Relative Group %s Notice %s: %d\n", type_name(type), total_pad(type), s.failing) +
                   format("   Number of Wires With Notice            : %d\n", s.total)
             : format("   Group_Sets With Relative Group %s Violations %s:%d\n", type_name(type), total_pad(type),
                      s.failing) +
                   format("   Number of Wires Failed                        : %d\n", s.total);
  return s.close(totals);
}

int report_length_rules(const char* destination, void* argument) {
  const bool notice = argument && *static_cast<int*>(argument) != 0;
  const char* command = notice ? "report place_length" : "report length";
  cancel_undo_neutral();
  // While paused, the command is handed to the queue hook for its form, and the result is 0 as for
  // a finished report. A null destination is passed on as an empty string. Without a hook only the
  // message is given.
  if (pause_mode) {
    emit_message("commandQueued", command);
    const length_report_hooks& queue = length_report_hook_table();
    if (auto later = notice ? queue.queue_report_place_length : queue.queue_report_length)
      later(destination ? destination : "");
    return 0;
  }
  // For the window the function passes itself and its argument to report_begin. The argument has
  // to go along, as it is what tells the placement form from the routed one.
  if (report_to_window(destination)) {
    return notice ? report_begin("plc_len.tmp", "Placement Evaluated Length and Delay Rule Status",
                                 report_length_rules, argument)
                  : report_begin("lengths.tmp", "Length and Delay Rule Status", report_length_rules, argument);
  }
  const char* default_name = notice ? "$/plc_len.rpt" : "$/lengths.rpt";
  FILE* f = report_open_file(destination, default_name, "w");
  // The file is opened before any measuring mode is switched, so a failed open leaves lengths and
  // constraint model as they were.
  if (!f) return 1;
  // The placement form measures every wire as the span of its ends; the
  // model is evaluated again afterwards so that the routed figures are
  // what the router and the other reports see.
  set_placement_evaluated_lengths(notice);
  // Must follow the choice of measuring mode, because the model is evaluated in here and the rows
  // are written from that evaluation.
  prepare_length_report();
  out_fprintf(f, notice ? "== Length and Delay Rule Report for Placement===============\n"
                        : "== Length and Delay Rule Report =============================\n");
  const int total = write_length_report(f, notice);
  // Undoes the placement measuring in this order: first the mode, then the changed mark, then the
  // evaluation, which would otherwise still use the spans.
  if (notice) {
    set_placement_evaluated_lengths(false);
    set_constraint_model_changed(true);
    incrementalOptimizeConstraints();
  }
  if (!notice) {
    // Repaints if there are failures now or there were some before. Going from 5 to 0 repaints so
    // that old marks disappear; going from 0 to 0 does not. The old count must be read before it
    // is replaced.
    if (total != 0 || length_violation_count != 0) repaint_view(2);
    length_violation_count = total;
  }
  out_fprintf(f, "=============================================================\n");
  report_info_file(destination, default_name, "Lengths", f);
  return 0;
}
