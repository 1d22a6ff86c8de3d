/*
 * Gives the leaf widgets of a form their preferred sizes, their values and their answers to input.
 * Sizes are built from toolkit_metrics() plus the margins and paddings the constructors set, so
 * computePreferredSize() has to run again after one of these or the content changes. Input arrives
 * through handleCommand(), or through type(), choose() and slide(); these store the new state
 * before they run the callbacks, so a callback reads the new value. The file field, the scale and
 * the action area hold inner widgets, which they measure and place themselves.
 */
#include "gui/toolkit/leaves.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "gui/toolkit/bitmaps.h"
#include "gui/toolkit/text_metrics.h"

namespace {

std::string without_trailing_line_ends(const char* text) {
  std::string s = text ? text : "";
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == '\n' || s[n - 1] == '\r')) --n;
  // A text of nothing but line ends keeps its first character.
  if (n == 0 && !s.empty()) n = 1;
  return s.substr(0, n);
}

// Runs an action specification's function when the button is pressed.
class action_handler : public ZORWEventHandler {
 public:
  // The specification is borrowed: it lives in the vector given to ZORWActionArea, which must
  // neither be freed nor grow while the button can fire.
  explicit action_handler(ZORWActionSpec* spec) : ZORWEventHandler(ZORW_ACTION_PRESSED, nullptr), spec_(spec) {}
  int fire(ZORWEventMapHolder* holder) override {
    return spec_->function(dynamic_cast<ZORWidgetObject*>(holder), spec_, 0);
  }

 private:
  ZORWActionSpec* spec_;
};

}  // namespace

ZORWLabel::ZORWLabel(const char* name, ZORWManager* parent, const char* text)
    : ZORWMarginalFormLeaf(name, parent), text_(without_trailing_line_ends(text)) {
  // The widget's name picks its colours: "title" sets both, "subtitle" only the background. The
  // parameter hides the member function, hence this->name().
  if (this->name() == "title") {
    foreground = ZORW_WHITE;
    background = ZORW_BUTTON_SHADOW;
  } else if (this->name() == "subtitle") {
    background = ZORW_BUTTON_HIGHLIGHT;
  }
}

void ZORWLabel::computePreferredSize(int) {
  const ZORTextMetrics& m = toolkit_metrics();
  preferredWidth = m.textWidth(text_.c_str()) + 4;
  // An empty title takes no height in its column.
  preferredHeight = text_.empty() && name() == "title" ? 0 : m.textHeight(text_.c_str()) + 4;
}

void ZORWLabel::setValue(const char* text) {
  text_ = without_trailing_line_ends(text);
  // Only a label with a window asks for new geometry; without one the text counts at the next size
  // computation.
  if (getWindow()) geometryRequest(0);
}

// With adopt false the button gets no parent, and its maker must size and place it, as
// ZORWFileField does with its Browse button.
ZORWPushButton::ZORWPushButton(const char* label, ZORWManager* parent, bool adopt, bool owner_drawn)
    : ZORWMarginalFormLeaf(label, adopt ? parent : nullptr) {
  label_ = label ? label : "";
  innerPaddingH = 6;
  innerPaddingV = owner_drawn ? 4 : 6;
  // Sized at once, because ZORWActionArea reads the preferred size right after making a button.
  computePreferredSize(1);
}

void ZORWPushButton::computePreferredSize(int) {
  const ZORTextMetrics& m = toolkit_metrics();
  // The edge counts four times across but only twice down: with an edge of 2 and the inner padding
  // of 6, a button is 14 wider than its text and margins.
  preferredWidth = rightMargin + leftMargin + innerPaddingH + 4 * m.edge() + m.textWidth(label_.c_str());
  preferredHeight = bottomMargin + topMargin + innerPaddingV + 2 * m.edge() + m.textHeight(label_.c_str());
}

// The upper 16 bits of a command carry a notification code; only 0 is a press. The
// ZORW_ACTION_PRESSED callbacks, which the action area's handlers use, run only when those for
// ZORW_ACTIVATED return 0.
int ZORWPushButton::handleCommand(uint32_t command, void*) {
  if ((command >> 16) != 0) return 0;
  if (runCallbacks(ZORW_ACTIVATED)) return 1;
  return runCallbacks(ZORW_ACTION_PRESSED) ? 1 : 0;
}

