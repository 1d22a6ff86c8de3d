#include "gui/shell/listvar.h"

#include <map>
#include <string>

namespace {

struct list_entry {
  gui_list_refill_fn refill = nullptr;
  int updates = 0;
};

std::map<std::string, list_entry>& lists() {
  static auto* m = new std::map<std::string, list_entry>;
  return *m;
}

}  // namespace

void gui_register_list(const char* name, gui_list_refill_fn refill) {
  if (name) lists()[name].refill = refill;
}

void gui_update_listvar(const char* name) {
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
