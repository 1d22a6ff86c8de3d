/*
 * Keeps a table of named popup menus and decides which one opens. The dynamic name wins over the
 * mode name, and the first table entry stands in when neither leads to a menu. Choices are held as
 * names in one shared menu_state and looked up when a menu is needed, so they can be set before
 * the table is filled. Opening a menu records its position, which lets popup_menu_again open the
 * current choice at the same place.
 */
#include "gui/toolkit/menu.h"

#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "gui/toolkit/main_frame.h"
#include "gui/toolkit/menu_widgets.h"
#include "gui/toolkit/toolkit_start.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"

namespace {

// The entry owns its menu, which is deleted when the table is cleared.
struct popup_entry {
  std::string name;
  std::unique_ptr<ZORWMenuEx> menu;
  bool dynamic = false;
};

// An empty name means no choice. The interactive and last_choice fields survive
// forget_popup_menus.
struct menu_state {
  std::vector<popup_entry> table;
  std::string mode, dynamic;
  std::string saved_mode, saved_dynamic, pending_dynamic;
  bool shown = false;
  int last_x = 0, last_y = 0;
  std::string last_choice;
  // Which interactive editing menu the popup menus offer: one of
  // kInteractiveMenus, or none.
  int interactive = -1;
};

struct interactive_menu {
  const char* word;
  const char* variable;
  const char* title;
};
constexpr interactive_menu kInteractiveMenus[] = {
    {"routing", "guiIrtRoutePopup", "Interactive Routing Menu"},
    {"polygon", "guiIrtPolygonPopup", "Polygon Editing Menu"},
    {"topology", "guiIrtTopologyPopup", "Topology Editing Menu"},
};

menu_state& state() {
  // Allocated on first use and never deleted, so the menus are not destroyed during program exit.
  static auto* s = new menu_state;
  return *s;
}

popup_entry* entry_named(const std::string& name) {
  // The first match wins, so a later entry with the same name is hidden. The pointer holds only
  // until the table next grows or is cleared.
  for (popup_entry& e : state().table)
    if (e.name == name) return &e;
  return nullptr;
}

// The returned pointer is valid only while the string stays unchanged.
const char* or_none(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

constexpr char kRepeatWord[] = "repeat_last_menu";
}  // namespace

void gui_display::gui_set_menu(const char* name) {
  menu_state& s = state();
  if (!name) {
    s.dynamic.clear();
    return;
  }
  const popup_entry* e = entry_named(name);
  // An unknown name falls back to the first entry, but with an empty table it is kept as given and
  // can match a menu added later.
  if (!e && !s.table.empty()) {
    emit_message("menuSetError", name, s.table.front().name.c_str());
    s.dynamic = s.table.front().name;
    return;
  }
  // A menu not marked dynamic brings a message, yet is still selected.
  if (e && !e->dynamic) emit_message("menuDynamicError", name);
  s.dynamic = name;
}

const char* gui_current_menu() { return or_none(state().dynamic); }
const char* gui_mode_menu() { return or_none(state().mode); }

void add_popup_menu(const char* name, ZORWMenuEx* menu) {
  popup_entry e;
  e.name = name ? name : "";
  e.menu.reset(menu);
  state().table.push_back(std::move(e));
}

bool mark_popup_menu_dynamic(const char* name) {
  popup_entry* e = entry_named(name ? name : "");
  if (!e) return false;
  e->dynamic = true;
  return true;
}

bool popup_menus_empty() { return state().table.empty(); }

// Deletes every menu, so pointers obtained from find_menu must not be used afterwards. Clearing
// shown stops popup_menu_again until another popup is requested.
void forget_popup_menus() {
  menu_state& s = state();
  s.table.clear();
  s.mode.clear(), s.dynamic.clear();
  s.saved_mode.clear(), s.saved_dynamic.clear(), s.pending_dynamic.clear();
  s.shown = false;
}

ZORWMenuEx* find_menu() {
  menu_state& s = state();
  if (s.table.empty()) return nullptr;
  popup_entry& first = s.table.front();
  const std::string& name = !s.dynamic.empty() ? s.dynamic : s.mode;
  if (name.empty()) {
    emit_message("menuFindError", "NULL", first.name.c_str());
    // Storing the fallback as the mode keeps the message from repeating on the next call.
    s.mode = first.name;
    return first.menu.get();
  }
  const popup_entry* e = entry_named(name);
  // A name that matches no entry gives the first menu without a message.
  return e ? e->menu.get() : first.menu.get();
}

void set_mode_menu(const char* name) {
  menu_state& s = state();
  const std::string wanted = name ? name : "";
  if (!entry_named(wanted) && !s.table.empty()) {
    emit_message("menuSetError", wanted.c_str(), s.table.front().name.c_str());
    s.mode = s.table.front().name;
    return;
  }
  s.mode = wanted;
}

int menu_mode_command() {
  int code = 0;
  std::string name;
  // Only a missing or empty token fails the command; an unknown name falls back in set_mode_menu
  // and still returns 0.
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0 || name.empty()) {
    report_failed_to_get_token("menu name", "menu_mode");
    return 1;
  }
  set_mode_menu(name.c_str());
  return 0;
}

