// The free-space tiling learns the design's layer count, each layer's routing
// direction, the zone size and the design bounds from the database, which
// also punches the shapes it holds into a window.
#include "database/design.h"
#include "database/layers.h"
#include "database/units.h"
#include "geometry/tiling/space_design_hooks.h"
#include "geometry/tiling/space_tile.h"

void install_space_design_hooks() {
  space_design_hooks.layer_count = [] { return design_layer_count; };
  space_design_hooks.row_orientation = [](int record) -> int {
    if (record < 1 || record > design_layer_count) return 1;
    const layer_typ* l = layer_record(record);
    if (!l || l->direction < 2 || l->direction > 6) return 1;
    return l->direction;
  };
  space_design_hooks.row_pitch = []() -> int32_t { return zone_size > 0 ? zone_size : 1024; };
  space_design_hooks.bounds = [] {
    const design_box& b = design_bounds;
    return box_typ(b.xlo, b.ylo, b.xhi, b.yhi);
  };
  space_design_hooks.punch_window = [](SpaceTilePlane* plane, int record) { plane->punchWindow(record); };
}
