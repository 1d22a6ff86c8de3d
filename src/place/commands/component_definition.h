// Components that a definition adds to the design ("define (component image
// (place name ...) ...)") and that "delete component" takes out, kept
// undoable: undo takes them out or makes them again, redo the other way,
// under the undo ids they had, so that the records of later commands still
// find the component and its pins.
#pragma once

// After the keyword "component": reads the image and its place statements,
// then places each new component (one without a location is parked beside
// the design), marks it added (or takes its record off the deleted list)
// and reports it.  0, or 1 when the definition could not be read; nothing
// is added then.
int plc_define_components();

// After the words "delete component": each name up to the end of the line
// that names a component that may go (a locked one after a yes, none held
// by a fixed wire) leaves the design with its pins; an unknown name is
// reported and the next one taken.  0.
int plc_delete_component();
