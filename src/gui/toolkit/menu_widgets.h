// The menus that the menu definitions describe: the main window's menu bar,
// its pull-down menus and their entries.  A menu keeps its entries as child
// widgets and builds its native menu from the managed ones only when it is
// about to be shown, so hiding or showing an entry just marks the menu for
// rebuilding.  Entries carry command ids from one program-wide counter; the
// main frame hands a chosen id back to its entry, which runs the command of
// its value field.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/toolkit/form.h"
#include "gui/toolkit/widget.h"

class ZORWMenuEx;

// The native menu the toolkit draws: its entries in order.
struct native_menu {
  enum entry_kind { item, separator, title, popup };
  struct entry {
    entry_kind kind = item;
    std::string label;
    int32_t id = -1;
    bool enabled = true;
    bool checked = false;            // toggle entries
    native_menu* submenu = nullptr;  // popup entries
  };
  bool bar = false;
  std::vector<entry> entries;
};

class ZORWMenuWidget : public ZORWidgetObject {
 public:
  ZORWMenuWidget(const char* name, ZORWidgetObject* parent, int32_t id);
  // Leaves its parent menu.
  ~ZORWMenuWidget() override;
  const char* className() const override { return "ZORWMenuWidget"; }
  void realize() override { appendToMenu(0); }
  int manage(int notify) override;
  int unmanage(int notify) override;
  std::string getValue() const override { return label_; }
  void setValue(const char* text) override { setLabel(text); }
  virtual void setLabel(const char* text) { label_ = text ? text : ""; }
  virtual void appendToMenu(int mode) = 0;
  virtual bool isBuilt() const { return position != -1; }
  virtual void invalidate() {}
  virtual int activate() { return 0; }

  const std::string& label() const { return label_; }
  ZORWMenuEx* parentMenu() const { return parent_menu_; }
  int32_t commandId() const { return id_; }
  // The entry's place in its parent's native menu, -1 while not in it.
  int position = -1;
  // Marks the menu holding the entry for rebuilding before it opens again.
  void invalidateParent();
  // The entry's value field, owned by the entry; none for most menus and
  // lines.
  void setField(ZORWFormField* field);
  ZORWFormField* field() const { return field_.get(); }

 protected:
  std::string label_;
  ZORWMenuEx* parent_menu_ = nullptr;
  int32_t id_;

 private:
  std::unique_ptr<ZORWFormField> field_;
};

// A menu: the menu bar, a pull-down or a cascade.
class ZORWMenuEx : public ZORWMenuWidget {
 public:
  enum kind_t { menu_bar, pull_down };
  ZORWMenuEx(kind_t kind, ZORWidgetObject* parent);
  ~ZORWMenuEx() override;
  const char* className() const override { return "ZORWMenuEx"; }
  std::vector<ZORWidgetObject*> getChildren() const override;
  void appendToMenu(int mode) override;
  bool isBuilt() const override { return built_; }
  void invalidate() override { built_ = false; }
  bool needsRebuild() const { return !native_ || !built_; }
  void addChild(ZORWMenuWidget* child);
  void removeChild(ZORWMenuWidget* child);
  native_menu* nativeMenu() const { return native_.get(); }

 private:
  void forgetNative();
  bool built_ = false;
  std::vector<ZORWMenuWidget*> children_;
  std::unique_ptr<native_menu> native_;
};

class ZORWMenuSeparator : public ZORWMenuWidget {
 public:
  explicit ZORWMenuSeparator(ZORWidgetObject* parent);
  void appendToMenu(int mode) override;
};

// A title line that cannot be chosen.
class ZORWMenuLabel : public ZORWMenuWidget {
 public:
  ZORWMenuLabel(const char* name, ZORWidgetObject* parent, const char* label);
  void appendToMenu(int mode) override;
};

// A text line that shows a GUI variable's value, following its changes.
class ZORWMenuVarLabel : public ZORWMenuLabel {
 public:
  ZORWMenuVarLabel(ZORWidgetObject* parent, const char* variable);
  ~ZORWMenuVarLabel() override;

 private:
  static void follow(const char* name, const char* value, const char* second, void* data);
  std::string variable_;
};

// A command entry: choosing it runs its value field's command.
class ZORWMenuItemEx : public ZORWMenuLabel {
 public:
  ZORWMenuItemEx(const char* label, ZORWidgetObject* parent);
  void setSensitive(int flag) override;
  void appendToMenu(int mode) override;
  int activate() override;
  bool enabled = true;

 protected:
  ZORWMenuItemEx(const char* name, const char* label, ZORWidgetObject* parent);
};

// The value field of a menu entry.  A toggle's check mark is its on state;
// its command is expanded with the template of the state it turns to.
class ZORWMenuChoiceField : public ZORWFormField {
 public:
  ZORWMenuChoiceField(const zorw_field_spec* spec, bool toggle, const std::optional<std::string>& on_template,
                      const std::optional<std::string>& off_template);
  // Makes the toggle one of a radio group: the GUI variable of that name
  // holds the ID of the member that is on, so turning one on turns the
  // others off.  The variable, when it names a member, decides which
  // starts on; otherwise a member that starts on takes the group.
  void bindRadioGroup(const char* group);
  // The on state and what shows it, without running the command.
  void showState(bool on);
  void show() override;
  const bool toggle;
  std::optional<std::string> radioGroup;
};

// The change function of a toggle entry: the new state "on" or "off".
int menu_choice_toggled(char* text, ZORWDescription* field);

// A command entry with a check mark; choosing it turns the mark over.
class ZORWMenuToggle : public ZORWMenuItemEx {
 public:
  ZORWMenuToggle(ZORWidgetObject* parent, const char* label);
  void setChecked(int flag) override;
  void appendToMenu(int mode) override;
  int activate() override;

 private:
  ZORWMenuChoiceField* choice() const;
};

// The entry of a command id, or none.
ZORWMenuWidget* menu_entry_by_id(int32_t id);
// The menu that owns a native menu, or none.
ZORWMenuEx* menu_of_native(const native_menu* menu);

// The menu definitions: the menu bar read from its source (the menu file of
// -m / -menu, else "menubar") into the menu-bar widget; 0 on success, 1 after
// a reported error.
int read_menubar_source(ZORWMenuEx* bar);
// The popup menus of the drawing window from the source "menus" into the
// popup-menu table; 0 on success, 1 when the source is missing or fails.
int read_menus_config();
// The menu file named on the command line; empty when none was.
const std::string& menu_file_name();
void set_menu_file_name(const std::string& name);
