// The antenna rule checks that the whole-design and area checks run.  The
// antenna rules grow here.
#pragma once

#include <cstdint>

void antenna_rule_check(bool announce);
void antenna_area_prepare(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
void antenna_area_check(bool announce, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