ZORWPixmapButton::ZORWPixmapButton(const char* name, ZORWManager* parent, gui_pixmap* pixmap, bool has_command)
    : ZORWPushButton(name, parent, true), pixmap_(pixmap), has_command_(has_command) {
  setValue("");
  // A picture with a command gets the padding of a button; one without has just its margins around
  // it.
  if (has_command) {
    innerPaddingH = innerPaddingV = 6;
  } else {
    innerPaddingH = innerPaddingV = 0;
    leftMargin = rightMargin = 3;
    topMargin = bottomMargin = 2;
  }
  // The base constructor measured the label with its own method, so the size is computed again for
  // the picture and the new margins.
  computePreferredSize(1);
}

void ZORWPixmapButton::computePreferredSize(int) {
  // A missing pixmap counts as 0 by 0, which leaves the margins and padding.
  const int w = pixmap_ ? pixmap_->width() : 0, h = pixmap_ ? pixmap_->height() : 0;
  preferredWidth = rightMargin + leftMargin + innerPaddingH + w;
  preferredHeight = bottomMargin + topMargin + innerPaddingV + h;
}

ZORWToggleButton::ZORWToggleButton(const char* name, ZORWManager* parent, const char* label, bool radio)
    : ZORWMarginalFormLeaf(name, parent), radio_(radio) {
  label_ = label ? label : "";
  topMargin = bottomMargin = 2;
  leftMargin = rightMargin = 3;
}

void ZORWToggleButton::computePreferredSize(int) {
  const ZORTextMetrics& m = toolkit_metrics();
  preferredWidth = rightMargin + leftMargin + m.textWidth(label_.c_str()) + 18;
  preferredHeight = bottomMargin + topMargin + m.textHeight(label_.c_str());
}

int ZORWToggleButton::handleCommand(uint32_t command, void*) {
  if ((command >> 16) != 0) return 0;
  // A click can only set a radio button, never clear it; clearing its neighbours is not done here.
  // A plain toggle flips.
  checked_ = radio_ ? true : !checked_;
  return runCallbacks(ZORW_VALUE_CHANGED);
}

// The square is at least 4 on a side, whatever size is asked for.
ZORWColourToggle::ZORWColourToggle(const char* name, ZORWManager* parent, uint32_t rgb, bool checked, int size)
    : ZORWMarginalFormLeaf(name, parent), rgb(rgb), size(std::max(size, 4)), checked_(checked) {
  topMargin = bottomMargin = leftMargin = rightMargin = 2;
}

void ZORWColourToggle::computePreferredSize(int) {
  preferredWidth = leftMargin + rightMargin + size;
  preferredHeight = topMargin + bottomMargin + size;
}

int ZORWColourToggle::handleCommand(uint32_t command, void*) {
  if ((command >> 16) != 0) return 0;
  checked_ = !checked_;
  return runCallbacks(ZORW_VALUE_CHANGED);
}

ZORWTextWindow::ZORWTextWindow(const char* name, ZORWManager* parent, int characters_per_line, int lines)
    : ZORWFormLeaf(name, parent), characters_per_line_(std::max(characters_per_line, 1)), lines_(std::max(lines, 1)) {
  topMargin = bottomMargin = leftMargin = rightMargin = 2;
}

void ZORWTextWindow::computePreferredSize(int) {
  const ZORTextMetrics& m = toolkit_metrics();
  // The width is measured on a row of as many "m" as the window has characters to a line. The
  // constructor keeps that number and the line count at 1 or more.
  const std::string row(static_cast<size_t>(characters_per_line_), 'm');
  preferredWidth = leftMargin + rightMargin + 4 + m.textWidth(row.c_str());
  preferredHeight = topMargin + bottomMargin + 4 + lines_ * m.lineHeight();
}

int ZORWTextWindow::visibleLines() const {
  const int line = std::max(toolkit_metrics().lineHeight(), 1);
  // Before the first layout height is 0, so the preferred height stands in. With margins of 2 and
  // a line height of 15, a height of 158 leaves 150 and thus 10 lines. The result is at least 1,
  // so callers may page by it.
  const int inner = (height > 0 ? height : preferredHeight) - topMargin - bottomMargin - 4;
  return std::max(inner / line, 1);
}

