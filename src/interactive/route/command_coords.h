// The coordinates an interactive command line carries, in database units.
#pragma once

#include <cstdint>

// The next word of the command line as a whole number; false when there is
// none or it is not one.
bool read_command_coord(int32_t* value);
