#include "reports/class_reports.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include <type_traits>

#include "checks/report_output.h"
#include "checks/rule_listing.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/units.h"
#include "reader/fromto_reader.h"
#include "rules/class_pair_rules.h"
#include "rules/compiled_rules.h"
#include "rules/method_rules.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "rules/regions.h"
#include "database/rules.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"

namespace {

constexpr const char* kClosing = "===========================================================\n";

bool class_listed(const net_class_typ* c) { return !(c->flags & class_flag_bits::kForgotten); }
// The class report also leaves out the region copies of classes.
bool class_defined(const net_class_typ* c) { return class_listed(c) && !c->region; }
bool group_listed(const group_typ* g) {
  return !(g->flags & group_flag_bits::kDeleted) && !(g->flags & group_flag_bits::kKindMask);
}
bool group_set_listed(const group_set_typ* s) { return !(s->flags & group_set_flag_bits::kDeleted); }

// A note that nothing is defined, framed by lines of "*" as long as it.
void print_framed_note(FILE* f, const char* note) {
  const std::string frame(std::strlen(note), '*');
  out_fprintf(f, "%s\n%s\n%s\n", frame.c_str(), note, frame.c_str());
}

// The frame of a membership report: the title, the number of holders that
// count or the note that none is defined, each holder through the body,
// the hint to the rules report and the closing line.
template <typename T, typename Counts, typename Body>
void write_membership(FILE* f, const char* title, const char* kind, const char* kinds, T* first, Counts counts,
                      Body body) {
  report_file = f;
  out_fprintf(f, "%s\n", title);
  int n = 0;
  for (T* h = first; h; h = h->next)
    if (counts(h)) ++n;
  if (n == 0) {
    print_framed_note(f, (std::string("** No ") + kinds + " Currently Defined **").c_str());
  } else {
    out_fprintf(f, "\n Number of %s Defined: %d\n", kinds, n);
    for (T* h = first; h; h = h->next)
      if (counts(h)) body(h);
    out_fprintf(f, "\n For %s Rules, use the report rules command\n", kind);
  }
  out_fprintf(f, "%s", kClosing);
}

void write_classes(FILE* f, void*) {
  write_membership(f, "== Class Report ===========================================", "Class", "Classes", first_class(),
                   class_defined, [f](const net_class_typ* c) {
                     out_fprintf(f, "\n Class %s ----------\n", c->name);
                     for (const link_typ* l = c->nets; l; l = l->next)
                       out_fprintf(f, "    Net %s\n", net_name(static_cast<net_typ*>(l->item)));
                     if (!c->nets) out_fprintf(f, "    (No member nets)\n");
                   });
}

void write_groups(FILE* f, void*) {
  write_membership(f, "== Group Report ===========================================", "Group", "Groups", first_group(),
                   group_listed, [f](const group_typ* g) {
                     out_fprintf(f, "\n Group %s ---------------------------------------------\n", g->name);
                     for (const link_typ* l = g->members; l; l = l->next) {
                       const auto* m = static_cast<const group_member_typ*>(l->item);
                       if (!m || !m->fromto) continue;
                       out_fprintf(f, "    Net %s From ", net_name(m->fromto->owner));
                       print_object_line(f, m->fromto->from);
                       out_fprintf(f, " To ");
                       print_object_line(f, m->fromto->to);
                       out_fprintf(f, "\n");
                     }
                     if (!g->members) out_fprintf(f, "    (No member fromtos)\n");
                   });
}

void write_group_sets(FILE* f, void*) {
  write_membership(f, "== Group_Set Report =======================================", "Group_Set", "Group_Sets",
                   first_group_set(), group_set_listed, [f](const group_set_typ* s) {
                     out_fprintf(f, "\n Group_Set %s -----------------------------------------\n", s->name);
                     // Member groups without members of their own are not shown.
                     for (const link_typ* l = s->groups; l; l = l->next) {
                       const group_typ* g = static_cast<const group_typ*>(l->item);
                       if (g && g->members) out_fprintf(f, "    Group %s\n", g->name);
                     }
                     if (!s->groups) out_fprintf(f, "    (No member groups)\n");
                   });
}

// A rule and its per-layer parts against the blank rule.  The holder's
// definition ("class A") takes the per-layer parts back in a rules file:
// the rule command has no per-layer form.
void print_holder_rule(FILE* f, const rule_typ* rule, const char* layer_word, const std::string& definition) {
  bool printed = false;
  print_rule_differences(f, rule, &default_rule(), &printed, "", true);
  print_layer_parts(f, rule, layer_word, true, &printed, nullptr, definition.c_str());
}

// The rules of the groups or group sets: the note that none is defined
// (in both forms), else each listed holder that has a rule.
// In the command form each holder's rule is the rule command that sets it
// again, as a class's is, so that a rules file run as a do file gives the
// groups and group sets their rules back.
template <typename T, typename Listed>
void print_holder_rules_section(FILE* f, const char* kind, const char* kinds, const char* command_word, T* first,
                                Listed listed, const char* layer_word) {
  out_fprintf(f, "\n %s Rules:\n", kind);
  bool any = false;
  for (const T* h = first; h; h = h->next) any = any || listed(h);
  if (!any) {
    out_fprintf(f, "\n    No %s Currently Defined\n", kinds);
    return;
  }
  for (const T* h = first; h; h = h->next) {
    if (!listed(h) || !h->rule) continue;
    if (rule_command_form) out_fprintf(f, "rule %s %s \\\n", command_word, h->name);
    else out_fprintf(f, "\n    %s %s:\n", kind, h->name);
    // A relative rule lists the members of the group or group set shown.
    if constexpr (std::is_same_v<T, group_typ>) set_reported_relative_holders(h, nullptr);
    else set_reported_relative_holders(nullptr, h);
    print_holder_rule(f, h->rule, layer_word, std::string(command_word) + " " + h->name);
    set_reported_relative_holders(nullptr, nullptr);
  }
}

void print_class_topology(FILE* f, const net_class_typ* c) {
  out_fprintf(f, "\n    Class %s Topology :\n", c->name);
  for (const auto* t = static_cast<const class_topology_item*>(c->topology); t; t = t->next) {
    if (const auto* d = static_cast<const fromto_descriptor*>(t->fromto);
        d && d->from.kind == FROMTO_COMPONENT && d->to.kind == FROMTO_COMPONENT)
      out_fprintf(f, "        From Component %s to Component %s\n", d->from.text.c_str(), d->to.text.c_str());
    if (t->comp_order) {
      out_fprintf(f, "        Comp_Order :");
      for (const link_typ* l = t->comp_order; l; l = l->next) out_fprintf(f, " %s", static_cast<const char*>(l->item));
      out_fprintf(f, "\n");
    }
  }
}

// Cells shown: every set cell, a record shared by both orders once.
template <typename Fn>
void for_each_shown_pair(Fn fn) {
  const int n = class_count();
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      rule_typ* cell = read_pair_rule(i, j);
      if (!cell || (j < i && cell == read_pair_rule(j, i))) continue;
      fn(i, j, cell);
    }
}

