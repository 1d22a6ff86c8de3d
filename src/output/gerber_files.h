// Photoplot output and input: one Gerber file of flashes and strokes per
// layer and one aperture table, written in tenths of a mil; and the reader
// that takes an aperture table and then such files back for display.
#pragma once

#include <cstdint>
#include <vector>

struct shape_typ;

// One aperture of the program-wide list: a round one (PATH or CIRCLE) by its
// diameter, a rectangular one by its box relative to the shape's position.
// Lengths in database units.
struct gerber_aperture {
  int kind = 0;  // PATH, CIRCLE or RECTANGLE
  int32_t diameter = 0;
  int32_t xl = 0, yl = 0, xh = 0, yh = 0;
};

// A length as the files write it: tenths of a mil, truncated toward zero,
// 0 written as 1.
int32_t gerber_length(int32_t length);

// "write gerber [prefix]": PREFIX_1.gb ... PREFIX_N.gb and PREFIX_apt.gb in
// the current directory (an empty prefix is "gerber").  0 when every file
// was written, 1 when one could not be opened.
int write_gerber_files(const char* prefix);
// The aperture table of the apertures known so far; 0 or 1.
int write_gerber_apertures(const char* path);
// The number (from 1) of the shape's aperture, added when new; 0 for a
// shape of no aperture kind.
int gerber_aperture_number(const shape_typ* shape);
// The apertures known, in number order.
const std::vector<gerber_aperture>& gerber_apertures();
void release_gerber_apertures();

// "read gerber file": an aperture table while no aperture is known, else a
// photoplot file whose flashes and strokes are drawn in the design view.
// 0 when read, 1 when the file cannot be opened or holds a statement that
// does not fit.
int read_gerber_file(const char* path);
