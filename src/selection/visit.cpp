/*
 * Runs the "visit" command over one list of problem places, kept with its settings in the single
 * state V. For "init", visit_command has collect_visit_types open a collection, in which the
 * type's collector adds text with visit_append and then closes an item with visit_make_item;
 * outside a collection both do nothing. The text has to come before the item that takes it.
 * visit_navigate moves the current position and hands the item to visit_show, which zooms, fills
 * the form and switches layers. A slider move enters through scale_watch, which turns it into a
 * "visit scale" command.
 */
#include "selection/visit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "database/design.h"
#include "database/layers.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "selection/visit_types.h"
#include "runtime/command_registry.h"
#include "database/routing/wire_grid.h"

namespace {

// The list starts with a sentinel that count and index leave out: index is 1 for the first real
// item and 0 when no item is current. current points into the list and owns nothing. showing turns
// true in visit_show and false at "done" or a reset; until it is true a slider change is stored
// without a zoom.
struct visit_state_typ {
  visit_item* head = nullptr;  // all fields zero; the items follow it
  visit_item* tail = nullptr;
  int count = 0;
  visit_item* current = nullptr;
  int index = 0;
  int scale = 80;
  bool limit_layers = false;
  bool showing = false;
  bool collecting = false;
  std::string collected;
  int category = 0, kind = 0;
  visit_grid_record grid;
  bool form_set_up = false;
  bool scale_watched = false;
  // Set while this unit itself writes the slider's variable, so that the
  // watch tells a move of the slider by the user from its own writes.
  bool writing_scale = false;
};
visit_state_typ V;

int cmd_visit(const char*) { return visit_command(); }

// The sentinel gives the first real item a prev and an empty list a tail, so linking and unlinking
// need no null tests for them.
void ensure_head() {
  if (!V.head) V.head = V.tail = new visit_item;
}

// The sentinel goes too, so ensure_head must run before the list is filled again.
void destroy_list() {
  for (visit_item* i = V.head; i;) {
    visit_item* next = i->next;
    delete i;
    i = next;
  }
  V.head = V.tail = V.current = nullptr;
  V.count = V.index = 0;
}

void set_text(const char* name, const char* value) { gui_set_variable(name, value, nullptr, 2); }
void set_on(const char* name, bool on) { set_text(name, on ? "on" : "off"); }

// The result points into *key, which must outlive its use. The first matching row gives the name:
// category 3, kind 1 is in the table as both no_fanout and pin_escape and yields "no_fanoutVisit".
const char* title_key(int category, int kind, std::string* key) {
  int n = 0;
  const visit_type_row* rows = visit_type_table(&n);
  for (int i = 0; i < n; ++i)
    if (rows[i].category == category && rows[i].kind == kind) return (*key = std::string(rows[i].name) + "Visit").c_str();
  return (*key = "noneVisit").c_str();
}

const visit_type_row* find_type(const std::string& word) {
  int n = 0;
  const visit_type_row* rows = visit_type_table(&n);
  for (int i = 0; i < n; ++i)
    if (strcasecmp(rows[i].name, word.c_str()) == 0) return &rows[i];
  return nullptr;
}

bool type_prefix(const std::string& word) {
  int n = 0;
  const visit_type_row* rows = visit_type_table(&n);
  for (int i = 0; i < n; ++i)
    if (strncasecmp(rows[i].name, word.c_str(), word.size()) == 0) return true;
  return false;
}

// Layers within the item's range become visible; with limit-layers the
// visible ones outside it are hidden.  True when a layer changed.
bool apply_layers(const visit_item* item, bool limit) {
  // Layers count from 1. Nothing is repainted here; a caller that gets true repaints once for all
  // the layers switched.
  bool changed = false;
  for (int z = 1; z <= design_layer_count; ++z) {
    layer_typ* l = layer_record(z);
    const bool inside = z >= item->zlo && z <= item->zhi;
    if (inside && !layer_visible(l)) set_layer_view_toggle(l, true), changed = true;
    else if (!inside && limit && layer_visible(l)) set_layer_view_toggle(l, false), changed = true;
  }
  return changed;
}

void write_scale_variable() {
  V.writing_scale = true;
  gui_set_variable_int("@_visit_scale_CurrentValue", V.scale);
  V.writing_scale = false;
}

// Text that is not a number reads as 0 and is raised to 1. The command run below returns to
// write_scale_variable, whose flag keeps a nested call of this watch from issuing the command
// again without end.
void scale_watch(const char*, const char* value, const char*, void*) {
  if (!value) return;
  V.scale = std::clamp(std::atoi(value), 1, 100);
  if (!V.showing) return;
  // A move of the slider becomes a command, so that journals and do files
  // repeat it.
  if (!V.writing_scale) {
    char line[32];
    std::snprintf(line, sizeof line, "visit scale %d", V.scale);
    run_command(line);
  }
  if (V.current) visit_show(V.current);
}

void recompute_index() {
  V.index = 0;
  int i = 1;
  for (visit_item* it = V.head ? V.head->next : nullptr; it; it = it->next, ++i)
    if (it == V.current) V.index = i;
}

// A failure whose reason was just told: the words of the line are not
// shown again as if they were at fault.
int refused(const char* key) {
  emit_message(key);
  token_error_context_off();
  return 1;
}

// Returns 1 when the line has no more words. A word that is not a number reads as 0, which "item"
// and "scale" both raise to 1.
int read_int_word(int* out) {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return 1;
  *out = std::atoi(word);
  return 0;
}

}  // namespace

