// Groups of from-tos and group sets of the network section and of the
// define command, and the name ranges that group sets and pin ranges share.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "checks/pair_rule_text.h"
#include "checks/pair_rule_table.h"
#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/reader_state.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/keywords.h"
#include "reader/name_matching.h"
#include "reader/network_rule_items.h"
#include "reader/method_rule_reader.h"
#include "rules/method_rules.h"
#include "reader/network_rules.h"
#include "reader/rule_descriptor.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"

namespace {

// An empty or null token or a lone sign is no number: "-7" and "+12" pass, "-" and "3a" do not.
// read_name_range uses this to tell a first number from a name prefix.
bool is_number(const char* token) {
  if (!token || !*token) return false;
  const char* p = token;
  if (*p == '-' || *p == '+') ++p;
  if (!*p) return false;
  for (; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// The from-tos of the selected guides and wires; false when nothing was
// selected or an item has no from-to and no dangling end.
bool selected_fromtos(std::vector<guide_typ*>* out, int* skipped) {
  *skipped = 0;
  // Set for each selected wire that is not deleted, even one that ends up skipped. A selection of
  // dangling wires alone therefore succeeds with an empty list and a skipped count above zero.
  bool any = false;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next) {
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      if (!w->isSelected() || w->state() == WIRE_DELETED) continue;
      any = true;
      // The wire's own guide comes first; the lookup by its two terminals is the fallback for a
      // wire that carries none.
      if (w->guide) {
        out->push_back(w->guide);
        continue;
      }
      guide_typ* g = fromto_between(w->termFrom(), w->termTo());
      if (g) {
        out->push_back(g);
        continue;
      }
      // One dangling end is enough to count the wire as skipped. A wire with neither a from-to nor
      // such an end makes the whole collection fail.
      auto dangling = [](const term_typ* t) { return t && t->node() == METAL && (t->flags2 & term_flags2::kWireTerm); };
      if (dangling(w->termFrom()) || dangling(w->termTo())) ++*skipped;
      else return false;
    }
  }
  return any;
}

// Reads one token and requires it to be the closing parenthesis, for clauses that take no
// arguments.
int group_expect_close(const char* context) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, context);
  return 0;
}

// Works on one group for the length of one read_group call. group and had_members must be set
// before item() runs, and token is scratch space that the methods overwrite as they read on.
struct group_reader {
  group_typ* group = nullptr;
  guide_typ* last_fromto = nullptr;  // the relative rules' member when they name none
  // Taken before the first clause, so one definition may hold several fromto clauses, while a
  // group that came with members refuses them.
  bool had_members = false;
  char token[kTokenBuffer] = {};
  int code = 0;

  // Makes the rule on first use. A new group with from-tos alone keeps a null rule, which
  // read_group tests before it marks the design.
  rule_typ* rule() {
    if (!group->rule) group->rule = rule_typ::clone(nullptr);
    return group->rule;
  }

  int add_fromto() {
    guide_typ* g = nullptr;
    if (read_and_make_fromto(0, &g) != 0) return 1;
    // A zero return with a null from-to means the clause was read but gave nothing to add;
    // last_fromto then keeps its earlier value.
    if (g) {
      add_fromto_to_group(group, g);
      last_fromto = g;
    }
    return 0;
  }

  // Adding and removing share this loop: add picks the mode passed to read_and_make_fromto, 0 or
  // 2, and the change made to the group.
  int fromto_list(bool add) {
    int read = 0;
    for (;;) {
      if (read_token(&code, token) != 0) return report_unexpected_eof(add ? "add_fromto" : "remove_fromto");
      if (is_close(token)) break;
      if (!is_open(token) || read_token(&code, token) != 0 || !word_is(token, "fromto"))
        return report_expected_parens(token, "group");
      // Counted before g is tested, so a clause that yields no from-to still makes the list
      // non-empty.
      ++read;
      guide_typ* g = nullptr;
      if (read_and_make_fromto(add ? 0 : 2, &g) != 0) return 1;
      if (!g) continue;
      add ? add_fromto_to_group(group, g) : remove_fromto_from_group(group, g);
    }
    // An add list without a single fromto clause is an error; an empty remove list succeeds and
    // leaves the group as it is.
    if (add && read == 0) {
      emit_message("nameNotAvail", "fromto");
      return 1;
    }
    return 0;
  }

