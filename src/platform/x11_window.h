// A bare X window that shows a canvas's picture.  The drawing itself goes
// to an image canvas; the window gets it whole on each present, so the
// screen and a PNG of the same view hold the same pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _XDisplay;

namespace platform {

class canvas;

class x11_window {
 public:
  // Opens the display (the DISPLAY variable when empty) and maps a window
  // of the size; none, with the reason in *error, when it cannot.
  static std::unique_ptr<x11_window> open(const std::string& display, int width, int height, const std::string& title,
                                          std::string* error);
  ~x11_window();
  x11_window(const x11_window&) = delete;
  x11_window& operator=(const x11_window&) = delete;

  int width() const { return w_; }
  int height() const { return h_; }
  // Copies the picture of an image canvas into the window and waits until
  // the server has it.
  bool present(canvas& c);
  // What the window shows now, as 0xRRGGBB per pixel.
  std::vector<uint32_t> grab() const;

 private:
  x11_window() = default;
  ::_XDisplay* display_ = nullptr;
  unsigned long window_ = 0;
  int w_ = 0, h_ = 0;
};

}  // namespace platform
