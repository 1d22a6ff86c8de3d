// Parser callback of the view and session-control commands.
#pragma once

int cmd_parse_view_command(const char* word);

// The measure tool's snap display and snap angle ("show_measure_snap",
// "measure_snap_angle").
extern bool measure_snap_shown;
extern bool measure_snap_angle_on;
