// The polygon decomposition reads the design's units, layer rules, start-up
// switches and the polygon records' windows from the database.
#include <vector>

#include "database/design.h"
#include "database/interactive/polygon.h"
#include "database/layers.h"
#include "database/rules.h"
#include "runtime/shell_state.h"
#include "database/session/switches.h"
#include "database/units.h"
#include "geometry/polygon_design_hooks.h"
#include "geometry/polygon_part.h"

// Fills the hook table through which the polygon decomposition asks for database values. The
// lambdas capture nothing and read the database at each call, so a later change to rules or
// switches shows in the next call. The two width hooks prefer layer rules and fall back to the
// design-wide rule; the windows hook copies corners out of the polygon record, so its result stays
// valid on its own.
void install_polygon_design_hooks() {
  polygon_design_hooks.settings = [] {
    polygon_design_settings s;
    s.pseudo_inch = pseudo_inch;
    s.current_resolution = current_resolution();
    s.ic_mode = is_ic_mode();
    s.simplify_polygons = startup.simplify_polygons;
    s.decompose_circle = startup.decompose_circle;
    s.decomposition_mode = polygon_decomposition_mode;
    return s;
  };
  polygon_design_hooks.layer_width = [](int zlo, int zhi) -> int32_t {
    long sum = 0, n = 0;
    if (zlo > 0)
      for (int z = zlo; z <= zhi; ++z) {
        layer_typ* l = layer_record(z);
        if (l && l->layer_rule && l->layer_rule->width > 0) sum += l->layer_rule->width, ++n;
      }
    // The mean covers just the layers with a positive width and truncates: widths 5, none and 8
    // give 13 / 2 = 6. With zlo at 0 or below, the design rule alone decides.
    int32_t b = n > 0 ? static_cast<int32_t>(sum / n) : 0;
    if (b <= 0 && pcb_design_rule && pcb_design_rule->width > 0) b = pcb_design_rule->width;
    return b;
  };
  polygon_design_hooks.circle_step = [](int layer, int32_t fallback) -> int32_t {
    layer_typ* l = layer_record(layer);
    const rule_typ* rule = l ? l->layer_rule : nullptr;
    double scale = clearance_scale_factor != 0 ? clearance_scale_factor : 1.0;
    // The step is width plus scaled clearance, the product truncated: width 6, clearance 5 and
    // scale 1.5 give 6 + 7 = 13.
    if (rule && rule->width > 0 && rule->clearance[RULE_WIRE][RULE_WIRE] > 0)
      return rule->width + static_cast<int32_t>(rule->clearance[RULE_WIRE][RULE_WIRE] * scale);
    if (pcb_design_rule && pcb_design_rule->width > 0 && pcb_design_rule->clearance[RULE_WIRE][RULE_WIRE] != 0)
      return pcb_design_rule->width + static_cast<int32_t>(pcb_design_rule->clearance[RULE_WIRE][RULE_WIRE] * scale);
    return fallback;
  };
  polygon_design_hooks.part_windows = [](const shape_typ* part) {
    std::vector<std::vector<corner_point>> windows;
    // The kind test must come first, as the static cast checks nothing.
    const polygon_typ* poly = part->isPolygonPart() ? static_cast<const PolygonPart*>(part)->wholePolygon : nullptr;
    if (!poly) return windows;
    const polygon_window* cursor = nullptr;
    while (const DBPointArray* w = poly->nextWindow(&cursor)) {
      std::vector<corner_point> wv;
      for (int i = 0; i < w->size(); ++i) wv.push_back({w->x(i), w->y(i)});
      windows.push_back(std::move(wv));
    }
    return windows;
  };
}
