// The HP-GL pen-plot file: the terminal shapes, then the wiring layer by
// layer in an order that keeps pen-up travel short, with pens by layer and
// hatch fills by size.  The plot state (pen, fill, line types, scale
// divisor and the pen-travel totals) lasts for the run.
#pragma once

#include <cstdint>

// An empty name is "design".  0 on success, 1 when the file cannot be
// opened.
int write_hpgl_plot(const char* name);

// The hatch spacing of a size against the window width; -1 for none.
int32_t hpgl_hatch_spacing(int32_t size, int32_t width, int32_t margin);

// Back to the state of a run that has plotted nothing.
void reset_hpgl_state();
