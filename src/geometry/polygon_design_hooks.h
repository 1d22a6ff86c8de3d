// The polygon decomposition sizes its steps by the design's units and layer
// rules, follows the start-up switches, and cuts a part's polygon windows;
// all of these are kept by the database a floor above, which fills this in
// at start.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/trapezoid.h"

struct shape_typ;

// The design's settings a decomposition reads, as they stand when it asks.
struct polygon_design_settings {
  int32_t pseudo_inch = 2540000;
  double current_resolution = 2540000;
  bool ic_mode = false;
  // The start-up switches: simplify small polygons to their box, and the
  // size (in resolution units) from which a keepout circle is decomposed.
  bool simplify_polygons = false;
  double decompose_circle = 0.0;
  // 0 slabs only, 1 trapezoids cut to rectangles, 2 trapezoids.
  int decomposition_mode = 1;
};

struct polygon_design_hook_table {
  polygon_design_settings (*settings)() = nullptr;
  // The mean wire width of the layers zlo..zhi, else the design rule's wire
  // width; 0 when neither is set.
  int32_t (*layer_width)(int zlo, int zhi) = nullptr;
  // The wire width plus the scaled wire-to-wire clearance of the layer's
  // rule, else of the design rule; the fallback when neither is set.
  int32_t (*circle_step)(int layer, int32_t fallback) = nullptr;
  // The cut-out windows of the polygon a part belongs to, each as its
  // vertices once around (none for a shape that is no part).
  std::vector<std::vector<corner_point>> (*part_windows)(const shape_typ* part) = nullptr;
};
extern polygon_design_hook_table polygon_design_hooks;

inline polygon_design_settings polygon_design_now() {
  return polygon_design_hooks.settings ? polygon_design_hooks.settings() : polygon_design_settings();
}
inline int32_t polygon_layer_width(int zlo, int zhi) {
  return polygon_design_hooks.layer_width ? polygon_design_hooks.layer_width(zlo, zhi) : 0;
}
inline int32_t polygon_circle_step(int layer, int32_t fallback) {
  return polygon_design_hooks.circle_step ? polygon_design_hooks.circle_step(layer, fallback) : fallback;
}
inline std::vector<std::vector<corner_point>> polygon_part_windows(const shape_typ* part) {
  return polygon_design_hooks.part_windows ? polygon_design_hooks.part_windows(part)
                                           : std::vector<std::vector<corner_point>>();
}
