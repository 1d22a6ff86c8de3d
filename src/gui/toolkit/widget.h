// The widget tree of every form, menu bar and tool bar, independent of the
// window system: a widget asks its native window only to show, hide,
// enable and move, so the whole tree and its layout run without a display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/toolkit/widget_events.h"

class ZORWManager;
class ZORWFormObject;

// Flags of a window move, as the platform's positioning call takes them.
enum : unsigned {
  ZORW_NOSIZE = 0x1,
  ZORW_NOMOVE = 0x2,
  ZORW_NOZORDER = 0x4,
  ZORW_NOACTIVATE = 0x10,
  ZORW_SHOWWINDOW = 0x40,
  ZORW_HIDEWINDOW = 0x80,
};

// What a widget needs of the native window that realises it.  The native
// layer implements it; a widget without a window simply has none.
class ZORWindow {
 public:
  virtual ~ZORWindow() = default;
  virtual void show(bool on) = 0;
  virtual void enable(bool on) = 0;
  // Moves and sizes the window in its parent's client area; the flags say
  // which of the two to leave as they are.
  virtual void move(int x, int y, int cx, int cy, unsigned flags) = 0;
  // False once the window has been destroyed under the widget.
  virtual bool alive() const { return true; }
  // The window's rectangle in its parent's client coordinates.
  virtual bool rectInParent(int* left, int* top, int* right, int* bottom) const = 0;
};

// The callback kinds a widget runs.
enum ZORWCallbackKind : int32_t {
  ZORW_DESTROYED = 0,
  ZORW_HELP = 1,
  ZORW_VALUE_CHANGED = 2,
  ZORW_ACTIVATED = 3,
  ZORW_ACTION_PRESSED = 4,
  ZORW_KEY_PRESSED = 5,
  ZORW_EXTENDED_SELECTION_CHANGED = 6,
  ZORW_SELECTION_CHANGED = 7,
};

// Colour codes a widget keeps for its text and background.
enum : int32_t {
  ZORW_BUTTON_TEXT = 0,
  ZORW_BUTTON_FACE = 7,
  ZORW_BUTTON_HIGHLIGHT = 247,
  ZORW_BUTTON_SHADOW = 248,
  ZORW_RED = 249,
  ZORW_WHITE = 255,
};

class ZORWidgetObject : public ZORWEventMapHolder {
 public:
  explicit ZORWidgetObject(const char* name = nullptr) : name_(name ? name : "") {}
  // Runs the destroyed callbacks before anything of the widget goes.
  ~ZORWidgetObject() override;

  const std::string& name() const { return name_; }
  void setName(const char* name) { name_ = name ? name : ""; }
  // The class's own name, for the "is kind of" tests of the layout code.
  virtual const char* className() const { return "ZORWidgetObject"; }

  virtual ZORWindow* getWindow() const { return nullptr; }
  virtual void realize() {}
  virtual int manage(int notify);
  virtual int unmanage(int notify);
  virtual void setMapped(int flag) { mapped = flag; }
  virtual void raise() {}
  virtual ZORWFormObject* asWidget() { return nullptr; }
  // The children in order; leaves have none.
  virtual std::vector<ZORWidgetObject*> getChildren() const { return {}; }
  virtual void setIndicatorType(int) {}
  virtual void setChecked(int) {}
  virtual void refresh() {}
  virtual void getGeometry(int*, int*, int*, int*) const {}
  virtual ZORWManager* getParent() const { return nullptr; }
  virtual void setSensitive(int) {}
  // The widget's value text, empty when it has none.
  virtual std::string getValue() const { return {}; }
  virtual void setValue(const char*) {}
  virtual ZORWManager* asManager() { return nullptr; }
  // A command from the native control (control id in the low 16 bits, the
  // notification code in the high ones); nonzero when handled.
  virtual int handleCommand(uint32_t, void*) { return 0; }
  virtual int isShell() const { return 0; }

  // Binds the widget to a value field's activate and change functions.
  void setCallbacks(ZORWDescription* record);
  ZORWDescription* bindingRecord() const { return binding_; }
  // Runs the kind's callbacks: one alone decides the result; with two or
  // more every one runs and the result is 1.
  int runCallbacks(int32_t kind);

  // The topic context help shows for the widget and those inside it
  // without one of their own (a form's root carries the form's).
  std::optional<std::string> helpTag;
  // The help tag of the widget or of the nearest widget around it.
  const std::string* contextHelpTag();

