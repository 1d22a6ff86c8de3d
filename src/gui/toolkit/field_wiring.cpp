// The wiring between value fields and GUI variables that keeps a form in
// step with commands run while it is up: fields follow their variables,
// radio groups keep one member on, grayout conditions make widgets of the
// form insensitive, and set-if-change entries carry one field's change to
// another.
#include <algorithm>
#include <cstring>

#include "gui/toolkit/form.h"
#include "gui/toolkit/form_window.h"
#include "gui/toolkit/leaves.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/variables.h"

// The field whose show() is running. The watches that feed a field return at once while it is this
// one, so filling its widget or companion does not come back as a new change.
ZORWFormField* field_being_shown = nullptr;
// While this is true the set-if-change watches stay installed but carry nothing over.
bool set_if_change_suppressed = false;

namespace {

std::optional<std::string> text_or_none(const char* text) {
  return text ? std::optional<std::string>(text) : std::nullopt;
}

bool has_on_state(const ZORWFormField* f) {
  return f->kind == FIELD_BUTTON || f->kind == FIELD_TOGGLE || f->kind == FIELD_MENU_CHOICE;
}

// Registers the handler for both modes and notes it in the field's watches, from which detach()
// later unregisters it with the same variable, function and data. When data is not the field
// itself, record must own it: the watch holds only the raw pointer, and the shared pointer kept
// here is what keeps it alive.
void install(ZORWFormField* field, const std::string& variable, bool companion, variable_watch_fn fn, void* data,
             std::shared_ptr<void> record = {}) {
  for (int mode : {0, 1}) {
    if (companion) gui_watch_current_value(variable.c_str(), fn, data, mode);
    else gui_watch_variable(variable.c_str(), fn, data, mode);
  }
  field->watches.push_back(std::make_unique<field_watch>(field_watch{variable, companion, fn, data, std::move(record)}));
}

// The variable's text as a form reads it: the "@" entry of a name the
// code publishes, else the plain one.
std::optional<std::string> variable_text(const char* name) {
  char* held = gui_get_variable_string(name, 1);
  if (!held) held = gui_get_variable_string(name, 0);
  std::optional<std::string> out = text_or_none(held);
  free_string(held);
  return out;
}

// A change of the variable replaces the value, the loaded value and the second text together. The
// on state follows the value, or the second text when there is no value: none and "on" switch the
// field on.
void field_variable_changed(const char* name, const char* value, const char* second, void* data) {
  auto* field = static_cast<ZORWFormField*>(data);
  if (field == field_being_shown) return;
  field->loadValue(text_or_none(value), text_or_none(second));
  if (has_on_state(field)) {
    const std::optional<std::string>& now = field->value ? field->value : field->secondValue;
    field->onState = now && *now == "on";
  }
  gui_set_variable_expanded(name, value, second, 2);
  // The companion may have held the value already, and then its watches
  // stay still: the widget is shown here in any case.
  field->show();
}

// Takes what the companion was given into the field without calling show() itself. For a numeric
// text the spaces go before the filter sees it, so "1 250" is filtered as "1250". A null value is
// ignored.
void field_companion_typed(const char*, const char* value, const char*, void* data) {
  auto* field = static_cast<ZORWFormField*>(data);
  if (field == field_being_shown || !value) return;
  std::string text = value;
  if (field->kind == FIELD_TEXT && field->numeric) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    text = numeric_filter(text, field->integer);
  }
  field->setValue(text.c_str());
}

// The counterpart for a field watched by its own name: it falls back on the second text, and it
// does call show(). With neither text a field with an on state goes off.
void field_companion_changed(const char*, const char* value, const char* second, void* data) {
  auto* field = static_cast<ZORWFormField*>(data);
  if (field == field_being_shown) return;
  const char* now = value ? value : second;
  field->setValue(now);
  if (has_on_state(field)) field->onState = now && std::strcmp(now, "on") == 0;
  field->show();
}

