// Messages that may repeat without end (an engine clamping coordinates, a
// check meeting the same fault on every net) are printed a few times only.
#pragma once

// Adds one to the counter; when it has just reached the limit, first says
// that this message will not appear again.  True while the caller may print.
bool count_limited_message(int* counter, int limit);