// starts_ holds the offset where each line begins, in rising order and beginning with 0. A line
// end that closes the text starts no further line: "a\nb\n" gives 0 and 2.
void ZORWTextWindow::findLines() {
  starts_.assign(1, 0);
  for (size_t i = 0; i < text_.size(); ++i)
    if (text_[i] == '\n' && i + 1 < text_.size()) starts_.push_back(i + 1);
}

void ZORWTextWindow::setValue(const char* text) {
  text_ = text ? text : "";
  findLines();
  // The scroll position and the selection refer to the old text, so they go with it.
  top_ = 0;
  sel_start_ = sel_end_ = 0;
}

void ZORWTextWindow::append(const std::string& more) {
  // Only the new text is looked at: the output window takes every line
  // the program prints.
  const size_t from = text_.empty() ? 0 : text_.size() - 1;
  text_ += more;
  // The scan begins at the old text's last character, not behind it. A line end there had nothing
  // after it and was not counted: "a\n" followed by "b" must now add the start 2.
  for (size_t i = from; i < text_.size(); ++i)
    if (text_[i] == '\n' && i + 1 < text_.size()) starts_.push_back(i + 1);
}

void ZORWTextWindow::scrollTo(int line) {
  top_ = std::clamp(line, 0, std::max(lineCount() - visibleLines(), 0));
}

// Both ends are cut to the text, and an end before the start gives an empty selection.
void ZORWTextWindow::select(size_t start, size_t end) {
  sel_start_ = std::min(start, text_.size());
  sel_end_ = std::clamp(end, sel_start_, text_.size());
  // The line that holds the start.
  const int line = static_cast<int>(std::upper_bound(starts_.begin(), starts_.end(), sel_start_) - starts_.begin()) - 1;
  if (line < top_ || line >= top_ + visibleLines()) scrollTo(line - visibleLines() / 2);
}

ZORWFileField::ZORWFileField(const char* name, ZORWManager* parent, bool must_exist)
    : ZORWTextField(name, parent, "", false, false), mustExist(must_exist), browse_(new ZORWPushButton("Browse...", nullptr, false)) {
  topMargin = bottomMargin = leftMargin = rightMargin = 2;
  browse_->topMargin = browse_->bottomMargin = browse_->leftMargin = browse_->rightMargin = 2;
}

void ZORWFileField::computePreferredSize(int recursive) {
  ZORWTextField::computePreferredSize(recursive);
  // The height without margins. It does not depend on the margins changed below, so a second run
  // gives the same result.
  const int inner = preferredHeight - topMargin - bottomMargin;
  browse_->computePreferredSize(1);
  if (browse_->preferredHeight > inner) {
    // A button taller than the text makes the margins share the difference: 5 becomes 2 above and
    // 3 below.
    const int d = browse_->preferredHeight - inner;
    topMargin = d / 2;
    bottomMargin = d - d / 2;
    preferredHeight = browse_->preferredHeight;
  }
  preferredWidth = 2 * preferredWidth + browse_->preferredWidth + 2 + rightMargin;
}

// The gap between text and button is 2: a width of 300 with a right margin of 2 and a button of 70
// leaves 226.
int ZORWFileField::textWidth() const { return width - rightMargin - browse_->preferredWidth - 2; }

void ZORWFileField::setSize(int w, int h, int no_apply) {
  width = w;
  height = h;
  // Read while width still holds the full width, since textWidth() subtracts the button from it.
  const int text_width = textWidth();
  // The text part takes what the button leaves.
  width = text_width;
  if (!no_apply) applyGeometry();
  // The full width must be back before anything calls textWidth() again, or the button would be
  // subtracted twice.
  width = w;
  browse_->setPosition(x + text_width + 2, y, 0);
  browse_->setSize(browse_->preferredWidth, h, no_apply);
}

void ZORWFileField::setPosition(int nx, int ny, int no_apply) {
  ZORWTextField::setPosition(nx, ny, no_apply);
  // The button follows the field, so it is placed from the x and y that the base call leaves.
  browse_->setPosition(x + textWidth() + 2, y, no_apply);
}

// Stand-in until the platform layer opens its file dialog: Browse leaves
// the field as it is.
int ZORWFileField::handleCommand(uint32_t command, void*) { return (command >> 16) == 0 ? 1 : 0; }

