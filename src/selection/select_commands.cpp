// The "select" and "unselect" commands: nets by name, all nets, wires,
// unroutes, components by name or side, all routing and all objects.  Each
// form runs inside one undoable command, so that "undo" restores the
// selection it changed.
#include <algorithm>
#include <string>
#include <strings.h>
#include <vector>

#include "database/component.h"
#include "database/controls.h"
#include "database/net.h"
#include "gui/draw/repaint.h"
#include "runtime/memory_groups.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "selection/select_filters.h"
#include "selection/selection.h"
#include "selection/visit.h"
#include "shell/command_step.h"
#include "shell/command_table.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

// Parses the words after "select" or "unselect" and passes the work to the selection functions.
// cmd_select takes the mode from the command's own name and hands over to the parser of the form
// named by the first word. That parser goes on reading the same token stream, so the order of the
// reads is the grammar. Forms with options read them before opening their undoable command,
// because an option can change the command's name and a misspelt one must not open a command at
// all. The command closes when its undoable_form leaves scope, whichever return is taken.
bool same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// One undoable command around a form's work.  Its records keep the name's
// address, so the name is interned for the run.
struct undoable_form {
  // Begin and finish are tied to the object's lifetime, so an early return inside a form still
  // closes the command. Copying is deleted because a copy would finish the same command twice.
  explicit undoable_form(const std::string& name) { begin_undoable_command(memInternName(name.c_str())); }
  ~undoable_form() { finish_undoable_command(); }
  undoable_form(const undoable_form&) = delete;
  undoable_form& operator=(const undoable_form&) = delete;
};

template <typename F>
int in_form(const std::string& name, F&& act) {
  // The guard outlives the call to act, so everything act changes is recorded before the command
  // is finished, and its result becomes the result of the shell command.
  undoable_form f(name);
  return act();
}

int select_named_nets(const char* command, int mode) {
  // The names are handled one by one inside a single command, so "select net a b*" is undone in
  // one step. A name that matches nothing is reported by select_nets_by_kind and does not stop the
  // names after it.
  undoable_form form(std::string(command) + " net");
  char word[kTokenBuffer];
  int code = 0;
  bool any = false;
  while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    any = true;
    select_nets_by_kind(nullptr, word, mode, SELECT_NET_BY_NAME);
  }
  // Without a name the call is still made once with an empty one, which makes select_nets_by_kind
  // report that a net must be given.
  if (!any) select_nets_by_kind(nullptr, "", mode, SELECT_NET_BY_NAME);
  return 0;
}

// "(" keyword value ")" after the component names; false after a report.
bool read_paren_option(const char* command, const char* form, std::string* key, std::string* value) {
  // The caller has already consumed the opening parenthesis. Three tokens must follow, and a
  // failure reports the last piece that was understood: for "(type net" without its closing
  // parenthesis that is "net". The key may be filled in even when the answer is false.
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) {
    emit_message("unknownOption", command, form);
    return false;
  }
  *key = word;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) {
    emit_message("unknownOption", command, key->c_str());
    return false;
  }
  *value = word;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0 || !same(word, ")")) {
    emit_message("unknownOption", command, value->c_str());
    return false;
  }
  return true;
}

int select_named_components(const char* command, int mode) {
  char word[kTokenBuffer];
  int code = 0;
  std::vector<std::string> names;
  bool with_nets = false;
  while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    if (same(word, "(")) {
      std::string key, value;
      if (!read_paren_option(command, "component", &key, &value)) return 1;
      if (!same(key.c_str(), "type") || !(same(value.c_str(), "net") || same(value.c_str(), "wire"))) {
        emit_message("unknownOption", command, value.c_str());
        return 1;
      }
      with_nets = same(value.c_str(), "net");
    } else if (mode == SELECT_ON && same(word, "toggle")) {
      // The word switches the mode for the whole command, including names read before it. It is a
      // keyword only while the mode is SELECT_ON, so after "unselect", or when given a second
      // time, it is taken as a component name.
      mode = SELECT_TOGGLE;
    } else {
      names.emplace_back(word);
    }
  }
  std::string name = std::string(command) + " component";
  if (mode == SELECT_TOGGLE) name += " toggle";
  undoable_form form(name);
  // The check comes after the parenthesised options are read, so a command holding only "(type
  // net)" also ends here.
  if (names.empty()) {
    emit_message("compNotFound", "");
    return 1;
  }
  int components = 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) ++components;
  // The limit is a fifth of the components but at least 200: with 500 components it is 200, with
  // 2000 it is 400.
  const int many = std::max(200, components / 5);
  // Drawing makes select_component_objects repaint the whole view for each component, so above the
  // limit it is switched off and one repaint follows the loop. With nets included drawing stays
  // on, whatever the number of names.
  const bool draw = with_nets || static_cast<int>(names.size()) <= many;
  for (const std::string& n : names) select_components_by_kind(n.c_str(), mode, false, 2, with_nets, draw);
  if (!draw) repaint_view(2);
  return 0;
}

