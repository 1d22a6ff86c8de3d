// The one command table: every command under its full name and under each
// abbreviation down to its minimum length.  Every floor registers its own
// commands here, so the table sits below them all; the shell fills it at
// start and runs the commands.
#pragma once

// A parser callback: the typed word in, the command result out (0 success,
// positive failure, -1 cancelled, -2 word not recognised).
using cmd_parser_fn = int (*)(const char* word);

enum cmd_flag : unsigned {
  CMD_PAUSE_OK = 1,      // may run in pause mode; undo-neutral
  CMD_ABBREVIATION = 2,  // the key is shorter than the full name
  CMD_RECORDED = 4,      // offered to the command recorder
  CMD_NOT_RULE = 8,      // skipped while recording rules only
};

struct cmd_entry {
  cmd_entry* next;  // registration order
  char* name;       // the key
  cmd_parser_fn parser;
  unsigned flags;
};

// Enters the command under every prefix of at least min_len characters
// (0: the full name only); the entry of the full name, or none when min_len
// exceeds the name's length.
cmd_entry* add_cmd(const char* name, int min_len, cmd_parser_fn parser, int mode);
cmd_entry* find_command(const char* word);
// The registration list (alphabetical after register_all_commands).
cmd_entry* first_command_entry();
void free_command_entry(cmd_entry* entry);

// Hooks through which the other subsystems register their command families.
using command_family_fn = void (*)();
void add_command_family(command_family_fn family);
// Registers every family added so far, in the order they were added.
void run_command_families();
// Puts the registration list in alphabetical order and rebuilds the table
// from it.
void sort_command_entries();
