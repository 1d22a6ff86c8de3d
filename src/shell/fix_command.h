// The commands "fix" and "unfix": nets, classes, groups and the selection
// frozen against rerouting or freed again, and a pin's fixed state toggled.
#pragma once

// unfix: 0 fixes, 1 frees.
int cmd_fix(int unfix);
