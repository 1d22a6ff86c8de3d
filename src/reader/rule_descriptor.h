// The rule descriptor: the parenthesised list after the word "rule"
// wherever the design file and the rule commands give rules, read keyword by
// keyword into one rule record.
#pragma once

#include <cstdint>

struct layer_typ;
struct rule_typ;

// Reads the descriptor after "rule" into the rule; the caller's
// reorder_given is set when it held a reorder item.  0, or 1 after the
// report; the items read before a failure stay applied.
int read_rule_descriptor(rule_typ* rule, bool* reorder_given);

// The layer whose (layer ... (rule ...)) is read: the layer items
// (via_rotation, dielectric_constant, layer_thickness) act on it.
void set_rule_reader_layer(layer_typ* layer);
// The technology's pseudo-layer, on which via_rotation is refused.
void set_technology_layer(layer_typ* layer);

// Which rule kinds the design uses, and the design-wide values the rule
// items set.
namespace rule_feature_bits {
constexpr uint32_t kViaPatterns = 1u << 11;
constexpr uint32_t kTestpoints = 1u << 12;
constexpr uint32_t kViaAtSmd = 1u << 14;
constexpr uint32_t kStackVias = 1u << 15;
constexpr uint32_t kCoupledSegments = 1u << 16;
constexpr uint32_t kNoise = 1u << 17;
constexpr uint32_t kLayerWidthTables = 1u << 26;
}  // namespace rule_feature_bits

struct design_rule_settings {
  uint32_t features = 0;
  bool typed_clearances_present = false;
  int emission_class = 0;
  double emission_user_limit = -1.0;
  double emission_design_margin = 10.0;
  int32_t ground_return_horizontal = -1;
  int32_t ground_return_vertical = -1;
  int source_segment_ratio = -1;
  bool operator==(const design_rule_settings&) const = default;
};
extern design_rule_settings design_rules;
void reset_design_rule_settings();
