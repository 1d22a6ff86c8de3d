// The cairo back end of the canvas: an off-screen RGB picture.  The X window
// shows such a picture, so the window and a PNG file of the same drawing
// are the same pixels.
#pragma once

#include "platform/canvas.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform {

class image_canvas : public canvas {
 public:
  image_canvas(int width, int height);
  ~image_canvas() override;
  image_canvas(const image_canvas&) = delete;
  image_canvas& operator=(const image_canvas&) = delete;

  int width() const override;
  int height() const override;
  void set_pen(const pen& p) override;
  void clear(uint32_t rgb) override;
  void point(int x, int y) override;
  void line(int x1, int y1, int x2, int y2) override;
  void rect(int x, int y, int w, int h, bool filled) override;
  void polygon(const int* xs, const int* ys, int n, bool filled) override;
  void circle(int cx, int cy, int r, bool filled) override;
  void text(int x, int y, const std::string& s) override;
  void text_size(const std::string& s, int* w, int* h) override;
  void set_clip(int x, int y, int w, int h) override;
  void clear_clip() override;
  void scroll(int dx, int dy) override;
  std::vector<uint32_t> pixels() const override;

  cairo_surface_t* surface() const { return surface_; }
  cairo_t* context() const { return cr_; }

 private:
  cairo_t* begin();
  void end();
  // Fills the current path with the pen's colour through its tile.
  void fill_path(cairo_t* cr);
  void stroke_segment(cairo_t* cr, int x1, int y1, int x2, int y2);
  cairo_surface_t* surface_;
  cairo_t* cr_;
  cairo_surface_t* mask_ = nullptr;
  cairo_t* mask_cr_ = nullptr;
  pen pen_;
  struct _cairo_pattern* tile_pattern_ = nullptr;
  fill_tile tile_made_;
  bool clipped_ = false;
  int clip_[4] = {0, 0, 0, 0};
};

}  // namespace platform