// Shared by the two watches of one radio member, and released when the field's watches are
// cleared.
struct radio_binding {
  ZORWFormField* field;
  std::string group;
};

// Only a member coming on is passed to the group. An "off" does nothing here, since the member
// that came on names itself.
void radio_member_changed(const char*, const char* value, const char*, void* data) {
  auto* r = static_cast<radio_binding*>(data);
  if (value && std::strcmp(value, "on") == 0 && r->field->name) gui_guarded_set(r->group.c_str(), r->field->name->c_str());
}

// Each member compares the group's value with its own name: when the group becomes "b", member "b"
// is set to "on" and member "a" to "off". A null value turns the member off.
void radio_group_changed(const char*, const char* value, const char*, void* data) {
  auto* r = static_cast<radio_binding*>(data);
  if (!r->field->name) return;
  const bool on = value && *r->field->name == value;
  gui_set_variable_expanded(r->field->name->c_str(), on ? "on" : "off", nullptr, 2);
}

void grayout_owner_changed(const char*, const char* value, const char*, void* data) {
  evaluate_grayout_list(static_cast<ZORWFormField*>(data), value);
}

// 1 active, 2 grayed out.
int entry_state(const ZORWFormField* owner, const grayout_entry& e, const char* value) {
  // An owner that is grayed out itself grays out its targets whatever their conditions say, which
  // is how the state travels down a chain.
  if (owner->grayoutState == 2) return 2;
  if (owner->kind == FIELD_LIST) {
    // A list's conditions look at its items and its selection, not its value.
    const auto* list = dynamic_cast<const ZORWList*>(owner->widget);
    // A widget that is no list counts as having no items and no selection. With GRAYOUT_NE and a
    // count of 1 the target is active for exactly one selected item; three selected give 3 != 1
    // and gray it out.
    const int items = list ? static_cast<int>(list->getItems().size()) : 0;
    const int s = list ? static_cast<int>(list->getSelection(true).size()) : 0, n = e.count;
    bool grey = false;
    switch (e.mode) {
      case GRAYOUT_IF_NO_ITEM: grey = items == 0; break;
      case GRAYOUT_EQUAL: grey = s == n; break;
      case GRAYOUT_GREATER: grey = s > n; break;
      case GRAYOUT_LESSER: grey = s < n; break;
      case GRAYOUT_GE: grey = s >= n; break;
      case GRAYOUT_LE: grey = s <= n; break;
      case GRAYOUT_NE: grey = s != n; break;
      default: break;
    }
    return grey ? 2 : 1;
  }
  if (e.mode != GRAYOUT_IF_VALUE) return 1;
  // A null value matches an entry whose text is missing or empty. An empty value that is present
  // matches only an entry whose text is present and empty.
  if (!value) return !e.value || e.value->empty() ? 2 : 1;
  return e.value && *e.value == value ? 2 : 1;
}

// Without a main widget nothing is done, not even for the extra widgets. A widget that is no form
// object takes the plain setSensitive call instead of the flag.
void set_target_sensitive(ZORWFormField* target, bool sensitive) {
  ZORWidgetObject* widget = target->widget;
  if (!widget) return;
  // A list's filter goes with it.
  for (ZORWidgetObject* w : target->extraWidgets) {
    if (ZORWFormObject* drawn = w->asWidget()) drawn->setSensitiveFlag(sensitive ? 1 : 0);
  }
  if (ZORWFormObject* drawn = widget->asWidget()) drawn->setSensitiveFlag(sensitive ? 1 : 0);
  else widget->setSensitive(sensitive ? 1 : 0);
}

// Holds its own copy of the entry, so the caller's may go once the watch is installed.
struct set_if_change_record {
  ZORWFormField* field;
  set_if_change_entry entry;
  unsigned kind;
};

