#include "checks/pair_checks.h"

// Stand-in until the pair checks after a whole-design check are built: no
// pair is re-evaluated and none violates.
int post_check_net_pass() { return 0; }