  // refuse is true for the "selected" clause, which defines members and so may not redefine a
  // group that has some. The add and remove commands edit an existing group and pass false.
  int selected(bool refuse, bool add) {
    if (group_expect_close("group") != 0) return 1;
    if (refuse && had_members) {
      token_error_context_off();
      emit_message("redefinGroupIllegal", group->name);
      return 1;
    }
    // Collected in full before the group is touched, so a selection that fails partway changes no
    // member.
    std::vector<guide_typ*> fromtos;
    int skipped = 0;
    if (!selected_fromtos(&fromtos, &skipped)) {
      // Both must be empty for this message: with from-tos or skipped wires already found,
      // something was selected and the failure came from a later wire.
      if (fromtos.empty() && skipped == 0) {
        token_error_context_off();
        emit_message("missSelGuideWireForDefGrp");
      }
      return 1;
    }
    for (guide_typ* g : fromtos) add ? add_fromto_to_group(group, g) : remove_fromto_from_group(group, g);
    if (skipped) emit_message("someGuidesSkipped", group->name, format_int(skipped));
    return 0;
  }

  // Handles one clause by its keyword, first match wins. The pair-rule branches must stand before
  // the plain rule and layer_rule branches, which test for the same words and would otherwise take
  // those lines.
  int item(const char* kw) {
    if (word_is(kw, "fromto")) {
      if (had_members) {
        token_error_context_off();
        emit_message("redefinGroupIllegal", group->name);
        return 1;
      }
      return add_fromto();
    }
    if (word_prefix(kw, "circuit", 4)) {
      if (read_circuit_into(rule(), holder_context_group) != 0) return 1;
      invalidate_rule_cache();
      return 0;
    }
    // The keyword does not tell the two rule forms apart, so the text of the current line decides.
    if (word_is(kw, "rule") && dp_is_pair_rule_text(current_line_text())) {
      const method_rule_object_scope object_scope(2);
      const method_rule_context_scope context(group, nullptr, last_fromto);
      // The rule goes in as a callback, so that a group without one gets it when the callback runs
      // and not before. Pruning waits until read() returns true.
      const pair_entry_rule_scope ordinary([&] { return rule(); });
      if (pair_rule_translator::instance().group_rule(group->name) != 0) return 1;
      if (ordinary.read()) hs_rule_prune(rule());
      return 0;
    }
    if (word_is(kw, "layer_rule") && dp_is_pair_rule_text(current_line_text())) {
      const pair_entry_rule_scope ordinary([&] { return rule(); });
      if (pair_rule_translator::instance().group_layer_rule(group->name) != 0) return 1;
      if (ordinary.read()) note_layer_rules_present(layer_rule_level_group);
      return 0;
    }
    if (word_is(kw, "rule")) {
      // Both scope objects live to the end of this branch and so span the descriptor's reading.
      // last_fromto is null unless a fromto clause came before the rule, so the order of the
      // clauses matters to relative rules.
      const method_rule_object_scope object_scope(2);
      const method_rule_context_scope context(group, nullptr, last_fromto);
      if (read_rule_descriptor(rule(), nullptr) != 0) return 1;
      hs_rule_prune(rule());
      return 0;
    }
    if (word_is(kw, "layer_rule")) {
      if (read_layer_rule_into(rule()) != 0) return 1;
      note_layer_rules_present(layer_rule_level_group);
      return 0;
    }
    if (word_prefix(kw, "selected", 6)) return selected(true, true);
    if (word_is(kw, "add_fromto")) return fromto_list(true);
    if (word_is(kw, "add_selected_fromtos")) return selected(false, true);
    if (word_is(kw, "remove_fromto")) return fromto_list(false);
    if (word_is(kw, "remove_selected_fromtos")) return selected(false, false);
    return report_unrecognized_token(kw, "group");
  }
};

}  // namespace

