// The conflict marker record: what a check leaves for each conflict it
// finds, a shape in the zone index that shows where and on which layers the
// conflict is.  The design's list of them is read by the summaries, the
// visit lists and the undo records, so record and list stand with the
// design; the checker makes them (checks/conflict_markers.h).
#pragma once

#include <cstdint>

#include "database/shapes/shape_queries.h"

// A clearance conflict marker: the conflicting shapes are object1 and
// object2 (the same shape for a violation of one object); the required
// clearance is the shape's diameter.
class conflict_marker : public clearance_penalty {
 public:
  uint32_t rule_flags = 0;
  uint32_t details = 0;

  shape_typ* shapeA() const { return static_cast<shape_typ*>(object1); }
  shape_typ* shapeB() const { return static_cast<shape_typ*>(object2); }
  void penaltyQuery(char* text, size_t size) const override;
  // The rule that required the clearance, explained by the checker (through
  // its hook).
  void explain() const override;
};

// The design's conflict markers (chained through their shapes' next).
extern penalty_marker* design_conflict_markers;

// The checker explains a marker by the rule that required its clearance;
// it registers the explanation here.  Unset (no checker), a marker explains
// itself as any penalty marker does, by its text.
using conflict_marker_explain_fn = void (*)(const conflict_marker* marker);
void set_conflict_marker_explain_hook(conflict_marker_explain_fn fn);

// Markers were taken off the design's list, whose head was the one given:
// the checker's running chain may be that list (once adopted or prepended)
// and must then stop naming what went.  The checker registers the hook.
using design_markers_removed_fn = void (*)(const penalty_marker* old_head);
void set_design_markers_removed_hook(design_markers_removed_fn fn);
void note_design_markers_removed(const penalty_marker* old_head);
