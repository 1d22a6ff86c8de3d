// Commands of the view's tools that run with or without a window: rubber
// bands, the coordinate display, measuring, the motion transcript switch,
// the wildcard character, the 3-D view angles and transform, fitting the
// view to the selection, and stopping the running operation.
#pragma once

#include <string>
#include <vector>

int cmd_update_coord();
// word: the command word, one of the "ghost_" family.
int cmd_ghost(const char* word);
// "area": adds, removes and closes the points of the digitised outline.
int cmd_area();
int cmd_measure();
int cmd_transcript_motion();
int cmd_wildcard();
// Checks the wildcard character against the design's names.
void report_wildcard_conflicts();
int cmd_latitude_3d();
int cmd_longitude_3d();
int cmd_view_transform();
int cmd_viewfit();

struct term_typ;
struct wire_typ;
struct view_box;
// Which objects grow a fit box: all, only selected ones, or (for a wire's
// shapes) only the highlighted ones.
enum extent_kind { kExtentAll = 0, kExtentSelected = 1, kExtentHighlighted = 2 };
// The terminal's shapes and its place.
void add_terminal_extent(const term_typ* terminal, view_box* box, int kind);
// Both end terminals and the wire's shapes; nothing for protected wiring.
void add_wire_extent(const wire_typ* wire, view_box* box, int kind);
int cmd_stop();
// The words of the line, a parenthesised group as one word, are the
// command-line switches anew; the result is the switch parser's.
int cmd_startup();
// The words the last "startup" command parsed.
const std::vector<std::string>& startup_command_arguments();
// Whether the design file named by the last "startup" could not be opened.
bool startup_design_unreadable();
// Runs the command of the last menu choice again; nothing without one.
int cmd_repeat_last_menu();
