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
