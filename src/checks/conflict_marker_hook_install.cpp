// The conflict markers name the shapes in conflict: they go with the shapes.
#include "checks/conflict_markers.h"
#include "database/shape_release.h"

void install_conflict_marker_hooks() { add_shape_release_hook(remove_markers_of_shapes); }
