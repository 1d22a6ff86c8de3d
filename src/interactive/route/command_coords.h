// The coordinates an interactive command line carries.  A mouse mode ends a
// click in a command line written in the current unit, as every editing word
// reads its points, so that a journal replays the same clicks whatever the
// design's resolution.
#pragma once

#include <cstdint>

// The next word of the command line as a length in the current unit,
// converted to database units; false when there is none or it is no number.
bool read_command_coord(int32_t* value);