void gui_display::remember_menus() {
  menu_state& s = state();
  if (!s.mode.empty()) s.saved_mode = s.mode;
  if (!s.dynamic.empty()) s.saved_dynamic = s.dynamic;
  // Copied even when empty, so a later restore does nothing if no dynamic menu was active at this
  // point.
  s.pending_dynamic = s.dynamic;
}

void gui_display::restore_dynamic_menu() {
  menu_state& s = state();
  if (s.pending_dynamic.empty()) return;
  const std::string pending = std::move(s.pending_dynamic);
  // Cleared before use so that one remember allows one restore; gui_set_menu then checks the name
  // against the table as it is now.
  s.pending_dynamic.clear();
  gui_display::gui_set_menu(pending.c_str());
}

void popup_current_menu(int x, int y) {
  menu_state& s = state();
  // Recorded before the lookup, so a popup that finds no menu or frame can still be retried at
  // this spot.
  s.shown = true, s.last_x = x, s.last_y = y;
  ZORWMenuEx* menu = find_menu();
  if (ZORWMainFrame* frame = get_main_frame(); frame && menu) frame->popupMenu(menu, x, y);
}

void popup_menu_again() {
  if (state().shown) popup_current_menu(state().last_x, state().last_y);
}

void gui_display::set_interactive_popup_vars() {
  const int chosen = state().interactive;
  for (int i = 0; i < static_cast<int>(std::size(kInteractiveMenus)); ++i)
    gui_set_variable(kInteractiveMenus[i].variable, i == chosen ? "on" : "off", nullptr, 2);
  // With no choice made, all three variables are off and the title keeps its former value.
  if (chosen >= 0) gui_set_variable("interactive_popupmenus_mode", kInteractiveMenus[chosen].title, nullptr, 2);
}

void setup_form_menupopup() {
  int code = 0;
  std::string word;
  // Without a word the last popup simply reopens. A known word switches the variables first, and
  // an unknown one changes nothing and opens nothing.
  if (read_token_text(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    int chosen = -1;
    for (int i = 0; i < static_cast<int>(std::size(kInteractiveMenus)); ++i)
      if (word == kInteractiveMenus[i].word) chosen = i;
    if (chosen < 0) return;
    state().interactive = chosen;
    gui_display::set_interactive_popup_vars();
  }
  popup_menu_again();
}

// A menu entry hands each expanded command it runs here.
void remember_menu_command(const char* line) {
  if (!line || !*line) return;
  const char* p = line + std::strspn(line, " \t");
  const size_t n = std::strcspn(p, " \t");
  // The repeat command itself is not recorded, or repeating would find only itself. Comparing
  // lengths first, less the terminator counted by sizeof, keeps longer words with the same
  // beginning from matching.
  if (n == sizeof kRepeatWord - 1 && strncasecmp(p, kRepeatWord, n) == 0) return;
  state().last_choice = line;
}

const char* last_menu_command() { return or_none(state().last_choice); }
