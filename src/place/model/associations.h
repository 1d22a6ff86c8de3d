// Associations of small components with a large one: the small ones move
// with it and the placement engine places them beside it.  Kept by name, so
// that a component deleted later leaves no dangling record.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct place_typ;

// The small components attached to the component, in the order attached;
// empty when none.
const std::vector<std::string>& plc_associated_small(const place_typ* large);
// The large component the component is attached to; empty when none.
std::string plc_associated_large(const place_typ* small);
// Whether some component has small components attached.
bool any_component_has_associates();

// Attaches small to large (neither checked here); false when small was
// already attached to some component.
bool plc_attach_component(const place_typ* large, const place_typ* small);
// Detaches the component: from the large one it is attached to, with the
// notice compWasAttachedTo when report is set; a large component releases
// every small one without notices.
void plc_detach_component(const place_typ* component, bool report);
// Forgets every association (a new design).
void plc_reset_associations();

// The association report's body.
void print_associations(FILE* stream);
// Report kind "associate": default "$/assoc.rpt", window "assoc.tmp".  0,
// or 1 when the file cannot be opened.
int report_associations(const char* destination);
