// The routing kinds of the power router, each run by the power-route pass
// over the nets of the proute command.
#pragma once

// The corridors that pin_trunk routed through with eco: cleared as a pass
// begins, their wiring shrunk when a kind that runs with eco ends.
void clear_eco_areas();
void shrink_wires_in_eco_areas();

void cell_row_route();
void pin_trunk_route();
void io_ring_route();
void protect_trunk_route();
void via_on_mesh_route();
// 1 after an error line on standard error, else 0.
int stripe_route();
// A new design: the stripes of the last design's commands are forgotten,
// so a later stripe command cannot join new stripes to freed shapes.
void forget_stripe_history();
