// GUI list variables: named lists that the GUI shows and refills from their
// sources when asked.
#pragma once

// gui_update_listvar and gui_listvar_set_attribute, which the lower floors
// call too, are in the display hooks.
#include "runtime/display_hooks.h"

#include <string>
#include <vector>

using gui_list_refill_fn = void (*)(const char* name);

// Sets the function that refills the named list (null removes it).
void gui_register_list(const char* name, gui_list_refill_fn refill);
// How many times the named list was refilled (for status and tests).
int gui_listvar_update_count(const char* name);

bool gui_listvar_has_attribute(const char* name, const char* attribute, int index);
// The indexes that carry the attribute, ascending.
int gui_listvar_attribute_count(const char* name, const char* attribute);
// Forgets every item attribute of every list (a new design).
void gui_listvar_clear_attributes();

// The text items a list shows, in order (empty for an unknown list).
const std::vector<std::string>& gui_list_items(const char* name);
// Inserts the item at the 0-based position (at the end when past it); a
// text the list holds already is refused (false).  The list is made when
// missing.
bool gui_list_insert_item(const char* name, const char* text, int position);
// Removes the first item equal to the text; false when there is none.
bool gui_list_remove_item(const char* name, const char* text);
void gui_list_clear_items(const char* name);
// Replaces the list's items by the texts, repeats kept (a table's cells,
// row by row); the list is made when missing.
void gui_list_set_items(const char* name, const std::vector<std::string>& items);

// The list form's steps ("setup_form list LIST WIDGET OPTION"): the last
// item becomes the only selected one; the stored selection of the list's
// widget of that ID is marked to be dropped.
void gui_list_select_last(const char* name, const char* widget);
void gui_list_hold_stored_selection(const char* name, const char* widget);
bool gui_list_stored_selection_dropped(const char* name, const char* widget);

// The lists' own answers to the display hooks (install_display_hooks).
namespace gui_display {
// Refills the named list from its source; a name without a source is only
// counted.
void gui_update_listvar(const char* name);
// Item attributes of a list (the "select" marks a list view shows): set or
// cleared on the item at a 0-based index; a refill keeps them.
void gui_listvar_set_attribute(const char* name, const char* attribute, int index, bool on);
// What the list widgets of forms read and keep (display_hooks.h).
bool gui_list_view(const char* name, const char* attribute, std::vector<std::string>* items, std::vector<int>* marked);
void gui_list_stored_selection(const char* name, const char* widget, std::vector<int>* indices);
void gui_list_store_selection(const char* name, const char* widget, const std::vector<int>& indices);
void gui_add_list_watcher(const char* name, gui_list_watch_fn fn, void* client);
void gui_remove_list_watcher(const char* name, gui_list_watch_fn fn, void* client);
}  // namespace gui_display
