/*
 * Keeps menus as trees of entry widgets and fills each native menu from its tree only when it is
 * built. A change to an entry clears its menu's built_ flag; appendToMenu(0) then refills the
 * native entries from the managed children, while a submenu met on the way adds one popup line and
 * waits for its own turn. Two program-wide maps lead back from a command id to its entry and from
 * a native menu to its owner. Choosing an entry runs its field's command through run_menu_field; a
 * toggle passes through menu_choice_toggled first, which settles the new state.
 */
#include "gui/toolkit/menu_widgets.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "gui/toolkit/command_template.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/menu.h"
#include "runtime/strings.h"
#include "runtime/variables.h"

namespace {

// Entries by command id; the newest entry of an id is kept.
std::map<int32_t, ZORWMenuWidget*>& entries_by_id() {
  // The map is never freed, so an entry destroyed while the program exits can still look itself
  // up.
  static auto* m = new std::map<int32_t, ZORWMenuWidget*>;
  return *m;
}

std::map<const native_menu*, ZORWMenuEx*>& menus_by_native() {
  static auto* m = new std::map<const native_menu*, ZORWMenuEx*>;
  return *m;
}

int32_t id_counter = 36864;

int32_t next_command_id() {
  // The first id handed out is 36865; after 57342 the count goes on from 100, so an id can come
  // round again while an older entry still has it.
  if (++id_counter > 57342) id_counter = 100;
  return id_counter;
}

// An entry made inside a menu takes the next id; one made elsewhere has 0.
int32_t entry_id(ZORWidgetObject* parent) {
  return dynamic_cast<ZORWMenuEx*>(parent) ? next_command_id() : 0;
}

}  // namespace

ZORWMenuWidget* menu_entry_by_id(int32_t id) {
  auto it = entries_by_id().find(id);
  return it == entries_by_id().end() ? nullptr : it->second;
}

ZORWMenuEx* menu_of_native(const native_menu* menu) {
  auto it = menus_by_native().find(menu);
  return it == menus_by_native().end() ? nullptr : it->second;
}

ZORWMenuWidget::ZORWMenuWidget(const char* name, ZORWidgetObject* parent, int32_t id)
    : ZORWidgetObject(name ? name : "!menuwidget!"), parent_menu_(dynamic_cast<ZORWMenuEx*>(parent)), id_(id) {
  // Ids of 0 and -1 mean no command id, so separators, pull-downs and entries outside a menu are
  // not found by id.
  if (id_ > 0) entries_by_id()[id_] = this;
}

ZORWMenuWidget::~ZORWMenuWidget() {
  auto it = entries_by_id().find(id_);
  // A newer entry may have taken over this id; its registration must survive the death of the
  // older one.
  if (it != entries_by_id().end() && it->second == this) entries_by_id().erase(it);
  if (parent_menu_) parent_menu_->removeChild(this);
}

void ZORWMenuWidget::invalidateParent() {
  if (parent_menu_) parent_menu_->invalidate();
}

// A change of what a menu shows only marks the menu; it is rebuilt when it
// is next about to open.
int ZORWMenuWidget::manage(int notify) {
  // A non-zero notify changes the managed flag, and marks the parent only on a real change. With
  // zero the flag stays as it is: the parent is marked if the entry is managed already, and
  // otherwise unmanage(1) finds nothing to do. unmanage() mirrors this.
  if (notify) {
    if (!managed) {
      managed = 1;
      invalidateParent();
    }
    return 0;
  }
  if (managed) invalidateParent();
  else unmanage(1);
  return 0;
}

int ZORWMenuWidget::unmanage(int notify) {
  if (notify) {
    if (managed) {
      managed = 0;
      invalidateParent();
    }
    return 0;
  }
  if (!managed) invalidateParent();
  else manage(1);
  return 0;
}

ZORWMenuEx::ZORWMenuEx(kind_t kind, ZORWidgetObject* parent)
    : ZORWMenuWidget("menu", parent, kind == menu_bar ? 100 : -1) {
  if (parent_menu_) {
    parent_menu_->addChild(this);
    parent_menu_->invalidate();
  }
}

