/*
 * Keeps one shared state, the name lists per join type and a changed flag, which the parser words
 * edit and the session writer prints. A definition is read form by form: a type form picks the
 * list, and the net forms after it move names into that list. In command mode the nets moved are
 * also queued and, once the closing parenthesis is read, retyped and broken up together.
 * Forgetting runs the other way, taking names out of the lists and restoring their nets one by
 * one. Lookups compare names through one rule, so lists and queries agree on what counts as the
 * same net.
 */
#include "place/commands/same_name_join.h"

#include <algorithm>
#include <strings.h>
#include <utility>

#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "place/commands/pin_bridges.h"
#include "route/cleanup/must_join.h"
#include "database/keywords.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"

namespace {

struct join_state {
  same_name_join_lists lists;
  bool changed = false;
};

// Allocated on first use and never freed, so the state stays valid for callers that run during
// program exit.
join_state& the_join_state() {
  static auto* s = new join_state;
  return *s;
}

// Indexed by join type; the blank entry 0 keeps index and type number equal, and 0 is free to mean
// "no type".
constexpr const char* kTypeWords[] = {"", "must_join", "strong", "weak"};

// Adds an empty list when the type has none. That push_back may move the lists, so a reference
// from an earlier call must not be held across a call with a new type.
same_name_join_list& list_of_type(int type) {
  for (same_name_join_list& l : the_join_state().lists)
    if (l.type == type) return l;
  the_join_state().lists.push_back(same_name_join_list{static_cast<uint8_t>(type), {}});
  return the_join_state().lists.back();
}

bool same_name(const std::string& a, const char* b) { return b && compare_names_by_rule(a.c_str(), b); }

// Joins the same-name pins of the nets again with their new types.
void apply_same_name_join(const std::vector<std::pair<net_typ*, int>>& joins) {
  std::vector<net_typ*> nets;
  for (const auto& [net, type] : joins) nets.push_back(net);
  // One net with routed pin wire refuses the whole batch, before any net is retyped.
  if (plc_nets_have_routed_pin_wire(nets)) {
    emit_message("NoProcessForRoutedWire");
    return;
  }
  for (const auto& [net, type] : joins) plc_apply_same_name_type(net, type);
  plc_break_up_joined_nets(nets);
  the_join_state().changed = true;
  repaint_view(2);
}

// "(type word)" after its "(" and "type": the type, or 0 after the report.
int read_type_form() {
  char word[kTokenBuffer];
  int code;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("type"), 0;
  int type = 0;
  for (int t = 1; t <= 3; ++t)
    if (strcasecmp(word, kTypeWords[t]) == 0) type = t;
  if (type == 0) return report_unrecognized_token(word, "type"), 0;
  if (read_token(&code, word) != 0 || !is_close(word)) return report_expected_parens(word, "type"), 0;
  return type;
}

}  // namespace

const same_name_join_lists& same_name_joins() { return the_join_state().lists; }
// Leaves the changed flag alone; a caller that puts back a former state sets the flag separately.
void set_same_name_joins(const same_name_join_lists& lists) { the_join_state().lists = lists; }
bool same_name_nets_changed() { return the_join_state().changed; }
void set_same_name_nets_changed(bool changed) { the_join_state().changed = changed; }
void reset_same_name_joins() { the_join_state() = join_state(); }

int join_type_of_word(const char* word) {
  for (int t = 1; t <= 3; ++t)
    if (strcasecmp(word, kTypeWords[t]) == 0) return t;
  return 0;
}

const char* join_type_word(int type) { return type >= 1 && type <= 3 ? kTypeWords[type] : ""; }

bool net_identical_pins_state(const net_typ* net, int type) {
  if (!net || !net->name) return false;
  for (const same_name_join_list& l : the_join_state().lists)
    if (l.type == type)
      for (const std::string& n : l.nets)
        if (same_name(n, net->name)) return true;
  return false;
}

// Names that find no net are skipped, so the result can be shorter than the list.
std::vector<net_typ*> plc_same_name_nets_of_type(int type) {
  std::vector<net_typ*> nets;
  for (const same_name_join_list& l : the_join_state().lists)
    if (l.type == type)
      for (const std::string& n : l.nets)
        if (net_typ* net = find_net(n.c_str())) nets.push_back(net);
  return nets;
}

