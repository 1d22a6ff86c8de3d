// The commands that write and read the design's files ("write" and "read"):
// the kind word selects the file, the owner of its format writes or reads it.
#pragma once

int cmd_write();
int cmd_read();
