#include "undo/undo_commands.h"

// The undo record stack arrives with the undoable edit primitives; until then
// commands change nothing that could be undone, and the brackets only keep
// their nesting.
namespace {
int command_depth = 0;
int neutral_groups = 0;
int nested_commands = 0;
bool undo_neutral = false;
}  // namespace

void start_command_undo_state() {
  ++command_depth;
  undo_neutral = false;
}
void end_command_undo_state() {
  if (command_depth > 0) --command_depth;
}
void declare_undo_neutral() { undo_neutral = true; }
void cancel_undo_neutral() { undo_neutral = false; }
void begin_undo_neutral_group() { ++neutral_groups; }
void end_undo_neutral_group() {
  if (neutral_groups > 0) --neutral_groups;
}
void begin_nested_command() { ++nested_commands; }
void end_nested_command() {
  if (nested_commands > 0) --nested_commands;
}