int select_all_components(const char* command, int mode) {
  char word[kTokenBuffer];
  int code = 0;
  int side = 2;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    std::string key, value;
    if (!same(word, "(") || !read_paren_option(command, "all components", &key, &value)) {
      // Only the missing parenthesis is reported here; when read_paren_option failed it has
      // already given its own message.
      if (!same(word, "(")) emit_message("unknownOption", command, word);
      return 1;
    }
    if (!same(key.c_str(), "side")) {
      emit_message("unknownOption", command, key.c_str());
      return 1;
    }
    // Only the first three letters are compared, so "fro" and "bot" are accepted as well as the
    // full words. Side 0 is front, 1 is back, and the initial 2 means both.
    if (strncasecmp(value.c_str(), "front", 3) == 0 || strncasecmp(value.c_str(), "top", 3) == 0) side = 0;
    else if (strncasecmp(value.c_str(), "back", 3) == 0 || strncasecmp(value.c_str(), "bottom", 3) == 0) side = 1;
    else {
      emit_message("unknownOption", command, value.c_str());
      return 1;
    }
  }
  undoable_form form(std::string(command) + (side == 2 ? " all components" : " all components by side"));
  select_components_by_kind(nullptr, mode, true, side, false, false);
  return 0;
}

int select_everything(const char* command, int mode, bool objects) {
  // The objects flag changes nothing but the name of the undoable command; both forms select the
  // same components and nets.
  undoable_form form(std::string(command) + (objects ? " all objects" : " all routing objects"));
  // Both selecting calls below end with a repaint_view(2) of their own. The control is raised
  // around them and put back to its earlier value before the single repaint, which is left out
  // when the caller had already set it above zero.
  const int no_repaint = get_ctrl_value("no_repaint");
  set_ctrl_value("no_repaint", 1);
  select_components_by_kind(nullptr, mode, true, 2, false, false);
  select_nets_by_kind(nullptr, "Nets", mode, SELECT_ALL_NETS);
  set_ctrl_value("no_repaint", no_repaint);
  if (no_repaint <= 0) repaint_view(2);
  return 0;
}

int select_all(const char* command, int mode) {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) {
    emit_message("unknownOption", command, "all");
    return 1;
  }
  if (same(word, "nets") || same(word, "wires")) {
    // Both words run the same selection over nets and their wires. They differ in the command name
    // and in the closing message, which select_nets_by_kind chooses by comparing the name with
    // "Nets".
    const bool nets = same(word, "nets");
    undoable_form form(std::string(command) + (nets ? " all nets" : " all wires"));
    select_nets_by_kind(nullptr, nets ? "Nets" : "Wires", mode, SELECT_ALL_NETS);
    return 0;
  }
  if (same(word, "unroutes")) {
    undoable_form form(std::string(command) + " all unroutes");
    select_nets_by_kind(nullptr, "Unroute", mode, SELECT_ALL_UNROUTES);
    return 0;
  }
  // This form reads further tokens and opens its own command, so it must branch off before the
  // one-line forms wrapped by in_form.
  if (same(word, "components")) return select_all_components(command, mode);
  const std::string form = std::string(command) + " all " + word;
  if (same(word, "layers")) return in_form(form, [&] { return select_layers(nullptr, mode, true); });
  if (same(word, "vias")) return in_form(form, [&] { return select_vias(nullptr, mode, true); });
  if (same(word, "group_sets")) return in_form(form, [&] { return select_group_sets(nullptr, mode, true); });
  if (same(word, "group")) return in_form(form, [&] { return select_groups(nullptr, mode, true); });
  if (same(word, "bundles")) return in_form(form, [&] { return select_all_bundles(mode); });
  if (same(word, "pairs")) return in_form(form, [&] { return select_balanced_pairs(mode); });
  if (same(word, "length_rule")) return in_form(form, [&] { return select_length_rule_nets(mode); });
  if (same(word, "length_error")) return in_form(form, [&] { return select_length_error_nets(mode); });
  if (same(word, "shields")) return in_form(form, [&] { return select_shield_nets(mode); });
  if (same(word, "poly_wires")) return in_form(form, [&] { return select_port_terminals(mode, 1); });
  if (same(word, "io_ports")) return in_form(form, [&] { return select_port_terminals(mode, 2); });
  if (same(word, "routing")) return select_everything(command, mode, false);
  if (same(word, "objects")) return select_everything(command, mode, true);
  emit_message("unknownOption", command, word);
  return 1;
}


// The names of a form, one call each, inside one undoable command.
template <typename F>
int each_name(const char* command, const char* form, F&& act) {
  undoable_form f(std::string(command) + " " + form);
  char word[kTokenBuffer];
  int code = 0;
  // Results are combined with a bitwise or, so one failing name makes the result nonzero while the
  // later names are still processed. With no names at all the result is 0.
  int result = 0;
  while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) result |= act(word);
  return result;
}