// Builds pairs of description and pattern, and shows the first pattern in the field. "Text
// (*.txt;*.log)|*.c" gives "Text (*.txt;*.log)|*.txt;*.log|*.c|*.c|" plus the entry for all files,
// and the field shows "*.txt". A piece without a pattern adds no pair, but as the first piece it
// is shown as it stands.
void ZORWFileField::setFilter(const char* specification) {
  const std::string spec = specification ? specification : "";
  // A leading "|" means that no pattern is to be shown. The ":" keeps shown from being filled in
  // the loop and is removed after it, so the field ends up empty.
  std::string shown = !spec.empty() && spec[0] == '|' ? ":" : "";
  filter_.clear();
  size_t at = 0;
  while (at <= spec.size()) {
    const size_t bar = spec.find('|', at);
    const std::string piece = spec.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
    std::string pattern = piece;
    const size_t star = piece.find("(*.");
    if (star != std::string::npos) {
      const size_t close = piece.find(')', star);
      pattern = piece.substr(star + 1, close == std::string::npos ? std::string::npos : close - star - 1);
      filter_ += piece + "|" + pattern + "|";
    } else if (piece.compare(0, 2, "*.") == 0) {
      filter_ += piece + "|" + piece + "|";
    }
    if (shown.empty()) shown = pattern.substr(0, pattern.find(';'));
    if (bar == std::string::npos) break;
    at = bar + 1;
  }
  filter_ += "All Files (*.*)|*.*||";
  if (!shown.empty() && shown[0] == ':') shown.erase(0, 1);
  setValue(shown.c_str());
}

ZORWOption::ZORWOption(const char* name, ZORWManager* parent) : ZORWMarginalFormLeaf(name, parent) {
  // An option named "direction", in any case of letters, gets tighter padding.
  const bool direction = this->name().size() == 9 && strcasecmp(this->name().c_str(), "direction") == 0;
  innerPaddingV = direction ? 5 : 6;
  innerPaddingH = direction ? 4 : 6;
}

void ZORWOption::computePreferredSize(int) {
  const ZORTextMetrics& m = toolkit_metrics();
  int widest = 0, tallest = 0;
  for (const auto& e : entries_) {
    widest = std::max(widest, m.textWidth(e.first.c_str()) + 4);
    // An entry is at least one line high, even with an empty label; a list without entries adds no
    // height.
    tallest = std::max({tallest, m.textHeight(e.first.c_str()) + 4, m.lineHeight()});
  }
  preferredWidth = rightMargin + 2 * leftMargin + innerPaddingH + widest + 18;
  preferredHeight = bottomMargin + topMargin + innerPaddingV + tallest;
}

// A negative selected_ means that nothing is chosen; otherwise it must be an index into entries_.
std::string ZORWOption::getValue() const { return selected_ >= 0 ? entries_[selected_].second : std::string(); }

void ZORWOption::addEntry(const char* label, const char* value) {
  entries_.emplace_back(label ? label : "", value ? value : "");
}

void ZORWOption::choose(int index) {
  selectEntry(index);
  // The entry is selected first, so that getValue() gives the callbacks the new choice.
  runCallbacks(ZORW_VALUE_CHANGED);
}

ZORWList::ZORWList(const char* name, ZORWManager* parent, bool extended, int visible_items)
    : ZORWFormLeaf(name, parent), extended_(extended), visible_(std::max(visible_items, 1)) {
  topMargin = bottomMargin = leftMargin = rightMargin = 2;
}

void ZORWList::computePreferredSize(int) {
  const ZORTextMetrics& m = toolkit_metrics();
  int widest = 0;
  for (const std::string& item : items_) widest = std::max(widest, m.textWidth(item.c_str()));
  const int box_width = widest + m.scrollBarWidth() + 4;
  preferredWidth = leftMargin + rightMargin + box_width + m.edge();
  preferredHeight = topMargin + bottomMargin + visible_ * m.lineHeight() + m.edge() + 2;
}

