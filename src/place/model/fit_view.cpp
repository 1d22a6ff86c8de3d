#include "place/model/fit_view.h"

#include <algorithm>
#include <cstdint>

#include "database/component.h"
#include "database/layers.h"
#include "place/model/analysis_views.h"
#include "place/model/place_model.h"
#include "runtime/display_hooks.h"
#include "runtime/units.h"

int plc_fit_view() {
  // 64 bits: a margin of a board near the coordinate limits must not wrap.
  int64_t xlo = INT64_MAX, ylo = INT64_MAX, xhi = INT64_MIN, yhi = INT64_MIN;
  auto extend = [&](int64_t a, int64_t b, int64_t c, int64_t d) {
    xlo = std::min(xlo, a), ylo = std::min(ylo, b), xhi = std::max(xhi, c), yhi = std::max(yhi, d);
  };
  // Without a placement boundary of its own the board is what components
  // are placed into: fitting to the components alone would hide the rest
  // of the board and what the analyses show there.
  const design_box area = plc_placement_area();
  if (area.xhi > area.xlo && area.yhi > area.ylo) extend(area.xlo, area.ylo, area.xhi, area.yhi);
  for (const place_typ* p = place_typ::firstPlace(); p; p = p->next) {
    int32_t bx0, by0, bx1, by1;
    int zlo, zhi;
    if (component_bbox(p, &bx0, &by0, &bx1, &by1, &zlo, &zhi)) extend(bx0, by0, bx1, by1);
  }
  if (xlo <= xhi && ylo <= yhi) {
    const int64_t mx = (xhi - xlo) / 32, my = (yhi - ylo) / 16;
    int64_t wxlo = xlo - mx, wylo = ylo - my, wxhi = xhi + mx, wyhi = yhi + my;
    if (histogram_display_shown()) {
      const int64_t u = pseudo_inch;
      wxhi = std::max(wxhi, xhi + u / 2 + u / 10 + u);
      wylo = std::min(wylo, ylo - u - u);
      wxlo = std::min(wxlo, xlo - u / 2);
    } else if (layer_typ* density = find_builtin_layer("Density"); density && layer_visible(density)) {
      // Room below the board for the density legend.
      wylo -= (static_cast<int64_t>(area.yhi) - area.ylo) / 10;
    }
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    fit_world_window(clamp(wxlo), clamp(wylo), clamp(wxhi), clamp(wyhi));
  }
  zoom_all_view();
  return 0;
}
