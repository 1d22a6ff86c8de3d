// The free-space tiling learns the design's layer count from the database.
#include "database/layers.h"
#include "geometry/tiling/space_design_hooks.h"

void install_space_design_hooks() {
  space_design_hooks.layer_count = [] { return design_layer_count; };
}
