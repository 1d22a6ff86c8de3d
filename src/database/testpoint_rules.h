// The test-point part of a rule: where test points, diodes and well ties
// may go and how they are spaced.  A rule owns its test-point record.
#pragma once

#include <cstdint>

struct link_typ;
struct rule_typ;

namespace testpoint_use_bits {
constexpr uint8_t kTestpoint = 1u << 0;
constexpr uint8_t kDiode = 1u << 1;
constexpr uint8_t kTie = 1u << 2;
}  // namespace testpoint_use_bits

// Settings: 0 unset, 1 off, 2 on.  Sides: 0 unset, 1 front, 2 back, 3 both.
struct testpoint_rule_typ {
  int32_t center_center = -1;
  int32_t comp_edge_center = -1;
  int32_t image_outline_clearance = -1;
  int32_t max_len = -1;
  int32_t grid_x = -1, grid_y = -1;
  int32_t grid_x_offset = 0, grid_y_offset = 0;
  link_typ* pin_allow_components = nullptr;  // place_typ items, owned cells
  link_typ* use_vias = nullptr;              // padstack items, owned cells
  uint8_t insert = 0;
  uint8_t pin_allow = 0;
  uint8_t allow_antenna = 0;
  uint8_t side = 0;
  uint8_t use = 0;  // testpoint_use_bits
};

// An empty record, or a copy of the source with copies of its lists.
testpoint_rule_typ* new_testpoint_rule(const testpoint_rule_typ* source);
void free_testpoint_rule(testpoint_rule_typ* rule);
// Every field of the source; the target's lists are freed and the source's
// copied cell by cell.
void copy_testpoint_rule(testpoint_rule_typ* to, const testpoint_rule_typ* from);
// Every set value of the source wins (a grid pitch brings its offset).
// With take_lists the target gets its own copy of each list the source has;
// otherwise it refers to the source's, which it must not free (an effective
// rule read while its rules stand).
void merge_testpoint_rule_fields(testpoint_rule_typ* to, const testpoint_rule_typ* from, bool take_lists);
// Overlays the source rule's test-point record onto the target rule's (made
// when absent).
void merge_testpoint_rule(rule_typ* target, const rule_typ* source, bool take_lists);
