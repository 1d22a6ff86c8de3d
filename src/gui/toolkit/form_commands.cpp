// The GUI's command family: the form commands and the GUI tests under one
// parser, which picks the handler by the word as typed.
#include <strings.h>

#include <cstring>
#include <string>

#include "gui/toolkit/form.h"
#include "gui/toolkit/gui_tests.h"
#include "gui/toolkit/menu.h"
#include "runtime/assertions.h"
#include "runtime/command_registry.h"
#include "runtime/token_reader.h"

namespace {

// "[-modeless] name": false when the name is missing.
bool read_form_name(std::string& name, bool& modeless) {
  modeless = false;
  int code = 0;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return false;
  if (strcasecmp(name.c_str(), "-modeless") == 0) {
    modeless = true;
    if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return false;
  }
  return !name.empty();
}

int form_command(const char* word) {
  if (strncasecmp(word, "qa_test", 7) == 0) return qa_test_command();
  if (strcasecmp(word, "menu_mode") == 0) return menu_mode_command();
  std::string name;
  bool modeless = false;
  const bool named = read_form_name(name, modeless);
  if (!named) report_failed_to_get_token("form name", word);
  if (strncasecmp(word, "popup", 5) == 0) return named ? gui_popup_form(name.c_str(), modeless ? 1 : 0) : 1;
  if (strncasecmp(word, "qpopup", 6) == 0) {
    // A quiet form is never shown, so "-modeless" means nothing here.
    const bool quiet_mode = modeless;
    KV_EXPECT("form_commands", !quiet_mode);
    return named ? quiet_popup_form(name.c_str()) : 1;
  }
  if (strcasecmp(word, "wait_form") == 0) return named ? gui_popup_form(name.c_str(), -1) : 1;
  if (strncasecmp(word, "popdown", 7) == 0) return named ? popdown_form_by_name(name.c_str()) : 1;
  return -2;
}

void register_gui_commands() {
  struct row {
    const char* name;
    int min_len;
  };
  static const row rows[] = {{"menu_mode", 0},   {"popdown_form", 7}, {"popup_form", 5},
                              {"qa_test", 0},     {"qpopup_form", 6},  {"wait_form", 0}};
  for (const row& r : rows)
    if (!add_cmd(r.name, r.min_len, form_command, 1)) return;
}

}  // namespace

void install_gui_commands() { add_command_family(register_gui_commands); }