// Decides whether a change sets the entry's variable. For options and toggles a missing comparison
// acts on every change. With comparison "on", the value "off" acts only if the entry is negated,
// and so does a null value.
bool set_if_change_acts(const set_if_change_record& r, const char* value) {
  const std::optional<std::string>& cmp = r.entry.comparison;
  switch (r.kind) {
    case FIELD_OPTION:
    case FIELD_TOGGLE:
      if (!cmp || cmp->empty()) return true;
      return r.entry.negate ? !(value && *cmp == value) : value && *cmp == value;
    case FIELD_TEXT:
      if (r.entry.negate) return value && *value;
      // Only two present texts that differ hold the entry back: comparison "5" lets "5" act and
      // stops "6", while a missing comparison or value acts.
      return !(cmp && value) || *cmp == value;
    default:
      return true;
  }
}

void set_if_change_changed(const char*, const char* value, const char* second, void* data) {
  auto* r = static_cast<set_if_change_record*>(data);
  if (set_if_change_suppressed || !set_if_change_acts(*r, value)) return;
  // The variable receives the entry's fixed value, not the field's; only the second text comes
  // from the change.
  gui_set_variable_expanded(r->entry.variable.c_str(), r->entry.value.c_str(), second, 2);
}

// A variable label shows its variable's value as it changes.
void variable_label_changed(const char*, const char* value, const char* second, void* data) {
  auto* field = static_cast<ZORWFormField*>(data);
  const char* now = value ? value : second;
  // The text goes straight to the widget and is not kept in field->value, so later readers must
  // ask the variable again.
  if (field->widget) field->widget->setValue(now ? now : " ");
  if (!field->grayout.empty()) evaluate_grayout_list(field, now);
  if (field->form) repaint_form_window(field->form);
}

}  // namespace

void ZORWFormField::loadValue(const std::optional<std::string>& now, const std::optional<std::string>& second) {
  value = now;
  loadedValue = now;
  secondValue = second;
}

void ZORWFormField::show() {
  if (!widget) return;
  // Calls can nest when showing one field leads to another being shown. The outer field is put
  // back at the end, so its own guard holds again for the rest of its call.
  ZORWFormField* outer = field_being_shown;
  field_being_shown = this;
  const std::optional<std::string>& now = value ? value : secondValue;
  switch (kind) {
    case FIELD_TEXT: {
      std::string text = now.value_or("");
      if (numeric) {
        const std::string formatted = numeric_filter(text, integer);
        // The companion is given the reformatted text as well, so that it agrees with what the
        // widget shows.
        if (formatted != text && name) gui_set_companion_quietly(name->c_str(), formatted.c_str());
        text = formatted;
      }
      // Rewriting the text the user is typing would move the caret.
      if (widget->getValue() != text) widget->setValue(text.c_str());
      // State 0 means no condition has been evaluated for this field yet, and its sensitivity is
      // left alone; 1 and 2 are applied again after the text was set.
      if (grayoutState) set_target_sensitive(this, grayoutState != 2);
      break;
    }
    case FIELD_TEXT_AREA:
      if (widget->getValue() != value.value_or("")) widget->setValue(value.value_or("").c_str());
      break;
    case FIELD_TOGGLE:
      widget->setChecked(onState ? 1 : 0);
      break;
    case FIELD_BUTTON:
      if (style == 1 || style == 2) widget->setChecked(onState ? 1 : 0);
      break;
    case FIELD_OPTION:
      if (auto* option = dynamic_cast<ZORWOption*>(widget)) {
        // Without any text the first entry is chosen; a text no entry has gives -1. The loop runs
        // to the end, so the last of equal values wins: for entries "a", "b", "a" the text "a"
        // chooses 2.
        int chosen = now ? -1 : 0;
        for (int i = 0; now && i < option->count(); ++i)
          if (option->entryValue(i) == *now) chosen = i;
        option->selectEntry(chosen);
      }
      break;
    case FIELD_SCALE:
      // A scale keeps its position when there is no text or an empty one.
      if (now && !now->empty()) widget->setValue(now->c_str());
      break;
    default:
      break;
  }
  field_being_shown = outer;
  if (form) repaint_form_window(form);
}

