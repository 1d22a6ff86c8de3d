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
#include "gui/toolkit/widget_paint.h"
#include "platform/canvas.h"
#include "platform/x11_window.h"

namespace {

using namespace control_paint;

ZORWTextWindow* first_text_window(ZORWidgetObject* w) {
  if (!w) return nullptr;
  if (auto* t = dynamic_cast<ZORWTextWindow*>(w)) return t;
  for (ZORWidgetObject* child : w->getChildren())
    if (ZORWTextWindow* t = first_text_window(child)) return t;
  return nullptr;
}

class form_window {
 public:
  form_window(gui_form* form, std::unique_ptr<platform::x11_window> window, ZORWMainFrame& frame)
      : form_(form), window_(std::move(window)), tips_(frame, *window_) {}
  platform::x11_window& window() { return *window_; }
  tool_tip_holder& tips() { return tips_; }
  void paint();
  void handle(const platform::window_event& e);

 private:
  gui_form* form_;
  std::unique_ptr<platform::x11_window> window_;
  std::unique_ptr<platform::canvas> picture_;
  widget_painter painter_;
  // The tips of the form's widgets, as the shell holds them.
  tool_tip_holder tips_;
  // Whether this window still belongs to its form (what a click ran may
  // have taken the form away).
  bool current() const;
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

bool form_window::current() const {
  auto it = windows().find(form_);
  return it != windows().end() && it->second.get() == this;
}

void form_window::paint() {
  if (!form_->root) return;
  picture_ = platform::make_image_canvas(window_->width(), window_->height());
  picture_->clear(kFace);
  painter_.paint(*picture_, form_->root, 0, 0);
  window_->present(*picture_);
}

void form_window::handle(const platform::window_event& e) {
  // A press or a key takes a tip down: the widget acts instead.
  if (e.kind == platform::window_event::press || e.kind == platform::window_event::key_press) tips_.hide();
  switch (e.kind) {
    case platform::window_event::motion:
      tips_.point_at(painter_.under(e.x, e.y));
      break;
    case platform::window_event::expose:
      if (picture_) window_->present(*picture_);
      break;
    case platform::window_event::close_request:
      gui_form_cancel(form_);
      break;
    case platform::window_event::key_press:
      if (painter_.focus && painter_.focus->keyPressed && painter_.focus->keyPressed(e.key, e.text, e.modifiers & 15u)) {
        if (current()) paint();
      } else if (e.key == "Escape") {
        gui_form_cancel(form_);
      } else if (e.key == "Return" || e.key == "KP_Enter") {
        if (!painter_.focus || !painter_.focus->enter()) gui_form_default_action(form_);
        else if (current()) paint();
      } else if (ZORWTextWindow* text = first_text_window(form_->root);
                 text && (e.key == "Prior" || e.key == "Next" || e.key == "Up" || e.key == "Down")) {
        const int page = std::max(text->visibleLines() - 1, 1);
        text->scrollBy(e.key == "Prior" ? -page : e.key == "Next" ? page : e.key == "Up" ? -1 : 1);
        paint();
      } else if (painter_.focus && (e.key == "BackSpace" || !e.text.empty())) {
        std::string now = painter_.focus->getValue();
        if (e.key == "BackSpace") {
          if (!now.empty()) now.pop_back();
        } else {
          now += e.text;
        }
        // The field keeps what it may hold and tells its value field.
        painter_.focus->type(now.c_str());
        paint();
      }
      break;
    case platform::window_event::press: {
      // What a click ran may have taken the form, and this window, away.
      const int took = painter_.press(e.x, e.y, e.button, e.time);
      if (took == widget_painter::repaint || (took == widget_painter::repaint_if_current && current())) paint();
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
  made = std::make_unique<form_window>(form, std::move(window), *frame);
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
  for (auto& [form, window] : windows()) {
    out.push_back(window->window().connection());
    if (window->tips().connection() >= 0) out.push_back(window->tips().connection());
  }
  return out;
}

bool pump_form_windows() {
  closed().clear();
  bool any = false;
  for (bool handled = true; handled;) {
    handled = false;
    for (auto& [form, window] : windows()) {
      if (window->tips().pump()) {
        handled = any = true;
        break;
      }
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
    if (window->window().pending() || window->tips().pending()) return true;
  return false;
}

void close_all_form_windows() {
  windows().clear();
  closed().clear();
}
