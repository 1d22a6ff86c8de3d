#include "route/maze/maze_pruning.h"

// Stand-in until the turbo pruning of the search is built: pruning never
// starts, so every probe is kept.
bool maze_trim_start() { return false; }
void maze_prune() {}
void maze_trim_offer(probe_typ*) {}
int maze_trim_test(probe_typ*) { return 2; }
void maze_trim_print(int, int) {}
