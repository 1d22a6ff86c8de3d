/*
 * Keeps the named lists in one process-wide table, each entry holding its text items, marked
 * indexes by attribute, per-widget stored selections and watchers. Functions that change the items
 * end in items_replaced, which empties the stored selections and then sends the watchers event 0;
 * gui_listvar_set_attribute sends 3 for a mark set and 4 for one cleared. A list with a refill
 * function is filled lazily by gui_list_view, whereas gui_list_items returns whatever is there. A
 * watcher can be added only once the list has an entry, so registering or writing to the list must
 * come first.
 */
#include "gui/shell/listvar.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui/toolkit/form.h"
#include "gui/toolkit/form_window.h"

namespace {

// The first writer to a name makes its entry, and nothing here erases one. Map nodes do not move,
// so references and iterators to an entry stay good while a watcher or refill function adds other
// lists.
struct list_entry {
  gui_list_refill_fn refill = nullptr;
  int updates = 0;
  // The marks belong to positions, not texts: inserting or removing an item does not shift them,
  // and an index may lie past the end of the items.
  std::map<std::string, std::set<int>> attributes;
  std::vector<std::string> items;
  // The list widgets (by ID) whose stored selection is to go.
  std::set<std::string> drop_stored_selection;
  // A registered list is filled when first read, not when registered.
  bool never_filled = false;
  // What each list widget (by ID) had selected when its form was confirmed.
  std::map<std::string, std::vector<int>> stored;
  struct watcher {
    gui_list_watch_fn fn;
    void* client;
  };
  // Newest first.
  std::vector<watcher> watchers;
};

// Allocated once and not deleted, so code that runs during static destruction at exit can still
// reach the lists.
std::map<std::string, list_entry>& lists() {
  static auto* m = new std::map<std::string, list_entry>;
  return *m;
}

// Copied: a watcher may remove itself while it hears of the change.
void inform_watchers(const char* name, int event, const std::vector<int>& indices, const char* attribute) {
  auto it = lists().find(name);
  if (it == lists().end()) return;
  const std::vector<list_entry::watcher> now = it->second.watchers;
  for (const list_entry::watcher& w : now) w.fn(name, event, indices, attribute, w.client);
}

// The items were replaced: a stored selection no longer names the same
// items, and whoever shows the list reloads it.
void items_replaced(const char* name) {
  auto it = lists().find(name);
  if (it == lists().end()) return;
  // Emptied before the watchers hear of the change, so that one which reloads at once reads no
  // stale indexes. The widget keys stay, with empty selections.
  for (auto& [widget, indices] : it->second.stored) indices.clear();
  inform_watchers(name, 0, {}, nullptr);
}

}  // namespace

void gui_register_list(const char* name, gui_list_refill_fn refill) {
  if (!name) return;
  list_entry& e = lists()[name];
  e.refill = refill;
  // Registering again marks the list unfilled once more, so the next gui_list_view runs the new
  // function; the old items stay until then. A null function leaves nothing to wait for.
  e.never_filled = refill != nullptr;
}

void gui_display::gui_update_listvar(const char* name) {
  if (!name) return;
  list_entry& e = lists()[name];
  ++e.updates;
  // Cleared before the refill runs, so a refill function that itself views this list does not
  // start a second refill.
  e.never_filled = false;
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
  // Told even when the mark stood already: a widget may show otherwise.
  inform_watchers(name, on ? 3 : 4, {index}, attribute);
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

// The result refers to the live items, not a copy: a caller that changes the list while walking it
// must copy them first.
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
  // With three items, position 1 inserts before the second, 7 is cut to 3 and appends, and a
  // negative position appends too.
  const size_t at = position < 0 ? items.size() : std::min(items.size(), static_cast<size_t>(position));
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), text);
  items_replaced(name);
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
  items_replaced(name);
  return true;
}

void gui_list_clear_items(const char* name) {
  if (!name) return;
  auto it = lists().find(name);
  // Clearing an already empty list sends no event, while gui_list_set_items informs the watchers
  // even when the texts are unchanged.
  if (it == lists().end() || it->second.items.empty()) return;
  it->second.items.clear();
  items_replaced(name);
}

void gui_list_set_items(const char* name, const std::vector<std::string>& items) {
  if (!name) return;
  lists()[name].items = items;
  items_replaced(name);
}

