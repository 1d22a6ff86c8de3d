// Forms: the instance a form text is read into (its shell, widgets, value
// fields and commands), the registry of instances by name, and the value
// fields that bind widgets to GUI variables and command templates.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/toolkit/layout_record.h"
#include "gui/toolkit/leaves.h"
#include "gui/toolkit/managers.h"
#include "runtime/display_hooks.h"

struct gui_form;

// Field kinds, the codes the form language's set_if_change uses.
enum zorw_field_kind : unsigned {
  FIELD_PLAIN = 0,
  FIELD_FILE = 1,
  FIELD_LABEL = 3,
  FIELD_LIST = 5,
  FIELD_MENU_CHOICE = 6,
  FIELD_OPTION = 7,
  FIELD_BUTTON = 8,
  FIELD_TABLE = 10,
  FIELD_TAB = 11,
  FIELD_TEXT = 12,
  FIELD_TEXT_AREA = 13,
  FIELD_TOGGLE = 14,
  FIELD_SCALE = 15,
};

// What the readers collect of a value widget for its field.
struct zorw_field_spec {
  std::string id, command, changeGroup, initial;
  bool ifChange = false, ifNonempty = false, immediate = false, reinitialise = false;
};

// The rest of a value widget's "(command template (if_change) ...)" after
// its keyword: the template and its flags go to the field; false after a
// reported error.
bool read_command_attribute(zorw_field_spec& described);

// A condition on one widget that grays out another of the same form.
enum grayout_mode : int {
  GRAYOUT_IF_VALUE = 0,
  GRAYOUT_IF_NO_ITEM = 1,
  GRAYOUT_EQUAL = 2,
  GRAYOUT_GREATER = 3,
  GRAYOUT_LESSER = 4,
  GRAYOUT_GE = 5,
  GRAYOUT_LE = 6,
  GRAYOUT_NE = 7,
};
struct grayout_entry {
  std::string target;
  class ZORWFormField* field = nullptr;  // the target, once the form is read
  std::optional<std::string> value;
  int count = 0;
  int mode = GRAYOUT_IF_VALUE;
};

// When the widget's value changes, another GUI variable is set: always,
// or only when the new value equals the comparison value, or (negate)
// differs from it, or, without one, is not empty.
struct set_if_change_entry {
  std::string variable, value;
  std::optional<std::string> comparison;
  bool negate = false;
};

// A watch a field installed on a GUI variable (or on its current-value
// companion), with the record the watch works on.
struct field_watch {
  std::string variable;
  bool companion;
  void (*fn)(const char*, const char*, const char*, void*);
  void* data;
  std::shared_ptr<void> record;
};

// Binds a widget to the GUI variable named by its ID and to its command
// template; keeps the value being edited, the one last loaded from the
// variable and the one Cancel restores.  The widget calls back through the
// description the field is.
class ZORWFormField : public ZORWDescription {
 public:
  // Loads the initial value from the variable (the widget description's initial
  // value when the variable holds nothing) and files the field with the
  // form, newest first.
  ZORWFormField(gui_form* form, const zorw_field_spec* spec, unsigned kind);
  // Removes the watches of its conditions.
  virtual ~ZORWFormField();

  void setValue(const char* text) { value = text ? std::optional<std::string>(text) : std::nullopt; }
  // A list also leaves its widget's selection with its GUI list.
  void commit();
  void revert();
  bool isChanged() const;
  // Expands the template with the value (the field's own when none is
  // given) and runs it, unless the if-change or if-nonempty rules hold it
  // back; none when nothing ran.
  virtual std::optional<int> runCommand(const char* own = nullptr);
  virtual std::optional<std::string> commandText(const char* own = nullptr) const;

