// The frame of one interactive routing command and the walk over the edit
// states that a command changes together.
#pragma once

#include "database/interactive/irt_state.h"
#include "undo/command_brackets.h"
#include "undo/irt_state_undo.h"
#include "undo/undo.h"

// At the end of a routing command: the via chooser opens when the command
// left a choice of via to the user, and closes otherwise.
void irt_show_via_prompt();

// Runs body inside one interactive routing command (one undoable command
// whose closing step publishes the edit state to the GUI); a non-zero
// result takes back whatever it changed, and is answered.
template <class Body>
int irt_run_command(const char* name, Body body) {
  begin_irt_command(name, false);
  ZORUndoCheckpointRecord* cp = create_checkpoint();
  const int result = body();
  if (result) restore_checkpoint(cp);
  else release_checkpoint(cp);
  finish_irt_command();
  irt_show_via_prompt();
  return result;
}

// A walk over the chain of edit states: those whose wire status has a bit
// of the mask (1 active, 2 finished, 4 dropped).
struct irt_state_iter {
  irt_edit_state* state = nullptr;
  uint32_t mask = 0;
};

// The first state from start (the head of the chain when null) that the
// mask takes, made current when asked (its rules compiled with
// set_rules); with none, the mouse-pick state is made current (or none).
irt_edit_state* irt_first_state(irt_edit_state* start, uint32_t mask, bool make_current, bool set_rules,
                                irt_state_iter* iter);
// The next such state after the iterator's, alike; null at the end.
irt_edit_state* irt_next_state(bool make_current, bool set_rules, irt_state_iter* iter);
// Whether a route is under way: the mouse-pick state has a pick terminal,
// a pick wire and a current point.
bool irt_route_active();

// Every active edit state (wire status 1) made current in turn, its rules
// compiled when asked; the state current before is current again after.
template <class Visit>
void irt_visit_active_states(bool set_rules, Visit visit) {
  irt_edit_state* const was = irt_state_p;
  const int32_t was_pos = irt_state_pos;
  const bool was_rules = irt_state_set_rules;
  irt_state_iter it;
  for (irt_edit_state* s = irt_first_state(nullptr, 1, true, set_rules, &it); s;
       s = irt_next_state(true, set_rules, &it))
    visit(s);
  irt_set_state_ptr(was, was_pos, was_rules);
}