void register_visit_command() { add_cmd("visit", 0, cmd_visit, 2); }

// -- shared with the collectors --------------------------------------------------------------

visit_grid_record& visit_grid() { return V.grid; }

void visit_append(const char* key, const char* a1, const char* a2, const char* a3, const char* a4, const char* a5) {
  if (!V.collecting) return;
  char* text = message_text(key, a1, a2, a3, a4, a5);
  V.collected += text;
  V.collected += "\n";
  delete[] text;
}

// Returning the buffer lets a call stand in an argument list, but each value in that list then
// needs its own buffer. 1.5 user units give "1.5000" and two spaces, padded to eight characters.
const char* visit_length_text(int32_t length, char* buffer, int size) {
  std::snprintf(buffer, static_cast<size_t>(size), "%-8.4f", to_user_units(length));
  return buffer;
}

// mx and my widen the box on both sides: x from 100 to 200 with mx 5 is stored as 95 to 205. The
// item takes all the text collected so far and the buffer is emptied, so that the next item does
// not inherit it.
void visit_make_item(int zlo, int zhi, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t mx, int32_t my) {
  if (!V.collecting) return;
  ensure_head();
  auto* item = new visit_item;
  item->zlo = zlo, item->zhi = zhi;
  item->xlo = xlo - mx, item->ylo = ylo - my, item->xhi = xhi + mx, item->yhi = yhi + my;
  item->category = V.category, item->kind = V.kind;
  item->text = V.collected;
  V.collected.clear();
  item->prev = V.tail;
  V.tail->next = item;
  V.tail = item;
  ++V.count;
}

void visit_mark_found(const char* variable, bool error_layer) {
  set_text(variable, "on");
  if (!error_layer) return;
  set_layer_view_toggle(find_layer("Error"), true);
  repaint_view(2);
}

// -- the list -----------------------------------------------------------------------------------

bool visit_collecting() { return V.collecting; }
int visit_item_count() { return V.count; }
int visit_current_index() { return V.index; }
visit_item* visit_first_item() { return V.head ? V.head->next : nullptr; }
visit_item* visit_current_item() { return V.current; }
int visit_scale_percent() { return V.scale; }
bool visit_limit_layers() { return V.limit_layers; }

