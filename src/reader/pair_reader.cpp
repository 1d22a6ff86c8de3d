// Differential pairs, wire pairs and bundles of the network section and of
// the define and forget commands.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "database/guide.h"
#include "database/layers.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/units.h"
#include "runtime/display_hooks.h"
#include "database/keywords.h"
#include "reader/name_matching.h"
#include "reader/network_rule_items.h"
#include "reader/network_rules.h"
#include "reader/reader_services.h"
#include "checks/pair_groups.h"
#include "checks/pair_rule_table.h"
#include "database/routing/pair_rules.h"
#include "runtime/hash_table.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "runtime/wildcard.h"

// Parses the text forms that pair nets or wires, gather nets into bundles and take pairs apart
// again, and turns them into groups in the database. Gap items go first into one table shared by
// the readers, which a pair section or bundle resets before it starts. Nets are then looked up by
// name, grouped with that table, and for net pairs the resulting gaps are copied into each net's
// pair rules. Unpairing goes the other way and dissolves a group once it no longer serves a pair.
// The two flags here tell the rest of the program that pairs or bundles were read and that an
// unpair is running.
bool pairs_or_bundles_defined = false;
bool unpairing_in_progress = false;

namespace {

// The table is made on first use and then kept until the program ends. Its contents outlive a
// call, so a reader that takes gaps relies on reset_gaps having run at the start of its form.
pair_gap_table& gap_table() {
  static auto* t = new pair_gap_table;
  return *t;
}

void reset_gaps() { gap_table().reset(design_layer_count); }

// The rest of one (gap <d> [(layer <layer> ...)]) after its keyword.
int read_gap_body(pair_gap_table& gaps, const char* context) {
  char token[kTokenBuffer];
  int code;
  int32_t d;
  if (read_nonneg_coord(&d) != 0) return 1;
  if (read_token(&code, token) != 0) return report_expected_parens("", "gap");
  // Without a layer list the gap goes into slot 0. No layer can reach that slot, because the loop
  // below passes over layer indexes under 1.
  if (is_close(token)) {
    gaps.gaps[0] = d;
    gaps.given[0] = true;
    return 0;
  }
  if (!is_open(token) || read_token(&code, token) != 0 || !word_is(token, "layer"))
    return report_expected_parens(token, "gap");
  int named = 0;
  for (;;) {
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return report_expected_parens("", "gap");
    if (is_close(token)) break;
    // Counted before the lookup, so a list that names only unknown layers is still accepted and
    // simply sets nothing. Only an empty (layer) fails, at the test after the loop.
    ++named;
    const layer_typ* l = find_design_layer(token);
    if (!l || l->index < 1 || l->index >= static_cast<int>(gaps.gaps.size())) continue;
    gaps.gaps[l->index] = d;
    gaps.given[l->index] = true;
  }
  if (named == 0) return 1;
  // The loop has already taken the ")" of the layer list; this one closes the gap item itself. A
  // gap can therefore hold one layer list and nothing after it.
  if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, context);
  return 0;
}

// (gap ...) items while the next token is "(".
int read_gaps(pair_gap_table& gaps, const char* context) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    // End of input is not reported here. The caller reads the closing ")" next and reports its
    // absence in its own context.
    if (read_token(&code, token) != 0) return 0;
    if (!is_open(token)) {
      // The token belongs to the caller, which expects to read its own ")" after the gaps, so it
      // is put back.
      unread_token();
      return 0;
    }
    if (read_token(&code, token) != 0 || !word_is(token, "gap")) return report_failed_to_get_token("gap", "pair");
    if (read_gap_body(gaps, context) != 0) return 1;
  }
}

}  // namespace

// Copies a group's gaps into the pair rules of one net, so it has to be called once for each
// member. Nothing happens without a net, a net name or a group.
void set_pair_gap_rules(net_typ* net, const dp_group_typ* group) {
  if (!net || !net->name || !group) return;
  if (group->default_gap > 0) dp_net_pair_rule_for(net->name, kPairKeyAllLayers)->set(pair_param::kGap, group->default_gap);
  // Layers count from 1 in layer_gaps but from 0 in the rule keys: the gap of layer 2 is stored
  // under key 1. A value of -1 marks a layer with no gap of its own, so a layer gap of 0 is still
  // written.
  if (group->layer_gaps)
    for (int z = 1; z <= design_layer_count; ++z)
      if (group->layer_gaps[z] != -1) dp_net_pair_rule_for(net->name, z - 1)->set(pair_param::kGap, group->layer_gaps[z]);
}