void write_class_pairs(FILE* f, void*) {
  report_file = f;
  out_fprintf(f, "== Class to Class Rule Report =============================\n");
  int shown = 0;
  if (class_count() >= 1) {
    for_each_shown_pair([&](int i, int j, const rule_typ* rule) {
      const std::string a = class_display_name(i), b = class_display_name(j);
      if (const char* region = class_region_name(i))
        out_fprintf(f, "\n Region %s:  Class %s to Class %s:\n", region, a.c_str(), b.c_str());
      else
        out_fprintf(f, "\n Class %s to Class %s:\n", a.c_str(), b.c_str());
      if (rule == read_pair_rule(j, i)) out_fprintf(f, "   Same as Class %s to Class %s\n", b.c_str(), a.c_str());
      ++shown;
      bool printed = false, layer_printed = false;
      print_class_class_rule(f, rule, &printed);
      for (const layer_rule_cell* c = rule->layer_rules; c; c = c->next) {
        out_fprintf(f, "\n * Layer rules for layer %s\n", report_layer_name(c->layer));
        print_class_class_rule(f, c->rule, &layer_printed);
        out_fprintf(f, " * End layer rules for layer %s\n", report_layer_name(c->layer));
      }
      if (!printed && !layer_printed) out_fprintf(f, "   No Rules Defined\n");
      out_fprintf(f, " -------------------------------------------------\n");
    });
  }
  if (shown == 0) print_framed_note(f, "** No Class to Class Rules Currently Defined **");
  out_fprintf(f, "%s", kClosing);
}

void print_segment_table(FILE* f, const char* head, const segment_rule_entry* e, bool* printed) {
  if (!e) return;
  out_fprintf(f, "%s", head);
  for (; e; e = e->next) {
    char gap[40], length[40];
    format_user_length(e->gap, gap);
    format_user_length(e->length, length);
    out_fprintf(f, "     Gap = %8s, Length = %8s, Weight = %9.4f\n", gap, length, e->weight * current_resolution());
  }
  out_fprintf(f, "\n");
  *printed = true;
}

}  // namespace

