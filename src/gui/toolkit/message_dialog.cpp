#include "gui/toolkit/message_dialog.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

#include "gui/toolkit/control_paint.h"
#include "gui/toolkit/main_frame.h"
#include "gui/toolkit/text_metrics.h"
#include "gui/toolkit/toolkit_start.h"
#include "platform/canvas.h"
#include "platform/x11_window.h"
#include "runtime/messages.h"
#include "runtime/output.h"

namespace {

using namespace control_paint;

// The dialog's fixed parts: the icon's corner and size, the text's corner
// beside it, and a button's standard size.
constexpr int kIconLeft = 12, kIconTop = 12, kIconSize = 32;
constexpr int kTextLeft = kIconLeft + kIconSize + 16, kTextTop = 12;
constexpr int kButtonWidth = 88, kButtonHeight = 23;
constexpr int kMaxButtons = 3;

// The caption every message dialog has, whatever asks.
constexpr const char* kCaption = "KESTROVE";

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class ZORFMessageDlg {
 public:
  ZORFMessageDlg(std::unique_ptr<platform::x11_window> window, message_dialog_layout layout, std::string text,
                 std::vector<std::string> labels, int style, std::string mnemonic)
      : window_(std::move(window)), layout_(std::move(layout)), lines_(text_lines(text)), labels_(std::move(labels)),
        style_(style), mnemonic_(std::move(mnemonic)) {}
  platform::x11_window& window() { return *window_; }
  // The index of the button that answered, -1 while none has.
  int answer() const { return answer_; }
  void paint();
  void handle(const platform::window_event& e);

 private:
  int buttonAt(int x, int y) const;
  void press(int index);
  void paintIcon(platform::canvas& c) const;
  std::unique_ptr<platform::x11_window> window_;
  message_dialog_layout layout_;
  std::vector<std::string> lines_;
  std::vector<std::string> labels_;
  int style_;
  std::string mnemonic_;
  // The button Return presses (the first, the default, to begin with) and
  // the one held down by the pointer.
  int focus_ = 0, held_ = -1;
  int answer_ = -1;
};

void ZORFMessageDlg::paintIcon(platform::canvas& c) const {
  const message_dialog_layout::box& b = layout_.icon;
  const int cx = b.x + b.w / 2, cy = b.y + b.h / 2, r = b.w / 2 - 1;
  platform::pen p;
  switch (style_) {
    case 0: {
      // Information: a white "i" on a blue disc.
      p.rgb = 0x2050C0;
      c.set_pen(p);
      c.circle(cx, cy, r, true);
      set_colour(c, kHighlight);
      c.rect(cx - 2, b.y + 7, 4, 4, true);
      c.rect(cx - 2, b.y + 13, 4, 13, true);
      break;
    }
    case 1: {
      // A warning: a black "!" on a yellow triangle.
      const int xs[3] = {cx, b.x + b.w - 1, b.x}, ys[3] = {b.y + 1, b.y + b.h - 2, b.y + b.h - 2};
      p.rgb = 0xF0C820;
      c.set_pen(p);
      c.polygon(xs, ys, 3, true);
      set_colour(c, kText);
      c.polygon(xs, ys, 3, false);
      c.rect(cx - 2, b.y + 10, 4, 12, true);
      c.rect(cx - 2, b.y + 24, 4, 3, true);
      break;
    }
    default: {
      // An error: a white cross on a red disc.
      p.rgb = 0xC01818;
      c.set_pen(p);
      c.circle(cx, cy, r, true);
      p.rgb = kHighlight;
      p.width = 3;
      c.set_pen(p);
      c.line(cx - 7, cy - 7, cx + 7, cy + 7);
      c.line(cx - 7, cy + 7, cx + 7, cy - 7);
      break;
    }
  }
}

void ZORFMessageDlg::paint() {
  auto c = platform::make_image_canvas(window_->width(), window_->height());
  c->clear(kFace);
  paintIcon(*c);
  set_colour(*c, kText);
  const int line = toolkit_metrics().lineHeight();
  for (size_t i = 0; i < lines_.size(); ++i)
    c->text(layout_.text.x, layout_.text.y + static_cast<int>(i) * line, lines_[i]);
  for (size_t i = 0; i < layout_.buttons.size(); ++i) {
    const message_dialog_layout::box& b = layout_.buttons[i];
    const bool focused = static_cast<int>(i) == focus_;
    // The button Return presses stands in a black frame, as a default
    // button does.
    if (focused) {
      set_colour(*c, kText);
      c->rect(b.x - 1, b.y - 1, b.w + 2, b.h + 2, false);
    }
    edge(*c, b.x, b.y, b.w, b.h, static_cast<int>(i) == held_);
    centred_text(*c, b.x, b.y, b.w, b.h, labels_[i]);
  }
  window_->present(*c);
}

int ZORFMessageDlg::buttonAt(int x, int y) const {
  for (size_t i = 0; i < layout_.buttons.size(); ++i) {
    const message_dialog_layout::box& b = layout_.buttons[i];
    if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return static_cast<int>(i);
  }
  return -1;
}

void ZORFMessageDlg::press(int index) {
  // An answered popup does not count toward the entry's limit of popups.
  if (!mnemonic_.empty()) uncount_message(mnemonic_.c_str());
  answer_ = index;
}

void ZORFMessageDlg::handle(const platform::window_event& e) {
  const int count = static_cast<int>(layout_.buttons.size());
  switch (e.kind) {
    case platform::window_event::expose:
      paint();
      break;
    case platform::window_event::press:
      if (e.button != 1) break;
      held_ = buttonAt(e.x, e.y);
      if (held_ >= 0) focus_ = held_;
      paint();
      break;
    case platform::window_event::release: {
      if (e.button != 1 || held_ < 0) break;
      const int was = held_;
      held_ = -1;
      // Let go beside the button, the press is taken back.
      if (buttonAt(e.x, e.y) == was) press(was);
      else paint();
      break;
    }
    case platform::window_event::key_press:
      if (e.key == "Return" || e.key == "KP_Enter" || e.key == "space") {
        press(focus_);
      } else if (e.key == "Tab" || e.key == "ISO_Left_Tab" || e.key == "Right" || e.key == "Down" || e.key == "Left" ||
                 e.key == "Up") {
        const bool back = e.key == "Left" || e.key == "Up" || e.key == "ISO_Left_Tab" || (e.modifiers & 1u);
        focus_ = (focus_ + (back ? count - 1 : 1)) % count;
        paint();
      } else if (e.key == "Escape") {
        if (ZORWMainFrame* frame = get_main_frame()) frame->beep();
      }
      break;
    case platform::window_event::close_request:
      // The user must answer with a button.
      if (ZORWMainFrame* frame = get_main_frame()) frame->beep();
      break;
    default:
      break;
  }
}

std::vector<std::unique_ptr<ZORFMessageDlg>>& modeless() {
  static auto* d = new std::vector<std::unique_ptr<ZORFMessageDlg>>;
  return *d;
}

}  // namespace

