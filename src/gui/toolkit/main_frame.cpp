#include "gui/toolkit/main_frame.h"

#include <algorithm>

#include "database/design.h"
#include "gui/draw/view_redraw.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "gui/toolkit/control_paint.h"
#include "platform/canvas.h"
#include "platform/x11_window.h"
#include "runtime/work_files.h"

namespace {

using namespace control_paint;

constexpr int kWidth = 960, kHeight = 720;
constexpr int kPad = 8, kRowHeight = 20, kSeparatorHeight = 8;

// A label with its mnemonic mark: the "&" is not shown, the letter after it
// is underlined.
void draw_label(platform::canvas& c, int x, int y, const std::string& label, uint32_t rgb) {
  std::string shown = label;
  const size_t mark = shown.find('&');
  if (mark != std::string::npos) shown.erase(mark, 1);
  set_colour(c, rgb);
  c.text(x, y, shown);
  if (mark == std::string::npos || mark >= shown.size()) return;
  int before = 0, letter = 0, h = 0;
  c.text_size(shown.substr(0, mark), &before, &h);
  c.text_size(shown.substr(mark, 1), &letter, &h);
  c.line(x + before, y + h - 1, x + before + letter - 1, y + h - 1);
}

int label_width(platform::canvas& c, const std::string& label) {
  std::string shown = label;
  const size_t mark = shown.find('&');
  if (mark != std::string::npos) shown.erase(mark, 1);
  int w = 0, h = 0;
  c.text_size(shown, &w, &h);
  return w;
}

}  // namespace

std::unique_ptr<ZORWMainFrame> ZORWMainFrame::open(const std::string& display, const std::string& title,
                                                   std::string* error, int width, int height) {
  // Never smaller than the bars need.
  const int w = width > 0 ? std::max(width, 100) : kWidth;
  const int h = height > 0 ? std::max(height, kMenuBarHeight + kStatusBarHeight + 20) : kHeight;
  std::unique_ptr<platform::x11_window> window = platform::x11_window::open(display, w, h, title, error, true);
  if (!window) return nullptr;
  std::unique_ptr<ZORWMainFrame> frame(new ZORWMainFrame);
  frame->window_ = std::move(window);
  frame->status_text_[0] = "Ready";
  return frame;
}

ZORWMainFrame::ZORWMainFrame() : ZORWidgetObject("main_frame"), menubar_(ZORWMenuEx::menu_bar, nullptr) {}

ZORWMainFrame::~ZORWMainFrame() {
  // The view must not keep drawing on a canvas that goes with the frame.
  if (view_canvas() == view_.get()) attach_view_canvas(nullptr);
}

std::string ZORWMainFrame::displayName() const { return window_->display_name(); }

void ZORWMainFrame::moveTo(int x, int y) { window_->move_to(x, y); }

void ZORWMainFrame::rectangle(int* left, int* top, int* right, int* bottom) const {
  window_->position_on_screen(left, top);
  *right = *left + window_->width();
  *bottom = *top + window_->height();
}
int ZORWMainFrame::connection() const { return window_->connection(); }

void ZORWMainFrame::relayout() {
  const int w = std::max(window_->width(), 1), h = window_->height();
  const int canvas_h = std::max(h - kMenuBarHeight - kStatusBarHeight, 1);
  bar_ = platform::make_image_canvas(w, kMenuBarHeight);
  status_ = platform::make_image_canvas(w, kStatusBarHeight);
  const bool first = !view_;
  std::unique_ptr<platform::canvas> old = std::move(view_);
  view_ = platform::make_image_canvas(w, canvas_h);
  attach_view_canvas(view_.get());
  // Before the design is loaded the canvas shows the background alone;
  // afterwards the same part of the design, fitted to the new size.
  if (first) clear_view_canvas();
  else redraw_view();
  menubar_.appendToMenu(0);
  paint();
}

void ZORWMainFrame::showDesign() {
  if (!view_) relayout();
  draw_view_at_zoom_all(view_.get());
  paint();
}

