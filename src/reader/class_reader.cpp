// Classes, class pairs, layer sets and layer noise weights of the network
// and structure sections and of the define command.
#include <cstdio>
#include <string>
#include <vector>

#include "checks/pair_rule_text.h"
#include "checks/pair_rule_table.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/reader_state.h"
#include "database/wire.h"
#include "database/keywords.h"
#include "reader/name_matching.h"
#include "reader/circuit_descriptor.h"
#include "reader/network_rules.h"
#include "reader/network_rule_items.h"
#include "database/routing/bus_links.h"
#include "reader/method_rule_reader.h"
#include "rules/method_rules.h"
#include "reader/rule_descriptor.h"
#include "rules/class_pair_rules.h"
#include "rules/layer_rules.h"
#include "reader/inter_layer_records.h"
#include "rules/regions.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/token_reader.h"
#include "undo/state_snapshot.h"

namespace {

// The derived classes of a region class: those of its name and a region.
std::vector<net_class_typ*> derived_region_classes(const net_class_typ* base) {
  std::vector<net_class_typ*> out;
  // The at sign closes the base name: a base "clk" gives the prefix "clk@", which "clk@r1" matches
  // and "clk2@r1" does not.
  const std::string prefix = std::string(base->name) + "@";
  for (int i = 1; i <= class_count(); ++i) {
    net_class_typ* c = class_by_index(i);
    if (c != base && c->region && std::string(c->name).compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  }
  return out;
}

// Adds the net to the class and, for a region class, to its derived classes, so that their member
// lists keep in step. When add_net_to_class returns false, the derived classes and the rule cache
// are left as they are.
void add_member(net_class_typ* cls, net_typ* net) {
  if (!add_net_to_class(cls, net)) return;
  if (cls->flags & class_flag_bits::kRegionClass)
    for (net_class_typ* d : derived_region_classes(cls)) add_net_to_class(d, net);
  invalidate_rule_cache();
}

void remove_member(net_class_typ* cls, net_typ* net) {
  remove_net_from_class(cls, net);
  if (cls->flags & class_flag_bits::kRegionClass)
    for (net_class_typ* d : derived_region_classes(cls)) remove_net_from_class(d, net);
  invalidate_rule_cache();
}

constexpr int kUnknownNetReports = 10;
int unknown_nets_reported = 0;

// State of one class while it is read. read_class sets the first three fields, hands over each
// item in turn and calls finish at the closing parenthesis. The reading methods return 0 on
// success; another value makes read_class give the class up.
struct class_reader {
  net_class_typ* cls = nullptr;
  bool from_design = true;
  // Taken before the first item is read, so nets added by the class text itself do not count. It
  // separates a first definition, which may list bare names, from a redefinition.
  bool had_members = false;
  bool circuit_read = false;
  char token[kTokenBuffer] = {};
  int code = 0;

  bool next() { return read_token(&code, token) == 0; }

  // Makes the rule on first demand. A class that lists only nets thus keeps a null rule, and
  // read_class tests for that before it marks class rules in the design.
  rule_typ* rule() {
    if (!cls->rule) cls->rule = rule_typ::clone(nullptr);
    return cls->rule;
  }

  // Handles one name standing directly in the class body. The empty name is let through before the
  // redefinition test, so it is skipped even for a class that already had nets. One name can match
  // several nets, and each becomes a member.
  int bare_net(const char* token) {
    // Exports of open PCB editors start a class's net list with an empty
    // quoted name: it names no net.
    const std::string stripped = strip_quotes(token);
    const char* name = stripped.c_str();
    if (name[0] == 0) return 0;
    if (had_members) {
      emit_message("redefinClassIllegal", cls->name);
      return 1;
    }
    const std::vector<net_typ*> nets = nets_named(name);
    if (nets.empty()) {
      // Exports of open PCB editors list nets without pins among a class's
      // members; a design file still loads and the names are reported (a
      // few of them).  The define command refuses them.
      if (from_design && unknown_nets_reported >= kUnknownNetReports) return 0;
      emit_message("unknownObjectType", "net", name);
      if (!from_design) return 1;
      ++unknown_nets_reported;
      return 0;
    }
    for (net_typ* n : nets) add_member(cls, n);
    return 0;
  }

  // Net names or patterns up to ")"; add or remove them.
  int net_list(bool add) {
    int named = 0;
    for (;;) {
      if (!next()) return report_unexpected_eof(add ? "add_net" : "remove_net");
      if (is_close(token)) break;
      ++named;
      // Names take effect one by one: in "(add_net a b x)" with x unknown, a and b are already
      // members when x stops the list. Unlike bare_net, this fails for a design file as well.
      const std::vector<net_typ*> nets = nets_named(strip_quotes(token).c_str());
      if (nets.empty()) {
        emit_message("unknownObjectType", "net", token);
        return 1;
      }
      for (net_typ* n : nets) add ? add_member(cls, n) : remove_member(cls, n);
    }
    if (named == 0) {
      emit_message("nameNotAvail", "net");
      return 1;
    }
    return 0;
  }

  // refuse is passed as true only for the selected keyword, which defines a class and so may not
  // be used on one with members. The closing parenthesis is read first, as these forms take no
  // arguments.
  int selected(bool refuse, bool add) {
    if (close_or_fail() != 0) return 1;
    if (refuse && had_members) {
      emit_message("redefinClassIllegal", cls->name);
      return 1;
    }
    const std::vector<net_typ*> nets = selected_nets();
    if (nets.empty()) {
      emit_message("missSelNetForDefClass");
      return 1;
    }
    for (net_typ* n : nets) add ? add_member(cls, n) : remove_member(cls, n);
    return 0;
  }

  int close_or_fail() {
    if (!next() || !is_close(token)) return report_expected_parens(token, "class");
    return 0;
  }

  int composite() {
    link_typ* names = nullptr;
    if (read_name_range(&names) != 0) return 1;
    int result = 0;
    for (link_typ* l = names; l && result == 0; l = l->next) {
      const char* name = static_cast<const char*>(l->item);
      net_typ* net = find_net(name);
      if (!net) {
        emit_message("unknownObjectType", "net", name);
        result = 1;
      } else {
        add_member(cls, net);
      }
    }
    free_links(names);
    return result;
  }

  int topology() {
    for (;;) {
      if (!next()) return report_unexpected_eof("topology");
      if (is_close(token)) return 0;
      if (!is_open(token)) return report_expected_parens(token, "topology");
      if (!next()) return report_unexpected_eof("topology");
      auto* item = new class_topology_item;
      int r;
      if (word_is(token, "fromto")) r = read_topology_fromto(item);
      else if (word_is(token, "comp_order")) r = read_topology_comp_order(item);
      else {
        delete item;
        return report_unrecognized_token(token, "topology");
      }
      if (r != 0) {
        if (item->free_fromto) item->free_fromto(item->fromto);
        free_links(item->comp_order);
        delete item;
        return 1;
      }
      // Applied in the reverse of their reading order.
      item->next = static_cast<class_topology_item*>(cls->topology);
      // From here on the item belongs to the class; until this point the failing paths above had
      // to delete it.
      cls->topology = item;
    }
  }

  // Dispatches on the word after the opening parenthesis. A branch has to read through the
  // element's own closing parenthesis, because read_class goes straight on to the next token.
  // Order matters for rule and layer_rule: pair rule text is tested first, since the plain
  // branches would accept the same keyword.
  int element(const char* kw) {
    if (word_prefix(kw, "circuit", 4)) {
      // Set before the call so that read_class also learns of a circuit whose reading failed
      // midway.
      circuit_read = true;
      return read_circuit_into(rule(), holder_context_class);
    }
    if (word_is(kw, "rule") && dp_is_pair_rule_text(current_line_text())) {
      const method_rule_object_scope object_scope(16);
      const pair_entry_rule_scope ordinary([&] { return rule(); });
      if (pair_rule_translator::instance().class_rule(cls->name) != 0) return 1;
      if (ordinary.read()) {
        hs_rule_prune(rule());
        normalise_segment_lists(rule());
      }
      return 0;
    }
    if (word_is(kw, "layer_rule") && dp_is_pair_rule_text(current_line_text())) {
      const pair_entry_rule_scope ordinary([&] { return rule(); });
      if (pair_rule_translator::instance().class_layer_rule(cls->name) != 0) return 1;
      if (ordinary.read()) note_layer_rules_present(layer_rule_level_class);
      return 0;
    }
    if (word_is(kw, "rule")) {
      const method_rule_object_scope object_scope(16);
      if (read_rule_descriptor(rule(), nullptr) != 0) return 1;
      hs_rule_prune(rule());
      normalise_segment_lists(rule());
      return 0;
    }
    if (word_is(kw, "layer_rule")) {
      if (read_layer_rule_into(rule()) != 0) return 1;
      note_layer_rules_present(layer_rule_level_class);
      return 0;
    }
    if (word_is(kw, "composite")) return composite();
    if (word_is(kw, "topology")) return topology();
    if (word_prefix(kw, "selected", 6)) return selected(true, true);
    if (word_is(kw, "add_net")) return net_list(true);
    if (word_is(kw, "add_selected_nets")) return selected(false, true);
    if (word_is(kw, "remove_net")) return net_list(false);
    if (word_is(kw, "remove_selected_nets")) return selected(false, false);
    return report_unrecognized_token(kw, "class");
  }

  // The class's ")": member wires are set aside and the topology applied.
  // The connections are set aside so that from-tos are made around them;
  // only the refresh after a topology brings them back, so a definition
  // by command with no topology left to apply leaves them as they stand
  // (hidden, the net report would drop them and the length checks would
  // measure no copper).
  void finish(bool from_command) {
    bool applied = false;
    bool pending = false;
    for (auto* t = static_cast<class_topology_item*>(cls->topology); t && !pending; t = t->next) pending = !t->applied;
    if (!from_command || pending)
      for (link_typ* l = cls->nets; l; l = l->next) hide_net_connections(static_cast<net_typ*>(l->item));
    for (auto* t = static_cast<class_topology_item*>(cls->topology); t; t = t->next) {
      // Items stay on the class once applied; the mark keeps a later definition of the same class
      // from applying them twice.
      if (t->applied) continue;
      for (link_typ* l = cls->nets; l; l = l->next) apply_topology_item(t, static_cast<net_typ*>(l->item), from_command ? 1 : 0);
      t->applied = true;
      applied = true;
    }
    // For a command, applied is true exactly when pending was, so the nets hidden above are the
    // ones refreshed here.
    if (from_command && applied)
      for (link_typ* l = cls->nets; l; l = l->next) refresh_net_after_define(static_cast<net_typ*>(l->item));
  }
};

}  // namespace

// Reads a class from its name to its closing parenthesis. backup is also the switch between the
// two uses: null for a design file, otherwise the define command, which has the old rule saved
// there. out is written on success only.
int read_class(rule_typ* backup, net_class_typ** out) {
  class_reader r;
  r.from_design = backup == nullptr;
  std::string name;
  if (read_token_text(&r.code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("class");
  // A class whose name was left out: its list starts at once.
  if (name == "(" || name == ")") {
    // The parenthesis goes back so that the loop below sees it; otherwise "(class (rule ...))"
    // would lose the start of its rule.
    unread_token();
    name.clear();
  }
  // Has to be asked before make_class, after which the class exists in either case. On failure it
  // decides between restoring the class and forgetting it.
  const bool existed = find_class(name.c_str()) != nullptr;
  r.cls = make_class(name.c_str());
  r.had_members = r.cls->nets != nullptr;
  // Saved before an element can change the rule. A class without a rule saves the default rule, so
  // there is something to restore later.
  if (backup) rule_typ::copy_deep(backup, r.cls->rule ? r.cls->rule : &default_rule());
  int result = 0;
  bool ended = false;
  for (;;) {
    if (!r.next()) {
      result = report_unexpected_eof("class");
      ended = true;
      break;
    }
    if (is_close(r.token)) break;
    if (is_open(r.token)) {
      char kw[kTokenBuffer];
      if (read_token(&r.code, kw) != 0) {
        result = report_unexpected_eof("class");
        ended = true;
        break;
      }
      if (r.element(kw) != 0) {
        result = 1;
        break;
      }
      continue;
    }
    if (r.bare_net(r.token) != 0) {
      result = 1;
      break;
    }
  }
  invalidate_rule_cache();
  if (result == 0) {
    r.finish(backup != nullptr);
    if (r.from_design && r.cls->rule) rule_kind_marks.design |= rule_kind_bits::kClass;
    if (out) *out = r.cls;
    return 0;
  }
  // An existing class gets its rule put back, while nets added so far stay members. With a backup
  // the rule is cleared and refilled; a class that had none before thus ends up with a copy of the
  // default rule. Without a backup the whole rule is dropped.
  if (existed) {
    if (backup) {
      if (!r.cls->rule) r.cls->rule = rule_typ::clone(nullptr);
      rule_typ::clear(r.cls->rule);
      rule_typ::copy_deep(r.cls->rule, backup);
    } else {
      rule_typ::destroy(r.cls->rule);
      r.cls->rule = nullptr;
    }
  } else {
    forget_class(r.cls);
  }
  if (r.circuit_read && ended) check_class_use_layers(r.cls);
  return 1;
}

// ---------------------------------------------------------------------------
// Class pairs

namespace {

// Overlays the scratch rule onto a table entry the way the class-pair rules
// take it: with or without the coupled-segment lists.
void take_pair_rule(rule_typ* entry, rule_typ* scratch, bool with_segments) {
  if (with_segments) {
    overlay_holder_rule(entry, scratch);
  } else {
    // The lists are taken off the scratch rule so that the merge does not see them, then put back:
    // the same scratch rule is laid over further entries and must still hold them when it is
    // freed.
    segment_rule_entry* p = scratch->parallel_segments;
    segment_rule_entry* t = scratch->tandem_segments;
    scratch->parallel_segments = scratch->tandem_segments = nullptr;
    rule_typ::merge(entry, scratch, &default_rule(), false);
    scratch->parallel_segments = p;
    scratch->tandem_segments = t;
  }
  // The entry's sub-rules keep lists of their own: the scratch rule goes.
  entry->layer_rules = merge_layer_rule_lists(entry->layer_rules, scratch->layer_rules);
  // After the merge, a cell of the entry can point to the scratch rule's own list. Comparing the
  // pointers finds such cells and gives them a copy; otherwise the entry would be left with a
  // freed list once read_class_pair destroys the scratch rule.
  for (layer_rule_cell* c = entry->layer_rules; c; c = c->next)
    for (const layer_rule_cell* s = scratch->layer_rules; s; s = s->next)
      if (s->rule && c->rule && s->layer == c->layer) {
        if (c->rule->parallel_segments == s->rule->parallel_segments)
          c->rule->parallel_segments = copy_segment_list(s->rule->parallel_segments);
        if (c->rule->tandem_segments == s->rule->tandem_segments)
          c->rule->tandem_segments = copy_segment_list(s->rule->tandem_segments);
      }
  add_inter_layer_rules(entry, scratch);
}

// The table has one cell for each order of the two classes. Without a direction both cells can
// share one rule; with a direction they need separate rules. Hence three cases: the cells already
// differ, they are equal and end up shared, or they are equal and have to be split.
void enter_pair(net_class_typ* c1, net_class_typ* c2, rule_typ* scratch, bool directional) {
  const int a = c1->index, b = c2->index;
  rule_typ* e1 = read_pair_rule(b, a);
  rule_typ* e2 = read_pair_rule(a, b);
  if (e1 != e2) {
    if (!e1) set_read_pair_rule(b, a, e1 = rule_typ::clone(nullptr));
    if (!e2) set_read_pair_rule(a, b, e2 = rule_typ::clone(nullptr));
    take_pair_rule(e1, scratch, true);
    // With directional, this entry takes everything but the rule's own coupled-segment lists.
    take_pair_rule(e2, scratch, !directional);
  } else if (!directional) {
    // Equal cells include two empty ones: the first undirected statement for classes 2 and 3 makes
    // one rule and enters it at (2, 3) and (3, 2).
    rule_typ* shared = e1 ? e1 : rule_typ::clone(nullptr);
    take_pair_rule(shared, scratch, true);
    set_read_pair_rule(a, b, shared);
    set_read_pair_rule(b, a, shared);
  } else {
    rule_typ* shared = e1;
    // The copy is made before the overlay, so (a, b) keeps the earlier content and only (b, a)
    // takes the scratch rule. A later statement on this pair finds two different cells and goes
    // through the first case.
    set_read_pair_rule(a, b, rule_typ::clone(shared));
    if (!shared) shared = rule_typ::clone(nullptr);
    set_read_pair_rule(b, a, shared);
    take_pair_rule(shared, scratch, true);
  }
  c1->pair_rules = c2->pair_rules = true;
}

}  // namespace

// Collects the whole statement before the pair table is written: class lists and direction in
// local variables, rules in a scratch rule. An error on the way therefore leaves the table entries
// as they were, and directional may stand before or after the lists. A null region_name means a
// plain pair.
int read_class_pair(const char* region_name) {
  char token[kTokenBuffer];
  int code;
  std::vector<std::vector<net_class_typ*>> lists;
  bool directional = false;
  rule_typ* scratch = rule_typ::clone(nullptr);
  rule_region* region = region_name ? find_region(region_name) : nullptr;
  // Frees the scratch rule on the way out; the successful end goes through it too, with 0.
  auto fail = [&](int r) {
    rule_typ::free_segment_lists(scratch);
    rule_typ::destroy(scratch);
    return r;
  };
  for (;;) {
    if (read_token(&code, token) != 0) return fail(report_unexpected_eof("class_class"));
    if (is_close(token)) break;
    if (!is_open(token)) return fail(report_expected_parens(token, "class_class"));
    if (read_token(&code, token) != 0) return fail(report_unexpected_eof("class_class"));
    if (word_prefix(token, "classes", 5)) {
      std::vector<net_class_typ*> list;
      for (;;) {
        std::string name;
        if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return fail(report_unexpected_eof("classes"));
        if (name == ")") break;
        net_class_typ* cls = find_class(name.c_str());
        if (region_name) {
          // Inside a region an unknown class is made rather than refused. The flag on the base
          // class is what lets add_member and remove_member pass later changes on to the derived
          // classes.
          if (!cls) cls = make_class(name.c_str());
          cls->flags |= class_flag_bits::kRegionClass;
          net_class_typ* derived = make_class(region_class_name(cls->name, region_name));
          if (!derived) {
            out_printf("Region Class: unable to add class %s\n", name.c_str());
            return fail(1);
          }
          for (link_typ* l = cls->nets; l; l = l->next) add_net_to_class(derived, static_cast<net_typ*>(l->item));
          derived->region = region;
          // The pair is entered between the derived classes, so the base classes get no pair rule
          // from it.
          cls = derived;
        } else if (!cls || (cls->flags & class_flag_bits::kForgotten)) {
          emit_message("classNotFound", name.c_str());
          return fail(1);
        }
        list.push_back(cls);
      }
      if (list.size() < 2) {
        emit_message("nameNotAvail", "class");
        return fail(1);
      }
      lists.push_back(std::move(list));
    } else if (word_is(token, "directional")) {
      if (read_token(&code, token) != 0 || !is_close(token)) return fail(report_expected_parens(token, "class_class"));
      directional = true;
    } else if (word_is(token, "rule")) {
      const method_rule_object_scope object_scope(16);
      if (read_rule_descriptor(scratch, nullptr) != 0) return fail(1);
    } else if (word_prefix(token, "circuit", 4)) {
      if (read_circuit_into(scratch, holder_context_class) != 0) return fail(1);
    } else if (word_is(token, "layer_rule")) {
      if (read_layer_rule_into(scratch) != 0) return fail(1);
    } else {
      return fail(report_unrecognized_token(token, "class_class"));
    }
  }
  // Classes may have been made while the lists were read, and enter_pair uses their indexes in the
  // table.
  if (class_count() > 0) grow_pair_rule_table();
  if (region_name)
    for (auto& list : lists)
      for (net_class_typ* c : list) c->region = region;
  class_pair_rules_exist = true;
  // Pairs are formed within a list, not across lists: (classes a b c) gives a-b, a-c and b-c,
  // while (classes a b) (classes c d) gives a-b and c-d. The name written first is c1 of
  // enter_pair, which matters for directional.
  for (auto& list : lists)
    for (size_t i = 0; i < list.size(); ++i)
      for (size_t j = i + 1; j < list.size(); ++j) enter_pair(list[i], list[j], scratch, directional);
  invalidate_rule_cache();
  return fail(0);
}

// ---------------------------------------------------------------------------
// Layer sets

int read_layer_set() {
  char token[kTokenBuffer];
  int code;
  std::string name;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("layer_set");
  // Whether the set is new decides if a failure removes it, and whether it had layers decides if
  // bare names are accepted. Both are found out before this statement adds a layer.
  const bool existed = find_layer_set(name.c_str()) != nullptr;
  layer_set_typ* set = make_layer_set(name.c_str());
  const bool had_layers = set->layers != nullptr;
  // An existing set is kept on failure, with the changes made up to the error.
  auto fail = [&]() {
    if (!existed) forget_layer_set(set);
    return 1;
  };
  auto layer_named = [&](const char* n) -> layer_typ* {
    layer_typ* l = find_design_layer(n);
    if (!l) emit_message("unknownObjectType", "layer", n);
    return l;
  };
  for (;;) {
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) {
      report_unexpected_eof("layerset");
      return fail();
    }
    if (is_close(token)) break;
    if (!is_open(token)) {
      if (had_layers) {
        emit_message("redefinLayersetIllegal", set->name);
        return fail();
      }
      layer_typ* l = layer_named(token);
      if (!l) return fail();
      add_layer_to_set(set, l);
      continue;
    }
    if (read_token(&code, token) != 0) {
      report_unexpected_eof("layerset");
      return fail();
    }
    const bool add = word_is(token, "add_layer");
    if (!add && !word_is(token, "remove_layer")) {
      report_unrecognized_token(token, "layerset");
      return fail();
    }
    int named = 0;
    for (;;) {
      if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) {
        report_unexpected_eof("layerset");
        return fail();
      }
      if (is_close(token)) break;
      ++named;
      layer_typ* l = layer_named(token);
      if (!l) return fail();
      add ? add_layer_to_set(set, l) : remove_layer_from_set(set, l);
    }
    if (named == 0) {
      emit_message("nameNotAvail", "layer");
      return fail();
    }
  }
  invalidate_rule_cache();
  return 0;
}

// Gives the next reading its full allowance of unknown-net messages.
void reset_class_reader() { unknown_nets_reported = 0; }

// ---------------------------------------------------------------------------
// Layer noise weights

int read_layer_noise_weights() {
  char token[kTokenBuffer];
  int code;
  // Layer indexes run from 1 to this count, and both layers of a pair are checked against it
  // before the weight is stored.
  const int n = design_layer_count;
  for (;;) {
    if (read_token(&code, token) != 0) return 1;
    if (is_close(token)) break;
    if (!is_open(token) || read_token(&code, token) != 0 || !word_is(token, "layer_pair")) return 1;
    int numbers[2];
    for (int& num : numbers) {
      if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return 1;
      layer_typ* l = find_design_layer(token);
      if (!l || l->index < 1 || l->index > n) return 1;
      num = l->index;
    }
    double w;
    if (read_real(&w) != 0) return 1;
    if (read_token(&code, token) != 0 || !is_close(token)) return 1;
    set_layer_coupling(numbers[0], numbers[1], w);
  }
  if (trace_output_on) {
    out_printf("## Layer Noise Weight Table:\n");
    for (int a = 1; a <= n; ++a)
      for (int b = 1; b <= n; ++b)
        out_printf("## Layer %s to Layer %s, noise weight = %9.4f\n", layer_record(a)->name, layer_record(b)->name,
                   layer_coupling(a, b));
  }
  return 0;
}

namespace {

// An object holds the weights as they were when it was made: the initialiser of saved_ does the
// copying, so there is no separate capture step. restore writes them back and leaves the object
// unchanged, so it can be used more than once.
class noise_weights_snapshot : public state_snapshot {
 public:
  state_snapshot* capture_live() const override { return new noise_weights_snapshot; }
  const char* describe() const override { return "layer noise weights"; }
  void restore() const override { restore_layer_coupling_cells(saved_); }

 private:
  std::vector<std::vector<double>> saved_ = layer_coupling_cells();
};

}  // namespace

state_snapshot* capture_layer_noise_weights() { return new noise_weights_snapshot; }
