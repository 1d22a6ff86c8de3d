// The menu-bar definition: "(menubar entries...)" in the form language's
// syntax, each entry a title with its pull-down menu of command entries.
#include <string>

#include "gui/toolkit/command_template.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/form_syntax.h"
#include "gui/toolkit/menu.h"
#include "gui/toolkit/menu_widgets.h"
#include "runtime/config_sources.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"

using namespace form_syntax;

namespace {

std::string& menu_file() {
  static auto* f = new std::string;
  return *f;
}

// The label as shown: a template expanded with no value of its own, the
// mnemonic's first occurrence marked with "&".
std::string shown_label(const std::string& label, const std::string& mnemonic) {
  std::string shown = expand_command_template(label.c_str(), "").value_or(label);
  if (!mnemonic.empty()) {
    const size_t at = shown.find(mnemonic);
    if (at != std::string::npos) shown.insert(at, "&");
  }
  return shown;
}

const char* mode_word() { return is_ic_mode() ? "ic" : "pcb"; }

bool read_menu_items(ZORWMenuEx* menu, bool popup = false);
bool read_menu_item(ZORWMenuEx* menu, bool toggle);
bool read_menu_entries(ZORWMenuEx* menu, bool popup);

// The attribute lists up to the ")" that closes an entry, each one read by
// the handler; false after a reported error.
template <class handler_t>
bool read_attributes(const char* context, handler_t handle) {
  token key;
  for (;;) {
    const attr_step step = next_attribute(context, key);
    if (step == ATTR_ERROR) return false;
    if (step == ATTR_END) return true;
    if (!handle(key)) return false;
  }
}

// A hidden or inactive condition after its keyword.
bool read_condition(std::optional<widget_condition>& into) {
  widget_condition c;
  if (!read_widget_condition(&c)) return false;
  into = c;
  return true;
}

// An entry's help tag is the topic context help shows for it.
bool read_menu_help(std::optional<std::string>& tag) { return read_help_spec(&tag, nullptr); }

void watch_conditions(ZORWFormField* field, const std::optional<widget_condition>& hidden,
                      const std::optional<widget_condition>& inactive) {
  if (hidden) watch_hidden_condition(field, hidden->variable.c_str(), hidden->value);
  if (inactive) watch_inactive_condition(field, inactive->variable.c_str(), inactive->value);
}

// A plain field for an entry that runs nothing, so that its conditions
// have a field to act through.
void watch_entry_conditions(ZORWMenuWidget* entry, const std::optional<widget_condition>& hidden,
                            const std::optional<widget_condition>& inactive) {
  if (!hidden && !inactive) return;
  auto* field = new ZORWFormField(nullptr, nullptr, FIELD_PLAIN);
  entry->setField(field);
  watch_conditions(field, hidden, inactive);
}

// "(separator n [(hidden condition)])" after its keyword.
bool read_separator(ZORWMenuEx* menu) {
  token n;
  if (!next(n) || n.open() || n.close()) return syntax_fail("badWidgetSpec", "separator");
  std::optional<widget_condition> hidden;
  const bool read = read_attributes("separator", [&](const token& key) {
    if (key.is("hidden")) return read_condition(hidden);
    return syntax_fail("unrecognizedToken", key.text, "separator");
  });
  if (!read) return false;
  watch_entry_conditions(new ZORWMenuSeparator(menu), hidden, std::nullopt);
  return true;
}

// One entry of a menu: "(choice attributes...)" after its keyword; false
// after a syntax error.  An entry with nothing to run is not made, and the
// entries after it are read as usual.
bool read_menu_item(ZORWMenuEx* menu, bool toggle) {
  std::string label, mnemonic, command, id, initial, group;
  std::optional<std::string> on_template, off_template, help_tag;
  std::optional<widget_condition> hidden, inactive;
  ZORWMenuEx* submenu = nullptr;
  const bool read = read_attributes("choice", [&](const token& key) {
    if (key.is("label")) return read_value(label, "choice");
    if (key.is("hidden") || key.is("inactive")) return read_condition(key.is("hidden") ? hidden : inactive);
    if (key.is("help")) {
      if (help_tag) out_printf("## ---> help_tag is %s\n", help_tag->c_str());
      return read_menu_help(help_tag);
    }
    if (key.is("mnemonic")) return read_value(mnemonic, "choice");
    if (key.is("command") && !submenu) return read_value(command, "choice");
    if (key.is("ID")) return read_value(id, "choice");
    if (key.is("init")) return read_value(initial, "choice");
    if (key.is("templates")) {
      token on, off;
      if (!next(on) || !next(off) || on.close() || off.close() || !expect_close("choice")) return false;
      on_template = on.text, off_template = off.text;
      return true;
    }
    if (key.is("radio_group")) return read_value(group, "choice");
    if (key.is("accelerator")) {
      token a, b;
      return next(a) && next(b) && expect_close("choice");
    }
    if (key.is("menu") && command.empty() && !submenu) {
      submenu = new ZORWMenuEx(ZORWMenuEx::pull_down, menu);
      submenu->setLabel(shown_label(label, mnemonic).c_str());
      return read_menu_items(submenu);
    }
    return syntax_fail("unrecognizedToken", key.text, "choice");
  });
  if (!read) return false;
  if (submenu || command.empty()) return true;
  const std::string shown = shown_label(label, mnemonic);
  ZORWMenuItemEx* item =
      toggle ? new ZORWMenuToggle(menu, shown.c_str()) : new ZORWMenuItemEx(shown.c_str(), menu);
  zorw_field_spec spec;
  spec.id = id;
  spec.command = command;
  spec.initial = initial;
  spec.immediate = true;
  item->helpTag = help_tag;
  auto* field = new ZORWMenuChoiceField(&spec, toggle, on_template, off_template);
  item->setField(field);
  field->updateDerived();
  field->bindRadioGroup(group.c_str());
  watch_conditions(field, hidden, inactive);
  return true;
}

// A menu's name and its entries up to the ")" that closes the menu; a
// popup menu's lines may show a GUI variable.
bool read_menu_items(ZORWMenuEx* menu, bool popup) {
  token name;
  if (!next(name)) return report_unexpected_eof("menu"), false;
  return read_menu_entries(menu, popup);
}

bool read_menu_entries(ZORWMenuEx* menu, bool popup) {
  return read_attributes("menu", [&](const token& key) {
    if (key.is("choice") || key.is("toggle_choice")) return read_menu_item(menu, key.is("toggle_choice"));
    if (popup && key.is("varlabel")) {
      std::string variable;
      if (!read_value(variable, "menu")) return false;
      new ZORWMenuVarLabel(menu, variable.c_str());
      return true;
    }
    if (key.is("label")) {
      std::string text;
      if (!read_value(text, "menu")) return false;
      new ZORWMenuLabel("menu_label", menu, text.c_str());
      return true;
    }
    if (key.is("separator")) return read_separator(menu);
    return syntax_fail("unrecognizedToken", key.text, "menu");
  });
}

// A title of the menu bar with its pull-down menu.
bool read_menu_choice(ZORWMenuEx* bar) {
  auto* pull = new ZORWMenuEx(ZORWMenuEx::pull_down, bar);
  std::string label, mnemonic, type, ignored;
  std::optional<std::string> help_tag;
  std::optional<widget_condition> hidden, inactive;
  const bool read = read_attributes("choice", [&](const token& key) {
    if (key.is("label")) return read_value(label, "choice");
    if (key.is("mnemonic")) return read_value(mnemonic, "choice");
    if (key.is("type")) return read_value(type, "choice");
    if (key.is("command") || key.is("ID")) return read_value(ignored, "choice");
    if (key.is("menu")) return read_menu_items(pull);
    if (key.is("hidden") || key.is("inactive")) return read_condition(key.is("hidden") ? hidden : inactive);
    if (key.is("help")) return read_menu_help(help_tag);
    return syntax_fail("unrecognizedToken", key.text, "choice");
  });
  if (!read) return false;
  if (label.empty()) {
    delete pull;
    return true;
  }
  pull->setLabel(shown_label(label, mnemonic).c_str());
  pull->helpTag = help_tag;
  watch_entry_conditions(pull, hidden, inactive);
  return true;
}

// "(pulldown name)": the titles of the source "<name>_<mode>", absent
// without a word when there is no such source.
bool read_pulldown(ZORWMenuEx* bar) {
  token name;
  if (!next(name)) return report_unexpected_eof("pulldown"), false;
  const std::string source = name.text + "_" + mode_word();
  if (open_config_source(source.c_str()) != 0) return expect_close("pulldown");
  token t;
  while (next(t) && !t.close()) {
    if (!t.open()) continue;
    token key;
    if (!next(key)) break;
    if (key.is("choice")) read_menu_choice(bar);
  }
  close_config_source();
  return expect_close("pulldown");
}

bool read_menubar(ZORWMenuEx* bar) {
  token t, key;
  if (!next(t) || !t.open() || !next(key) || !key.is("menubar")) {
    report_expected_parens(t.text.c_str(), "menubar");
    return false;
  }
  const bool read = read_attributes("menubar", [&](const token& entry) {
    if (entry.is("choice")) return read_menu_choice(bar);
    if (entry.exactly("pulldown")) return read_pulldown(bar);
    if (entry.is("orientation")) {
      std::string word;
      return read_value(word, "menubar");
    }
    return syntax_fail("unrecognizedToken", entry.text, "menubar");
  });
  if (!read) return false;
  bar->appendToMenu(0);
  return true;
}

// "(menu name items...)" after its keyword: a popup menu at the end of
// the table.
bool read_popup_menu() {
  token name;
  if (!next(name)) return report_unexpected_eof("menu"), false;
  auto* menu = new ZORWMenuEx(ZORWMenuEx::pull_down, nullptr);
  add_popup_menu(name.text.c_str(), menu);
  return read_menu_entries(menu, true);
}

// "(dynamic_menus (dynamic name)...)" after its keyword.
bool read_dynamic_menus() {
  return read_attributes("dynamic_menus", [&](const token& key) {
    if (!key.is("dynamic")) return syntax_fail("unrecognizedToken", key.text, "dynamic_menus");
    std::string name;
    if (!read_value(name, "dynamic")) return false;
    return mark_popup_menu_dynamic(name.c_str());
  });
}

// The entries of "(menus ...)" after its head; true at its ")".  After
// an entry of another kind the next entry's "(" is expected, so the ")"
// that closes that entry ends the popup menus there.
bool read_popup_entries() {
  token t;
  if (!next(t)) return report_unexpected_eof("menus"), false;
  for (;;) {
    if (t.close()) return true;
    if (!t.open()) return report_expected_parens(t.text.c_str(), "menus"), false;
    token key;
    if (!next(key)) return report_unexpected_eof("menus"), false;
    if (key.is("menu")) {
      if (!read_popup_menu()) return false;
    } else if (key.is("dynamic_menus")) {
      if (!read_dynamic_menus()) return false;
    }
    if (!next(t)) return report_unexpected_eof("menus"), false;
    if (!key.is("menu") && !key.is("dynamic_menus") && !t.open()) {
      if (t.close()) return true;
      return report_expected_parens(t.text.c_str(), "menus"), false;
    }
  }
}

}  // namespace

int read_menus_config() {
  if (!gui_mode_menu()) set_mode_menu("base_menu");
  if (open_config_source("menus") != 0) return 1;
  token t, key;
  if (!next(t) || !t.open() || !next(key) || !key.is("menus")) {
    close_config_source();
    return 1;
  }
  const bool ok = read_popup_entries();
  if (!ok) emit_message("menuParsingError", "menus.cfg");
  close_config_source();
  return ok ? 0 : 1;
}

const std::string& menu_file_name() { return menu_file(); }
void set_menu_file_name(const std::string& name) { menu_file() = name; }

int read_menubar_source(ZORWMenuEx* bar) {
  if (!menu_file().empty()) {
    const std::string path = expand_file_name(menu_file().c_str());
    if (open_command_file(path.c_str()) != 0) {
      emit_message("fileNotFound", menu_file().c_str());
      return 1;
    }
    set_command_syntax(0, '"', '#', "# ();", nullptr);
  } else if (open_config_source(menubar_source_name()) != 0) {
    return 1;
  }
  const bool ok = read_menubar(bar);
  close_config_source();
  return ok ? 0 : 1;
}
