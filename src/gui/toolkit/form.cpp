/*
 * Runs dialog forms from creation to destruction and turns what the user does in them into command
 * lines. A registry finds each instance by name, and every form owns its fields, which hold the
 * text between a widget and a GUI variable. A widget edit lands in field_value_changed, which
 * updates the field and its variable; the form's buttons push all field values into variables
 * first, because the command templates are expanded after that. Commands may close the form they
 * came from, so the button actions raise busy before the work and finish with destroy_when_down,
 * after which the form may be gone. field_being_shown marks the field now publishing its value, so
 * that its own watch ignores the echo.
 */
#include "gui/toolkit/form.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gui/toolkit/command_template.h"
#include "gui/toolkit/form_window.h"
#include "gui/toolkit/gui_tests.h"
#include "gui/toolkit/table.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/shell_state.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"

namespace {

// The vector is made on first use and is never destroyed, so it stays usable during static
// destruction at exit.
std::vector<gui_form*>& registry() {
  static auto* r = new std::vector<gui_form*>;
  return *r;
}

std::optional<std::string> non_empty(const std::string& s) {
  return s.empty() ? std::nullopt : std::optional<std::string>(s);
}

// Takes over the text: it is copied and then freed, so the caller must not use the pointer again.
// Null becomes none while "" stays an empty string, a difference the loading code relies on.
std::optional<std::string> take_text(char* text) {
  if (!text) return std::nullopt;
  std::string s = text;
  free_string(text);
  return s;
}

// Only counts up, so numbered sub-window names are not reused: the first is "sub_window0", the
// next "sub_window1", even after the first has closed.
int sub_window_count = 0;

bool is_sub_window(const char* name) { return std::strcmp(name, "sub_window") == 0; }

// A null path and a failed stat both give -1, the value fileTime also has before it is set.
long long modification_time(const char* path) {
  struct stat st;
  if (!path || ::stat(path, &st) != 0) return -1;
  return static_cast<long long>(st.st_mtime);
}


// Reads the form for a form command; a name that names no form is said so.
gui_form* read_for_command(const char* name, int mode) {
  bool found = false;
  gui_form* form = open_form(name, mode, &found);
  // A null form with found set means the read failed after the form was located; that error is
  // already reported, so only the unknown name gets a message here.
  if (!found) {
    token_error_context_off();
    emit_message("formNotFound", name);
  }
  return form;
}

}  // namespace

ZORWFormField::ZORWFormField(gui_form* form, const zorw_field_spec* spec, unsigned kind)
    : form(form),
      kind(kind),
      ifChange(spec && spec->ifChange),
      ifNonempty(spec && spec->ifNonempty),
      immediate(spec && spec->immediate),
      reinitialise(spec && spec->reinitialise) {
  if (spec) {
    name = non_empty(spec->id);
    command = non_empty(spec->command);
    changeGroup = non_empty(spec->changeGroup);
  }
  // From here the form owns the field and deletes it in its destructor.
  if (form) form->fields.insert(form->fields.begin(), this);
  if (spec && (name || form)) {
    std::optional<std::string> loaded;
    if (name) {
      // What the forms published under the name, else what a command set.
      std::optional<std::string> held, second;
      // Mode 1 is asked first, and mode 0 only when mode 1 gave neither text. An empty string
      // counts as an answer here and ends the search.
      for (int mode : {1, 0}) {
        char *held_text = nullptr, *second_text = nullptr;
        gui_variable_texts(name->c_str(), mode, &held_text, &second_text);
        held = take_text(held_text);
        second = take_text(second_text);
        if (held || second) break;
      }
      secondValue = second;
      // Empty texts do not count as a loaded value: with "" held, no second text and an initial of
      // "5", the field starts with the expansion of "5".
      if ((held && !held->empty()) || (second && !second->empty())) loaded = held ? held : second;
      else if (!spec->initial.empty()) loaded = expand_command_template(spec->initial.c_str(), "");
    } else if (!spec->initial.empty()) {
      // Without a name there is no variable to ask, and the initial text is taken literally
      // instead of being expanded.
      loaded = spec->initial;
    }
    value = loaded;
    // Value and baseline start out equal, so isChanged is false until something alters one of
    // them.
    loadedValue = loaded;
  }
  savedValue = value;
}

