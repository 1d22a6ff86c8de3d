// The banner: a control bar "ZORBanner" docked along the top of the main
// frame, showing a column of lines that the shell fills in.  There is at
// most one.
#pragma once

class ZORWColumn;
class ZORWControlBar;

// Makes the banner's bar with the caption and in it a column of the name
// (a banner that exists already goes first); the column, none without a
// main frame.
ZORWColumn* create_banner(const char* name, const char* caption);
// Lays the banner out and docks it at the top, a third of the window's
// width; once per banner: a second call, or one for another column or
// without a banner, only reports the fault on standard error.
void show_banner(ZORWColumn* column);
// The shown banner goes and its bar with it.
void hide_banner(ZORWColumn* column);
// The banner's bar, none when there is no banner.
ZORWControlBar* banner_bar();
