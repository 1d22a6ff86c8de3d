// Pictures by name for buttons, tool items and swatches: a program-wide
// cache over the program's own picture resources, where a colour variant
// (the name followed by "C") is preferred and an unknown name gets the
// picture "unknown".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class canvas;
}

// A picture: 0xAARRGGBB pixels row by row; alpha 0 is transparent.
struct gui_bitmap {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

struct gui_pixmap {
  bool colour = false;
  std::unique_ptr<gui_bitmap> picture;
  // The picture of a pressed button; left empty here.
  std::unique_ptr<gui_bitmap> pressed;
  int width() const { return picture ? picture->width : 0; }
  int height() const { return picture ? picture->height : 0; }
  void release() {
    picture.reset();
    pressed.reset();
  }
};

// The cached or newly loaded picture; never none.  A name that no picture
// has says so once and gets "unknown"; without "unknown" the run ends.
gui_pixmap* get_named_bitmap(const char* name, int* width, int* height);

// The program's picture resource of the name (case ignored), none when it
// has none.
std::unique_ptr<gui_bitmap> load_bitmap_resource(const char* name);

// Draws the picture with its top-left corner at (x, y); a one-colour
// drawing paints every opaque pixel in that colour.
void draw_pixmap(platform::canvas& c, const gui_pixmap& pixmap, int x, int y,
                 std::optional<uint32_t> one_colour = std::nullopt);
