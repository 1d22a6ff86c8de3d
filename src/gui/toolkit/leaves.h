// The leaf widgets that show a text or react to a click (labels, push
// buttons, separators, text fields) and the action area, the row of OK /
// Apply / Cancel / Help buttons at the foot of a form.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gui/toolkit/managers.h"

class ZORWLabel : public ZORWMarginalFormLeaf {
 public:
  ZORWLabel(const char* name, ZORWManager* parent, const char* text);
  const char* className() const override { return "ZORWMarginalFormLeaf"; }
  void computePreferredSize(int) override;
  std::string getValue() const override { return text_; }
  void setValue(const char* text) override;
  // The text's colour (0xRRGGBB) when it is not the face's text colour,
  // and the face behind it.
  std::optional<uint32_t> textColour, faceColour;

 private:
  std::string text_;
};

class ZORWPushButton : public ZORWMarginalFormLeaf {
 public:
  // Without adopt the button has no parent: the caller places it.
  ZORWPushButton(const char* label, ZORWManager* parent, bool adopt, bool owner_drawn = true);
  const char* className() const override { return "ZORWMarginalFormLeaf"; }
  void computePreferredSize(int) override;
  void setValue(const char* text) override { label_ = text ? text : ""; }
  // A click (notification 0) runs the activated callbacks and, when they
  // answer 0, the action-pressed ones.
  int handleCommand(uint32_t command, void* argument) override;
  // A member of a radio group is drawn pressed while it is on.
  void setChecked(int flag) override { pressed_ = flag != 0; }
  bool pressed() const { return pressed_; }

 private:
  bool pressed_ = false;
};

struct gui_pixmap;

// A push button that shows a named picture instead of a label; without a
// command it is a flat picture that takes no clicks.
class ZORWPixmapButton : public ZORWPushButton {
 public:
  ZORWPixmapButton(const char* name, ZORWManager* parent, gui_pixmap* pixmap, bool has_command = true);
  void computePreferredSize(int) override;
  gui_pixmap* pixmap() const { return pixmap_; }
  bool hasCommand() const { return has_command_; }

 private:
  gui_pixmap* pixmap_;
  bool has_command_;
};

// A check box, or a radio button of a group: a click turns a check box
// over and always checks a radio button.
class ZORWToggleButton : public ZORWMarginalFormLeaf {
 public:
  ZORWToggleButton(const char* name, ZORWManager* parent, const char* label, bool radio);
  const char* className() const override { return "ZORWMarginalFormLeaf"; }
  void computePreferredSize(int) override;
  void setIndicatorType(int type) override { radio_ = type == 2; }
  void setChecked(int flag) override { checked_ = flag != 0; }
  std::string getValue() const override { return checked_ ? "on" : "off"; }
  int handleCommand(uint32_t command, void* argument) override;
  bool radio() const { return radio_; }
  bool checked() const { return checked_; }

 private:
  bool radio_;
  bool checked_ = false;
};

// A drop-down choice: a button showing the chosen entry of a menu of
// text entries, each entry's name its value.
class ZORWOption : public ZORWMarginalFormLeaf {
 public:
  ZORWOption(const char* name, ZORWManager* parent);
  const char* className() const override { return "ZORWMarginalFormLeaf"; }
  void computePreferredSize(int) override;
  // The chosen entry's value; empty with none chosen.
  std::string getValue() const override;
  void addEntry(const char* label, const char* value);
  // Shows the entry (-1: none) without telling anyone.
  void selectEntry(int index) { selected_ = index >= 0 && index < count() ? index : -1; }
  // The user's choice: shown, and the change callbacks follow.
  void choose(int index);
  int count() const { return static_cast<int>(entries_.size()); }
  int selected() const { return selected_; }
  const std::string& entryValue(int i) const { return entries_[i].second; }
  const std::string& entryLabel(int i) const { return entries_[i].first; }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;  // label, value
  int selected_ = -1;
};

