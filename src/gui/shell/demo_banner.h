// The demonstration banner: a few lines of text along the top of the main
// window, started by the -demo switch and sized by the "banner" setting.
#pragma once

// Makes and shows the banner of that many lines (at most 25), each blank,
// when there is none.
void create_demo_banner(int lines);
// Follows the "banner" setting: a banner of that many lines, none for 0;
// nothing without the main window.
void set_banner_lines();
// The banner's lines shown now (0 for none).
int demo_banner_lines();
