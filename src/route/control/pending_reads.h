// A read command (wires or routes) runs as a kind of the route command, so
// the pass driver starts it; the reading itself belongs to the shell's read
// commands, which fill in these hooks.
#pragma once

struct pending_read_hook_table {
  int (*read_wires)() = nullptr;
  int (*read_routes)() = nullptr;
};
inline pending_read_hook_table pending_read_hooks;

// The read the command left pending; 1 (failure) while no reader is installed.
inline int read_pending_wires() { return pending_read_hooks.read_wires ? pending_read_hooks.read_wires() : 1; }
inline int read_pending_routes() { return pending_read_hooks.read_routes ? pending_read_hooks.read_routes() : 1; }
