// The record type of a component's keepout chain replaced by simplification.
#pragma once

struct place_typ;
struct shape_typ;

// Puts the chain the component gave up on the record, which then owns it;
// false (nothing kept) while recording is off.
bool record_keepout_swap(place_typ* component, shape_typ* old_chain);
void register_simplify_undo_types();
