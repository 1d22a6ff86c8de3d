#include "gui/toolkit/toolkit_start.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <memory>

#include "gui/shell/app_state.h"
#include "gui/toolkit/control_paint.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/form_window.h"
#include "gui/toolkit/main_frame.h"
#include "gui/toolkit/menu.h"
#include "gui/toolkit/menu_widgets.h"
#include "gui/toolkit/message_dialog.h"
#include "gui/toolkit/output_window.h"
#include "platform/canvas.h"
#include "platform/profile.h"
#include "platform/x11_window.h"
#include "runtime/config_sources.h"
#include "runtime/messages.h"

namespace {

frame_geometry placed;

std::unique_ptr<ZORWMainFrame>& frame() {
  static auto* f = new std::unique_ptr<ZORWMainFrame>;
  return *f;
}

// The menu bar of a run without a menu file or a "menubar.cfg": the
// commands a user needs to look at a board and to leave.
constexpr const char* kMenubar = R"((menubar
  (choice (label "File") (mnemonic "F")
    (menu file_menu
      (choice (label "Write Session") (mnemonic "S") (command "write session"))
      (separator 1)
      (choice (label "Quit") (mnemonic "Q") (command "quit"))))
  (choice (label "View") (mnemonic "V")
    (menu view_menu
      (choice (label "Zoom All") (mnemonic "A") (command "zoom all"))
      (choice (label "Zoom In") (mnemonic "I") (command "zoom in"))
      (choice (label "Zoom Out") (mnemonic "O") (command "zoom out"))
      (separator 1)
      (choice (label "Repaint") (mnemonic "R") (command "repaint")))))
)";

// The drawing window's popup menus of a run without a "menus.cfg": the
// mode menu before any mode is chosen and one for each application mode
// (the router's, placement, polygon editing, data preparation), each with
// the views a right click asks for most; the menu the route and polygon
// moves install while they hold something, which keeps the views within
// reach during a move; the one a polygon edit under way installs, whose
// Cancel takes it back; and the one a do file's branch runs under.
// The views, under each mode menu alike.
constexpr const char* kPopupViews = R"(
    (choice (label "Zoom All") (command "zoom all"))
    (choice (label "Zoom In") (command "zoom in"))
    (choice (label "Zoom Out") (command "zoom out"))
    (separator 1)
    (choice (label "Repaint") (command "repaint")))
)";
constexpr const char* kPopupMoves = R"(  (menu move_route_menu
    (label "Move")
    (choice (label "Zoom In") (command "zoom in"))
    (choice (label "Zoom Out") (command "zoom out")))
  (menu edit_polygon_menu
    (label "Edit Polygon")
    (choice (label "Finish Polygon") (command "edit_poly_finish")
      (hidden (watch create_new_polygon (value on)))
      (inactive (watch polygon_closable (value on))))
    (choice (label "Cancel") (command "edit_poly_abort"))
    (separator 1)
    (choice (label "Zoom In") (command "zoom in"))
    (choice (label "Zoom Out") (command "zoom out")))
  (menu pause_menu
    (label "Paused")
    (choice (label "Repaint") (command "repaint")))
  (dynamic_menus (dynamic move_route_menu) (dynamic edit_polygon_menu) (dynamic pause_menu)))
)";

// Built once and kept: the definition table holds the text itself.
const char* popup_menus_text() {
  static const std::string text = [] {
    std::string t = "(menus\n";
    for (const char* menu : {"base_menu", "iroute_menu", "iplace_menu", "polygon_menu", "vidadido_menu"})
      t += std::string("  (menu ") + menu + kPopupViews;
    return t + kPopupMoves;
  }();
  return text.c_str();
}

// The forms with which "quit -c" asks first, as small as their buttons.
constexpr const char* kQuitForm = R"((form "Quit"
  (action_area (special
    (pushbutton (label "Quit") (command "quit") (default))
    (pushbutton (label "Cancel") (use_as_cancel))))
  (widgets (label "Quit the program?"))))";
constexpr const char* kSaveQuitForm = R"((form "Quit"
  (action_area (special
    (pushbutton (label "Save and Quit") (command "write session; quit") (default))
    (pushbutton (label "Quit") (command "quit"))
    (pushbutton (label "Cancel") (use_as_cancel))))
  (widgets (label "The design has changes that are not saved."))))";

