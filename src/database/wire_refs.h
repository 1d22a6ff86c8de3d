// A wire written by address for the trace and verification lines: the wire
// record and its two ends.
#pragma once

struct wire_typ;

// "0x...(0x...=>0x...)": the wire and its two ends; none in the same form.
const char* format_wire_ref(const wire_typ* wire);