void ZORWList::setItems(const std::vector<std::string>& texts) {
  items_.clear();
  // An empty first text stands for an empty list, whatever follows it.
  if (!texts.empty() && !texts.front().empty()) items_ = texts;
  // One flag for each item: isSelected(), select() and deselect() index selected_ after checking
  // the index alone.
  selected_.assign(items_.size(), false);
  current_ = -1;
  caret_ = -1;
  top_ = 0;
}

bool ZORWList::isSelected(int index) const {
  if (!valid(index)) return false;
  // An extended list keeps a flag for each item, a single-choice list only current_; the two are
  // not kept in step.
  return extended_ ? selected_[static_cast<size_t>(index)] : index == current_;
}

std::vector<std::string> ZORWList::getSelectedTexts() const {
  std::vector<std::string> texts;
  for (int i : getSelection(true)) texts.push_back(items_[static_cast<size_t>(i)]);
  return texts;
}

std::vector<int> ZORWList::getSelection(bool zero_based) const {
  std::vector<int> indices;
  // The indices start at 0 or at 1, as the caller wants; getSelectedTexts() needs 0 to reach into
  // items_.
  const int base = zero_based ? 0 : 1;
  for (int i = 0; i < static_cast<int>(items_.size()); ++i)
    if (isSelected(i)) indices.push_back(i + base);
  return indices;
}

void ZORWList::select(int index) {
  if (!valid(index)) return;
  caret_ = index;
  // An extended list adds the item to its selection; in the other kind it replaces the one chosen
  // before.
  if (extended_) selected_[static_cast<size_t>(index)] = true;
  else current_ = index;
}

void ZORWList::deselect(int index) {
  if (valid(index)) caret_ = index;
  if (extended_) {
    if (valid(index)) selected_[static_cast<size_t>(index)] = false;
  } else {
    // A single-choice list drops its one selection whatever the index.
    current_ = -1;
  }
}

void ZORWList::deselectAll() {
  selected_.assign(items_.size(), false);
  current_ = -1;
}

void ZORWList::noteChanged(int index) {
  // Widens the range of changed items, where -1 means none yet: notes for 7, 3 and 5 leave 3 to 7.
  first_changed_ = first_changed_ < 0 ? index : std::min(first_changed_, index);
  last_changed_ = last_changed_ < 0 ? index : std::max(last_changed_, index);
}

void ZORWList::showChanged() {
  const int v = visible_, t = top_, f = first_changed_, l = last_changed_;
  if (f < 0 || l < 0) return;
  const int bottom = t + v - 1;
  // Nothing scrolls while both ends of the change are in view.
  if (f >= t && f <= bottom && l >= t && l <= bottom) return;
  int top;
  // A change longer than the window shows its end if that is in view already, else its start. A
  // shorter one less than a page away scrolls just far enough: with 5 rows from 0, item 6 gives
  // top 2. One farther off is centred: item 20 gives top 18.
  if (l - f + 1 > v) top = l < t || bottom < l ? f : l - v + 1;
  else if (f < t && t - f < v) top = f;
  else if (bottom < l && l - bottom < v) top = l - v + 1;
  else top = f + (l - f + 1 - v) / 2;
  if (top != t) setTopIndex(top);
}

int ZORWList::handleCommand(uint32_t command, void*) {
  // The notification code in the upper half decides which callbacks run; other codes count as not
  // handled.
  switch (command >> 16) {
    case kSelectionChange:
      return runCallbacks(extended_ ? ZORW_EXTENDED_SELECTION_CHANGED : ZORW_SELECTION_CHANGED);
    case kDoubleClick:
      return runCallbacks(ZORW_ACTIVATED);
    default:
      return 0;
  }
}

ZORWScale::ZORWScale(const char* name, const char* label, ZORWManager* parent, int minimum, int maximum, int value,
                     bool horizontal, bool show_value)
    : ZORWFormLeaf(name, parent), horizontal(horizontal) {
  // The bounds are put in order first, because std::clamp() needs them so here and in setValue().
  // For the tick, a range of 47 gives 5 and one of 43 gives 4.
  if (maximum < minimum) std::swap(minimum, maximum);
  minimum_ = minimum;
  maximum_ = maximum;
  value_ = std::clamp(value, minimum, maximum);
  // A tenth of the range, a remainder above 4 rounding up.
  tick_ = (maximum - minimum) / 10 + ((maximum - minimum) % 10 > 4 ? 1 : 0);
  if (show_value) {
    // Readout and label have no parent widget; the scale owns them and deletes them in its
    // destructor.
    readout_ = new ZORWLabel("ScaleReadout", nullptr, std::to_string(maximum_).c_str());
    readout_->setValue(std::to_string(value_).c_str());
  }
  if (label && *label) label_widget_ = new ZORWLabel("ScaleLabel", nullptr, label);
  topMargin = bottomMargin = 4;
  leftMargin = rightMargin = 2;
}