ZORWMenuEx::~ZORWMenuEx() {
  forgetNative();
  // Each child leaves the list as it goes.
  while (!children_.empty()) delete children_.back();
}

void ZORWMenuEx::forgetNative() {
  if (!native_) return;
  // The key is the native menu's address, so it has to leave the map before the native menu is
  // freed.
  menus_by_native().erase(native_.get());
  native_.reset();
}

std::vector<ZORWidgetObject*> ZORWMenuEx::getChildren() const {
  return std::vector<ZORWidgetObject*>(children_.begin(), children_.end());
}

void ZORWMenuEx::addChild(ZORWMenuWidget* child) { children_.push_back(child); }

void ZORWMenuEx::removeChild(ZORWMenuWidget* child) {
  children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void ZORWMenuEx::appendToMenu(int mode) {
  // A menu that is still built adds nothing, not even its popup line in the parent. A parent that
  // clears its entries must therefore invalidate its submenus first.
  if (!needsRebuild()) return;
  if (mode != 0) {
    // The parent is rebuilding: this menu becomes one popup entry of it,
    // and its own entries wait until it opens.
    if (!native_) {
      native_ = std::make_unique<native_menu>();
      menus_by_native()[native_.get()] = this;
    }
    // The entries are about to be lost, and with them the list of submenus to invalidate, so it is
    // done now; the later appendToMenu(0) would find the list empty.
    for (native_menu::entry& e : native_->entries)
      if (e.kind == native_menu::popup)
        if (ZORWMenuEx* m = menu_of_native(e.submenu)) m->invalidate();
    native_->entries.clear();
    built_ = false;
    if (parent_menu_ && parent_menu_->nativeMenu()) {
      native_menu::entry e;
      e.kind = native_menu::popup;
      e.label = label_;
      e.submenu = native_.get();
      parent_menu_->nativeMenu()->entries.push_back(e);
    }
    return;
  }
  if (native_) {
    // Without this a submenu built earlier would return at once from appendToMenu(2) below and
    // vanish from the refilled menu. The submenu pointer serves only as a lookup key, so one whose
    // menu is gone gives none.
    for (native_menu::entry& e : native_->entries)
      if (e.kind == native_menu::popup)
        if (ZORWMenuEx* m = menu_of_native(e.submenu)) m->invalidate();
    native_->entries.clear();
  } else {
    native_ = std::make_unique<native_menu>();
    menus_by_native()[native_.get()] = this;
  }
  native_->bar = id_ != -1;
  // Positions count managed children only, to match the indexes of the native entries: with the
  // second of three children hidden they are 0, -1 and 1.
  int next_position = 0;
  for (ZORWMenuWidget* child : children_) {
    if (child->managed) {
      child->appendToMenu(2);
      child->position = next_position++;
    } else {
      child->position = -1;
    }
  }
  if (parent_menu_ && parent_menu_->needsRebuild()) {
    native_menu::entry e;
    e.kind = native_menu::popup;
    e.label = label_;
    e.submenu = native_.get();
    if (parent_menu_->nativeMenu()) parent_menu_->nativeMenu()->entries.push_back(e);
  }
  built_ = true;
}

ZORWMenuSeparator::ZORWMenuSeparator(ZORWidgetObject* parent) : ZORWMenuWidget("menuseparator", parent, -1) {
  if (parent_menu_) parent_menu_->addChild(this);
}

void ZORWMenuSeparator::appendToMenu(int) {
  if (!parent_menu_ || !parent_menu_->nativeMenu()) return;
  native_menu::entry e;
  e.kind = native_menu::separator;
  parent_menu_->nativeMenu()->entries.push_back(e);
}

ZORWMenuLabel::ZORWMenuLabel(const char* name, ZORWidgetObject* parent, const char* label)
    : ZORWMenuWidget(name ? name : "menulabel", parent, entry_id(parent)) {
  setLabel(label);
  if (parent_menu_) {
    parent_menu_->addChild(this);
    parent_menu_->invalidate();
  }
}

void ZORWMenuLabel::appendToMenu(int) {
  if (!parent_menu_ || !parent_menu_->nativeMenu()) return;
  native_menu::entry e;
  e.kind = native_menu::title;
  e.label = label_;
  // Only the native copy is in capitals; label_ keeps its case for getValue(). The unsigned char
  // parameter matters because toupper is undefined for negative values.
  std::transform(e.label.begin(), e.label.end(), e.label.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  e.id = id_;
  e.enabled = false;
  parent_menu_->nativeMenu()->entries.push_back(e);
}

ZORWMenuVarLabel::ZORWMenuVarLabel(ZORWidgetObject* parent, const char* variable)
    : ZORWMenuLabel("menu_varlabel", parent, ""), variable_(variable ? variable : "") {
  char* value = gui_get_variable_string(variable_.c_str(), 1);
  if (!value) value = gui_get_variable_string(variable_.c_str(), 0);
  setLabel(value ? value : "VarLabel");
  free_string(value);
  // The watch holds a bare pointer to this label, so the destructor must remove it with the same
  // arguments.
  gui_watch_variable(variable_.c_str(), follow, this, 1);
}

ZORWMenuVarLabel::~ZORWMenuVarLabel() { gui_unwatch_variable(variable_.c_str(), follow, this, 1); }

void ZORWMenuVarLabel::follow(const char*, const char* value, const char* second, void* data) {
  auto* self = static_cast<ZORWMenuVarLabel*>(data);
  // The second text stands in when there is no value; with neither, the label keeps what it shows.
  if (!value) value = second;
  if (!value) return;
  self->setLabel(value);
  self->invalidateParent();
}

ZORWMenuItemEx::ZORWMenuItemEx(const char* label, ZORWidgetObject* parent)
    : ZORWMenuLabel("menuitem", parent, label) {}

ZORWMenuItemEx::ZORWMenuItemEx(const char* name, const char* label, ZORWidgetObject* parent)
    : ZORWMenuLabel(name, parent, label) {}

void ZORWMenuWidget::setField(ZORWFormField* field) {
  // The entry takes ownership and any earlier field is deleted. The field's link back to the entry
  // is what showState() and show() use to mark the menu.
  field_.reset(field);
  if (field) field->widget = this;
  setCallbacks(field);
}

void ZORWMenuItemEx::setSensitive(int flag) {
  enabled = flag != 0;
  invalidateParent();
}

void ZORWMenuItemEx::appendToMenu(int) {
  if (!parent_menu_ || !parent_menu_->nativeMenu()) return;
  native_menu::entry e;
  e.kind = native_menu::item;
  // Unlike a title line, a command entry keeps the case of its label.
  e.label = label_;
  e.id = id_;
  e.enabled = enabled;
  parent_menu_->nativeMenu()->entries.push_back(e);
}

// What a menu choice runs is what "repeat_last_menu" runs again.
int run_menu_field(ZORWFormField* field) {
  // The line is remembered before it runs, so a menu choice made by the command itself would
  // replace it as the last one.
  if (std::optional<std::string> line = field->commandText()) remember_menu_command(line->c_str());
  return field->runCommand().value_or(0);
}

int ZORWMenuItemEx::activate() {
  // When context help takes the click, the choice counts as handled and no command runs.
  if (zorw_take_context_help(this)) return 1;
  return field() ? run_menu_field(field()) : 0;
}

ZORWMenuChoiceField::ZORWMenuChoiceField(const zorw_field_spec* spec, bool toggle,
                                         const std::optional<std::string>& on_template,
                                         const std::optional<std::string>& off_template)
    : ZORWFormField(nullptr, spec, FIELD_MENU_CHOICE), toggle(toggle) {
  // Without a variable, and with no form to load from, the entry starts
  // from its initial value.
  if (!name && spec && !spec->initial.empty()) value = loadedValue = savedValue = spec->initial;
  // Only the exact word "on" starts the entry on; no value, or "ON", means off.
  onState = value && *value == "on";
  if (!toggle) return;
  onTemplate = on_template, offTemplate = off_template;
  changeCallback = menu_choice_toggled;
  immediate = true;
}

void ZORWMenuChoiceField::showState(bool on) {
  onState = on;
  // Value and companion variable are set before updateDerived(), so what it derives comes from the
  // new state.
  setValue(on ? "on" : "off");
  if (name) gui_set_companion_quietly(name->c_str(), on ? "on" : "off");
  updateDerived();
  if (auto* entry = dynamic_cast<ZORWMenuWidget*>(widget)) entry->invalidateParent();
}

void ZORWMenuChoiceField::show() {
  updateDerived();
  if (auto* entry = dynamic_cast<ZORWMenuWidget*>(widget)) entry->invalidateParent();
}

void ZORWMenuChoiceField::bindRadioGroup(const char* group) {
  // The group names its member by the member's ID.
  if (!toggle || !group || !*group || !name || radioGroup) return;
  // Set only for a toggle that has a name, which lets menu_choice_toggled use the name unchecked
  // whenever there is a group. A second call changes nothing.
  radioGroup = group;
  watch_field_companion(this);
  bind_radio_group(this, group, onState);
}

int menu_choice_toggled(char* text, ZORWDescription* description) {
  // A toggle's command may choose another toggle: that one only shows it.
  static bool in_progress = false;
  auto* field = static_cast<ZORWMenuChoiceField*>(description);
  if (in_progress || !field) return 0;
  const std::string state = text ? text : "";
  // Any text but "on" means off, and a state the field already has runs nothing.
  if ((state == "on") == field->onState) return 0;
  in_progress = true;
  field->showState(state == "on");
  // Only turning on writes the group variable; turning off leaves it alone here. The command runs
  // after this, with the new state already in place.
  if (field->onState && field->radioGroup) gui_guarded_set(field->radioGroup->c_str(), field->name->c_str());
  if (field->immediate) run_menu_field(field);
  in_progress = false;
  return 1;
}

ZORWMenuToggle::ZORWMenuToggle(ZORWidgetObject* parent, const char* label)
    : ZORWMenuItemEx("menutoggle", label, parent) {}

ZORWMenuChoiceField* ZORWMenuToggle::choice() const { return dynamic_cast<ZORWMenuChoiceField*>(field()); }

void ZORWMenuToggle::setChecked(int flag) {
  // Changes the mark alone: the field's value, its variable and the command are not touched.
  if (ZORWMenuChoiceField* c = choice()) c->onState = flag != 0;
  invalidateParent();
}

void ZORWMenuToggle::appendToMenu(int mode) {
  // The same test as in the base method is needed here, since that one would return without adding
  // an entry and back() would not be this toggle's.
  if (!parent_menu_ || !parent_menu_->nativeMenu()) return;
  ZORWMenuItemEx::appendToMenu(mode);
  const ZORWMenuChoiceField* c = choice();
  parent_menu_->nativeMenu()->entries.back().checked = c && c->onState;
}

int ZORWMenuToggle::activate() {
  ZORWMenuChoiceField* c = choice();
  if (!c || !c->changeCallback || !parent_menu_ || !parent_menu_->nativeMenu() || position < 0) return 0;
  const std::vector<native_menu::entry>& shown = parent_menu_->nativeMenu()->entries;
  // A parent's rebuild can empty this menu's native entries while the children keep their old
  // positions, so a position may lie past the end.
  if (static_cast<size_t>(position) >= shown.size()) return 0;
  char on[] = "on", off[] = "off";
  // The new state is the opposite of the mark as drawn, not of the field. If the mark was drawn
  // clear and the field has since turned on, "on" is passed, matches the field, and no command
  // runs.
  return c->changeCallback(shown[static_cast<size_t>(position)].checked ? off : on, c);
}
