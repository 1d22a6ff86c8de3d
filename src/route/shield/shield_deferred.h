// The router's shield pass: shields deferred while routing are built over
// the whole design, then the shield nets are finished.
#pragma once

#include <cstdint>
#include <vector>

// The options of the router word: whether power layers were named, the
// layers named (by layer number), and the spacing of power tie-down vias
// (-1 when not given).
void set_shield_command_parameters(bool power_layers, const std::vector<bool>& layers, int32_t via_spacing);
// The pass itself.
void deferred_shielding_run();

struct wire_typ;
// Once the pass has tied the shield nets down, shields that routing builds
// afresh on a chain are tied down the same way, with the pass's options:
// else a route after the pass would leave the rebuilt loops without the
// vias the pass gave the old ones.
void tie_down_rebuilt_shields(wire_typ* chain);
// A new design starts with its shield nets not yet tied down.
void reset_shield_pass();
