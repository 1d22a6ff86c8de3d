// List fields: a form's list widget over a GUI list, optionally under a
// pattern filter.  The selection becomes the selection variables whenever
// it changes, and the selection the list keeps for the widget when the
// form is confirmed, so that the next form on the list shows it again.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gui/toolkit/command_template.h"
#include "gui/toolkit/form.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/variables.h"
#include "runtime/wildcard.h"
#include "runtime/work_files.h"

namespace {

// A list change that arrives while another runs comes from the watches
// that change set off: it is ignored.
bool list_change_running = false;

// Gives null for a missing field, for a field with no widget yet and for a widget that is not a
// list, so callers need a single test.
ZORWList* list_of(const ZORWFormField* field) { return field ? dynamic_cast<ZORWList*>(field->widget) : nullptr; }

// The position of a word is its slot number, which the loops in list_selection_variables rely on:
// 0 to 8 are the "on" words, 9 to 17 "change_on", 18 to 26 "change_off", then 27 "first", 28
// "last" and 29 "all". Moving a word would send expansions to the wrong variable.
const char* const kSlotWords[kListSlots] = {
    "on",           "on[1]",        "on[2]",        "on[3]",        "on[4]",        "on[5]",
    "on[6]",        "on[7]",        "on[8]",        "change_on",    "change_on[1]", "change_on[2]",
    "change_on[3]", "change_on[4]", "change_on[5]", "change_on[6]", "change_on[7]", "change_on[8]",
    "change_off",   "change_off[1]", "change_off[2]", "change_off[3]", "change_off[4]", "change_off[5]",
    "change_off[6]", "change_off[7]", "change_off[8]", "first",       "last",         "all"};

// A selection change or a double click of the list reaches its field; a
// list that must keep one item selected takes back the one just let go.
class list_event_handler : public ZORWEventHandler {
 public:
  // The handler keeps a bare pointer to the field and passes it to the callback, so the field has
  // to live as long as the handler can fire.
  list_event_handler(int32_t kind, ZORWCallback callback, ZORWFormField* field, bool keep_one)
      : ZORWEventHandler(kind, callback), field_(field), keep_one_(keep_one) {}
  int fire(ZORWEventMapHolder*) override {
    ZORWList* list = list_of(field_);
    // The selection is mended before the callback runs, so the callback finds an item selected. A
    // negative caret falls back to item 0.
    if (keep_one_ && list && list->getSelection(true).empty()) list->select(list->caret() >= 0 ? list->caret() : 0);
    callback(nullptr, field_);
    return 1;
  }

 private:
  ZORWFormField* field_;
  bool keep_one_;
};

// A list that must keep one item selected starts with the first when
// nothing is marked.
void select_first_unless_marked(ZORWList* list, bool keep_one) {
  if (keep_one && list->getSelection(true).empty()) list->select(0);
}

// The description is the field that list_event_handler passes on, which is why the static cast
// holds. A field without a form has no default button, and 0 comes back.
int list_double_clicked(char*, ZORWDescription* description) {
  auto* field = static_cast<ZORWFormField*>(description);
  return field && field->form ? gui_form_default_action(field->form) : 0;
}

// Shows the list's items again, those that carry the view attribute
// selected.
void reload_list(ZORWFormField* field, ZORWList* list) {
  std::vector<std::string> items;
  std::vector<int> marked;
  // When the list cannot be read the widget keeps the items and selection it already shows.
  if (!gui_list_view(field->listName->c_str(), field->viewName ? field->viewName->c_str() : nullptr, &items, &marked))
    return;
  // Items go in before the marks, because the marks are indices into the new items.
  list->setItems(items);
  for (int i : marked) list->select(i);
}

// Watcher for the GUI list; the client is the field it was registered with. Event 3 selects the
// given items, event 4 deselects them, and any other event reads the whole list again.
void list_variable_changed(const char*, int event, const std::vector<int>& indices, const char* attribute,
                           void* client) {
  auto* field = static_cast<ZORWFormField*>(client);
  ZORWList* list = list_of(field);
  if (!list) return;
  if (event == 3 || event == 4) {
    // Another attribute of the items is not what this list shows.
    if (!field->viewName || !attribute || *field->viewName != attribute) return;
    for (int i : indices) {
      if (event == 3) list->select(i);
      else list->deselect(i);
    }
  } else {
    reload_list(field, list);
    // The reloaded view may have no marked item, so the rule of one selected item has to be
    // applied again.
    select_first_unless_marked(list, field->keepOneSelected);
  }
  evaluate_grayout_list(field, nullptr);
}

// The pattern field of a filtered list: Return selects what it matches.
class list_filter_field : public ZORWTextField {
 public:
  list_filter_field(ZORWManager* parent, ZORWFormField* list_field, bool immediate)
      : ZORWTextField("", parent, "", false, false), list_field_(list_field), immediate_(immediate) {}
  bool enter() override {
    // Pressing Return goes the same way as a click in the list: the widget's selection changes
    // first, then the field's change function reads it. The change function also runs when the
    // pattern matched nothing.
    list_filter_select(list_field_, getValue());
    if (!immediate_) {
      list_field_changed(nullptr, list_field_);
      return true;
    }
    list_field_changed_immediate(nullptr, list_field_);
    return true;
  }

