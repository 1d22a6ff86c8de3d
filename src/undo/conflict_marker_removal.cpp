#include "undo/conflict_marker_removal.h"

#include "database/conflict_marker.h"
#include "database/shapes/shape_chains.h"
#include "geometry/shape.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"

namespace {

// Unlinks and deletes every design marker the test picks (undoably while
// undo records).
template <typename Picks>
void remove_design_markers_if(Picks picks) {
  const penalty_marker* old_head = design_conflict_markers;
  bool removed = false;
  shape_typ* prev = nullptr;
  for (shape_typ* s = design_conflict_markers ? &design_conflict_markers->shape : nullptr; s;) {
    shape_typ* next = s->next;
    if (!picks(s)) {
      prev = s;
      s = next;
      continue;
    }
    if (prev) {
      if (ZORUndo_recording_active) irtu_remove_next_shape(prev);
      else prev->next = next;
    } else {
      penalty_marker* head = next ? penalty_marker::of(next) : nullptr;
      if (ZORUndo_recording_active) irtu_SetGlobalShapePtr(&design_conflict_markers, head);
      else design_conflict_markers = head;
    }
    if (ZORUndo_recording_active) {
      // Undo makes the marker again without its link: a first marker put
      // back at the head of the list would cut the list off behind it, and
      // the markers behind it would stay in the index, out of the list.
      if (s->next) irtu_set_next_shape(s, nullptr, false, false);
      irtu_DeleteGPathShape(s, true, 0);
    } else {
      s->next = nullptr;
      delete_shape_chain(s, true);
    }
    removed = true;
    s = next;
  }
  if (removed) note_design_markers_removed(old_head);
}

}  // namespace

void remove_markers_in_area(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int first, int last) {
  remove_design_markers_if([&](const shape_typ* s) {
    return s->xlo < xhi && xlo < s->xhi && s->ylo < yhi && ylo < s->yhi && s->zlo <= last && first <= s->zhi;
  });
}

void remove_markers_of_shapes(const shape_typ* chain) {
  bool marked = false;
  for (const shape_typ* c = chain; c && !marked; c = c->next) marked = c->check_marks != 0;
  if (!marked || !design_conflict_markers) return;
  remove_design_markers_if([&](const shape_typ* s) {
    const auto* m = static_cast<const conflict_marker*>(penalty_marker::of(const_cast<shape_typ*>(s)));
    for (const shape_typ* c = chain; c; c = c->next)
      if (m->shapeA() == c || m->shapeB() == c) return true;
    return false;
  });
}

void remove_markers_of_shape(const shape_typ* shape) {
  if (!shape || !design_conflict_markers) return;
  remove_design_markers_if([shape](const shape_typ* s) {
    const auto* m = static_cast<const conflict_marker*>(penalty_marker::of(const_cast<shape_typ*>(s)));
    return m->shapeA() == shape || m->shapeB() == shape;
  });
}