// The watches get this record's address as their data, so it must not move while they are
// installed. That is why the field keeps its conditions through unique_ptr rather than by value in
// the vector.
struct field_condition {
  ZORWFormField* field;
  std::string variable;
  std::optional<std::string> value;
  bool hidden;
};

namespace {

void apply_condition(const field_condition& c, const char* now) {
  ZORWidgetObject* widget = c.field->widget;
  if (!widget) return;
  // With a comparison value the texts must match exactly: "on" against "off" fails. Without one,
  // or with an empty one, any non-empty text will do. A null variable never satisfies either test.
  const bool holds = c.value && !c.value->empty() ? now && *c.value == now : now && *now;
  if (!c.hidden) {
    // A form's widget keeps the state it is drawn with.
    if (ZORWFormObject* drawn = widget->asWidget()) drawn->setSensitiveFlag(holds ? 1 : 0);
    else widget->setSensitive(holds ? 1 : 0);
  }
  else if (holds) widget->manage(1);
  else widget->unmanage(1);
  if (c.field->form) repaint_form_window(c.field->form);
}

void condition_changed(const char*, const char* value, const char*, void* data) {
  apply_condition(*static_cast<field_condition*>(data), value);
}

// The variable as the code and the user set it, and the value a form's
// widget holds for it.
void watch_condition(field_condition* c, bool on) {
  // Each condition has four registrations, two per mode. Removal has to name the same variable,
  // function and record as the installation, or a watch would be left pointing at freed memory.
  for (int mode : {0, 1}) {
    if (on) {
      gui_watch_variable(c->variable.c_str(), condition_changed, c, mode);
      gui_watch_current_value(c->variable.c_str(), condition_changed, c, mode);
    } else {
      gui_unwatch_variable(c->variable.c_str(), condition_changed, c, mode);
      gui_unwatch_current_value(c->variable.c_str(), condition_changed, c, mode);
    }
  }
}

void add_condition(ZORWFormField* field, const char* variable, const std::optional<std::string>& value, bool hidden) {
  if (!field || !variable || !*variable) return;
  auto c = std::make_unique<field_condition>(field_condition{field, variable, value, hidden});
  watch_condition(c.get(), true);
  // The watches report only later changes, so the state is worked out once now. Mode 0 is used
  // only when mode 1 gives null; an empty string from mode 1 stands.
  char* now = gui_get_variable_string(variable, 1);
  if (!now) now = gui_get_variable_string(variable, 0);
  apply_condition(*c, now);
  free_string(now);
  field->conditions.push_back(std::move(c));
}

}  // namespace

void watch_hidden_condition(ZORWFormField* field, const char* variable, const std::optional<std::string>& value) {
  add_condition(field, variable, value, true);
}

void watch_inactive_condition(ZORWFormField* field, const char* variable, const std::optional<std::string>& value) {
  add_condition(field, variable, value, false);
}

ZORWFormField::~ZORWFormField() { detach(); }

void ZORWFormField::detachConditions() {
  // Unwatch before clearing: clearing frees the records the watches point to.
  for (const std::unique_ptr<field_condition>& c : conditions) watch_condition(c.get(), false);
  conditions.clear();
}

void ZORWFormField::revert() {
  // An immediate choice has acted already: Cancel keeps it.
  if (!savedValue || (kind == FIELD_OPTION && immediate)) return;
  // With saved "5" and both value and loaded "7", both return to "5" and the field no longer
  // counts as changed. A value or baseline that is unset stays unset.
  if (value && *value != *savedValue) value = savedValue;
  if (loadedValue && *loadedValue != *savedValue) loadedValue = savedValue;
}

