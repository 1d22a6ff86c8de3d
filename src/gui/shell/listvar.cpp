#include "gui/shell/listvar.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct list_entry {
  gui_list_refill_fn refill = nullptr;
  int updates = 0;
  std::map<std::string, std::set<int>> attributes;
  std::vector<std::string> items;
  // The list widgets (by ID) whose stored selection is to go.
  std::set<std::string> drop_stored_selection;
};

std::map<std::string, list_entry>& lists() {
  static auto* m = new std::map<std::string, list_entry>;
  return *m;
}

}  // namespace

void gui_register_list(const char* name, gui_list_refill_fn refill) {
  if (name) lists()[name].refill = refill;
}

void gui_display::gui_update_listvar(const char* name) {
  if (!name) return;
  list_entry& e = lists()[name];
  ++e.updates;
  if (e.refill) e.refill(name);
}

int gui_listvar_update_count(const char* name) {
  if (!name) return 0;
  auto it = lists().find(name);
  return it == lists().end() ? 0 : it->second.updates;
}

void gui_display::gui_listvar_set_attribute(const char* name, const char* attribute, int index, bool on) {
  if (!name || !attribute || index < 0) return;
  std::set<int>& marked = lists()[name].attributes[attribute];
  if (on) marked.insert(index);
  else marked.erase(index);
}

bool gui_listvar_has_attribute(const char* name, const char* attribute, int index) {
  if (!name || !attribute) return false;
  auto it = lists().find(name);
  if (it == lists().end()) return false;
  auto a = it->second.attributes.find(attribute);
  return a != it->second.attributes.end() && a->second.count(index) != 0;
}

int gui_listvar_attribute_count(const char* name, const char* attribute) {
  if (!name || !attribute) return 0;
  auto it = lists().find(name);
  if (it == lists().end()) return 0;
  auto a = it->second.attributes.find(attribute);
  return a == it->second.attributes.end() ? 0 : static_cast<int>(a->second.size());
}

void gui_listvar_clear_attributes() {
  for (auto& [name, e] : lists()) e.attributes.clear();
}

const std::vector<std::string>& gui_list_items(const char* name) {
  static const std::vector<std::string> none;
  if (!name) return none;
  auto it = lists().find(name);
  return it == lists().end() ? none : it->second.items;
}

bool gui_list_insert_item(const char* name, const char* text, int position) {
  if (!name || !text) return false;
  std::vector<std::string>& items = lists()[name].items;
  if (std::find(items.begin(), items.end(), text) != items.end()) return false;
  const size_t at = position < 0 ? items.size() : std::min(items.size(), static_cast<size_t>(position));
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), text);
  return true;
}

bool gui_list_remove_item(const char* name, const char* text) {
  if (!name || !text) return false;
  auto it = lists().find(name);
  if (it == lists().end()) return false;
  std::vector<std::string>& items = it->second.items;
  auto found = std::find(items.begin(), items.end(), text);
  if (found == items.end()) return false;
  items.erase(found);
  return true;
}

void gui_list_clear_items(const char* name) {
  if (!name) return;
  auto it = lists().find(name);
  if (it != lists().end()) it->second.items.clear();
}

void gui_list_set_items(const char* name, const std::vector<std::string>& items) {
  if (name) lists()[name].items = items;
}

void gui_list_select_last(const char* name, const char* widget) {
  if (!name || !widget) return;
  list_entry& e = lists()[name];
  if (e.items.empty()) return;
  e.attributes["select"] = {static_cast<int>(e.items.size()) - 1};
  // Stand-in until list widgets scroll to an item: the widget shows the
  // selection when it next draws.
}

void gui_list_hold_stored_selection(const char* name, const char* widget) {
  if (!name || !widget) return;
  lists()[name].drop_stored_selection.insert(widget);
}

bool gui_list_stored_selection_dropped(const char* name, const char* widget) {
  if (!name || !widget) return false;
  auto it = lists().find(name);
  return it != lists().end() && it->second.drop_stored_selection.count(widget) != 0;
}
