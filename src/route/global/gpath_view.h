// The global paths shown in the design view.  The "show gpath" words pick
// what is shown; the choice is kept so that every repaint of the view draws
// it again over the design.
#pragma once

// -1 nothing, 0 the gpaths of the selected connections, 1 those with both
// terminals highlighted, 2 with the from terminal, 3 with the to terminal,
// 4 the maze's ends and window.
int gpath_display_mode();
// Keeps the mode and draws it; -1 repaints the view without the gpaths.
void show_gpaths(int mode);
// Draws the kept mode over the view (nothing while it is -1); the view's
// repaint calls it after the design.
void draw_shown_gpaths();
