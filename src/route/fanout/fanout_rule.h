// The fanout rule: the one record that steers every escape of the fanout
// pass (which pins, which way, how deep, how far and who may share a via),
// set from the options of the "fanout" and "pin_escape" words and by the
// passes that fan out on their own ("breakout", "powervia").
#pragma once

#include <cstdint>
#include <vector>

struct net_typ;
struct term_typ;

// Pin kinds of the rule.
namespace fanout_pins {
constexpr uint8_t kSignal = 1, kPower = 2, kUnusedSmd = 4, kUnusedThrough = 8, kSinglePin = 16, kPaired = 32,
                  kRegion = 64;
constexpr uint8_t kActive = kSignal | kPower;
constexpr uint8_t kAll = 31;
}  // namespace fanout_pins

// Depth word: a layer count in the low byte and the way.
namespace fanout_depth {
constexpr uint32_t kOpposite = 0x10000, kUp = 0x20000, kDown = 0x40000;
constexpr uint32_t kCountMask = 0xFF;
}  // namespace fanout_depth

// What the fanout word's syntax gives.
struct fanout_options {
  int passes = 1;
  int direction = 3;  // 1 in, 2 out, 3 in and out
  int location = 0;   // 0 anywhere, 1 inside the outline, 2 outside
  uint8_t pin_types = fanout_pins::kActive;
  int32_t max_len = 0;  // database units, 0 unlimited
  bool pin_share = false;
  int pin_share_max = 0;
  bool smd_share = false;
  int smd_share_max = 0;
  bool via_share = false;
  int via_share_max = 0;
  bool radial_wires = false;
  uint32_t depth = 0;
  int32_t share_len = -1;
  // Pins whose connected metal reaches a from-layer are escaped towards a
  // to-layer (the escapes of an IC).
  std::vector<int> from_layers, to_layers;
};

// The rule in force: the word's options and what they imply for sharing
// (the pass count is the word's own).
struct fanout_rule_record : fanout_options {
  bool any_share = false;
  int share_limit = 2;
};
extern fanout_rule_record fanout_rule;

// Stores the options (pin kinds 0 become signal and power), derives the
// sharing limit and, with report, echoes the choice.  Returns non-zero.
int pin_escape_direction_rule(const fanout_options& options, bool report);
// The same with every option but the two at its default.
int set_auto_fanout_rule(int direction, uint8_t pin_types);
// The rule in force again, unchanged but for its to-layers, and not
// echoed.
void restrict_fanout_target_layers(const std::vector<int>& to_layers);
// The combined limit of pads meeting at one fanout (0 unlimited).
int derived_share_limit(bool smd_share, int smd_max, bool via_share, int via_max);
// Whether count pins may meet at the fanout that ends at target (none: a
// new via).
bool share_count_allowed(const term_typ* target, int count);

bool is_unused_pins_net(const net_typ* net);
// The net that collects the unconnected pins a fanout escapes, made (as a
// power net) when absent.
net_typ* get_unused_pins_net();
// Puts an unconnected pin inside the fence areas on the unused-pins net
// (never in IC mode); false when it stays unconnected.
bool attach_unused_pin(term_typ* pin);
// After a design or wiring file is read: when the design has the
// unused-pins net (a file brought it, or a fanout made it), every
// unconnected pin inside the fence areas joins it, so that the escapes
// read with it reach their pads again.  Returns how many joined.
int attach_all_unused_pins();
bool is_single_pin_net(const net_typ* net);
// The net that gathers single-pin nets for fanning, made (as a power net)
// when absent.
net_typ* get_single_pin_nets_net();
// Whether the pin's connected metal reaches a from-layer and no to-layer
// of the rule; with to-layers and no from-layers no pin does.
bool pin_on_from_layers(const term_typ* pin);
// Whether the fanout pass works on the pin under the current rule.
bool is_fanout_candidate(const term_typ* pin, bool pins_selected);
