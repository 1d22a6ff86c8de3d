#include "checks/routing_history.h"
#include "route/track/troute_state.h"

namespace {
int passes_since_troute() { return troute_state.run_count > 0 ? troute_state.passes_after : 0; }
}  // namespace

// The routing history follows a track-routing run by the passes run since.
void install_troute_hooks() { troute_passes_after_hook = passes_since_troute; }
