// The via budget of a connection: how many more vias it may use under the
// rule's total via limit, after the vias its net already has and those the
// net's other open connections will need.
#pragma once

#include <cstdint>

struct wire_typ;

// The vias the connection may still use (0 to 255) under the limit.
int via_budget(int32_t max_total_vias, const wire_typ* connection);
// Whether that budget depends on the connection and the vias its net has
// (a limit from 1 to 254); outside that range it is the same for all.
inline bool via_budget_moves(int32_t max_total_vias) { return max_total_vias >= 1 && max_total_vias <= 254; }
