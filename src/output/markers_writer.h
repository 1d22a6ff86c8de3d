// The markers file format, written: the markers section of a session.
#pragma once

#include <cstdio>

struct marker_typ;

// The markers section of a session; nothing when the list is empty or
// neither flag is set.  Non-zero when a write failed.
int write_markers(FILE* file);
int write_marker(FILE* file, const marker_typ* marker);
