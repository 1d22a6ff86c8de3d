// What the constraint model's own units share beyond the public header.
#pragma once

#include <cstdint>

#include "rules/constraints.h"

// A new set of the member with its wires, terminals, reference and
// include-pins flag; raises the constraint's cap to 1.5 times the reference.
constraint_set_typ* collect_member_set(constraint_typ* constraint, void* member, int kind);
length_limit_notice current_length_notice();
void store_wire_marks(wire_typ* wire, uint8_t marks);
// The order/stub-violation bit of a wire's attribute word.
constexpr uint16_t kWireOrderViolation = 0x1000;