  int32_t mapped = 1;
  int32_t managed = 1;
  int32_t foreground = ZORW_BUTTON_TEXT;
  int32_t background = ZORW_BUTTON_FACE;
  int32_t group = -1;

 private:
  std::string name_;
  ZORWDescription* binding_ = nullptr;
};

// A widget with geometry: every element that takes part in a layout.
class ZORWFormObject : public ZORWidgetObject {
 public:
  // The parent adopts the new widget as its last step.
  ZORWFormObject(const char* name, ZORWManager* parent);

  const char* className() const override { return "ZORWFormObject"; }
  int manage(int notify) override;
  int unmanage(int notify) override;
  void setMapped(int flag) override;
  ZORWFormObject* asWidget() override { return this; }
  void getGeometry(int* x, int* y, int* w, int* h) const override;
  ZORWManager* getParent() const override { return parent_; }
  void setSensitive(int flag) override;

  virtual void relayout(int recompute);
  virtual void resizeTo(int w, int h);
  // The upward propagation of a change of this widget's size.
  virtual void geometryRequest(int force);
  virtual void computePreferredSize(int recursive) = 0;
  virtual void setSize(int w, int h, int no_apply);
  virtual void setPosition(int x, int y, int no_apply);
  virtual void applyGeometry();
  virtual void moveWindow(int x, int y, int cx, int cy);
  int isSensitive() const { return sensitive; }
  virtual void setSensitiveFlag(int flag);
  // None for an empty label.
  const char* getLabel() const { return label_.empty() ? nullptr : label_.c_str(); }
  virtual void setLabel(const char* text) {
    if (text) label_ = text;
  }
  // For a widget made without parent and attached later.
  void adopt(ZORWManager* manager);

  int32_t x = 0, preferredWidth = 0, width = 0;
  int32_t y = 0, preferredHeight = 0, height = 0;
  int32_t innerPaddingV = 0, innerPaddingH = 0;
  int32_t topMargin = 0, bottomMargin = 0, leftMargin = 0, rightMargin = 0;
  int32_t resizable = 0;
  int32_t portion = 0;
  int32_t recomputeChildren = 1;
  int32_t sensitive = 1;
  int32_t lastWidth = 0, lastHeight = 0, lastX = 0, lastY = 0;
  int32_t placed = 0;

 protected:
  ZORWManager* parent_ = nullptr;
  std::string label_;
};

// A widget that holds others: it batches its children's window moves and
// routes the commands of their controls to them.
class ZORWManager : public ZORWFormObject {
 public:
  ZORWManager(const char* name, ZORWManager* parent) : ZORWFormObject(name, parent) {}
  ~ZORWManager() override;

  const char* className() const override { return "ZORWManager"; }
  ZORWManager* asManager() override { return this; }
  virtual void addChild(ZORWFormObject* child) = 0;
  virtual int dispatchCommand(uint32_t command, void* argument);
  virtual int addToolTip(ZORWidgetObject*) { return 0; }
  virtual int* controlIdCounter() { return nullptr; }

  // A batch of window moves that appear together when it ends.
  bool beginDeferral(int count_hint);
  void endDeferral();
  bool deferralOpen() const { return batch_ != nullptr; }
  bool deferShow(ZORWindow* window, bool show);
  bool deferMove(ZORWindow* window, int x, int y, int cx, int cy, unsigned flags);
  void bindCommand(int id, ZORWidgetObject* widget);
  const std::vector<std::pair<int, ZORWidgetObject*>>& commandBindings() const { return bindings_; }

 private:
  struct pending_move {
    ZORWindow* window;
    int x, y, cx, cy;
    unsigned flags;
  };
  std::vector<pending_move>* batch_ = nullptr;
  std::vector<std::pair<int, ZORWidgetObject*>> bindings_;
};

// Context help: after zorw_enter_context_help the next click on a widget
// shows that widget's help topic instead of acting.
void zorw_enter_context_help();
bool zorw_context_help_pending();
// When context help is pending: shows the widget's topic, ends it and
// answers true, so that the click does nothing else.
bool zorw_take_context_help(ZORWidgetObject* widget);

// The runtime class test of the layout code.
bool zorw_is_kind_of(const ZORWidgetObject* widget, const char* class_name);
