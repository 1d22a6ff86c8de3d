// Global routing state that other subsystems read.  The global router grows here.
#pragma once

// Set while global routing partitions the design: wires being replaced
// (state 1) are then not walked by the path searches.
extern bool global_partition_active;
// How many more global tiles the global routing model needs than it has.
extern int global_extra_gtiles_needed;

// Stand-in until global routing's own database is built (global nets,
// global pins, global paths and their links, database points, the super
// terminals of terminals, the via capacity of the global grid and the
// system-fixed and user-defined marks of its guides): the undo record types
// of those objects (UnCreateGlobalNet, UnDeleteGlobalNet, UnSetSuperTerm,
// UnCreateGPin, UnDeleteGPin, UnCreateGuide, UnDeleteGuide,
// UnSetGlobalPathShape, UnSetGlobalPathShapeForNet, UnSetNextNetGPath,
// UnUpdateViaCapacity, UnGuideSetSystemFixed, UnGuideSetUserDefined) get
// their handlers here with them; until then recording one is refused with
// the undo core's internal alarm.
