/*
 * Writes the pair rules, bundles and pairs reports, and formats the violation lines that go into
 * them. Each public report function hands write_report a body function that prints the text. The
 * rules body looks rules up through the pair rule table, while the bundles and pairs bodies walk
 * one list of groups and split it by whether a group is named. The pairs body also runs the checks
 * group by group. Two flags in this file remember which section heads are out, so they must be
 * cleared before a new group's lines begin.
 */
#include "checks/pair_reports.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "checks/pair_checks.h"
#include "checks/report_output.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/pair_measure.h"
#include "database/rule_holders.h"
#include "database/units.h"
#include "checks/pair_groups.h"
#include "checks/pair_rule_table.h"
#include "database/routing/pair_rule_values.h"
#include "runtime/output.h"
#include "runtime/strings.h"

namespace {

// Also passed directly as the format string, so it must not contain a percent sign.
const char kClosingLine[] = "\n===========================================================\n";

// The section heads printed so far: the group individual head has a flag of
// its own, the other violation heads share one.
bool group_head_printed = false;
// Set by whichever of the phase, group total, from-to and net heads is printed first; the others
// are then left out until the flag is cleared.
bool shared_head_printed = false;

double uu(int32_t length) { return to_user_units(length); }

// The formatted text belongs to this function, so it is copied into the string before being freed.
// No from-to gives empty text.
std::string fromto_text(const guide_typ* fromto) {
  char* text = fromto ? format_connection_description(fromto, 128, "", "") : nullptr;
  std::string out = text ? text : "";
  free_string(text);
  return out;
}

// Takes the 1-based layer number. Rule loops count from 0 like the rule keys and therefore pass i
// + 1. A layer without a record or a name prints as empty text.
const char* layer_name_at(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && l->name ? l->name : "";
}

// -- pair rules ----------------------------------------------------------------------------------

// The values of one pair rule by the kinds of the design's pair rule values
// (-1 when not given).
struct pair_rule_view {
  // print_pair_rule reads these slots by number: 0 to 5 are lengths, 8 the gather switch, 9 the
  // uncoupled limit, 10 the phase switch, 11 the phase tolerance and 12 its type.
  int32_t value[kPairRuleKinds];
  // Read through its own parameter name and kept outside the numbered slots.
  int32_t min_line_spacing = -1;
};

pair_rule_view pair_rule_values(const pair_rule& r) {
  pair_rule_view v{};
  for (int k = 0; k < kPairRuleKinds; ++k) v.value[k] = r.get(k);
  v.min_line_spacing = r.get(pair_param::kMinSpacing);
  return v;
}

// The phase tolerance line is left without a newline because print_pair_tolerance_type finishes
// it. The case is chosen by the label's text, so a change to the label in print_pair_rule has to
// be made here too.
void print_pair_rule_value(FILE* f, const char* name, int32_t length) {
  if (std::strcmp(name, "Phase Control Tolerance") == 0) out_fprintf(f, "        %-24s: %10.3f", name, uu(length));
  else out_fprintf(f, "        %-24s: %10.3f\n", name, uu(length));
}

// The stored switches are inverted: 0 means on and 1 means off, as switch_value in the rule table
// produces them.
void print_pair_rule_switch(FILE* f, const char* name, bool flag) {
  out_fprintf(f, "        %-24s: %10s\n", name, flag ? "Off" : "On");
}

// Ends the line begun by the tolerance value. A type that was not given (-1) prints as length,
// just like 0.
void print_pair_tolerance_type(FILE* f, const pair_rule_view& r) {
  out_fprintf(f, r.value[12] > 0 ? " (type delay)\n" : " (type length)\n");
}

void print_pair_rule(FILE* f, const pair_rule_view& r) {
  static const char* const kLengths[] = {"Edge Primary Gap",      "Line Width",           "Neck Gap", "Neck Width",
                                         "Edge Coupled Tol Plus", "Edge Coupled Tol Minus"};
  // A length of zero is skipped like one that was not given; only positive lengths get a line.
  for (int k = 0; k < 6; ++k)
    if (r.value[k] > 0) print_pair_rule_value(f, kLengths[k], r.value[k]);
  if (r.min_line_spacing > 0) print_pair_rule_value(f, "Min Line Spacing", r.min_line_spacing);
  // Switches are tested against -1, not for being positive, because 0 is a real setting and prints
  // as On.
  if (r.value[8] != -1) print_pair_rule_switch(f, "Gather Length Ignored", r.value[8] != 0);
  if (r.value[9] > 0) print_pair_rule_value(f, "Max Uncoupled Length", r.value[9]);
  if (r.value[10] != -1) print_pair_rule_switch(f, "Phase Control Mode", r.value[10] != 0);
  // The type is printed only together with the tolerance, since it completes that line.
  if (r.value[11] >= 1) {
    print_pair_rule_value(f, "Phase Control Tolerance", r.value[11]);
    print_pair_tolerance_type(f, r);
  }
}

// A rule printed under its heads; nothing for no rule.
template <typename Heads>
void print_found_rule(FILE* f, const pair_rule* r, bool* section_open, const char* title, Heads heads) {
  if (!r) return;
  // The title waits for the first rule found, so a section without rules leaves no trace in the
  // report. The caller's flag carries this from one call to the next.
  if (!*section_open) {
    out_fprintf(f, "%s", title);
    *section_open = true;
  }
  heads();
  print_pair_rule(f, pair_rule_values(*r));
}

// A section of one kind of named holder: its own rules, then (in a second
// section) its rules per layer, the object's head once before its first
// layer rule.  Every layer is listed: a rule on the last layer acts on the
// wires there like any other (the pair query keys it by its index).
template <typename Holder>
void print_holder_sections(FILE* f, Holder first, const char* word, const char* title, const char* layer_title,
                           named_pair_rule* (*find)(const char*), named_pair_rule* (*find_layer)(const char*, int)) {
  // The holders are walked twice so that all plain rules come before the layer rules. Holders
  // without a name are passed over, as rules are looked up by name.
  bool open = false;
  for (Holder h = first; h; h = h->next) {
    if (!h->name) continue;
    print_found_rule(f, find(h->name), &open, title, [&] { out_fprintf(f, "\n   === %s %s\n", word, h->name); });
  }
  // Reset so that the layer section prints a title of its own.
  open = false;
  for (Holder h = first; h; h = h->next) {
    if (!h->name) continue;
    // Belongs to one holder: its head is printed before its first layer rule and not again for its
    // other layers.
    bool named = false;
    // Rule keys start at 0 and layer numbers at 1, so key 0 is printed with the name of layer 1.
    for (int i = 0; i < design_layer_count; ++i)
      print_found_rule(f, find_layer(h->name, i), &open, layer_title, [&] {
        if (!named) out_fprintf(f, "\n   === %s %s\n", word, h->name);
        named = true;
        out_fprintf(f, "\n       === Layer %s\n", layer_name_at(i + 1));
      });
  }
}

// The from-to rules, looked up by the texts of each from-to's two ends and
// its net's name; the from-to's heads stand again before every layer rule.
void print_fromto_sections(FILE* f) {
  bool open = false;
  const auto heads = [&](const net_typ* n, const std::string& from, const std::string& to) {
    out_fprintf(f, "\n   === Net %s\n", n->name);
    out_fprintf(f, "\n     === From %s  To %s\n", from.c_str(), to.c_str());
  };
  // An unnamed net is given an empty from-to list here, because a from-to rule is found by its
  // net's name as well as by its ends.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (guide_typ* g = n->name ? n->first_guides : nullptr; g; g = g->next) {
      // The finder accepts the two ends in either order, so the direction of the from-to does not
      // matter. Two from-tos of a net with the same end texts both print the same rule.
      const std::string from = describe_object_text(g->from), to = describe_object_text(g->to);
      print_found_rule(f, dp_find_fromto_pair_rule(from.c_str(), to.c_str(), n->name), &open,
                       "\n*** Fromto Rules ***********************\n", [&] { heads(n, from, to); });
    }
  open = false;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (guide_typ* g = n->name ? n->first_guides : nullptr; g; g = g->next) {
      const std::string from = describe_object_text(g->from), to = describe_object_text(g->to);
      for (int i = 0; i < design_layer_count; ++i)
        print_found_rule(f, dp_find_fromto_layer_pair_rule(from.c_str(), to.c_str(), n->name, i), &open,
                         "\n*** Fromto Layer Rules *****************\n", [&] {
                           heads(n, from, to);
                           out_fprintf(f, "\n       === Layer %s\n", layer_name_at(i + 1));
                         });
    }
}