 private:
  ZORWFormField* list_field_;
  bool immediate_;
};

}  // namespace

// Gives the slot for a word, or -1 for an unknown one; "change_on[2]" gives 11. Slots 27 and 28
// are passed over because list_widget_frame fills "first" and "last" itself.
int list_template_slot(const std::string& word) {
  for (int i = 0; i < kListSlots; ++i)
    if (i != 27 && i != 28 && word == kSlotWords[i]) return i;
  return -1;
}

void ZORWFormField::commit() {
  // A field without a value is saved as an empty string.
  savedValue = value ? *value : std::string();
  if (kind != FIELD_LIST || !listName) return;
  const ZORWList* list = list_of(this);
  // Nothing selected keeps what an earlier form left.
  const std::vector<int> selected = list ? list->getSelection(true) : std::vector<int>();
  // Stored under both the list's and the widget's name, so two widgets on the same list keep
  // separate selections if their names differ.
  if (!selected.empty()) gui_list_store_selection(listName->c_str(), widget->name().c_str(), selected);
}

// The selection variables: every slot's expansions over the items,
// concatenated, in "<prefix><slot word>".
void list_selection_variables(const ZORWFormField& field) {
  const ZORWList* list = list_of(&field);
  if (!list || !field.listName) return;
  // For a field named f the variables are f_on, f_all and so on. Without a name, list l with view
  // v gives l_v_template_on, and list l alone gives l_template_on.
  std::string prefix;
  if (field.name) prefix = *field.name + "_";
  else if (field.viewName && !field.viewName->empty() && !field.listName->empty())
    prefix = *field.listName + "_" + *field.viewName + "_template_";
  else prefix = *field.listName + "_template_";
  std::vector<int> before;
  std::vector<std::string> unused;
  // The items that carry the view attribute at this moment stand for the earlier selection.
  // Without a view the set stays empty, so a selected item counts as newly on and nothing counts
  // as turned off.
  if (field.viewName) gui_list_view(field.listName->c_str(), field.viewName->c_str(), &unused, &before);
  const std::set<int> previously(before.begin(), before.end());
  std::vector<std::string> out(kListSlots);
  const std::vector<std::optional<std::string>>& t = field.slotTemplates;
  // Adds one item's expansion to a slot, or puts it in place of what is there. A slot without a
  // template is skipped, and an expansion that fails counts as empty text.
  auto add = [&](int slot, const std::string& item, bool replace) {
    if (slot >= static_cast<int>(t.size()) || !t[static_cast<size_t>(slot)]) return;
    const std::string e = expand_command_template(t[static_cast<size_t>(slot)]->c_str(), item.c_str()).value_or("");
    out[static_cast<size_t>(slot)] = replace ? e : out[static_cast<size_t>(slot)] + e;
  };
  bool first = true;
  const std::vector<std::string>& items = list->getItems();
  // Example: of items a, b, c, the view marks a and b while b and c are selected. Then "on" gets b
  // and c, "change_on" gets c, "change_off" gets a, "first" is b, "last" is c and "all" gets the
  // three.
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const std::string& item = items[static_cast<size_t>(i)];
    add(29, item, false);
    const bool was = previously.count(i) != 0;
    if (list->isSelected(i)) {
      if (first) add(27, item, false);
      first = false;
      // Each selected item overwrites the one before, so the last selected one is left when the
      // loop ends.
      add(28, item, true);
      for (int s = 0; s <= 8; ++s) add(s, item, false);
      if (!was)
        for (int s = 9; s <= 17; ++s) add(s, item, false);
    } else if (was) {
      for (int s = 18; s <= 26; ++s) add(s, item, false);
    }
  }
  // Written once the texts are complete. A slot with a template but no fitting item is set to the
  // empty string, which clears the value of an earlier selection; a slot without a template leaves
  // its variable alone.
  for (int s = 0; s < kListSlots; ++s)
    if (s < static_cast<int>(t.size()) && t[static_cast<size_t>(s)])
      gui_set_variable((prefix + kSlotWords[s]).c_str(), out[static_cast<size_t>(s)].c_str(), nullptr, 2);
}

