// Commands of the view's tools that run with or without a window: rubber
// bands, the coordinate display, measuring, the motion transcript switch,
// the wildcard character, the 3-D view angles and transform, fitting the
// view to the selection, and stopping the running operation.
#pragma once

int cmd_update_coord();
// word: the command word, one of the "ghost_" family.
int cmd_ghost(const char* word);
int cmd_measure();
int cmd_transcript_motion();
int cmd_wildcard();
// Checks the wildcard character against the design's names.
void report_wildcard_conflicts();
int cmd_latitude_3d();
int cmd_longitude_3d();
int cmd_view_transform();
int cmd_viewfit();
int cmd_stop();
// Runs the command of the last menu choice again; nothing without one.
int cmd_repeat_last_menu();
