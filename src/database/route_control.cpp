/*
 * Defines the two shared routing records, starting at their in-class defaults.
 */
#include "database/route_control.h"

route_control_typ route_control;
wire_route_limits current_wire_limits;
