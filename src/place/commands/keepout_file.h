// "read keepout <file>": the user keepouts and the deleted design keepouts
// that a session's structure section carries, brought into the design.
#pragma once

// 0 after reading (a file that is no session reads as nothing), 1 when the
// file cannot be opened or an entry fails.
int plc_read_keepout_file(const char* path);
