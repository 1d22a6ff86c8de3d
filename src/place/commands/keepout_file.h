// "read keepout <file>": the user keepouts and the deleted design keepouts
// that a session's structure section carries, brought into the design; and
// that section as a session writes it.
#pragma once

#include <cstdio>

// 0 after reading (a file that is no session reads as nothing), 1 when the
// file cannot be opened or an entry fails.
int plc_read_keepout_file(const char* path);

// Whether the keepouts differ from the design's: a keepout added by a
// command or a session, one of the design's replaced, or one deleted.
bool plc_structure_changed();
// The session's structure section: the user keepouts by name, the design's
// keepouts by their sequence numbers, and the numbers of those deleted.
// Nothing when the keepouts are the design's; 1 when a write fails.
int plc_write_structure_section(FILE* f);
