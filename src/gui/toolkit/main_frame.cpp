/*
 * Runs the main window: it divides the window among menu bar, tool bar, control bars, design view,
 * command line and status line, paints them, and turns events into actions. pumpOne takes one
 * event and passes it to handle, or to handleFloating or handleBoat for a floating bar's own
 * frame. relayout makes a picture for each part and paint fills the pictures and copies them to
 * the window, so painting does nothing before the first layout. Gestures such as a bar drag keep
 * their state in members from press to release, and layout, painting and hit tests share the
 * control bars' index.
 */
#include "gui/toolkit/main_frame.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "database/design.h"
#include "gui/draw/ghosts.h"
#include "gui/draw/view_redraw.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "gui/shell/canvas_events.h"
#include "gui/shell/command_line.h"
#include "gui/shell/key_bindings.h"
#include "gui/shell/zoom_gesture.h"
#include "gui/toolkit/bitmaps.h"
#include "gui/toolkit/control_bar.h"
#include "gui/toolkit/control_paint.h"
#include "gui/toolkit/form.h"
#include "gui/toolkit/leaves.h"
#include "gui/toolkit/menu.h"
#include "gui/toolkit/text_metrics.h"
#include "gui/toolkit/tool_bar.h"
#include "gui/toolkit/toolkit_start.h"
#include "gui/toolkit/widget_paint.h"
#include "platform/canvas.h"
#include "platform/profile.h"
#include "platform/x11_window.h"
#include "runtime/variables.h"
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
  // Once the "&" is erased its old position is that of the marked letter: "E&xit" becomes "Exit"
  // with position 1, and the line starts after the width of "E". A mark at the very end underlines
  // nothing.
  if (mark == std::string::npos || mark >= shown.size()) return;
  int before = 0, letter = 0, h = 0;
  c.text_size(shown.substr(0, mark), &before, &h);
  c.text_size(shown.substr(mark, 1), &letter, &h);
  c.line(x + before, y + h - 1, x + before + letter - 1, y + h - 1);
}

// The still button's wait before it zooms on.
constexpr double kZoomHoldSeconds = 1.0;

// A steady clock, so setting the system time cannot stretch or cut short a wait measured with it.
long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What a gesture reads: the frame's pointer messages over the canvas.
struct frame_gesture_source : gesture_source {
  // Lets the pan and zoom gestures run a loop of their own: they pull pointer events through next
  // and put their drawing on the screen through show. The frame is held by reference and has to
  // outlast the gesture.
  ZORWMainFrame& frame;
  explicit frame_gesture_source(ZORWMainFrame& f) : frame(f) {}
  bool next(canvas_event* e, int timeout_ms) override {
    int kind = 0;
    *e = canvas_event{};
    // False tells the gesture that the timeout passed without a pointer event.
    if (!frame.nextCanvasPointer(&kind, &e->x, &e->y, &e->button, timeout_ms)) return false;
    e->type = kind;
    e->pixel = true;
    return true;
  }
  void show() override { frame.presentCanvas(); }
};

// Measures the label as draw_label shows it, without the "&", so that titles and menus are as wide
// as the text drawn in them.
int label_width(platform::canvas& c, const std::string& label) {
  std::string shown = label;
  const size_t mark = shown.find('&');
  if (mark != std::string::npos) shown.erase(mark, 1);
  int w = 0, h = 0;
  c.text_size(shown, &w, &h);
  return w;
}

// Never smaller than the bars need.
int least_width(int width) { return std::max(width, 100); }
int least_height(int height) {
  return std::max(height, ZORWMainFrame::kMenuBarHeight + ZORWMainFrame::kStatusBarHeight + 20);
}

}  // namespace

std::unique_ptr<ZORWMainFrame> ZORWMainFrame::open(const std::string& display, const std::string& title,
                                                   std::string* error, int width, int height) {
  // A width or height of zero or less takes the default size; a positive one is raised to the
  // least the bars need.
  const int w = width > 0 ? least_width(width) : kWidth;
  const int h = height > 0 ? least_height(height) : kHeight;
  std::unique_ptr<platform::x11_window> window = platform::x11_window::open(display, w, h, title, error, true);
  // Null comes back before a frame has been made, so the constructor has not yet switched the
  // variable watches on.
  if (!window) return nullptr;
  std::unique_ptr<ZORWMainFrame> frame(new ZORWMainFrame);
  frame->window_ = std::move(window);
  // The tip holder takes references to the frame and its window, so the window has to be in place
  // first.
  frame->tips_ = std::make_unique<tool_tip_holder>(*frame, *frame->window_);
  frame->status_text_[0] = "Ready";
  create_command_line();
  return frame;
}

// What watches a GUI variable shows it in a window, so watches run only
// while there are windows.
ZORWMainFrame::ZORWMainFrame()
    : ZORWSingleChildManager("main_frame", nullptr), menubar_(ZORWMenuEx::menu_bar, nullptr) {
  variable_watches_enabled = true;
}

