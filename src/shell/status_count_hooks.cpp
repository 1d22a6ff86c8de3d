#include "checks/routing_status.h"
#include "shell/route_status.h"

// The status file rewritten after a pass refreshes the display's counts.
void install_status_count_hooks() {
  status_counts_hook = update_status_counts;
  status_counts_tile_hook = update_status_counts_tile;
}
