// The conflict check's override: while it is set every touch counts as a
// conflict.  The maze window set-up sets it for an attempt and the search
// driver lifts it after the search.
#pragma once

void set_check_override(int on);
int check_override();