const char* class_region_name(int number) {
  for (const net_class_typ* c = first_class(); c; c = c->next)
    if (c->index == number && c->region) return c->region->name ? c->region->name : "";
  return nullptr;
}

const char* class_display_name(int number) {
  const net_class_typ* c = first_class();
  while (c && c->index != number) c = c->next;
  if (!c) return "Class Not Found";
  if (!c->region) return c->name;
  // A region copy is shown by the plain class's name.
  const std::string plain = qualify_name(c->region->name ? c->region->name : "", c->name ? c->name : "", false);
  for (const net_class_typ* k = first_class(); k; k = k->next)
    if (k->name && plain == k->name) return k->name;
  return "Class Not Found";
}

void print_class_class_rule(FILE* f, const rule_typ* rule, bool* printed) {
  if (!rule) return;
  for (int a = 1; a <= 7; ++a)
    for (int b = 1; b <= 7; ++b) {
      const int32_t v = scaled(rule->clearance[a][b]);
      if (v < 0) continue;
      if (a > b && scaled(rule->clearance[b][a]) != v)
        out_fprintf(f, " * Warning: non-symmetrical clearance rule %d %d\n", a, b);
      print_clearance_line(f, a, b, v, "");
      out_fprintf(f, "\n");
      *printed = true;
    }
  print_segment_table(f, " * Parallel table:\n", rule->parallel_segments, printed);
  print_segment_table(f, " * Tandem table:\n", rule->tandem_segments, printed);
}

namespace {

// A pair's listing, to tell whether two pairs hold the same rule.
std::string pair_listing_text(const rule_typ* rule, bool layer_parts_only = false) {
  char* text = nullptr;
  size_t size = 0;
  FILE* m = ::open_memstream(&text, &size);
  if (!m) return {};
  bool printed = false;
  if (!layer_parts_only) print_rule_differences(m, rule, &default_rule(), &printed, "", true);
  print_layer_parts(m, rule, "class_class_layer", true, &printed);
  std::fclose(m);
  std::string out(text ? text : "", size);
  std::free(text);
  return out;
}

// The coupled-segment tables of a pair's rule as rule clauses on one line.
std::string segment_tables_text(const rule_typ* rule) {
  rule_typ* tables = rule_typ::clone(nullptr);
  tables->parallel_segments = rule->parallel_segments;
  tables->tandem_segments = rule->tandem_segments;
  const std::string text = rule_clauses_on_one_line(tables, &default_rule(), true);
  tables->parallel_segments = tables->tandem_segments = nullptr;
  rule_typ::destroy(tables);
  return text;
}

// Whether every layer the rule has a part on has one in the other rule.
bool layer_parts_within(const rule_typ* rule, const rule_typ* other) {
  for (const layer_rule_cell* c = rule->layer_rules; c; c = c->next) {
    const layer_rule_cell* o = other->layer_rules;
    while (o && o->layer != c->layer) o = o->next;
    if (!o) return false;
  }
  return true;
}

// The rule command on a class-pair region reads one body into the pair of
// each of its classes with every class after it, so it gives the pairs
// back only when each holds one record for both orders and all hold the
// same rule.
bool region_command_gives_back(const rule_region* region) {
  std::vector<int> members;
  for (const net_class_typ* c = first_class(); c; c = c->next)
    if (c->region == region && class_listed(c)) members.push_back(c->index);
  std::string first;
  for (size_t q = 0; q < members.size(); ++q)
    for (size_t r = q + 1; r < members.size(); ++r) {
      const rule_typ* rule = read_pair_rule(members[q], members[r]);
      if (!rule || rule != read_pair_rule(members[r], members[q])) return false;
      const std::string text = pair_listing_text(rule);
      if (q == 0 && r == 1) first = text;
      else if (text != first) return false;
    }
  return members.size() >= 2;
}

const net_class_typ* class_numbered(int number) {
  for (const net_class_typ* c = first_class(); c; c = c->next)
    if (c->index == number) return c;
  return nullptr;
}

// A region's copy of a class by the name the class-pair command finds it
// by, quoted: the name holds the comment mark of the command language.
std::string quoted_class_name(int number) {
  const net_class_typ* c = class_numbered(number);
  const char quote = current_quote_char();
  return std::string(1, quote) + (c && c->name ? c->name : "") + quote;
}

}  // namespace