// Lists go by their flag alone. For other kinds a missing value or baseline is replaced by
// secondValue, so value "3" with no baseline and second "3" is unchanged. If both sides are still
// missing there is no change; if just one is, there is.
bool ZORWFormField::isChanged() const {
  if (kind == FIELD_LIST) return listChanged;
  const std::optional<std::string>& now = value ? value : secondValue;
  const std::optional<std::string>& base = loadedValue ? loadedValue : secondValue;
  if (!now) return base.has_value();
  if (!base) return true;
  return *now != *base;
}

std::optional<std::string> ZORWFormField::commandText(const char* own) const {
  // Declared out here because own may point into its buffer until the template has been expanded.
  std::string state;
  if (!own && (onTemplate || offTemplate)) own = (state = toggle_state_value(value, secondValue, onTemplate, offTemplate)).c_str();
  if (!own) own = value ? value->c_str() : secondValue ? secondValue->c_str() : nullptr;
  return expand_command_template(command ? command->c_str() : nullptr, own);
}

// At most one of the two variables ends up non-empty. For "net" holding "5", "net_fill" gets the
// fill template expanded with "5" and "net_empty" becomes ""; when "net" is empty the roles swap.
// A missing template gives "". Both are written on every call, so no stale text remains from the
// previous state.
void update_fill_empty_variables(const char* name, const std::optional<std::string>& fill,
                                 const std::optional<std::string>& empty) {
  if (!name || !*name) return;
  char* held = gui_get_variable_string(name, 1);
  if (!held) held = gui_get_variable_string(name, 0);
  const std::string value = held ? held : "";
  free_string(held);
  auto expand = [](const std::optional<std::string>& tmpl, const std::string& own) {
    return tmpl ? expand_command_template(tmpl->c_str(), own.c_str()).value_or("") : std::string();
  };
  const std::string base = name;
  gui_set_variable((base + "_fill").c_str(), value.empty() ? "" : expand(fill, value).c_str(), nullptr, 2);
  gui_set_variable((base + "_empty").c_str(), value.empty() ? expand(empty, value).c_str() : "", nullptr, 2);
}

void ZORWFormField::updateDerived() const {
  if (kind == FIELD_LIST) {
    list_selection_variables(*this);
    return;
  }
  if (!name) return;
  if (kind == FIELD_TEXT || kind == FIELD_FILE) {
    update_fill_empty_variables(name->c_str(), fillTemplate, emptyTemplate);
    return;
  }
  // Anything but "on", including no value at all, counts as off. When that state has no template,
  // the "_t" variable is left as it was.
  const bool on = value && *value == "on";
  const std::optional<std::string>& tmpl = on ? onTemplate : offTemplate;
  if (!tmpl) return;
  const std::string expanded = expand_command_template(tmpl->c_str(), on ? "on" : "off").value_or("");
  gui_set_variable((*name + "_t").c_str(), expanded.c_str(), nullptr, 2);
}

// Returns none when a rule held the command back or the expansion was empty, so callers can tell
// "nothing ran" from a command that returned 0 and keep their earlier result.
std::optional<int> ZORWFormField::runCommand(const char* own) {
  std::string state;
  if (!own && (onTemplate || offTemplate)) own = (state = toggle_state_value(value, secondValue, onTemplate, offTemplate)).c_str();
  if (!own) own = value ? value->c_str() : secondValue ? secondValue->c_str() : nullptr;
  bool group_changed = false;
  if (changeGroup && form) {
    // A changed sibling in the same change group releases this field's if_change command even when
    // this field itself is unchanged.
    for (ZORWFormField* f : form->fields)
      if (f != this && f->changeGroup == changeGroup && f->isChanged()) group_changed = true;
  }
  // The change test matters only for a field with ifChange that is not immediate; an immediate
  // field passes regardless.
  if (!(immediate || !ifChange || isChanged() || group_changed)) return std::nullopt;
  if (ifNonempty && (!own || !*own)) return std::nullopt;
  std::optional<std::string> line = expand_command_template(command ? command->c_str() : nullptr, own);
  if (!line || line->empty()) return std::nullopt;
  return run_command(line->c_str());
}

