// Stand-in until the pair route of fat wires is built (the placeholder pair
// net, fat wires over the members, their split into member wires, member
// vias at fat vias and the joins at the chain's ends): a pair is routed
// member after member.  Once one member of a two-net pair is routed, its
// partner's connection between the corresponding pins is laid beside that
// wiring at the pair's pitch (member width plus the pair gap), on the same
// layers, with its own vias beside the member's vias.  A clean pass routes a
// ripped-up member by the maze search again, so it may lose the coupling.
#pragma once

#include <cstdint>
#include <vector>

struct wire_typ;

// One corner of a member path and the layer of the segment that leaves it.
struct dp_path_point {
  int32_t x = 0, y = 0;
  int layer = 0;
};

// The path at the distance beside it, on its left (side 1) or right (-1)
// looking along it: every segment moved out across its own direction, each
// corner where the moved segments meet; layers stay with their segments.
// False (nothing written) when a segment is neither horizontal nor
// vertical, or two following segments double back.
bool dp_offset_path(const std::vector<dp_path_point>& path, int side, int32_t distance,
                    std::vector<dp_path_point>* out);

// Lays the connection beside its pair partner's wiring between the
// corresponding pins.  The first wire of the new wiring (the connection,
// and one wire more per via, chained by run_link), or none when the net is
// not in a two-net pair, the partner is not wired between pins beside the
// connection's, or the laid wiring would meet anything; then nothing is
// left behind.
wire_typ* dp_lay_beside_partner(wire_typ* connection);
