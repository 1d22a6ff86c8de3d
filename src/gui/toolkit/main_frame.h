// The main frame: the program's one top-level window, holding the menu bar
// at its top, the status bar at its foot and the drawing canvas between,
// on which the design view draws.  Menu choices come back to the frame as
// command ids and go to the entries that own them, so that every choice
// ends as a command line; the close box runs "quit -c".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/toolkit/menu_widgets.h"
#include "gui/toolkit/widget.h"

namespace platform {
class canvas;
class x11_window;
struct window_event;
}  // namespace platform

class ZORWMainFrame : public ZORWidgetObject {
 public:
  // The frame on the display (the DISPLAY variable when empty), shown, of
  // the size (its own when 0); none, with the reason in *error, when the
  // display cannot be opened.
  static std::unique_ptr<ZORWMainFrame> open(const std::string& display, const std::string& title,
                                             std::string* error, int width = 0, int height = 0);
  ~ZORWMainFrame() override;
  const char* className() const override { return "ZORWMainFrame"; }

  // The menu bar widget that the menu definitions are read into.
  ZORWMenuEx* menubar() { return &menubar_; }
  std::string displayName() const;
  void moveTo(int x, int y);
  // The frame's rectangle on the screen.
  void rectangle(int* left, int* top, int* right, int* bottom) const;
  // The connection to the display, to wait on.
  int connection() const;
  // The canvas the design view draws on.
  platform::canvas* drawingCanvas() { return view_.get(); }

  // Lays the bars and the canvas out for the window's size and paints
  // them all.
  void relayout();
  // The loaded design, whole, on the canvas.
  void showDesign();
  void paint();
  // Shows what the view has drawn since.
  void presentCanvas();
  // In a long operation: the waiting requests to paint are answered, and
  // the canvas shows what is drawn so far; other events wait.
  void flushPaints();
  // Takes one event (waiting for it when asked to) and handles it; false
  // when none was there.
  bool pumpOne(bool wait);
  bool pending() const;

  // What the platform delivers: a chosen menu entry and the close box.
  int onMenuCommand(int32_t id);
  // A popup menu opened at a point of the canvas (its pixels); a choice or
  // a click beside it closes it.
  void popupMenu(ZORWMenuEx* menu, int x, int y);
  void onClose();
  // The warning beep; beeps asked for while one sounds are dropped.
  void beep();
  // Takes the next pointer motion or button release over the canvas (in
  // the canvas's pixels) for a gesture that holds the mouse, answering the
  // requests to paint meanwhile; false when none came within the time.
  bool nextCanvasPointer(int* kind, int* x, int* y, int* button, int timeout_ms);

  static constexpr int kMenuBarHeight = 22, kStatusBarHeight = 22, kStatusPanes = 4, kCommandLineHeight = 22;
  // The scroll bars' breadth: the vertical bar on the canvas's right, the
  // horizontal one below it.
  static constexpr int kScrollBarSize = 16;

 private:
  ZORWMainFrame();
  void handle(const platform::window_event& e);
  void paintMenuBar();
  void paintStatusBar();
  void paintCommandLine();
  void onKey(const platform::window_event& e);
  // A press or release on the canvas, or a motion over it.
  void onCanvasMouse(const platform::window_event& e);
  int canvasHeight() const;
  int canvasWidth() const;
  // The scroll bars, painted from the window shown; a press on one (true
  // when it was on one), and the thumb's drag.
  void paintScrollBars();
  bool onScrollBarPress(const platform::window_event& e);
  void onScrollBarDrag(const platform::window_event& e);
  // The position along a bar of a point of the window, in the bar's units.
  int64_t scrollPositionAt(bool vertical, int x, int y) const;
  void openPulldown(int title);
  void showMenu(native_menu* menu, int x, int y, bool keep_inside = false);
  void closePulldown();
  void paintPulldown();
  void onMotion(int x, int y);
  // The entry of the open pull-down under the point, -1 when none.
  int pulldownRowAt(int x, int y) const;

  std::unique_ptr<platform::x11_window> window_;
  ZORWMenuEx menubar_;
  std::unique_ptr<platform::canvas> bar_, status_, view_, pulldown_, command_, hscroll_, vscroll_;
  // The bar whose thumb is held (0 none, 1 horizontal, 2 vertical), and
  // how far into the thumb it was taken, in the bar's units.
  int scroll_drag_ = 0;
  int64_t scroll_grab_ = 0;
  std::string status_text_[kStatusPanes];
  struct title_box {
    int x, w;
    native_menu* menu;
  };
  std::vector<title_box> titles_;
  int open_title_ = -1;  // the bar's title whose menu is open, -1 for none or a popup
  native_menu* open_menu_ = nullptr;
  int pulldown_x_ = 0, pulldown_y_ = kMenuBarHeight;
  int hot_row_ = -1;
  std::vector<int> row_tops_;  // one more than the rows: the bottom
  unsigned long last_left_press_ = 0;  // for a double click
  bool left_down_ = false;
  long long last_beep_ms_ = -1000000;
};
