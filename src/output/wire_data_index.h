// The per-wire data-index records of the output writers ("wireDataIndex_typ"):
// a wire's record goes when the wire goes.
#pragma once

struct wire_data_index_typ;

wire_data_index_typ* new_wire_data_index();
void release_wire_data_index(wire_data_index_typ* record);
long long live_wire_data_indexes();
