// The phase checks of a pair's coupled stretches: the running difference
// of the coupled lengths (or delays) of the two paths against the pair's
// phase tolerance, with the violations written to the report.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct coupling_record;
struct wire_typ;

// The phase mode, tolerance and delay flag of the wire's pair rule (kind 5)
// or its net's (kind 10).
void pair_phase_rules(const wire_typ* owner, int kind, int32_t* mode, int32_t* tolerance, int32_t* delay_flag);
int check_path_phase(std::FILE* report, wire_typ* last_wire, std::vector<coupling_record*>& records, int kind);
int check_pair_phase(std::FILE* report, int kind, int32_t mode, int32_t tolerance, int32_t delay_flag,
                     std::vector<coupling_record*>& records);
bool phase_difference_sum(std::FILE* report, std::vector<coupling_record*>& records, int32_t delay_flag,
                          double* difference);
