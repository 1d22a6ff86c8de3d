// "edit_rotate", "edit_mirror" and their default and increment words: the
// rotation and mirror that moved and copied objects take; "edit_mirror_copy"
// and "edit_copy_power": the mirror and the power nets of copied routes.
// Each is an undoable setting of its own.  "edit_lock_direction",
// "edit_enable_slide", "edit_allow_jog", "edit_viasearch" and
// "edit_pick_copy_mode": the options of moving objects, sliding, pushing,
// via search and picking routes to copy.  "edit_verifynets": the check of
// the nets' bookkeeping, which the engineering view reports.
// "edit_pick_net_by_name", "_by_class" and "_by_bundle": the nets that
// topology editing works on.  "edit_pick_copy", "edit_toggle_pick_copy"
// and "edit_copy": the boxes of copying routes.
#include <strings.h>

#include <algorithm>
#include <vector>

#include "database/library.h"
#include "database/net.h"
#include "database/pair_access.h"
#include "database/rule_holders.h"
#include "database/verify_nets.h"
#include "reader/command_words.h"
#include "reader/name_matching.h"
#include "interactive/edit/copy_route.h"
#include "interactive/edit/edit_options.h"
#include "interactive/edit/irt_commands.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/run_flags.h"
#include "runtime/token_reader.h"
#include "shell/command_table.h"
#include "undo/edit_state_undo.h"
#include "undo/undo_commands.h"

namespace {

int mirror_word(int which) {
  char token[kTokenBuffer];
  int code = 0;
  return edit_mirror_command(which, read_token(&code, token) == 0 ? token : nullptr);
}

int rotate_angle(int which) {
  double degrees = 0.0;
  if (read_real(&degrees) != 0) return 1;
  return edit_rotate_command(which, degrees);
}

struct word_value {
  const char* word;
  int32_t value;
};

// The word's value from the table; unknownOption for any other word.
template <size_t N>
int table_word(const char* command, const word_value (&table)[N], void (*set)(int32_t)) {
  char token[kTokenBuffer];
  const char* word = next_word(token) ? token : "";
  for (const word_value& w : table)
    if (strcasecmp(word, w.word) == 0) return run_as_undoable_command(command, [&] { set(w.value); });
  emit_message("unknownOption", command, word);
  return 1;
}

int edit_mirror_copy_word(const char*) {
  static const word_value mirrors[] = {{"off", 0}, {"y", 1}, {"x", 2}, {"xy", 3}};
  return table_word("edit_mirror_copy", mirrors, set_edit_copy_mirror);
}

int edit_copy_power_word(const char*) {
  static const word_value switches[] = {{"off", 0}, {"on", 1}};
  return table_word("edit_copy_power", switches, [](int32_t on) { set_edit_copy_power(on != 0); });
}

// A word of the table sets the value as it stands (no undo command of its
// own); another word reports unknownOption and leaves the setting, and the
// command still succeeds, as the option words of the editing modes do.
template <size_t N>
int plain_table_word(const char* command, const word_value (&table)[N], void (*set)(int32_t), bool strict) {
  char token[kTokenBuffer];
  const bool present = next_word(token);
  const char* word = present ? token : "";
  for (const word_value& w : table)
    if (strcasecmp(word, w.word) == 0) {
      set(w.value);
      return 0;
    }
  if (!present && strict) {
    emit_message("cmdSyntaxError");
    return 1;
  }
  emit_message("unknownOption", command, word);
  return strict ? 1 : 0;
}

int edit_lock_direction_word(const char*) {
  static const word_value locks[] = {{"orthogonal", 3}, {"diagonal", 4}, {"horizontal", 2},
                                     {"vertical", 1},   {"off", 0},      {"all-angle", 0}};
  char token[kTokenBuffer];
  const char* word = next_word(token) ? token : "";
  for (const word_value& w : locks)
    if (strcasecmp(word, w.word) == 0) return edit_lock_direction_command(w.value);
  emit_message("unknownOption", "edit_lock_direction", word);
  return 0;
}

int edit_enable_slide_word(const char*) {
  static const word_value modes[] = {{"on", 0}, {"off", 1}, {"cookie_cutter", 2}};
  char token[kTokenBuffer];
  const char* word = next_word(token) ? token : "";
  for (const word_value& w : modes)
    if (strcasecmp(word, w.word) == 0)
      return run_as_undoable_command("edit_enable_slide", [&] { set_active_move_mode(w.value); });
  emit_message("unknownOption", "edit_enable_slide", word);
  return 0;
}

int edit_allow_jog_word(const char*) {
  static const word_value jogs[] = {{"on", 1}, {"ortho", 1}, {"diag", 2}, {"off", 0}};
  return plain_table_word("edit_allow_jog", jogs, [](int32_t v) { irt_set_allow_jog(v); }, false);
}

int edit_viasearch_word(const char*) {
  // "force": every via at a bare point is offered as sites to pick from.
  static const word_value searches[] = {{"on", 1}, {"off", 0}, {"force", 2}};
  return plain_table_word("edit_viasearch", searches, [](int32_t v) { irt_set_viasearch(v != 0, v == 2); }, true);
}

int edit_pick_copy_mode_word(const char*) {
  static const word_value modes[] = {{"single", 1}, {"group", 0}};
  char token[kTokenBuffer];
  const char* word = next_word(token) ? token : "";
  for (const word_value& w : modes)
    if (strcasecmp(word, w.word) == 0)
      return run_as_undoable_command("edit_pick_copy_mode", [&] {
        set_pick_copy_mode(w.value);
        // A new way of picking starts from no template.
        enter_copy_route_mode();
      });
  emit_message("unknownOption", "edit_pick_copy_mode", word);
  return 1;
}

int edit_mirror_word(const char*) { return mirror_word(0); }
int edit_mirror_default_word(const char*) { return mirror_word(1); }
int edit_mirror_increment_word(const char*) { return mirror_word(2); }
int edit_rotate_word(const char*) { return rotate_angle(0); }
int edit_rotate_default_word(const char*) { return rotate_angle(1); }
int edit_rotate_increment_word(const char*) { return rotate_angle(2); }

// [net names or patterns]: names are sought among the nets, then among the
// special nets; a name found nowhere is said and the rest go on.  With no
// name every net is checked, in the engineering view only.
int edit_verifynets_word(const char*) {
  declare_undo_neutral();
  char token[kTokenBuffer];
  int code = 0;
  bool named = false;
  while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0) {
    named = true;
    std::vector<net_typ*> nets = nets_named(token);
    if (nets.empty()) nets = special_nets_named(token);
    if (nets.empty()) emit_message("netNotFound", token);
    for (net_typ* n : nets) irt_verify_net(n);
  }
  if (!named && view_engr)
    for (net_typ* n = net_typ::firstNet(); n; n = n->next) irt_verify_net(n);
  return 0;
}

