#include "gui/draw/view_motion.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "database/layers.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "gui/draw/motion_state.h"
#include "gui/draw/repaint.h"
#include "gui/draw/shape_render.h"
#include "gui/draw/view_draw.h"
#include "gui/draw/view_transform.h"

namespace {
int64_t extent(const shape_typ* s) {
  return std::max(static_cast<int64_t>(s->xhi) - s->xlo, static_cast<int64_t>(s->yhi) - s->ylo);
}

// What the current step of a motion has drawn so far: a pan step paints
// two strips, and the budget holds for the step, not for each strip.
int step_drawn = 0;
}  // namespace

void draw_motion_sketch() {
  const view_window_rec area = view_cull_box();
  std::vector<const shape_typ*> found;
  for (int layer = 1; layer <= design_layer_count; ++layer) {
    const layer_typ* rec = layer_record(layer);
    if (!rec || !rec->visible) continue;
    for (int layer_class = 1; layer_class <= 2; ++layer_class) {
      ZoneSearch* z = zone_search_by_layer_class(area.xlo, area.ylo, area.xhi, area.yhi, layer, 0, layer_class);
      while (shape_typ* s = zone_search_next(z)) found.push_back(s);
      z->release();
    }
  }
  for (const shape_typ* s : unzoned_net_shapes())
    if (!box_outside_view(s->xlo, s->ylo, s->xhi, s->yhi)) found.push_back(s);
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  // The large objects always show; the budget cuts the small ones.
  const size_t kept = std::min(found.size(), static_cast<size_t>(std::max(0, kSketchBudget - step_drawn)));
  step_drawn += static_cast<int>(kept);
  std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(kept), found.end(),
                    [](const shape_typ* a, const shape_typ* b) { return extent(a) > extent(b); });
  for (size_t i = 0; i < kept; ++i) draw_shape(0, 0, found[i]);
}

void animate_zoom(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi) {
  if (xlo > xhi) std::swap(xlo, xhi);
  if (ylo > yhi) std::swap(ylo, yhi);
  const view_window_rec from = current_view_window();
  const int64_t t = std::max(3, 3 * units_per_pixel());
  auto near = [t](int64_t a, int64_t b) { return std::llabs(a - b) <= t; };
  if (near(from.xlo, xlo) && near(from.ylo, ylo) && near(from.xhi, xhi) && near(from.yhi, yhi)) return;
  constexpr int kSteps = 30;
  const int64_t sx0 = (static_cast<int64_t>(xlo) - from.xlo) / kSteps, sy0 = (static_cast<int64_t>(ylo) - from.ylo) / kSteps;
  const int64_t sx1 = (static_cast<int64_t>(xhi) - from.xhi) / kSteps, sy1 = (static_cast<int64_t>(yhi) - from.yhi) / kSteps;
  const int64_t fw = static_cast<int64_t>(from.xhi) - from.xlo, fh = static_cast<int64_t>(from.yhi) - from.ylo;
  const int64_t tw = static_cast<int64_t>(xhi) - xlo, th = static_cast<int64_t>(yhi) - ylo;
  const bool pan = std::llabs(fw - tw) < t && std::llabs(fh - th) < t;
  set_view_motion_state(pan ? 3 : (tw < fw ? 2 : 1));
  for (int step = 1; step <= kSteps; ++step) {
    step_drawn = 0;
    if (step < kSteps)
      gui_display::zoom_to_box(static_cast<int32_t>(from.xlo + sx0 * step), static_cast<int32_t>(from.ylo + sy0 * step),
                               static_cast<int32_t>(from.xhi + sx1 * step), static_cast<int32_t>(from.yhi + sy1 * step),
                               true);
    else
      gui_display::zoom_to_box(xlo, ylo, xhi, yhi, true);
  }
  set_view_motion_state(0);
  gui_display::repaint_view(2);
}
