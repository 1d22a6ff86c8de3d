// Program-wide switches that gate trace output.
#pragma once

// The debugging-output switch: "##" and "###" trace lines print only while it is on.
extern bool trace_output_on;
// Level of the router traces and of a few allocator notes (1 by default).
extern int log_level;
// Engineering mode: internal checks and the assert commands.
extern bool view_engr;
// The debug displays show while either is on: the engineering mode is the
// switch a user turns on (the environment), the trace switch the one code sets.
inline bool debug_output_on() { return trace_output_on || view_engr; }