// Reads the name and then clauses up to the closing parenthesis; a name not found creates the
// group. On success a nonzero break_up rebuilds the nets involved, while zero records that the
// design has group rules. out is written on success only.
int read_group(int break_up, group_typ** out) {
  group_reader r;
  std::string name;
  if (read_token_text(&r.code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("group");
  group_typ* existing = find_group(name.c_str());
  r.group = existing ? existing : make_group(name.c_str());
  r.had_members = r.group->members != nullptr;
  // A copy and not the pointer, because the clauses change the live rule in place. It is null for
  // a group without a rule, and a failure then puts the group back to having none.
  rule_typ* saved = r.group->rule ? rule_typ::clone(r.group->rule) : nullptr;
  // Naming a deleted group again brings it back.
  r.group->flags &= ~group_flag_bits::kDeleted;
  int result = 0;
  for (;;) {
    if (read_token(&r.code, r.token) != 0) {
      result = report_unexpected_eof("group");
      break;
    }
    if (is_close(r.token)) break;
    if (!is_open(r.token)) {
      result = report_expected_parens(r.token, "group");
      break;
    }
    if (read_token(&r.code, r.token) != 0) {
      result = report_unexpected_eof("group");
      break;
    }
    // item() and its helpers read further tokens into r.token, so the keyword needs a buffer of
    // its own. Both have kTokenBuffer characters, so the copy fits.
    char kw[kTokenBuffer];
    std::strcpy(kw, r.token);
    if (r.item(kw) != 0) {
      result = 1;
      break;
    }
  }
  invalidate_rule_cache();
  if (result != 0) {
    if (existing) {
      // The changed rule goes and the copy takes its place. saved is then cleared, or the destroy
      // below would free the rule the group now uses.
      rule_typ::destroy(r.group->rule);
      r.group->rule = saved;
      saved = nullptr;
    } else {
      clear_group(r.group);
    }
  }
  rule_typ::destroy(saved);
  if (result == 0 && !break_up && r.group->rule) rule_kind_marks.design |= rule_kind_bits::kGroup;
  if (result == 0 && out) *out = r.group;
  if (result == 0 && break_up) {
    // Each net of the group's from-tos is rebuilt once.
    std::vector<net_typ*> nets;
    // Members in nets X, X and Y give the list X, Y and so two rebuilds. A from-to without a net
    // is passed over.
    for (link_typ* l = r.group->members; l; l = l->next)
      if (net_typ* n = guide_net(static_cast<group_member_typ*>(l->item)->fromto))
        if (std::find(nets.begin(), nets.end(), n) == nets.end()) nets.push_back(n);
    for (net_typ* n : nets) refresh_net_after_define(n);
  }
  return result;
}

// ---------------------------------------------------------------------------
// Name ranges

int read_name_range(link_typ** names) {
  *names = nullptr;
  // The form is an optional prefix, first, last, step and an optional suffix: A 1 7 3 _x gives
  // A1_x, A4_x and A7_x.
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return 1;
  std::string prefix;
  // A number in first place means there is no prefix; it goes back so that read_int can take it as
  // the first value.
  if (is_number(token)) unread_token();
  else prefix = token;
  int first, last, step;
  if (read_int(&first) != 0 || read_int(&last) != 0 || read_int(&step) != 0) return 1;
  // A step of zero would keep the loop below from ending. Equal first and last are allowed and
  // give one name.
  if (step < 1 || last < first) return 1;
  std::string suffix;
  if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return 1;
  if (!is_close(token)) {
    suffix = token;
    if (read_token(&code, token) != 0 || !is_close(token)) return 1;
  }
  // Counts in long long because v may step past the largest int when last lies close to it; an int
  // would overflow before the test could end the loop.
  for (long long v = first; v <= last; v += step) {
    char number[24];
    std::snprintf(number, sizeof number, "%lld", v);
    // The joined string is gone at the end of this statement, so the link must point at the
    // arena's text.
    link_at_end(names, const_cast<char*>(string_arena_add((prefix + number + suffix).c_str())), true);
  }
  return 0;
}

// Takes names up to the closing parenthesis. An empty list is a success that leaves the result
// null.
int read_name_list(link_typ** names) {
  *names = nullptr;
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return 1;
    if (is_close(token)) return 0;
    link_at_end(names, const_cast<char*>(string_arena_add(token)), true);
  }
}

// ---------------------------------------------------------------------------
// Group sets

int read_group_set(group_set_typ** out) {
  char token[kTokenBuffer];
  int code;
  std::string name;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("group_set");
  group_set_typ* existing = find_group_set(name.c_str());
  group_set_typ* set = existing ? existing : make_group_set(name.c_str());
  // Written before any clause is read, so unlike with read_group the caller has the set even when
  // the reading fails.
  if (out) *out = set;
  set->flags &= ~group_set_flag_bits::kDeleted;
  const bool had_groups = set->groups != nullptr;
  group_typ* last_group = nullptr;  // the relative rules' member when they name none
  rule_typ* saved = set->rule ? rule_typ::clone(set->rule) : nullptr;
  // Makes the set's rule on first use, as group_reader does for a group.
  auto rule = [&]() {
    if (!set->rule) set->rule = rule_typ::clone(nullptr);
    return set->rule;
  };
  int result = 0;
  // Applies the change to every group that groups_named returns; a pattern without a match is an
  // error. Additions alone move last_group, to the last match, which a later rule clause takes as
  // its context.
  auto add_matching = [&](const char* pattern, bool add) {
    const std::vector<group_typ*> groups = groups_named(pattern);
    if (groups.empty()) {
      emit_message("unknownObjectType", "group", pattern);
      return 1;
    }
    for (group_typ* g : groups) add ? add_group_to_set(set, g) : remove_group_from_set(set, g);
    if (add) last_group = groups.back();
    return 0;
  };
  // The leading group names.
  for (;;) {
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) {
      result = report_unexpected_eof("group_set");
      break;
    }
    // Put back because the clause loop below has to see this parenthesis itself.
    if (is_open(token) || is_close(token)) {
      unread_token();
      break;
    }
    // Bare names define a set, so one that already held groups refuses them; add_group and
    // remove_group clauses edit it instead.
    if (had_groups) {
      token_error_context_off();
      emit_message("redefinGroupSetIllegal", set->name);
      result = 1;
      break;
    }
    if (add_matching(token, true) != 0) {
      result = 1;
      break;
    }
  }
  while (result == 0) {
    if (read_token(&code, token) != 0) {
      result = report_unexpected_eof("group_set");
      break;
    }
    if (is_close(token)) break;
    if (!is_open(token)) {
      result = report_expected_parens(token, "group_set");
      break;
    }
    if (read_token(&code, token) != 0) {
      result = report_unexpected_eof("group_set");
      break;
    }
    if (word_is(token, "composite")) {
      link_typ* names = nullptr;
      if (read_name_range(&names) != 0) {
        result = 1;
        break;
      }
      // An unknown name does not end this loop, so one pass reports each missing group. The outer
      // loop then stops on the result.
      for (link_typ* l = names; l; l = l->next) {
        group_typ* g = find_group(static_cast<const char*>(l->item));
        if (!g) {
          emit_message("unknownObjectType", "group", static_cast<const char*>(l->item));
          result = 1;
        } else {
          add_group_to_set(set, g);
          last_group = g;
        }
      }
      free_links(names);
      continue;
    }
    if (word_is(token, "circuit")) {
      result = read_circuit_into(rule(), holder_context_group_set);
    } else if (word_is(token, "rule") && dp_is_pair_rule_text(current_line_text())) {
      const method_rule_object_scope object_scope(4);
      const method_rule_context_scope context(last_group, set, nullptr);
      const pair_entry_rule_scope ordinary([&] { return rule(); });
      result = pair_rule_translator::instance().group_set_rule(set->name);
      if (result == 0 && ordinary.read()) hs_rule_prune(rule());
    } else if (word_is(token, "layer_rule") && dp_is_pair_rule_text(current_line_text())) {
      const pair_entry_rule_scope ordinary([&] { return rule(); });
      result = pair_rule_translator::instance().group_set_layer_rule(set->name);
      if (result == 0 && ordinary.read()) note_layer_rules_present(layer_rule_level_group);
    } else if (word_is(token, "rule")) {
      const method_rule_object_scope object_scope(4);
      const method_rule_context_scope context(last_group, set, nullptr);
      result = read_rule_descriptor(rule(), nullptr);
      if (result == 0) hs_rule_prune(rule());
    } else if (word_is(token, "layer_rule")) {
      result = read_layer_rule_into(rule());
      if (result == 0) note_layer_rules_present(layer_rule_level_group);
    } else if (word_is(token, "add_group") || word_is(token, "remove_group")) {
      const bool add = word_is(token, "add_group");
      int named = 0;
      for (;;) {
        if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) {
          result = report_unexpected_eof("group_set");
          break;
        }
        if (is_close(token)) break;
        ++named;
        if (add_matching(token, add) != 0) result = 1;
        if (result) break;
      }
      // Here an empty list is an error for removal too, unlike remove_fromto in a group.
      if (result == 0 && named == 0) {
        emit_message("nameNotAvail", "group");
        result = 1;
      }
    } else if (word_is(token, "add_selected_groups") || word_is(token, "remove_selected_groups")) {
      const bool add = word_is(token, "add_selected_groups");
      if (group_expect_close("group_set") != 0) {
        result = 1;
        break;
      }
      int n = 0;
      for (group_typ* g = first_group(); g; g = g->next)
        if (g->flags & group_flag_bits::kSelected) {
          add ? add_group_to_set(set, g) : remove_group_from_set(set, g);
          ++n;
        }
      if (n == 0) {
        token_error_context_off();
        emit_message(add ? "missSelGroupForDefGrpset" : "missSelGroupFroDefGrpset");
        result = 1;
      }
    } else {
      result = report_unrecognized_token(token, "group_set");
    }
  }
  invalidate_rule_cache();
  if (result != 0) {
    // The same undo as in read_group: the copy replaces the changed rule, and saved is cleared so
    // that it is not freed below.
    if (existing) {
      rule_typ::destroy(set->rule);
      set->rule = saved;
      saved = nullptr;
    } else {
      clear_group_set(set);
    }
  }
  rule_typ::destroy(saved);
  // The design is marked only when the caller did not ask for the set through out.
  if (result == 0 && !out && set->rule) rule_kind_marks.design |= rule_kind_bits::kGroup;
  return result;
}
