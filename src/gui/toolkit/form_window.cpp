#include "gui/toolkit/form_window.h"

#include <algorithm>
#include <map>
#include <string>

#include "gui/toolkit/bitmaps.h"
#include "gui/toolkit/control_paint.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/leaves.h"
#include "gui/toolkit/main_frame.h"
#include "gui/toolkit/tab.h"
#include "gui/toolkit/text_metrics.h"
#include "gui/toolkit/toolkit_start.h"
#include "platform/canvas.h"
#include "platform/x11_window.h"

namespace {

using namespace control_paint;

// A button of the form and where it lies in the window.
struct button_place {
  int x, y, w, h;
  ZORWPushButton* button;
  ZORWActionArea* area;  // the area that binds it, or none
  int index;
};

ZORWTextWindow* first_text_window(ZORWidgetObject* w) {
  if (!w) return nullptr;
  if (auto* t = dynamic_cast<ZORWTextWindow*>(w)) return t;
  for (ZORWidgetObject* child : w->getChildren())
    if (ZORWTextWindow* t = first_text_window(child)) return t;
  return nullptr;
}

class form_window {
 public:
  form_window(gui_form* form, std::unique_ptr<platform::x11_window> window)
      : form_(form), window_(std::move(window)) {}
  platform::x11_window& window() { return *window_; }
  void paint();
  void handle(const platform::window_event& e);