  gui_form* form;
  ZORWidgetObject* widget = nullptr;
  unsigned kind;
  std::optional<std::string> name, value, loadedValue, secondValue, savedValue, command, changeGroup;
  bool ifChange, ifNonempty, immediate, reinitialise;
  // Text fields: keep only what a number may hold.
  bool numeric = false, integer = false;
  // Toggles: the command's own value in the on and off states is the
  // expansion of the state's template, when it has one.
  std::optional<std::string> onTemplate, offTemplate;
  // Text and file fields: the templates of "<ID>_fill", used while the
  // variable holds a value, and of "<ID>_empty", used while it is empty.
  std::optional<std::string> fillTemplate, emptyTemplate;
  // A toggle's "<ID>_t" variable: the expansion of its state's template;
  // a text or file field's "<ID>_fill" and "<ID>_empty".
  void updateDerived() const;
  // What a variable the field follows now holds: the value and the
  // baseline of isChanged.
  void loadValue(const std::optional<std::string>& now, const std::optional<std::string>& second);
  // The widget shows the field's value (a file field never is rewritten).
  virtual void show();
  // Removes every watch the field installed; the form does this before it
  // destroys the widgets.
  void detach();
  void detachConditions();
  // The hidden and inactive conditions on the widget.
  std::vector<std::unique_ptr<struct field_condition>> conditions;
  // Buttons and toggles: on, shown pressed or checked.
  bool onState = false;
  // Buttons: 1 a label button, 2 a picture button of a radio group, shown
  // pressed while on.
  int style = 0;
  // Buttons: without a command, a press cancels the form.
  bool useAsCancel = false;
  // 0 not evaluated yet, 1 active, 2 grayed out by another field.
  int grayoutState = 0;
  // The conditions this field puts on other fields of its form.
  std::vector<grayout_entry> grayout;
  // The watches the field installed on GUI variables.
  std::vector<std::unique_ptr<struct field_watch>> watches;
  // A variable label: the variable whose value it shows.
  std::optional<std::string> watchedVariable;
  // Lists: the GUI list shown, the attribute of its items shown as the
  // selection, the command run at once on a selection, the templates of
  // the selection variables (by slot), the filter's widgets that gray out
  // with the list, and whether the selection changed since it was taken.
  std::optional<std::string> listName, viewName, immediateCommand;
  std::vector<std::optional<std::string>> slotTemplates;
  std::vector<ZORWidgetObject*> extraWidgets;
  bool listChanged = false;
  // The watcher the field put on its GUI list, none when it watches none.
  gui_list_watch_fn listWatcher = nullptr;
  // A list that must keep one item selected.
  bool keepOneSelected = false;
};

// Set while a field pushes its value into its widget or its variable, so
// that the field's own watches ignore the echo.
extern ZORWFormField* field_being_shown;
// While a setup command fills a form, the set-if-change entries stay still.
extern bool set_if_change_suppressed;

// The field follows the variable: a command that sets it makes the field
// load it and its widget show it, and the variable's current-value
// companion follows too.  Also the companion watch every named field has.
void bind_field_variable(const char* variable, ZORWFormField* field);
// The field's value and widget follow its current-value companion.
void watch_field_companion(ZORWFormField* field);
// The variable named by the group holds the name of the member that is on.
void bind_radio_group(ZORWFormField* field, const char* group, bool selected);
// The owner's conditions on other fields; they act once the form's fields
// are resolved by name.
void attach_grayout_conditions(ZORWFormField* owner, std::vector<grayout_entry> entries);
void evaluate_grayout_list(ZORWFormField* owner, const char* value);
void resolve_grayout_targets(gui_form* form);
void add_set_if_change(ZORWFormField* field, const set_if_change_entry& entry, unsigned kind);
// A variable label shows the variable's value as it changes.
void watch_variable_label(ZORWFormField* field, const char* variable);
// The widget of the form's named field built last, or none.
ZORWidgetObject* find_field_widget(gui_form* form, const char* name);

// The widget of the field is shown (hidden condition) or sensitive
// (inactive condition) while the GUI variable holds the value, or, with
// none, while the variable is not empty; it follows the variable and the
// current value a form's widget gives it.  Evaluated at once.
void watch_hidden_condition(ZORWFormField* field, const char* variable, const std::optional<std::string>& value);
void watch_inactive_condition(ZORWFormField* field, const char* variable, const std::optional<std::string>& value);

