// The antenna rule check: each net of an IC design is joined, layer by
// layer, into islands of conductors whose antenna value (area and
// perimeter weighed by the layer's coefficients) is held against the
// capacity of the gate pins on them.  The checker runs it through its hook
// table; the "set" command switches its modes.
#pragma once

#include <cstdint>
#include <cstdio>

struct antenna_penalty_rules;

namespace antenna_setting {
constexpr int kSumGate = 0x1;   // the gates of an island share their capacity
constexpr int kSumWire = 0x2;   // what a gate took below is used up
constexpr int kMarkWire = 0x4;  // violations also mark the island's wires
}  // namespace antenna_setting
extern int antenna_settings;

// The number of violations, or -1 when the design has no antenna rule.
int antenna_check_nets(bool report);

void antenna_rule_check(bool announce);
// The rule layers and modes the antenna report weighs recorded results
// against (the caller deletes them); null, after missingAntennaRule, when
// the design has no antenna rule.
antenna_penalty_rules* find_missing_antenna_rules();
// The recorded results of ports and of the IO pins of components, in the
// design framework's "netAntennaRule(" and "instAntennaRule(" blocks.
void antenna_write_framework_rules(FILE* f);
void antenna_area_prepare(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
void antenna_area_check(bool announce, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);

// The groups after "set antenna_rule_check": "(" option on|off ")" ...;
// 0, or -1 after the report (groups before the error stay applied).
int parse_antenna_settings(const char* option_name);
