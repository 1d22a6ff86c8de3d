// The bundle, pair and pair-rule reports, and the violation lines that the
// pair checks and the phase check write into a report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "checks/pair_checks.h"

struct guide_typ;
struct match_record;
struct net_typ;

// Rule levels of the pair rules, as the violation lines name them.
enum pair_rule_level { kLevelPcb = 1, kLevelClass = 2, kLevelGroupSet = 4, kLevelNet = 5, kLevelGroup = 8, kLevelFromto = 10 };
// "Pcb", "Class", ... and "???" for any other code, copied into the buffer.
void rule_level_name(int level, char* text, std::size_t size);

// The report writers ("report bundles", "report pairs", "report pair_rules").
int report_bundles(const char* destination, void* argument);
int report_pairs(const char* destination, void* argument);
int report_pair_rules(const char* destination, void* argument);

// The section heads of the violation lines are printed once until cleared.
void clear_pair_report_heads();

// The violation lines, all lengths in database units, printed in user units.
void print_phase_tolerance_violation(std::FILE* file, int level, const match_record& first_end,
                                     const match_record& second_end, int32_t tolerance, int32_t delay_flag,
                                     double actual);
void print_group_individual_uncoupled_violation(std::FILE* file, const uncoupled_limit_group& group, int32_t actual,
                                                int32_t maximum);
void print_group_total_uncoupled_violation(std::FILE* file, const uncoupled_limit_group& group, int32_t actual,
                                           int32_t maximum);
void print_fromto_uncoupled_violation(std::FILE* file, const guide_typ* fromto, int level, int32_t actual,
                                      int32_t maximum);
void print_net_uncoupled_violation(std::FILE* file, const net_typ* net, int level, int32_t actual, int32_t maximum);
