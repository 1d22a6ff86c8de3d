// The area the components claim on the placement grid, split by mount
// kind, by placed and unplaced, and by components the spacing statistics
// leave out (discretes, resistors, capacitors); the main-cell slots they
// need, the typical component size, and the smallest image's cell, which
// the passes take as grid steps.
#pragma once

struct place_typ;

// Whether the spacing statistics leave the component out.
bool plc_component_excluded(const place_typ* component);
// kind 0 at the first run of a placement, positive later.
void plc_area_statistics(int kind);