// Deletes the form only when no action is running on it and it is neither up nor the main window.
// Callers must not touch the form or its fields afterwards.
void destroy_when_down(gui_form* form) {
  if (form->busy == 0 && !(form->state & (FORM_UP | FORM_MAIN_WINDOW))) delete form;
}

gui_form::~gui_form() {
  close_form_window(this);
  // No watch may reach a field whose widget is gone.
  for (ZORWFormField* f : fields) f->detach();
  // The widgets go first: their destroyed callbacks may still read fields.
  shell.reset();
  // Each field's destructor calls detach a second time, so detach has to tolerate a field that is
  // already detached.
  for (ZORWFormField* f : fields) delete f;
}

// Gives back a registered form that is not yet up. A null name is treated as "". The plain name
// "sub_window" gets a number and so never replaces an earlier instance.
gui_form* create_form_instance(bool native, const char* name, const char* path, const char* title) {
  std::string given = name ? name : "";
  if (is_sub_window(given.c_str())) {
    given += std::to_string(sub_window_count++);
  } else if (find_form_instance(given.c_str())) {
    // If the old instance is busy it only leaves the registry here; the action running on it
    // deletes it when it ends.
    unregister_form(given.c_str());
  }
  auto* form = new gui_form;
  form->name = given;
  // Tests the name as passed in, since given already carries the number and would no longer match.
  // A sub-window is titled with its numbered name, and the title argument is ignored.
  form->title = is_sub_window(name ? name : "") ? given : (title ? title : "");
  if (native) form->actionFlags |= ACTION_NATIVE;
  if (path) form->fileTime = modification_time(path);
  registry().push_back(form);
  return form;
}

// Names match without regard to case, unlike the exact "sub_window" test.
gui_form* find_form_instance(const char* name) {
  if (!name) return nullptr;
  for (gui_form* f : registry())
    if (strcasecmp(f->name.c_str(), name) == 0) return f;
  return nullptr;
}

bool gui_form_exists(const char* name) { return find_form_instance(name) != nullptr; }

void unregister_form(const char* name) {
  gui_form* form = find_form_instance(name);
  if (!form) {
    out_fprintf(stdout, "## form %s not found to delete\n", name ? name : "");
    return;
  }
  // Removal from the registry comes first, so that no lookup can return a form about to be
  // deleted.
  registry().erase(std::find(registry().begin(), registry().end(), form));
  form->state &= ~FORM_UP;
  // name may be the form's own string, as quiet_popup_form passes it, so it must not be read after
  // this call.
  destroy_when_down(form);
}

namespace {

// The status figures the routing and placement code publishes as numbers:
// a form that showed one pushes it back as text, which becomes the whole
// number again.
void normalize_status_variables() {
  static const char* const kStatus[] = {
      "selectednet",    "selectedcomp",      "route_pass",        "total_pass",        "current_wire",
      "reroute_wire",   "connections",       "reduction_ratio",   "complete_wire",     "unconnect_wire",
      "nofanout_pins",  "conflict_wire",     "conflict_length",   "conflict_crossing", "conflict_clearance",
      "conflict_xtalk", "signal_layers",     "power_layers",      "sel_signal_layers", "top_layer_sel",
      "bottom_layer_sel", "partial_selection", "total_vias",      "total_pins",        "smd_pins",
      "thru_pins",      "placedcomp",        "totalcomp",         "unplaced_large",    "unplaced_small",
      "unplaced_comp",  "violatedcomp",      "locked_comp",       "sh_status"};
  for (const char* name : kStatus) {
    const typed_value* v = gui_variable_value(name);
    // Values that are not strings are left alone, so running this again changes nothing.
    if (!v || v->kind != VALUE_STRING || !v->s) continue;
    // Takes the leading number and drops the fraction: "12.7" becomes 12, and text without a
    // leading number becomes 0.
    gui_set_variable_int(name, static_cast<int32_t>(std::strtod(v->s, nullptr)));
  }
}

// A template that expands to nothing runs no command and gives 0, which callers take as success.
int run_form_command(const std::optional<std::string>& tmpl) {
  std::optional<std::string> line = expand_command_template(tmpl ? tmpl->c_str() : nullptr, "");
  if (!line || line->empty()) return 0;
  return run_command(line->c_str());
}

}  // namespace