void ZORWMainFrame::paintMenuBar() {
  platform::canvas& c = *bar_;
  c.clear(kFace);
  titles_.clear();
  int x = 2;
  if (native_menu* bar = menubar_.nativeMenu()) {
    for (native_menu::entry& e : bar->entries) {
      if (e.kind != native_menu::popup) continue;
      const int w = label_width(c, e.label) + 2 * kPad;
      const int index = static_cast<int>(titles_.size());
      if (index == open_title_) {
        set_colour(c, kChosen);
        c.rect(x, 2, w, kMenuBarHeight - 4, true);
      }
      draw_label(c, x + kPad, 4, e.label, index == open_title_ ? kChosenText : kText);
      titles_.push_back({x, w, e.submenu});
      x += w;
    }
  }
  set_colour(c, kShadow);
  c.line(0, kMenuBarHeight - 1, c.width() - 1, kMenuBarHeight - 1);
}

void ZORWMainFrame::paintStatusBar() {
  platform::canvas& c = *status_;
  c.clear(kFace);
  // The first pane takes what the fixed panes on its right leave.
  constexpr int kFixedPane = 120;
  const int w = c.width();
  int right = w - 2;
  int lefts[kStatusPanes];
  for (int i = kStatusPanes - 1; i > 0; --i) {
    lefts[i] = right - kFixedPane;
    right = lefts[i] - 2;
  }
  lefts[0] = 2;
  for (int i = 0; i < kStatusPanes; ++i) {
    const int pane_right = i + 1 < kStatusPanes ? lefts[i + 1] - 2 : w - 2;
    const int pw = std::max(pane_right - lefts[i], 1);
    // Sunken: the shadow above and on the left.
    set_colour(c, kShadow);
    c.line(lefts[i], 2, lefts[i] + pw - 1, 2);
    c.line(lefts[i], 2, lefts[i], kStatusBarHeight - 3);
    set_colour(c, kHighlight);
    c.line(lefts[i], kStatusBarHeight - 3, lefts[i] + pw - 1, kStatusBarHeight - 3);
    c.line(lefts[i] + pw - 1, 2, lefts[i] + pw - 1, kStatusBarHeight - 3);
    c.set_clip(lefts[i] + 1, 3, pw - 2, kStatusBarHeight - 6);
    set_colour(c, kText);
    c.text(lefts[i] + 4, 4, status_text_[i]);
    c.clear_clip();
  }
}

void ZORWMainFrame::paint() {
  if (!bar_) return;
  paintMenuBar();
  paintStatusBar();
  window_->present_at(*bar_, 0, 0);
  window_->present_at(*view_, 0, kMenuBarHeight);
  window_->present_at(*status_, 0, window_->height() - kStatusBarHeight);
  if (pulldown_) window_->present_at(*pulldown_, pulldown_x_, kMenuBarHeight);
}

void ZORWMainFrame::presentCanvas() {
  if (!view_) return;
  window_->present_at(*view_, 0, kMenuBarHeight);
  if (pulldown_) window_->present_at(*pulldown_, pulldown_x_, kMenuBarHeight);
}

void ZORWMainFrame::flushPaints() {
  if (window_->take_exposures()) paint();
  else presentCanvas();
}

void ZORWMainFrame::openPulldown(int title) {
  closePulldown();
  if (title < 0 || title >= static_cast<int>(titles_.size())) return;
  // The menu's entries are made only now, from its managed children.
  native_menu* menu = titles_[static_cast<size_t>(title)].menu;
  if (ZORWMenuEx* widget = menu_of_native(menu)) widget->appendToMenu(0);
  open_title_ = title;
  int w = 60;
  row_tops_.assign(1, 2);
  for (const native_menu::entry& e : menu->entries) {
    w = std::max(w, label_width(*bar_, e.label) + 4 * kPad);
    row_tops_.push_back(row_tops_.back() + (e.kind == native_menu::separator ? kSeparatorHeight : kRowHeight));
  }
  const int h = row_tops_.back() + 2;
  pulldown_ = platform::make_image_canvas(w, h);
  pulldown_x_ = titles_[static_cast<size_t>(title)].x;
  hot_row_ = -1;
  paintPulldown();
  paint();
}

