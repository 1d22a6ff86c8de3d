// The decomposition of the routing area (the boundary less the outlines of
// placed components) into conduits.
#pragma once

#include <cstdint>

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
