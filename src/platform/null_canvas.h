// The recording back end of the canvas (see canvas.h).
#pragma once

#include "platform/canvas.h"

namespace platform {

class null_canvas : public canvas {
 public:
  null_canvas(int width, int height);
  int width() const override { return w_; }
  int height() const override { return h_; }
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
  std::vector<uint32_t> pixels() const override { return px_; }

  // The operations since the last forget, one line each ("line 1 2 3 4").
  const std::vector<std::string>& operations() const { return ops_; }
  void forget_operations() { ops_.clear(); }
  // How many operations began with the word.
  int count(const std::string& word) const;

 private:
  void record(const char* format, ...);
  void set(int x, int y);
  bool tile_bit(int x, int y) const;
  int w_, h_;
  pen pen_;
  bool clipped_ = false;
  int cx0_ = 0, cy0_ = 0, cx1_ = 0, cy1_ = 0;
  std::vector<uint32_t> px_;
  std::vector<std::string> ops_;
};

}  // namespace platform
