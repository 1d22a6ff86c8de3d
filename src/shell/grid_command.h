// The "grid" command: wire, via, via keep-out, snap, view, smart and
// manufacturing grids and the major-grid factors.
#pragma once

// grid kind value [...]: 0, or 1 after the report.
int cmd_grid();
