// The device-placement reports of the component types and of the design's
// pin counts: the spacing every pair of types keeps, the folding thresholds
// of the foldable types, and how many nets and components have how many
// pins.  Each takes a destination ("window", a file, or empty for its
// default file) and returns 0, or 1 when the file cannot be opened.
#pragma once

int report_component_spacings(const char* destination, void* argument = nullptr);
int report_folding_threshold(const char* destination, void* argument = nullptr);
int report_pin_stat(const char* destination, void* argument = nullptr);
