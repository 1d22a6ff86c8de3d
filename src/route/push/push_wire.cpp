// The push of one wire over the level push.
#include "route/push/push_wire.h"

#include "checks/conflict_check.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "route/push/level_push.h"
#include "route/push/push_pass.h"

namespace {

int push_direction = DIR_N;

// The wiring pushed out of the whole box of every pusher shape.
int push_out_of(shape_typ* chain) {
  level_push_context& c = level_push_state;
  const bool whole = c.whole_box;
  c.whole_box = true;
  int result = 0;
  for (shape_typ* s = chain; s && result == 0; s = s->next) {
    shape_typ box;
    box = *s;
    box.next = nullptr;
    box.setZoned(false);
    box.setShapeKind(RECTANGLE);
    box.setDir(DIR_N);
    level_set_net(s->canHaveNet() ? s->getNet() : nullptr);
    if (level_push_rectangle(&box, push_direction, s) < 0) result = -1;
  }
  c.whole_box = whole;
  return result;
}

}  // namespace

void set_push_direction(int direction) { push_direction = direction; }
int get_push_direction() { return push_direction; }

int push_wire(shape_typ* pusher, shape_typ* existing, int kind, int flag) {
  (void)flag;
  if (!pusher) return -1;
  switch (kind) {
    case 1:
    case 7: {
      // A via moved rigidly by the displacement from its shape to the copy.
      if (!existing || existing->objKind() != OBJ_TERM || !existing->term() || !existing->term()->isVia()) return -1;
      term_typ* via = existing->term();
      const int32_t dx = (pusher->xlo + pusher->xhi) / 2 - (existing->xlo + existing->xhi) / 2;
      const int32_t dy = (pusher->ylo + pusher->yhi) / 2 - (existing->ylo + existing->yhi) / 2;
      return move_via_with_push(via, via->x + dx, via->y + dy) == 0 ? 0 : -1;
    }
    case 3:
    case 4: {
      shape_typ* next = pusher->next;
      pusher->next = nullptr;
      const int r = push_out_of(pusher);
      pusher->next = next;
      if (r < 0) return -1;
      // A kind 4 push succeeds only when nothing of another owner is left
      // in conflict with the existing shape.
      if (kind == 4 && existing && object_has_conflict(existing)) return -1;
      return 0;
    }
    case 5:
      return push_out_of(pusher);
    default:
      // Stand-in until a pushed wire's new path can be spliced into the
      // range of its wire that it replaces, and components can be moved:
      // kinds 2, 6, 8 and 9 make no room (the bend of a whole wire round
      // its pusher is `push_wire_round`).
      return -1;
  }
}

bool push_conflict_remains(shape_typ* shapes, int mode) {
  return shapes && chain_has_conflict(shapes, nullptr, mode);
}
