// The push and shove unit sits a floor above the checker; the selection's
// debugging hook ("debug_type") runs its push of a terminal through this
// table.  Unset, the hook does nothing.
#pragma once

struct term_typ;

struct push_debug_hooks {
  // The wiring pushed off every shape of the terminal, strictly (a failed
  // push fails the whole): the number of pushes, or -1.
  int (*push_terminal)(term_typ* terminal, int type) = nullptr;
};
extern push_debug_hooks push_debug_hook_table;
