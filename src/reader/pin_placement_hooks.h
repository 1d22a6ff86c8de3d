// The pin-placement section belongs to IC pin optimisation, a floor above
// the session reader and writer; they reach it through this table, which
// the IC tools fill at start-up.  Unset, a session's section is skipped
// unread and none is written.
#pragma once

#include <cstdio>

struct pin_placement_hooks {
  // The section's body after its keyword; 0, or 1 after the report.
  int (*read_section)() = nullptr;
  // The whole section; true when it could not be written.
  bool (*write_section)(FILE* f) = nullptr;
};
extern pin_placement_hooks pin_placement_hook_table;
