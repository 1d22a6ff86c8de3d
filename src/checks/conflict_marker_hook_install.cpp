// The conflict markers name the shapes in conflict: they go with the shapes.
// A marker explains itself by the rule the checker finds for it.  Wiring
// that undo or redo brings back is counted as the user's check counts it.
#include "checks/conflict_check.h"
#include "checks/conflict_markers.h"
#include "checks/penalty_query.h"
#include "database/conflict_marker.h"
#include "database/shape_release.h"
#include "undo/conflict_marker_removal.h"
#include "undo/undo_commands.h"

void install_conflict_marker_hooks() {
  add_shape_release_hook(remove_markers_of_shapes);
  set_conflict_marker_explain_hook(explain_conflict_marker);
  set_design_markers_removed_hook(forget_running_markers_of);
  set_conflict_recount_hook([] { check_all_conflicts_asked(-1); });
}
