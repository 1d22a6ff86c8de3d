#include "gui/draw/crossing_histogram.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "database/design.h"
#include "database/display/colour_table.h"
#include "gui/draw/view_colours.h"
#include "gui/draw/world_draw.h"
#include "place/engine/engine_entry.h"
#include "place/model/analysis_views.h"
#include "place/model/place_model.h"
#include "runtime/units.h"

namespace {

// A cut's count against the mean count of its direction, in percent; a
// bar reaches across the whole frame at five times the mean.
constexpr int64_t kFullScale = 500;

struct bar {
  int64_t from = 0, to = 0;  // along the frame
  int64_t length = 0;        // across it
};

// Every fourth cut from the first, each four cut pitches along the frame
// from `start`, the last one ending at `end`.
std::vector<bar> bars(const std::vector<int>& counts, int n, double total, int64_t start, int64_t end, int64_t u) {
  std::vector<bar> out;
  const double pitch = static_cast<double>(end - start) / n;
  for (int c = 1, k = 0; c <= n && c < static_cast<int>(counts.size()); c += 4, ++k) {
    bar b;
    b.from = start + static_cast<int64_t>(4.0 * k * pitch);
    b.to = std::min(end, start + static_cast<int64_t>(4.0 * (k + 1) * pitch));
    const auto percent = static_cast<int64_t>(counts[static_cast<size_t>(c)] * 100.0 / total);
    b.length = std::min(percent, kFullScale) * u / kFullScale;
    out.push_back(b);
  }
  return out;
}

// The first of the longest bars.
const bar* longest(const std::vector<bar>& list) {
  const bar* best = nullptr;
  for (const bar& b : list)
    if (!best || b.length > best->length) best = &b;
  return best;
}

int32_t at(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The bars as one step outline standing on a frame edge: `point` gives the
// world point of a place along the frame and a length across it.
template <typename point_fn>
void step_outline(const std::vector<bar>& list, int64_t width, point_fn point) {
  int64_t last = 0;
  for (const bar& b : list) {
    const auto [x0, y0] = point(b.from, last);
    const auto [x1, y1] = point(b.from, b.length);
    const auto [x2, y2] = point(b.to, b.length);
    draw_world_line(at(x0), at(y0), at(x1), at(y1), at(width));
    draw_world_line(at(x1), at(y1), at(x2), at(y2), at(width));
    last = b.length;
  }
  if (list.empty()) return;
  const auto [x0, y0] = point(list.back().to, last);
  const auto [x1, y1] = point(list.back().to, 0);
  draw_world_line(at(x0), at(y0), at(x1), at(y1), at(width));
}

void mark(int64_t x, int64_t y, int64_t size) {
  draw_world_box(at(x - size / 2), at(y - size / 2), at(x + size / 2), at(y + size / 2), false);
}

}  // namespace

void draw_crossing_histogram() {
  if (!histogram_display_shown() || !ensure_crossing_counts()) return;
  const plc_crossing_counts counts = crossing_counts();
  if (!counts.columns || !counts.rows || counts.column_count <= 0 || counts.row_count <= 0 ||
      counts.column_total <= 0.0 || counts.row_total <= 0.0)
    return;
  const design_box area = plc_placement_area();
  if (area.xhi <= area.xlo || area.yhi <= area.ylo) return;
  const int64_t u = pseudo_inch, h = u / 2, tick = u / 5;
  const int64_t xlo = area.xlo, ylo = area.ylo, xhi = area.xhi, yhi = area.yhi;
  if (u <= 0 || tick <= 0) return;
  const uint32_t kept_colour = world_colour();
  const int kept_fill = world_fill();

  // The frames with their scale: a line every fifth of the full bar.  The
  // frames are outlines only, so that the bars stay in sight.
  constexpr int kNoFill = 19;
  const int64_t right_lo = xhi + h, right_hi = xhi + h + u;
  const int64_t bottom_lo = ylo - h - u, bottom_hi = ylo - h;
  set_world_fill(kNoFill);
  set_world_colour(slot_rgb(colour_category::kHistogramGrid));
  draw_world_box(at(right_lo), at(ylo), at(right_hi), at(yhi), true);
  draw_world_box(at(xlo), at(bottom_lo), at(xhi), at(bottom_hi), true);
  for (int64_t x = right_lo + tick; x < right_hi; x += tick) draw_world_line(at(x), at(ylo), at(x), at(yhi), 0);
  for (int64_t y = bottom_lo + tick; y < bottom_hi; y += tick) draw_world_line(at(xlo), at(y), at(xhi), at(y), 0);
  draw_point_label(at(xlo + u), at(ylo - h - u - u / 5), "Normalized Crossing Counts", false);

  // The column cuts rise from the bottom frame's lower edge; the row cuts
  // reach leftwards from the right frame's right edge.
  const std::vector<bar> columns = bars(*counts.columns, counts.column_count, counts.column_total, xlo, xhi, u);
  const std::vector<bar> rows = bars(*counts.rows, counts.row_count, counts.row_total, ylo, yhi, u);
  auto below = [&](int64_t along, int64_t across) { return std::pair<int64_t, int64_t>{along, bottom_lo + across}; };
  auto beside = [&](int64_t along, int64_t across) { return std::pair<int64_t, int64_t>{right_hi - across, along}; };
  set_world_colour(slot_rgb(colour_category::kHistogramSegment));
  step_outline(columns, u / 40, below);
  step_outline(rows, u / 40, beside);

  set_world_fill(0);
  set_world_colour(slot_rgb(colour_category::kHistogramPeak));
  if (const bar* b = longest(columns)) mark((b->from + b->to) / 2, bottom_lo + b->length, u / 20);
  if (const bar* b = longest(rows)) mark(right_hi - b->length, (b->from + b->to) / 2, u / 20);

  set_world_colour(kept_colour);
  set_world_fill(kept_fill);
}
