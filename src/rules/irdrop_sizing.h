// The sizing factor of a net with an IR-drop rule: the resistance per unit
// of length its wires may have.  The net keeps it as a private method rule
// of its own rule record, so that it follows the net through undo and rule
// copies; the rule compilation turns it into a least wire width per layer.
#pragma once

#include <cstdint>

struct layer_typ;
struct net_typ;

// The stored factor (ohms per database unit times 1,000,000); false when
// the net has none.
bool irdrop_sizing_factor(const net_typ* net, int32_t* stored);
// Stores ohms_per_unit as the net's factor (the net gets its own rule record
// when it has none).
void irdrop_store_sizing_factor(net_typ* net, double ohms_per_unit);
// Takes the net's factor away; nothing when it has none.
void irdrop_clear_factor(net_typ* net);

// The width a layer of that sheet resistance needs to stay within the
// stored factor, rounded to twice the manufacturing pitch when the pitch is
// above 1; 0 when the factor is not positive.
int32_t irdrop_sized_width(double sheet_ohms, int32_t stored, int32_t pitch);

// Run by the rule compilation of a wire of the net for every layer: a net
// with a factor gets at least the sized width on the layer.  Whether the
// net has a factor.
bool irdrop_width_hook(layer_typ* layer, int layer_number, const net_typ* net);
