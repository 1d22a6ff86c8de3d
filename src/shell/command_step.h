// The one step that executes every command line, whatever its source.
#pragma once

// 0 when the command succeeded, was cancelled or ended a smart-route abort;
// otherwise the failure code.
int execute_next_command();
// The command result of one command read from the active source.
int cmd_parsing();
// The string callback of the command executor: runs a command line.
int execute_command_string(const char* text);
void note_rule_command(const char* word);

// Lock the companion before a command that may change the design (kind 1
// incremental synchronisation) and release it afterwards with the update
// flags (bit 0 routing changed, bit 1 placement changed): 1 on success, 0
// when the companion link refused.
int lock_companion_for_command(int kind);
int unlock_companion_after_command(int flags);
// On while a lock or unlock is exchanged with the companion, so that a
// command arriving meanwhile does not lock again.
extern bool companion_exchange_flag;

struct cmd_entry;
bool repaint_before_command(const cmd_entry* entry);
bool repaint_after_command(const cmd_entry* entry);

// Set by the command "stop" so that a do file performs only the pending repaint.
extern bool repaint_skip_requested;
// Saved and restored around each command by the pausable commands.
extern bool pausable_command_flag;
