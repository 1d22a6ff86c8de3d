// The (colors ...) list of a design, of the colour-map file and of the
// colour-map command: named colours and the colours and patterns of the
// display categories.
#pragma once

// Reads the entries after the keyword up to the list's ")"; mode 0 for the
// design section and the colour-map file, 1 for the colour-map command.
int read_colors_section(int mode);
// The items "(" kind ... ")" of a command line up to its end, kind one of
// "color", "set_color" and "set_pattern"; defined tells whether a colour
// was defined.  0, or 1 at the first wrong item.
int read_color_items(const char* kind, bool* defined);
// "read colormap": the (colors ...) list of the file (expanded against the
// output directory).  0, or 1 when the file cannot be read or its list is
// wrong.
int read_colormap_command(const char* path);
// After every design read: the colour-map file named with -c, else the
// user's "colors" file, else "color.std" when it exists.  0 or 1.
int read_colormap_file();
// Set when the design held its own (colors ...) section.
extern bool design_colors_read;
