// The pair report lines of the checker.
#pragma once

#include <cstdint>
#include <cstdio>

struct match_record;

// One phase violation: where the two facing points stand and by how much
// their lengths (or delays) differ beyond the tolerance.
void write_phase_violation(std::FILE* file, int kind, const match_record& wire_point,
                           const match_record& partner_point, int32_t tolerance, int32_t delay_flag,
                           double difference);
