// Starting and ending the toolkit, and pumping the window system's events:
// the main loop of a run with a window, and the pumping with which long
// operations keep the window alive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class ZORWMainFrame;
class ZORWidgetObject;
namespace platform {
class canvas;
class x11_window;
}  // namespace platform

// Takes every "-m" or "-menu" and its value out of the arguments (the count
// lowered to match); the value names the menu file.
void scan_menu_switches(int* count, char** args);

// Where the main frame goes: the -geom switch's rectangle (kind 1 the
// position, 2 the size, 3 both), or, with kind 0, the rectangle kept in the
// profile from the last run.
struct frame_geometry {
  int kind = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Opens the main frame on the display of the DISPLAY variable with its menu
// bar and shows it; false, and nothing opened, when no display can be
// reached.
bool init_toolkit(const std::string& title, const frame_geometry& where);
// Draws the loaded design in the main frame.
void realize_main_window();
// The main frame, or none without one.
ZORWMainFrame* get_main_frame();
// Closes the main frame (its rectangle kept in the profile when it came
// from there) and lets the drawing library free its caches.
void toolkit_shutdown();

// A tool's tip: the catalogue's text under the tool's name followed by
// "Tool", else its command up to "_Via" when that holds "_Via"; else none.
std::string tool_tip_text(const ZORWidgetObject* widget);

// The tips of the widgets of one window (the main frame with its bars, or
// a popup form): the pointer resting on a widget with a tip shows the tip
// in a small window of its own below the pointer, for a while; resting on
// another widget shows that one's instead.  The tips' times run on the
// main frame's timers, which the event loop waits on.
class tool_tip_holder {
 public:
  tool_tip_holder(ZORWMainFrame& timers, const platform::x11_window& window);
  ~tool_tip_holder();
  tool_tip_holder(const tool_tip_holder&) = delete;
  tool_tip_holder& operator=(const tool_tip_holder&) = delete;
  // The pointer rests on the widget (none for a place without one).
  void point_at(const ZORWidgetObject* widget);
  // Takes the tip down (a press or a key acts instead).
  void hide();
  // The shown tip's connection, -1 without one.
  int connection() const;
  bool pending() const;
  // Handles an event of the shown tip's window; false when none waited.
  bool pump();

 private:
  static int tick(void* holder);
  void show();
  ZORWMainFrame& timers_;
  const platform::x11_window& window_;
  // The widget is only compared: it may go while its tip waits.
  const void* target_ = nullptr;
  std::string text_;
  int32_t timer_ = 0;
  std::unique_ptr<platform::x11_window> tip_window_;
  std::unique_ptr<platform::canvas> picture_;
};

// True when an event waits.
bool messages_pending();
// Takes one event, waiting for it, and handles it.
void gui_pump_one_message();
// Handles the events that wait.
void pump_all_messages();
// For long operations, called often: at most ten times a second the main
// window is painted where it was asked to be and shows the canvas as drawn
// so far; the user's input waits for the operation's end.
void gui_flush_messages();
// Handles events until a command ends the run.
[[noreturn]] void run_main_window();
