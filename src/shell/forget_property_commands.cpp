/*
 * Reads the property forms of "forget", gathering property names and target objects from the
 * command words before any property is deleted. The entry function at the end picks either the
 * general form, with its parenthesized groups, or one row of a table of single-kind forms, and
 * runs it inside an undoable step. Both paths collect objects as pointer and kind pairs without
 * duplicates, then pass each pair and name through one removal helper that saves an undo record
 * first. The single-kind path hands its bare words to a reader object, which can fall back to the
 * current selection when the words yield no objects.
 */
#include "shell/forget_property_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "runtime/messages.h"
#include "selection/selection.h"
#include "reader/command_words.h"
#include "undo/undo.h"
#include "undo/undoable_scope.h"

namespace {

// One object of a removal, with the kind the property setter knows it by.
struct property_owner {
  // Not owned, and untyped: kind alone decides the cast. Images, components, layers and nets have
  // their own types, pins, ports and vias are all term_typ, and the design is represented by the
  // address of design_properties().
  void* object;
  int kind;
  bool operator==(const property_owner& o) const { return object == o.object && kind == o.kind; }
};

// Keeps the order of first mention. Dropping repeats matters later: a second pass over the same
// object would find the property already gone and report it as unknown.
void add_unique(std::vector<property_owner>& list, void* object, int kind) {
  const property_owner o{object, kind};
  if (std::find(list.begin(), list.end(), o) == list.end()) list.push_back(o);
}

// Names the setter manages itself stay when all user properties go.
// Stand-in until the placement's reserved-property test exists: images and
// components keep the built-in names of their kind, as the other objects do.
bool reserved(int kind, const char* name) { return builtin_property(kind, name, nullptr); }

// The owner must be an image or a component, because any kind other than PROP_IMAGE is cast to
// place_typ.
term_typ* first_pin_of(const property_owner& owner) {
  if (owner.kind == PROP_IMAGE) return static_cast<image_typ*>(owner.object)->pins;
  return static_cast<place_typ*>(owner.object)->pins;
}

// The pins of the image or component whose names match.
int add_pins(std::vector<property_owner>& list, const property_owner& owner, const char* pin, const char* kind_word) {
  const int pin_kind = owner.kind == PROP_IMAGE ? PROP_IMAGE_PIN : PROP_COMPONENT_PIN;
  bool found = false;
  // The walk does not stop at the first hit, so when several pins match the name all of them are
  // added.
  for (term_typ* t = first_pin_of(owner); t; t = t->next_in_list)
    if (compare_term_name(t, pin)) {
      add_unique(list, t, pin_kind);
      found = true;
    }
  // A name that matches no pin is an error, and the 1 returned makes both callers give up before
  // anything has been removed.
  if (!found) emit_message("unknownObjectType", kind_word, pin);
  return found ? 0 : 1;
}

void selected_nets(std::vector<property_owner>& list) {
  update_selection_counts();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->flags & net_flags::kSelected) add_unique(list, n, PROP_NET);
}

// Ports are reached through the nets' terminal lists, so a port is found only as a member of some
// net. Pins on the same lists are passed over unless they carry the port flag.
void selected_io_ports(std::vector<property_owner>& list) {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (term_typ* t = n->first_term; t; t = t->pterm)
      if ((t->flags2 & term_flags2::kPort) && t->isSelected()) add_unique(list, t, PROP_IO_PORT);
}

// Removes the property with its undo record; false when the object has
// none of that name.
bool remove_property(const property_owner& o, const char* name) {
  // The record has to be taken before the deletion, while the property can still be read. It is
  // requested even if the deletion then finds nothing to remove.
  irtu_SaveUserProperty(o.object, o.kind, name);
  return delete_object_property(o.object, o.kind, name) == 0;
}

// Removes every user property but the reserved ones.
void remove_all_user_properties(const property_owner& o) {
  // The names are copied out first, since the deletions below change the very list that is being
  // walked.
  std::vector<std::string> names;
  user_property_typ* list = nullptr;
  // Each kind keeps its list in a different place. The last branch serves image pins, component
  // pins, IO ports and vias, which are all term_typ, so a new kind of another type needs its own
  // branch ahead of it.
  if (o.kind == PROP_IMAGE) list = static_cast<image_typ*>(o.object)->properties;
  else if (o.kind == PROP_COMPONENT) list = static_cast<place_typ*>(o.object)->properties;
  else if (o.kind == PROP_LAYER) list = static_cast<layer_typ*>(o.object)->properties;
  else if (o.kind == PROP_NET) list = static_cast<net_typ*>(o.object)->properties;
  else if (o.kind == PROP_DESIGN) list = design_properties();
  else list = static_cast<term_typ*>(o.object)->properties();
  for (user_property_typ* p = list; p; p = p->next)
    if (!reserved(o.kind, p->name)) names.emplace_back(p->name);
  for (const std::string& n : names) remove_property(o, n.c_str());
}