namespace {

// Forms the pair of two nets, or only updates the gaps of an existing pair.
bool make_net_pair(net_typ* a, net_typ* b, int verbose) {
  pair_gap_table& gaps = gap_table();
  dp_group_typ* group = dp_net_group(a);
  // Sharing a group is not enough, it must also be a net pair. Two nets that share a bundle or a
  // wire pair group go on to dp_make_groups, which may refuse them; the result is then false and
  // no rule is touched.
  if (group && group == dp_net_group(b) && group->kind == kNetPairGroup) {
    dp_group_take_gaps(group, gaps);
  } else {
    std::vector<net_typ*> nets{a, b};
    group = dp_make_groups(nets, gaps, verbose != 0, false, nullptr);
    if (!group) return false;
  }
  // Done for a new pair and for an existing one alike, so that changed gaps also reach the rules
  // of both nets.
  set_pair_gap_rules(a, group);
  set_pair_gap_rules(b, group);
  return true;
}

int count_char(const std::string& s, char c) {
  int n = 0;
  for (char x : s) n += x == c;
  return n;
}

// The name with each '?' of the pattern replaced by the character at the
// same position of the source, the positions taken from the other pattern.
std::string partner_name(const std::string& source, const std::string& source_pattern, const std::string& target) {
  // With source CLK3_P, source pattern CLK?_P and target CLK?_N, the only position is 3, the
  // character there is '3', and the result is CLK3_N. The k-th '?' of the target takes the k-th
  // position, which is why read_net_pairs insists on equal counts first.
  std::vector<size_t> positions;
  for (size_t i = 0; i < source_pattern.size(); ++i)
    if (source_pattern[i] == '?') positions.push_back(i);
  std::string out;
  size_t k = 0;
  for (char c : target) {
    if (c != '?') {
      out += c;
      continue;
    }
    if (k < positions.size() && positions[k] < source.size()) out += source[positions[k]];
    ++k;
  }
  return out;
}

// Follows the case setting that the parser section's case_sensitive entry stores, so partner names
// compare differently from design to design.
bool names_match(const char* a, const char* b) { return strings_equal(a, b, names_case_sensitive); }

// Takes either two names or (selected), then optional gaps and the closing ")". Syntax errors and
// unusable patterns give 1; nets that merely find no partner are reported and the result is still
// 0.
int read_net_pairs(int verbose) {
  char token[kTokenBuffer];
  int code;
  std::string name1, name2;
  if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("nets");
  if (is_open(token)) {
    if (read_token(&code, token) != 0 || !word_prefix(token, "selected", 6) || read_token(&code, token) != 0 ||
        !is_close(token))
      return report_expected_parens(token, "nets");
    const std::vector<net_typ*> selected = selected_nets();
    // A selection carries no order or pattern to match by, so it has to be exactly two nets.
    if (selected.size() != 2) {
      emit_message("missSelNetForDefPair");
      return 1;
    }
    name1 = selected[0]->name;
    name2 = selected[1]->name;
  } else {
    name1 = token;
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("nets");
    name2 = token;
    const char w = wildcard_char();
    bool char_table[256] = {};
    // The table is indexed by character code; the cast keeps a character above 127 from becoming a
    // negative index where char is signed.
    const bool nets_use_it = collect_net_name_chars(char_table) || char_table[static_cast<unsigned char>(w)];
    for (const std::string* n : {&name1, &name2})
      if (!nets_use_it && std::strchr(n->c_str(), w)) {
        char wc[2] = {w, 0};
        emit_message("unsupportedWildCard", wc, n->c_str());
        return 1;
      }
    // A pattern on one side only would set many nets against one name. Whether both sides have the
    // same number of '?' is checked further down, after the whole form has been read.
    if ((name1.find('?') != std::string::npos) != (name2.find('?') != std::string::npos)) {
      emit_message("unbalancedWildCards", name1.c_str(), name2.c_str());
      return 1;
    }
  }
  if (read_gaps(gap_table(), "nets") != 0) return 1;
  if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "nets");
  const bool wild = name1.find('?') != std::string::npos;
  if (wild && count_char(name1, '?') != count_char(name2, '?')) {
    emit_message("mismatchWildCards", name1.c_str(), name2.c_str());
    return 1;
  }
  std::vector<net_typ*> a = nets_named(name1.c_str());
  std::vector<net_typ*> b = nets_named(name2.c_str());
  for (net_typ* n : a) {
    net_typ* partner = nullptr;
    // With patterns the partner's full name is worked out from this net's name. Without them b
    // already holds just the nets found for name2, so its first entry is taken.
    const std::string want = wild ? partner_name(n->name, name1, name2) : name2;
    for (auto it = b.begin(); it != b.end(); ++it)
      if (!wild || names_match((*it)->name, want.c_str())) {
        partner = *it;
        // A matched net leaves b, so it cannot be paired twice, and what remains after the loop is
        // exactly the set of nets without a partner.
        b.erase(it);
        break;
      }
    if (!partner) {
      emit_message("failMatchPairs", n->name, want.c_str());
      continue;
    }
    // Both names can lead to the same net, for example when the two patterns are equal. A net
    // cannot pair with itself, so it is warned about and the loop goes on.
    if (partner == n) {
      emit_message("pairWarning", name1.c_str(), name2.c_str());
      continue;
    }
    if (!make_net_pair(n, partner, verbose)) emit_message("pairWarning", n->name, partner->name);
    else if (verbose) emit_message("pairFormed", n->name, partner->name);
  }
  // The patterns change places here, so the message names the net that would have been needed on
  // the first side.
  for (net_typ* n : b) {
    const std::string other = wild ? partner_name(n->name, name2, name1) : name1;
    emit_message("failMatchPairs", n->name, other.c_str());
  }
  return 0;
}