ZORWScale::~ZORWScale() {
  delete readout_;
  delete label_widget_;
}

void ZORWScale::setValue(const char* text) {
  // Null, or text that does not begin with a number, counts as 0 and is then moved into the range:
  // on a scale from 5 to 10 it gives 5.
  value_ = std::clamp(text ? std::atoi(text) : 0, minimum_, maximum_);
  if (readout_) readout_->setValue(std::to_string(value_).c_str());
}

void ZORWScale::slide(int value) {
  // Goes through setValue(), so the value is clamped and the readout updated before the callbacks
  // run. They run even when the value stays the same.
  setValue(std::to_string(value).c_str());
  runCallbacks(ZORW_VALUE_CHANGED);
}

void ZORWScale::computePreferredSize(int) {
  const ZORTextMetrics& m = toolkit_metrics();
  // "main" runs along the slider and "cross" across it, so one calculation serves both
  // orientations; the last two lines turn the result back into width and height.
  const int m1 = horizontal ? leftMargin : topMargin, m2 = horizontal ? rightMargin : bottomMargin;
  const int c1 = horizontal ? topMargin : leftMargin, c2 = horizontal ? bottomMargin : rightMargin;
  auto main_of = [&](const ZORWFormObject* w) { return horizontal ? w->preferredWidth : w->preferredHeight; };
  auto cross_of = [&](const ZORWFormObject* w) { return horizontal ? w->preferredHeight : w->preferredWidth; };
  int main = 0, cross = 0;
  if (readout_) {
    // The readout is as wide as the widest value it shows.
    const std::string shown = readout_->getValue();
    readout_->setValue(std::to_string(maximum_).c_str());
    readout_->computePreferredSize(1);
    readout_->setValue(shown.c_str());
    main = main_of(readout_) + m2;
    cross = cross_of(readout_);
  }
  cross = std::max(cross, m.sliderThumbAcross() + 3 * m.sliderChannel()) + c1 + c2;
  // Each value gets 1.5 units, and the sum is cut to an int once. For 0 to 100, a thumb of 10 and
  // two margins of 2, that is 151.5 + 14, cut to 165.
  main += static_cast<int>(1.5 * (maximum_ - minimum_ + 1) + m.sliderThumbLength() + m1 + m2);
  if (label_widget_) {
    label_widget_->computePreferredSize(1);
    // The label lies beside the slider, so it adds to the cross size and only raises the main size
    // when it is the longer one.
    main = std::max(main, main_of(label_widget_) + m1 + m2);
    cross += cross_of(label_widget_) + c2;
  }
  preferredWidth = horizontal ? main : cross;
  preferredHeight = horizontal ? cross : main;
}

void ZORWScale::setSize(int w, int h, int no_apply) { place(horizontal ? w : h, horizontal ? h : w, no_apply); }

// Gives the label and the readout their room and leaves the rest to the slider, so width and
// height afterwards describe the slider alone.
void ZORWScale::place(int main_size, int cross_size, int no_apply) {
  const int m1 = horizontal ? leftMargin : topMargin, m2 = horizontal ? rightMargin : bottomMargin;
  const int main_at = horizontal ? x : y, cross_at = horizontal ? y : x;
  auto put = [&](ZORWLabel* l, int main_pos, int cross_pos) {
    l->relayout(0);
    if (horizontal) l->setPosition(main_pos, cross_pos, no_apply);
    else l->setPosition(cross_pos, main_pos, no_apply);
  };
  if (label_widget_) {
    label_widget_->computePreferredSize(1);
    // The label takes the far side of the cross size. This comes before the readout, which is
    // centred on what remains.
    cross_size -= horizontal ? label_widget_->preferredHeight : label_widget_->preferredWidth;
    put(label_widget_, main_at + m1, cross_at + cross_size);
  }
  if (readout_) {
    readout_->computePreferredSize(1);
    const int rm = horizontal ? readout_->preferredWidth : readout_->preferredHeight;
    const int rc = horizontal ? readout_->preferredHeight : readout_->preferredWidth;
    // With a main size of 200, an end margin of 2 and a readout of 30, the slider keeps 172 and
    // the readout starts there.
    main_size += m2 - rm;
    // Centred across; a scale too thin for its readout puts it at the top.
    put(readout_, main_at + main_size, cross_at + std::max(0, cross_size - rc) / 2);
  }
  // The base method is named outright, since this class's own setSize() would come back to
  // place().
  ZORWFormObject::setSize(horizontal ? main_size : cross_size, horizontal ? cross_size : main_size, no_apply);
}

