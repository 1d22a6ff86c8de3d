// The design information and routing status that forms and the status
// display read from command-language variables, the current unit and the
// ratsnest display mode.
#pragma once

// set_unit_var, which publishes the unit, sits with the unit table.
#include "runtime/units.h"

// Declares the status variables the code publishes (start-up).
void declare_status_variables();
// The current unit, then the design information (after a design is loaded).
void publish_design_info();
void set_design_info_vars();
void set_route_status_vars();
void set_show_rats_vars(bool allow_all);
// Forgets the unit published last (tests and a new run).
void reset_status_vars();
// Whether the published conflict and pass counts still hold: every command
// that changes the wiring makes them stale.
void validate_conflict_count();
void invalidate_conflict_count();
void validate_pass_count();
void invalidate_pass_count();