void ZORWMainFrame::paintPulldown() {
  platform::canvas& c = *pulldown_;
  const native_menu* menu = titles_[static_cast<size_t>(open_title_)].menu;
  const int w = c.width(), h = c.height();
  c.clear(kFace);
  edge(c, 0, 0, w, h, false);
  for (size_t i = 0; i < menu->entries.size(); ++i) {
    const native_menu::entry& e = menu->entries[i];
    const int top = row_tops_[i];
    if (e.kind == native_menu::separator) {
      set_colour(c, kShadow);
      c.line(2, top + 3, w - 3, top + 3);
      set_colour(c, kHighlight);
      c.line(2, top + 4, w - 3, top + 4);
      continue;
    }
    // The entry under the mouse, when it can be chosen, stands out.
    const bool hot = static_cast<int>(i) == hot_row_ && e.kind == native_menu::item && e.enabled;
    if (hot) {
      set_colour(c, kChosen);
      c.rect(2, top, w - 4, row_tops_[i + 1] - top, true);
    }
    draw_label(c, 2 * kPad, top + 3, e.label, hot ? kChosenText : e.enabled ? kText : kDisabledText);
  }
}

void ZORWMainFrame::onMotion(int x, int y) {
  if (open_title_ < 0) return;
  if (y < kMenuBarHeight) {
    // Along the bar an open menu follows the mouse to the next title.
    for (size_t i = 0; i < titles_.size(); ++i)
      if (x >= titles_[i].x && x < titles_[i].x + titles_[i].w && static_cast<int>(i) != open_title_) {
        openPulldown(static_cast<int>(i));
        return;
      }
    return;
  }
  const int row = pulldownRowAt(x, y);
  if (row == hot_row_) return;
  hot_row_ = row;
  paintPulldown();
  window_->present_at(*pulldown_, pulldown_x_, kMenuBarHeight);
}

void ZORWMainFrame::closePulldown() {
  const bool was_open = pulldown_ != nullptr || open_title_ >= 0;
  pulldown_.reset();
  open_title_ = -1;
  if (was_open) paint();
}

int ZORWMainFrame::pulldownRowAt(int x, int y) const {
  if (!pulldown_ || open_title_ < 0) return -1;
  x -= pulldown_x_, y -= kMenuBarHeight;
  if (x < 0 || x >= pulldown_->width() || y < 0) return -1;
  for (size_t i = 0; i + 1 < row_tops_.size(); ++i)
    if (y >= row_tops_[i] && y < row_tops_[i + 1]) return static_cast<int>(i);
  return -1;
}

int ZORWMainFrame::onMenuCommand(int32_t id) {
  ZORWMenuWidget* entry = menu_entry_by_id(id);
  return entry ? entry->activate() : 0;
}

void ZORWMainFrame::onClose() { run_command("quit -c"); }

bool ZORWMainFrame::pending() const { return window_->pending(); }

bool ZORWMainFrame::pumpOne(bool wait) {
  platform::window_event e;
  if (!window_->next_event(&e, wait)) return false;
  handle(e);
  return true;
}

void ZORWMainFrame::handle(const platform::window_event& e) {
  switch (e.kind) {
    case platform::window_event::expose:
      paint();
      break;
    case platform::window_event::resized:
      closePulldown();
      relayout();
      break;
    case platform::window_event::close_request:
      closePulldown();
      onClose();
      presentCanvas();
      break;
    case platform::window_event::press: {
      if (e.button != 1) break;
      if (e.y < kMenuBarHeight) {
        int hit = -1;
        for (size_t i = 0; i < titles_.size(); ++i)
          if (e.x >= titles_[i].x && e.x < titles_[i].x + titles_[i].w) hit = static_cast<int>(i);
        if (hit >= 0 && hit != open_title_) openPulldown(hit);
        else closePulldown();
        break;
      }
      const int row = pulldownRowAt(e.x, e.y);
      if (row < 0) {
        closePulldown();
        break;
      }
      native_menu* menu = titles_[static_cast<size_t>(open_title_)].menu;
      const native_menu::entry chosen = menu->entries[static_cast<size_t>(row)];
      if (chosen.kind != native_menu::item || !chosen.enabled) break;
      closePulldown();
      onMenuCommand(chosen.id);
      presentCanvas();
      break;
    }
    case platform::window_event::motion:
      onMotion(e.x, e.y);
      break;
    case platform::window_event::key_press:
      if (e.key == "Escape") closePulldown();
      break;
    default:
      break;
  }
}