// Each row has kValueKinds values, all -1 until showValues() fills them. The vector's size is
// taken from rows_, which must therefore be declared before values_.
ZORWTileView::ZORWTileView(ZORWManager* parent, int rows)
    : ZORWFormLeaf("GTileView", parent),
      rows_(std::max(rows, 0)),
      values_(static_cast<size_t>(rows_) * kValueKinds, -1.0) {
  computePreferredSize(1);
}

void ZORWTileView::computePreferredSize(int) {
  preferredWidth = kWidth;
  preferredHeight = rows_ * kRowHeight + kHeading;
}

void ZORWTileView::showValues(const double* top, const double* bottom, const double* left, const double* right,
                              const double* h, const double* v, const double* via) {
  // The order of this array fixes the meaning of each column: kind k of row r is stored at r *
  // kValueKinds + k. Every array passed in must hold at least rows_ numbers.
  const double* const given[kValueKinds] = {top, bottom, left, right, h, v, via};
  for (int r = 0; r < rows_; ++r)
    for (int k = 0; k < kValueKinds; ++k) values_[static_cast<size_t>(r * kValueKinds + k)] = given[k][r];
}

void ZORWTileView::clearValues() { std::fill(values_.begin(), values_.end(), -1.0); }

void ZORWSeparator::computePreferredSize(int) {
  // Unless the orientation is 2, a width that is already set is kept along with its height.
  // Otherwise an inset of 4 gives a width of 10.
  if (orientation != 2 && preferredWidth) return;
  preferredWidth = 2 * inset + 2;
  preferredHeight = 3;
}

// Keeps digits, a minus at the very start and, unless an integer is wanted, the first point.
// "-1.2.3x" becomes "-1.23", or "-123" as an integer. The minus is judged by its place in the
// input, so " -5" gives "5".
std::string numeric_filter(const std::string& text, bool integer) {
  std::string out;
  bool dot = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c)) || (c == '-' && i == 0)) {
      out += c;
    } else if (c == '.' && !integer && !dot) {
      dot = true;
      out += c;
    }
  }
  return out;
}

ZORWTextField::ZORWTextField(const char* name, ZORWManager* parent, const char* text, bool numeric, bool integer,
                             int characters_per_line, int lines)
    : ZORWMarginalFormLeaf(name, parent),
      numeric(numeric),
      integer(integer),
      text_(text ? text : ""),
      characters_per_line_(characters_per_line),
      lines_(lines > 0 ? lines : 1) {
  // Only a text field sets these values; a numeric one keeps the paddings and margins it was built
  // with.
  if (!numeric) {
    innerPaddingV = innerPaddingH = 2;
    topMargin = bottomMargin = leftMargin = rightMargin = 2;
  }
}

void ZORWTextField::computePreferredSize(int) {
  const ZORTextMetrics& m = toolkit_metrics();
  int tw, th;
  if (numeric) {
    tw = m.textWidth("999999999");
    th = m.textHeight("999999999");
  } else {
    // A text field without a given length is 13 zeros wide; one for 12 characters gets 16. A
    // numeric field always has room for nine digits.
    tw = (characters_per_line_ <= 0 ? 13 : characters_per_line_ + 4) * m.textWidth("0");
    th = lines_ * m.lineHeight();
  }
  preferredWidth = rightMargin + leftMargin + innerPaddingH + 2 * m.edge() + tw;
  preferredHeight = bottomMargin + topMargin + innerPaddingV + 2 * m.edge() + th;
}

