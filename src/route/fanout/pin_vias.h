// Vias on pins: whether a pin may take a via (a via in an SMD pad, a via
// stacked on a via, a via at one of the pad's via sites), where on the pad
// it may stand, and the hand-over of the placed via to the via expansion.
// Also the plant vias, hidden while another via stands on them.
#pragma once

#include <cstdint>

struct probe_typ;
struct shape_typ;
struct term_typ;

// 0 when the via may stand on the pin (its position through out_x, out_y),
// 1 otherwise.
int via_at_smd_position(const term_typ* term, const term_typ* via, int32_t* out_x, int32_t* out_y);
// Places the via on the terminal's pad shape and tries it.
void launch_via_at_pin(term_typ* term, probe_typ* probe, shape_typ* pad, int layer, int cost, bool escape,
                       term_typ* via);
// True when the via can stand on the pad; the probe becomes the allowed
// point or region.
bool via_position_at_pin(const shape_typ* pad, probe_typ* probe, const term_typ* via, bool on_grid_only);
// The union of the via's extent boxes (relative to its centre) over the
// layers; with high below low, over the via's own layers.
void via_extent_over_layers(const term_typ* via, int low, int high, int32_t* xlo, int32_t* ylo, int32_t* xhi,
                            int32_t* yhi);
// A via array fitting the pad, or none.
term_typ* fit_via_array(const shape_typ* pad, term_typ* via, int layer, bool scale_up, bool scale_down);

void expose_plant_via(const term_typ* via);
void hide_plant_via(const term_typ* via);
void verify_plant_vias();
// Set while test points are inserted: single-layer vias stay off vias.
extern bool testpoint_insertion_active;
