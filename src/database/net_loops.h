// Two marking walks over one net's wiring, seen as a graph of terminals
// (nodes) and wires (edges): the wires and terminals that lie on a cycle
// (redundant wiring) and the wires that lead to a pin (the others are
// dangling).  The walks only set marks and the terminals' number field.
#pragma once

#include <cstdint>

struct net_typ;
struct term_typ;
struct wire_typ;

// The wire's mark: on a cycle after mark_net_loops, leads to a pin after
// mark_reaching_wires (path-marks bit 0).
constexpr uint8_t kWireWalkMark = 1u << 0;
// The terminal's on-a-cycle mark (kind word bit 23).
constexpr uint32_t kTermOnLoop = 1u << 23;

inline bool wire_walk_marked(const wire_typ* w);
inline bool term_on_loop(const term_typ* t);

// Marks every wire and terminal of the net that lies on a cycle.  With
// rebuild the terminal links are rebuilt first, otherwise verified.  The
// sources of a power net count as joined through their plane.
void mark_net_loops(net_typ* net, bool rebuild);
// Marks every wire that leads to a METAL, PIN or SMD terminal, following
// unrouted wires too when asked.
void mark_reaching_wires(net_typ* net, bool follow_unrouted);

#include "database/term.h"
#include "database/wire.h"

inline bool wire_walk_marked(const wire_typ* w) { return w && (w->path_marks & kWireWalkMark) != 0; }
inline bool term_on_loop(const term_typ* t) { return t && (t->kind_word & kTermOnLoop) != 0; }