// The top-level window of a form, holding the root column.
class ZORWPopupShell : public ZORWSingleChildManager {
 public:
  ZORWPopupShell(const char* name, const char* title) : ZORWSingleChildManager(name, nullptr), title(title) {}
  const char* className() const override { return "ZORWPopupShell"; }
  int isShell() const override { return 1; }
  int* controlIdCounter() override { return &next_id_; }
  std::string title;

 private:
  int next_id_ = 100;
};

struct zorw_special_button {
  std::string label, command;
  unsigned flags = 0;  // 0x1 default, 0x2 cancel, 0x4 gap, 0x8 button
};

enum : unsigned {
  FORM_UP = 0x1,
  FORM_MAIN_WINDOW = 0x2,
  FORM_MODAL = 0x4,
};
enum : unsigned {
  ACTION_NATIVE = 0x1,
  ACTION_COMPRESS = 0x2,
  ACTION_OMIT = 0x4,
  ACTION_CLOSE_ONLY = 0x8,
  ACTION_APPLY = 0x10,
  ACTION_TOOL_BAR = 0x20,
};

// The attributes of a file-name field, and of a file form.
struct zorw_file_spec {
  std::string id, initial, fillTemplate, emptyTemplate;
  bool filter = false, mustExist = false;
};

struct gui_form {
  ~gui_form();
  ZORWLayoutRecord layout;
  // Newest first.
  std::vector<ZORWFormField*> fields;
  ZORWColumn* root = nullptr;
  std::unique_ptr<ZORWPopupShell> shell;
  int defaultKind = 0;  // 0 none, 1 OK, 2 Apply, 3 Cancel, 4 a special button
  std::vector<zorw_special_button> specials;
  std::string title, name;
  std::optional<std::string> initialize, command, cancel, helpTag, helpFile, setupName;
  int geometry[4] = {-1, -1, -1, -1};
  long long fileTime = -1;
  int busy = 0;
  bool executeLast = false, doAfterOkay = false;
  unsigned state = 0;
  bool fileForm = false;
  zorw_file_spec fileSpec;
  unsigned actionFlags = 0;
  // The action area's button descriptions: they live as long as the form.
  std::vector<ZORWActionSpec> actionSpecs;
};

// Makes and registers an instance; any other instance of the name (but a
// sub-window's) is unregistered and destroyed first.
gui_form* create_form_instance(bool native, const char* name, const char* path, const char* title);
gui_form* find_form_instance(const char* name);
// Unregisters the instance and frees it unless one of its actions runs.
void unregister_form(const char* name);
bool gui_form_exists(const char* name);

// Reads the form named so from its ".cfg" file or the built-in text; none
// after an error (reported), with nothing of the form left; none too,
// without a message, when there is no such form.  mode: 0 an ordinary
// popup, 1 a modeless one, -1 one waited for.
gui_form* open_form(const char* name, int mode, bool* found = nullptr);
// Reads the main-window form (the source the runtime names for it) into
// the frame; its record, which holds the fields, is handed to kept.  0 on
// success, 1 after an error; without the source the run ends (code 6).
int read_main_window_form(ZORWManager* frame, std::unique_ptr<gui_form>& kept);

// The change function of value fields: the widget's new text becomes the
// field's value (a numeric field keeps only what a number may hold) and its
// current-value companion; an immediate field pushes the form's values and
// runs its command at once.
int field_value_changed(char* text, ZORWDescription* field);

// "<name>_fill" := the fill template expanded with the variable's value
// while it has one, else ""; "<name>_empty" := the empty template's
// expansion while it is empty, else "".
void update_fill_empty_variables(const char* name, const std::optional<std::string>& fill,
                                 const std::optional<std::string>& empty);

// The activate function of a form's push button: a member of a radio
// group turns on; the form's values are pushed and the button's command
// runs; a button without a command that is used as Cancel cancels.
int button_pressed(char* text, ZORWDescription* field);

// The own value a toggle's command is expanded with: the value (else the
// second value), replaced by the expansion of the state's template when
// that state has one.
// The shadow form's brightness field ("Brightness", 0 to 100) for a shadow
// ratio: 0.99 and above count as full shadowing, 0.01 and below (and an
// unset ratio) as none.
void set_brightness_variable(double ratio);
std::string toggle_state_value(const std::optional<std::string>& value, const std::optional<std::string>& second,
                               const std::optional<std::string>& on_template,
                               const std::optional<std::string>& off_template);

