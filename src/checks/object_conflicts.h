// Whether an object would conflict with the design as it stands.
#pragma once

struct shape_typ;
struct term_typ;

// Set while a via site is tested: the conflict state of a via test.
extern bool via_test_active;
// True when the shape meets a shape of another net (or of no net) in the
// route index on a layer it shares.
bool object_has_conflict(const shape_typ* shape);
// The same over every shape of a terminal.
bool owner_has_conflict(const term_typ* owner);