void print_class_class_rules(FILE* f, bool region_pairs) {
  std::set<const rule_region*> regions_written, region_inter_layer_written;
  for_each_shown_pair([&](int i, int j, const rule_typ* rule) {
    const char* region = class_region_name(i);
    if ((region != nullptr) != region_pairs) return;
    const std::string a = class_display_name(i), b = class_display_name(j);
    if (region) out_fprintf(f, "\n Region %s:  Class %s to Class %s:\n", region, a.c_str(), b.c_str());
    else out_fprintf(f, "\n Class %s to Class %s:\n", a.c_str(), b.c_str());
    const rule_typ* reverse = read_pair_rule(j, i);
    const bool shared = rule == reverse;
    if (shared) out_fprintf(f, "         Same as Class %s to Class %s\n", b.c_str(), a.c_str());
    // In command form a region's pairs are given back by one rule command
    // on the region when it sets them all alike, else each pair by the
    // class-pair command on the region's copies of its classes.
    const rule_region* owner = region ? class_numbered(i)->region : nullptr;
    const bool by_region = rule_command_form && owner && region_command_gives_back(owner);
    const bool by_pair = rule_command_form && (!region || !by_region);
    const std::string ca = region ? quoted_class_name(i) : a, cb = region ? quoted_class_name(j) : b;
    // In command form a pair both orders share is the rule command that
    // sets it again, its per-layer parts the pair's definition.
    const bool command = by_pair && shared;
    if (command) out_fprintf(f, "rule class_class %s %s \\\n", ca.c_str(), cb.c_str());
    bool printed = false;
    if (by_region && !regions_written.insert(owner).second) {
      out_fprintf(f, "         Set with the region's first pair\n");
    } else if (by_region) {
      out_fprintf(f, "rule region %s \\\n", region);
      print_rule_differences(f, rule, &default_rule(), &printed, "", true);
    } else if (by_pair && !shared && reverse && i < j) {
      // A directional pair, both orders at its first one: once the two
      // orders hold records of their own a rule command merges into both,
      // so one order's rule is set as one shared record first, and a
      // directional command then splits it, giving the other order what it
      // holds beyond.  The coupled-segment tables are the one part a
      // directional definition gives to one order alone, split or not, so
      // tables the orders do not share go that way.  Per-layer parts go to
      // one order only as the pair is split: the first order's are defined
      // for both before, and a directional definition splits the pair with
      // all the other holds beyond; the first is the one whose parts are
      // on layers the other has parts on too, as nothing takes one away.
      const bool same_layers = pair_listing_text(rule, true) == pair_listing_text(reverse, true);
      const bool rule_first = !same_layers && layer_parts_within(rule, reverse);
      const rule_typ* first = rule_first ? rule : reverse;
      const rule_typ* second = rule_first ? reverse : rule;
      // The classes of a directional definition for the one order or the
      // other: the first class listed gives to the pair's other order.
      const std::string to_reverse = ca + " " + cb, to_rule = cb + " " + ca;
      const std::string& to_first = rule_first ? to_rule : to_reverse;
      const std::string& to_second = rule_first ? to_reverse : to_rule;
      const bool same_tables = segment_tables_text(rule) == segment_tables_text(reverse);
      rule_typ first_rest = *first, second_rest = *second;
      first_rest.parallel_segments = first_rest.tandem_segments = nullptr;
      second_rest.parallel_segments = second_rest.tandem_segments = nullptr;
      out_fprintf(f, "rule class_class %s %s \\\n", ca.c_str(), cb.c_str());
      print_rule_differences(f, same_tables ? first : &first_rest, &default_rule(), &printed, "", true);
      const std::string own = rule_clauses_on_one_line(&second_rest, &first_rest, true);
      const std::string first_tables = same_tables ? "" : segment_tables_text(first);
      const std::string second_tables = same_tables ? "" : segment_tables_text(second);
      if (!own.empty() || !same_layers)
        out_fprintf(f, "# Where the two orders hold rules of their own already, the next command sets both alike\n");
      if (same_layers) {
        out_fprintf(f, "rule class_class %s %s (directional) \\\n", ca.c_str(), cb.c_str());
        print_rule_differences(f, &second_rest, &first_rest, &printed, "", true);
        if (!second_tables.empty())
          out_fprintf(f, "define (class_class (classes %s) (directional) (rule%s))\n", to_second.c_str(),
                      second_tables.c_str());
      } else {
        const std::string common = "class_class (classes " + ca + " " + cb + ")";
        print_layer_parts(f, first, "class_class_layer", true, &printed, nullptr, common.c_str());
        const std::string body = own + second_tables;
        out_fprintf(f, "define (class_class (classes %s) (directional)%s%s)\n", to_second.c_str(),
                    body.empty() ? "" : (" (rule" + body + ")").c_str(), layer_part_items(second, first).c_str());
        printed = true;
      }
      if (!first_tables.empty())
        out_fprintf(f, "define (class_class (classes %s) (directional) (rule%s))\n", to_first.c_str(),
                    first_tables.c_str());
    } else if (by_pair && !shared && reverse) {
      out_fprintf(f, "         Set with Class %s to Class %s\n", b.c_str(), a.c_str());
    } else {
      print_rule_differences(f, rule, &default_rule(), &printed, "", true);
    }
    if (rule->inter_layer && rule_command_form) {
      // Set by the command that sets the pair, once for a region's pairs
      // and for the two orders of a pair.
      const bool first_of_region = by_region && regions_written.count(owner) && !region_inter_layer_written.count(owner);
      if (first_of_region) {
        region_inter_layer_written.insert(owner);
        print_inter_layer_commands(f, (std::string("rule region ") + region).c_str(), rule->inter_layer);
      } else if (by_pair && (shared || i < j)) {
        print_inter_layer_commands(f, ("rule class_class " + ca + " " + cb).c_str(), rule->inter_layer);
      }
    } else if (rule->inter_layer) {
      out_fprintf(f, "\n        Inter Layer Rules :\n");
      for (const inter_layer_typ* il = rule->inter_layer; il; il = il->next) print_inter_layer_rule(f, "         ", il);
    }
    // A definition gives its per-layer parts to both orders of a directional
    // pair: it gives them back when both orders hold the same.
    const bool first_order = by_pair && !shared && reverse && i < j;
    const bool same_layers = pair_listing_text(rule, true) == pair_listing_text(reverse, true);
    const bool directional_layers = first_order && rule->layer_rules && same_layers;
    const std::string definition = "class_class (classes " + ca + " " + cb + ")";
    // A first order whose parts differ from the other's had them written
    // with its split.
    if (!(first_order && !same_layers))
      print_layer_parts(f, rule, "class_class_layer", true, &printed, nullptr,
                        command || by_region || directional_layers ? definition.c_str() : nullptr);
  });
}

