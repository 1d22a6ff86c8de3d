// Moving IO ports by an offset, as a relocation of the selection carries
// them: each port's shapes and its point move together through the
// undoable terminal move, and a moved port is judged where it lands.
#pragma once

#include <cstdint>
#include <vector>

struct term_typ;

// Moves every port by (dx, dy) inside one checkpoint.  False, with every
// port back where it stood, when a port cannot be moved: it has no shapes,
// it is drawn as a polygon (whose outline record and windows would stay
// behind), or the offset takes a shape past the coordinate range.
bool irt_move_io_ports(const std::vector<term_typ*>& ports, int32_t dx, int32_t dy);
// Whether the moved ports may stay: false when one leaves the signal
// boundary or meets copper of another net, or, while interactive rule checking is on, when one of its shapes
// breaks a rule where it now stands.
bool irt_check_io_ports(const std::vector<term_typ*>& ports);
