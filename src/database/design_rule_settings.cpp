/*
 * Keeps the design-wide rule settings in one global and the minimum process widths in a list
 * indexed by layer; resetting the settings leaves the widths alone, which have a clearing call of
 * their own.
 */
#include "database/design_rule_settings.h"

#include <cstddef>
#include <vector>

design_rule_settings design_rules;

void reset_design_rule_settings() { design_rules = design_rule_settings(); }

namespace {
std::vector<int32_t>& min_process_widths() {
  static auto* v = new std::vector<int32_t>;
  return *v;
}
}  // namespace

void set_layer_min_process_width(int layer, int32_t width) {
  if (layer < 0) return;
  std::vector<int32_t>& w = min_process_widths();
  // Layers skipped by the growth read as 0: setting layer 3 first makes four entries, with 0 to 2
  // zero.
  if (static_cast<int>(w.size()) <= layer) w.resize(static_cast<size_t>(layer) + 1, 0);
  w[layer] = width;
}

int32_t layer_min_process_width(int layer) {
  const std::vector<int32_t>& w = min_process_widths();
  return layer >= 0 && layer < static_cast<int>(w.size()) ? w[layer] : 0;
}

void clear_layer_min_process_widths() { min_process_widths().clear(); }
