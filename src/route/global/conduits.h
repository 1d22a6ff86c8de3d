// The decomposition of the routing area (the boundary less the outlines of
// placed components) into conduits.
#pragma once

#include <cstdint>
#include <cstdio>

struct conduit_typ;
struct edge_list;
struct shape_typ;

conduit_typ* new_conduit_rect(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
// A null boundary means the design's routing boundary; true when at least
// one conduit was appended to *out.
bool conduit_from_polygon(const shape_typ* boundary, conduit_typ** out);
conduit_typ* conduit_best_polygon_cut(edge_list* edges);
// The "new_conduit" option of "show": the boundary's conduits become the
// global conduit list (drawn when trace output is on).
void show_conduits();

// -- conduits of the global cells ----------------------------------------------------------

// Appends a conduit to the global list.  Kind 1 a user conduit (request 1
// vertical, 2 horizontal, else by aspect ratio), its free tracks counted at
// once; kind 2 an extracted one (a request with bit 4 horizontal, else by
// the channel marks of its cells), stored with x and y exchanged when
// transposed and the request has bit 4.
conduit_typ* new_conduit(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* codes, int request, int kind,
                         bool transposed);
// Builds the extracted conduits unless they are current for the grid.
void update_conduits(bool fine);
void build_conduits(bool fine);
// 0 the superseded conduits, 2 the extracted ones, 1 or 3 all of them.
void delete_conduits(int mode);
// Whether the extracted conduits were built for the present grid.
bool conduits_current();
// Neighbouring extracted conduits with the same layer codes become one.
void merge_conduits();

// -- free tracks and the conduit analysis --------------------------------------------------

// Mode 2 counts the layers with a conduit mark of an extracted conduit.
// Not ranged: stores each layer's free tracks in the conduit and returns
// their sum; ranged: the free tracks within the window summed over the
// layers.
int64_t conduit_free_tracks(int mode, conduit_typ* c, bool ranged, int32_t x_low, int32_t y_low, int32_t x_high,
                            int32_t y_high, bool count_only);
struct conduit_limits_typ {
  int lower = -5;
  int upper = 4;
};
extern conduit_limits_typ conduit_limits;
int conduit_analysis_command(int lower, int upper, bool from_command);
// The line of the first conduit holding the point, on standard output; a
// beep when there is none.
void show_conduit_at(int32_t x, int32_t y);
void draw_conduits_debug();
// The body of the conduit report.
void print_conduit_tracks(FILE* f);