message_dialog_layout lay_out_message_dialog(const std::string& text, const std::vector<std::string>& labels) {
  const ZORTextMetrics& m = toolkit_metrics();
  message_dialog_layout out;
  out.icon = {kIconLeft, kIconTop, kIconSize, kIconSize};
  out.text = {kTextLeft, kTextTop, m.textWidth(text.c_str()), m.textHeight(text.c_str())};
  const int text_right = out.text.x + out.text.w;
  const int top = std::max(out.text.y + out.text.h, out.icon.y + out.icon.h) + 10;
  const int gap = out.text.x / 3;
  int x = gap;
  for (const std::string& label : labels) {
    const int need = m.textWidth(label.c_str());
    const int w = kButtonWidth < need + 8 ? need + 16 : kButtonWidth;
    out.buttons.push_back({x, top, w, kButtonHeight});
    x += w + gap;
  }
  out.width = x;
  // A row narrower than the text stands centred under it.
  if (x < text_right + 10) {
    const int shift = (text_right + 10 - x) / 2;
    for (message_dialog_layout::box& b : out.buttons) b.x += shift;
    out.width = text_right + 10;
  }
  out.height = top + kButtonHeight + 10;
  return out;
}

bool message_box(const char* kind, const char* mnemonic, const char* text, int style, bool modal,
                 char* const* labels, int count, int* answer) {
  (void)kind;
  *answer = -1;
  if (count > kMaxButtons) {
    emit_message("tooManyQuestionButtons", std::to_string(count).c_str(), std::to_string(kMaxButtons).c_str());
    count = kMaxButtons;
  }
  if (style < 0 || style > 2) {
    out_fprintf(stderr, "Bad message box type %d\n", style);
    style = 2;
  }
  ZORWMainFrame* frame = get_main_frame();
  if (!frame) return false;
  std::vector<std::string> shown;
  for (int i = 0; i < count && labels && labels[i]; ++i) shown.emplace_back(labels[i]);
  // Every dialog has an answer: without labels, the one button is OK's.
  if (shown.empty()) {
    char* ok = message_text_or_mnemonic("okButton");
    shown.emplace_back(ok);
    delete[] ok;
  }
  const std::string message = text ? text : "";
  message_dialog_layout layout = lay_out_message_dialog(message, shown);
  std::string error;
  std::unique_ptr<platform::x11_window> window =
      platform::x11_window::open(frame->displayName(), layout.width, layout.height, kCaption, &error, true);
  if (!window) return false;
  // Across the middle of the main window and a third of the way down it.
  int left = 0, top = 0, right = 0, bottom = 0;
  frame->rectangle(&left, &top, &right, &bottom);
  window->move_to(left + (right - left - layout.width) / 2, top + (bottom - top - layout.height) / 3);
  auto dialog = std::make_unique<ZORFMessageDlg>(std::move(window), std::move(layout), message, std::move(shown), style,
                                                 mnemonic ? mnemonic : "");
  dialog->paint();
  if (!modal) {
    modeless().push_back(std::move(dialog));
    return true;
  }
  // The run waits for the answer; the main window still paints itself
  // again where it was covered, but takes no input meanwhile.
  frame->pumpWhileHeld();
  while (dialog->answer() < 0) {
    platform::window_event e;
    if (dialog->window().next_event(&e, false)) {
      dialog->handle(e);
      continue;
    }
    pollfd waiting[2] = {{dialog->window().connection(), POLLIN, 0}, {frame->connection(), POLLIN, 0}};
    if (::poll(waiting, 2, -1) > 0 && (waiting[1].revents & POLLIN)) frame->pumpWhileHeld();
  }
  *answer = dialog->answer();
  return true;
}

std::vector<int> message_dialog_connections() {
  std::vector<int> out;
  for (const auto& d : modeless()) out.push_back(d->window().connection());
  return out;
}

bool message_dialogs_pending() {
  for (const auto& d : modeless())
    if (d->window().pending()) return true;
  return false;
}

bool pump_message_dialogs() {
  for (auto it = modeless().begin(); it != modeless().end(); ++it) {
    platform::window_event e;
    if (!(*it)->window().next_event(&e, false)) continue;
    (*it)->handle(e);
    // A modeless dialog goes once a button answered it.
    if ((*it)->answer() >= 0) modeless().erase(it);
    return true;
  }
  return false;
}

void close_all_message_dialogs() { modeless().clear(); }
