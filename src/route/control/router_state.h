// Router state that the command step reads.
#pragma once

// The smart-route abort state: 2 or 3 while an abort is pending.
extern int smart_route_abort_state;