// The steps the form's actions are made of: the fields' values pushed
// into their variables (and the derived variables computed), the form's
// and the fields' commands run, the fields whose value changed shown
// again as loaded, the initialize command, and the form freed unless it
// is up or an action still runs on it.
void push_values(gui_form* form);
int run_form_commands(gui_form* form);
void redisplay_fields(gui_form* form);
void run_initialize(gui_form* form);
void destroy_when_down(gui_form* form);

// The actions of a form's buttons: every effect is a command line, and
// closing runs "popdown_form <name>".
int gui_form_okay(gui_form* form);
int gui_form_cancel(gui_form* form);
int gui_form_apply(gui_form* form);
// A special button of the action area: its command, then every field's.
int run_special_button(gui_form* form, const char* command);
// Return in a field or a double click in a list: the form's default button.
int gui_form_default_action(gui_form* form);

// The slots of a list's selection templates: "on" 0, "on[1]".."on[8]"
// 1-8, "change_on" 9, "change_on[n]" 10-17, "change_off" 18,
// "change_off[n]" 19-26, "first" 27, "last" 28, "all" 29.
constexpr int kListSlots = 30;
// The slot of a template word; -1 for a word that is none.
int list_template_slot(const std::string& word);

// What the reader collects of a list widget beside its field.
struct zorw_list_spec {
  std::string list, view, title = "Items", immediateCommand;
  std::vector<std::optional<std::string>> templates = std::vector<std::optional<std::string>>(kListSlots);
  bool filter = false, multiple = false, nonEmpty = false, selectAtLeastOne = false;
  int visibleItems = 0;
};

// Makes the list field (kind 5) and its list widget showing the items,
// the marked ones selected; with a filter, inside a frame "listFrame" with
// the "Pattern" field and the title above the list.  *frame is what the
// caller adds to its container.  The field follows the GUI list from then
// on.
ZORWList* list_widget_frame(gui_form* form, ZORWManager* parent, ZORWFormObject** frame, const zorw_field_spec& spec,
                            const zorw_list_spec& list, const std::vector<std::string>& items,
                            const std::vector<int>& marked, std::vector<set_if_change_entry> changes,
                            std::vector<grayout_entry> grayouts);
// The change functions of a list field: a list that is not immediate, and
// one that is (or has an immediate command, or re-initialises its form).
int list_field_changed(char* text, ZORWDescription* field);
// The list's selection variables (the field's updateDerived).
void list_selection_variables(const ZORWFormField& field);
// The field no longer hears of its GUI list's changes.
void stop_watching_list(ZORWFormField* field);
int list_field_changed_immediate(char* text, ZORWDescription* field);
// Selects the list's items that the filter's wildcard pattern matches
// whole, without regard to case; a list of one selection moves on to the
// next match after the selected item.
void list_filter_select(ZORWFormField* field, const std::string& pattern);
// When the GUI list's watcher (its callback and client) is the list field
// whose widget has the name, the widget selects the item and scrolls to
// show it; false for any other watcher.
bool list_field_show_item(gui_list_watch_fn fn, void* client, const char* widget, int index);

// The builder of the form language's "layers" widget, which the shell
// registers: (form, parent, via mode, rotated) -> the widget, none when it
// cannot be made.  Without a builder the widget cannot be made.
using layers_widget_builder = ZORWFormObject* (*)(gui_form* form, ZORWManager* parent, bool via, bool rotated);
void set_layers_widget_builder(layers_widget_builder builder);

// The builder of the form language's "gtileview" widget (the gcell graph),
// which the shell registers: (form, parent) -> the widget, none when it
// cannot be made.
using tile_view_widget_builder = ZORWFormObject* (*)(gui_form* form, ZORWManager* parent);
void set_tile_view_widget_builder(tile_view_widget_builder builder);

// The form commands' work.
int gui_popup_form(const char* name, int mode);
int quiet_popup_form(const char* name);
int popdown_form_by_name(const char* name);