// The main window of a run without a "main_window.cfg": the tool bar,
// whose views act at once and whose modes show which one the drawing
// window is in (the variable "tool_mode" names it).
constexpr const char* kMainWindow = R"((form main_window
  (widgets
    (toolbar (ID main_tools) (caption "Tools") (dock top (save))
      (widgets
        (pushbutton (pixmap viewall) (command "zoom all"))
        (pushbutton (pixmap repaint) (command "repaint"))
        (separator 1)
        (pushbutton (ID measure) (pixmap measure) (radio_group tool_mode) (command "mode measure"))
        (pushbutton (ID edit) (pixmap pencil) (radio_group tool_mode) (command "mode edit"))
        (pushbutton (ID delWire) (pixmap no_pencil) (radio_group tool_mode) (command "mode delete wire"))))))
)";

void register_own_definition(const char* name, const char* text) {
  if (!builtin_definition(name)) register_builtin_definition(name, text);
}

}  // namespace

void scan_menu_switches(int* count, char** args) {
  int out = 0;
  for (int i = 0; i < *count; ++i) {
    if (std::strcmp(args[i], "-m") == 0 || std::strcmp(args[i], "-menu") == 0) {
      if (i + 1 < *count) set_menu_file_name(args[++i]);
      continue;
    }
    args[out++] = args[i];
  }
  *count = out;
  args[out] = nullptr;
}

// The rectangle "left,top right,bottom" of the profile, normalised; false
// unless it holds four numbers.
bool profile_rectangle(frame_geometry* out) {
  const std::string text = profile_get_string("MainWindow", "geometry", "");
  int a = 0, b = 0, c = 0, d = 0;
  if (std::sscanf(text.c_str(), "%d,%d %d,%d", &a, &b, &c, &d) != 4) return false;
  out->left = std::min(a, c), out->right = std::max(a, c);
  out->top = std::min(b, d), out->bottom = std::max(b, d);
  return out->right > out->left && out->bottom > out->top;
}

bool init_toolkit(const std::string& title, const frame_geometry& where) {
  if (frame()) return true;
  reset_app_state();
  placed = where;
  std::string error;
  frame() = ZORWMainFrame::open("", title, &error, where.kind & 2 ? where.right - where.left : 0,
                                where.kind & 2 ? where.bottom - where.top : 0);
  if (!frame()) return false;
  if (where.kind & 1) frame()->moveTo(where.left, where.top);
  if (where.kind == 0) {
    // The last run's rectangle, unless no part of it is on this screen
    // (kept from a larger one, say): a frame there could not be reached.
    frame_geometry kept;
    int sw = 0, sh = 0;
    frame()->screenSize(&sw, &sh);
    const bool on_screen =
        profile_rectangle(&kept) && kept.left < sw && kept.right > 0 && kept.top < sh && kept.bottom > 0;
    const int normal[4] = {kept.left, kept.top, kept.right, kept.bottom};
    // Maximised at the last run's end, the frame is so again, its normal
    // rectangle the one kept with it.  No show command of the platform's
    // asks for it here, so the frame is not maximised by default.  The
    // window is sized once: a second size close behind would be undone
    // by the server's late notice of the first.
    if (profile_get_int("MainWindow", "maximize", 0) != 0) frame()->maximize(on_screen ? normal : nullptr);
    else if (on_screen) frame()->moveResize(kept.left, kept.top, kept.right, kept.bottom);
  }
  register_own_definition(menubar_source_name(), kMenubar);
  register_own_definition("quit", kQuitForm);
  register_own_definition("save_quit", kSaveQuitForm);
  register_own_definition("menus", popup_menus_text());
  register_own_definition(main_window_source_name(), kMainWindow);
  read_menubar_source(frame()->menubar());
  read_menus_config();
  std::unique_ptr<gui_form> form;
  read_main_window_form(frame().get(), form);
  frame()->setMainForm(std::move(form));
  frame()->realizeChildren();
  create_output_window();
  frame()->relayout();
  return true;
}

void realize_main_window() {
  if (frame()) frame()->showDesign();
}

ZORWMainFrame* get_main_frame() { return frame().get(); }

void toolkit_shutdown() {
  if (!frame()) return;
  close_all_message_dialogs();
  close_all_form_windows();
  frame()->saveLayout(placed.kind == 0);
  frame().reset();
  forget_popup_menus();
  platform::release_drawing_caches();
}

bool messages_pending() {
  if (!frame()) return false;
  return frame()->pending() || form_windows_pending() || message_dialogs_pending();
}

