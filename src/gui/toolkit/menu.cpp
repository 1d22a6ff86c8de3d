#include "gui/toolkit/menu.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {
std::string& menu() {
  static auto* m = new std::string;
  return *m;
}
std::string& last_choice() {
  static auto* c = new std::string;
  return *c;
}

constexpr char kRepeatWord[] = "repeat_last_menu";
}  // namespace

void gui_display::gui_set_menu(const char* name) { menu() = name ? name : ""; }
const char* gui_current_menu() { return menu().empty() ? nullptr : menu().c_str(); }

// A menu entry hands each expanded command it runs here.
void remember_menu_command(const char* line) {
  if (!line || !*line) return;
  const char* p = line + std::strspn(line, " \t");
  const size_t n = std::strcspn(p, " \t");
  if (n == sizeof kRepeatWord - 1 && strncasecmp(p, kRepeatWord, n) == 0) return;
  last_choice() = line;
}

const char* last_menu_command() { return last_choice().empty() ? nullptr : last_choice().c_str(); }
