// The deletion steps of the database's loop removal (and of the placement's
// identical-part clean-up): whole redundant chains, or only their longest
// open connection, each deletion going on the undo record.
#pragma once

struct link_typ;
struct term_typ;

// Deletes the wires of the chain (undoably) and then the terminals between
// start and end that no wire uses any more; the chain's cells are cleared.
void delete_wire_chain(link_typ* chain, void* reserved, term_typ* start, term_typ* end, void* reserved2);
// Deletes the unrouted, not fixed, not fix-type connection of the chain whose
// ends lie farthest apart (Manhattan) and clears its cell; whether one went.
bool drop_longest_connection(link_typ* chain, void* reserved);
