/*
 * Holds the shared pass parameters and flags; setting the counts leaves pending_initial_passes and
 * the other fields alone.
 */
#include "route/control/routing_params.h"

routing_params route_params;
bool route_passes_running = false;
bool route_first_pass = false;

void set_route_pass_counts(int route, int filter, int clean) {
  route_params.route_passes = route;
  route_params.filter_passes = filter;
  route_params.clean_passes = clean;
}