// The general form: (property names) and object groups in any order.
int forget_general() {
  const char* command = "forget property";
  std::vector<std::string> names;
  std::vector<property_owner> objects;
  char word[kTokenBuffer];
  // Each turn reads one whole parenthesized group. Nothing is deleted until every group has been
  // read, so a bad word anywhere leaves the properties untouched.
  while (next_word(word)) {
    if (!is_open(word)) return report_expected_parens(word, command);
    char group[kTokenBuffer];
    if (!next_word(group)) return report_unexpected_eof(command);
    // Hands the words of the current group to take until the closing parenthesis or the end of
    // input, and stops with 1 at the first word that take refuses. It reuses the outer word
    // buffer.
    auto each_word = [&](auto&& take) {
      while (next_word(word) && !is_close(word))
        if (take(word) != 0) return 1;
      return 0;
    };
    int result = 0;
    if (word_is(group, "property")) {
      result = each_word([&](const char* w) {
        if (std::find(names.begin(), names.end(), w) == names.end()) names.emplace_back(w);
        return 0;
      });
    } else if (word_is(group, "image") || word_is(group, "component") || word_is(group, "net") ||
               word_is(group, "layer")) {
      const std::string g = group;
      result = each_word([&](const char* w) {
        void* object = nullptr;
        int kind = PROP_NET;
        if (g == "image") object = find_image(w), kind = PROP_IMAGE;
        else if (g == "component") object = find_component(w), kind = PROP_COMPONENT;
        else if (g == "net") object = find_net(w), kind = PROP_NET;
        else object = find_layer(w), kind = PROP_LAYER;
        if (!object) {
          emit_message("unknownObjectType", g.c_str(), w);
          return 1;
        }
        add_unique(objects, object, kind);
        return 0;
      });
    } else if (word_prefix(group, "image_pin", 8) || word_prefix(group, "component_pin", 11)) {
      const bool image = word_prefix(group, "image_pin", 8);
      // The first word of the group names the owner and the later ones its pins: (image_pin A 1 2)
      // looks up image A, then adds pins 1 and 2. The owner itself never becomes a target.
      property_owner owner{nullptr, image ? PROP_IMAGE : PROP_COMPONENT};
      result = each_word([&](const char* w) {
        if (!owner.object) {
          owner.object = image ? static_cast<void*>(find_image(w)) : static_cast<void*>(find_component(w));
          if (!owner.object) {
            emit_message("unknownObjectType", image ? "image" : "component", w);
            return 1;
          }
          return 0;
        }
        return add_pins(objects, owner, w, image ? "image pin" : "component pin");
      });
    } else if (word_is(group, "io_port")) {
      // Same pattern as the pin groups: the first word sets the net, and each later one must match
      // at least one port on it.
      net_typ* net = nullptr;
      result = each_word([&](const char* w) {
        if (!net) {
          net = find_net(w);
          if (!net) emit_message("netNotFound", w);
          return net ? 0 : 1;
        }
        bool found = false;
        for (term_typ* t = net->first_term; t; t = t->pterm)
          if ((t->flags2 & term_flags2::kPort) && compare_term_name(t, w)) add_unique(objects, t, PROP_IO_PORT), found = true;
        if (!found) emit_message("pinNotFoundInNet", w, net->name);
        return found ? 0 : 1;
      });
    } else if (word_is(group, "design")) {
      // The design needs no name, so the closing parenthesis must follow at once. The address of
      // the property list serves as the object.
      add_unique(objects, &design_properties(), PROP_DESIGN);
      if (!next_word(word) || !is_close(word)) return report_expected_parens(word, command);
    } else {
      emit_message("unknownOption", command, group);
      return 1;
    }
    if (result != 0) return 1;
  }
  // Both a property name and an object are required, though their groups may come in either order.
  if (names.empty() || objects.empty()) {
    emit_message("optionMissing", command, "[property|image|component|image_pin|component_pin|net|layer|io_port|design]");
    return 1;
  }
  static const int kOrder[] = {PROP_IMAGE, PROP_COMPONENT, PROP_IO_PORT, PROP_IMAGE_PIN, PROP_COMPONENT_PIN,
                               PROP_NET, PROP_LAYER, PROP_DESIGN};
  auto kind_word = [](int kind) {
    switch (kind) {
      case PROP_IMAGE: return "image property";
      case PROP_COMPONENT: return "component property";
      case PROP_IO_PORT: return "io port property";
      case PROP_IMAGE_PIN:
      case PROP_COMPONENT_PIN: return "image or component pin property";
      case PROP_NET: return "net property";
      case PROP_LAYER: return "layer property";
      default: return "design property";
    }
  };
  for (const std::string& name : names)
    for (int kind : kOrder)
      for (const property_owner& o : objects) {
        if (o.kind != kind) continue;
        // Reserved names on images and components are passed over silently, with no message.
        if ((kind == PROP_IMAGE || kind == PROP_COMPONENT) && reserved(kind, name.c_str())) continue;
        // A property the object lacks is reported, but the loop goes on and the command still
        // returns 0, unlike forget_single.
        if (!remove_property(o, name.c_str()))
          emit_message("unknownObjectType", kind_word(kind), name.c_str());
      }
  return 0;
}

