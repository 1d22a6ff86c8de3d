// The session file: its base design, the history, the placement, pin
// changes and swaps and the routing of a working session, which a later
// run reads back over the same design file.
#pragma once

#include <string>

// The write session command's entry.  with_wiring: the "-wire" option (a
// "(wiring" body in place of the "(routes" body); comment: the history
// comment or none.  0 on success (also when declined), 1 after errWriteFile.
int save_session(const char* name, bool with_wiring, const char* comment, int flags);
// The name of the session file to write: a missing name or one beginning
// "$" is taken in the design folder (a missing one "design.ses").
std::string session_file_name_for(const char* name);
int write_session_file(const char* name, bool with_wiring, const char* comment, int flags);
