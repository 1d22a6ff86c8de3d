#include "gui/shell/listvar.h"

#include <map>
#include <set>
#include <string>

namespace {

struct list_entry {
  gui_list_refill_fn refill = nullptr;
  int updates = 0;
  std::map<std::string, std::set<int>> attributes;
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