// A list box of texts with single or extended selection.  The rows are
// drawn by the toolkit; the changed range lets whoever fills the list
// bring what it changed into view.
class ZORWList : public ZORWFormLeaf {
 public:
  // Notification codes of handleCommand (the high 16 bits).
  static constexpr uint32_t kSelectionChange = 1, kDoubleClick = 2;
  ZORWList(const char* name, ZORWManager* parent, bool extended, int visible_items);
  void computePreferredSize(int) override;
  // With no texts, or an empty first one, the list stays empty.
  void setItems(const std::vector<std::string>& texts);
  const std::vector<std::string>& getItems() const { return items_; }
  std::vector<std::string> getSelectedTexts() const;
  // Selected indices, 1-based unless zero_based; empty when none.
  std::vector<int> getSelection(bool zero_based) const;
  // Single selection: makes the item current; extended: adds it.
  void select(int index);
  void deselect(int index);
  void deselectAll();
  void noteChanged(int index);
  void clearChanged() { first_changed_ = last_changed_ = -1; }
  // Scrolls so that the changed range is seen.
  void showChanged();
  // A selection change runs the selection callbacks (the extended ones
  // for an extended list); a double click runs the activated ones.
  int handleCommand(uint32_t command, void* argument) override;
  bool extended() const { return extended_; }
  int visibleItems() const { return visible_; }
  int topIndex() const { return top_; }
  void setTopIndex(int top) { top_ = std::max(0, top); }
  bool isSelected(int index) const;
  // The item selected or deselected last (-1 for none).
  int caret() const { return caret_; }

 private:
  bool valid(int index) const { return index >= 0 && index < static_cast<int>(items_.size()); }
  int caret_ = -1;
  std::vector<std::string> items_;
  std::vector<bool> selected_;
  bool extended_;
  int visible_;
  int current_ = -1;
  int top_ = 0;
  int first_changed_ = -1, last_changed_ = -1;
};

// A slider over a range of integers, with a readout of its value and a
// label, both placed beside the slider by the scale.
class ZORWScale : public ZORWFormLeaf {
 public:
  ZORWScale(const char* name, const char* label, ZORWManager* parent, int minimum, int maximum, int value,
            bool horizontal, bool show_value);
  ~ZORWScale() override;
  void computePreferredSize(int) override;
  void setSize(int w, int h, int no_apply) override;
  std::string getValue() const override { return std::to_string(value_); }
  void setValue(const char* text) override;
  // The slider moved: the value, then the change callbacks.
  void slide(int value);
  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }
  int tickFrequency() const { return tick_; }
  ZORWLabel* readout() const { return readout_; }
  ZORWLabel* label() const { return label_widget_; }
  const bool horizontal;

 private:
  void place(int main_size, int cross_size, int no_apply);
  int minimum_, maximum_, value_, tick_;
  ZORWLabel* readout_ = nullptr;
  ZORWLabel* label_widget_ = nullptr;
};

// A toggle shown as a square of a colour: filled while on, only its
// outline while off, so that what it switches shows in its own colour.
class ZORWColourToggle : public ZORWMarginalFormLeaf {
 public:
  ZORWColourToggle(const char* name, ZORWManager* parent, uint32_t rgb, bool checked, int size);
  void computePreferredSize(int) override;
  void setChecked(int flag) override { checked_ = flag != 0; }
  bool checked() const { return checked_; }
  std::string getValue() const override { return checked_ ? "on" : "off"; }
  // A click turns it over; the change callbacks follow.
  int handleCommand(uint32_t command, void* argument) override;
  uint32_t rgb;
  // The side of the square in pixels.
  const int size;

 private:
  bool checked_;
};

// A read-only window of lines of text, scrolled by whole lines, with a
// selection (a range of character offsets) that it brings into view.
class ZORWTextWindow : public ZORWFormLeaf {
 public:
  ZORWTextWindow(const char* name, ZORWManager* parent, int characters_per_line, int lines);
  void computePreferredSize(int) override;
  std::string getValue() const override { return text_; }
  void setValue(const char* text) override;
  void append(const std::string& more);
  const std::string& text() const { return text_; }
  // The offsets at which lines start (the first is 0).
  const std::vector<size_t>& lineStarts() const { return starts_; }
  int lineCount() const { return static_cast<int>(starts_.size()); }
  // The lines that fit in the window's height.
  int visibleLines() const;
  int topLine() const { return top_; }
  // Scrolls so that the line is the first shown, kept within the text.
  void scrollTo(int line);
  void scrollBy(int lines) { scrollTo(top_ + lines); }
  size_t selectionStart() const { return sel_start_; }
  size_t selectionEnd() const { return sel_end_; }
  // Selects [start, end) and scrolls its first line into view; an empty
  // range is the caret.
  void select(size_t start, size_t end);
  void caretToEnd() { select(text_.size(), text_.size()); }

 private:
  void findLines();
  std::string text_;
  std::vector<size_t> starts_{0};
  int characters_per_line_, lines_;
  int top_ = 0;
  size_t sel_start_ = 0, sel_end_ = 0;
};

