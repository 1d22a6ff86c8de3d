// The power rails of rows and columns shown to the router as IO ports, so
// that power routing can reach them: one rectangular port along each rail,
// one between two neighbouring rows whose rails of a net may be shared.
// The ports carry the property "auto_insert" "on", by which they are found
// and removed again.
#pragma once

#include <cstdint>

struct dlp_row;
struct dlp_rail;

// The rail's rectangle in the row (xlo, ylo, xhi, yhi): 0, or 1 when the
// row's alignment and the rail's position leave its place open.
int dlp_rail_port_box(const dlp_row& row, const dlp_rail& rail, int32_t box[4]);
// Makes the ports of every rail of the rows, then of the columns; the nets
// that got one are broken up again.  The number of ports made.
int dlp_insert_rail_ports();
// Removes every IO port that carries "auto_insert"; the next port made is
// numbered 0 again.
void dlp_clear_auto_ports();
