// The link to the companion solver program that may drive this one: the
// locks that order the work of the two programs around each command.
#pragma once

// Asks the companion to lock before a command that may change the design
// here (kind 1 incremental, 2 full synchronisation); 0 when it did (also
// outside synthesis mode), non-zero when the link refused.
int oem_lock(int kind);
// Sends the changes (flags: 1 routing changed, 2 placement changed, 4 all
// routing, 8 all placement) and releases the companion; 0, or non-zero when
// the link is not connected.
int oem_unlock(int flags);
// Brings the companion up to date: direction 0 asks it for a full
// synchronisation, 1 sends the whole placement, routing and rules.  0, or 2
// when the link is not connected.
int oem_full_sync(int direction);
// Whether this program holds its own lock on the companion's behalf.
bool zori_is_locked();
