/*
 * Removes the definitions or rules named after the word "forget". cmd_forget reads the kind word
 * and tries the forms in a fixed order, the first that accepts it deciding the result. The forms
 * handled in this file open a definitions_edit before changing anything and pass their result code
 * out through finish; their handlers read any names from the same word stream and then refresh
 * what depends on them, such as GUI lists or the rule cache. Kinds owned by other modules are
 * offered to their functions in turn.
 */
#include "shell/forget_command.h"

#include <algorithm>
#include <string>
#include <vector>

#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "gui/draw/repaint.h"
#include "gui/shell/listvar.h"
#include "reader/network_rules.h"
#include "checks/pair_groups.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "rules/segment_rules.h"
#include "runtime/messages.h"
#include "runtime/variables.h"
#include "runtime/wildcard.h"
#include "selection/protection.h"
#include "selection/selection.h"
#include "reader/command_words.h"
#include "shell/definitions_snapshot.h"
#include "shell/forget_property_commands.h"
#include "route/compaction/alignment_commands.h"
#include "shell/define_placement.h"
#include "shell/define_pin_rules.h"
#include "shell/define_pins.h"
#include "shell/pin_antenna_command.h"

namespace {

// Leaves the variable set to an empty string, so that a name just forgotten does not remain the
// active one.
void clear_gui_variable(const char* name) { gui_set_variable(name, "", nullptr, 0); }

// forget net name ... with (order_only) anywhere among the names.
int forget_net(const char* command) {
  bool order_only = false;
  bool named = false;
  // Nets are gathered over the whole command and forgotten together at the end. A faulty
  // parenthesis therefore returns before any net is changed, and order_only applies to names typed
  // on either side of it: in "A (order_only) B" it holds for both A and B.
  std::vector<net_typ*> nets;
  char word[kTokenBuffer];
  while (next_word(word)) {
    if (is_open(word)) {
      if (!next_word(word)) return report_unexpected_eof(command);
      if (!word_is(word, "order_only")) return report_unrecognized_token(word, command);
      if (!next_word(word) || !is_close(word)) return report_expected_parens(word, command);
      order_only = true;
      continue;
    }
    // Set before the test for an empty word, so a command whose only name is empty gets
    // selectNetFirst and not CommandIncomplete.
    named = true;
    if (!*word) {
      emit_message("selectNetFirst");
      continue;
    }
    std::vector<net_typ*> found = nets_matching(word);
    // Special nets are searched only when no ordinary net matches, so a pattern that fits both
    // kinds takes the ordinary ones alone.
    if (found.empty()) found = special_nets_matching(word);
    if (found.empty()) emit_message("netNotFound", word);
    // Overlapping patterns may find the same net twice; it is kept once, at its first place.
    for (net_typ* n : found)
      if (std::find(nets.begin(), nets.end(), n) == nets.end()) nets.push_back(n);
  }
  if (!named) {
    emit_message("CommandIncomplete");
    return 1;
  }
  link_typ* list = nullptr;
  // Walked backwards because each push puts its net at the head: A, B, C are pushed as C, B, A,
  // and the list again reads A, B, C.
  for (auto it = nets.rbegin(); it != nets.rend(); ++it) push_net_link(&list, *it);
  forget_nets(list, order_only);
  free_links(list);
  clear_gui_variable("active_net");
  gui_update_listvar("net");
  repaint_view(2);
  invalidate_rule_cache();
  return 0;
}

// The holders dissolved by name: the first unknown name ends the loop; the
// refreshes still run and the command succeeds.
struct holder_kind {
  const char* word;
  const char* not_found;
  // The GUI names are kept apart from the typed word because they can differ: "layer_set" is
  // typed, but the list is "layerset".
  const char* list;
  const char* active;
  // Returns false, with nothing changed, when the name is unknown or its holder is already flagged
  // as gone.
  bool (*forget)(const char* name);
};

bool forget_class_named(const char* name) {
  net_class_typ* c = find_class(name);
  if (!c || (c->flags & class_flag_bits::kForgotten)) return false;
  forget_class(c);
  return true;
}
bool forget_layer_set_named(const char* name) {
  layer_set_typ* s = find_layer_set(name);
  if (!s || (s->flags & layer_set_flag_bits::kForgotten)) return false;
  forget_layer_set(s);
  return true;
}
bool forget_group_named(const char* name) {
  group_typ* g = find_group(name);
  if (!g || (g->flags & group_flag_bits::kDeleted)) return false;
  clear_group(g);
  return true;
}
bool forget_group_set_named(const char* name) {
  group_set_typ* s = find_group_set(name);
  if (!s || (s->flags & group_set_flag_bits::kDeleted)) return false;
  clear_group_set(s);
  return true;
}

// cmd_forget walks this table, so a further kind of holder needs a row and a forget function but
// no new branch there.
constexpr holder_kind kHolders[] = {
    {"class", "classNotFound", "class", "active_class", forget_class_named},
    {"layer_set", "layersetNotFound", "layerset", "active_layerset", forget_layer_set_named},
    {"group", "groupNotFound", "group", "active_group", forget_group_named},
    {"group_set", "groupSetNotFound", "grpset", "active_grpset", forget_group_set_named},
};

int forget_holders(const holder_kind& kind) {
  char word[kTokenBuffer];
  bool any = false;
  while (next_word(word)) {
    any = true;
    if (!kind.forget(word)) {
      emit_message(kind.not_found, word);
      // With X unknown, "A X B" forgets A, reports X and leaves B unread. As any is already true,
      // the result is still 0.
      break;
    }
  }
  if (!any) {
    emit_message("CommandIncomplete");
    return 1;
  }
  gui_update_listvar(kind.list);
  clear_gui_variable(kind.active);
  invalidate_rule_cache();
  return 0;
}

// Every bundle a pattern matches; a pattern matching none is reported and
// the others go on.
int forget_bundles() {
  char word[kTokenBuffer];
  while (next_word(word)) {
    std::vector<dp_group_typ*> bundles;
    name_enumerator names;
    // The callbacks capture nothing; the vector that collects the matches reaches the match
    // callback through its data pointer.
    names.first = [](void*) -> void* { return dp_first_group(); };
    names.next = [](void*, void* item) -> void* { return static_cast<dp_group_typ*>(item)->next; };
    names.name = [](void*, void* item) -> const char* {
      auto* g = static_cast<dp_group_typ*>(item);
      // Groups of another kind stay in the walk under an empty name. A pattern that accepts an
      // empty name could still match them, which is why the match callback tests the kind again.
      return g->kind == kBundleGroup && g->name ? g->name : "";
    };
    match_wildcard_names(
        word, names,
        [](void* data, void* item, const char*) {
          auto* found = static_cast<std::vector<dp_group_typ*>*>(data);
          auto* g = static_cast<dp_group_typ*>(item);
          if (g->kind == kBundleGroup && std::find(found->begin(), found->end(), g) == found->end())
            found->push_back(g);
        },
        nullptr, &bundles, false);
    if (bundles.empty()) emit_message("bundleNotFound", word);
    // Dissolving waits until the walk has ended, because names.next reads the next pointer out of
    // the group itself.
    for (dp_group_typ* b : bundles) dp_dissolve_group(b);
  }
  gui_update_listvar("define_bundle_list");
  gui_update_listvar("bundles");
  return 0;
}

}  // namespace

