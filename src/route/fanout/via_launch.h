// The via launcher of the maze search: via probes from an area, and the
// expansion of a via probe onto the layers of its span.
#pragma once

struct probe_typ;
struct shape_typ;


// Launches via probes from the area (a probe or a shape) at the cost, with
// the parent as their source; escape is the search's escape mode and owner
// the object the vias leave.
void rtr_into_via(probe_typ* parent, shape_typ* area, int cost, int escape, void* owner);
// Expands a via probe onto each layer of its span but its entry layer.
void expand_via_probe(probe_typ* via_probe, bool second_form);
