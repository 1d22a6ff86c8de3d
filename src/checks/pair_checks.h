// The differential-pair checks that follow a whole-design check: uncoupled
// lengths against the pair rules (per from-to, per net, per pair group) and
// the phase tolerance at the net and from-to levels.
#pragma once

#include <cstdio>

// Re-evaluates every pair; the number of violations found.
int post_check_net_pass();