// The Pcb head is printed even when the board rule has no values, whereas the other sections
// appear only when they have something to show.
void pair_rules_body(FILE* f, void*) {
  pair_rule_table& table = pair_rule_table::instance();
  out_fprintf(f, "== Pair Rules Report ======================================\n");
  out_fprintf(f, "\n*** Pcb Rules **********************************\n");
  print_pair_rule(f, pair_rule_values(table.pcb_rule()));
  if (table.layer_rules_given()) {
    out_fprintf(f, "\n*** Layer Rules ********************************\n");
    // Once one layer differs from its initial state, every layer gets a head, including those with
    // nothing to print below it.
    for (int i = 0; i < design_layer_count; ++i)
      if (const pair_rule_entry* r = table.layer_rule(i)) {
        out_fprintf(f, "\n   === Layer %s\n", layer_name_at(i + 1));
        print_pair_rule(f, pair_rule_values(*r));
      }
  }
  // The sections from here on follow the rule levels upward: class, group set, net, group and
  // from-to.
  print_holder_sections(f, first_class(), "Class", "\n*** Class Rules ********************************\n",
                        "\n*** Class Layer Rules **************************\n", dp_find_class_rule,
                        dp_find_class_layer_rule);
  print_holder_sections(f, first_group_set(), "GroupSet", "\n*** GroupSet Rules *****************************\n",
                        "\n*** GroupSet Layer Rules ***********************\n", dp_find_group_set_rule,
                        dp_find_group_set_layer_rule);
  print_holder_sections(f, net_typ::firstNet(), "Net", "\n*** Net Rules **********************************\n",
                        "\n*** Net Layer Rules ****************************\n", dp_find_pair_rule,
                        dp_find_pair_rule_by_key);
  print_holder_sections(f, first_group(), "Group", "\n*** Group Rules ************************\n",
                        "\n*** Group Layer Rules ******************\n", dp_find_group_rule, dp_find_group_layer_rule);
  print_fromto_sections(f);
}

