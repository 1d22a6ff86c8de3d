// Turning a probe chain found by the maze search into exact centre-line
// coordinates: the track-assignment steps in their fixed order, with the
// clean-up's own step that keeps probes across a layer's preferred
// direction short.
#pragma once

struct link_typ;
struct probe_typ;

// Tracks the chain whose head (the probe that reached the target) is given,
// in place: afterwards each probe's next is its child (the probe one step
// nearer the head) and its geometry is what the drawing of the path reads.
// 0 on success, 1 when the chain cannot be tracked.
int assign_wire_coordinates(probe_typ* head);
// Along the chain from first (following the parent links), a single-layer
// probe running across its layer's run direction limits how far its parent
// reaches across that direction (the layer's wrong-way limit, else the
// wire rule's).
void narrow_cross_probes(probe_typ* first);
// The line class (1 vertical, 2 horizontal) in which the probe must run by
// the nearby shapes that meet its leading edge on its layer: 3 when they
// disagree; the layer's preferred direction when none decides.
int probe_run_direction(const link_typ* nearby, const probe_typ* probe);
