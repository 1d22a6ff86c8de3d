// The clearances between objects on two different layers, as the design's
// inter-layer records and the buried via gap give them: a table by layer
// pair, rebuilt whenever the rules are recompiled.  The zone index and the
// space tiles read it when they decide how far apart layers must be looked
// at, so it stands with the design; the checker reads it for its pair tests.
#pragma once

#include <cstdint>

struct inter_layer_typ;
struct net_typ;
struct shape_typ;

// The tables by layer pair cover layers 1 to 256; a cell per ordered pair.
constexpr int kLayerPairTableSide = 257;
inline bool layer_in_pair_table(int l) { return l >= 1 && l < kLayerPairTableSide; }
inline int layer_pair_cell(int a, int b) { return a * kLayerPairTableSide + b; }

// The value scaled by the inter-layer scale, truncated toward zero.
int32_t scale_inter_layer_clearance(int32_t value);

// The clearance of two object types on a pair of layers; -1 when the design
// has no table for the pair.
int32_t clearance_table_lookup(int type_a, int type_b, int layer_a, int layer_b);
// The clearance a node keeps on a layer outside its shape's own layer range,
// from the net-pair and node rules; negative when none applies.
int32_t node_layer_clearance(const net_typ* context, const net_typ* net, int kind, int node_class, int layer_a,
                             int layer_b, const shape_typ* shape_a, const shape_typ* shape_b);

// Rebuild the table from the design's inter-layer records and the buried via
// gap.
void build_layer_pair_clearance_table();
// The record of the layer pair in the table (none outside 1..256).
inter_layer_typ* layer_pair_record(int layer_a, int layer_b);
// The buried via gap as the checks compare it: less the smallest via pad
// diameter when blind and buried vias are measured centre to centre.
int32_t buried_via_gap_value(int32_t gap);
// The smallest non-zero pad diameter of the via padstacks (computed once).
int32_t min_via_pad_diameter();
// Forgets the table and the computed via pad diameter (a new design).
void reset_layer_pair_clearance_table();