// -- bundles and pairs -----------------------------------------------------------------------------

void frame(FILE* f, const char* note) {
  // The eight extra stars cover the two stars and two blanks on each side of the note. A note of
  // 26 characters gets a border of 34.
  const std::string stars(std::strlen(note) + 8, '*');
  out_fprintf(f, "%s\n**  %s  **\n%s\n", stars.c_str(), note, stars.c_str());
}

void bundles_body(FILE* f, void*) {
  out_fprintf(f, "== Bundles Report =========================================\n");
  bool any = false;
  // Named groups are bundles and belong here; pairs_body takes the unnamed ones, so a group shows
  // up in just one of the two reports.
  for (const dp_group_typ* g = dp_first_group(); g; g = g->next) {
    if (!dp_group_named(g)) continue;
    any = true;
    out_fprintf(f, " Bundle %s contains:\n", g->name);
    for (int i = 0; i < g->member_count; ++i) out_fprintf(f, "      %s\n", net_name(g->members[i]));
    out_fprintf(f, "\n");
    bool gap = false;
    // The gap array is indexed by layer number from 1, so it needs an entry at design_layer_count
    // too. A group without the array skips the loop.
    for (int layer = 1; g->layer_gaps && layer <= design_layer_count; ++layer)
      if (g->layer_gaps[layer] > 0) {
        out_fprintf(f, "   Gap: %s, on layer: %s\n", format_dbu(g->layer_gaps[layer]), layer_name_at(layer));
        gap = true;
      }
    if (g->default_gap > 0) {
      out_fprintf(f, "   Gap: %s\n", format_dbu(g->default_gap));
      gap = true;
    }
    if (!gap) out_fprintf(f, "   No Gap Specified\n");
    out_fprintf(f, "\n\n");
  }
  if (!any) frame(f, "No Bundles Currently Defined");
  out_fprintf(f, kClosingLine);
}

// The from-to pairs of a wire-pair group, from its first member's from-tos.
void print_paired_fromtos(FILE* f, const dp_group_typ* g) {
  if (g->member_count < 1 || !g->members[0]) return;
  // Several from-tos can point to the same pair. Remembering the pairs already printed keeps each
  // one to a single block, whichever of its from-tos is met first.
  std::vector<const dp_pair_typ*> printed;
  for (guide_typ* q = g->members[0]->first_guides; q; q = q->next) {
    if (!q->pair || std::find(printed.begin(), printed.end(), q->pair) != printed.end()) continue;
    printed.push_back(q->pair);
    out_fprintf(f, " Paired Fromtos:\n");
    dp_pair_wire_iter it;
    for (const guide_typ* m = dp_first_pair_wire(q, &it); m; m = dp_next_pair_wire(&it))
      out_fprintf(f, "   %s\n", fromto_text(m).c_str());
  }
}

