// The layout mode chosen at start (-ic or -pcb).  It lives here, below the
// design it describes, because the command-file preprocessor defines the IC
// or PCB symbol from it.
#pragma once

// True in the IC layout mode.
inline bool ic_mode_flag = false;
inline bool is_ic_mode() { return ic_mode_flag; }
