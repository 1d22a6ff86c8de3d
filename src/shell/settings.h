// The undo of the set, cost, tax, bell and grid commands: a snapshot of
// every program setting they reach.
#pragma once

// Records, for undo, a snapshot of every setting that the set, cost, tax,
// bell and grid commands change; the command then changes them freely.
void record_settings_snapshot();
// The same snapshot, to be put back with its restore and then deleted.
class state_snapshot;
state_snapshot* capture_settings();
