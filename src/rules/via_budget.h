// The via budget of a connection: how many more vias it may use under the
// rule's total via limit, after the vias its net already has and those the
// net's other open connections will need.
#pragma once

#include <cstdint>

struct wire_typ;

// The vias the connection may still use (0 to 255) under the limit.
int via_budget(int32_t max_total_vias, const wire_typ* connection);
