// The main frame: the program's one top-level window, holding the menu bar
// at its top, the tool bar docked on a side (or floating in a frame of its
// own), the status bar at its foot and the drawing canvas between, on
// which the design view draws.  Menu choices
// and tool presses come back to the frame as command ids and go to the
// entries and tools that own them, so that every choice ends as a command
// line; the close box runs "quit -c".  The widgets the main-window form
// reads are the frame's one child.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/toolkit/dock_slots.h"
#include "gui/toolkit/frame_timers.h"
#include "gui/toolkit/managers.h"
#include "gui/toolkit/menu_widgets.h"
#include "gui/toolkit/scroll_thumb.h"
#include "gui/toolkit/toolkit_start.h"
#include "gui/toolkit/widget.h"
#include "gui/toolkit/widget_paint.h"

struct gui_form;
class ZORWControlBar;
class ZORWTextWindow;
class ZORWToolBar;

namespace platform {
class canvas;
class x11_window;
struct window_event;
}  // namespace platform

class ZORWMainFrame : public ZORWSingleChildManager {
 public:
  // The frame on the display (the DISPLAY variable when empty), shown, of
  // the size (its own when 0); none, with the reason in *error, when the
  // display cannot be opened.
  static std::unique_ptr<ZORWMainFrame> open(const std::string& display, const std::string& title,
                                             std::string* error, int width = 0, int height = 0);
  ~ZORWMainFrame() override;
  const char* className() const override { return "ZORWMainFrame"; }
  int isShell() const override { return 1; }
  int* controlIdCounter() override { return &controlIds_; }

  // The main-window form's record (its fields), kept while the frame
  // lives.
  void setMainForm(std::unique_ptr<gui_form> form);
  // Realizes the widgets the main-window form read: the tool bar among
  // them takes the frame's tool bar.
  void realizeChildren();
  // The tool-bar widget the frame's tool bar shows, none before one is
  // realized.
  void hostToolBar(ZORWToolBar* bar);
  ZORWToolBar* toolBar() const { return tool_bar_; }
  // Before the frame goes: the states of the control bars and the tool
  // bar's side (once the layout was done) and the window's rectangle are
  // kept in the profile; the rectangle only when the profile gave it.
  void saveLayout(bool geometry_from_profile);

  // The frame keeps the bar from now on; none when none is given.
  ZORWControlBar* adoptControlBar(std::unique_ptr<ZORWControlBar> bar);
  const std::vector<std::unique_ptr<ZORWControlBar>>& controlBars() const { return control_bars_; }
  // The bar leaves its slot and is deleted; the window is laid out again.
  void removeControlBar(ZORWControlBar* bar);
  // The width of the window's client area.
  int clientWidth() const;
  // Docks the bar by its placement code: bits 0-1 the side (left, top,
  // right, bottom), 2-3 the orientation (4 top or bottom, 8 left or right,
  // 0 or 12 any), 4-5 the placement (0 where the profile saved it, 16 or
  // 48 docked, 32 floating).
  void dockControlBar(ZORWControlBar* bar, int code);
  // Docks the bar on the side, or floats it at (x, y) with placement 32.
  void placeControlBar(ZORWControlBar* bar, int placement, int orientation, int dock_style, int side, int x, int y);
  // The output window: the text window in the bar "ZORStdout", made once
  // and docked at the bottom; none before.
  ZORWTextWindow* createOutputWindow();
  ZORWTextWindow* outputText() const { return output_text_; }
  // Text the program printed, shown at the end of the output window.
  void appendOutput(const char* text);

  // The menu bar widget that the menu definitions are read into.
  ZORWMenuEx* menubar() { return &menubar_; }
  std::string displayName() const;
  void moveTo(int x, int y);
  // The frame's rectangle on the screen.
  void rectangle(int* left, int* top, int* right, int* bottom) const;
  // Puts the frame at the rectangle (left, top, right, bottom).
  void moveResize(int left, int top, int right, int bottom);
  void screenSize(int* width, int* height) const;
  // Shows the frame maximised: it fills the screen's work area, and the
  // rectangle it had (or the one given) is kept as its normal one.
  void maximize(const int* normal_rectangle = nullptr);
  bool maximized() const { return maximized_; }
  // The rectangle the frame has when not maximised.
  void normalRectangle(int* left, int* top, int* right, int* bottom) const;
  // The connection to the display, to wait on; that of the tool bar's
  // floating frame, -1 while the bar is docked.
  int connection() const;
  // Those of the frames of their own that the tool bar and the control
  // bars float in.
  std::vector<int> floatingConnections() const;
  // The canvas the design view draws on.
  platform::canvas* drawingCanvas() { return view_.get(); }