void pairs_body(FILE* f, void*) {
  out_fprintf(f, "== Pairs Report ===========================================\n");
  bool any = false;
  for (const dp_group_typ* g = dp_first_group(); g; g = g->next) {
    if (dp_group_named(g)) continue;
    any = true;
    if (g->kind == kWirePairGroup) print_paired_fromtos(f, g);
    else {
      out_fprintf(f, " Paired Nets");
      for (int i = 0; i < g->member_count; ++i) out_fprintf(f, " %s", net_name(g->members[i]));
      out_fprintf(f, "\n");
    }
    // Gives each group its own violation heads, even if the previous group already printed some.
    clear_pair_report_heads();
    // The order matters: all members are reset first, then the pairs are prepared once from the
    // first member, and only then is each member checked.
    for (int i = 0; i < g->member_count; ++i) reset_net_pair_data(g->members[i]);
    if (g->member_count > 0) prepare_net_pairs(g->members[0]);
    for (int i = 0; i < g->member_count; ++i) check_net_pairs(f, g->members[i]);
    // The uncoupled lines may have set this flag, and without the reset the phase lines would
    // follow them without a head.
    shared_head_printed = false;
    if (g->member_count > 0) {
      // The phase checks run once per group, through its first member, unlike the uncoupled checks
      // above, which run for each member.
      check_net_phase(f, g->members[0]);
      check_fromto_phase(f, g->members[0]);
    }
    out_fprintf(f, kClosingLine);
  }
  if (!any) frame(f, "No Pairs Currently Defined");
  check_group_uncoupled(f);
  out_fprintf(f, kClosingLine);
}

// The caller supplies the column lines ready formatted, because the layout differs between kinds
// of violation.
void shared_head(FILE* f, const char* title_line, const char* columns) {
  if (shared_head_printed) return;
  shared_head_printed = true;
  out_fprintf(f, "\n%s\n\n%s", title_line, columns);
}

void uncoupled_head(FILE* f, const char* what) {
  if (shared_head_printed) return;
  shared_head_printed = true;
  out_fprintf(f, "\n   **** Max Uncoupled Length Violations ***\n\n");
  out_fprintf(f, "        %-32s %-10s %-10s %-10s\n", what, "Maximum", "(Level)", "Actual");
  out_fprintf(f, "        %-32s %-21s %-10s\n", "------------------------------", "---------------------", "----------");
}

}  // namespace

void rule_level_name(int level, char* text, std::size_t size) {
  const char* name = "???";
  switch (level) {
    case kLevelPcb: name = "Pcb"; break;
    case kLevelClass: name = "Class"; break;
    case kLevelGroupSet: name = "Group_Set"; break;
    case kLevelNet: name = "Net"; break;
    case kLevelGroup: name = "Group"; break;
    case kLevelFromto: name = "Fromto"; break;
    default: break;
  }
  // A zero size leaves the buffer untouched; otherwise the text is cut to fit and terminated. The
  // longest name, Group_Set, needs 10 bytes of the 16 that the callers here provide.
  if (size > 0) std::snprintf(text, size, "%s", name);
}

// Call this before the lines of a new group or report, or they appear without their heads.
void clear_pair_report_heads() { group_head_printed = shared_head_printed = false; }

int report_bundles(const char* destination, void* argument) {
  // The report functions differ only in their names and body; write_report receives both the
  // function itself and the body that produces the text.
  return write_report(destination, argument, report_bundles, "bundles.tmp", "Bundles", "$/bundles.rpt", "Bundles",
                      bundles_body);
}

int report_pairs(const char* destination, void* argument) {
  return write_report(destination, argument, report_pairs, "pairs.tmp", "Pairs", "$/pairs.rpt", "Pairs", pairs_body);
}

int report_pair_rules(const char* destination, void* argument) {
  return write_report(destination, argument, report_pair_rules, "pair_rules.tmp", "Pair Rules", "$/pair_rules.rpt",
                      "Pair Rules", pair_rules_body);
}

