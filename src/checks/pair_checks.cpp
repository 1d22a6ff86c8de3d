#include "checks/pair_checks.h"

int post_check_net_pass() { return 0; }
