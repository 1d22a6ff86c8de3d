/*
 * Attaches user properties to the design, nets, layers, vias or IO ports, and highlights an area
 * given by four dimensions. The property commands share property_command_run, which gathers
 * clauses and objects from the whole line before it applies anything. Each command supplies the
 * lookup for an object word and the objects that stand in when no word is given: the selection for
 * nets and ports, the design's own list for the design, nothing for layers and vias.
 */
#include "shell/property_commands.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "database/layers.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "reader/reader_services.h"
#include "runtime/messages.h"
#include "rules/select/highlight.h"
#include "selection/selection.h"
#include "reader/command_words.h"
#include "undo/undo.h"
#include "undo/undoable_scope.h"

namespace {

struct property_command {
  const char* word;
  int object_kind;
  const char* usage;
};

// The objects of one command, each once.
struct object_list {
  std::vector<void*> items;
  void add(void* object) {
    if (std::find(items.begin(), items.end(), object) == items.end()) items.push_back(object);
  }
};

// A "(" opens a (property name value) clause; 0, or 1 after the report.
int read_clause(const char* command, user_property_typ** properties) {
  char word[kTokenBuffer];
  if (!next_word(word)) return report_unexpected_eof(command);
  if (!word_is(word, "property")) return report_unrecognized_token(word, command);
  return read_user_property(properties);
}

// Reads the clauses and, through name_object, the object words; at the end
// applies every property to every object (the defaults when none was
// named).
template <typename Name, typename Defaults>
int property_command_run(const property_command& c, Name&& name_object, Defaults&& defaults) {
  undoable_scope scope(c.word);
  user_property_typ* properties = nullptr;
  object_list objects;
  char word[kTokenBuffer];
  int result = 0;
  bool named = false;
  // Clauses and object words may be mixed in any order. The first failure ends the loop, before
  // any object has been changed.
  while (result == 0 && next_word(word)) {
    if (is_open(word)) {
      result = read_clause(c.word, &properties);
    } else {
      // Set for any object word, even one that adds nothing yet. With "io_port_property N1
      // (property ...)" only the net is named, so the selected ports are not used and the empty
      // list ends in optionMissing.
      named = true;
      result = name_object(word, objects);
    }
  }
  if (result == 0 && !named) defaults(objects);
  if (result == 0 && (!properties || objects.items.empty())) {
    emit_message("optionMissing", c.word, c.usage);
    result = 1;
  }
  if (result == 0)
    for (void* object : objects.items)
      for (user_property_typ* p = properties; p; p = p->next) {
        // The kind test must stay first: for other kinds the untyped pointer can be a net or a
        // layer, and the cast would read the wrong record. The message is only a notice; the
        // property is still applied to the via.
        if (c.object_kind == PROP_VIA && !(static_cast<term_typ*>(object)->kind_word & term_kind::kViaArray) &&
            (std::strcmp(p->name, "overhang_by_wire") == 0 || std::strcmp(p->name, "overhang_by_array") == 0))
          emit_message("endCapRuleForViaArray", p->name, static_cast<term_typ*>(object)->pname);
        // The save has to come before the apply, which changes the property it names.
        irtu_SaveUserProperty(object, c.object_kind, p->name);
        apply_user_property(object, c.object_kind, p);
      }
  // Reached on success and failure alike, so clauses read before an error are freed too.
  free_user_properties(properties);
  return scope.close(result);
}

// Leaves the list empty, so a layer or via command without an object word fails with
// optionMissing.
void no_defaults(object_list&) {}

// An object word looked up by find; an unknown name is reported with the
// message key.
template <typename Find>
auto by_name(Find find, const char* not_found) {
  // Both values are captured by copy because the returned lambda is called after by_name has
  // ended.
  return [find, not_found](const char* word, object_list& objects) {
    void* object = find(word);
    if (!object) {
      emit_message(not_found, word);
      return 1;
    }
    objects.add(object);
    return 0;
  };
}

}  // namespace

// Every object word is refused, so the defaults always supply the single object.
int cmd_design_property() {
  static const property_command c{"design_property", PROP_DESIGN, "property"};
  return property_command_run(
      c,
      [](const char* word, object_list&) {
        emit_message("unknownOption", "design_property", word);
        return 1;
      },
      // The design has no record of its own: its list is reached by kind.
      [](object_list& objects) { objects.add(&design_properties()); });
}

int cmd_net_property() {
  static const property_command c{"net_property", PROP_NET, "[<net_id>|property]"};
  return property_command_run(
      c,
      by_name([](const char* w) -> void* { return find_net(w); }, "netNotFound"),
      [](object_list& objects) {
        // With no net word the selected nets take the properties; if none is selected, the command
        // fails with optionMissing.
        update_selection_counts();
        for (net_typ* n = net_typ::firstNet(); n; n = n->next)
          if (n->flags & net_flags::kSelected) objects.add(n);
      });
}

int cmd_layer_property() {
  static const property_command c{"layer_property", PROP_LAYER, "[<layer_id>|property]"};
  return property_command_run(
      c,
      by_name([](const char* w) -> void* { return find_layer(w); }, "layerNotFound"),
      no_defaults);
}

int cmd_via_property() {
  static const property_command c{"via_property", PROP_VIA, "[<via_id>|property]"};
  return property_command_run(
      c,
      by_name([](const char* w) -> void* { return find_via(w); }, "viaNotFound"),
      no_defaults);
}

int cmd_io_port_property() {
  static const property_command c{"io_port_property", PROP_IO_PORT, "[<net_id> <port_id>|property]"};
  net_typ* net = nullptr;
  return property_command_run(
      c,
      [&net](const char* word, object_list& objects) {
        // The first word fixes the net, and every later word is a port of it: "N1 A B" adds ports
        // A and B of N1. The variable lives outside the lambda so that it lasts from one word to
        // the next.
        if (!net) {
          net = find_net(word);
          if (!net) {
            emit_message("netNotFound", word);
            return 1;
          }
          return 0;
        }
        // All ports of that name are taken, and the word fails only when none matches.
        bool found = false;
        for (term_typ* t = net->first_term; t; t = t->pterm)
          if ((t->flags2 & term_flags2::kPort) && compare_term_name(t, word)) {
            objects.add(t);
            found = true;
          }
        if (!found) {
          emit_message("pinNotFoundInNet", word, net->name);
          return 1;
        }
        return 0;
      },
      [](object_list& objects) {
        for (net_typ* n = net_typ::firstNet(); n; n = n->next)
          for (term_typ* t = n->first_term; t; t = t->pterm)
            if ((t->flags2 & term_flags2::kPort) && t->isSelected()) objects.add(t);
      });
}

int cmd_hl_area() {
  forget_last_message();
  // All four values must be read before anything is highlighted; a line with three reports
  // shortAreacrdnt and returns 1.
  int corners[4];
  for (int& c : corners)
    if (read_dimension(&c) != 0) {
      emit_message("shortAreacrdnt");
      return 1;
    }
  highlight_area(corners[0], corners[1], corners[2], corners[3]);
  return 0;
}
