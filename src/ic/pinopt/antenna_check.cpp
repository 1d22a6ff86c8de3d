#include "ic/pinopt/antenna_check.h"

// Stand-in until the antenna rules are checked: no layer has an antenna
// function, so there is nothing to check or announce.
void antenna_rule_check(bool) {}
void antenna_area_prepare(int32_t, int32_t, int32_t, int32_t) {}
void antenna_area_check(bool, int32_t, int32_t, int32_t, int32_t) {}
