// An X window that shows canvas pictures and reports what the user does
// with it.  The drawing itself goes to image canvases; the window gets
// them whole on each present, so the screen and a PNG of the same view hold
// the same pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;
typedef struct _cairo_surface cairo_surface_t;

namespace platform {

class canvas;

// What happened to the window, in its own pixel coordinates.
struct window_event {
  enum kind_t { none, expose, press, release, motion, key_press, resized, close_request } kind = none;
  int x = 0, y = 0;
  int width = 0, height = 0;  // expose: the area; resized: the new size
  int button = 0;             // 1 left, 2 middle, 3 right
  unsigned modifiers = 0;     // 1 Shift, 2 Ctrl, 4 Alt, 8 Caps Lock (keys only)
  unsigned long time = 0;     // the server's time of a press, release or key, in ms
  std::string key;            // the key's name ("Escape", "a", ...)
  std::string text;           // what the key types, empty for none
};

class x11_window {
 public:
  // Opens the display (the DISPLAY variable when empty) and maps a window
  // of the size; none, with the reason in *error, when it cannot.
  // A resizable window also reports the user's input and the window
  // manager's close request (which then no longer destroys it).
  static std::unique_ptr<x11_window> open(const std::string& display, int width, int height, const std::string& title,
                                          std::string* error, bool resizable = false);
  ~x11_window();
  x11_window(const x11_window&) = delete;
  x11_window& operator=(const x11_window&) = delete;

  int width() const { return w_; }
  int height() const { return h_; }
  // Copies the picture of an image canvas into the window and waits until
  // the server has it.
  bool present(canvas& c);
  // The same for a picture placed with its top left corner at (x, y).
  bool present_at(canvas& c, int x, int y);
  // Puts the window's top left corner at the point of the screen.
  void move_to(int x, int y);
  // The same, and the window takes the size (at least 1 by 1).
  void move_resize(int x, int y, int width, int height);
  // Brings the window in front of the others.
  void raise();
  // The window's top left corner on the screen.
  void position_on_screen(int* x, int* y) const;
  // Where the mouse is on the screen, and how large the screen is.
  void pointer_on_screen(int* x, int* y) const;
  void screen_size(int* w, int* h) const;
  // The name of the display the window is on, for other windows beside it.
  std::string display_name() const;
  // The connection's file, to wait on with others.
  int connection() const;
  // True when an event waits; next_event takes one (waiting for it when
  // asked to), false when none was there.
  bool pending() const;
  bool next_event(window_event* e, bool wait);
  // Takes the waiting requests to paint the window out of the queue and
  // leaves the others; true when there were any.
  bool take_exposures();
  // The display's warning bell.
  void bell();
  // What the window shows now, as 0xRRGGBB per pixel.
  std::vector<uint32_t> grab() const;

 private:
  x11_window() = default;
  ::_XDisplay* display_ = nullptr;
  unsigned long window_ = 0;
  int w_ = 0, h_ = 0;
  unsigned long delete_atom_ = 0;
  cairo_surface_t* target_ = nullptr;
};

}  // namespace platform
