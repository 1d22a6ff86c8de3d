// Which rule kinds the design uses, the design-wide values its rule items
// set and each layer's minimum process width: the rule descriptor's reader
// writes them, the rule lookups, the checker and the router read them.
#pragma once

#include <cstdint>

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

// A layer's minimum process width (0 when never given).
int32_t layer_min_process_width(int layer);
void set_layer_min_process_width(int layer, int32_t width);
// Forgets every layer's minimum process width.
void clear_layer_min_process_widths();