// Builds the field and its widget and returns the list widget. The frame argument receives the
// outermost object: the box around pattern, title and list when there is a filter, else the list
// itself.
ZORWList* list_widget_frame(gui_form* form, ZORWManager* parent, ZORWFormObject** frame, const zorw_field_spec& spec,
                            const zorw_list_spec& list, const std::vector<std::string>& items,
                            const std::vector<int>& marked, std::vector<set_if_change_entry> changes,
                            std::vector<grayout_entry> grayouts) {
  // This name is also the key for the stored selection and what list_field_show_item compares, so
  // changing how it is made loses the link to both.
  const std::string widget_name = !spec.id.empty()     ? spec.id
                                  : !list.view.empty() ? list.list + "_" + list.view
                                                       : list.list;
  auto* field = new ZORWFormField(form, &spec, FIELD_LIST);
  field->listName = list.list;
  if (!list.view.empty()) field->viewName = list.view;
  if (!list.immediateCommand.empty()) field->immediateCommand = list.immediateCommand;
  field->slotTemplates = list.templates;
  // Padding with empty templates makes slots 27 and 28 exist before the next line sets them.
  field->slotTemplates.resize(kListSlots);
  field->slotTemplates[27] = field->slotTemplates[28] = std::string("$$");
  // Any one of the three settings makes a change take effect at once. The filter field is given
  // the same answer, so a pattern and a click behave alike.
  const bool at_once = spec.immediate || spec.reinitialise || !list.immediateCommand.empty();
  field->changeCallback = at_once ? list_field_changed_immediate : list_field_changed;
  // The widget's mode and the event its handler listens for both follow from this value and have
  // to agree.
  const bool extended = list.multiple || list.nonEmpty;
  ZORWManager* holder = parent;
  ZORWLayoutRecord column_layout;
  column_layout.reset(true);
  if (list.filter) {
    auto* box = new ZORWFrame(parent, "listFrame");
    auto* column = new ZORWColumn(widget_name.c_str(), box);
    auto* pattern = new ZORWLabel("filterTitle", column, message_string("filterLabelName").c_str());
    auto* text = new list_filter_field(column, field, at_once);
    auto* title = new ZORWLabel("filterTitle", column, list.title.c_str());
    column_layout.add(pattern, false);
    column_layout.add(text, false);
    column_layout.add(title, false);
    field->extraWidgets = {pattern, title, text};
    holder = column;
    *frame = box;
  }
  // Between 1 and 30 rows show; 5 when the text asks for none.
  const int rows = list.visibleItems == 0 ? 5 : std::clamp(list.visibleItems, 1, 30);
  auto* widget = new ZORWList(widget_name.c_str(), holder, extended, rows);
  if (list.filter) column_layout.add(widget, true);
  else *frame = widget;
  widget->setItems(items);
  // Marks are set before the first item is considered, otherwise item 0 would be selected beside
  // them. The handlers are added further down, so these selections cannot reach the change
  // callback.
  for (int i : marked) widget->select(i);
  select_first_unless_marked(widget, list.selectAtLeastOne);
  field->widget = widget;
  field->keepOneSelected = list.selectAtLeastOne;
  widget->addHandler(new list_event_handler(extended ? ZORW_EXTENDED_SELECTION_CHANGED : ZORW_SELECTION_CHANGED,
                                            field->changeCallback, field, list.selectAtLeastOne));
  // A double click acts as the form's default button, asked for or not.
  widget->addHandler(new list_event_handler(ZORW_ACTIVATED, list_double_clicked, field, false));
  if (field->name) {
    bind_field_variable(field->name->c_str(), field);
    watch_field_companion(field);
  }
  attach_grayout_conditions(field, std::move(grayouts));
  for (const set_if_change_entry& e : changes) add_set_if_change(field, e, FIELD_LIST);
  // stop_watching_list has to pass the same list name, function and field to take this watch off
  // again; listWatcher records that it is on.
  gui_add_list_watcher(list.list.c_str(), list_variable_changed, field);
  field->listWatcher = list_variable_changed;
  return widget;
}

bool list_field_show_item(gui_list_watch_fn fn, void* client, const char* widget, int index) {
  // The watcher function tells what the client is: only after this test may it be cast to a form
  // field.
  if (fn != list_variable_changed || !widget) return false;
  ZORWList* list = list_of(static_cast<ZORWFormField*>(client));
  if (!list || list->name() != widget || index < 0 || index >= static_cast<int>(list->getItems().size())) return false;
  list->select(index);
  // Earlier change notes are dropped so that showChanged deals with this one item, and the note is
  // cleared again afterwards.
  list->clearChanged();
  list->noteChanged(index);
  list->showChanged();
  list->clearChanged();
  return true;
}

void stop_watching_list(ZORWFormField* field) {
  // A null listWatcher means there is no watch, so a second call does nothing.
  if (!field->listWatcher || !field->listName) return;
  gui_remove_list_watcher(field->listName->c_str(), field->listWatcher, field);
  field->listWatcher = nullptr;
}