  // Lays the bars and the canvas out for the window's size and paints
  // them all; the first time the tool bar docks where the profile says.
  void relayout(int recompute = 1) override;
  // The loaded design, whole, on the canvas.
  void showDesign();
  void paint();
  // Shows what the view has drawn since.
  void presentCanvas();
  // In a long operation: the waiting requests to paint are answered, and
  // the canvas shows what is drawn so far; other events wait.
  void flushPaints();
  // While a dialog holds the run: the window paints itself again where it
  // was asked to and sizes itself as the screen says, and what the user
  // does with it is dropped with a beep.
  void pumpWhileHeld();
  // Takes one event (waiting for it when asked to) and handles it; false
  // when none was there.
  bool pumpOne(bool wait);
  bool pending() const;

  // What the platform delivers: a chosen menu entry and the close box.
  int onMenuCommand(int32_t id);
  // A pressed tool: its activated callbacks run.
  int onToolCommand(int32_t id);
  // A command id of either range; 38364 lies in both and is a menu's.
  int onCommand(int32_t id);
  // The status line's prompt for a menu entry or a tool: the command
  // template of its field, unexpanded; none for another id or without a
  // field.
  std::optional<std::string> messageString(int32_t id) const;
  // A popup menu opened at a point of the canvas (its pixels); a choice or
  // a click beside it closes it.
  void popupMenu(ZORWMenuEx* menu, int x, int y);
  void onClose();
  // The warning beep; beeps asked for while one sounds are dropped.
  void beep();
  // The frame's timers: the callback gets the data every interval while it
  // answers nonzero (0 stops the ticks; the timer stays until removed).
  // Ids are never given twice; removing 0 or an unknown id does nothing.
  int32_t addTimer(int (*callback)(void*), int interval_ms, void* data);
  void removeTimer(int32_t id);
  // Milliseconds until the next ticking timer is due, -1 for none.
  int nextTimerWait() const;
  // The timers that are due tick.
  void runDueTimers();
  // Takes the next pointer motion or button release over the canvas (in
  // the canvas's pixels) for a gesture that holds the mouse, answering the
  // requests to paint meanwhile; false when none came within the time.
  bool nextCanvasPointer(int* kind, int* x, int* y, int* button, int timeout_ms);

  static constexpr int kMenuBarHeight = 22, kStatusBarHeight = 22, kStatusPanes = 4, kCommandLineHeight = 22;
  // The scroll bars' breadth: the vertical bar on the canvas's right, the
  // horizontal one below it.
  static constexpr int kScrollBarSize = 16;
  // The tool bar's margin round its buttons, its gripper's room and the
  // gap a separator leaves.
  static constexpr int kToolBarMargin = 2, kGripper = 8, kToolGap = 8;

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
  // The canvas's top left corner in the window.
  int canvasLeft() const { return canvas_x_; }
  int canvasTop() const { return canvas_y_; }
  bool onCanvas(int x, int y) const;
  // The tool bar's breadth across its length (0 without buttons).
  int toolBarBreadth() const;
  void paintToolBar();
  // The control bars docked in the window: their faces, grippers and
  // sizing edges, and their panels.
  void paintControlBars();
  void presentControlBars();
  // The docked control bar under the point, none for none.
  ZORWControlBar* controlBarAt(int x, int y) const;
  // Dragging a resizable bar's sizing edge: a press on the edge begins it
  // (true when the press was on one), the ghost of the edge follows the
  // pointer across it, and the release gives the bar its new extent.
  bool beginSizing(const platform::window_event& e);
  void moveSizingGhost(int x, int y);
  void endSizing(int x, int y);
  // The bar floats in a frame of its own at the screen point (its float
  // size, else its preferred size); false when the frame cannot be made.
  bool floatControlBar(ZORWControlBar* bar, int x, int y);
  // The floating bar docks again: in its slot when it has one, else on its
  // side; false when that side is full.
  bool landControlBar(ZORWControlBar* bar);
  void paintBoat(ZORWControlBar* bar);
  // Dragging a bar by its background (or its frame's caption): an outline
  // follows the pointer, snaps to an edge of the window near one (unless
  // Control is held) and floats elsewhere; the release docks the bar in
  // the slot the drop chooses, or floats it there.  Screen pixels.
  void beginBarDrag(ZORWControlBar* bar, int x, int y);
  void updateBarDrag(int x, int y, bool control);
  void endBarDrag(int x, int y, bool control);
  void showDragOutline();
  // Screen pixels of a point of the main window.
  void toScreen(int* x, int* y) const;
  void handleBoat(ZORWControlBar* bar, const platform::window_event& e);
  // Sizing a floating bar's frame by its border: a press on the border
  // begins it (true when the press was on it), an outline of the frame
  // follows the pointer with the edges the border names, within the
  // frame's limits and the screen, and the release gives the frame the
  // outline's place and size; Escape leaves the frame as it was.
  bool beginBoatResize(ZORWControlBar* bar, const platform::window_event& e);
  void moveBoatResize(int x, int y);
  void endBoatResize(int x, int y);
  // An outline (screen pixels) with a border of the thickness, where it
  // lies over the main window, over the window's picture.
  void showOutline(const dock::rectangle& outline, int thickness);
  // The tool bar shown where it is: docked in the window, or filling its
  // floating frame.
  void presentTools();
  // The frame a floating tool bar stands in, at the place it floated at
  // last, as long as the bar; false when it cannot be made.
  bool floatToolBar(int breadth);
  // An event of the floating frame: its tools act as they do docked.
  void handleFloating(const platform::window_event& e);
  // The tool under the point, 0 for none; in the main window no tool is
  // under any point while the bar floats.
  int32_t toolAt(int x, int y) const;
  int32_t toolInWindowAt(int x, int y) const { return float_window_ ? 0 : toolAt(x, y); }
  // The status prompt of the menu entry or tool under the pointer, the
  // idle prompt for none (0).
  void promptFor(int32_t id);
  // The scroll bars, painted from the window shown; a press on one (true
  // when it was on one), and the thumb's drag.
  void paintScrollBars();
  bool onScrollBarPress(const platform::window_event& e);
  void onScrollBarDrag(const platform::window_event& e);
  // A bar's range, the part of it shown and its trough's length.
  scroll_track scrollTrack(bool vertical) const;
  void openPulldown(int title);
  void showMenu(native_menu* menu, int x, int y, bool keep_inside = false);
  void closePulldown();
  void paintPulldown();
  void onMotion(int x, int y);
  // The entry of the open pull-down under the point, -1 when none.
  int pulldownRowAt(int x, int y) const;