void gui_pump_one_message() {
  while (frame()) {
    frame()->runDueTimers();
    if (!frame()) return;
    if (frame()->pumpOne(false) || pump_form_windows() || pump_message_dialogs()) return;
    std::vector<pollfd> waiting{{frame()->connection(), POLLIN, 0}};
    for (int fd : frame()->floatingConnections()) waiting.push_back({fd, POLLIN, 0});
    for (int fd : form_window_connections()) waiting.push_back({fd, POLLIN, 0});
    for (int fd : message_dialog_connections()) waiting.push_back({fd, POLLIN, 0});
    // A timer's tick ends the wait as an event would.
    if (::poll(waiting.data(), waiting.size(), frame()->nextTimerWait()) == 0) return;
  }
}

std::string tool_tip_text(const ZORWidgetObject* widget) {
  if (!widget) return {};
  const std::string key = std::string(widget->name()) + "Tool";
  if (char* text = message_text_if_defined(key.c_str())) {
    std::string out = text;
    delete[] text;
    return out;
  }
  const auto* field = static_cast<const ZORWFormField*>(widget->bindingRecord());
  if (!field || !field->command) return {};
  const std::string& command = *field->command;
  const size_t via = command.find("_Via");
  return via == std::string::npos ? std::string() : command.substr(0, via);
}

namespace {
// A tip shows once the pointer has rested on its widget for the first
// time, and goes when it has stood for the second.
constexpr int kTipDelayMs = 500, kTipShownMs = 5000;
constexpr uint32_t kTipFace = 0xFFFFE1, kTipText = 0x000000;
}  // namespace

tool_tip_holder::tool_tip_holder(ZORWMainFrame& timers, const platform::x11_window& window)
    : timers_(timers), window_(window) {}

tool_tip_holder::~tool_tip_holder() { hide(); }

void tool_tip_holder::point_at(const ZORWidgetObject* widget) {
  if (widget == target_) return;
  hide();
  target_ = widget;
  text_ = widget ? tool_tip_text(widget).substr(0, 80) : std::string();
  if (!text_.empty()) timer_ = timers_.addTimer(tick, kTipDelayMs, this);
}

int tool_tip_holder::tick(void* data) {
  auto* holder = static_cast<tool_tip_holder*>(data);
  // Shown long enough, the tip goes, to come again only on another widget.
  if (holder->tip_window_) {
    holder->hide();
    return 0;
  }
  holder->show();
  // This tick's timer ends here; the tip's stay is timed afresh.
  holder->timers_.removeTimer(holder->timer_);
  holder->timer_ = holder->tip_window_ ? holder->timers_.addTimer(tick, kTipShownMs, holder) : 0;
  return 0;
}

void tool_tip_holder::show() {
  if (text_.empty()) return;
  auto measure = platform::make_image_canvas(1, 1);
  int tw = 0, th = 0;
  measure->text_size(text_, &tw, &th);
  const int w = tw + 8, h = th + 4;
  int px = 0, py = 0;
  window_.pointer_on_screen(&px, &py);
  std::string error;
  tip_window_ = platform::x11_window::open(window_.display_name(), w, h, text_, &error);
  if (!tip_window_) return;
  // Below the pointer's arrow, as the platform's tips stand.
  tip_window_->move_to(px, py + 20);
  picture_ = platform::make_image_canvas(w, h);
  picture_->clear(kTipFace);
  control_paint::set_colour(*picture_, kTipText);
  picture_->rect(0, 0, w, h, false);
  picture_->text(4, 2, text_);
  tip_window_->present(*picture_);
}

void tool_tip_holder::hide() {
  timers_.removeTimer(timer_);
  timer_ = 0;
  tip_window_.reset();
  picture_.reset();
}

int tool_tip_holder::connection() const { return tip_window_ ? tip_window_->connection() : -1; }

bool tool_tip_holder::pending() const { return tip_window_ && tip_window_->pending(); }

bool tool_tip_holder::pump() {
  platform::window_event e;
  if (!tip_window_ || !tip_window_->next_event(&e, false)) return false;
  if (e.kind == platform::window_event::expose && picture_) tip_window_->present(*picture_);
  return true;
}

void pump_all_messages() {
  while (frame() && (frame()->pumpOne(false) || pump_form_windows() || pump_message_dialogs())) {
  }
}

void gui_flush_messages() {
  if (!frame()) return;
  using clock = std::chrono::steady_clock;
  static clock::time_point last;
  const clock::time_point now = clock::now();
  if (now - last < std::chrono::milliseconds(100)) return;
  last = now;
  frame()->flushPaints();
}

void run_main_window() {
  for (;;) gui_pump_one_message();
}
