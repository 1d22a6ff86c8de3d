// What the routers and editors ask of the checker about one object: whether
// it would conflict with the design as it stands.  The answers come from the
// conflict searches.
#pragma once

#include "checks/conflict_check.h"

// The same for a shape held read-only: the search only refreshes the
// shape's cached rule.
inline bool object_has_conflict(const shape_typ* s) { return object_has_conflict(const_cast<shape_typ*>(s)); }