// The nets, classes or bundles named for topology editing, each once; a
// name that stands for none is said and the rest go on.
template <class T, class Find>
std::vector<T*> named_for_topology(Find&& find) {
  std::vector<T*> out;
  char token[kTokenBuffer];
  int code = 0;
  while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0)
    for (T* item : find(token))
      if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
  return out;
}

std::vector<net_class_typ*> classes_named(const char* name) {
  std::vector<net_class_typ*> out;
  if (name_has_wildcard(name)) {
    link_typ* found = match_names_wild(
        name, first_class(), [](void* c) -> void* { return static_cast<net_class_typ*>(c)->next; },
        [](void* c) { return static_cast<net_class_typ*>(c)->name; }, false, nullptr);
    for (link_typ* l = found; l; l = l->next) out.push_back(static_cast<net_class_typ*>(l->item));
    free_links(found);
  } else if (net_class_typ* c = find_class(name)) {
    out.push_back(c);
  }
  if (out.empty()) emit_message("unknownObjectType", "class", name);
  return out;
}

// Stand-in until topology editing takes the nets picked by these words
// (its pick by name, by class and by bundle): the names are checked and
// reported as the words read them, and nothing is picked.
template <class T>
int hand_to_topology_editing(const std::vector<T*>&) {
  declare_undo_neutral();
  return 0;
}

int edit_pick_net_by_name_word(const char*) {
  return hand_to_topology_editing(named_for_topology<net_typ>([](const char* name) {
    std::vector<net_typ*> nets = nets_named(name);
    if (nets.empty()) emit_message("netNotFound", name);
    return nets;
  }));
}

int edit_pick_net_by_class_word(const char*) {
  return hand_to_topology_editing(named_for_topology<net_class_typ>(classes_named));
}

int edit_pick_net_by_bundle_word(const char*) {
  return hand_to_topology_editing(named_for_topology<dp_group_typ>([](const char* name) {
    std::vector<dp_group_typ*> found;
    if (dp_group_typ* g = dp_find_group_by_name(name)) found.push_back(g);
    else emit_message("bundleNotFound", name);
    return found;
  }));
}

int pick_copy_in_box(int x1, int y1, int x2, int y2) { return copy_route_pick(x1, y1, x2, y2); }
int toggle_pick_copy_in_box(int x1, int y1, int x2, int y2) { return copy_route_toggle_pick(x1, y1, x2, y2); }
int copy_in_box(int x1, int y1, int x2, int y2) { return copy_route_copy(x1, y1, x2, y2); }
int edit_pick_copy_word(const char*) { return parse_box_args(pick_copy_in_box); }
int edit_toggle_pick_copy_word(const char*) { return parse_box_args(toggle_pick_copy_in_box); }
int edit_copy_word(const char*) { return parse_box_args(copy_in_box); }

void register_edit_option_commands() {
  const struct {
    const char* word;
    int (*handler)(const char*);
  } words[] = {
      {"edit_rotate", edit_rotate_word},
      {"edit_rotate_default", edit_rotate_default_word},
      {"edit_rotate_increment", edit_rotate_increment_word},
      {"edit_mirror", edit_mirror_word},
      {"edit_mirror_default", edit_mirror_default_word},
      {"edit_mirror_increment", edit_mirror_increment_word},
      {"edit_mirror_copy", edit_mirror_copy_word},
      {"edit_copy_power", edit_copy_power_word},
      {"edit_lock_direction", edit_lock_direction_word},
      {"edit_enable_slide", edit_enable_slide_word},
      {"edit_allow_jog", edit_allow_jog_word},
      {"edit_viasearch", edit_viasearch_word},
      {"edit_pick_copy_mode", edit_pick_copy_mode_word},
      {"edit_pick_copy", edit_pick_copy_word},
      {"edit_toggle_pick_copy", edit_toggle_pick_copy_word},
      {"edit_copy", edit_copy_word},
      {"edit_verifynets", edit_verifynets_word},
      {"edit_pick_net_by_name", edit_pick_net_by_name_word},
      {"edit_pick_net_by_class", edit_pick_net_by_class_word},
      {"edit_pick_net_by_bundle", edit_pick_net_by_bundle_word},
  };
  for (const auto& w : words)
    irt_set_handler(w.word, w.handler);
}

}  // namespace

void install_edit_option_commands() { register_edit_option_commands(); }
