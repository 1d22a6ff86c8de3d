// Components that a definition adds to the design ("define (component image
// (place name ...) ...)"), kept undoable: undo takes them out again and redo
// makes them again under the undo ids they had, so that the records of
// later commands still find the component and its pins.
#pragma once

// After the keyword "component": reads the image and its place statements,
// then places each new component (one without a location is parked beside
// the design), marks it added (or takes its record off the deleted list)
// and reports it.  0, or 1 when the definition could not be read; nothing
// is added then.
int plc_define_components();
