/*
 * Markers are described and explained here, while two function pointers let a checker explain
 * rules and hear of removals without being linked in. Both hooks start null and may stay so.
 */
#include "database/conflict_marker.h"

#include <cstdio>

penalty_marker* design_conflict_markers = nullptr;

namespace {
conflict_marker_explain_fn explain_hook = nullptr;
design_markers_removed_fn removed_hook = nullptr;
}  // namespace

void set_conflict_marker_explain_hook(conflict_marker_explain_fn fn) { explain_hook = fn; }

void set_design_markers_removed_hook(design_markers_removed_fn fn) { removed_hook = fn; }

void note_design_markers_removed(const penalty_marker* old_head) {
  if (removed_hook) removed_hook(old_head);
}

// snprintf cuts a text longer than size - 1 characters.
void conflict_marker::penaltyQuery(char* text, size_t size) const {
  std::snprintf(text, size, "clearance conflict %d on layers %d-%d", shape.diameter, shape.zlo, shape.zhi);
}

void conflict_marker::explain() const {
  if (explain_hook) explain_hook(this);
  else penalty_marker::explain();
}
