// The undo records of keepouts: a component's keepout chain replaced by
// simplification, and a design keepout made by a command.
#pragma once

struct net_typ;
struct place_typ;
struct shape_typ;

// Puts the chain the component gave up on the record, which then owns it;
// false (nothing kept) while recording is off.
bool record_keepout_swap(place_typ* component, shape_typ* old_chain);
void register_simplify_undo_types();

// A design keepout's net, its terminals and their shapes, built by the plain
// operations of the reader, recorded as if made now: undo takes them apart
// (shapes, terminals, then the net) and redo makes them again under the same
// ids.  Nothing is recorded while recording is off.
void record_keepout_net_created(net_typ* net);
