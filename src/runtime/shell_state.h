// Program-wide state of the application shell that lower layers read.
#pragma once

// 0 without graphics (-nograph), positive once the main window is up.
extern int graphics_level;
// Positive while the GUI runs.
extern int graphics_flag;
// Number of do files being executed; above 0 means batch work.
extern int do_file_depth;
// The running platform's code; 32 until the start routine sets it.
extern int platform_code;
// How polygons are decomposed: 0 (-oldpoly), 1 (the default), 2 trapezoids
// (-trapezoid).
extern int polygon_decomposition_mode;
// The "set" options read by the design's mode predicates.
extern int new_polygon_decomposition;  // default 2
extern bool search_tapering;
extern bool microvia;
extern bool rotate_via;
// Whether terminals are shown for inspection ("inspect_terms").
extern bool inspect_terms_display;
// How much of the router's working the view shows ("inspect"): 1 by
// default; 2 and up, only in the engineering mode, add the point terminals.
extern int inspect_level;
// Set while a routed run is replaced by one connection: the zone index then
// keeps quiet about the rules it caches.
extern int zone_rule_notice_silenced;
// Set by the command "stop", cleared by every command; the routing passes
// end early on it.
extern bool stop_requested;
// 0 unset, 1 rules compiled, 2 rules dirty, 3 never defer.
extern int rule_compilation_state;
// Counted once per command by the design parser; caches compare against it.
extern int command_counter;
