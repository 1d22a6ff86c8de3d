// Taking the devices out of their places: every device that is not locked
// is stacked in columns left of the design, and the rows forget what was
// attached to them.
#pragma once

// The device_unplace command word: 0 always.
int dlp_unplace_word(const char* word);
// Stacks the devices and reports their number; repaints the view when asked.
int dlp_unplace(bool repaint);
