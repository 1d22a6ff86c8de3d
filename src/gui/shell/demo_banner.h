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
// Shows the file's lines in the banner's lines, one each (blank for the
// banner lines the file does not reach); the GUI variable "banner_title",
// when set, becomes the banner's caption.  Nothing without a banner.
void show_banner_text(const char* path);

// The display hook behind showing a text file (install_display_hooks):
// mode 2 while the banner is up shows it in the banner, anything else in
// the report window under the header.
namespace gui_display {
void gui_show_file(const char* path, const char* header, const char* title, int mode);
}  // namespace gui_display