// One band of boxes per layer: the free share of a cell's capacity toward
// each side, across it each way and for vias, as stipples and percentages.
// Its owner gives the values; a row whose first value is -1 shows nothing.
class ZORWTileView : public ZORWFormLeaf {
 public:
  static constexpr int kWidth = 352, kRowHeight = 84, kHeading = 36;
  // The values in the order they are given to showValues.
  enum : int { kTop, kBottom, kLeft, kRight, kAcrossH, kAcrossV, kVia, kValueKinds };
  ZORWTileView(ZORWManager* parent, int rows);
  const char* className() const override { return "ZORWTileView"; }
  void computePreferredSize(int) override;
  // Seven arrays of one value per row.
  void showValues(const double* top, const double* bottom, const double* left, const double* right,
                  const double* h, const double* v, const double* via);
  // Every row back to showing nothing.
  void clearValues();
  int rows() const { return rows_; }
  double value(int row, int kind) const { return values_[static_cast<size_t>(row * kValueKinds + kind)]; }
  // Run before each paint so that what is shown is the owner's latest.
  void (*beforePaint)() = nullptr;

 private:
  int rows_;
  std::vector<double> values_;
};

class ZORWSeparator : public ZORWFormLeaf {
 public:
  ZORWSeparator(const char* name, ZORWManager* parent, int orientation, int inset = 0)
      : ZORWFormLeaf(name, parent), orientation(orientation), inset(inset) {}
  void computePreferredSize(int) override;
  const int orientation;
  const int inset;
};

// Keeps of typed text what a number may hold: digits, a "-" in the first
// place and, unless integer, the first "."; everything else is dropped.
std::string numeric_filter(const std::string& text, bool integer);

class ZORWTextField : public ZORWMarginalFormLeaf {
 public:
  ZORWTextField(const char* name, ZORWManager* parent, const char* text, bool numeric, bool integer,
                int characters_per_line = 0, int lines = 1);
  const char* className() const override { return "ZORWMarginalFormLeaf"; }
  void computePreferredSize(int) override;
  std::string getValue() const override { return text_; }
  void setValue(const char* text) override;
  // Text as the user types it: a numeric field keeps only what a number
  // may hold; the change callbacks follow.  True when anything was dropped.
  bool type(const char* text);
  // Return typed in the field: true when the field itself took it (the
  // form's default button then stays as it is).
  virtual bool enter() { return false; }
  const bool numeric, integer;
  // Claims a key press before it types into the field (the window system's
  // key name, the text it types, the modifiers held); true when consumed.
  bool (*keyPressed)(const std::string& sym, const std::string& text, unsigned modifiers) = nullptr;

 private:
  std::string text_;
  int characters_per_line_, lines_;
};

// A file name field with a "Browse..." button beside it.
class ZORWFileField : public ZORWTextField {
 public:
  ZORWFileField(const char* name, ZORWManager* parent, bool must_exist);
  ~ZORWFileField() override { delete browse_; }
  void computePreferredSize(int recursive) override;
  void setSize(int w, int h, int no_apply) override;
  void setPosition(int x, int y, int no_apply) override;
  // A click on the button (notification 0) browses for a file.
  int handleCommand(uint32_t command, void* argument) override;
  // Builds the dialog's filter from "label (*.ext)|..." pieces; the field
  // shows the first pattern unless the filter text starts with "|".
  void setFilter(const char* specification);
  const std::string& filter() const { return filter_; }
  ZORWPushButton* browseButton() const { return browse_; }
  const bool mustExist;

 private:
  int textWidth() const;
  ZORWPushButton* browse_;
  std::string filter_;
};

struct ZORWActionSpec;
// What a button of the action area runs: (button, its specification, 0).
using ZORWActionFn = int (*)(ZORWidgetObject* button, ZORWActionSpec* spec, int);
struct ZORWActionSpec {
  ZORWActionFn function = nullptr;
  std::string label;
  bool isDefault = false;
  void* data = nullptr;
  // The command line the button runs, for buttons that run one.
  std::string command;
};

class ZORWActionArea : public ZORWManager {
 public:
  // The buttons are bound under control ids 90, 91, ... in order.
  ZORWActionArea(const char* name, ZORWManager* parent, std::vector<ZORWActionSpec>* specs, bool compact);
  ~ZORWActionArea() override;
  const char* className() const override { return "ZORWActionArea"; }
  // The buttons are reached through the bindings only.
  void addChild(ZORWFormObject*) override {}
  void computePreferredSize(int recursive) override;
  void setSize(int w, int h, int no_apply) override;
  ZORWPushButton* defaultButton() const { return default_; }
  ZORWPushButton* button(int i) const { return buttons_[i]; }
  int count() const { return static_cast<int>(buttons_.size()); }

  static constexpr int kMargin = 4;

 private:
  std::vector<ZORWPushButton*> buttons_;
  bool compact_;
  ZORWPushButton* default_ = nullptr;
  int sum_ = 0, widest_ = 0, tallest_ = 0;
};