void push_values(gui_form* form) {
  // Saved and put back at the end, because a push may happen while another field is already being
  // shown.
  ZORWFormField* outer = field_being_shown;
  for (ZORWFormField* f : form->fields) {
    // A list without a name still has its selection variables.
    if (!f->name) {
      if (f->kind == FIELD_LIST) f->updateDerived();
      continue;
    }
    // The field's own watch must not take what it pushes for a loaded
    // value: isChanged still holds.
    field_being_shown = f;
    // A field without a value passes null rather than "".
    gui_set_variable(f->name->c_str(), f->value ? f->value->c_str() : nullptr,
                     f->secondValue ? f->secondValue->c_str() : nullptr, 2);
    f->updateDerived();
  }
  field_being_shown = outer;
  // Has to come after the loop, since the pushes are what turn the status figures into text.
  normalize_status_variables();
}

// The result is that of the last field command that ran: 1 followed by 0 gives 0. The form's own
// command runs before or after the fields, depending on executeLast, and its result is not passed
// on.
int run_form_commands(gui_form* form) {
  table_initcmd_pass(form);
  if (!form->executeLast) run_form_command(form->command);
  int result = 0;
  // The fields list holds the newest first, and that is the order they run.
  for (ZORWFormField* f : form->fields) {
    // Tables skip the test below, so they run even without a command of their own.
    if (f->kind == FIELD_TABLE) {
      if (std::optional<int> r = f->runCommand()) result = *r;
      continue;
    }
    // Immediate fields have run their command in field_value_changed already, and buttons run
    // theirs when pressed.
    if (!f->command || f->immediate || f->kind == FIELD_BUTTON) continue;
    if (std::optional<int> r = f->runCommand()) result = *r;
  }
  if (form->executeLast) run_form_command(form->command);
  return result;
}

void run_initialize(gui_form* form) {
  const int r = run_form_command(form->initialize);
  if (r != 0 && view_engr)
    out_fprintf(stdout, "## Problem initializing form with: \n\"%s\"\n", form->initialize ? form->initialize->c_str() : "");
}

namespace {

void commit_fields(gui_form* form, bool commit) {
  for (ZORWFormField* f : form->fields) {
    if (commit) f->commit();
    else f->revert();
  }
  // The variables still hold the edited values after a revert, so the fields are pushed again to
  // bring them back in line.
  push_values(form);
}

// The command can unregister the form, so callers raise busy first and may then go on using it.
void close_form(gui_form* form) { run_command(("popdown_form " + form->name).c_str()); }

}  // namespace

void set_brightness_variable(double ratio) {
  if (ratio >= 0.99) ratio = 1.0;
  else if (ratio <= 0.01) ratio = 0.0;
  // The percentage runs opposite to the ratio: 0.25 gives 75, 0.995 is raised to 1 and gives 0,
  // and 0.005 is lowered to 0 and gives 100.
  const std::string percent = std::to_string(static_cast<int>((1.0 - ratio) * 100.0));
  gui_set_variable("Brightness", percent.c_str(), nullptr, 2);
}

