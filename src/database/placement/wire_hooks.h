// What placement keeps about wires, as far as the database tells it of
// wires that go away.
#pragma once

struct wire_typ;

// Forgets the wire in the placement data before the wire is destroyed.
void plc_unlink_wire(wire_typ* wire);
