// A recording canvas of 400 x 300 pixels over an empty board of 4000 x 3000
// units at "zoom all": ten units a pixel, and boxes of the canvas's aspect
// are shown as they are.  The operations of the first drawing are
// forgotten.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "database/design.h"
#include "gui/draw/view_state.h"
#include "gui/draw/view_transform.h"
#include "platform/null_canvas.h"
#include "support/design_builder.h"

// A colour as the recording canvas writes it in its pens.
inline std::string rgb_hex(uint32_t rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "%06x", rgb);
  return text;
}

// The recorded fills in the colour whose rectangle holds the pixel (i, j).
inline int fills_at_pixel(const platform::null_canvas& canvas, uint32_t rgb, int i, int j) {
  const std::string pen = "pen " + rgb_hex(rgb) + " ";
  int n = 0;
  bool in_colour = false;
  for (const std::string& op : canvas.operations()) {
    if (op.rfind("pen ", 0) == 0) in_colour = op.rfind(pen, 0) == 0;
    if (!in_colour || op.rfind("fill_rect ", 0) != 0) continue;
    std::istringstream in(op.substr(10));
    int x, y, w, h;
    in >> x >> y >> w >> h;
    n += i >= x && i < x + w && j >= y && j < y + h;
  }
  return n;
}
// Whether a recorded text holds the words.
inline bool wrote_text(const platform::null_canvas& canvas, const std::string& text) {
  for (const std::string& op : canvas.operations())
    if (op.rfind("text ", 0) == 0 && op.find(text) != std::string::npos) return true;
  return false;
}

// Gives the view its own state back however a test ends (a canvas of the
// test's must not outlive it in the view).
struct view_detach {
  ~view_detach() {
    attach_view_canvas(nullptr);
    reset_view_state();
  }
};

struct view_fixture : ::testing::Test {
  design_builder db{2};
  std::unique_ptr<platform::null_canvas> canvas = platform::make_null_canvas(400, 300);
  void SetUp() override {
    design_bounds.xlo = 0, design_bounds.ylo = 0, design_bounds.xhi = 4000, design_bounds.yhi = 3000;
    reset_view_state();
    attach_view_canvas(canvas.get());
    view_zoom_all();
    canvas->forget_operations();
  }
  void TearDown() override {
    attach_view_canvas(nullptr);
    reset_view_state();
  }
  // The view window as "xlo ylo xhi yhi".
  static std::string shown() {
    const view_window_rec w = current_view_window();
    return std::to_string(w.xlo) + " " + std::to_string(w.ylo) + " " + std::to_string(w.xhi) + " " +
           std::to_string(w.yhi);
  }
};
