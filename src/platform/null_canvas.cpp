#include "platform/null_canvas.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "runtime/output.h"

namespace platform {

namespace {
void record_into(std::vector<std::string>& ops, const char* format, va_list args) KV_PRINTF(2, 0);
void record_into(std::vector<std::string>& ops, const char* format, va_list args) {
  char line[256];
  std::vsnprintf(line, sizeof line, format, args);
  ops.emplace_back(line);
}
}  // namespace

null_canvas::null_canvas(int width, int height)
    : w_(width > 0 ? width : 1), h_(height > 0 ? height : 1), px_(static_cast<size_t>(w_) * h_, 0) {}

std::unique_ptr<null_canvas> make_null_canvas(int width, int height) {
  return std::make_unique<null_canvas>(width, height);
}

void null_canvas::record(const char* format, ...) {
  va_list args;
  va_start(args, format);
  record_into(ops_, format, args);
  va_end(args);
}

int null_canvas::count(const std::string& word) const {
  int n = 0;
  for (const std::string& op : ops_)
    if (op.compare(0, word.size(), word) == 0 && (op.size() == word.size() || op[word.size()] == ' ')) ++n;
  return n;
}

void null_canvas::set(int x, int y) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  if (clipped_ && (x < cx0_ || y < cy0_ || x >= cx1_ || y >= cy1_)) return;
  uint32_t& p = px_[static_cast<size_t>(y) * w_ + x];
  p = pen_.mode == pen_mode::xor_bits ? (p ^ pen_.rgb) & 0xFFFFFFu : pen_.rgb;
}

void null_canvas::set_pen(const pen& p) {
  pen_ = p;
  record("pen %06x %d %d %s %dx%d", p.rgb, p.width, p.dashed ? 1 : 0, p.mode == pen_mode::xor_bits ? "xor" : "paint",
         p.tile.width, p.tile.height);
}

void null_canvas::clear(uint32_t rgb) {
  for (uint32_t& p : px_) p = rgb;
  record("clear %06x", rgb);
}

void null_canvas::point(int x, int y) {
  set(x, y);
  record("point %d %d", x, y);
}

// Each pixel of the line once, ends included (so an exclusive-or line drawn
// twice leaves nothing behind).
void null_canvas::line(int x1, int y1, int x2, int y2) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy, x = x1, y = y1;
  for (;;) {
    set(x, y);
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
  record("line %d %d %d %d", x1, y1, x2, y2);
}

bool null_canvas::tile_bit(int x, int y) const {
  const fill_tile& t = pen_.tile;
  if (t.width <= 0 || t.height <= 0) return true;
  return ((t.rows[y % t.height] >> (31 - x % t.width)) & 1u) != 0;
}

void null_canvas::rect(int x, int y, int w, int h, bool filled) {
  if (w > 0 && h > 0) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if ((filled && tile_bit(i, j)) || (!filled && (j == y || j == y + h - 1 || i == x || i == x + w - 1)))
          set(i, j);
  }
  record("%s %d %d %d %d", filled ? "fill_rect" : "rect", x, y, w, h);
}

void null_canvas::polygon(const int* xs, const int* ys, int n, bool filled) {
  std::string pts;
  for (int i = 0; i < n; ++i) pts += " " + std::to_string(xs[i]) + " " + std::to_string(ys[i]);
  record("%s%s", filled ? "fill_polygon" : "polygon", pts.c_str());
}

void null_canvas::circle(int cx, int cy, int r, bool filled) {
  record("%s %d %d %d", filled ? "fill_circle" : "circle", cx, cy, r);
}

void null_canvas::text(int x, int y, const std::string& s) { record("text %d %d %s", x, y, s.c_str()); }

void null_canvas::text_size(const std::string& s, int* w, int* h) {
  *w = static_cast<int>(s.size()) * kNullCharWidth;
  *h = kNullCharHeight;
}

void null_canvas::set_clip(int x, int y, int w, int h) {
  clipped_ = true;
  cx0_ = x, cy0_ = y, cx1_ = x + w, cy1_ = y + h;
  record("clip %d %d %d %d", x, y, w, h);
}

void null_canvas::clear_clip() {
  clipped_ = false;
  record("unclip");
}

void null_canvas::scroll(int dx, int dy) {
  std::vector<uint32_t> moved(px_.size(), 0);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      const int fx = x - dx, fy = y - dy;
      if (fx >= 0 && fy >= 0 && fx < w_ && fy < h_) moved[static_cast<size_t>(y) * w_ + x] = px_[static_cast<size_t>(fy) * w_ + fx];
    }
  px_.swap(moved);
  record("scroll %d %d", dx, dy);
}

}  // namespace platform
