// What the program is doing, as the main window shows it: idle, or busy
// while a stretch of work that the user waits on runs.  Stretches nest;
// the count says how deep.
#pragma once

enum class app_shown_state { idle, busy };

// Raise and lower the busy count; lowering it at zero is a fault of the
// caller, reported on standard error, and changes nothing.  At zero a stop
// the user asked for is forgotten.
void app_begin_busy();
void app_end_busy();
unsigned app_busy_count();
// The state last shown (idle without graphics or before the main window).
app_shown_state app_state_shown();
// Back to the idle state with no stretch open (the toolkit starting).
void reset_app_state();
