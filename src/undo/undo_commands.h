// The per-command undo state that brackets every command, nested commands and
// undo-neutral groups.
#pragma once

void start_command_undo_state();
void end_command_undo_state();
// The running command records no undo actions.
void declare_undo_neutral();
void cancel_undo_neutral();
void begin_undo_neutral_group();
void end_undo_neutral_group();
// Do files and prompted commands run inside a nested command.
void begin_nested_command();
void end_nested_command();
