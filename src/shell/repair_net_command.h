// "edit_repair_net x1 y1 [x2 y2]": the nets of the wiring at a point (or
// touched by a box) are repaired; the word that the "repair net" mode ends
// a click or a drag in.
#pragma once

#include <cstdint>

// The net of the one wire or terminal under the point, or of every wire and
// terminal the box touches, each once, repaired in turn.
int repair_nets_in_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void install_repair_net_command();
