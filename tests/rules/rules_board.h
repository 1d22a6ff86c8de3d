// The small board the rule tests load: two signal layers (L2 with a rule
// of its own), four parts of two pins each, and the PCB rule and network
// each test gives.
#pragma once

#include <string>

struct wire_typ;

std::string rules_board(const std::string& pcb_rule, const std::string& network,
                        const std::string& image_pins = "(pin p 1 0 0) (pin p 2 500 0)");
// The connection wire of the net that runs between its two pins.
wire_typ* connection_of(const char* net_name);