// Takes the text unfiltered and runs no callbacks, unlike type().
void ZORWTextField::setValue(const char* text) { text_ = text ? text : ""; }

bool ZORWTextField::type(const char* text) {
  const std::string typed = text ? text : "";
  text_ = numeric ? numeric_filter(typed, integer) : typed;
  runCallbacks(ZORW_VALUE_CHANGED);
  // True tells the caller that the field holds something other than what was typed. The test comes
  // after the callbacks, so a text they set counts too.
  return text_ != typed;
}

ZORWActionArea::ZORWActionArea(const char* name, ZORWManager* parent, std::vector<ZORWActionSpec>* specs, bool compact)
    : ZORWManager(name, parent), compact_(compact) {
  for (size_t i = 0; specs && i < specs->size(); ++i) {
    // Taken by reference, because the handler below keeps the address of this very element.
    ZORWActionSpec& spec = (*specs)[i];
    auto* b = new ZORWPushButton(spec.label.c_str(), this, true);
    buttons_.push_back(b);
    sum_ += b->preferredWidth;
    if (b->preferredWidth > widest_) widest_ = b->preferredWidth;
    if (b->preferredHeight > tallest_) tallest_ = b->preferredHeight;
    // setSize() finds the buttons through these bindings, so a button left unbound would not be
    // placed.
    bindCommand(90 + static_cast<int>(i), b);
    if (spec.function) b->addHandler(new action_handler(&spec));
    // When several specifications are marked as default, the last one wins.
    if (spec.isDefault) default_ = b;
  }
  computePreferredSize(1);
  setSize(preferredWidth, preferredHeight, 0);
}

ZORWActionArea::~ZORWActionArea() {
  // The area owns the buttons it made.
  for (ZORWPushButton* b : buttons_) delete b;
}

void ZORWActionArea::computePreferredSize(int) {
  const int n = count();
  // A quarter of the widest button goes before, between and after the buttons: three buttons with
  // a widest of 80 get four gaps of 20. Compact areas have no gaps.
  const int gap = compact_ ? 0 : (widest_ / 4) * (n + 1);
  preferredWidth = gap + widest_ * n + 2 * kMargin;
  preferredHeight = tallest_ + 2 * kMargin;
}

void ZORWActionArea::setSize(int w, int h, int no_apply) {
  ZORWFormObject::setSize(w, h, no_apply);
  const int n = count();
  // The divisions below need at least one button.
  if (n == 0) return;
  const int W = widest_, S = sum_, A = w - 2 * kMargin;
  enum { narrow, squeeze, wide } mode = A < S ? narrow : A < n * W ? squeeze : wide;
  int q = 0, r = 0;
  if (mode == squeeze) {
    int k = 0;
    for (ZORWPushButton* b : buttons_) k += b->preferredWidth < W;
    if (k > 0) {
      q = (A - n * W) / k;
      r = (A - n * W) % k;
    }
  } else if (mode == narrow) {
    q = (A - S) / n;
    r = (A - S) % n;
  } else {
    // Spare room goes to the n + 1 gaps, or to the n buttons themselves in a compact area. With
    // three buttons of 80 and 302 to fill, 62 over four gaps gives 15 each with 2 left over; the
    // loop widens the first two gaps by one.
    const int d = compact_ ? n : n + 1;
    q = (A - n * W) / d;
    r = (A - n * W) % d;
  }
  int x = kMargin;
  for (const auto& binding : commandBindings()) {
    // The cast holds only while nothing but push buttons is bound to this area, as the constructor
    // does it.
    auto* b = static_cast<ZORWPushButton*>(binding.second);
    int bw = W;
    if (mode == wide && !compact_) {
      x += q;
      if (r > 0) {
        ++x;
        --r;
      }
    } else {
      bw = W + q;
      // Division truncates toward zero, so when room is short the remainder is negative and is
      // taken back one unit at a time.
      if (r < 0) {
        --bw;
        ++r;
      } else if (r > 0) {
        ++bw;
        --r;
      }
    }
    // The position is set with no_apply 1, which leaves applying to the setSize() that follows, if
    // the caller allows it.
    b->setPosition(x, kMargin, 1);
    b->setSize(bw, h - 2 * kMargin, no_apply);
    x += bw;
  }
}
