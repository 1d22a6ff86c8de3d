// The maze's override switch for the conflict check.  Stand-in until the
// maze's searches are tuned to work under the checker's own override
// (set_check_override in checks/check_state.h): nothing reads this one, so
// the maze's set and lift change nothing.  Switching the maze to the
// checker's left the unrouted counts of the real boards as they were but
// added conflicts on both seeds.
#pragma once

void set_check_override(int on);
int check_override();
