// The host's data index of a wire or via: a number that the design or wires
// file gave with "(data_index n)", kept so that the writers give it back
// unchanged.  The program never computes one.
#pragma once

#include <cstdint>

struct term_typ;
struct wire_typ;
struct wire_data_index_typ;

// Records the value for the wire or via (the wire's record is kept on the
// wire); the value.
int32_t set_data_index(int32_t value, wire_typ* wire);
int32_t set_data_index(int32_t value, term_typ* via);
// The value recorded for the object; 0 when there is none.
int32_t data_index_of(const wire_typ* wire);
int32_t data_index_of(const term_typ* via);
bool has_data_index(const void* object);
// Forgets the first record of the object (destroying a wire calls it).
void drop_data_index(const void* object);
// Forgets every record (a new design).
void reset_data_indexes();
long long live_wire_data_indexes();
