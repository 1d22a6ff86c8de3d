// The parts of the shape record that reach past its geometry: the owner's
// net and cached terminal state, the destruction that undo and
// push-and-shove hear of, the zoning of chains, the end-extension changes
// that undo records, and the IC mode's joints of path ends.
#include "geometry/shape.h"

#include "database/design.h"
#include "database/shapes/shape_chains.h"
#include "database/shapes/shape_queries.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/polygon_part.h"
#include "geometry/shape_pool.h"
#include "database/routing/push_state.h"
#include "runtime/assertions.h"
#include "database/undo_hooks.h"

// Setting the marks also resets the owning terminal's cached state, on each call and even when the
// marks do not change.
void shape_typ::setCheckMarks(uint8_t marks) {
  check_marks = marks;
  if (objKind() == OBJ_TERM && p_object) term()->setCachedState(false);
}

net_typ* shape_typ::getNet() const {
  // Past this check the owner is taken to be a wire or a terminal, so anything that is not
  // OBJ_WIRE is read as a terminal below.
  if (!canHaveNet()) {
    report_expected_not_true("zor_cls_shape", 106, "canHaveNet()");
    return nullptr;
  }
  if (!p_object) return nullptr;
  if (objKind() == OBJ_WIRE) return wire()->net();
  return term()->net();
}

void shape_typ::destroy() {
  // Undo and the push recorder are told before any branch below releases the record, because the
  // pointer is dead afterwards. An embedded shape is part of its marker's memory, so the whole
  // marker is released instead of the shape.
  undo_object_freed(this);
  setShapeKind(DELETED_SHAPE);
  if (push_deletion_recording) push_deletions().note(this);
  if (isGPath()) {
    delete_gpath(static_cast<gpath_typ*>(this));
  } else if (isPolygonPart()) {
    free_polygon_part(static_cast<PolygonPart*>(this));
  } else if (state & shape_state::kEmbedded) {
    release_embedding_record(this);
  } else {
    free_plain_shape(this);
  }
}

// -- chains ----------------------------------------------------------------------------------

void delete_shape(shape_typ* s) { s->destroy(); }

namespace {
void unzone_before_free(shape_typ* s, bool unzone_all, int line) {
  // With unzone_all a probe is unzoned even when zoned() is false. Without it a zoned shape is
  // unexpected, but it is still unzoned after the report so that the index keeps no pointer to
  // freed memory.
  if (unzone_all) {
    if (s->zoned() || s->objKind() == OBJ_PROBE) unzone_shape(s);
  } else if (s->zoned()) {
    report_unexpected_condition("zor_shape", line, "spb->zoned()");
    unzone_shape(s);
  }
}
}  // namespace

void delete_shape_chain(shape_typ* head, bool unzone_all) {
  for (shape_typ* s = head; s;) {
    shape_typ* next = s->next;
    unzone_before_free(s, unzone_all, 694);
    // Deleting a polygon through one part replaces the successor read above with the one the call
    // returns.
    if (s->isPolygonPart()) next = delete_polygon_of_part(static_cast<PolygonPart*>(s));
    else s->destroy();
    s = next;
  }
}

void delete_gpath_chain(gpath_typ* head, bool unzone_all) {
  for (gpath_typ* g = head; g;) {
    gpath_typ* next = g->nextGPath();
    unzone_before_free(g, unzone_all, 712);
    delete_gpath(g);
    g = next;
  }
}

void zone_shape_chain(shape_typ* head) {
  for (shape_typ* s = head; s; s = s->next) zone_add_shape(s);
}

void unzone_shape_chain(shape_typ* head) {
  for (shape_typ* s = head; s; s = s->next) unzone_shape(s);
}

// -- end extensions ---------------------------------------------------------------------------

namespace {
int index_for_length(const shape_typ* s, int32_t length) {
  // For a diameter of 200, lengths 100 and -1 both give index 0 and -2 gives index 1, while 150 is
  // registered as an extension of its own.
  if (length == (s->diameter >> 1)) return 0;
  if (length == -2) return 1;
  if (length < 0) return 0;
  return register_extension(length);
}

void set_extension(shape_typ* s, int32_t length, bool rezone, bool lead) {
  int index = index_for_length(s, length);
  int old = lead ? s->leadExt() : s->trailExt();
  if (index == old) return;
  // The old index goes to undo before it is overwritten. The shape then leaves the zones while its
  // old box still stands, and returns only after updateBox().
  if (lead) record_shape_lead_ext(s, old);
  else record_shape_trail_ext(s, old);
  bool was_zoned = rezone && s->zoned();
  if (was_zoned) unzone_shape(s);
  if (lead) s->setExtensionIndex1(index);
  else s->setExtensionIndex2(index);
  if (rezone) s->updateBox();
  if (was_zoned) zone_add_shape(s);
}

int32_t joint_extension(int p, int q) {
  bool p_ortho = p >= 1 && p <= 4, q_ortho = q >= 1 && q <= 4;
  bool p_diag = p >= 5 && p <= 8, q_diag = q >= 5 && q <= 8;
  // Only an orthogonal direction next to a diagonal one can give -2, so directions 1 and 3 give
  // -1, which becomes index 0.
  if (((p_ortho && q_diag) || (p_diag && q_ortho)) && dirs_share_component(p, q)) return -2;
  return -1;
}
}  // namespace

void shape_typ::setStartExtension(int32_t length, bool rezone) { set_extension(this, length, rezone, true); }
void shape_typ::setEndExtension(int32_t length, bool rezone) { set_extension(this, length, rezone, false); }

// -- the IC mode's path ends -------------------------------------------------------------------

void shape_typ::extendTowards(shape_typ* previous, bool recompute_next, bool rezone) {
  if (!is_ic_mode()) return;
  // Directions above 8 are left out, so a neighbour with such a direction leaves the extension on
  // that side as it is.
  if (previous && previous->dir() <= 8 && dir() <= 8) setStartExtension(joint_extension(previous->dir(), dir()), rezone);
  if (next) {
    // This has to come before the end extension is chosen, since the choice reads the direction of
    // next.
    if (recompute_next) next->setDirFromPoints();
    if (dir() <= 8 && next->dir() <= 8) setEndExtension(joint_extension(dir(), next->dir()), rezone);
  }
}

int wire_end_orientation(const wire_typ* wire, const term_typ* term) {
  if (!wire || !wire->shape) return 0;
  // Any terminal other than the wire's from terminal selects the last shape of the chain.
  const shape_typ* s = term == wire->termFrom() ? wire->shape : last_shape_in_chain(wire->shape);
  return s->orientation();
}
