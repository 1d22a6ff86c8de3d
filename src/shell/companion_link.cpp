#include "shell/companion_link.h"

// Stand-in until the companion-solver link exists (synthesis mode, its two
// connections and its messages): no companion is ever connected, so both
// locks answer as they do outside synthesis mode.
int oem_lock(int) { return 0; }
int oem_unlock(int) { return 0; }
int oem_full_sync(int) { return 0; }
bool zori_is_locked() { return false; }
