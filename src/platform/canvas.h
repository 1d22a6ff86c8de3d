// The drawing surface the design view paints on: a picture of a fixed size
// in pixels (y downwards) with one pen.  Three back ends stand behind it:
// an off-screen picture that can be written as a PNG file, an X window that
// shows such a picture, and a recording one with fixed font metrics that
// lets layout and drawing be tested without a display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// How the pen meets what is there: painted over, or every pixel it covers
// exclusive-ored with the pen value, so that the same drawing made twice
// gives back the picture (the pixels' bits, not a compositing rule).
enum class pen_mode { paint, xor_bits };

// A fill pattern: a tile of up to 32 x 32 pixels repeated from the canvas
// origin; a set bit (the leftmost pixel in bit 31) is painted, the others
// are left as they are.
struct fill_tile {
  int width = 0, height = 0;  // 0: solid
  uint32_t rows[32] = {};
  bool operator==(const fill_tile& o) const;
};

// Colours are 0xRRGGBB.
struct pen {
  uint32_t rgb = 0;
  int width = 0;  // 0 and 1: one pixel; wider lines get round ends
  bool dashed = false;
  pen_mode mode = pen_mode::paint;
  fill_tile tile;  // how filled areas are painted
};

class canvas {
 public:
  virtual ~canvas() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual void set_pen(const pen& p) = 0;
  // The whole canvas in one colour (the pen is not used).
  virtual void clear(uint32_t rgb) = 0;
  virtual void point(int x, int y) = 0;
  virtual void line(int x1, int y1, int x2, int y2) = 0;
  // The pixels x .. x+w-1, y .. y+h-1; the outline runs on the border pixels.
  virtual void rect(int x, int y, int w, int h, bool filled) = 0;
  virtual void polygon(const int* xs, const int* ys, int n, bool filled) = 0;
  virtual void circle(int cx, int cy, int r, bool filled) = 0;
  // Text with its top left corner at (x, y).
  virtual void text(int x, int y, const std::string& s) = 0;
  virtual void text_size(const std::string& s, int* w, int* h) = 0;
  // Drawing outside the rectangle is dropped until the clip is removed.
  virtual void set_clip(int x, int y, int w, int h) = 0;
  virtual void clear_clip() = 0;
  // Moves the contents by (dx, dy) pixels; what comes into view is left
  // for the caller to paint.
  virtual void scroll(int dx, int dy) = 0;
  // The picture as 0xRRGGBB per pixel, row by row.
  virtual std::vector<uint32_t> pixels() const = 0;
};

// An off-screen picture drawn by cairo.
std::unique_ptr<canvas> make_image_canvas(int width, int height);
// Writes an image canvas's picture; false with the reason in *error.
bool write_canvas_png(canvas& c, const std::string& path, std::string* error);
// Reads a PNG file into 0xRRGGBB pixels; false when it cannot be read.
bool read_png_pixels(const std::string& path, int* width, int* height, std::vector<uint32_t>* out);

// Lets the drawing library free what it keeps between pictures (its fonts),
// for a run that ends once its pictures are gone.
void release_drawing_caches();

// The recording back end: every operation is kept as a line of text, text
// is measured at fixed metrics, and points, lines, rectangles, circles and
// polygons are also set in a pixel buffer (text is not).
class null_canvas;
std::unique_ptr<null_canvas> make_null_canvas(int width, int height);
constexpr int kNullCharWidth = 7, kNullCharHeight = 13;

}  // namespace platform
