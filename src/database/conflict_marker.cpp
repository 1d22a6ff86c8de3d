#include "database/conflict_marker.h"

#include <cstdio>

penalty_marker* design_conflict_markers = nullptr;

namespace {
conflict_marker_explain_fn explain_hook = nullptr;
}  // namespace

void set_conflict_marker_explain_hook(conflict_marker_explain_fn fn) { explain_hook = fn; }

void conflict_marker::penaltyQuery(char* text, size_t size) const {
  std::snprintf(text, size, "clearance conflict %d on layers %d-%d", shape.diameter, shape.zlo, shape.zhi);
}

void conflict_marker::explain() const {
  if (explain_hook) explain_hook(this);
  else penalty_marker::explain();
}
