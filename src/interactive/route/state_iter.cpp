/*
 * Walks the chain of edit states whose status shares a bit with a mask. The iterator carries mask
 * and position, so irt_first_state must fill it before irt_next_state is called.
 */
#include "interactive/route/irt_command.h"

namespace {

irt_edit_state* match_from(irt_edit_state* s, uint32_t mask) {
  while (s && !(s->wire_status & mask)) s = s->next;
  return s;
}

irt_edit_state* take(irt_edit_state* s, bool make_current, bool set_rules) {
  if (!make_current) return s;
  // A walk that runs out makes the mouse-pick state current again, or none with index -1; a loop
  // left early keeps its last match current.
  if (s) {
    irt_set_state_ptr(s, s->index, set_rules);
  } else if (irt_edit_state* lead = irt_globals().mouse_pick) {
    irt_set_state_ptr(lead, lead->index, set_rules);
  } else {
    irt_set_state_ptr(nullptr, -1, false);
  }
  return s;
}

}  // namespace

irt_edit_state* irt_first_state(irt_edit_state* start, uint32_t mask, bool make_current, bool set_rules,
                                irt_state_iter* iter) {
  iter->mask = mask;
  iter->state = match_from(start ? start : irt_globals().edit_state, mask);
  return take(iter->state, make_current, set_rules);
}

irt_edit_state* irt_next_state(bool make_current, bool set_rules, irt_state_iter* iter) {
  iter->state = iter->state ? match_from(iter->state->next, iter->mask) : nullptr;
  return take(iter->state, make_current, set_rules);
}

bool irt_route_active() {
  const irt_edit_state* s = irt_globals().mouse_pick;
  return s && s->pick_term && s->pick_wire && s->current_term;
}
