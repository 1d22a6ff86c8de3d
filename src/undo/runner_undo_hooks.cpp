#include "runtime/command_hooks.h"
#include "undo/undo_commands.h"
#include "undo/undo_stack.h"

// The command runner brackets the commands it runs in the undo history.
void install_runner_undo_hooks() {
  command_hooks.begin_nested_command = [] { begin_nested_command(); };
  command_hooks.end_nested_command = end_nested_command;
  command_hooks.start_command_undo_state = start_command_undo_state;
  command_hooks.end_command_undo_state = end_command_undo_state;
  command_hooks.report_undo_stack_usage = report_undo_stack_usage;
}
