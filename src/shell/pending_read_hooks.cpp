#include "route/control/pending_reads.h"
#include "shell/write_options.h"

// The pass driver starts the reads that the read commands left pending.
void install_pending_read_hooks() {
  pending_read_hooks.read_wires = run_pending_wires_read;
  pending_read_hooks.read_routes = run_pending_route_read;
}