int list_field_changed(char*, ZORWDescription* description) {
  auto* field = static_cast<ZORWFormField*>(description);
  if (!field) return 0;
  // Noted before the early return below, so a change that is otherwise ignored still leaves its
  // trace on the field.
  field->listChanged = true;
  if (field == field_being_shown || list_change_running) return 0;
  list_change_running = true;
  if (field->form) push_values(field->form);
  else list_selection_variables(*field);
  // The grayouts and set-if-change entries that look at the list follow.
  if (field->name) gui_refresh_companion(field->name->c_str());
  else evaluate_grayout_list(field, nullptr);
  if (field->immediate && field->command) field->runCommand();
  // Lowered after the command has run, so list changes that the command sets off are ignored as
  // well.
  list_change_running = false;
  return 1;
}

int list_field_changed_immediate(char* text, ZORWDescription* description) {
  auto* field = static_cast<ZORWFormField*>(description);
  if (!field || list_change_running) return 0;
  list_field_changed(text, description);
  gui_form* form = field->form;
  if (!form) return 1;
  // The count is raised while commands run, as they may take the form down. destroy_when_down
  // comes after it is lowered again, and the form is not used past that call.
  ++form->busy;
  push_values(form);
  // A field that reinitialises skips the form's commands and goes on as if they had succeeded.
  const int result = field->reinitialise ? 0 : run_form_commands(form);
  if ((form->state & FORM_UP) && result == 0) {
    redisplay_fields(form);
    // The immediate command takes the place of the initialize step. It is expanded with an empty
    // item, and an empty result runs nothing.
    if (field->immediateCommand) {
      const std::string line = expand_command_template(field->immediateCommand->c_str(), "").value_or("");
      if (!line.empty()) run_command(line.c_str());
    } else {
      run_initialize(form);
    }
  }
  --form->busy;
  destroy_when_down(form);
  return 1;
}

namespace {

// What the enumeration callbacks share through their data pointer. The matches are held in a set,
// so they come out in ascending order and without repeats.
struct filter_run {
  const std::vector<std::string>* items;
  size_t start;
  std::set<int> matched;
};

// An item is handed round as its index plus one, dressed as a pointer, so that null can mean the
// end: three items give 1, 2, 3 and then null.
void* filter_first(void* data) {
  auto* r = static_cast<filter_run*>(data);
  return r->items->empty() ? nullptr : reinterpret_cast<void*>(uintptr_t{1});
}
void* filter_next(void* data, void* item) {
  auto* r = static_cast<filter_run*>(data);
  const auto n = reinterpret_cast<uintptr_t>(item);
  return n < r->items->size() ? reinterpret_cast<void*>(n + 1) : nullptr;
}
const char* filter_name(void* data, void* item) {
  auto* r = static_cast<filter_run*>(data);
  return (*r->items)[reinterpret_cast<uintptr_t>(item) - 1].c_str();
}
void filter_match(void* data, void* item, const char*) {
  static_cast<filter_run*>(data)->matched.insert(static_cast<int>(reinterpret_cast<uintptr_t>(item) - 1));
}

}  // namespace

void list_filter_select(ZORWFormField* field, const std::string& pattern) {
  ZORWList* list = list_of(field);
  if (!list) return;
  const std::vector<std::string>& items = list->getItems();
  filter_run run{&items, 0, {}};
  name_enumerator names;
  names.first = filter_first;
  names.next = filter_next;
  names.name = filter_name;
  // A pattern that cannot be used, and below it one that matches nothing, leave the selection as
  // it was.
  if (match_wildcard_names(pattern.c_str(), names, filter_match, nullptr, &run, false) != 0) {
    emit_message("badRegexp", pattern.c_str());
    return;
  }
  if (run.matched.empty()) {
    ask_message(true, "noMatchesFound");
    return;
  }
  const std::vector<int> selected = list->getSelection(true);
  if (list->extended()) {
    // The question is asked only when something is selected. Answer 0 drops the old selection; any
    // other answer adds the matches to it.
    if (!selected.empty() && ask_message(true, "replacePreviousSelection") == 0) list->deselectAll();
    for (int i : run.matched) list->select(i);
    return;
  }
  // One selection: the first match after the selected item, round the
  // list once.
  const int count = static_cast<int>(items.size());
  // With five items, item 3 selected and matches at 1 and 3, the search starts at 4 and goes 4, 0,
  // 1, so 1 is taken. When the last item is selected it starts at 0. A sole match that is already
  // selected is reached at the end of the round.
  const int from = selected.empty() || selected.front() >= count - 1 ? 0 : selected.front() + 1;
  for (int k = 0; k < count; ++k) {
    const int i = (from + k) % count;
    if (run.matched.count(i)) {
      list->select(i);
      return;
    }
  }
}
