#include "gui/toolkit/menu.h"

#include <string>

namespace {
std::string& menu() {
  static auto* m = new std::string;
  return *m;
}
}  // namespace

void gui_display::gui_set_menu(const char* name) { menu() = name ? name : ""; }
const char* gui_current_menu() { return menu().empty() ? nullptr : menu().c_str(); }
