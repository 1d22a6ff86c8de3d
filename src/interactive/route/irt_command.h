// The frame of one interactive routing command and the walk over the edit
// states that a command changes together.
#pragma once

#include "database/interactive/irt_state.h"
#include "undo/command_brackets.h"
#include "undo/irt_state_undo.h"
#include "undo/undo.h"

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
  return result;
}

// Every active edit state (wire status 1) made current in turn, its rules
// compiled when asked; the state current before is current again after.
template <class Visit>
void irt_visit_active_states(bool set_rules, Visit visit) {
  irt_edit_state* const was = irt_state_p;
  const int32_t was_pos = irt_state_pos;
  const bool was_rules = irt_state_set_rules;
  for (irt_edit_state* s = irt_globals().edit_state; s; s = s->next) {
    if (s->wire_status != 1) continue;
    irt_set_state_ptr(s, s->index, set_rules);
    visit(s);
  }
  irt_set_state_ptr(was, was_pos, was_rules);
}