 private:
  void draw(ZORWidgetObject* w, int ox, int oy);
  gui_form* form_;
  std::unique_ptr<platform::x11_window> window_;
  std::unique_ptr<platform::canvas> picture_;
  std::vector<button_place> buttons_;
  struct field_place {
    int x, y, w, h;
    ZORWTextField* field;
  };
  std::vector<field_place> fields_;
  // The other widgets a click reaches (toggles, choices, labels, text
  // windows), the innermost last.
  struct click_place {
    int x, y, w, h;
    ZORWidgetObject* widget;
  };
  std::vector<click_place> clicks_;
  // The labels of tabs: a click shows the page.
  struct tab_place {
    int x, y, w, h;
    ZORWTab* tab;
    int page;
  };
  std::vector<tab_place> tab_labels_;
  ZORWidgetObject* at(int px, int py) const;
  // Whether this window still belongs to its form (what a click ran may
  // have taken the form away).
  bool current() const;
  // The field that takes what is typed: the one clicked last, else the
  // first of the form.
  ZORWTextField* focus_ = nullptr;
};

std::map<gui_form*, std::unique_ptr<form_window>>& windows() {
  static auto* w = new std::map<gui_form*, std::unique_ptr<form_window>>;
  return *w;
}

// The window whose event is being handled, none between events.
form_window* handling = nullptr;
struct handling_mark {
  explicit handling_mark(form_window* w) { handling = w; }
  ~handling_mark() { handling = nullptr; }
};

// Where each form's window was put, by form name.
std::map<std::string, std::pair<int, int>>& last_places() {
  static auto* p = new std::map<std::string, std::pair<int, int>>;
  return *p;
}

// Windows whose form went while one of their own events was handled: they
// go once that handling is over.
std::vector<std::unique_ptr<form_window>>& closed() {
  static auto* c = new std::vector<std::unique_ptr<form_window>>;
  return *c;
}

void form_window::draw(ZORWidgetObject* widget, int ox, int oy) {
  ZORWFormObject* f = widget->asWidget();
  if (!f || !f->managed) return;
  platform::canvas& c = *picture_;
  const int x = ox + f->x + f->leftMargin, y = oy + f->y + f->topMargin;
  const int w = f->width - f->leftMargin - f->rightMargin, h = f->height - f->topMargin - f->bottomMargin;
  if (auto* area = dynamic_cast<ZORWActionArea*>(widget)) {
    for (int i = 0; i < area->count(); ++i) {
      ZORWPushButton* b = area->button(i);
      const int bx = ox + f->x + b->x + b->leftMargin, by = oy + f->y + b->y + b->topMargin;
      const int bw = b->width - b->leftMargin - b->rightMargin, bh = b->height - b->topMargin - b->bottomMargin;
      edge(c, bx, by, bw, bh, false);
      centred_text(c, bx, by, bw, bh, b->getLabel() ? b->getLabel() : "");
      buttons_.push_back({bx, by, bw, bh, b, area, i});
    }
    return;
  }
  // An insensitive widget is drawn greyed, or as it is, and takes no input.
  const bool live = f->isSensitive() != 0;
  if (auto* b = dynamic_cast<ZORWPixmapButton*>(widget)) {
    edge(c, x, y, w, h, b->pressed());
    if (b->pixmap()) {
      const int pw = b->pixmap()->width(), ph = b->pixmap()->height();
      const int shift = b->pressed() ? 1 : 0;
      draw_pixmap(c, *b->pixmap(), x + (w - pw) / 2 + shift, y + (h - ph) / 2 + shift,
                  live ? std::nullopt : std::optional<uint32_t>(kDisabledText));
    }
    if (live) buttons_.push_back({x, y, w, h, b, nullptr, 0});
    return;
  }
  if (auto* b = dynamic_cast<ZORWPushButton*>(widget)) {
    edge(c, x, y, w, h, b->pressed());
    centred_text(c, x, y, w, h, b->getLabel() ? b->getLabel() : "", live ? kText : kDisabledText);
    if (live) buttons_.push_back({x, y, w, h, b, nullptr, 0});
    return;
  }
  if (dynamic_cast<ZORWSeparator*>(widget)) {
    set_colour(c, kShadow);
    c.line(x, y + h / 2, x + w - 1, y + h / 2);
    set_colour(c, kHighlight);
    c.line(x, y + h / 2 + 1, x + w - 1, y + h / 2 + 1);
    return;
  }
  if (auto* t = dynamic_cast<ZORWTextField*>(widget)) {
    set_colour(c, live ? kField : kFace);
    c.rect(x, y, w, h, true);
    edge(c, x, y, w, h, true);
    set_colour(c, live ? kText : kDisabledText);
    c.set_clip(x + 1, y + 1, std::max(w - 2, 1), std::max(h - 2, 1));
    c.text(x + 3, y + 2, t->getValue());
    if (!live) {
      if (focus_ == t) focus_ = nullptr;
      c.clear_clip();
      return;
    }
    if (!focus_) focus_ = t;
    if (focus_ == t) {
      // The caret after the text.
      int tw = 0, th = 0;
      c.text_size(t->getValue(), &tw, &th);
      c.line(x + 3 + tw, y + 2, x + 3 + tw, y + h - 3);
    }
    c.clear_clip();
    fields_.push_back({x, y, w, h, t});
    return;
  }
  if (auto* l = dynamic_cast<ZORWLabel*>(widget)) {
    if (l->faceColour) {
      set_colour(c, *l->faceColour);
      c.rect(x, y, w, h, true);
    }
    if (l->textColour) {
      // A coloured label reads from the left, as a list does.
      int tw = 0, th = 0;
      c.text_size(l->getValue(), &tw, &th);
      set_colour(c, *l->textColour);
      c.text(x + 2, y + (h - th) / 2, l->getValue());
    } else {
      centred_text(c, x, y, w, h, l->getValue());
    }
    if (live) clicks_.push_back({x, y, w, h, l});
    return;
  }
  if (auto* t = dynamic_cast<ZORWColourToggle*>(widget)) {
    const int side = std::min(w, h);
    const int sx = x + (w - side) / 2, sy = y + (h - side) / 2;
    set_colour(c, t->rgb);
    c.rect(sx + 1, sy + 1, side - 2, side - 2, t->checked());
    edge(c, sx, sy, side, side, !t->checked());
    if (live) clicks_.push_back({x, y, w, h, t});
    return;
  }
  if (auto* t = dynamic_cast<ZORWToggleButton*>(widget)) {
    // A box ticked while on, then the label.
    const int side = std::min(h, 13);
    const int by = y + (h - side) / 2;
    set_colour(c, kField);
    c.rect(x, by, side, side, true);
    edge(c, x, by, side, side, true);
    if (t->checked()) {
      set_colour(c, kText);
      c.line(x + 3, by + side / 2, x + side / 2, by + side - 4);
      c.line(x + side / 2, by + side - 4, x + side - 3, by + 3);
    }
    if (t->getLabel()) {
      int tw = 0, th = 0;
      c.text_size(t->getLabel(), &tw, &th);
      set_colour(c, kText);
      c.text(x + side + 4, y + (h - th) / 2, t->getLabel());
    }
    if (live) clicks_.push_back({x, y, w, h, t});
    return;
  }
  if (auto* o = dynamic_cast<ZORWOption*>(widget)) {
    edge(c, x, y, w, h, false);
    const std::string shown = o->selected() >= 0 ? o->entryLabel(o->selected()) : std::string();
    int tw = 0, th = 0;
    c.text_size(shown, &tw, &th);
    set_colour(c, kText);
    c.text(x + 4, y + (h - th) / 2, shown);
    // The mark of a choice: a small triangle at the right.
    const int mx = x + w - 10, my = y + h / 2 - 2;
    const int xs[3] = {mx, mx + 6, mx + 3}, ys[3] = {my, my, my + 4};
    c.polygon(xs, ys, 3, true);
    if (live) clicks_.push_back({x, y, w, h, o});
    return;
  }
  if (auto* t = dynamic_cast<ZORWTextWindow*>(widget)) {
    set_colour(c, kField);
    c.rect(x, y, w, h, true);
    edge(c, x, y, w, h, true);
    c.set_clip(x + 2, y + 2, std::max(w - 4, 1), std::max(h - 4, 1));
    const int line = std::max(toolkit_metrics().lineHeight(), 1);
    const std::string& text = t->text();
    const std::vector<size_t>& starts = t->lineStarts();
    const int last = std::min(t->lineCount(), t->topLine() + t->visibleLines());
    for (int k = t->topLine(); k < last; ++k) {
      const size_t b = starts[static_cast<size_t>(k)];
      size_t e = k + 1 < t->lineCount() ? starts[static_cast<size_t>(k) + 1] : text.size();
      while (e > b && (text[e - 1] == '\n' || text[e - 1] == '\r')) --e;
      const int ty = y + 2 + (k - t->topLine()) * line;
      const std::string row = text.substr(b, e - b);
      // The selected part of the line on the chosen colour.
      const size_t s0 = std::clamp(t->selectionStart(), b, e), s1 = std::clamp(t->selectionEnd(), b, e);
      if (s1 > s0) {
        int before = 0, chosen = 0, th = 0;
        c.text_size(row.substr(0, s0 - b), &before, &th);
        c.text_size(row.substr(s0 - b, s1 - s0), &chosen, &th);
        set_colour(c, kChosen);
        c.rect(x + 3 + before, ty, chosen, line, true);
      }
      set_colour(c, kText);
      c.text(x + 3, ty, row);
      if (s1 > s0) {
        int before = 0, th = 0;
        c.text_size(row.substr(0, s0 - b), &before, &th);
        set_colour(c, kChosenText);
        c.text(x + 3 + before, ty, row.substr(s0 - b, s1 - s0));
      }
    }
    c.clear_clip();
    if (live) clicks_.push_back({x, y, w, h, t});
    return;
  }
  if (auto* t = dynamic_cast<ZORWTab*>(widget)) {
    // The labels in a row along the top, the one shown standing higher
    // and open into the border round the page below.
    const int current = t->currentIndex(), header = ZORWTab::kHeader;
    edge(c, x, y + header, w, h - header, false);
    int lx = x;
    for (int i = 0; i < t->pageCount(); ++i) {
      const int lw = ZORWTab::labelWidth(t->label(i));
      const bool shown = i == current;
      const int top = y + (shown ? 0 : 2);
      set_colour(c, kFace);
      c.rect(lx, top, lw, y + header - top + (shown ? 1 : 0), true);
      set_colour(c, kHighlight);
      c.line(lx, top, lx + lw - 1, top);
      c.line(lx, top, lx, y + header - 1);
      set_colour(c, kShadow);
      c.line(lx + lw - 1, top + 1, lx + lw - 1, y + header - 1);
      centred_text(c, lx, top, lw, y + header - top, t->label(i), live ? kText : kDisabledText);
      if (live) tab_labels_.push_back({lx, top, lw, y + header - top, t, i});
      lx += lw;
    }
    if (current >= 0) draw(t->page(current), ox + f->x, oy + f->y);
    return;
  }
  for (ZORWidgetObject* child : widget->getChildren()) draw(child, ox + f->x, oy + f->y);
}

ZORWidgetObject* form_window::at(int px, int py) const {
  for (size_t i = clicks_.size(); i-- > 0;) {
    const click_place& p = clicks_[i];
    if (px >= p.x && px < p.x + p.w && py >= p.y && py < p.y + p.h) return p.widget;
  }
  return nullptr;
}

bool form_window::current() const {
  auto it = windows().find(form_);
  return it != windows().end() && it->second.get() == this;
}

void form_window::paint() {
  if (!form_->root) return;
  picture_ = platform::make_image_canvas(window_->width(), window_->height());
  picture_->clear(kFace);
  buttons_.clear();
  fields_.clear();
  clicks_.clear();
  tab_labels_.clear();
  draw(form_->root, 0, 0);
  window_->present(*picture_);
}

void form_window::handle(const platform::window_event& e) {
  switch (e.kind) {
    case platform::window_event::expose:
      if (picture_) window_->present(*picture_);
      break;
    case platform::window_event::close_request:
      gui_form_cancel(form_);
      break;
    case platform::window_event::key_press:
      if (focus_ && focus_->keyPressed && focus_->keyPressed(e.key, e.text, e.modifiers & 15u)) {
        if (current()) paint();
      } else if (e.key == "Escape") {
        gui_form_cancel(form_);
      } else if (e.key == "Return" || e.key == "KP_Enter") {
        if (!focus_ || !focus_->enter()) gui_form_default_action(form_);
        else if (current()) paint();
      } else if (ZORWTextWindow* text = first_text_window(form_->root);
                 text && (e.key == "Prior" || e.key == "Next" || e.key == "Up" || e.key == "Down")) {
        const int page = std::max(text->visibleLines() - 1, 1);
        text->scrollBy(e.key == "Prior" ? -page : e.key == "Next" ? page : e.key == "Up" ? -1 : 1);
        paint();
      } else if (focus_ && (e.key == "BackSpace" || !e.text.empty())) {
        std::string now = focus_->getValue();
        if (e.key == "BackSpace") {
          if (!now.empty()) now.pop_back();
        } else {
          now += e.text;
        }
        // The field keeps what it may hold and tells its value field.
        focus_->type(now.c_str());
        paint();
      }
      break;
    case platform::window_event::press: {
      if (e.button == 4 || e.button == 5) {
        if (auto* text = dynamic_cast<ZORWTextWindow*>(at(e.x, e.y))) {
          text->scrollBy(e.button == 4 ? -3 : 3);
          paint();
        }
        break;
      }
      if (e.button != 1 && e.button != 3) break;
      for (const tab_place& p : tab_labels_) {
        if (e.button != 1 || e.x < p.x || e.x >= p.x + p.w || e.y < p.y || e.y >= p.y + p.h) continue;
        p.tab->selectPage(p.tab->page(p.page)->name().c_str());
        if (current()) paint();
        return;
      }
      if (ZORWidgetObject* hit = at(e.x, e.y)) {
        // A choice steps to its next entry (the right button: back);
        // anything else reacts as to a click.
        if (auto* o = dynamic_cast<ZORWOption*>(hit)) {
          if (o->count() > 0) o->choose((o->selected() + (e.button == 3 ? o->count() - 1 : 1)) % o->count());
        } else if (e.button == 1) {
          hit->handleCommand(0, nullptr);
        }
        if (current()) paint();
        return;
      }
      if (e.button != 1) break;
      for (const field_place& f : fields_)
        if (e.x >= f.x && e.x < f.x + f.w && e.y >= f.y && e.y < f.y + f.h) {
          focus_ = f.field;
          paint();
          return;
        }
      for (const button_place& b : buttons_) {
        if (e.x < b.x || e.x >= b.x + b.w || e.y < b.y || e.y >= b.y + b.h) continue;
        // What the button runs may take the form, and this window, away.
        if (b.area) b.area->dispatchCommand(static_cast<uint32_t>(90 + b.index), nullptr);
        else b.button->handleCommand(0, nullptr);
        break;
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

void open_form_window(gui_form* form) {
  ZORWMainFrame* frame = get_main_frame();
  if (!frame || !form || !form->root || windows().count(form)) return;
  const int w = std::max(form->root->width, 60), h = std::max(form->root->height, 30);
  std::string error;
  std::unique_ptr<platform::x11_window> window =
      platform::x11_window::open(frame->displayName(), w, h, form->title, &error, true);
  if (!window) return;
  // Shown for the first time, a form is centred on the mouse and kept on
  // the screen; afterwards it comes back where it was.
  auto placed = last_places().find(form->name);
  int px = 0, py = 0;
  if (placed != last_places().end()) {
    px = placed->second.first, py = placed->second.second;
  } else {
    int mx = 0, my = 0, sw = 0, sh = 0;
    window->pointer_on_screen(&mx, &my);
    window->screen_size(&sw, &sh);
    px = std::clamp(mx - w / 2, 0, std::max(sw - w, 0));
    py = std::clamp(my - h / 2, 0, std::max(sh - h, 0));
    last_places()[form->name] = {px, py};
  }
  window->move_to(px, py);
  auto& made = windows()[form];
  made = std::make_unique<form_window>(form, std::move(window));
  made->paint();
}

void repaint_form_window(gui_form* form) {
  auto it = windows().find(form);
  if (it != windows().end()) it->second->paint();
}

void repaint_form_windows() {
  for (auto& [form, window] : windows()) window->paint();
}

bool raise_form_window(gui_form* form) {
  auto it = windows().find(form);
  if (it == windows().end()) return false;
  it->second->window().raise();
  return true;
}

void close_form_window(gui_form* form) {
  auto it = windows().find(form);
  if (it == windows().end()) return;
  std::unique_ptr<form_window> going = std::move(it->second);
  windows().erase(it);
  // A window whose own event took its form away goes once that handling
  // is over; any other goes at once.
  if (handling == going.get()) closed().push_back(std::move(going));
}

std::vector<int> form_window_connections() {
  std::vector<int> out;
  for (auto& [form, window] : windows()) out.push_back(window->window().connection());
  return out;
}

bool pump_form_windows() {
  closed().clear();
  bool any = false;
  for (bool handled = true; handled;) {
    handled = false;
    for (auto& [form, window] : windows()) {
      platform::window_event e;
      if (!window->window().next_event(&e, false)) continue;
      // The event may close this very window: the walk starts again.
      {
        const handling_mark mark(window.get());
        window->handle(e);
      }
      handled = any = true;
      break;
    }
    closed().clear();
  }
  // What the form's commands drew on the design view shows at once.
  if (any)
    if (ZORWMainFrame* frame = get_main_frame()) frame->presentCanvas();
  return any;
}

bool form_windows_pending() {
  for (auto& [form, window] : windows())
    if (window->window().pending()) return true;
  return false;
}

void close_all_form_windows() {
  windows().clear();
  closed().clear();
}