std::string toggle_state_value(const std::optional<std::string>& value, const std::optional<std::string>& second,
                               const std::optional<std::string>& on_template,
                               const std::optional<std::string>& off_template) {
  // Only the exact words "on" and "off" select a template. Other text, or a state without a
  // template, is returned as it is, and with neither value nor second the result is "".
  const std::string state = value ? *value : second ? *second : std::string();
  if (on_template && state == "on") return expand_command_template(on_template->c_str(), "on").value_or("");
  if (off_template && state == "off") return expand_command_template(off_template->c_str(), "off").value_or("");
  return state;
}

int field_value_changed(char* text, ZORWDescription* description) {
  static bool in_progress = false;
  auto* field = static_cast<ZORWFormField*>(description);
  // Setting variables below can change other widgets, which call back into this function. The flag
  // drops those nested calls, and the field_being_shown test drops the echo of the field's own
  // push. Both return 0, as nothing was taken.
  if (in_progress || !field || field == field_being_shown) return 0;
  in_progress = true;
  const std::string typed = text ? text : "";
  field->setValue(field->numeric ? numeric_filter(typed, field->integer).c_str() : typed.c_str());
  if (field->kind == FIELD_TOGGLE) field->onState = *field->value == "on";
  if (field->name) {
    // The field has its value already; the rest of the form (radio
    // groups, grayouts, set-if-change entries) follows the companion.
    ZORWFormField* outer = field_being_shown;
    field_being_shown = field;
    gui_set_variable_expanded(field->name->c_str(), field->value->c_str(),
                              field->secondValue ? field->secondValue->c_str() : nullptr, 2);
    field_being_shown = outer;
  }
  field->updateDerived();
  if ((field->immediate || field->reinitialise) && field->form) {
    // The whole form is pushed before the command, so that its template sees the current values of
    // the other fields too.
    push_values(field->form);
    if (field->immediate) field->runCommand();
    if (field->reinitialise) run_initialize(field->form);
  }
  in_progress = false;
  return 1;
}

int button_pressed(char*, ZORWDescription* description) {
  auto* field = static_cast<ZORWFormField*>(description);
  if (!field) return 0;
  gui_form* form = field->form;
  if (field->useAsCancel && !field->command && form) {
    // Returns at once because gui_form_cancel does its own busy counting and may have deleted the
    // form and this field.
    gui_form_cancel(form);
    return 1;
  }
  if (form) ++form->busy;
  // A member that is already on stays on when pressed again, but its command below still runs.
  if ((field->style == 1 || field->style == 2) && field->name && !field->onState) {
    field->onState = true;
    field->setValue("on");
    gui_set_variable_expanded(field->name->c_str(), "on", nullptr, 2);
    field->show();
  }
  if (form) push_values(form);
  run_form_command(field->command);
  // The press may change what the button's own conditions look at.
  if (!field->grayout.empty()) evaluate_grayout_list(field, nullptr);
  if (form) {
    --form->busy;
    // The button's field belongs to the form, so neither may be used after this.
    destroy_when_down(form);
  }
  return 1;
}

// The form is closed before its commands run, and the busy count alone keeps it and its fields
// alive until the last line. The result is held in a local so that it can be returned after the
// form is freed.
int gui_form_okay(gui_form* form) {
  ++form->busy;
  push_values(form);
  close_form(form);
  const int result = run_form_commands(form);
  if (form->doAfterOkay) run_initialize(form);
  commit_fields(form, true);
  --form->busy;
  destroy_when_down(form);
  return result;
}

int gui_form_cancel(gui_form* form) {
  ++form->busy;
  // With a cancel command the edited values are kept and published for its template to read;
  // without one the fields go back to their saved values. The command's result is dropped and 0 is
  // returned.
  if (form->cancel) push_values(form);
  else commit_fields(form, false);
  close_form(form);
  if (form->cancel) run_form_command(form->cancel);
  --form->busy;
  destroy_when_down(form);
  return 0;
}