// The assignment comes last because it wipes both the note that the watch is installed and the
// pointers to the list, which the two steps before it need.
void reset_visits() {
  if (V.scale_watched) gui_unwatch_variable("@_visit_scale_CurrentValue", scale_watch, nullptr, 0);
  destroy_list();
  V = visit_state_typ{};
}

void visit_show(visit_item* item) {
  if (!item) return;
  // A single point becomes a box of 4 by 4, so the zoom has an area to show. The item itself is
  // changed, so showing it again does not widen it further.
  if (item->xhi - item->xlo < 4) item->xlo -= 2, item->xhi += 2;
  if (item->yhi - item->ylo < 4) item->ylo -= 2, item->yhi += 2;
  // The margin on each side is a 25th of the size for each percent below 100. A width of 1000 at
  // scale 80 gives 40 * 20 = 800, so 2600 units are shown; scale 100 adds nothing. The division is
  // whole, so a side under 25 units gets no margin.
  const int32_t mx = ((item->xhi - item->xlo) / 25) * (100 - V.scale);
  const int32_t my = ((item->yhi - item->ylo) / 25) * (100 - V.scale);
  zoom_to_box(item->xlo - mx, item->ylo - my, item->xhi + mx, item->yhi + my, false);
  std::string key;
  char* title = message_text(title_key(item->category, item->kind, &key));
  set_text("visit_info_type", title);
  delete[] title;
  set_text("visit_info_textarea", item->text.c_str());
  V.showing = true;
  if (design_layer_count > 0 && apply_layers(item, V.limit_layers)) repaint_view(2);
}

// A move that fails returns before visit_show and leaves the current item as it was. Case 0
// forgets the position but keeps the list.
int visit_navigate(int how, int n) {
  ensure_head();
  visit_item* first = V.head->next;
  switch (how) {
    case 0:
      V.current = nullptr, V.index = 0;
      return 0;
    case 1:
      if (!first) {
        V.index = 0;
        return 1;
      }
      V.current = first, V.index = 1;
      break;
    case 2:
      if (!V.current) return 1;
      break;
    case 3:
      if (!V.current || !V.current->next) return 1;
      V.current = V.current->next, ++V.index;
      break;
    case 4:
      // The prev of the first item is the sentinel, not null, so the index has to stop the step
      // back.
      if (!V.current || V.index <= 1) return 1;
      V.current = V.current->prev, --V.index;
      break;
    case 5: {
      if (n < 1 || n > V.count) return 1;
      visit_item* it = first;
      for (int i = 1; i < n; ++i) it = it->next;
      V.current = it, V.index = n;
      break;
    }
    default: return 2;
  }
  visit_show(V.current);
  return 0;
}

void visit_remove_kind(int category, int kind) {
  ensure_head();
  int removed = 0;
  bool current_gone = false;
  for (visit_item* it = V.head->next; it;) {
    visit_item* next = it->next;
    if (it->category == category && it->kind == kind) {
      // The sentinel makes prev valid for the first item as well. When the last item goes, tail
      // moves back, to the sentinel itself once the list is empty.
      it->prev->next = it->next;
      if (it->next) it->next->prev = it->prev;
      if (V.tail == it) V.tail = it->prev;
      if (V.current == it) current_gone = true;
      delete it;
      --V.count, ++removed;
    }
    it = next;
  }
  emit_message("visitNumRemoved", std::to_string(removed).c_str());
  if (V.count == 0) {
    set_text("visit_info_type", "None");
    set_text("visit_info_textarea", "Please choose visit type");
  }
  // A deleted current item leaves a stale pointer, which the first remaining item replaces.
  // Otherwise only the number may be out of date: item 5 with two earlier ones removed is now item
  // 3.
  if (current_gone) {
    V.current = V.head->next;
    V.index = V.current ? 1 : 0;
  } else {
    recompute_index();
  }
}