int cmd_forget() {
  char kind[kTokenBuffer];
  if (!next_word(kind)) return report_unrecognized_token("", "forget");
  if (word_is(kind, "net")) {
    definitions_edit edit("forget net");
    return edit.finish(forget_net("forget net"));
  }
  for (const holder_kind& h : kHolders)
    if (word_is(kind, h.word)) {
      definitions_edit edit((std::string("forget ") + h.word).c_str());
      return edit.finish(forget_holders(h));
    }
  if (word_prefix(kind, "bundles", 6)) {
    // The second argument names the parts of the definitions to record; the net and holder forms
    // leave it at its default.
    definitions_edit edit("forget bundles", definition_parts::kPairs);
    return edit.finish(forget_bundles());
  }
  if (word_prefix(kind, "pin_antenna", 7)) return cmd_forget_pin_antenna();
  if (word_is(kind, "pair")) {
    definitions_edit edit("forget pair", definition_parts::kPairs | definition_parts::kFromTos);
    return edit.finish(read_unpair());
  }
  // An answer of -2 means the kind word is not one of this function's, and the next one is asked.
  // Any other value is the final result of the command.
  if (const int r = forget_alignment(kind); r != -2) return r;
  if (const int r = forget_placement_kind(kind); r != -2) return r;
  // Before the property forms: "image_pin" would pass for image_pin_property.
  if (const int r = forget_pin_rule_kind(kind); r != -2) return r;
  if (const int r = forget_property_form(kind); r != -2) return r;
  if (word_prefix(kind, "parallel_and_tandem_rules", 4)) {
    // The segment lists leave every rule holder, so all of them are saved
    // for undo; without the record an undo could not cross this command.
    definitions_edit edit("forget parallel_and_tandem_rules",
                          definition_parts::kClassPairs | definition_parts::kRegions | definition_parts::kFromTos);
    forget_segment_rules();
    invalidate_rule_cache();
    return edit.finish(0);
  }
  // The last function to be asked; a word it also declines is reported as unrecognized.
  if (const int r = forget_pin_kind(kind); r != -2) return r;
  return report_unrecognized_token(kind, "forget");
}