// The single-kind forms.
struct single_form {
  const char* word;
  // Letters of the word needed for a match, passed to word_prefix. The count must keep similar
  // words apart: image_pi and image_pr first differ at the eighth letter.
  int letters;
  // Used both as the name of the undoable step and as the context of the error messages.
  const char* command;
  const char* kind_word;
  const char* hint;
  int kind;
};
// In their order of testing.
constexpr single_form kForms[] = {
    {"layer_property", 4, "forget layer_property", "layer property", "[property|<layer_id>]", PROP_LAYER},
    {"via_property", 8, "forget via_property", "via property", "[property|<via_id>]", PROP_VIA},
    {"design_property", 4, "forget design_property", "design property", "property", PROP_DESIGN},
    {"io_port_property", 4, "forget io_port_property", "io_port property", "[property|<port_id>]", PROP_IO_PORT},
    {"image_pin_property", 8, "forget image_pin_property", "img_pin property", "[property|<image_pin_id>]",
     PROP_IMAGE_PIN},
    {"component_pin_property", 13, "forget component_pin_property", "comp_pin property",
     "[property|<component_pin_id>]", PROP_COMPONENT_PIN},
    {"image_property", 8, "forget image_property", "image property", "[property|<image_id>]", PROP_IMAGE},
    {"component_property", 13, "forget component_property", "component property", "[property|<component_id>]",
     PROP_COMPONENT},
    {"net_property", 4, "forget net_property", "net property", "[property|<net_id>]", PROP_NET},
};

// An object word of the form; 0, or 1 after the report.
struct single_reader {
  explicit single_reader(const single_form& f) : form(f) {}
  // Held by reference, so the form must outlive the reader. The rows of kForms do, having static
  // storage.
  const single_form& form;
  std::vector<property_owner> objects;
  property_owner owner{nullptr, 0};  // the image, component or net the pins belong to
  // Set by the word "selected" in the component pin form. It adds nothing by itself; defaults()
  // acts on it later.
  bool all_selected = false;

  // What a word means depends on the form and, for pins and ports, on whether an owner has been
  // set: the first word names the owner, the following ones its members.
  int take(const char* w) {
    switch (form.kind) {
      case PROP_IMAGE:
      case PROP_COMPONENT: {
        void* o = form.kind == PROP_IMAGE ? static_cast<void*>(find_image(w)) : static_cast<void*>(find_component(w));
        // The comma expression makes the returned value 1 whatever emit_message yields. The other
        // cases below use the same idiom.
        if (!o) return emit_message("unknownObjectType", form.kind == PROP_IMAGE ? "image" : "component", w), 1;
        add_unique(objects, o, form.kind);
        return 0;
      }
      case PROP_LAYER: {
        layer_typ* l = find_layer(w);
        if (!l) return emit_message("layerNotFound", w), 1;
        add_unique(objects, l, PROP_LAYER);
        return 0;
      }
      case PROP_VIA: {
        term_typ* v = find_via(w);
        if (!v) return emit_message("viaNotFound", w), 1;
        add_unique(objects, v, PROP_VIA);
        return 0;
      }
      case PROP_NET: {
        net_typ* n = find_net(w);
        if (!n) return emit_message("netNotFound", w), 1;
        add_unique(objects, n, PROP_NET);
        return 0;
      }
      case PROP_IO_PORT: {
        if (!owner.object) {
          owner.object = find_net(w);
          if (!owner.object) return emit_message("netNotFound", w), 1;
          return 0;
        }
        auto* net = static_cast<net_typ*>(owner.object);
        bool found = false;
        for (term_typ* t = net->first_term; t; t = t->pterm)
          if ((t->flags2 & term_flags2::kPort) && compare_term_name(t, w)) add_unique(objects, t, PROP_IO_PORT), found = true;
        if (!found) return emit_message("pinNotFoundInNet", w, net->name), 1;
        return 0;
      }
      case PROP_IMAGE_PIN:
      case PROP_COMPONENT_PIN: {
        const bool image = form.kind == PROP_IMAGE_PIN;
        // "selected" has this meaning only while no component has been named; after that the same
        // word is looked up as a pin name.
        if (!image && !owner.object && word_prefix(w, "selected", 6)) {
          all_selected = true;
          return 0;
        }
        if (!owner.object) {
          owner.kind = image ? PROP_IMAGE : PROP_COMPONENT;
          owner.object = image ? static_cast<void*>(find_image(w)) : static_cast<void*>(find_component(w));
          if (!owner.object) return emit_message("unknownObjectType", image ? "image" : "component", w), 1;
          return 0;
        }
        return add_pins(objects, owner, w, image ? "image pin" : "component pin");
      }
      default:
        emit_message("unknownOption", form.command, w);
        return 1;
    }
  }

