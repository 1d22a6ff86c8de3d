/*
 * Draws into a plain array of pixels in memory and writes one line of text for each operation, so
 * a drawing can be checked both by its pixels and by its calls. Shapes are broken down into pixels
 * that go through set, which applies the clip and the pen's mode; clear and scroll work on the
 * array directly and pass by both. Filled shapes also ask tile_bit which pixels the pen's pattern
 * covers. Outlines and fills of polygons and circles are first gathered in a pixel_set, because an
 * exclusive-or pen would undo a pixel it met twice. Text is recorded but leaves no pixels.
 */
#include "platform/null_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "runtime/output.h"

namespace platform {

namespace {
void record_into(std::vector<std::string>& ops, const char* format, va_list args) KV_PRINTF(2, 0);
void record_into(std::vector<std::string>& ops, const char* format, va_list args) {
  // A longer operation is cut to 255 characters, which can happen to texts and to polygons with
  // many points.
  char line[256];
  std::vsnprintf(line, sizeof line, format, args);
  ops.emplace_back(line);
}
}  // namespace

// A width or height below 1 becomes 1, so the array is never empty. It is sized from the corrected
// w_ and h_, which must stay declared before px_.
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

// The word must be followed by a space or the end of the line: "rect" counts "rect 1 2 3 4" but
// not "fill_rect 1 2 3 4".
int null_canvas::count(const std::string& word) const {
  int n = 0;
  for (const std::string& op : ops_)
    if (op.compare(0, word.size(), word) == 0 && (op.size() == word.size() || op[word.size()] == ' ')) ++n;
  return n;
}

// Pixels outside the canvas or the clip are dropped here, so the shapes may pass any coordinates.
// The clip includes its left and top edges and excludes cx1_ and cy1_.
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

namespace {
// Each pixel of the line once, ends included (so an exclusive-or line drawn
// twice leaves nothing behind).
template <typename F>
void each_line_pixel(int x1, int y1, int x2, int y2, F f) {
  // Bresenham's method for all directions, with dy kept negative. Both tests use the same e2, so
  // one step can move in x and y together: from 0,0 to 2,1 the pixels are 0,0 then 1,1 then 2,1.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy, x = x1, y = y1;
  for (;;) {
    f(x, y);
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}
}  // namespace

void null_canvas::line(int x1, int y1, int x2, int y2) {
  each_line_pixel(x1, y1, x2, y2, [this](int x, int y) { set(x, y); });
  record("line %d %d %d %d", x1, y1, x2, y2);
}

// A pen without a tile covers everything. Otherwise the leftmost pixel of a tile row is the top
// bit of its 32-bit word. With a width of 8, x = -1 gives column 7, so the pattern runs on without
// a seam left of the origin.
bool null_canvas::tile_bit(int x, int y) const {
  const fill_tile& t = pen_.tile;
  if (t.width <= 0 || t.height <= 0) return true;
  // The tile repeats from the origin on both sides of it.
  const int tx = (x % t.width + t.width) % t.width, ty = (y % t.height + t.height) % t.height;
  return ((t.rows[ty] >> (31 - tx)) & 1u) != 0;
}

void null_canvas::rect(int x, int y, int w, int h, bool filled) {
  // An empty or negative size draws nothing but is still recorded. The loops visit each pixel
  // once, so an exclusive-or outline keeps its corners.
  if (w > 0 && h > 0) {
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i)
        if ((filled && tile_bit(i, j)) || (!filled && (j == y || j == y + h - 1 || i == x || i == x + w - 1)))
          set(i, j);
  }
  record("%s %d %d %d %d", filled ? "fill_rect" : "rect", x, y, w, h);
}

namespace {
// The pixels of a drawing, each kept once: an exclusive-or pen meets every
// pixel a single time however many edges pass through it.
struct pixel_set {
  std::vector<std::pair<int, int>> at;
  // The row comes first in the pair, so that sorting puts the pixels in row order.
  void add(int x, int y) { at.emplace_back(y, x); }
  void line(int x1, int y1, int x2, int y2) {
    each_line_pixel(x1, y1, x2, y2, [this](int x, int y) { add(x, y); });
  }
  // Only the part inside a canvas of width w is kept.
  void span(int y, int x0, int x1, int w) {
    for (int x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x) add(x, y);
  }
  // Sorts and removes duplicates in place before calling f; unique only finds neighbours that are
  // equal, so the sort must come first.
  template <typename F>
  void each(F f) {
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    for (const auto& [y, x] : at) f(x, y);
  }
};
}  // namespace

void null_canvas::polygon(const int* xs, const int* ys, int n, bool filled) {
  if (n > 0) {
    pixel_set px;
    if (filled) {
      // The pixels whose centres lie inside by the even-odd rule.
      int ylo = ys[0], yhi = ys[0];
      for (int i = 1; i < n; ++i) ylo = std::min(ylo, ys[i]), yhi = std::max(yhi, ys[i]);
      // Rows outside the canvas are skipped before any work is done on them.
      for (int y = std::max(ylo, 0); y <= std::min(yhi, h_ - 1); ++y) {
        const double cy = y + 0.5;
        std::vector<double> cuts;
        // Each edge that crosses the row's centre line gives one cut. Since cy ends in .5, no
        // corner lies on it, a level edge never counts (so the division is never by zero), and the
        // cuts of the closed outline come in pairs.
        for (int i = 0, j = n - 1; i < n; j = i++)
          if ((ys[i] > cy) != (ys[j] > cy))
            cuts.push_back(xs[i] + (cy - ys[i]) * (xs[j] - xs[i]) / static_cast<double>(ys[j] - ys[i]));
        std::sort(cuts.begin(), cuts.end());
        // A pixel belongs to the span when its centre is at or right of the left cut and left of
        // the right one. Cuts at 2.0 and 5.0 give pixels 2 to 4, so polygons sharing an edge do
        // not both paint it.
        for (size_t k = 0; k + 1 < cuts.size(); k += 2)
          px.span(y, static_cast<int>(std::ceil(cuts[k] - 0.5)), static_cast<int>(std::ceil(cuts[k + 1] - 0.5)) - 1, w_);
      }
    } else {
      // The last point joins back to the first; the corners, which two lines share, are reduced to
      // one pixel by the set.
      for (int i = 0; i < n; ++i) px.line(xs[i], ys[i], xs[(i + 1) % n], ys[(i + 1) % n]);
    }
    px.each([this, filled](int x, int y) {
      if (tile_bit(x, y) || !filled) set(x, y);
    });
  }
  std::string pts;
  for (int i = 0; i < n; ++i) pts += " " + std::to_string(xs[i]) + " " + std::to_string(ys[i]);
  record("%s%s", filled ? "fill_polygon" : "polygon", pts.c_str());
}

void null_canvas::circle(int cx, int cy, int r, bool filled) {
  pixel_set px;
  // The midpoint circle; filled, the spans between its sides.
  for (int x = 0, y = std::max(r, 0), d = 1 - std::max(r, 0); x <= y; ++x) {
    const int octant[8][2] = {{x, y}, {y, x}, {-x, y}, {-y, x}, {x, -y}, {y, -x}, {-x, -y}, {-y, -x}};
    for (const auto& o : octant) {
      if (filled && cy + o[1] >= 0 && cy + o[1] < h_)
        px.span(cy + o[1], cx - std::abs(o[0]), cx + std::abs(o[0]), w_);
      else if (!filled)
        px.add(cx + o[0], cy + o[1]);
    }
    if (d < 0) {
      d += 2 * x + 3;
    } else {
      d += 2 * (x - y) + 5;
      --y;
    }
  }
  px.each([this, filled](int x, int y) {
    if (!filled || tile_bit(x, y)) set(x, y);
  });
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

// Copies into a fresh array, so no pixel is overwritten before it is read. Pixels uncovered by the
// move become 0, and what moves off the canvas is lost.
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
