/*
 * Draws the canvas operations into a cairo image in memory, and moves such pictures to and from
 * PNG files. Points, lines, rectangles, polygons, circles and text are each drawn between begin
 * and end, which hide the pen mode from them. In paint mode begin hands out the picture's own
 * context and end does nothing; in exclusive-or mode the shape goes into a separate mask, and end
 * flips the picture's bits under it. The pen, the clip and the tile pattern are kept between
 * calls, so both contexts can be set up from them.
 */
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/canvas.h"
#include "platform/image_canvas.h"

namespace platform {

namespace {

// The one font of a canvas: what it measures text in and draws it in.
void use_canvas_font(cairo_t* cr) {
  // The picture and the mask must both use this font, or text drawn by exclusive-or would not
  // match what text_size measured.
  cairo_select_font_face(cr, "monospace", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 12);
}

}  // namespace

// Sizes below 1 are raised to 1, so there is always a pixel buffer to work on.
image_canvas::image_canvas(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(width, 1), std::max(height, 1))),
      cr_(cairo_create(surface_)) {
  // Whole pixels only: the picture must not depend on how edges are blended,
  // so that a window and a file show the same and exclusive-or undoes itself.
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
  use_canvas_font(cr_);
}

// The tile pattern and the mask are made only when first needed and may be null; the picture and
// its context exist from the constructor on.
image_canvas::~image_canvas() {
  if (tile_pattern_) cairo_pattern_destroy(tile_pattern_);
  if (mask_cr_) cairo_destroy(mask_cr_);
  if (mask_) cairo_surface_destroy(mask_);
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

int image_canvas::width() const { return cairo_image_surface_get_width(surface_); }
int image_canvas::height() const { return cairo_image_surface_get_height(surface_); }

// Compares only the rows in use, at most the 32 that are stored. Leftover values in later rows do
// not make two tiles differ.
bool fill_tile::operator==(const fill_tile& o) const {
  if (width != o.width || height != o.height) return false;
  for (int i = 0; i < height && i < 32; ++i)
    if (rows[i] != o.rows[i]) return false;
  return true;
}

void image_canvas::set_pen(const pen& p) {
  pen_ = p;
  // The pattern is rebuilt only when the tile changes. A solid pen leaves the old pattern in
  // place, ready for reuse; fill_path checks the pen's tile width first and so does not use it by
  // mistake.
  if (p.tile.width <= 0 || (tile_pattern_ && tile_made_ == p.tile)) return;
  // The tile as a coverage mask that repeats from the canvas origin.
  if (tile_pattern_) cairo_pattern_destroy(tile_pattern_);
  const int w = std::clamp(p.tile.width, 1, 32), h = std::clamp(p.tile.height, 1, 32);
  cairo_surface_t* t = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  unsigned char* d = cairo_image_surface_get_data(t);
  const int stride = cairo_image_surface_get_stride(t);
  // The leftmost pixel is bit 31. For a row of 0x80000000, x = 0 shifts by 31 and gives 255, while
  // x = 1 shifts by 30 and gives 0. The stride can be larger than the width, so rows are addressed
  // through it.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d[y * stride + x] = (p.tile.rows[y] >> (31 - x)) & 1u ? 255 : 0;
  cairo_surface_mark_dirty(t);
  tile_pattern_ = cairo_pattern_create_for_surface(t);
  // The pattern holds its own reference to the surface, so this only gives up ours.
  cairo_surface_destroy(t);
  cairo_pattern_set_extend(tile_pattern_, CAIRO_EXTEND_REPEAT);
  // Nearest sampling keeps each tile pixel fully on or off.
  cairo_pattern_set_filter(tile_pattern_, CAIRO_FILTER_NEAREST);
  tile_made_ = p.tile;
}

void image_canvas::fill_path(cairo_t* cr) {
  if (pen_.tile.width <= 0 || !tile_pattern_) {
    cairo_fill(cr);
    return;
  }
  // The path becomes a temporary clip, and the pen colour is then painted through the repeating
  // tile inside it. Restoring removes that clip again, leaving the canvas's own.
  cairo_save(cr);
  cairo_clip(cr);
  cairo_mask(cr, tile_pattern_);
  cairo_restore(cr);
}

// The context an operation draws with: the picture itself, or, for
// exclusive-or, a cleared coverage mask that xor_mask then applies.
cairo_t* image_canvas::begin() {
  cairo_t* cr = cr_;
  if (pen_.mode == pen_mode::xor_bits) {
    // Made once at the picture's size and reused, so the line and font settings are needed only
    // here. Width, dash, clip and source are set on each call below.
    if (!mask_) {
      mask_ = cairo_image_surface_create(CAIRO_FORMAT_A8, width(), height());
      mask_cr_ = cairo_create(mask_);
      cairo_set_antialias(mask_cr_, CAIRO_ANTIALIAS_NONE);
      cairo_set_line_cap(mask_cr_, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(mask_cr_, CAIRO_LINE_JOIN_ROUND);
      cairo_set_fill_rule(mask_cr_, CAIRO_FILL_RULE_EVEN_ODD);
      // Text drawn by exclusive-or is the text the picture measures, its
      // glyphs in whole pixels: a half-covered stem would be lost.
      use_canvas_font(mask_cr_);
      cairo_font_options_t* options = cairo_font_options_create();
      cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
      cairo_set_font_options(mask_cr_, options);
      cairo_font_options_destroy(options);
    }
    cr = mask_cr_;
    cairo_save(cr);
    // The clearing must reach the whole mask. If the clip were kept, marks of an earlier drawing
    // outside it would survive and be exclusive-ored again.
    cairo_reset_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    // set_clip acts on the picture's context alone, so the mask gets the stored rectangle here.
    if (clipped_) {
      cairo_reset_clip(cr);
      cairo_rectangle(cr, clip_[0], clip_[1], clip_[2], clip_[3]);
      cairo_clip(cr);
    } else {
      cairo_reset_clip(cr);
    }
    // The mask stores coverage only, so any opaque colour would do; the pen's value is applied in
    // end.
    cairo_set_source_rgb(cr, 1, 1, 1);
  } else {
    // Cairo takes each channel as 0 to 1: 0xFF8000 becomes 1.0, about 0.5 and 0.
    cairo_set_source_rgb(cr, ((pen_.rgb >> 16) & 0xFF) / 255.0, ((pen_.rgb >> 8) & 0xFF) / 255.0,
                         (pen_.rgb & 0xFF) / 255.0);
  }
  cairo_set_line_width(cr, std::max(pen_.width, 1));
  if (pen_.dashed) {
    const double dash[] = {4.0, 4.0};
    cairo_set_dash(cr, dash, 2, 0);
  } else {
    // The context remembers its dash, so a solid pen has to switch off the one left by a dashed
    // pen.
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  return cr;
}

void image_canvas::end() {
  if (pen_.mode != pen_mode::xor_bits) return;
  // Cairo must finish pending drawing before the pixel memory is touched directly, and must be
  // told of the change afterwards with mark_dirty.
  cairo_surface_flush(mask_);
  cairo_surface_flush(surface_);
  const unsigned char* m = cairo_image_surface_get_data(mask_);
  unsigned char* d = cairo_image_surface_get_data(surface_);
  const int ms = cairo_image_surface_get_stride(mask_), ds = cairo_image_surface_get_stride(surface_);
  const int w = width(), h = height();
  // The top byte of a pixel is unused in this format and stays out of the operation.
  const uint32_t value = pen_.rgb & 0xFFFFFFu;
  for (int y = 0; y < h; ++y) {
    const unsigned char* mrow = m + static_cast<size_t>(y) * ms;
    auto* drow = reinterpret_cast<uint32_t*>(d + static_cast<size_t>(y) * ds);
    // A pixel counts as covered from half coverage up. With pen 0xFFFFFF, 0x00FF00 turns into
    // 0xFF00FF, and the same drawing again brings back 0x00FF00.
    for (int x = 0; x < w; ++x)
      if (mrow[x] >= 128) drow[x] ^= value;
  }
  cairo_surface_mark_dirty(surface_);
}

// A one-pixel pen runs through pixel centres; a wider one is centred on them.
void image_canvas::stroke_segment(cairo_t* cr, int x1, int y1, int x2, int y2) {
  if (pen_.width <= 1) {
    if (x1 == x2 || y1 == y2) {
      // Axis lines as rectangles: every pixel from end to end exactly once.
      cairo_rectangle(cr, std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
      cairo_fill(cr);
      return;
    }
    // Square caps extend a thin slanted line half a pixel past the centres of its end pixels. The
    // round cap is put back because the context keeps the setting for wider lines.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
    cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    return;
  }
  cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
  cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
  cairo_stroke(cr);
}

void image_canvas::clear(uint32_t rgb) {
  // Saving and restoring brings back the clip, colour and operator that are changed here, so a
  // clear covers the whole picture without disturbing later drawing.
  cairo_save(cr_);
  cairo_reset_clip(cr_);
  cairo_set_source_rgb(cr_, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void image_canvas::point(int x, int y) {
  cairo_t* cr = begin();
  cairo_rectangle(cr, x, y, 1, 1);
  cairo_fill(cr);
  end();
}

void image_canvas::line(int x1, int y1, int x2, int y2) {
  cairo_t* cr = begin();
  stroke_segment(cr, x1, y1, x2, y2);
  end();
}

void image_canvas::rect(int x, int y, int w, int h, bool filled) {
  // An empty or negative size draws nothing, and returning before begin avoids a needless pass
  // over the mask.
  if (w < 1 || h < 1) return;
  cairo_t* cr = begin();
  if (filled) {
    cairo_rectangle(cr, x, y, w, h);
    fill_path(cr);
  } else {
    // The border pixels as one even-odd area, so no pixel is covered twice.
    cairo_rectangle(cr, x, y, w, h);
    // The inner rectangle cuts a hole: for 5 by 4 it removes 3 by 2 and leaves the 14 border
    // pixels. At 2 pixels or fewer in either direction there is no inside, so the whole area is
    // border.
    if (w > 2 && h > 2) cairo_rectangle(cr, x + 1, y + 1, w - 2, h - 2);
    cairo_fill(cr);
  }
  end();
}

void image_canvas::polygon(const int* xs, const int* ys, int n, bool filled) {
  // One point makes no edge. Two points are accepted and closed into a line there and back.
  if (n < 2) return;
  cairo_t* cr = begin();
  cairo_move_to(cr, xs[0] + 0.5, ys[0] + 0.5);
  for (int i = 1; i < n; ++i) cairo_line_to(cr, xs[i] + 0.5, ys[i] + 0.5);
  cairo_close_path(cr);
  if (filled)
    fill_path(cr);
  else
    cairo_stroke(cr);
  end();
}

void image_canvas::circle(int cx, int cy, int r, bool filled) {
  cairo_t* cr = begin();
  if (r <= 0) {
    cairo_rectangle(cr, cx, cy, 1, 1);
    cairo_fill(cr);
  } else {
    // Drops the current point, which cairo_show_text, for one, leaves behind; otherwise the arc
    // would be joined to it by a line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx + 0.5, cy + 0.5, r, 0, 2 * M_PI);
    if (filled)
      fill_path(cr);
    else
      cairo_stroke(cr);
  }
  end();
}

void image_canvas::text(int x, int y, const std::string& s) {
  cairo_t* cr = begin();
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  // Cairo places text by its baseline, so the ascent is added to turn the given top edge into one.
  cairo_move_to(cr, x, y + fe.ascent);
  cairo_show_text(cr, s.c_str());
  end();
}

// The width is the pen's advance rather than the inked area, so trailing spaces count. Both values
// are rounded up: 21.6 gives 22. The height belongs to the font and is the same for every string.
void image_canvas::text_size(const std::string& s, int* w, int* h) {
  cairo_text_extents_t te;
  cairo_font_extents_t fe;
  cairo_text_extents(cr_, s.c_str(), &te);
  cairo_font_extents(cr_, &fe);
  *w = static_cast<int>(std::ceil(te.x_advance));
  *h = static_cast<int>(std::ceil(fe.height));
}

void image_canvas::set_clip(int x, int y, int w, int h) {
  clipped_ = true;
  // Remembered as well as applied, because begin has to repeat the clip on the mask context.
  clip_[0] = x, clip_[1] = y, clip_[2] = w, clip_[3] = h;
  // cairo_clip can only narrow the present clip, so the old one is removed first.
  cairo_reset_clip(cr_);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_clip(cr_);
}

void image_canvas::clear_clip() {
  clipped_ = false;
  cairo_reset_clip(cr_);
}

void image_canvas::scroll(int dx, int dy) {
  cairo_surface_flush(surface_);
  const int w = width(), h = height(), stride = cairo_image_surface_get_stride(surface_);
  unsigned char* d = cairo_image_surface_get_data(surface_);
  // Rows and pixels are read from a copy, since source and target overlap and would otherwise be
  // overwritten before they are read.
  std::vector<unsigned char> copy(d, d + static_cast<size_t>(stride) * h);
  for (int y = 0; y < h; ++y) {
    // Each pixel looks up where it came from. With dy = 3, row 10 takes row 7, and rows 0 to 2
    // have no source and keep their old contents. The pixels are moved directly, so the clip plays
    // no part.
    const int fy = y - dy;
    if (fy < 0 || fy >= h) continue;
    const auto* src = reinterpret_cast<const uint32_t*>(copy.data() + static_cast<size_t>(fy) * stride);
    auto* dst = reinterpret_cast<uint32_t*>(d + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const int fx = x - dx;
      if (fx >= 0 && fx < w) dst[x] = src[fx];
    }
  }
  cairo_surface_mark_dirty(surface_);
}

std::vector<uint32_t> image_canvas::pixels() const {
  cairo_surface_flush(surface_);
  const int w = width(), h = height(), stride = cairo_image_surface_get_stride(surface_);
  const unsigned char* d = cairo_image_surface_get_data(surface_);
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(d + static_cast<size_t>(y) * stride);
    // The unused top byte is masked off, so that callers can compare the values with plain
    // 0xRRGGBB colours.
    for (int x = 0; x < w; ++x) out[static_cast<size_t>(y) * w + x] = row[x] & 0xFFFFFFu;
  }
  return out;
}

std::unique_ptr<canvas> make_image_canvas(int width, int height) {
  return std::make_unique<image_canvas>(width, height);
}

bool write_canvas_png(canvas& c, const std::string& path, std::string* error) {
  auto* image = dynamic_cast<image_canvas*>(&c);
  cairo_surface_t* s = nullptr;
  if (image) {
    s = image->surface();
    // The extra reference lets the single destroy below serve both cases without freeing the
    // canvas's own surface.
    cairo_surface_reference(s);
  } else {
    // Any other back end: its pixels copied into a picture of their own.
    const std::vector<uint32_t> px = c.pixels();
    s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, c.width(), c.height());
    unsigned char* d = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // Copied row by row because cairo's stride may be wider than the four bytes per pixel of the
    // packed buffer.
    for (int y = 0; y < c.height(); ++y)
      std::memcpy(d + static_cast<size_t>(y) * stride, px.data() + static_cast<size_t>(y) * c.width(),
                  static_cast<size_t>(c.width()) * 4);
    cairo_surface_mark_dirty(s);
  }
  cairo_surface_flush(s);
  const cairo_status_t st = cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    if (error) *error = cairo_status_to_string(st);
    return false;
  }
  return true;
}

bool read_png_pixels(const std::string& path, int* width, int* height, std::vector<uint32_t>* out) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  // Cairo returns an error surface rather than null, so the status is tested and the surface
  // destroyed even on failure. The output arguments are then left unwritten.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  // Whatever format the file holds, drawn onto a plain picture.
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  image_canvas plain(w, h);
  cairo_set_source_surface(plain.context(), s, 0, 0);
  // The source operator replaces the pixels of the new picture instead of blending with them.
  cairo_set_operator(plain.context(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(plain.context());
  cairo_surface_destroy(s);
  *width = w, *height = h;
  *out = plain.pixels();
  return true;
}

void release_drawing_caches() {
  // Cairo's caches go first because its fonts hold fontconfig objects, which must be released
  // before FcFini. No canvas or other cairo object may still be alive at this point.
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace platform