  std::unique_ptr<platform::x11_window> window_;
  // Maximised, the rectangle (left, top, right, bottom) the frame comes
  // back to.
  bool maximized_ = false;
  int normal_[4] = {0, 0, 0, 0};
  std::unique_ptr<gui_form> main_form_;
  ZORWToolBar* tool_bar_ = nullptr;
  int controlIds_ = 100;
  bool layout_done_ = false;
  // The bars docked along the frame's sides, and the tool bar's place
  // among them.
  dock::site docks_;
  dock::bar tools_dock_;
  std::vector<std::unique_ptr<ZORWControlBar>> control_bars_;
  // Each docked bar's picture, made by the last layout.
  std::vector<std::unique_ptr<platform::canvas>> bar_pictures_;
  std::vector<widget_painter> bar_painters_;
  // The bar whose sizing edge is held, where the press was, and the edge's
  // ghost (window pixels).
  ZORWControlBar* sizing_bar_ = nullptr;
  int sizing_x_ = 0, sizing_y_ = 0;
  dock::rectangle sizing_ghost_;
  struct bar_drag {
    ZORWControlBar* bar = nullptr;
    int press_x = 0, press_y = 0;
    bool started = false, outline_floats = false;
    int grab_x = 0, grab_y = 0, float_grab_x = 0, float_grab_y = 0;
    int other_w = 0, other_h = 0;
    dock::rectangle outline;
    int chosen = -1;
    // One zone per side code, and the ring between the window's client
    // area grown by 10 and the view's room shrunk by 10.
    dock::rectangle zones[4], outer, inner;
  } drag_;
  struct boat_resize {
    ZORWControlBar* bar = nullptr;
    int code = 0;
    int press_x = 0, press_y = 0;
    dock::rectangle start, outline, bound;
    dock::size_limits limits;
  } boat_resize_;
  // The room the last layout left for the view (window pixels).
  dock::rectangle view_room_;
  ZORWControlBar* output_bar_ = nullptr;
  ZORWTextWindow* output_text_ = nullptr;
  std::unique_ptr<platform::x11_window> float_window_;
  std::unique_ptr<platform::canvas> tools_;
  int tools_x_ = 0, tools_y_ = kMenuBarHeight;
  int canvas_x_ = 0, canvas_y_ = kMenuBarHeight;
  // The tool pressed and not yet released, and the entry or tool the
  // prompt is for.
  int32_t pressed_tool_ = 0, prompted_id_ = 0;
  struct tool_box {
    int32_t id;
    int x, y, w, h;
  };
  std::vector<tool_box> tool_boxes_;
  frame_timers timers_;
  // The tips of the tools and of the docked control bars' widgets (made
  // with the window; they go before the timers they run on).
  std::unique_ptr<tool_tip_holder> tips_;
  void pointToTool(int32_t id);
  // The widget of a docked control bar under the window's point, or none.
  const ZORWidgetObject* barWidgetAt(int x, int y) const;
  // The widget of the bar under a point of its last picture (in its
  // floating frame, the caption above the widgets), or none.
  const ZORWidgetObject* paintedWidgetAt(const ZORWControlBar* bar, int x, int y) const;
  ZORWMenuEx menubar_;
  std::unique_ptr<platform::canvas> bar_, status_, view_, pulldown_, command_, hscroll_, vscroll_;
  // The bar whose thumb is held (0 none, 1 horizontal, 2 vertical), and
  // where the thumb was taken.
  int scroll_drag_ = 0;
  thumb_drag scroll_thumb_;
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
  unsigned long last_bar_press_ = 0, last_boat_press_ = 0;
  bool left_down_ = false;
  long long last_beep_ms_ = -1000000;
};
