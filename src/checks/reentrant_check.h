// Re-entrant paths: segments of one wire on one layer that run back over
// each other although they are not simply joined.
#pragma once

struct shape_typ;

// Marks every re-entrant pair; with report writes them to the open
// conflict report.  The number of pairs marked.
int check_reentrant_paths(bool report);
bool is_reentrant_pair(const shape_typ* a, const shape_typ* b);
bool shapes_share_box_edge(const shape_typ* a, const shape_typ* b);
bool two_apart_same_run(const shape_typ* a, const shape_typ* b, bool allow_corner);
bool loop_wire_closure(const shape_typ* a, const shape_typ* b);