void gui_list_select_last(const char* name, const char* widget) {
  if (!name || !widget) return;
  list_entry& e = lists()[name];
  if (e.items.empty()) return;
  const int last = static_cast<int>(e.items.size()) - 1;
  // Assigning the whole set drops the earlier marks: with four items it becomes {3}. The watchers
  // get no event 3 or 4 for this; the loop below tells the widget directly.
  e.attributes["select"] = {last};
  // The list widget of that name, the newest first, selects the item and
  // scrolls to show it.
  const std::vector<list_entry::watcher> now = e.watchers;
  for (const list_entry::watcher& w : now)
    if (list_field_show_item(w.fn, w.client, widget, last)) break;
  repaint_form_windows();
}

// Only sets a mark, which gui_list_store_selection uses up; indexes already stored stay readable.
// Holding twice before a store still swallows just one, as the marks form a set.
void gui_list_hold_stored_selection(const char* name, const char* widget) {
  if (!name || !widget) return;
  lists()[name].drop_stored_selection.insert(widget);
}

bool gui_list_stored_selection_dropped(const char* name, const char* widget) {
  if (!name || !widget) return false;
  auto it = lists().find(name);
  return it != lists().end() && it->second.drop_stored_selection.count(widget) != 0;
}

bool gui_display::gui_list_view(const char* name, const char* attribute, std::vector<std::string>* items,
                                std::vector<int>* marked) {
  if (!name) return false;
  auto it = lists().find(name);
  if (it == lists().end()) return false;
  // The fill must come before the items are copied out, or the first reader would see an empty
  // list. For an unknown list the function has already returned false with both outputs untouched.
  if (it->second.never_filled) gui_display::gui_update_listvar(name);
  const list_entry& e = it->second;
  if (items) *items = e.items;
  if (marked) {
    // The result is ascending, as the set is ordered, and marks past the end are left out: marks
    // {1, 5} on a list of three items give only 1. A null attribute gives an empty result.
    marked->clear();
    auto a = attribute ? e.attributes.find(attribute) : e.attributes.end();
    if (a != e.attributes.end())
      for (int i : a->second)
        if (i < static_cast<int>(e.items.size())) marked->push_back(i);
  }
  return true;
}

// The output pointer is required and is emptied first, so an unknown list or widget reads as
// nothing selected.
void gui_display::gui_list_stored_selection(const char* name, const char* widget, std::vector<int>* indices) {
  indices->clear();
  if (!name || !widget) return;
  auto it = lists().find(name);
  if (it == lists().end()) return;
  auto s = it->second.stored.find(widget);
  if (s != it->second.stored.end()) *indices = s->second;
}

// Does not make a missing list; the selection is then silently discarded.
void gui_display::gui_list_store_selection(const char* name, const char* widget, const std::vector<int>& indices) {
  if (!name || !widget) return;
  auto it = lists().find(name);
  if (it == lists().end()) return;
  // A hold swallows the one store after it.
  if (it->second.drop_stored_selection.erase(widget) != 0) return;
  it->second.stored[widget] = indices;
}

void gui_display::gui_add_list_watcher(const char* name, gui_list_watch_fn fn, void* client) {
  if (!name || !fn) return;
  auto it = lists().find(name);
  if (it == lists().end()) {
    std::fprintf(stderr, "Warning: trying to add watcher to non-existent <%s>\n", name);
    return;
  }
  auto& w = it->second.watchers;
  // Added at the front, because gui_list_select_last stops at the first watcher that shows the
  // item and so reaches the newest widget.
  w.insert(w.begin(), {fn, client});
}

void gui_display::gui_remove_list_watcher(const char* name, gui_list_watch_fn fn, void* client) {
  if (!name) return;
  auto it = lists().find(name);
  if (it != lists().end()) {
    auto& w = it->second.watchers;
    // Function and client must both match, since several clients may share one function. One call
    // removes one entry, so a pair added twice needs two removals.
    auto found = std::find_if(w.begin(), w.end(), [&](const auto& x) { return x.fn == fn && x.client == client; });
    if (found != w.end()) {
      w.erase(found);
      return;
    }
  }
  std::fprintf(stderr, "Warning: trying to remove non-existent list watch on list <%s>\n", name);
}
