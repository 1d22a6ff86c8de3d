// The orderly end of a run: thrown with a termination code, caught by the run
// step, whose exit routine makes the code the process's exit status.
#pragma once

struct ZORTerminationReason {
  int code;
  explicit ZORTerminationReason(int c) : code(c) {}
};