// Reads two (fromto ...) items, optional gaps and ")", then pairs the two wires. Nothing in the
// database is grouped until the checks on existing pairs and groups have passed.
int read_wire_pair(bool from_command) {
  char token[kTokenBuffer];
  int code;
  guide_typ* fromtos[2] = {nullptr, nullptr};
  for (guide_typ*& g : fromtos) {
    if (read_token(&code, token) != 0 || !is_open(token) || read_token(&code, token) != 0 ||
        !word_is(token, "fromto"))
      return report_failed_to_get_token("fromto", "wires");
    if (read_and_make_fromto(0, &g) != 0) return 1;
  }
  if (read_gaps(gap_table(), "wires") != 0) return 1;
  if (read_token(&code, token) != 0 || !is_close(token)) return report_failed_to_get_token(")", "wires");
  // A fromto can be read without error and still give no wire. The test comes after the closing
  // ")" so that the reader stands behind the form when it is left.
  if (!fromtos[0] || !fromtos[1]) return 0;
  net_typ* na = guide_net(fromtos[0]);
  net_typ* nb = guide_net(fromtos[1]);
  dp_pair_typ* pa = fromtos[0]->pair;
  dp_pair_typ* pb = fromtos[1]->pair;
  if (pa || pb) {
    // Both wires already belong to the same pair, so repeating the definition is harmless. If only
    // one is paired, or each with another wire, it is an error.
    if (pa == pb) return 0;
    emit_message("pairAlrdyDone", "Wire of net", net_name(na), net_name(nb));
    return 1;
  }
  dp_group_typ* ga = dp_net_group(na);
  dp_group_typ* gb = dp_net_group(nb);
  // Differing groups mean that at least one net is grouped without the other. The message puts the
  // grouped net first: na if it has a group, otherwise nb.
  if (ga != gb) {
    net_typ* grouped = ga ? na : nb;
    emit_message("pairAlrdyDone", "Net", net_name(grouped), net_name(grouped == na ? nb : na));
    return 1;
  }
  // From here on ga equals gb. Nets paired as a whole need no separate wire pair, so this counts
  // as success with a message.
  if (ga && ga->kind == kNetPairGroup) {
    emit_message("pairedAlready", net_name(na), net_name(nb));
    return 0;
  }
  // Neither net has a group yet, so a wire pair group of two is filled and registered before the
  // wires are paired. If the nets already share a group of another kind, it is kept as it is.
  if (!ga) {
    dp_group_typ* g = dp_new_group(2, nullptr, kWirePairGroup);
    g->members[0] = na;
    g->members[1] = nb;
    dp_register_group(g);
  }
  dp_make_wire_pair(fromtos[0], fromtos[1], gap_table());
  // A design being read gets its connections made once, at the end of the
  // load; a pair defined by command refreshes its two nets now.
  if (from_command)
    for (net_typ* n : {na, nb}) refresh_net_after_define(n);
  return 0;
}

}  // namespace