ZORWMainFrame::~ZORWMainFrame() {
  // No watch may reach a field of the main-window form once its widgets
  // go, and the fields go after the widgets, whose destroyed callbacks
  // may read them.
  if (main_form_)
    for (ZORWFormField* f : main_form_->fields) f->detach();
  // Cleared before the widgets are deleted: the callback set in hostToolBar tests it and so paints
  // nothing if a check state changes on the way.
  tool_bar_ = nullptr;
  delete child_;
  child_ = nullptr;
  output_bar_ = nullptr;
  output_text_ = nullptr;
  control_bars_.clear();
  main_form_.reset();
  variable_watches_enabled = false;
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

// Takes left, top, right and bottom as rectangle gives them, with the far edges exclusive: 100,
// 50, 1060, 770 makes a window of 960 by 720.
void ZORWMainFrame::moveResize(int left, int top, int right, int bottom) {
  window_->move_resize(left, top, least_width(right - left), least_height(bottom - top));
  maximized_ = false;
  // Until the first layout has been made there are no pictures to resize, and that layout will
  // read the window's size itself.
  if (layout_done_) relayout();
}

void ZORWMainFrame::screenSize(int* width, int* height) const { window_->screen_size(width, height); }

void ZORWMainFrame::maximize(const int* normal_rectangle) {
  // A second call must not run on: it would store the maximised rectangle as the one to go back
  // to.
  if (maximized_) return;
  if (normal_rectangle) std::copy(normal_rectangle, normal_rectangle + 4, normal_);
  else rectangle(&normal_[0], &normal_[1], &normal_[2], &normal_[3]);
  // No window manager need be there to do it: the work area is the screen.
  int sw = 0, sh = 0;
  screenSize(&sw, &sh);
  window_->move_resize(0, 0, sw, sh);
  maximized_ = true;
  if (layout_done_) relayout();
}

void ZORWMainFrame::normalRectangle(int* left, int* top, int* right, int* bottom) const {
  // While maximised this gives the remembered rectangle, so what saveLayout stores is the size to
  // return to and not that of the screen.
  if (!maximized_) return rectangle(left, top, right, bottom);
  *left = normal_[0], *top = normal_[1], *right = normal_[2], *bottom = normal_[3];
}

int ZORWMainFrame::connection() const { return window_->connection(); }

void ZORWMainFrame::setMainForm(std::unique_ptr<gui_form> form) { main_form_ = std::move(form); }

namespace {
void realize_tree(ZORWidgetObject* widget) {
  // A widget is realized before its children, so each child finds its parent ready.
  widget->realize();
  for (ZORWidgetObject* child : widget->getChildren()) realize_tree(child);
}
}  // namespace

void ZORWMainFrame::realizeChildren() {
  if (child_) realize_tree(child_);
}

void ZORWMainFrame::hostToolBar(ZORWToolBar* bar) {
  tool_bar_ = bar;
  // A check state that changes while the bar is shown shows at once.
  bar->changed = [this] {
    // There is no picture before the first layout or while the tool bar is hidden, and no bar once
    // the destructor has begun.
    if (!tools_ || tool_bar_ == nullptr) return;
    paintToolBar();
    presentTools();
  };
}

void ZORWMainFrame::saveLayout(bool geometry_from_profile) {
  // The first layout is what restores the tool bar from the profile; saving before it would write
  // the bar's unrestored state over the kept one.
  if (layout_done_)
    for (const std::unique_ptr<ZORWControlBar>& bar : control_bars_) {
      // A floating bar is saved at its frame's place.
      if (bar->boat && bar->boat->frame()) bar->boat->frame()->position_on_screen(&bar->floatX, &bar->floatY);
      bar->saveState();
    }
  if (layout_done_ && tool_bar_) {
    // A floating bar is saved at its frame's place.
    if (float_window_) float_window_->position_on_screen(&tool_bar_->floatX, &tool_bar_->floatY);
    tool_bar_->saveState();
  }
  // Only the window's own rectangle depends on this argument; the bars above have been saved
  // either way.
  if (!geometry_from_profile) return;
  // For the next run, in the format the profile keeps.
  int left = 0, top = 0, right = 0, bottom = 0;
  normalRectangle(&left, &top, &right, &bottom);
  char text[64];
  // For the rectangle 100, 50, 1060, 770 the text is "100,50 1060,770".
  std::snprintf(text, sizeof text, "%d,%d %d,%d", left, top, right, bottom);
  profile_write_string("MainWindow", "geometry", text);
  profile_write_string("MainWindow", "maximize", maximized_ ? "1" : "0");
}

namespace {
// The height of a text window that shows n lines: the lines and its
// sunken frame.
int text_height_for_lines(int n) { return n * toolkit_metrics().lineHeight() + 2 * toolkit_metrics().edge(); }
}  // namespace

ZORWControlBar* ZORWMainFrame::adoptControlBar(std::unique_ptr<ZORWControlBar> bar) {
  if (!bar) return nullptr;
  // The frame owns the bar from here on. The pointer handed back stays good until removeControlBar
  // or the frame's end.
  ZORWControlBar* kept = bar.get();
  // A bar whose size changes has the window laid out again.
  kept->layoutChanged = [this] {
    if (layout_done_) relayout(0);
  };
  control_bars_.push_back(std::move(bar));
  return kept;
}

void ZORWMainFrame::removeControlBar(ZORWControlBar* bar) {
  const auto at = std::find_if(control_bars_.begin(), control_bars_.end(), [&](const auto& b) { return b.get() == bar; });
  if (at == control_bars_.end()) return;
  // Any gesture under way on this bar is dropped first, as it would go on using a pointer to a
  // deleted bar.
  if (drag_.bar == bar) drag_ = bar_drag{};
  if (boat_resize_.bar == bar) boat_resize_ = boat_resize{};
  if (sizing_bar_ == bar) sizing_bar_ = nullptr;
  // The docking slots refer to the bar's own dock record, so it has to come out before the erase
  // below destroys the bar.
  if (bar->dock.in_frame) docks_.take_out(&bar->dock);
  // The pictures and painters stand by index: the next layout makes them
  // again for the bars left.
  bar_pictures_.clear();
  bar_painters_.clear();
  control_bars_.erase(at);
  if (layout_done_) relayout(0);
}

int ZORWMainFrame::clientWidth() const { return window_ ? window_->width() : 0; }

// The code packs three things: bits 3 are the side, bits 12 the allowed orientations, where none
// means both, and bits 48 the placement. The output window's 19 is 16 + 3: placement 16, side 3,
// both orientations and so dock style 0xF000.
void ZORWMainFrame::dockControlBar(ZORWControlBar* bar, int code) {
  if (!bar) return;
  const int orientation = (code & 12) == 0 ? 12 : code & 12;
  bar->orientation = orientation;
  bar->dockStyle = (orientation & 4 ? 0xA000 : 0) | (orientation & 8 ? 0x5000 : 0);
  bar_placement place;
  place.placement = code & 48;
  place.orientation = orientation;
  place.dock_style = bar->dockStyle;
  place.side = code & 3;
  place.float_x = place.float_y = 0;
  // Placement 0 leaves the decision to the saved state, which may fill in the placement, side and
  // float position.
  if (place.placement == 0) bar->restoreState(place);
  // The saved orientation and dock style do not change the bar: the code
  // gave them.
  placeControlBar(bar, place.placement, place.orientation, place.dock_style, place.side, place.float_x, place.float_y);
}

void ZORWMainFrame::placeControlBar(ZORWControlBar* bar, int placement, int, int, int side, int x, int y) {
  if (!bar) return;
  if (placement == 32) {
    // Floating, the bar keeps the side it is to dock on again.
    bar->dock.alignment = dock::alignment_of(side);
    // When no frame can be opened for the floating bar, control runs on and the bar docks on its
    // side instead.
    if (floatControlBar(bar, x, y)) return;
  }
  if (!docks_.dock_on_side(&bar->dock, side & 3)) return;
  bar->computePreferredSize(1);
  bar->setPosition(0, 0, 0);
  if (layout_done_) relayout(0);
}

bool ZORWMainFrame::floatControlBar(ZORWControlBar* bar, int x, int y) {
  // Its float size, or, when it never had one, its preferred size below
  // the caption.
  bar->computePreferredSize(1);
  int w = bar->floatWidth, h = bar->floatHeight;
  if (w <= 0 || h <= 0) {
    // The flag is raised just for the measuring, so the bar gives its size as a floating one. It
    // is lowered again because the frame may still fail to open.
    bar->floats = true;
    bar->computePreferredSize(1);
    bar->floats = false;
    w = std::max(bar->preferredWidth, 16), h = bar->preferredHeight + ZORWControlBoat::kCaption;
  }
  // Read before floatAt, which may already change the dock record.
  const bool was_docked = bar->dock.in_frame;
  // Until the frame has opened nothing is taken out of the docks, so a failure leaves a docked bar
  // in its place.
  if (!bar->floatAt({x, y, x + w, y + h}, window_->display_name())) return false;
  // It keeps its slot to come back to.
  if (was_docked || bar->dock.in_frame) docks_.take_out(&bar->dock);
  paintBoat(bar);
  if (layout_done_) relayout(0);
  return true;
}

bool ZORWMainFrame::landControlBar(ZORWControlBar* bar) {
  // False for a bar that is not floating; there is nothing to land.
  if (!bar || !bar->boat) return false;
  bar->landBoat();
  const int side = dock::side_of_alignment(bar->alignment());
  // Back to its slot when it had one, else on the side it docked at last
  // (the bottom when it never docked).
  const bool docked = dock::side_of_slot(bar->dock.id) >= 0 ? docks_.dock_at_slot(&bar->dock, bar->dock.id)
                                                            : docks_.dock_on_side(&bar->dock, side < 0 ? dock::bottom : side);
  if (docked) {
    bar->computePreferredSize(1);
    bar->setPosition(0, 0, 0);
  }
  // The frame is laid out again even if no slot was found, because the bar's floating frame has
  // been given up by now.
  relayout(0);
  return docked;
}

void ZORWMainFrame::paintBoat(ZORWControlBar* bar) {
  platform::x11_window* frame = bar->boat ? bar->boat->frame() : nullptr;
  if (!frame) return;
  const auto at = std::find_if(control_bars_.begin(), control_bars_.end(), [&](const auto& b) { return b.get() == bar; });
  const size_t i = static_cast<size_t>(at - control_bars_.begin());
  // Painters are matched to bars by index. They may be fewer than the bars, for instance after
  // removeControlBar emptied the list, so room is made before indexing.
  if (bar_painters_.size() < control_bars_.size()) bar_painters_.resize(control_bars_.size());
  auto c = platform::make_image_canvas(frame->width(), frame->height());
  c->clear(kFace);
  // The caption strip, with the bar's caption.
  set_colour(*c, kChosen);
  c->rect(0, 0, c->width(), ZORWControlBoat::kCaption, true);
  set_colour(*c, kChosenText);
  // The clip keeps a long caption inside the strip.
  c->set_clip(0, 0, c->width(), ZORWControlBoat::kCaption);
  c->text(3, 1, bar->caption());
  c->clear_clip();
  // The panel is painted below the caption, so the places the painter remembers are in the frame's
  // coordinates and handleBoat can pass a press on unchanged.
  bar_painters_[i].paint(*c, bar->child(), 0, ZORWControlBoat::kCaption);
  frame->present(*c);
}

// Handles the events of a floating bar's own frame. Event positions are relative to that frame,
// while drags and resizes work in screen coordinates, so the frame's position is added before they
// are passed on.
void ZORWMainFrame::handleBoat(ZORWControlBar* bar, const platform::window_event& e) {
  // A press or a key takes a tip down, as in the window: the widget acts.
  if (e.kind == platform::window_event::press || e.kind == platform::window_event::key_press) tips_->hide();
  switch (e.kind) {
    case platform::window_event::expose:
      paintBoat(bar);
      break;
    case platform::window_event::motion:
    case platform::window_event::release: {
      // A resize under way takes motions and releases ahead of a drag, and ahead of the tips.
      if (boat_resize_.bar == bar) {
        int bx = 0, by = 0;
        bar->boat->frame()->position_on_screen(&bx, &by);
        if (e.kind == platform::window_event::motion) moveBoatResize(e.x + bx, e.y + by);
        else if (e.button == 1) endBoatResize(e.x + bx, e.y + by);
        break;
      }
      if (drag_.bar != bar) {
        // Resting on one of the bar's widgets shows its tip, as docked.
        if (e.kind == platform::window_event::motion) tips_->point_at(paintedWidgetAt(bar, e.x, e.y));
        break;
      }
      int bx = 0, by = 0;
      bar->boat->frame()->position_on_screen(&bx, &by);
      if (e.kind == platform::window_event::motion) {
        // Modifier bit 2 is passed on as "control", which keeps the outline floating even over a
        // side.
        updateBarDrag(e.x + bx, e.y + by, (e.modifiers & 2u) != 0);
        showDragOutline();
      } else if (e.button == 1) {
        endBarDrag(e.x + bx, e.y + by, (e.modifiers & 2u) != 0);
      }
      break;
    }
    case platform::window_event::resized:
      // The frame's size is the bar's float size from now on.
      bar->floatWidth = e.width, bar->floatHeight = e.height;
      bar->boat->setSize(e.width, e.height, 0);
      paintBoat(bar);
      break;
    case platform::window_event::key_press:
      if (boat_resize_.bar == bar && e.key == "Escape") {
        // Escape gives the resize up; the paint wipes the outline off the window, and the bar
        // keeps its size.
        boat_resize_ = boat_resize{};
        paint();
      }
      break;
    case platform::window_event::press: {
      const bool on_border = ZORWControlBoat::borderAt(bar->boat->frame()->width(), bar->boat->frame()->height(), e.x,
                                                       e.y) != 0;
      if ((on_border || e.y < ZORWControlBoat::kCaption) && e.button == 1) {
        // A double click on the caption or the border docks the bar again.
        const bool twice = last_boat_press_ != 0 && e.time - last_boat_press_ < kDoubleClickMs;
        // After a double click the time goes back to 0, so a third quick press starts a new pair
        // and does not count as another double click.
        last_boat_press_ = twice ? 0 : e.time;
        if (twice) {
          // The first press of the pair may have begun a drag or a resize. Either would go on with
          // a frame that landing takes away.
          drag_ = bar_drag{};
          boat_resize_ = boat_resize{};
          landControlBar(bar);
          break;
        }
      }
      // The border is tried before the caption, since the frame's top edge lies within the caption
      // strip and would otherwise start a drag.
      if (beginBoatResize(bar, e)) break;
      if (e.y < ZORWControlBoat::kCaption) {
        if (e.button != 1) break;
        int sx = e.x, sy = e.y, bx = 0, by = 0;
        bar->boat->frame()->position_on_screen(&bx, &by);
        beginBarDrag(bar, sx + bx, sy + by);
        break;
      }
      const auto at = std::find_if(control_bars_.begin(), control_bars_.end(), [&](const auto& b) { return b.get() == bar; });
      const size_t i = static_cast<size_t>(at - control_bars_.begin());
      // A bar with no painter yet has no remembered places, so its press reaches no widget.
      if (i < bar_painters_.size() && bar_painters_[i].press(e.x, e.y, e.button) != widget_painter::nothing) {
        paintBoat(bar);
        presentCanvas();
      }
      break;
    }
    default:
      break;
  }
}

bool ZORWMainFrame::beginBoatResize(ZORWControlBar* bar, const platform::window_event& e) {
  platform::x11_window* frame = bar->boat ? bar->boat->frame() : nullptr;
  if (!frame || e.button != 1) return false;
  const int code = ZORWControlBoat::borderAt(frame->width(), frame->height(), e.x, e.y);
  // Code 0 means the press is not on the border; false lets the caller try the caption and the
  // panel.
  if (code == 0) return false;
  boat_resize r;
  r.bar = bar, r.code = code;
  int bx = 0, by = 0;
  frame->position_on_screen(&bx, &by);
  r.press_x = e.x + bx, r.press_y = e.y + by;
  // The rectangle at the press is kept apart from the moving outline, so that endBoatResize can
  // tell whether anything changed.
  r.start = {bx, by, bx + frame->width(), by + frame->height()};
  r.outline = r.start;
  // A frame of its own may stand anywhere on the screen.
  int sw = 0, sh = 0;
  frame->screen_size(&sw, &sh);
  r.bound = {0, 0, sw, sh};
  r.limits = bar->boat->trackLimits();
  boat_resize_ = r;
  // Shows the outline at once, before the pointer has moved.
  moveBoatResize(r.press_x, r.press_y);
  return true;
}

void ZORWMainFrame::moveBoatResize(int x, int y) {
  boat_resize& r = boat_resize_;
  if (!r.bar) return;
  // Worked out from the rectangle at the press and not from the last outline, so limits hit on the
  // way leave no trace and going back to the press point restores the start.
  r.outline = dock::resized_outline(r.start, r.code, x - r.press_x, y - r.press_y, r.limits, r.bound);
  // The outline is drawn straight onto the window and not into a picture, so a full paint is what
  // removes the previous one.
  paint();
  showOutline(r.outline, ZORWControlBoat::kBorder);
}

void ZORWMainFrame::endBoatResize(int x, int y) {
  moveBoatResize(x, y);
  // Copied and cleared before the frame is resized, so events that follow no longer belong to this
  // gesture.
  const boat_resize r = boat_resize_;
  boat_resize_ = boat_resize{};
  paint();
  if (!r.bar || !r.bar->boat || !r.bar->boat->frame()) return;
  // A plain click on the border leaves the outline equal to the start, and the frame is not
  // touched.
  const dock::rectangle& o = r.outline;
  if (o.left == r.start.left && o.top == r.start.top && o.width() == r.start.width() && o.height() == r.start.height())
    return;
  ZORWControlBar* bar = r.bar;
  bar->boat->frame()->move_resize(o.left, o.top, o.width(), o.height());
  // The frame's place and size are the bar's float place and size.
  bar->floatX = o.left, bar->floatY = o.top;
  bar->floatWidth = o.width(), bar->floatHeight = o.height();
  bar->boat->x = o.left, bar->boat->y = o.top;
  bar->boat->setSize(o.width(), o.height(), 0);
  paintBoat(bar);
}

ZORWTextWindow* ZORWMainFrame::createOutputWindow() {
  // There is one output window; a second call hands back the first.
  if (output_text_) return output_text_;
  auto bar = std::make_unique<ZORWControlBar>("ZORStdout", "Output", true);
  auto* text = new ZORWTextWindow("output", bar.get(), 1, 5);
  // As many whole lines as two thirds of the drawing room hold, with the
  // text window's frame and the bar's margins.
  const int line = std::max(toolkit_metrics().lineHeight(), 1);
  const int room = window_->height() - kMenuBarHeight - kStatusBarHeight - kCommandLineHeight;
  // With a room of 600 pixels and lines of 16, two thirds are 400, which hold 25 whole lines; the
  // frame's edges and 15 pixels are added. If the window is made before the first layout, relayout
  // sets the height for five lines instead.
  bar->dock.docked_height = std::max(text_height_for_lines(std::max(room * 2 / 3, 0) / line) + 15, 7);
  output_bar_ = adoptControlBar(std::move(bar));
  output_text_ = text;
  dockControlBar(output_bar_, 19);
  return output_text_;
}

void ZORWMainFrame::appendOutput(const char* text) {
  if (!output_text_ || !text) return;
  output_text_->append(text);
  // The end of the text stays in view, as it does where text is typed.
  output_text_->scrollTo(output_text_->lineCount());
  // Before the first layout the text is kept and scrolled but not drawn; the layout's own paint
  // shows it.
  if (!bar_) return;
  // A floating output bar has its own frame and no picture in the main window.
  if (output_bar_->boat) {
    paintBoat(output_bar_);
    return;
  }
  paintControlBars();
  presentControlBars();
}

// Takes window coordinates. Right and bottom edges are exclusive, and bars that are not docked are
// passed over, since their last placed rectangle no longer counts.
ZORWControlBar* ZORWMainFrame::controlBarAt(int x, int y) const {
  for (const std::unique_ptr<ZORWControlBar>& bar : control_bars_) {
    const dock::rectangle& r = bar->dock.placed;
    if (bar->docked() && x >= r.left && x < r.right && y >= r.top && y < r.bottom) return bar.get();
  }
  return nullptr;
}

void ZORWMainFrame::paintControlBars() {
  bar_painters_.resize(bar_pictures_.size());
  for (size_t i = 0; i < control_bars_.size() && i < bar_pictures_.size(); ++i) {
    // relayout leaves a null picture for a bar that is hidden, floating or without room, so that
    // pictures and bars keep the same index.
    if (!bar_pictures_[i]) continue;
    const ZORWControlBar& bar = *control_bars_[i];
    platform::canvas& c = *bar_pictures_[i];
    const int w = c.width(), h = c.height();
    const int side = dock::side_of_alignment(bar.alignment());
    // On the left and right a bar stands upright, and its gripper lies across its top; otherwise
    // the gripper stands at its left end.
    const bool across = side == dock::left || side == dock::right;
    c.clear(kFace);
    // The outer edge, etched, on the first bar of a side and on a bar that
    // follows another.
    if (bar.dock.edge_border) {
      set_colour(c, kShadow);
      if (side == dock::top) c.line(0, 0, w - 1, 0);
      else if (side == dock::bottom) c.line(0, h - 2, w - 1, h - 2);
      else if (side == dock::left) c.line(0, 0, 0, h - 1);
      else c.line(w - 2, 0, w - 2, h - 1);
      set_colour(c, kHighlight);
      if (side == dock::top) c.line(0, 1, w - 1, 1);
      else if (side == dock::bottom) c.line(0, h - 1, w - 1, h - 1);
      else if (side == dock::left) c.line(1, 0, 1, h - 1);
      else c.line(w - 1, 0, w - 1, h - 1);
    }
    // The gripper: a raised ridge across the bar's start, inside the
    // margins of its edges.
    if (across) edge(c, bar.leftMargin, 2, std::max(w - bar.leftMargin - bar.rightMargin, 1), 3, false);
    else edge(c, 2, bar.topMargin - 1, 3, std::max(h - bar.topMargin - bar.bottomMargin + 2, 1), false);
    // A resizable bar's sizing line along its inner edge, facing the view,
    // and the edge the pointer takes to size the bar.
    control_bars_[i]->sizingEdge = {};
    if (bar.isResizable()) {
      dock::rectangle& e = control_bars_[i]->sizingEdge;
      if (side == dock::left) e = {w - 4, 0, w, h};
      else if (side == dock::top) e = {0, h - 4, w, h};
      else if (side == dock::right) e = {0, 0, 3, h};
      else e = {0, 0, w, 3};
      // The edge is widened by a pixel all round to make it easier to hit. A left bar of 100 by
      // 400 has the edge 96 to 100, which becomes 95 to 101 across and -1 to 401 down.
      e = {e.left - 1, e.top - 1, e.right + 1, e.bottom + 1};
      if (side == dock::top || side == dock::left) {
        set_colour(c, kHighlight);
        if (side == dock::top) c.line(0, h - 4, w - 1, h - 4);
        else c.line(w - 4, 0, w - 4, h - 1);
      } else {
        set_colour(c, kShadow);
        if (side == dock::bottom) c.line(0, 3, w - 1, 3);
        else c.line(3, 0, 3, h - 1);
        set_colour(c, kDarkShadow);
        if (side == dock::bottom) c.line(0, 4, w - 1, 4);
        else c.line(4, 0, 4, h - 1);
      }
    }
    // The panel, drawn as a form's widgets are, its places kept for the
    // presses on it.
    bar_painters_[i].paint(c, bar.child(), 0, 0);
  }
}

// Begins sizing a docked bar if the press is on its inner edge. False leaves the press free for
// the bar's panel or a drag.
bool ZORWMainFrame::beginSizing(const platform::window_event& e) {
  ZORWControlBar* bar = e.button == 1 ? controlBarAt(e.x, e.y) : nullptr;
  if (!bar || !bar->isResizable()) return false;
  const dock::rectangle& at = bar->dock.placed;
  const dock::rectangle& edge = bar->sizingEdge;
  // The edge was recorded relative to the bar's own picture, so the press is brought into the same
  // coordinates.
  const int bx = e.x - at.left, by = e.y - at.top;
  if (bx < edge.left || bx >= edge.right || by < edge.top || by >= edge.bottom) return false;
  sizing_bar_ = bar;
  sizing_x_ = e.x, sizing_y_ = e.y;
  // The ghost is the edge as painted, within the bar.
  sizing_ghost_ = {at.left + std::max(edge.left, 0), at.top + std::max(edge.top, 0),
                   at.left + std::min(edge.right, at.width()), at.top + std::min(edge.bottom, at.height())};
  moveSizingGhost(e.x, e.y);
  return true;
}

void ZORWMainFrame::moveSizingGhost(int x, int y) {
  if (!sizing_bar_) return;
  // Removes the ghost of the last motion, which was put straight onto the window.
  paint();
  // Across the edge only: sideways for a bar on the left or right,
  // up and down for one at the top or bottom.
  const int side = dock::side_of_alignment(sizing_bar_->alignment());
  const bool across = side == dock::left || side == dock::right;
  const int dx = across ? x - sizing_x_ : 0, dy = across ? 0 : y - sizing_y_;
  const int gw = std::max(sizing_ghost_.width(), 1), gh = std::max(sizing_ghost_.height(), 1);
  auto ghost = platform::make_image_canvas(gw, gh);
  ghost->clear(kDarkShadow);
  window_->present_at(*ghost, sizing_ghost_.left + dx, sizing_ghost_.top + dy);
}

void ZORWMainFrame::endSizing(int x, int y) {
  ZORWControlBar* bar = sizing_bar_;
  // Cleared before the layout, so later motions are no longer taken for sizing.
  sizing_bar_ = nullptr;
  if (!bar) return;
  // The bar grows by the pointer's way towards the view, and never under 7.
  const int dx = x - sizing_x_, dy = y - sizing_y_;
  const dock::rectangle& at = bar->dock.placed;
  // The sign depends on which way the view lies. A bar 120 wide whose pointer went 30 to the right
  // becomes 150 on the left side and 90 on the right side.
  switch (dock::side_of_alignment(bar->alignment())) {
    case dock::left: bar->dock.docked_width = std::max(at.width() + dx, 7); break;
    case dock::right: bar->dock.docked_width = std::max(at.width() - dx, 7); break;
    case dock::top: bar->dock.docked_height = std::max(at.height() + dy, 7); break;
    case dock::bottom: bar->dock.docked_height = std::max(at.height() - dy, 7); break;
    default: break;
  }
  relayout(0);
}

namespace {
// Rectangles that only touch do not meet, as the far edges are exclusive.
bool meets(const dock::rectangle& a, const dock::rectangle& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool holds(const dock::rectangle& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
// Computed in long long so that a product of two large sides cannot overflow an int; rectangles
// that lie apart give 0.
long long overlap_area(const dock::rectangle& a, const dock::rectangle& b) {
  const long long w = std::min(a.right, b.right) - std::max(a.left, b.left);
  const long long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}
dock::rectangle moved_to(const dock::rectangle& r, int x, int y) { return {x, y, x + r.width(), y + r.height()}; }
}  // namespace

// Turns window coordinates into screen coordinates in place. Drags and outlines are kept in screen
// coordinates because a bar may leave the window.
void ZORWMainFrame::toScreen(int* x, int* y) const {
  int wx = 0, wy = 0;
  window_->position_on_screen(&wx, &wy);
  *x += wx, *y += wy;
}

void ZORWMainFrame::beginBarDrag(ZORWControlBar* bar, int x, int y) {
  // The drag is built in a local and stored at the end, so the early return below leaves no
  // half-made drag behind.
  bar_drag d;
  d.bar = bar;
  d.press_x = x, d.press_y = y;
  // The client area grown by 10, the view's room shrunk by 10.
  int cl = 0, ct = kMenuBarHeight;
  toScreen(&cl, &ct);
  // The client area starts under the menu bar, so its height is the window's less the menu bar's.
  const dock::rectangle client{cl, ct, cl + window_->width(), ct + window_->height() - kMenuBarHeight};
  int vl = view_room_.left, vt = view_room_.top;
  toScreen(&vl, &vt);
  const dock::rectangle view{vl, vt, vl + view_room_.width(), vt + view_room_.height()};
  d.outer = {client.left - 10, client.top - 10, client.right + 10, client.bottom + 10};
  d.inner = {view.left + 10, view.top + 10, view.right - 10, view.bottom - 10};
  // No drag where the view has no room inside the client area.
  if (d.inner.width() <= 0 || d.inner.height() <= 0 || !meets(view, client) ||
      (view.width() >= client.width() && view.height() >= client.height()))
    return;
  const dock::rectangle &C = d.outer, &V = d.inner;
  // Together the four zones fill the ring between the outer and inner rectangle without
  // overlapping: top and bottom run the full width with the corners, left and right have the
  // height between them.
  d.zones[dock::left] = {C.left, V.top, V.left, V.bottom};
  d.zones[dock::top] = {C.left, C.top, C.right, V.top};
  d.zones[dock::right] = {V.right, V.top, C.right, V.bottom};
  d.zones[dock::bottom] = {C.left, V.bottom, C.right, C.bottom};
  d.outline_floats = !bar->docked();
  if (bar->boat && bar->boat->frame()) {
    int bx = 0, by = 0;
    bar->boat->frame()->position_on_screen(&bx, &by);
    d.outline = {bx, by, bx + bar->boat->frame()->width(), by + bar->boat->frame()->height()};
    // The drag carries two sizes: that of the outline now shown and the one it takes on changing
    // between floating and docked. A floating bar starts with its docked size in reserve, a docked
    // one with its float size.
    d.other_w = bar->dock.docked_width ? bar->dock.docked_width : bar->preferredWidth;
    d.other_h = bar->dock.docked_height ? bar->dock.docked_height : bar->preferredHeight;
  } else {
    int bx = bar->dock.placed.left, by = bar->dock.placed.top;
    toScreen(&bx, &by);
    d.outline = {bx, by, bx + bar->dock.placed.width(), by + bar->dock.placed.height()};
    d.other_w = bar->floatWidth, d.other_h = bar->floatHeight;
    // A bar that has never floated has no float size, so its preferred size with a caption stands
    // in.
    if (d.other_w == 0 && d.other_h == 0)
      d.other_w = bar->preferredWidth, d.other_h = bar->preferredHeight + ZORWControlBoat::kCaption;
  }
  // Where the pointer holds the outline. The floating grip is kept separately, because snapping to
  // a side changes the current one.
  d.grab_x = x - d.outline.left, d.grab_y = y - d.outline.top;
  d.float_grab_x = d.grab_x, d.float_grab_y = d.grab_y;
  drag_ = d;
  // Settles the first outline, without control held. It may snap at once, but the drag does not
  // count as started until the pointer moves.
  updateBarDrag(x, y, false);
}

void ZORWMainFrame::updateBarDrag(int x, int y, bool control) {
  bar_drag& d = drag_;
  if (!d.bar) return;
  constexpr int kThreshold = 4;
  // The pointer has to go more than 4 pixels in one direction: 4 is still a click, 5 is a drag.
  // Once started, the drag stays started even if the pointer comes back.
  if (!d.started && (std::abs(x - d.press_x) > kThreshold || std::abs(y - d.press_y) > kThreshold)) d.started = true;
  d.outline = moved_to(d.outline, x - d.grab_x, y - d.grab_y);
  int won = -1;
  dock::rectangle best;
  // The outline can dock when it reaches the outer rectangle and is not wholly within the inner
  // one, so a bar held over the middle of the view floats.
  const bool in_ring = meets(d.outline, d.outer) && !(d.outline.left >= d.inner.left && d.outline.right <= d.inner.right &&
                                                     d.outline.top >= d.inner.top && d.outline.bottom <= d.inner.bottom);
  if (!control && in_ring) {
    long long best_area = 0;
    const int orientation = d.bar->orientation;
    for (int k = 0; k < 4; ++k) {
      const bool across = k == dock::left || k == dock::right;
      // Orientation 4 allows only the top and bottom, 8 only the left and right; 12 passes both
      // tests.
      if (orientation == 4 && across) continue;
      if (orientation == 8 && !across) continue;
      const dock::rectangle& z = d.zones[k];
      dock::rectangle candidate;
      if (across) {
        // The outline the bar would have on this side: its docked breadth, or its preferred one
        // plus 12. The 10 pixels by which the zones differ from the real areas are undone, so it
        // spans the view's height or the client area's width.
        const int w = d.bar->dock.docked_width ? d.bar->dock.docked_width : d.bar->preferredWidth + 12;
        candidate = {d.outline.left, z.top - 10, d.outline.left + w, z.bottom + 10};
      } else {
        const int h = d.bar->dock.docked_height ? d.bar->dock.docked_height : d.bar->preferredHeight + 12;
        candidate = {z.left + 10, d.outline.top, z.right - 10, d.outline.top + h};
      }
      // The candidate has to lie under the pointer as well as in the zone, or the bar would snap
      // to a side the pointer is not near.
      if (!holds(candidate, x, y) || !meets(candidate, z)) continue;
      const long long area = overlap_area(candidate, z);
      // The largest overlap wins. With equal overlaps the side tried first stays, and an overlap
      // of 0 cannot win.
      if (area > best_area) best_area = area, won = k, best = candidate;
    }
  }
  if (won >= 0) {
    d.chosen = won;
    // On going from floating to snapped, the floating size and grip are put aside for when the bar
    // leaves the side again. Moving from one side straight to another must not overwrite them.
    if (d.outline_floats) {
      d.other_w = d.outline.width(), d.other_h = d.outline.height();
      d.float_grab_x = d.grab_x, d.float_grab_y = d.grab_y;
      d.outline_floats = false;
    }
    d.outline = best;
    // The grip is taken anew on the snapped outline, since the next motion moves the outline by
    // it.
    d.grab_x = x - best.left, d.grab_y = y - best.top;
  } else if (!d.outline_floats) {
    d.outline_floats = true;
    int left = d.outline.left, top = d.outline.top;
    // The bar had snapped during this drag, so the pointer takes hold of the floating outline
    // where it held it before the snap.
    if (d.chosen >= 0) {
      left = x - d.float_grab_x, top = y - d.float_grab_y;
      d.grab_x = d.float_grab_x, d.grab_y = d.float_grab_y;
      d.chosen = -1;
    }
    const int w = d.outline.width(), h = d.outline.height();
    // The sizes change places: the outline takes the floating size and the docked one goes into
    // reserve for the next snap.
    d.outline = {left, top, left + d.other_w, top + d.other_h};
    d.other_w = w, d.other_h = h;
  }
}

void ZORWMainFrame::showDragOutline() {
  paint();
  // The paint above has already wiped the last outline; a press that has not become a drag shows
  // none.
  if (!drag_.bar || !drag_.started) return;
  // 3 pixels while it floats, 1 while it snaps.
  showOutline(drag_.outline, drag_.outline_floats ? 3 : 1);
}

void ZORWMainFrame::showOutline(const dock::rectangle& outline, int t) {
  int wx = 0, wy = 0;
  toScreen(&wx, &wy);
  // From here on in window coordinates, as present_at draws into this window.
  const dock::rectangle r = moved_to(outline, outline.left - wx, outline.top - wy);
  // Four thin pictures, one for each edge, so that what lies inside the outline stays visible.
  const dock::rectangle strips[4] = {{r.left, r.top, r.right, r.top + t},
                                     {r.left, r.bottom - t, r.right, r.bottom},
                                     {r.left, r.top, r.left + t, r.bottom},
                                     {r.right - t, r.top, r.right, r.bottom}};
  for (const dock::rectangle& strip : strips) {
    // Cut to the window: the part of an outline beyond it is not drawn, and a strip wholly outside
    // is skipped.
    const dock::rectangle shown{std::max(strip.left, 0), std::max(strip.top, 0), std::min(strip.right, window_->width()),
                                std::min(strip.bottom, window_->height())};
    if (shown.width() <= 0 || shown.height() <= 0) continue;
    auto c = platform::make_image_canvas(shown.width(), shown.height());
    c->clear(kDarkShadow);
    window_->present_at(*c, shown.left, shown.top);
  }
}

void ZORWMainFrame::endBarDrag(int x, int y, bool control) {
  updateBarDrag(x, y, control);
  // Copied and cleared first, because floating or docking the bar lays the window out and the drag
  // must be over by then.
  bar_drag d = drag_;
  drag_ = bar_drag{};
  // A press without enough movement was a click. The bar stays put, and the second press of a
  // double click finds it there.
  if (!d.bar || !d.started) {
    paint();
    return;
  }
  ZORWControlBar* bar = d.bar;
  bool moved = false;
  if (d.outline_floats) {
    // A bar that already floats just has its frame moved. One that was docked gets a frame with
    // the outline's size.
    if (bar->boat && bar->boat->frame()) {
      bar->boat->frame()->move_to(d.outline.left, d.outline.top);
      bar->floatX = d.outline.left, bar->floatY = d.outline.top;
    } else {
      bar->floatWidth = d.outline.width(), bar->floatHeight = d.outline.height();
      moved = floatControlBar(bar, d.outline.left, d.outline.top);
    }
  } else if (d.chosen >= 0) {
    const int k = d.chosen;
    // The middle of the outline's edge on that side decides the slot.
    int px = k == dock::left ? d.outline.left : k == dock::right ? d.outline.right - 1 : (d.outline.left + d.outline.right) / 2;
    int py = k == dock::top ? d.outline.top : k == dock::bottom ? d.outline.bottom - 1 : (d.outline.top + d.outline.bottom) / 2;
    int wx = 0, wy = 0;
    toScreen(&wx, &wy);
    // controlBarAt works in window coordinates, so the point is brought back from the screen's.
    px -= wx, py -= wy;
    // Used when the point lies over no bar: the bar then goes to the first slot of that side.
    int slot = dock::first_slot_id(k);
    bool drop = true;
    if (px >= 0 && px < window_->width() && py >= 0 && py < window_->height()) {
      if (ZORWControlBar* under = controlBarAt(px, py)) {
        // Dropped on its own place, the bar is left as it is.
        if (under == bar) {
          drop = false;
        } else {
          const dock::rectangle& b = under->dock.placed;
          // The half nearer the window's edge takes the slot of the bar underneath, the other half
          // the slot after it. Over a top bar from 20 to 60 the middle is 40: a point at 30 takes
          // its slot, one at 50 the next.
          const bool outer_half = k == dock::left ? px < (b.left + b.right) / 2
                                  : k == dock::top ? py < (b.top + b.bottom) / 2
                                  : k == dock::right ? px >= (b.left + b.right) / 2
                                                     : py >= (b.top + b.bottom) / 2;
          slot = under->dock.id;
          if (!outer_half) {
            // There is no slot after a side's last.
            if (slot - dock::first_slot_id(dock::side_of_slot(slot)) >= 7) drop = false;
            else ++slot;
          }
        }
      }
    }
    if (drop) {
      // The floating frame is given up before the bar goes into a slot.
      if (bar->boat) bar->landBoat();
      moved = docks_.dock_at_slot(&bar->dock, slot);
      if (moved) {
        bar->computePreferredSize(1);
        bar->setPosition(0, 0, 0);
      }
    }
  }
  // A moved frame or a cancelled drop changes nothing in the layout, so a paint that wipes the
  // outline is enough.
  if (moved) relayout(0);
  else paint();
}

void ZORWMainFrame::presentControlBars() {
  for (size_t i = 0; i < control_bars_.size() && i < bar_pictures_.size(); ++i)
    if (bar_pictures_[i])
      window_->present_at(*bar_pictures_[i], control_bars_[i]->dock.placed.left, control_bars_[i]->dock.placed.top);
}

int ZORWMainFrame::toolBarBreadth() const {
  // A breadth of 0 tells relayout that there is no tool bar to place.
  if (!tool_bar_ || tool_bar_->buttonIds().empty()) return 0;
  // The buttons are the picture and a border of 7 by 6 pixels.
  return 2 * kToolBarMargin + (tool_bar_->vertical() ? std::max(tool_bar_->imageWidth(), 0) + 7
                                                     : std::max(tool_bar_->imageHeight(), 0) + 6);
}

void ZORWMainFrame::relayout(int) {
  // The first layout puts the tool bar where the profile keeps it, and
  // then the output bar (after the tool bar, which stands in the side's own
  // dock bar before every control bar), five lines high and a third of the
  // window wide across a side, where its state was saved (docked at the
  // bottom by default).
  const bool first_layout = !layout_done_;
  if (first_layout && tool_bar_) tool_bar_->restoreState();
  const int w = std::max(window_->width(), 1), h = window_->height();
  const int foot = h - kStatusBarHeight - kCommandLineHeight;
  // The tool bar docks in the frame's slots on its side; the docked bars
  // take their breadth off the room between the menu bar and the command
  // line, in their order, and the canvas has what is left.
  const int bar = toolBarBreadth();
  // Dropped first, so that a tool bar without buttons leaves no old picture for paint to show.
  tools_.reset();
  // If the floating window cannot be opened the tool bar is docked below, so it does not vanish.
  const bool floats = bar > 0 && tool_bar_->floating && floatToolBar(bar);
  if (!floats) float_window_.reset();
  if (bar > 0 && !floats) {
    tools_dock_.preferred_width = tools_dock_.preferred_height = bar;
    const int side = dock::side_of_alignment(tool_bar_->alignment);
    // Docked anew only when its side changed or it is not in a slot yet; otherwise each layout
    // would put it through the docking again.
    if (tools_dock_.alignment != tool_bar_->alignment || !tools_dock_.in_frame)
      docks_.dock_on_side(&tools_dock_, side < 0 ? dock::top : side);
    tools_dock_.hidden = false;
  } else {
    tools_dock_.hidden = true;
  }
  bool show_output_end = false;
  if (first_layout) {
    if (output_bar_) {
      output_bar_->dock.docked_height = std::max(text_height_for_lines(5) + 6, 7);
      output_bar_->dock.docked_width = std::max(window_->width() / 3, 7);
      bar_placement place;
      place.placement = 16, place.orientation = 0, place.dock_style = 0xF000, place.side = dock::bottom;
      place.float_x = place.float_y = 0;
      output_bar_->restoreState(place);
      placeControlBar(output_bar_, place.placement, place.orientation, place.dock_style, place.side, place.float_x,
                      place.float_y);
      show_output_end = true;
    }
    // Raised only after the output bar is placed: placeControlBar and floatControlBar call
    // relayout when the flag is up, which would start a layout inside this one.
    layout_done_ = true;
  }
  for (const std::unique_ptr<ZORWControlBar>& b : control_bars_) {
    // Preferred sizes and hidden flags have to be up to date before docks_.layout divides the room
    // by them.
    b->computePreferredSize(1);
    b->dock.hidden = !b->managed;
  }
  const dock::rectangle room = docks_.layout({0, kMenuBarHeight, w, foot});
  // Kept for beginBarDrag, which takes the view's room as the middle where bars do not dock.
  view_room_ = room;
  if (bar > 0 && !floats) {
    const dock::rectangle& at = tools_dock_.placed;
    tools_x_ = at.left, tools_y_ = at.top;
    tools_ = platform::make_image_canvas(std::max(at.width(), 1), std::max(at.height(), 1));
  }
  // Each docked control bar takes the size the layout gave it (which it
  // keeps as its extent across its side) and a picture of that size.
  bar_pictures_.clear();
  for (const std::unique_ptr<ZORWControlBar>& b : control_bars_) {
    const dock::rectangle& at = b->dock.placed;
    const bool shown = b->docked() && !b->dock.hidden && at.width() > 0 && at.height() > 0;
    if (shown) b->setSize(at.width(), at.height(), 0);
    // A bar that is not shown gets a null entry and not none at all, so that bar_pictures_[i]
    // still belongs to control_bars_[i].
    bar_pictures_.push_back(shown ? platform::make_image_canvas(at.width(), at.height()) : nullptr);
  }
  // The output shows its last lines.
  if (show_output_end && output_text_) output_text_->scrollTo(output_text_->lineCount());
  canvas_x_ = room.left, canvas_y_ = room.top;
  const int room_w = room.width(), room_h = room.height();
  // The scroll bars take a strip at the bottom and on the right. In a very small window the canvas
  // still has at least one pixel each way.
  const int canvas_h = std::max(room_h - kScrollBarSize, 1);
  const int canvas_w = std::max(room_w - kScrollBarSize, 1);
  bar_ = platform::make_image_canvas(w, kMenuBarHeight);
  hscroll_ = platform::make_image_canvas(std::max(room_w, 1), kScrollBarSize);
  vscroll_ = platform::make_image_canvas(kScrollBarSize, canvas_h);
  command_ = platform::make_image_canvas(w, kCommandLineHeight);
  status_ = platform::make_image_canvas(w, kStatusBarHeight);
  const bool first = !view_;
  // The old canvas is held until the end of this function, so the attached view canvas is not
  // freed before the new one takes its place.
  std::unique_ptr<platform::canvas> old = std::move(view_);
  view_ = platform::make_image_canvas(canvas_w, canvas_h);
  attach_view_canvas(view_.get());
  // Before the design is loaded the canvas shows the background alone;
  // afterwards the same part of the design, fitted to the new size.
  if (first) clear_view_canvas();
  else redraw_view();
  menubar_.appendToMenu(0);
  paint();
}

void ZORWMainFrame::showDesign() {
  // The design can be shown before anything has laid the window out; the canvas it is drawn on is
  // made here then.
  if (!view_) relayout();
  draw_view_at_zoom_all(view_.get());
  // The first view is one that "zoom previous" goes back to.
  push_last_window(current_view_box());
  paint();
}

// Draws the titles and records where each one stands; presses and motions on the menu bar are
// tested against titles_, so they match what was last painted.
void ZORWMainFrame::paintMenuBar() {
  // A title a condition hid or showed again takes effect here; never under
  // an open menu, whose rows are being pointed at.
  if (!open_menu_ && menubar_.needsRebuild()) menubar_.appendToMenu(0);
  platform::canvas& c = *bar_;
  c.clear(kFace);
  titles_.clear();
  int x = 2;
  if (native_menu* bar = menubar_.nativeMenu()) {
    for (native_menu::entry& e : bar->entries) {
      // Only popups become titles, so a title's index counts popups and can differ from its index
      // among the entries.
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
  // Worked from the right: at a width of 960 the last pane starts at 838 and the one before it at
  // 716, 120 wide each with a gap of 2. Pane 0 starts at 2 and ends before its neighbour.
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
    // A message longer than its pane is cut off at the border instead of running into the next
    // one.
    c.set_clip(lefts[i] + 1, 3, pw - 2, kStatusBarHeight - 6);
    set_colour(c, kText);
    c.text(lefts[i] + 4, 4, status_text_[i]);
    c.clear_clip();
  }
}

namespace {
// A picture of the strip, from its column sx, drawn where its pixels are
// not transparent.
void draw_strip_picture(platform::canvas& c, const gui_bitmap& strip, int sx, int w, int x, int y) {
  platform::pen p;
  bool pen_set = false;
  for (int row = 0; row < strip.height; ++row)
    for (int col = 0; col < w && sx + col < strip.width; ++col) {
      const uint32_t px = strip.pixels[static_cast<size_t>(row) * strip.width + sx + col];
      // Pixels with a zero top byte are left out so the bar's face shows through; any other value
      // is drawn in full colour, without blending.
      if ((px >> 24) == 0) continue;
      // The pen is set again only when the colour changes, which spares a call for each pixel of
      // an even area.
      if (!pen_set || p.rgb != (px & 0xffffff)) {
        p.rgb = px & 0xffffff;
        c.set_pen(p);
        pen_set = true;
      }
      c.point(x + col, y + row);
    }
}
}  // namespace

void ZORWMainFrame::paintToolBar() {
  // Emptied before the early return, so that without a tool bar no old box can still be hit.
  tool_boxes_.clear();
  if (!tools_ || !tool_bar_) return;
  platform::canvas& c = *tools_;
  const int w = c.width(), h = c.height();
  c.clear(kFace);
  const bool vertical = tool_bar_->vertical();
  // The bar's border: light along its top and left, shadow at its foot.
  set_colour(c, kHighlight);
  c.line(0, 0, w - 1, 0);
  c.line(0, 0, 0, h - 1);
  set_colour(c, kShadow);
  c.line(0, h - 1, w - 1, h - 1);
  c.line(w - 1, 0, w - 1, h - 1);
  // The gripper: a raised ridge across the bar's start.
  if (vertical) edge(c, 3, 3, w - 6, 3, false);
  else edge(c, 3, 3, 3, h - 6, false);
  const int iw = std::max(tool_bar_->imageWidth(), 0), ih = std::max(tool_bar_->imageHeight(), 0);
  const int bw = iw + 7, bh = ih + 6;
  // The running position along the bar, after the gripper: x in a level bar, y in an upright one.
  int along = kGripper;
  int picture = 0;
  for (int32_t id : tool_bar_->buttonIds()) {
    const int x = vertical ? kToolBarMargin : along, y = vertical ? along : kToolBarMargin;
    if (id == 0) {
      // A gap with a groove across its middle.
      const int mid = along + kToolGap / 2 - 1;
      set_colour(c, kShadow);
      if (vertical) c.line(3, mid, w - 4, mid);
      else c.line(mid, 3, mid, h - 4);
      set_colour(c, kHighlight);
      if (vertical) c.line(3, mid + 1, w - 4, mid + 1);
      else c.line(mid + 1, 3, mid + 1, h - 4);
      along += kToolGap;
      continue;
    }
    const bool checked = tool_bar_->shownCheck(id) != 0, pressed = id == pressed_tool_;
    if (checked) {
      // Checked: sunken on a lighter face.
      set_colour(c, 0xEEECE8);
      c.rect(x, y, bw, bh, true);
    }
    if (checked || pressed) edge(c, x, y, bw, bh, true);
    const int shift = checked || pressed ? 1 : 0;
    // Pictures are counted for buttons only, as gaps have none in the strip. With the ids 5, 0, 7
    // the button 7 shows the second picture, from column iw.
    if (const gui_bitmap* strip = tool_bar_->strip())
      draw_strip_picture(c, *strip, picture * iw, iw, x + 3 + shift, y + 3 + shift);
    // Boxes are stored in the coordinates of the window that shows the bar. For a floating bar
    // tools_x_ and tools_y_ are 0, so they are those of its own window.
    tool_boxes_.push_back({id, tools_x_ + x, tools_y_ + y, bw, bh});
    ++picture;
    along += vertical ? bh : bw;
  }
}

void ZORWMainFrame::presentTools() {
  if (!tools_) return;
  if (float_window_) float_window_->present(*tools_);
  else window_->present_at(*tools_, tools_x_, tools_y_);
}

bool ZORWMainFrame::floatToolBar(int breadth) {
  // As long as the gripper, the buttons and the gaps, and a margin.
  const int bw = std::max(tool_bar_->imageWidth(), 0) + 7;
  int length = kGripper + kToolBarMargin;
  for (int32_t id : tool_bar_->buttonIds()) length += id == 0 ? kToolGap : bw;
  // A window that is already open stays where the user has it; the saved position is applied just
  // when one is opened, with negative values raised to 0.
  if (!float_window_) {
    std::string error;
    const std::string& caption = tool_bar_->caption();
    float_window_ = platform::x11_window::open(window_->display_name(), length, breadth,
                                               caption.empty() ? tool_bar_->name() : caption, &error, true);
    if (!float_window_) return false;
    float_window_->move_to(std::max(tool_bar_->floatX, 0), std::max(tool_bar_->floatY, 0));
  }
  tools_ = platform::make_image_canvas(length, breadth);
  // The bar now starts at the corner of its own window, which makes the button boxes relative to
  // it.
  tools_x_ = tools_y_ = 0;
  return true;
}

void ZORWMainFrame::handleFloating(const platform::window_event& e) {
  // A press or a key takes a tip down, as does leaving its tool.
  if (e.kind == platform::window_event::press || e.kind == platform::window_event::key_press) tips_->hide();
  switch (e.kind) {
    case platform::window_event::expose:
      paintToolBar();
      presentTools();
      break;
    case platform::window_event::press:
      // Other buttons do nothing on the floating tool bar.
      if (e.button != 1) break;
      closePulldown();
      if (const int32_t tool = toolAt(e.x, e.y)) {
        pressed_tool_ = tool;
        paintToolBar();
        presentTools();
      }
      break;
    case platform::window_event::release:
      if (pressed_tool_ != 0 && e.button == 1) {
        const int32_t tool = pressed_tool_;
        // Cleared before the command runs, so the button is no longer down for any painting the
        // command causes. The tool runs only if the release is over the one that was pressed;
        // sliding off it cancels.
        pressed_tool_ = 0;
        if (toolAt(e.x, e.y) == tool) onCommand(tool);
        paint();
      }
      break;
    case platform::window_event::motion:
      promptFor(toolAt(e.x, e.y));
      pointToTool(toolAt(e.x, e.y));
      break;
    default:
      // The frame's close box leaves the bar floating: docking it again is
      // the user's drag.
      break;
  }
}

// Gives 0 when no button is there, which is also the id of a gap.
int32_t ZORWMainFrame::toolAt(int x, int y) const {
  for (const tool_box& b : tool_boxes_)
    if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return b.id;
  return 0;
}

void ZORWMainFrame::promptFor(int32_t id) {
  // Pointer motions arrive in great number; nothing is redrawn while the pointer stays on the same
  // entry or tool.
  if (id == prompted_id_) return;
  prompted_id_ = id;
  // Over a menu entry or a tool the status line shows what it runs; off
  // them, the idle prompt again.
  status_text_[0] = id ? messageString(id).value_or("Ready") : "Ready";
  // Before the first layout the text is just stored, and the first paint shows it.
  if (!status_) return;
  paintStatusBar();
  window_->present_at(*status_, 0, window_->height() - kStatusBarHeight);
}

bool ZORWMainFrame::onCanvas(int x, int y) const {
  return x >= canvas_x_ && x < canvas_x_ + canvasWidth() && y >= canvas_y_ && y < canvas_y_ + canvasHeight();
}

int ZORWMainFrame::canvasHeight() const { return view_ ? view_->height() : 0; }
int ZORWMainFrame::canvasWidth() const { return view_ ? view_->width() : 0; }

// Puts the design's range, the part shown and the bar's length in pixels together; painting,
// pressing and dragging use the same track, so they agree on where the thumb is.
scroll_track ZORWMainFrame::scrollTrack(bool vertical) const {
  const scroll_bar_span s = view_scroll_span(vertical);
  return {s.lo, s.hi, s.thumb_lo, s.thumb_hi, vertical ? canvasHeight() : canvasWidth()};
}

void ZORWMainFrame::paintScrollBars() {
  if (!hscroll_ || !vscroll_) return;
  for (int k = 0; k < 2; ++k) {
    const bool vertical = k == 1;
    platform::canvas& c = vertical ? *vscroll_ : *hscroll_;
    c.clear(kFace);
    // The trough, sunken; the thumb, raised, where the window shown lies.
    // The horizontal bar's canvas reaches under the vertical one: the
    // corner between them is the face alone.
    const int bw = vertical ? c.width() : std::min(canvasWidth(), c.width());
    set_colour(c, 0xE8E6E2);
    c.rect(1, 1, bw - 2, c.height() - 2, true);
    edge(c, 0, 0, bw, c.height(), true);
    const int length = vertical ? canvasHeight() : canvasWidth();
    // Without a design extent the trough stays empty, since there is nothing to place a thumb by.
    if (length < 1 || design_bounds.xhi <= design_bounds.xlo) continue;
    int from = 0, size = 0;
    thumb_place(scrollTrack(vertical), &from, &size);
    set_colour(c, kFace);
    if (vertical) {
      c.rect(1, from + 1, kScrollBarSize - 2, std::max(size - 2, 1), true);
      edge(c, 1, from + 1, kScrollBarSize - 2, std::max(size - 2, 1), false);
    } else {
      c.rect(from + 1, 1, std::max(size - 2, 1), kScrollBarSize - 2, true);
      edge(c, from + 1, 1, std::max(size - 2, 1), kScrollBarSize - 2, false);
    }
  }
}

bool ZORWMainFrame::onScrollBarPress(const platform::window_event& e) {
  if (!view_ || e.button != 1) return false;
  const int top = canvas_y_, left = canvas_x_, ch = canvasHeight(), cw = canvasWidth();
  const bool on_vertical = e.x >= left + cw && e.x < left + cw + kScrollBarSize && e.y >= top && e.y < top + ch;
  const bool on_horizontal = e.y >= top + ch && e.y < top + ch + kScrollBarSize && e.x >= left && e.x < left + cw;
  if (!on_vertical && !on_horizontal) return false;
  // Nothing to scroll before a design is shown.
  if (design_bounds.xhi <= design_bounds.xlo) return true;
  const bool vertical = on_vertical;
  const scroll_track t = scrollTrack(vertical);
  const int along = vertical ? e.y - canvas_y_ : e.x - canvas_x_;
  if (scroll_thumb_.press(t, along)) {
    // 2 stands for the vertical bar, 1 for the horizontal one and 0 for no drag; handle sends
    // motions and releases to onScrollBarDrag while it is not 0.
    scroll_drag_ = vertical ? 2 : 1;
    return true;
  }
  // Beside the thumb the view pages towards the press by nine tenths of
  // the window.
  const int64_t page = (t.shown_hi - t.shown_lo) * 9 / 10;
  on_scroll_position(static_cast<int32_t>(thumb_side(t, along) < 0 ? t.shown_lo - page : t.shown_lo + page), vertical);
  paint();
  return true;
}

void ZORWMainFrame::onScrollBarDrag(const platform::window_event& e) {
  const bool vertical = scroll_drag_ == 2;
  const int along = vertical ? e.y - canvas_y_ : e.x - canvas_x_;
  // Found before letGo, as the thumb's grip is needed to follow the pointer one last time. Motions
  // go to on_scroll_track, the release to on_scroll_position.
  const int32_t position = static_cast<int32_t>(scroll_thumb_.follow(scrollTrack(vertical), along));
  if (e.kind == platform::window_event::release) {
    scroll_drag_ = 0;
    scroll_thumb_.letGo();
    on_scroll_position(position, vertical);
  } else {
    on_scroll_track(position, vertical);
  }
  paint();
}

void ZORWMainFrame::paintCommandLine() {
  platform::canvas& c = *command_;
  c.clear(kFace);
  const int w = c.width(), h = c.height();
  set_colour(c, kField);
  c.rect(2, 2, w - 4, h - 4, true);
  edge(c, 2, 2, w - 4, h - 4, true);
  const command_line_state& f = command_line();
  c.set_clip(3, 3, std::max(w - 6, 1), std::max(h - 6, 1));
  set_colour(c, kText);
  c.text(6, 4, f.text);
  // The cursor is drawn just while the command line has the keyboard. It stands after the first
  // f.end characters: for "zoom" with end 2, after "zo".
  if (keyboard_focus() == keyboard_owner::command_line) {
    int tw = 0, th = 0;
    c.text_size(f.text.substr(0, std::min(f.end, f.text.size())), &tw, &th);
    c.line(6 + tw, 4, 6 + tw, h - 5);
  }
  c.clear_clip();
}

void ZORWMainFrame::paint() {
  // relayout makes the menu bar's picture together with the others, so its absence means that none
  // of them exists yet.
  if (!bar_) return;
  paintMenuBar();
  paintStatusBar();
  paintCommandLine();
  paintScrollBars();
  paintToolBar();
  paintControlBars();
  window_->present_at(*bar_, 0, 0);
  presentTools();
  presentControlBars();
  window_->present_at(*view_, canvas_x_, canvas_y_);
  window_->present_at(*vscroll_, canvas_x_ + canvasWidth(), canvas_y_);
  window_->present_at(*hscroll_, canvas_x_, canvas_y_ + canvasHeight());
  window_->present_at(*command_, 0, window_->height() - kStatusBarHeight - kCommandLineHeight);
  window_->present_at(*status_, 0, window_->height() - kStatusBarHeight);
  // Presented last so that the open menu lies over everything else.
  if (pulldown_) window_->present_at(*pulldown_, pulldown_x_, pulldown_y_);
}

// The short way for when only the view changed: the bars are not painted again, but the open menu
// is put back on top because the view may have covered it.
void ZORWMainFrame::presentCanvas() {
  if (!view_) return;
  window_->present_at(*view_, canvas_x_, canvas_y_);
  // The thumbs follow the window shown.
  paintScrollBars();
  window_->present_at(*vscroll_, canvas_x_ + canvasWidth(), canvas_y_);
  window_->present_at(*hscroll_, canvas_x_, canvas_y_ + canvasHeight());
  if (pulldown_) window_->present_at(*pulldown_, pulldown_x_, pulldown_y_);
}

void ZORWMainFrame::flushPaints() {
  // Uncovered parts need the whole window; otherwise the view and its scroll bars are enough.
  if (window_->take_exposures()) paint();
  else presentCanvas();
}

// Keeps the window painted while a dialog waits. Presses, keys and close requests get a beep,
// motions and releases are dropped, and exposures are gathered into a single paint at the end.
void ZORWMainFrame::pumpWhileHeld() {
  platform::window_event e;
  bool exposed = false;
  while (window_->next_event(&e, false)) {
    switch (e.kind) {
      case platform::window_event::expose:
        exposed = true;
        break;
      case platform::window_event::resized:
        handle(e);
        // The resize has just laid out and painted everything, which covers the exposures seen so
        // far.
        exposed = false;
        break;
      case platform::window_event::press:
      case platform::window_event::key_press:
      case platform::window_event::close_request:
        // The window takes no input while the dialog waits for its answer.
        beep();
        break;
      default:
        break;
    }
  }
  if (exposed) paint();
  else presentCanvas();
}

void ZORWMainFrame::openPulldown(int title) {
  // Closed before the range test, because closing repaints the menu bar and may rebuild titles_.
  // It also resets open_title_, so the new title is set afterwards.
  closePulldown();
  if (title < 0 || title >= static_cast<int>(titles_.size())) return;
  open_title_ = title;
  showMenu(titles_[static_cast<size_t>(title)].menu, titles_[static_cast<size_t>(title)].x, kMenuBarHeight);
}

void ZORWMainFrame::popupMenu(ZORWMenuEx* menu, int x, int y) {
  closePulldown();
  // The menu's entries are made only now, from its managed children.
  menu->appendToMenu(0);
  if (!menu->nativeMenu()) return;
  // Kept inside the window, as far as it fits.
  showMenu(menu->nativeMenu(), x + canvas_x_, y + canvas_y_, true);
}

void ZORWMainFrame::showMenu(native_menu* menu, int x, int y, bool keep_inside) {
  // The menu's widget brings the entries up to date before they are measured; later changes would
  // no longer fit row_tops_.
  if (ZORWMenuEx* widget = menu_of_native(menu)) widget->appendToMenu(0);
  open_menu_ = menu;
  int w = 60;
  // Holds the top of each row and, one past the last, where the rows end. Item, separator, item
  // gives 2, 22, 30, 50 and a height of 52.
  row_tops_.assign(1, 2);
  for (const native_menu::entry& e : menu->entries) {
    // The extra is 16 pixels on each side of the label: on the left for the tick, on the right for
    // the mark of a cascade.
    w = std::max(w, label_width(*bar_, e.label) + 4 * kPad);
    row_tops_.push_back(row_tops_.back() + (e.kind == native_menu::separator ? kSeparatorHeight : kRowHeight));
  }
  const int h = row_tops_.back() + 2;
  pulldown_ = platform::make_image_canvas(w, h);
  pulldown_x_ = x, pulldown_y_ = y;
  if (keep_inside) {
    // Moved left or up until it fits. A menu larger than the window starts at 0, so its beginning
    // stays visible.
    pulldown_x_ = std::max(0, std::min(x, window_->width() - w));
    pulldown_y_ = std::max(0, std::min(y, window_->height() - h));
  }
  hot_row_ = -1;
  paintPulldown();
  paint();
}

// Relies on showMenu having set the picture, the menu and row_tops_ for the same entries.
void ZORWMainFrame::paintPulldown() {
  platform::canvas& c = *pulldown_;
  const native_menu* menu = open_menu_;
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
    const bool hot = static_cast<int>(i) == hot_row_ && (e.kind == native_menu::item || e.kind == native_menu::popup) &&
                     e.enabled;
    if (hot) {
      set_colour(c, kChosen);
      c.rect(2, top, w - 4, row_tops_[i + 1] - top, true);
    }
    const auto ink = hot ? kChosenText : e.enabled ? kText : kDisabledText;
    if (e.checked) {
      // A tick in the margin before the label.
      set_colour(c, ink);
      c.line(4, top + 10, 7, top + 13);
      c.line(7, top + 13, 12, top + 6);
      c.line(4, top + 11, 7, top + 14);
      c.line(7, top + 14, 12, top + 7);
    }
    draw_label(c, 2 * kPad, top + 3, e.label, ink);
    if (e.kind == native_menu::popup) {
      // The mark of a cascade: a small triangle at the right.
      set_colour(c, ink);
      const int mx = w - 12, my = top + 6;
      const int xs[3] = {mx, mx, mx + 4}, ys[3] = {my, my + 8, my + 4};
      c.polygon(xs, ys, 3, true);
    }
  }
}

void ZORWMainFrame::onMotion(int x, int y) {
  if (!open_menu_) return;
  if (y < kMenuBarHeight && open_title_ >= 0) {
    // Along the bar an open menu follows the mouse to the next title.
    for (size_t i = 0; i < titles_.size(); ++i)
      if (x >= titles_[i].x && x < titles_[i].x + titles_[i].w && static_cast<int>(i) != open_title_) {
        openPulldown(static_cast<int>(i));
        return;
      }
    return;
  }
  const int row = pulldownRowAt(x, y);
  // Redrawn only when the pointer crosses into another row.
  if (row == hot_row_) return;
  hot_row_ = row;
  // The entry under the pointer says in the status line what it runs.
  const native_menu::entry* e = row >= 0 ? &open_menu_->entries[static_cast<size_t>(row)] : nullptr;
  promptFor(e && e->kind == native_menu::item ? e->id : 0);
  paintPulldown();
  // Only the menu's own picture has changed, so the rest of the window is left alone.
  window_->present_at(*pulldown_, pulldown_x_, pulldown_y_);
}

void ZORWMainFrame::closePulldown() {
  // Noted before the state is cleared, so that closing with nothing open costs no repaint.
  const bool was_open = pulldown_ != nullptr || open_menu_;
  if (was_open) promptFor(0);
  pulldown_.reset();
  open_title_ = -1;
  open_menu_ = nullptr;
  if (was_open) paint();
}

int ZORWMainFrame::pulldownRowAt(int x, int y) const {
  if (!pulldown_ || !open_menu_) return -1;
  x -= pulldown_x_, y -= pulldown_y_;
  if (x < 0 || x >= pulldown_->width() || y < 0) return -1;
  // A row runs from its own top to the next one's. With the tops 2, 22, 30, 50 a y of 25 is row 1,
  // while 1 and 51 are on the border and give -1.
  for (size_t i = 0; i + 1 < row_tops_.size(); ++i)
    if (y >= row_tops_[i] && y < row_tops_[i + 1]) return static_cast<int>(i);
  return -1;
}

int ZORWMainFrame::onMenuCommand(int32_t id) {
  ZORWMenuWidget* entry = menu_entry_by_id(id);
  return entry ? entry->activate() : 0;
}

namespace {
// The id alone tells where a command goes: onCommand sends 36864 to 38364 to the menus and 38365
// to 38563 to the tool bar. An id outside these ranges runs nothing.
constexpr int32_t kFirstMenuId = 36864, kLastMenuId = 38364, kLastToolId = 38563;
}

int ZORWMainFrame::onToolCommand(int32_t id) {
  ZORWToolItem* item = tool_bar_ ? tool_bar_->itemById(id) : nullptr;
  return item ? item->runCallbacks(ZORW_ACTIVATED) : 0;
}

int ZORWMainFrame::onCommand(int32_t id) {
  if (id >= kFirstMenuId && id <= kLastMenuId) return onMenuCommand(id);
  if (id > kLastMenuId && id <= kLastToolId) return onToolCommand(id);
  return 0;
}

std::optional<std::string> ZORWMainFrame::messageString(int32_t id) const {
  const ZORWidgetObject* owner = nullptr;
  if (id >= kFirstMenuId && id < kLastMenuId) owner = menu_entry_by_id(id);
  else if (id >= kLastMenuId && id <= kLastToolId && tool_bar_) owner = tool_bar_->itemById(id);
  // Menu entries and tools are bound to value fields alone.
  const auto* field = owner ? static_cast<const ZORWFormField*>(owner->bindingRecord()) : nullptr;
  // An entry without a bound field or a command has no text, and promptFor then shows the idle
  // prompt.
  if (!field || !field->command) return std::nullopt;
  return field->command;
}

void ZORWMainFrame::onClose() { run_command("quit -c"); }

void ZORWMainFrame::beep() {
  const long long now = now_ms();
  // At most one bell in 150 milliseconds, so a burst of refused keys does not turn into a long row
  // of beeps.
  if (now - last_beep_ms_ < 150) return;
  last_beep_ms_ = now;
  window_->bell();
}

// Waits for the next motion or release and gives it in canvas coordinates. A negative timeout
// waits without limit. Used while a gesture runs its own loop in place of the normal event
// handling.
bool ZORWMainFrame::nextCanvasPointer(int* kind, int* x, int* y, int* button, int timeout_ms) {
  const long long deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  for (;;) {
    // Events already queued are looked at before the deadline, so a timeout of 0 still returns one
    // that is waiting.
    while (window_->pending()) {
      platform::window_event e;
      window_->next_event(&e, false);
      if (e.kind == platform::window_event::expose) {
        paint();
        continue;
      }
      // Presses, keys and everything else but exposures are taken off the queue and dropped for as
      // long as the gesture runs.
      if (e.kind != platform::window_event::motion && e.kind != platform::window_event::release) continue;
      *kind = e.kind == platform::window_event::motion ? canvas_event::motion : canvas_event::release;
      *x = e.x - canvas_x_, *y = e.y - canvas_y_, *button = e.button;
      return true;
    }
    long long left = -1;
    if (deadline >= 0) {
      left = deadline - now_ms();
      if (left <= 0) return false;
    }
    // poll with -1 waits until something arrives. Its result is not needed, because the loop tests
    // the queue and the deadline again.
    pollfd waiting{window_->connection(), POLLIN, 0};
    ::poll(&waiting, 1, static_cast<int>(left));
  }
}

void ZORWMainFrame::onCanvasMouse(const platform::window_event& e) {
  const int x = e.x - canvas_x_, y = e.y - canvas_y_;
  const auto time = static_cast<uint32_t>(e.time);
  if (e.kind == platform::window_event::motion) {
    // The motion's feedback is drawn on the canvas as ghosts; nothing else
    // presents the canvas between two motions.
    const long long ghosts_before = ghost_drawings();
    gui_canvas_event(canvas_event::motion, x, y, 0, time, e.modifiers, 0);
    // The count of ghost drawings tells whether this motion drew anything; if not, the canvas is
    // not copied to the window.
    if (ghost_drawings() != ghosts_before) presentCanvas();
    return;
  }
  if (e.kind == platform::window_event::press && e.button == 2) {
    canvas_event press;
    press.type = canvas_event::press, press.x = x, press.y = y, press.button = 2, press.time = time;
    press.modifiers = e.modifiers & 7u, press.pixel = true;
    frame_gesture_source source(*this);
    // Both low modifier bits together pan, anything else zooms. The gesture reads its events
    // through the source and returns when it is over, so the release does not come back through
    // here.
    if ((e.modifiers & 3u) == 3u) pan_gesture(press, source);
    else zoom_gesture(press, kZoomHoldSeconds, source);
    paint();
    return;
  }
  if (e.kind == platform::window_event::press && e.button == 3) {
    // A right press in the middle of a left drag belongs to the drag.
    if (!left_down_) popup_current_menu(x, y);
    return;
  }
  if (e.button != 1) return;
  if (e.kind == platform::window_event::press) {
    // A press counts as the second of a double click only if the button was up and the last press
    // is recent. The time is then reset, so a third press starts a new pair.
    const bool twice = left_down_ == false && last_left_press_ != 0 && e.time - last_left_press_ < kDoubleClickMs;
    last_left_press_ = twice ? 0 : e.time;
    left_down_ = true;
    gui_canvas_event(canvas_event::press, x, y, 1, time, e.modifiers, twice ? 2 : 1);
  } else {
    left_down_ = false;
    gui_canvas_event(canvas_event::release, x, y, 1, time, e.modifiers, 0);
    focus_drawing_window();
  }
  paint();
}

void ZORWMainFrame::onKey(const platform::window_event& e) {
  key_event k;
  k.sym = e.key, k.text = e.text;
  k.modifiers = e.modifiers & 15u;
  // With the keyboard in the command line, space and Tab go there too; the meanings below hold for
  // the drawing only.
  if (keyboard_focus() == keyboard_owner::command_line) {
    command_line_key(k);
  } else if (k.sym == "space") {
    canvas_event space;
    space.type = canvas_event::key_press, space.pixel = true;
    space.modifiers = k.modifiers & 7u;
    gui_space_action(space);
  } else if (k.sym == "Tab" || k.sym == "ISO_Left_Tab") {
    focus_command_line();
  } else {
    drawing_key_typed(k);
  }
  paint();
}

bool ZORWMainFrame::pending() const {
  for (const std::unique_ptr<ZORWControlBar>& bar : control_bars_)
    if (bar->boat && bar->boat->frame() && bar->boat->frame()->pending()) return true;
  return window_->pending() || (float_window_ && float_window_->pending());
}

// The connections a caller has to watch besides the main window's own, so that events on floating
// frames wake it. A negative value from the tip holder means it has none at present.
std::vector<int> ZORWMainFrame::floatingConnections() const {
  std::vector<int> out;
  if (float_window_) out.push_back(float_window_->connection());
  if (tips_->connection() >= 0) out.push_back(tips_->connection());
  for (const std::unique_ptr<ZORWControlBar>& bar : control_bars_)
    if (bar->boat && bar->boat->frame()) out.push_back(bar->boat->frame()->connection());
  return out;
}

// Handles at most one event and tells whether there was one. The other windows are asked without
// waiting; only the main window may block.
bool ZORWMainFrame::pumpOne(bool wait) {
  platform::window_event e;
  if (tips_->pump()) return true;
  if (float_window_ && float_window_->next_event(&e, false)) {
    handleFloating(e);
    return true;
  }
  for (const std::unique_ptr<ZORWControlBar>& bar : control_bars_)
    if (bar->boat && bar->boat->frame() && bar->boat->frame()->next_event(&e, false)) {
      handleBoat(bar.get(), e);
      // Leaves the loop at once, since handling the event may dock or remove a bar and so change
      // what is being walked through.
      return true;
    }
  if (!window_->next_event(&e, wait)) return false;
  handle(e);
  return true;
}

void ZORWMainFrame::handle(const platform::window_event& e) {
  if (e.kind == platform::window_event::press || e.kind == platform::window_event::key_press) tips_->hide();
  switch (e.kind) {
    case platform::window_event::expose:
      paint();
      break;
    case platform::window_event::resized: {
      // Sized to anything but the work area, the frame is no longer
      // maximised.
      int sw = 0, sh = 0;
      screenSize(&sw, &sh);
      if (e.width != sw || e.height != sh) maximized_ = false;
      // An open menu was placed for the old window size, so it is closed before the new layout.
      closePulldown();
      relayout();
      break;
    }
    case platform::window_event::close_request:
      closePulldown();
      onClose();
      presentCanvas();
      break;
    case platform::window_event::press: {
      const bool on_canvas = onCanvas(e.x, e.y);
      // The sizing edge lies within the bar, so it is tried before the panel and the drag. While a
      // menu is open the press belongs to the menu, which is why the tests here ask for
      // open_menu_.
      if (!open_menu_ && beginSizing(e)) break;
      // A press on a control bar's panel reaches the widget under it (the
      // wheel over the output window scrolls its text).
      if (ZORWControlBar* bar = open_menu_ ? nullptr : controlBarAt(e.x, e.y)) {
        const size_t i = static_cast<size_t>(
            std::find_if(control_bars_.begin(), control_bars_.end(), [&](const auto& b) { return b.get() == bar; }) -
            control_bars_.begin());
        const dock::rectangle at = bar->dock.placed;
        // The painter recorded its places relative to the bar's picture, hence the subtraction.
        if (i < bar_painters_.size() && bar_painters_[i].press(e.x - at.left, e.y - at.top, e.button) != widget_painter::nothing) {
          paintControlBars();
          presentControlBars();
          presentCanvas();
          break;
        }
        // A press on the bar's background begins its drag; a double click
        // there floats it: where it floated last, or where it stands.
        if (e.button != 1) break;
        const bool twice = last_bar_press_ != 0 && e.time - last_bar_press_ < kDoubleClickMs;
        last_bar_press_ = twice ? 0 : e.time;
        if (!twice) {
          int sx = e.x, sy = e.y;
          toScreen(&sx, &sy);
          // The first click of a double click begins a drag as well. Its release ends it without
          // effect, as the pointer has hardly moved.
          beginBarDrag(bar, sx, sy);
          break;
        }
        int fx = bar->floatX, fy = bar->floatY;
        // -1 in both means that no floating position is known; the bar then floats just where it
        // is docked, in screen coordinates.
        if (fx == -1 && fy == -1) {
          window_->position_on_screen(&fx, &fy);
          fx += at.left, fy += at.top;
        }
        floatControlBar(bar, fx, fy);
        break;
      }
      if (!open_menu_ && onScrollBarPress(e)) break;
      if (!open_menu_ && on_canvas) {
        onCanvasMouse(e);
        break;
      }
      if (!open_menu_ && e.button == 1) {
        // A tool acts when the button is let go over it.
        if (const int32_t tool = toolInWindowAt(e.x, e.y)) {
          pressed_tool_ = tool;
          paintToolBar();
          presentTools();
          break;
        }
      }
      if (!open_menu_ && e.y >= window_->height() - kStatusBarHeight - kCommandLineHeight &&
          e.y < window_->height() - kStatusBarHeight) {
        focus_command_line();
        paint();
        break;
      }
      if (e.button != 1) break;
      const int row = pulldownRowAt(e.x, e.y);
      // A popup menu may reach up over the menu bar, so a press on one of its rows is not taken
      // for a title.
      if (e.y < kMenuBarHeight && row < 0) {
        int hit = -1;
        for (size_t i = 0; i < titles_.size(); ++i)
          if (e.x >= titles_[i].x && e.x < titles_[i].x + titles_[i].w) hit = static_cast<int>(i);
        // A press on the title that is already open closes its menu, as does one beside the
        // titles.
        if (hit >= 0 && hit != open_title_) openPulldown(hit);
        else closePulldown();
        break;
      }
      if (row < 0) {
        closePulldown();
        break;
      }
      native_menu* menu = open_menu_;
      // Copied, because closePulldown below repaints the menu bar, and with no menu open that may
      // rebuild the entries this one comes from.
      const native_menu::entry chosen = menu->entries[static_cast<size_t>(row)];
      if (chosen.kind == native_menu::popup && chosen.submenu) {
        // A cascade opens beside its row, in place of the menu holding it.
        showMenu(chosen.submenu, pulldown_x_ + pulldown_->width() - 4,
                 pulldown_y_ + row_tops_[static_cast<size_t>(row)] - 2, true);
        break;
      }
      // A separator or a disabled entry leaves the menu open.
      if (chosen.kind != native_menu::item || !chosen.enabled) break;
      closePulldown();
      onCommand(chosen.id);
      presentCanvas();
      break;
    }
    case platform::window_event::release:
      // The gestures are asked in turn before anything else, so the one that began with the press
      // gets the release wherever the pointer is by then.
      if (sizing_bar_ && e.button == 1) {
        endSizing(e.x, e.y);
        break;
      }
      if (drag_.bar && e.button == 1) {
        int sx = e.x, sy = e.y;
        toScreen(&sx, &sy);
        endBarDrag(sx, sy, (e.modifiers & 2u) != 0);
        break;
      }
      if (scroll_drag_ != 0 && e.button == 1) {
        onScrollBarDrag(e);
        break;
      }
      if (pressed_tool_ != 0 && e.button == 1) {
        const int32_t tool = pressed_tool_;
        pressed_tool_ = 0;
        // Routed by its id's range, as the platform routes it: a tool past
        // the range runs nothing.
        if (toolInWindowAt(e.x, e.y) == tool) onCommand(tool);
        paint();
        break;
      }
      // With the left button down the release goes to the canvas even from outside it, otherwise a
      // drag that ends beyond the edge would stay open.
      if (!open_menu_ && (left_down_ || onCanvas(e.x, e.y))) onCanvasMouse(e);
      break;
    case platform::window_event::motion:
      // The same order as for a release: a gesture under way takes the motion, then an open menu,
      // and only then do prompts, tips and the canvas see it.
      if (sizing_bar_) {
        moveSizingGhost(e.x, e.y);
      } else if (drag_.bar) {
        int sx = e.x, sy = e.y;
        toScreen(&sx, &sy);
        updateBarDrag(sx, sy, (e.modifiers & 2u) != 0);
        showDragOutline();
      }
      else if (scroll_drag_ != 0) onScrollBarDrag(e);
      else if (open_menu_) onMotion(e.x, e.y);
      else {
        const int32_t tool = toolInWindowAt(e.x, e.y);
        promptFor(tool);
        if (tool) pointToTool(tool);
        else tips_->point_at(barWidgetAt(e.x, e.y));
        if (onCanvas(e.x, e.y)) onCanvasMouse(e);
      }
      break;
    case platform::window_event::key_press:
      if (drag_.bar && e.key == "Escape") {
        // The drag ends with the bar where it was.
        drag_ = bar_drag{};
        paint();
        break;
      }
      // An open menu keeps the keys from the command line and the drawing; Escape is the one it
      // acts on.
      if (open_menu_) {
        if (e.key == "Escape") closePulldown();
        break;
      }
      onKey(e);
      break;
    default:
      break;
  }
}

// -- timers ----------------------------------------------------------------------------------

int32_t ZORWMainFrame::addTimer(int (*callback)(void*), int interval_ms, void* data) {
  return timers_.add(callback, interval_ms, data, frame_timers::clock::now());
}

void ZORWMainFrame::removeTimer(int32_t id) { timers_.remove(id); }

// Reads the same clock as addTimer and runDueTimers, so a wait worked out here ends when the timer
// is due.
int ZORWMainFrame::nextTimerWait() const { return timers_.next_wait(frame_timers::clock::now()); }

void ZORWMainFrame::runDueTimers() { timers_.run_due(frame_timers::clock::now()); }

// -- tool tips -------------------------------------------------------------------------------

const ZORWidgetObject* ZORWMainFrame::barWidgetAt(int x, int y) const {
  ZORWControlBar* bar = controlBarAt(x, y);
  return bar ? paintedWidgetAt(bar, x - bar->dock.placed.left, y - bar->dock.placed.top) : nullptr;
}

const ZORWidgetObject* ZORWMainFrame::paintedWidgetAt(const ZORWControlBar* bar, int x, int y) const {
  // The painter is found by the bar's index. The position is relative to whatever the bar was
  // painted on: its picture when docked, its own frame with the caption when floating.
  for (size_t i = 0; i < control_bars_.size() && i < bar_painters_.size(); ++i)
    if (control_bars_[i].get() == bar) return bar_painters_[i].under(x, y);
  return nullptr;
}

// Id 0 points at nothing, which tells the tip holder that the pointer is over no tool.
void ZORWMainFrame::pointToTool(int32_t id) { tips_->point_at(tool_bar_ && id ? tool_bar_->itemById(id) : nullptr); }

