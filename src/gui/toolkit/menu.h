// The popup menus of the drawing view and which of them a right click
// shows: the mode menu chosen by "menu_mode", overridden while the
// interactive tools install a dynamic menu by name.
#pragma once

// gui_set_menu, which the interactive tools below call too, is in the
// display hooks.
#include "runtime/display_hooks.h"

class ZORWMenuEx;

// The name of the installed dynamic menu, or none.
const char* gui_current_menu();
// The name of the mode menu, or none.
const char* gui_mode_menu();

// The popup menus in reading order; the first is the one a right click
// falls back to.  The table owns the menus it is given.
void add_popup_menu(const char* name, ZORWMenuEx* menu);
// Marks the menu of that name (exact case) as one the tools may install;
// false when there is none.
bool mark_popup_menu_dynamic(const char* name);
bool popup_menus_empty();
// Empties the table and forgets both names.
void forget_popup_menus();

// The menu a right click shows now, or none while there are no popup
// menus.
ZORWMenuEx* find_menu();
// The mode menu by name; an unknown name is said and the first menu taken.
void set_mode_menu(const char* name);
// "menu_mode name"; 1 when the name is missing.
int menu_mode_command();


// Shows the current popup menu at the point of the drawing window (its
// pixels) and keeps the point for showing it again.
void popup_current_menu(int x, int y);
// The current popup menu at the last point one was shown; nothing before
// the first.
void popup_menu_again();

// "setup_form menupopup [routing | polygon | topology]": chooses which
// interactive editing menu the popup menus offer, publishes the choice
// and shows the current popup menu again; another word does nothing.
void setup_form_menupopup();

// The command a menu choice ran last, for "repeat_last_menu": a menu
// choice hands its expanded command here.  "repeat_last_menu" itself (any
// case, with or without words after it) is not remembered, so that
// repeating never runs itself.  none while no menu choice ran.
void remember_menu_command(const char* line);
const char* last_menu_command();

// The menu's own answer to the display hooks (install_display_hooks).
namespace gui_display {
void gui_set_menu(const char* name);
// Around a branch of "if" that runs under the pause menu: the menus in
// use before are kept, and the dynamic one comes back afterwards.
void remember_menus();
void restore_dynamic_menu();
// The interactive editing menu's GUI variables: "on" for the chosen menu,
// "off" for the others, and its title.
void set_interactive_popup_vars();
}  // namespace gui_display