int collect_visit_types(bool remove) {
  ensure_head();
  char word[kTokenBuffer];
  int code = 0;
  while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    std::string name = word;
    // These types may be typed as separate words: "off_grid wires manufacturing" grows to
    // off_grid_wires and then to off_grid_wires_manufacturing. In "off_grid pins guides" no name
    // starts with off_grid_pins_guides, so guides is put back and read as the next type.
    if (strcasecmp(word, "off_grid") == 0)
      for (int extra = 0; extra < 2; ++extra) {
        if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) break;
        const std::string longer = name + "_" + word;
        if (!type_prefix(longer)) {
          unread_token();
          break;
        }
        name = longer;
      }
    const visit_type_row* row = find_type(name);
    // An unknown word ends the reading; what earlier words collected stays, and the result is
    // still 0.
    if (!row) break;
    if (remove) {
      visit_remove_kind(row->category, row->kind);
      continue;
    }
    V.collecting = true;
    V.collected.clear();
    // Items carry the stamp of the type asked for, not of the part that found them: those of
    // off_grid_all are 4, 15, so removing off_grid_wires (4, 2) leaves them in place.
    V.category = row->category, V.kind = row->kind;
    V.grid = visit_grid_record{};
    row->collect();
    V.collected.clear();
    V.collecting = false;
  }
  return 0;
}

void update_visit_form() {
  const int n = V.head ? V.count : 0, i = V.head ? V.index : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%d", i);
  set_text("visit_item", text);
  std::snprintf(text, sizeof text, " / %d", n);
  set_text("visit_count", text);
  set_on("enable_visit_item", n > 0);
  if (n >= 2) {
    set_on("enable_visit_first", true);
    set_on("enable_visit_current", true);
    // Of three items, the first enables next alone, the second both and the third previous alone.
    // Index 0 enables neither, as there is no item to step from.
    set_on("enable_visit_next", i != 0 && i != n);
    set_on("enable_visit_prev", i >= 2);
  } else {
    set_on("enable_visit_first", n == 1);
    set_on("enable_visit_current", n == 1);
    set_on("enable_visit_next", false);
    set_on("enable_visit_prev", false);
  }
}

void visit() {
  if (!V.form_set_up) {
    V.form_set_up = true;
    for (const char* name : {"enable_visit_item", "enable_visit_first", "enable_visit_current", "enable_visit_next",
                             "enable_visit_prev", "limit_layers"})
      set_on(name, false);
    set_text("visit_info_type", "None");
  }
  update_visit_form();
  if (any_layer_pitch_set()) set_on("enable_visit_manuf", true);
  // The variable gets the present scale before the watch is installed, so this write does not
  // reach the watch. "done" clears the flag, and the next set-up installs the watch again.
  if (!V.scale_watched) {
    V.scale_watched = true;
    write_scale_variable();
    gui_watch_variable("@_visit_scale_CurrentValue", scale_watch, nullptr, 0);
  }
}