int plc_define_same_pin_name_in_net(bool command_mode) {
  char word[kTokenBuffer];
  int code;
  // Holds for the net forms that follow until the next type form: in "(type strong) (net A B) (net
  // C)" all three names become strong.
  int type = 0;
  // Each net joins with the type of the list it went into.
  std::vector<std::pair<net_typ*, int>> joined;
  for (;;) {
    if (read_token(&code, word) != 0) return report_unexpected_eof("same_pin_name_in_net");
    if (is_close(word)) break;
    if (!is_open(word)) return report_expected_parens(word, "same_pin_name_in_net");
    if (read_token(&code, word) != 0) return report_unexpected_eof("same_pin_name_in_net");
    if (word_is(word, "type")) {
      type = read_type_form();
      if (type == 0) return 1;
      list_of_type(type);
      continue;
    }
    if (!word_is(word, "net")) return report_unrecognized_token(word, "same_pin_name_in_net");
    for (;;) {
      std::string name;
      if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("net");
      if (name == ")") break;
      // Names before any type say nothing.
      if (type == 0) continue;
      net_typ* net = find_net(name.c_str());
      // Past this point a command always has a net, which the queue of joins below relies on.
      if (command_mode && !net) continue;
      // The net's own spelling replaces the typed one, so the session writes the name as the
      // database has it.
      if (net) name = net->name;
      same_name_join_list& own = list_of_type(type);
      if (std::any_of(own.nets.begin(), own.nets.end(), [&](const std::string& n) { return same_name(n, name.c_str()); }))
        continue;
      // A name stands in one list at most, so it leaves its former type before it enters the new
      // one, and the search can end at the first hit.
      for (same_name_join_list& other : the_join_state().lists) {
        auto at = std::find_if(other.nets.begin(), other.nets.end(),
                               [&](const std::string& n) { return same_name(n, name.c_str()); });
        if (at != other.nets.end()) {
          other.nets.erase(at);
          break;
        }
      }
      own.nets.insert(own.nets.begin(), name);
      if (command_mode) {
        // The last type given wins: with A under weak and then under strong, the pair (A, 3) is
        // dropped and only (A, 2) is applied.
        std::erase_if(joined, [net](const auto& j) { return j.first == net; });
        joined.emplace_back(net, type);
      }
    }
  }
  if (command_mode) apply_same_name_join(joined);
  return 0;
}

int plc_forget_same_pin_name_in_net() {
  const char* context = "forget same_pin_name_in_net";
  char word[kTokenBuffer] = "";
  int code;
  if (read_token(&code, word) != 0 || !is_open(word)) return report_expected_parens(word, context);
  // The names are collected up to the closing parenthesis before anything changes, so a command
  // that ends early alters nothing. Unknown names are passed over and repeated ones kept once.
  std::vector<net_typ*> nets;
  for (;;) {
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(context);
    if (is_close(word)) break;
    if (net_typ* net = find_net(word))
      if (std::find(nets.begin(), nets.end(), net) == nets.end()) nets.push_back(net);
  }
  for (net_typ* net : nets) {
    for (same_name_join_list& l : the_join_state().lists) {
      auto at = std::find_if(l.nets.begin(), l.nets.end(), [net](const std::string& n) { return same_name(n, net->name); });
      if (at != l.nets.end()) {
        l.nets.erase(at);
        break;
      }
    }
    // Checked net by net, unlike in a definition, so a routed net does not hold back the others.
    if (plc_nets_have_routed_pin_wire({net})) {
      emit_message("NoProcessForRoutedWire");
      continue;
    }
    plc_restore_same_name_join(net);
    plc_break_up_joined_nets({net});
    the_join_state().changed = true;
  }
  repaint_view(2);
  return 0;
}

int write_session_parser(FILE* f) {
  const same_name_join_lists& lists = the_join_state().lists;
  if (lists.empty()) return 0;
  bool failed = out_fprintf(f, " (parser\n") < 0;
  for (const same_name_join_list& l : lists) {
    // A type outside 1 to 3 has no word in the table, and a list emptied by moves or by forgetting
    // would give a net form without names.
    if (l.type < 1 || l.type > 3 || l.nets.empty()) continue;
    failed |= out_fprintf(f, "  (same_pin_name_in_net(type  %s)\n   (net", kTypeWords[l.type]) < 0;
    for (size_t i = 0; i < l.nets.size(); ++i) {
      // Four names to a line: nine names break before the fifth and the ninth, giving lines of 4,
      // 4 and 1.
      if (i >= 4 && i % 4 == 0) failed |= out_fprintf(f, "\n       ") < 0;
      failed |= out_fprintf(f, " %s", l.nets[i].c_str()) < 0;
    }
    failed |= out_fprintf(f, ")\n  )\n") < 0;
  }
  failed |= out_fprintf(f, " )\n") < 0;
  return failed ? 1 : 0;
}

// The wiring clean-up asks these lists when it bridges identical pins.
void install_same_name_join_hook() { set_net_join_type_lister(net_identical_pins_state); }
