// The corners file (the points where routed wires bend by 90 degrees or
// more) and the conflicts file (the current conflicts as crossings or near
// misses), both in the parenthesised style of the wires file.
#pragma once

#include <cstdint>
#include <cstdio>

struct term_typ;
struct wire_typ;

// Whether a segment of direction a followed by one of direction b makes a
// corner in the file (direction codes 0 to 8; a bend of 90 degrees or more
// and a reversal do, one of 45 degrees does not).
bool file_corner(int a, int b);
// Whether the pair makes a corner for the post-route marking passes (codes
// 0 to 13: only sharp turns and the all-angle direction).
bool marking_corner(int a, int b);

// The corners of a wire, or of the wires meeting at a junction terminal:
// written to the stream, or with none handed to the marker function
// (point, layer, width) for every corner of the marking table.
using corner_marker_fn = void (*)(int32_t x, int32_t y, int layer, int32_t width);
void wire_corners(FILE* stream, const wire_typ* wire, corner_marker_fn mark = nullptr);
void junction_corners(FILE* stream, const term_typ* terminal, corner_marker_fn mark = nullptr);

// Writers of the common frame; 0 on success or when declined, 1 on failure.
int write_corners_file(const char* name);
int write_conflicts_file(const char* name);
