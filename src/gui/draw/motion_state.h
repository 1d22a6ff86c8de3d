// Whether the view is in motion (an animated zoom or pan): while it is not
// 0 the fills that cost most are skipped.  0 still, 1 zooming out, 2
// zooming in, 3 the steps of a pan, 6 the first full repaint of a pan.
#pragma once

int view_motion_state();
void set_view_motion_state(int state);
