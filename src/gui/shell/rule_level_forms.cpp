// The class rule forms: the handler that chooses the active class and
// writes the class level's fields, named "class_" and the field's key.
#include <string>

#include "database/library.h"
#include "database/rule_holders.h"
#include "database/rule_record.h"
#include "gui/shell/setup_form.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"

namespace {

// Forgotten classes and the classes standing for a region's class pairs
// are never shown in the forms.
bool class_visible(const net_class_typ* cls) {
  return cls && !(cls->flags & (class_flag_bits::kForgotten | class_flag_bits::kRegionClass));
}

net_class_typ* first_visible_class() {
  for (int i = 1; i <= class_count(); ++i)
    if (net_class_typ* c = class_by_index(i); class_visible(c) && c->name) return c;
  return nullptr;
}

bool any_class() {
  for (int i = 1; i <= class_count(); ++i)
    if (!(class_by_index(i)->flags & class_flag_bits::kForgotten)) return true;
  return false;
}

// The row of the class in the list "class", which shows the visible ones.
int class_row(const net_class_typ* cls) {
  int row = 0;
  for (int i = 1; i <= class_count(); ++i) {
    const net_class_typ* c = class_by_index(i);
    if (c == cls) return row;
    if (class_visible(c)) ++row;
  }
  return -1;
}

void set_form_variable(const char* name, const char* value) { gui_set_variable(name, value, nullptr, 2); }

net_class_typ* class_named_by(const char* variable) {
  char* text = gui_get_variable_string(variable, 1);
  net_class_typ* cls = text ? find_class(text) : nullptr;
  free_string(text);
  return cls && !(cls->flags & class_flag_bits::kForgotten) ? cls : nullptr;
}

// The class named by the next token, or none when it is missing or names
// no class.
net_class_typ* read_class_argument() {
  int code = 0;
  std::string name;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return nullptr;
  net_class_typ* cls = find_class(name.c_str());
  return cls && !(cls->flags & class_flag_bits::kForgotten) ? cls : nullptr;
}

net_class_typ* choose_active_class(net_class_typ* cls) {
  if (!cls) cls = class_named_by("active_class");
  if (!cls && !any_class()) {
    emit_message("noClassesDefined");
    set_form_variable("active_class", "");
    return nullptr;
  }
  if (!cls) {
    cls = class_by_index(1);
    if (!class_visible(cls)) {
      set_form_variable("active_class", "");
      return nullptr;
    }
  }
  set_form_variable("active_class", cls->name);
  const int row = class_row(cls);
  int rows = 0;
  for (int i = 1; i <= class_count(); ++i) rows += class_visible(class_by_index(i));
  for (int i = 0; i < rows; ++i) gui_listvar_set_attribute("class", "active", i, i == row);
  if (!class_named_by("secondary_class")) set_form_variable("secondary_class", cls->name);
  return cls;
}

// A field the level sets shows its own value, else the inherited one (the
// blank rule's at the class level).
int32_t shown_length(const rule_typ* shown, int32_t rule_typ::*field) {
  const rule_typ& blank = default_rule();
  return shown ? shown->*field : blank.*field;
}

void write_length(const char* level, const char* key, int32_t length) {
  char text[64];
  set_form_variable((std::string(level) + "_" + key).c_str(), format_length_field(length, text));
}

// Stand-in until the clearance, routing-switch, shielding, factor, length
// and noise sections are built: a level writes its wire width only.
void write_rule_sections(const char* level, const rule_typ* shown) {
  write_length(level, "wire_width", shown_length(shown, &rule_typ::width));
}

void write_class_level(net_class_typ* cls) {
  cls = choose_active_class(cls);
  write_rule_sections("class", cls ? cls->rule : nullptr);
}

void set_active_class(net_class_typ* cls) {
  if (!class_visible(cls)) cls = first_visible_class();
  set_form_variable("active_class", cls ? cls->name : "");
  for (const char* list : {"non_class_nets", "class_net", "class"}) gui_update_listvar(list);
}

}  // namespace

// Stand-in until the layer, class/layer, class pair and test point forms
// are built: the class form shows the class level alone.
void setup_class_rules() {
  net_class_typ* cls = read_class_argument();
  write_class_level(cls);
  set_active_class(cls ? cls : class_named_by("active_class"));
}
