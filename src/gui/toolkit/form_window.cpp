#include "gui/toolkit/form_window.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "gui/toolkit/bitmaps.h"
#include "gui/toolkit/control_paint.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/leaves.h"
#include "gui/toolkit/main_frame.h"
#include "gui/toolkit/tab.h"
#include "gui/toolkit/table.h"
#include "gui/toolkit/text_metrics.h"
#include "gui/toolkit/toolkit_start.h"
#include "gui/toolkit/widget_paint.h"
#include "platform/canvas.h"
#include "platform/profile.h"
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
      : form_(form), window_(std::move(window)), tips_(frame, *window_), owner_(owner_name(form)),
        modal_((form->state & FORM_MODAL) != 0) {}
  // A modeless form's place is kept for the next time it is shown, in this
  // run or a later one.
  ~form_window() {
    if (modal_ || !profile_storable(owner_.c_str(), '=')) return;
    int x = 0, y = 0;
    window_->position_on_screen(&x, &y);
    profile_write_string(kPlaces, owner_.c_str(), (std::to_string(x) + " " + std::to_string(y)).c_str());
  }
  form_window(const form_window&) = delete;
  form_window& operator=(const form_window&) = delete;
  static constexpr const char* kPlaces = "Dialogs";
  // The name a form's place is kept under: its shell's.
  static std::string owner_name(const gui_form* form) { return form->shell ? form->shell->name() : form->name; }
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
  std::string owner_;
  bool modal_;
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
      if (painter_.drag(e.x, e.y) == widget_painter::repaint) paint();
      else tips_.point_at(painter_.under(e.x, e.y));
      break;
    case platform::window_event::expose:
      if (picture_) window_->present(*picture_);
      break;
    case platform::window_event::close_request:
      gui_form_cancel(form_);
      break;
    case platform::window_event::key_press: {
      const bool tab = e.key == "Tab" || e.key == "ISO_Left_Tab";
      // A field that catches key strokes of its own takes Tab first.
      const bool field_first = !painter_.table_focus && painter_.focus && painter_.focus->keyPressed;
      if (painter_.table_focus && painter_.table_focus->grid().key(e.key, e.text, e.modifiers & 15u)) {
        paint();
      } else if (tab && !(field_first && painter_.focus->keyPressed(e.key, e.text, e.modifiers & 15u))) {
        // What the table or field leaves of Tab moves the keys on.
        if (painter_.tab(e.key == "ISO_Left_Tab" || (e.modifiers & 1u))) paint();
      } else if (tab) {
        if (current()) paint();
      } else if (painter_.table_focus && e.key != "Escape" && e.key != "Return" && e.key != "KP_Enter") {
        // What the table does not take is not typed into a field either.
      } else if (painter_.focus && painter_.focus->keyPressed && painter_.focus->keyPressed(e.key, e.text, e.modifiers & 15u)) {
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
    }
    case platform::window_event::press: {
      // What a click ran may have taken the form, and this window, away.
      const int took = painter_.press(e.x, e.y, e.button, e.time, e.modifiers & 15u);
      if (took == widget_painter::repaint || (took == widget_painter::repaint_if_current && current())) paint();
      break;
    }
    case platform::window_event::release:
      painter_.release(e.button);
      break;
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
  // A modeless form comes back where it was last, when that is on the
  // screen; else it is centred on the mouse, no larger than the screen and
  // kept on it.
  int sw = 0, sh = 0;
  window->screen_size(&sw, &sh);
  int px = 0, py = 0, kw = w, kh = h;
  const std::string saved = form->state & FORM_MODAL ? std::string()
                                                     : profile_get_string(form_window::kPlaces,
                                                                          form_window::owner_name(form).c_str(), "");
  if (std::sscanf(saved.c_str(), "%d %d", &px, &py) != 2 || px >= sw || px + w <= 0 || py >= sh || py + h <= 0) {
    int mx = 0, my = 0;
    window->pointer_on_screen(&mx, &my);
    kw = std::min(w, std::max(sw, 1)), kh = std::min(h, std::max(sh, 1));
    px = std::clamp(mx - kw / 2, 0, std::max(sw - kw, 0));
    py = std::clamp(my - kh / 2, 0, std::max(sh - kh, 0));
  }
  if (kw != w || kh != h) window->move_resize(px, py, kw, kh);
  else window->move_to(px, py);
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