int visit_command() {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) {
    // A bare "visit" names nothing to do: the user is told the line ended
    // where a word was wanted.
    emit_message("cmdSyntaxError");
    return -2;
  }
  ensure_head();
  const std::string w = word;
  auto is = [&](const char* k) { return strcasecmp(w.c_str(), k) == 0; };
  if (is("init")) {
    // New items join those already listed. An item that was current stays current and is shown
    // again; otherwise the first one is shown.
    collect_visit_types(false);
    const int r = visit_navigate(V.current ? 2 : 1, 0);
    if (r != 0) return refused("visitLen0");
    update_visit_form();
    return 0;
  }
  if (is("remove")) {
    collect_visit_types(true);
    if (V.current) visit_navigate(2, 0);
    update_visit_form();
    return 0;
  }
  // Showing an item of an empty list fails for that reason, not as a
  // fault of the word that asked for it.
  if ((is("item") || is("first") || is("current") || is("next") || is("previous")) && V.count == 0)
    return refused("visitLen0");
  if (is("item")) {
    int n = 0;
    if (read_int_word(&n) != 0) return 1;
    // 0 becomes 1, and 99 in a list of 7 becomes 7.
    n = std::clamp(n, 1, std::max(V.count, 1));
    const int r = visit_navigate(5, n);
    update_visit_form();
    return r;
  }
  if (is("first")) {
    const int r = visit_navigate(1, 0);
    if (r == 0) update_visit_form();
    return r;
  }
  if (is("next") || is("previous")) {
    const bool next = is("next");
    if (visit_navigate(next ? 3 : 4, 0) != 0) return refused(next ? "visitNoNext" : "visitNoPrev");
    update_visit_form();
    return 0;
  }
  if (is("current")) return visit_navigate(2, 0);
  if (is("scale")) {
    int n = 0;
    if (read_int_word(&n) != 0) return 1;
    V.scale = std::clamp(n, 1, 100);
    // There is no zoom in this branch; the redraw is the work of scale_watch, which watches this
    // variable.
    write_scale_variable();
    char text[16];
    std::snprintf(text, sizeof text, "%d", V.scale);
    set_text("visit_scale", text);
    return 0;
  }
  if (is("done")) {
    // The scale and the layer limit outlast "done", unlike a reset, and layers switched by
    // visiting are not switched back.
    if (V.scale_watched) gui_unwatch_variable("@_visit_scale_CurrentValue", scale_watch, nullptr, 0);
    V.scale_watched = false;
    V.showing = false;
    destroy_list();
    return 0;
  }
  if (is("limit_layers")) {
    if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return 1;
    const bool on = strcasecmp(word, "on") == 0;
    if (!on && strcasecmp(word, "off") != 0) return 1;
    V.limit_layers = on;
    if (on && V.current) {
      if (apply_layers(V.current, true)) repaint_view(2);
    } else if (!on) {
      // Off makes every layer visible, including those that were hidden before visiting began.
      for (int z = 1; z <= design_layer_count; ++z) set_layer_view_toggle(layer_record(z), true);
      repaint_view(2);
    }
    set_text("limit_layers", word);
    return 0;
  }
  return -2;
}

// -- hooks ------------------------------------------------------------------------------------------

void visit_record_grid_reason(int code, int32_t grid, int32_t offset) {
  if (!V.collecting) return;
  V.grid.reason = code, V.grid.grid = grid, V.grid.offset = offset;
}

void visit_record_manufacturing_grid(int32_t grid, int layer) {
  // The first grid recorded wins until the record is cleared, so the collectors clear it after an
  // item to let the next shape record its own.
  if (!V.collecting || grid <= 0 || V.grid.manufacturing_recorded) return;
  V.grid.manufacturing_grid = grid, V.grid.manufacturing_layer = layer, V.grid.manufacturing_recorded = true;
}

// The wire grid's pitch check notes the manufacturing grid it finds off.
void install_visit_grid_hook() { wire_grid_hooks.record_manufacturing_grid = visit_record_manufacturing_grid; }

const char* visit_grid_reason_text(int code) {
  static const char* const kTexts[] = {"Off X Image Place Grid", "Off Y Image Place Grid", "Off SMD Place Grid",
                                       "Off X SMD Place Grid", "Off Y SMD Place Grid", "Off X Through Grid",
                                       "Off X Through Place Grid", "Off Y Through Place Grid", "Off X Layer Wire Grid",
                                       "Off Y Layer Wire Grid", "Off X PCB Wire Grid", "Off Y PCB Wire Grid",
                                       "Off X Via Array Grid", "Off Y Via Array Grid", "Off X Image Via Grid",
                                       "Off Y Image Via Grid", "Off X Via Grid", "Off Y Via Grid"};
  // In IC mode codes 11 and 12 name the IC wire grid instead of the PCB one. Codes start at 1, so
  // code 1 reads entry 0.
  if (code == 11 && is_ic_mode()) return "Off X IC Wire Grid";
  if (code == 12 && is_ic_mode()) return "Off Y IC Wire Grid";
  return code >= 1 && code <= 18 ? kTexts[code - 1] : "";
}