// From the first changed field on, every later one in the list is shown again, changed or not: of
// A, B and C with only B changed, B and C are shown and A is not. An unnamed field never counts as
// changed but is shown when it follows one that is.
void redisplay_fields(gui_form* form) {
  bool rest = false;
  for (ZORWFormField* f : form->fields) {
    const bool differs = f->name && f->loadedValue != f->value;
    if (differs) f->loadedValue = f->value;
    if (differs || rest) f->show();
    rest |= differs;
  }
  // The list's change is taken: the next one starts afresh.
  for (ZORWFormField* f : form->fields) f->listChanged = false;
}

int gui_form_apply(gui_form* form) {
  ++form->busy;
  push_values(form);
  const int result = run_form_commands(form);
  // A command may have closed the form in the meantime. In that case, or after a non-zero result,
  // the fields are not shown again and the initialize command is skipped; the commit below happens
  // regardless.
  if ((form->state & FORM_UP) && result == 0) {
    redisplay_fields(form);
    run_initialize(form);
  }
  commit_fields(form, true);
  --form->busy;
  destroy_when_down(form);
  return result;
}

int run_special_button(gui_form* form, const char* command) {
  if (!form || !command) return 0;
  ++form->busy;
  push_values(form);
  int result = run_form_command(std::optional<std::string>(command));
  // Unlike run_form_commands, this makes no exception for immediate fields or buttons; only the
  // rules in runCommand hold a field back. The last command that ran sets the result, replacing
  // that of the button's own command.
  for (ZORWFormField* f : form->fields)
    if (std::optional<int> r = f->runCommand()) result = *r;
  --form->busy;
  destroy_when_down(form);
  return result;
}

int gui_form_default_action(gui_form* form) {
  if (!form) return 0;
  switch (form->defaultKind) {
    case 1:
      return gui_form_okay(form);
    case 2:
      return gui_form_apply(form);
    case 3:
      return gui_form_cancel(form);
    case 4:
      // The first special button flagged as default wins; with none flagged, nothing runs and the
      // result is 0.
      for (const zorw_special_button& s : form->specials)
        if (s.flags & 0x1) return run_special_button(form, s.command.c_str());
      return 0;
    default:
      return 0;
  }
}

// Returns 1 only when the form could not be read; without graphics it does nothing and returns 0.
// An existing instance is shown again with the values it holds, while "sub_window" is read anew
// each time.
int gui_popup_form(const char* name, int mode) {
  if (graphics_level <= 0) return 0;
  gui_form* form = is_sub_window(name) ? nullptr : find_form_instance(name);
  if (!form) form = read_for_command(name, mode);
  if (!form) return 1;
  if (mode == 1) form->state &= ~FORM_MODAL;
  if (form->shell) form->shell->relayout(1);
  // Set before the window opens; while it is set, destroy_when_down leaves the form alone.
  form->state |= FORM_UP;
  // With the main window up the form gets a window of its own.
  open_form_window(form);
  note_form_shown(form);
  return 0;
}

int quiet_popup_form(const char* name) {
  if (std::strcmp(name, "sub_window") == 0 || std::strcmp(name, "layers") == 0) return 0;
  gui_form* form = find_form_instance(name);
  if (!form) form = read_for_command(name, 0);
  if (!form) return 1;
  if (form->shell) form->shell->relayout(1);
  note_form_shown(form);
  // Never shown: the instance goes at once, window and all.
  unregister_form(form->name.c_str());
  return 0;
}

// Returns 0 in every case, so closing a form that does not exist is no error. The lookup comes
// first to avoid the message unregister_form prints for an unknown name. Without graphics only
// "startup" can be closed.
int popdown_form_by_name(const char* name) {
  if (!name || !*name) return 0;
  if (graphics_level <= 0 && std::strcmp(name, "startup") != 0) return 0;
  if (!find_form_instance(name)) return 0;
  unregister_form(name);
  return 0;
}