void bind_field_variable(const char* variable, ZORWFormField* field) {
  if (!field || !variable || !*variable) return;
  char *held = nullptr, *second = nullptr;
  gui_variable_texts(variable, 1, &held, &second);
  // The plain entry is asked only when the first reading gave neither text.
  if (!held && !second) {
    free_string(held), free_string(second);
    gui_variable_texts(variable, 0, &held, &second);
  }
  // The companion gets its starting text before the watches below are installed, so this field's
  // handlers do not take it for a change. The field's own value is not set here.
  gui_set_companion_quietly(variable, held ? held : second);
  free_string(held), free_string(second);
  install(field, variable, false, field_variable_changed, field);
  install(field, variable, true, field_companion_typed, field);
}

void watch_field_companion(ZORWFormField* field) {
  if (!field || !field->name) return;
  install(field, *field->name, true, field_companion_changed, field);
}

void bind_radio_group(ZORWFormField* field, const char* group, bool selected) {
  if (!field || !field->name || !group || !*group) return;
  // Both watches get the same raw pointer and each keeps a share of the record, so it lives until
  // the last of them is dropped.
  auto r = std::make_shared<radio_binding>(radio_binding{field, group});
  install(field, *field->name, true, radio_member_changed, r.get(), r);
  install(field, group, false, radio_group_changed, r.get(), r);
  // A group that already holds a name overrides the caller's choice: with "b" held, member "a"
  // ends off even if selected was true. An unset or empty group leaves the choice to the caller.
  const std::optional<std::string> held = variable_text(group);
  if (held && !held->empty()) selected = *held == *field->name;
  // The group decides, so that a form built again shows the member the
  // variable names whatever its items start with.
  field->onState = selected;
  field->setValue(selected ? "on" : "off");
  if (field->kind == FIELD_TOGGLE) {
    gui_set_variable(field->name->c_str(), selected ? "on" : "off", nullptr, 2);
    // This has to follow setValue(), so that the loaded and saved values equal the state the
    // toggle starts in.
    field->loadedValue = field->savedValue = field->value;
    field->updateDerived();
  }
  // Only the selected member writes the group; members that start off must not, or building them
  // would overwrite the choice.
  if (selected) gui_guarded_set(group, field->name->c_str());
  field->show();
}

void attach_grayout_conditions(ZORWFormField* owner, std::vector<grayout_entry> entries) {
  if (!owner || entries.empty()) return;
  // The watch is installed with the first batch only, so the list must be tested before anything
  // is added; later batches are served by the same watch. An owner without a name gets none, and
  // its conditions run only when evaluated directly.
  if (owner->grayout.empty() && owner->name) install(owner, *owner->name, true, grayout_owner_changed, owner);
  for (grayout_entry& e : entries) owner->grayout.push_back(std::move(e));
}

void evaluate_grayout_list(ZORWFormField* owner, const char* value) {
  // A chain of conditions that comes back to a field being evaluated
  // stops there.
  static std::vector<ZORWFormField*> running;
  if (!owner || std::find(running.begin(), running.end(), owner) != running.end()) return;
  running.push_back(owner);
  // The states of this owner's targets are settled first, and their own conditions follow in the
  // second loop. That order matters: a target just grayed out must already carry state 2 when
  // entry_state looks at it. When two entries name the same target, the later one decides.
  for (grayout_entry& e : owner->grayout) {
    if (!e.field) continue;
    const int state = entry_state(owner, e, value);
    if (state == e.field->grayoutState) continue;
    e.field->grayoutState = state;
    set_target_sensitive(e.field, state != 2);
  }
  for (grayout_entry& e : owner->grayout) {
    if (!e.field || e.field->grayout.empty() || !e.field->name) continue;
    // The text must stay allocated until the nested evaluation returns, since it is compared there
    // by pointer.
    char* now = gui_companion_text(e.field->name->c_str());
    evaluate_grayout_list(e.field, now);
    free_string(now);
  }
  running.pop_back();
  if (owner->form) repaint_form_window(owner->form);
}

