// The colour-map file: the palette's named colours, the colour of each
// object of the view and the fill patterns, written in the syntax the
// colour-map reader takes back.
#pragma once

// Writes the file ("$/color.std" without a name; "color.std" inside a
// directory).  0 when written or when the user declined to replace the
// file, 1 when writing failed.
int write_colormap(const char* name, bool from_form);
