// The device-placement reports of the component types and of the design's
// make-up: the spacing every pair of types keeps, the folding thresholds of
// the foldable types, how many nets and components have how many pins, and
// how much of the design's box the components cover.  Each takes a destination ("window", a file, or empty for its
// default file) and returns 0, or 1 when the file cannot be opened.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// Every pair of component types that are not IO ports, each once, as the
// define command reads it back (pairs that keep no distance too); whether
// any was written.
bool dlp_write_spacing_defines(FILE* f);

int report_component_spacings(const char* destination, void* argument = nullptr);
int report_folding_threshold(const char* destination, void* argument = nullptr);
int report_pin_stat(const char* destination, void* argument = nullptr);
// The destination "show_space" (exactly) also outlines the free space in
// the design view.
int report_utilization(const char* destination, void* argument = nullptr);

struct dlp_free_box {
  int32_t xlo, ylo, xhi, yhi;
};
// The area of the box that none of the rectangles covers, in square
// database units; with free set, the free rectangles too, those that
// continue each other exactly merged.
double dlp_free_space(const dlp_free_box& box, const std::vector<dlp_free_box>& rects,
                      std::vector<dlp_free_box>* free);