  // Fills in objects from the selection, or the design itself for the design form. Layers, vias
  // and image pins have no default, so for them the list stays as it was.
  void defaults() {
    switch (form.kind) {
      case PROP_NET: selected_nets(objects); break;
      case PROP_DESIGN: add_unique(objects, &design_properties(), PROP_DESIGN); break;
      case PROP_IO_PORT: selected_io_ports(objects); break;
      case PROP_COMPONENT:
        for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
          if (c->isSelected()) add_unique(objects, c, PROP_COMPONENT);
        break;
      case PROP_COMPONENT_PIN:
        if (all_selected)
          for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
            for (term_typ* t = c->pins; t; t = t->next_in_list)
              if (t->isSelected()) add_unique(objects, t, PROP_COMPONENT_PIN);
        break;
      case PROP_IMAGE:
        for (image_typ* i = image_typ::firstImage(); i; i = i->next)
          if (i->selected) add_unique(objects, i, PROP_IMAGE);
        break;
      default: break;
    }
  }
};

int forget_single(const single_form& form) {
  single_reader reader(form);
  std::vector<std::string> names;
  bool all = false, named = false;
  char word[kTokenBuffer];
  while (next_word(word)) {
    if (!is_open(word)) {
      // The design form accepts only parenthesized clauses, as there is nothing to name.
      if (form.kind == PROP_DESIGN) return report_expected_parens(word, form.command);
      named = true;
      if (reader.take(word) != 0) return 1;
      continue;
    }
    char keyword[kTokenBuffer];
    if (!next_word(keyword)) return report_unexpected_eof(form.command);
    // The image pin form asks for one more letter of this keyword than the others do.
    if (word_prefix(keyword, "all_user_property", form.kind == PROP_IMAGE_PIN ? 9 : 8)) {
      if (!next_word(word)) return report_unexpected_eof(form.command);
      all = true;
    } else if (word_prefix(keyword, "property", 4)) {
      while (next_word(word) && !is_close(word))
        if (std::find(names.begin(), names.end(), word) == names.end()) names.emplace_back(word);
    } else {
      emit_message("unknownOption", form.command, keyword);
      return 1;
    }
  }
  const bool with_pin_owner = form.kind == PROP_IMAGE_PIN || form.kind == PROP_COMPONENT_PIN ||
                              form.kind == PROP_IO_PORT;
  // Having read a bare word is not proof of a target: in the pin and port forms it may only have
  // set the owner or, with "selected", the flag that defaults() reads. Those forms therefore also
  // look at whether the list is empty.
  if (!named || (with_pin_owner && reader.objects.empty())) reader.defaults();
  // This clause overrides any listed names and returns 0 even when no object was collected, so the
  // check for missing options below applies only to removal by name.
  if (all) {
    for (const property_owner& o : reader.objects) remove_all_user_properties(o);
    return 0;
  }
  if (reader.objects.empty() || names.empty()) {
    emit_message("optionMissing", form.command, form.hint);
    return 1;
  }
  int result = 0;
  for (const std::string& name : names)
    for (const property_owner& o : reader.objects) {
      if ((o.kind == PROP_IMAGE || o.kind == PROP_COMPONENT) && reserved(o.kind, name.c_str())) continue;
      if (!remove_property(o, name.c_str())) {
        emit_message("unknownObjectType", form.kind_word, name.c_str());
        // A missing property makes the command fail, but the remaining names and objects are still
        // processed.
        result = 1;
      }
    }
  return result;
}

}  // namespace

int forget_property_form(const char* kind) {
  // Tested ahead of the table; after it the first matching row of kForms wins. The lambda below
  // may hold its row by reference because the table is static.
  if (word_prefix(kind, "property", 4)) return run_undoable("forget property", forget_general);
  for (const single_form& form : kForms)
    if (word_prefix(kind, form.word, form.letters))
      return run_undoable(form.command, [&form] { return forget_single(form); });
  return -2;
}