// "(" keyword values ")" groups of the fromto form.
int select_fromto(const char* command, int mode) {
  // The groups accumulate into one filter set, in any order; a keyword given twice overwrites its
  // earlier values.
  unroute_filters filters;
  char word[kTokenBuffer];
  int code = 0;
  std::string name = std::string(command) + " fromto";
  while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    if (!same(word, "(")) {
      emit_message("unknownOption", command, word);
      return 1;
    }
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return 1;
    const std::string key = word;
    // The keywords become part of the command name: "( degree 2 4 ) ( length 0 10 )" after "select
    // fromto" gives "select fromto degree length".
    name += " " + key;
    bool ok = true;
    if (same(key.c_str(), "degree")) {
      ok = read_int(&filters.degree_lo) == 0 && read_int(&filters.degree_hi) == 0;
    } else if (same(key.c_str(), "length")) {
      int lo = 0, hi = 0;
      ok = read_dimension(&lo) == 0 && read_dimension(&hi) == 0;
      filters.length_min = lo, filters.length_max = hi;
    } else if (same(key.c_str(), "area") || same(key.c_str(), "cross")) {
      // Both keywords take four dimensions and differ only in the array that receives them. The
      // loop stops at the first value that cannot be read, and the check below then reports the
      // keyword.
      int32_t* box = same(key.c_str(), "area") ? filters.area : filters.cross;
      for (int i = 0; i < 4 && ok; ++i) ok = read_dimension(&box[i]) == 0;
    } else {
      emit_message("unknownOption", command, key.c_str());
      return 1;
    }
    if (!ok || read_token(&code, word, TOKEN_STRIP_QUOTES) != 0 || !same(word, ")")) {
      emit_message("unknownOption", command, key.c_str());
      return 1;
    }
  }
  // Opened only when all groups have parsed, so a syntax error leaves no empty command behind.
  undoable_form form(name);
  return select_filtered_unroutes(mode, filters);
}

int select_tie_downs(const char* command, const char* form, int mode) {
  // The three forms map to two switches: "shielding" sets both, "shield_tie_downs" sets only
  // routed, and "unrouted_shield_tie_downs" sets neither.
  const bool shields = same(form, "shielding");
  const bool routed = shields || same(form, "shield_tie_downs");
  undoable_form f(std::string(command) + " " + form);
  // The full redraw for undo is recorded before the first change and the one for redo after the
  // last, so that either direction redraws once the selection is in its final state.
  irtu_DrawAllOnUndo();
  char word[kTokenBuffer];
  int code = 0;
  bool any = false;
  while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    any = true;
    select_shield_tie_downs(word, mode, shields, true, routed);
  }
  if (!any) select_shield_tie_downs("", mode, shields, true, routed);
  irtu_DrawAllOnRedo();
  return 0;
}

}  // namespace

int cmd_select(const char* command) {
  // Raising the counter makes the selection counts and the remembered list positions of earlier
  // commands stale, so it must happen before anything below can ask for them.
  ++command_counter;
  const int mode = same(command, "unselect") ? SELECT_OFF : SELECT_ON;
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) {
    emit_message("unknownOption", command, "");
    return 1;
  }
  if (same(word, "net")) return select_named_nets(command, mode);
  if (same(word, "all")) return select_all(command, mode);
  if (same(word, "component") || same(word, "comp")) return select_named_components(command, mode);
  if (same(word, "layer")) return each_name(command, "layer", [mode](const char* n) { return select_layers(n, mode, false); });
  if (same(word, "layer_wires"))
    return each_name(command, "layer_wires", [mode](const char* n) { return select_layer_wires(n, mode); });
  if (same(word, "vias")) return each_name(command, "vias", [mode](const char* n) { return select_vias(n, mode, false); });
  if (same(word, "class"))
    return each_name(command, "class", [mode](const char* n) { return select_class(nullptr, n, mode); });
  if (same(word, "group_set"))
    return each_name(command, "group_set", [mode](const char* n) { return select_group_sets(n, mode, false); });
  if (same(word, "group")) return each_name(command, "group", [mode](const char* n) { return select_groups(n, mode, false); });
  if (same(word, "bundles")) {
    // The combined result is dropped here, so this form reports success to the shell even when a
    // name gave a nonzero answer.
    each_name(command, "bundles", [mode](const char* n) { return select_bundle(nullptr, n, mode, true); });
    return 0;
  }
  if (same(word, "shielding") || same(word, "shield_tie_downs") || same(word, "unrouted_shield_tie_downs"))
    return select_tie_downs(command, word, mode);
  if (same(word, "fromto")) return select_fromto(command, mode);
  emit_message("unknownOption", command, word);
  return 1;
}

void register_select_commands() {
  // Both words share one function, which tells them apart by the command name it is called with.
  add_cmd("select", 0, cmd_select, 2);
  add_cmd("unselect", 0, cmd_select, 2);
}

// "visit" joins the table from here: the shell calls the select parser of
// this unit, so the program links it, while a registration of its own in
// the visiting unit was dropped with that unit.
static const bool visit_family_added = (add_command_family(register_visit_command), true);