void print_class_class_rules_section(FILE* f) {
  out_fprintf(f, "\n Class_Class Rules:\n");
  bool any = false;
  for_each_shown_pair([&](int, int, const rule_typ*) { any = true; });
  if (!any) out_fprintf(f, "\n    No Class_Class Rules Currently Defined\n");
  else print_class_class_rules(f, false);
}

void print_class_rules_section(FILE* f) {
  out_fprintf(f, "\n Class Rules:\n");
  bool any = false;
  for (const net_class_typ* c = first_class(); c; c = c->next) any = any || class_listed(c);
  if (!any) {
    if (!rule_command_form) out_fprintf(f, "\n    No Classes Currently Defined\n");
    return;
  }
  for (const net_class_typ* c = first_class(); c; c = c->next) {
    if (!class_listed(c)) continue;
    if (c->rule) {
      out_fprintf(f, rule_command_form ? "rule class %s \\\n" : "\n    Class %s:\n", c->name);
      print_holder_rule(f, c->rule, "class_layer", std::string("class ") + c->name);
    }
    if (c->topology) print_class_topology(f, c);
  }
}

void print_group_rules_section(FILE* f) {
  print_holder_rules_section(f, "Group", "Groups", "group", first_group(), group_listed, "group_layer");
}

void print_group_set_rules_section(FILE* f) {
  print_holder_rules_section(f, "Group_Set", "Group_Sets", "group_set", first_group_set(), group_set_listed, "group_set_layer");
}

int report_classes(const char* destination, void* argument) {
  return write_report(destination, argument, report_classes, "classes.tmp", "Classes", "$/classes.rpt", "Classes",
                      write_classes);
}

int report_group(const char* destination, void* argument) {
  return write_report(destination, argument, report_group, "group.tmp", "Group", "$/group.rpt", "Group", write_groups);
}

int report_grpset(const char* destination, void* argument) {
  return write_report(destination, argument, report_grpset, "grpset.tmp", "Group_Set", "$/grpset.rpt", "Group_Set",
                      write_group_sets);
}

int report_clscls(const char* destination, void* argument) {
  return write_report(destination, argument, report_clscls, "clscls.tmp", "Class_Class", "$/clscls.rpt",
                      "Class_Class", write_class_pairs);
}