void print_phase_tolerance_violation(std::FILE* file, int level, const match_record& first_end,
                                     const match_record& second_end, int32_t tolerance, int32_t delay_flag,
                                     double actual) {
  // Written as a negated comparison so that a NaN is dropped along with zero and negative values.
  if (!file || !(actual > 0)) return;
  char columns[256];
  // The heading and the dashes share one buffer. At these widths they take 82 and 86 characters,
  // 168 of the 256; wider columns must still fit.
  std::snprintf(columns, sizeof columns, "        %-33s %-10s %-8s %-11s  %-6s\n        %-33s %-31s  %-10s\n",
                "Location", "Tolerance", "(Type)", "(Level)", "Actual", "--------------------------------",
                "-------------------------------", "----------");
  shared_head(file, "   **** Phase Tolerance Violations ***", columns);
  // The location shown is the midpoint of the two ends. The sum is made in 64 bits because two
  // coordinates of 2000000000 add up to more than 32 bits hold, while their half fits again.
  const int32_t x = static_cast<int32_t>((int64_t{first_end.x} + second_end.x) / 2);
  const int32_t y = static_cast<int32_t>((int64_t{first_end.y} + second_end.y) / 2);
  char level_text[16];
  rule_level_name(level, level_text, sizeof level_text);
  // The actual value loses its fraction of a database unit before conversion, so 12.9 units are
  // printed as 12.
  out_fprintf(file, "        %-16.3f %-16.3f %-10.3f (%-6s) (%-9s)  %-10.3f\n", uu(x), uu(y), uu(tolerance),
              delay_flag > 0 ? "Delay" : "Length", level_text, uu(static_cast<int32_t>(actual)));
}

void print_group_individual_uncoupled_violation(std::FILE* file, const uncoupled_limit_group& group, int32_t actual,
                                                int32_t maximum) {
  if (!file) return;
  // This head has its own flag, so it is printed even if another kind of violation came first.
  if (!group_head_printed) {
    group_head_printed = true;
    out_fprintf(file, "\n   **** Group Individual Max Uncoupled Length Violations ***\n\n");
    out_fprintf(file, "        %-32s %-20s %-10s\n", "Group", "Maximum Individual", "Actual");
    out_fprintf(file, "        %-32s %-20s %-10s\n", "------------------------------", "------------------", "----------");
  }
  // No actual value stands on the group's line; the from-to lines below carry one each.
  out_fprintf(file, "\n        %-32s %-13.3f\n", group.name ? group.name : "", uu(maximum));
  // The line names the offending from-tos themselves: every one over the
  // maximum, not only the one the check met first.
  (void)actual;
  for (guide_typ* q : group.fromtos) {
    // Lengths are measured again here for each from-to. One exactly at the maximum is not a
    // violation and is not listed.
    const int32_t length = measured_uncoupled_length(q);
    if (length > maximum) out_fprintf(file, "       (%-53s %-10.3f)\n", fromto_text(q).c_str(), uu(length));
  }
}

void print_group_total_uncoupled_violation(std::FILE* file, const uncoupled_limit_group& group, int32_t actual,
                                           int32_t maximum) {
  if (!file) return;
  if (!shared_head_printed) {
    shared_head_printed = true;
    out_fprintf(file, "\n   **** Group Total Max Uncoupled Length Violations ***\n\n");
    out_fprintf(file, "        %-32s %-13s %-10s\n", "Group", "Maximum Total", "Actual");
    out_fprintf(file, "        %-32s %-13s %-10s\n", "------------------------------", "-------------", "----------");
  }
  out_fprintf(file, "\n        %-32s %-13.3f %-10.3f\n", group.name ? group.name : "", uu(maximum), uu(actual));
  // Every from-to is listed, whatever its length, as the parts behind the total.
  for (guide_typ* q : group.fromtos)
    out_fprintf(file, "       (%-46s %-10.3f)\n", fromto_text(q).c_str(), uu(measured_uncoupled_length(q)));
}

void print_fromto_uncoupled_violation(std::FILE* file, const guide_typ* fromto, int level, int32_t actual,
                                      int32_t maximum) {
  if (!file) return;
  uncoupled_head(file, "Fromto");
  char level_text[16];
  rule_level_name(level, level_text, sizeof level_text);
  out_fprintf(file, "        %-32s %-10.3f (%-8s) %-10.3f\n", fromto_text(fromto).c_str(), uu(maximum), level_text,
              uu(actual));
}

// A null net still produces a line, with the name left blank.
void print_net_uncoupled_violation(std::FILE* file, const net_typ* net, int level, int32_t actual, int32_t maximum) {
  if (!file) return;
  uncoupled_head(file, "Net");
  char level_text[16];
  rule_level_name(level, level_text, sizeof level_text);
  out_fprintf(file, "        %-32s %-10.3f (%-8s) %-10.3f\n", net ? net_name(net) : "", uu(maximum), level_text,
              uu(actual));
}
