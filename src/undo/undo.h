// Undo recording as far as the geometry kernel uses it.  The undo stack with
// its checkpoints grows here; until then a record is only counted, so that
// the code that records can be checked.
#pragma once

struct net_typ;
struct shape_typ;
struct wire_typ;

// The design-change recording flag that the net change marking tests.
extern bool design_change_recording;
// Records a change record of the named type while recording is on.
void record_plain_undo(const char* type);

// True while changes are being recorded for undo.
extern bool undo_recording_on;
// Records kept since recording was switched on (type names of the records).
int undo_record_count();
const char* last_undo_record_type();
void clear_undo_records();

// The extension-index records ("UnSetShapeLeadExt", "UnSetShapeTrailExt").
void record_shape_lead_ext(shape_typ* shape, int old_index);
void record_shape_trail_ext(shape_typ* shape, int old_index);
// Sets or clears the net's changed mark, recording the change first when
// recording is on.
void set_object_flag_undoable(net_typ* net, int value, int force);
// Reverses the wire's chain and exchanges its terminals, recorded for undo.
void irtu_WireInvert(wire_typ* wire);