int read_pair_section(int verbose) {
  // The reset happens once for the section and not between its items, so a later item starts from
  // whatever gaps the earlier ones left in the table.
  reset_gaps();
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("pair");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "pair");
    if (read_token(&code, token) != 0) return report_unexpected_eof("pair");
    int r;
    if (word_prefix(token, "wires", 3)) r = read_wire_pair(verbose != 0);
    else if (word_prefix(token, "nets", 3)) r = read_net_pairs(verbose);
    else return report_unrecognized_token(token, "pair");
    // Set before the result is looked at, because an item that fails can already have formed some
    // pairs.
    pairs_or_bundles_defined = true;
    if (r != 0) return 1;
  }
}

// Creates a bundle or changes the members and gaps of an existing one. Results: 0 done, 1 input
// ended or a bad gap, 2 an unknown word or net, 5 removal from a bundle that does not exist, 6
// nets both added and removed, 7 the group could not be made.
int read_bundle(int verbose) {
  reset_gaps();
  char token[kTokenBuffer];
  int code;
  std::string name;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0 || name == ")") {
    report_unexpected_eof("bundle");
    return 1;
  }
  std::vector<net_typ*> add, remove;
  bool gaps_given = false;
  for (;;) {
    if (read_token(&code, token) != 0) {
      report_unexpected_eof("bundle");
      return 1;
    }
    if (is_close(token)) break;
    if (!is_open(token) || read_token(&code, token) != 0) {
      report_unrecognized_token(token, "bundle");
      return 2;
    }
    const bool adding = word_prefix(token, "nets", 3) || word_is(token, "add_net");
    if (adding || word_is(token, "remove_net")) {
      std::vector<net_typ*>& list = adding ? add : remove;
      for (;;) {
        if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) {
          report_unexpected_eof("bundle");
          return 1;
        }
        if (is_close(token)) break;
        if (is_open(token)) {
          if (read_token(&code, token) != 0 || !word_prefix(token, "selected", 6) || read_token(&code, token) != 0 ||
              !is_close(token)) {
            report_unrecognized_token(token, "bundle");
            return 2;
          }
          for (net_typ* n : selected_nets()) list.push_back(n);
          continue;
        }
        const std::vector<net_typ*> nets = nets_named(token);
        if (nets.empty()) {
          emit_message("unknownObjectType", "net", token);
          return 2;
        }
        // One name may match several nets, and all of them join the list. Nothing is changed yet,
        // so an unknown name further on leaves the existing bundle untouched.
        list.insert(list.end(), nets.begin(), nets.end());
      }
    } else if (word_is(token, "gap")) {
      if (read_gap_body(gap_table(), "bundle") != 0) return 1;
      gaps_given = true;
    } else {
      report_unrecognized_token(token, "bundle");
      return 2;
    }
  }
  pairs_or_bundles_defined = true;
  dp_group_typ* existing = dp_find_group_by_name(name.c_str());
  if (!add.empty() && !remove.empty()) return 6;
  if (!remove.empty() && !existing) return 5;
  if (existing) {
    // New gaps go into the group first, then the table is loaded from the group. The rebuilt group
    // below thus receives the gaps of the old one along with the new.
    if (gaps_given) dp_group_take_gaps(existing, gap_table());
    dp_group_gaps_to_table(existing, &gap_table());
    if (add.empty() && remove.empty()) return 0;
    // Members are changed by dissolving the group and making it anew under the same name, so the
    // old members must be copied out before that.
    std::vector<net_typ*> members(existing->members, existing->members + existing->member_count);
    if (!add.empty()) {
      add.insert(add.end(), members.begin(), members.end());
    } else {
      for (net_typ* m : members)
        if (std::find(remove.begin(), remove.end(), m) == remove.end()) add.push_back(m);
    }
    dp_dissolve_group(existing);
  }
  // Each net once, in order.
  std::vector<net_typ*> nets;
  // Adding C and A to a bundle of A and B gives the list C, A, A, B, which becomes C, A, B here.
  // Added nets therefore come before the old members.
  for (net_typ* n : add)
    if (std::find(nets.begin(), nets.end(), n) == nets.end()) nets.push_back(n);
  if (!dp_make_groups(nets, gap_table(), verbose != 0, false, name.c_str())) {
    token_error_context_off();
    return 7;
  }
  return 0;
}

