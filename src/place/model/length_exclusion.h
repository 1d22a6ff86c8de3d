// Connections that placement leaves out of the length rules: those to pins
// outside the design's boundary box, whose lengths say nothing of the
// board as it will be.
#pragma once

struct guide_typ;

// Whether the connection is left out: checked between pins, one end a pin
// or surface-mount pad outside the design's boundary box (its edges
// inside), the other no such pin inside it.
bool plc_exclude_connection(const guide_typ* connection);
// Every connection of the design loses its exclusion mark and is tested
// again.
void plc_exclude_outside();
