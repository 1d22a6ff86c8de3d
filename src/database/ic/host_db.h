// The link to the host IC database: whether it is active, and the write-back
// of the nets whose wiring changed since the last one.
#pragma once

// Changes of a net's changed mark are recorded for undo only while the link
// is active.
extern bool host_db_link_active;
// How many write-backs cleared at least one mark.
extern int host_db_flush_count;

// Writes back every net whose changed mark is set (the marks are recorded for
// undo first), clears the marks and counts the flush when it cleared any.
// Answers the number of nets written.
int host_db_write_back();

// The host system and the library/cell/view of the host database.  No host
// database is linked into this program: both answer failure (non-zero).
int host_db_report_system();
// mode 0 opens for reading, 1 for appending.
int host_db_open(const char* library, const char* cell, const char* view, int mode);