// Failures leave the outer loop with break and not with return, so that unpairing_in_progress is
// cleared at the end on each path. Input that stops between items ends the form without an error.
int read_unpair() {
  unpairing_in_progress = true;
  char token[kTokenBuffer];
  int code;
  int result = 0;
  for (;;) {
    if (read_token(&code, token) != 0) break;
    if (is_close(token)) break;
    if (!is_open(token)) {
      result = report_expected_parens(token, "pair");
      break;
    }
    if (read_token(&code, token) != 0) {
      result = report_unexpected_eof("pair");
      break;
    }
    if (word_prefix(token, "nets", 3)) {
      for (;;) {
        if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0 || is_close(token)) break;
        const std::vector<net_typ*> nets = nets_named(token);
        if (nets.empty()) emit_message("netNotFound", token);
        for (net_typ* n : nets) {
          dp_group_typ* g = dp_net_group(n);
          // Only unnamed net pairs are dissolved. A named group or a wire pair group that the net
          // belongs to stays as it is.
          if (g && !g->name && g->kind == kNetPairGroup) dp_dissolve_group(g);
        }
      }
      for (const char* list : {"net_pair", "net_unpair", "netpairs", "selected_net_pair", "selected_net_unpair",
                               "fromto_pair", "fromto_unpair", "selected_fromto_pair", "selected_fromto_unpair"})
        gui_update_listvar(list);
      gui_set_variable("pair_net1", "", nullptr, 2);
      gui_set_variable("pair_net2", "", nullptr, 2);
    } else if (word_prefix(token, "wires", 3)) {
      guide_typ* fromtos[2] = {nullptr, nullptr};
      for (guide_typ*& g : fromtos)
        if (read_token(&code, token) != 0 || !is_open(token) || read_token(&code, token) != 0 ||
            !word_is(token, "fromto") || read_and_make_fromto(2, &g) != 0) {
          result = 1;
          break;
        }
      // The break above leaves only the loop over the two fromtos; this one carries the error out
      // of the outer loop.
      if (result) break;
      if (read_token(&code, token) != 0 || !is_close(token)) {
        result = report_expected_parens(token, "wires");
        break;
      }
      // Both wires must be in the same pair. Two wires paired with others fall through to the
      // message and keep their pairs.
      if (fromtos[0] && fromtos[1] && fromtos[0]->pair && fromtos[0]->pair == fromtos[1]->pair) {
        net_typ* nets[2] = {guide_net(fromtos[0]), guide_net(fromtos[1])};
        dp_destroy_guide_pair(fromtos[0]);
        for (net_typ* n : nets) {
          // Looked up anew for each net, since the first pass may already have dissolved the group
          // the two nets shared.
          dp_group_typ* g = dp_net_group(n);
          if (!g || g->kind != kWirePairGroup) continue;
          bool paired = false;
          // Other wires of the same net may still be paired. The group goes only when none of this
          // net's guides has a pair left.
          for (guide_typ* q = n->first_guides; q && !paired; q = q->next) paired = q->pair != nullptr;
          if (!paired) dp_dissolve_group(g);
        }
      } else {
        char* a = fromtos[0] ? format_guide_label(fromtos[0]) : nullptr;
        char* b = fromtos[1] ? format_guide_label(fromtos[1]) : nullptr;
        emit_message("cannotUnpair", "fromtos", a ? a : "", b ? b : "");
        free_string(a);
        free_string(b);
      }
    } else {
      result = report_unrecognized_token(token, "pair");
      break;
    }
  }
  unpairing_in_progress = false;
  return result;
}