void resolve_grayout_targets(gui_form* form) {
  if (!form) return;
  // The fields are kept newest first; the one built first wins.
  auto field_name = [](const ZORWFormField* f) -> std::string {
    if (f->name) return *f->name;
    // A button without an ID is known by its label.
    return f->kind == FIELD_BUTTON && f->widget ? f->widget->name() : std::string();
  };
  for (ZORWFormField* owner : form->fields) {
    for (grayout_entry& e : owner->grayout) {
      // Cleared first so that the targets can be resolved again. An entry that finds no field
      // keeps null and is skipped in evaluation.
      e.field = nullptr;
      for (auto it = form->fields.rbegin(); it != form->fields.rend(); ++it) {
        if (field_name(*it) != e.target) continue;
        // The search goes on after the first match only to report further fields with the same
        // name.
        if (!e.field) {
          e.field = *it;
        } else if (view_engr) {
          out_fprintf(stderr, "## <<WARNING>> find duplication ID ==> %s\n", e.target.c_str());
          out_fprintf(stderr, "# Fixed, or infinitive loop may occure!\n");
        }
      }
    }
  }
  // A second pass, because evaluation follows targets into their own conditions, and those must
  // all be resolved before the first owner is evaluated.
  for (auto it = form->fields.rbegin(); it != form->fields.rend(); ++it) {
    ZORWFormField* owner = *it;
    if (owner->grayout.empty()) continue;
    std::optional<std::string> now;
    // A variable label keeps no value of its own, so its variable is read instead.
    if (owner->watchedVariable) now = variable_text(owner->watchedVariable->c_str());
    else now = owner->value ? owner->value : owner->secondValue;
    evaluate_grayout_list(owner, now ? now->c_str() : nullptr);
  }
}

void add_set_if_change(ZORWFormField* field, const set_if_change_entry& entry, unsigned kind) {
  if (!field || !field->name || entry.variable.empty()) return;
  // The kind comes from the caller, and it, not the field's own kind, selects the comparison rule
  // in set_if_change_acts.
  auto r = std::make_shared<set_if_change_record>(set_if_change_record{field, entry, kind});
  install(field, *field->name, true, set_if_change_changed, r.get(), r);
}

void watch_variable_label(ZORWFormField* field, const char* variable) {
  if (!field || !variable || !*variable) return;
  // Remembered so that resolve_grayout_targets can read the label's starting text; the watch
  // itself reports only later changes.
  field->watchedVariable = variable;
  install(field, variable, false, variable_label_changed, field);
}

ZORWidgetObject* find_field_widget(gui_form* form, const char* name) {
  if (!form || !name || !*name) return nullptr;
  // The fields stand newest first, so of several with one name the newest is found. The first
  // match ends the search even when it has no widget.
  for (ZORWFormField* f : form->fields)
    if (f->name && *f->name == name) return f->widget;
  return nullptr;
}

void ZORWFormField::detach() {
  // Every watch is taken back with exactly what install() registered, in both modes. This must
  // come before the list is cleared, because clearing drops the records that the data pointers
  // refer to.
  for (const std::unique_ptr<field_watch>& w : watches)
    for (int mode : {0, 1}) {
      if (w->companion) gui_unwatch_current_value(w->variable.c_str(), w->fn, w->data, mode);
      else gui_unwatch_variable(w->variable.c_str(), w->fn, w->data, mode);
    }
  watches.clear();
  detachConditions();
  stop_watching_list(this);
}
