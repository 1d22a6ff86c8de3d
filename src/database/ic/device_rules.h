// The design-wide rules of IC device generation that the design file's
// (device ...) rule item gives: overhangs, spaces and widths of the device
// layers, and the reserve-strapping-space setting.
#pragma once

#include <cstdint>

struct device_rules_typ {
  int32_t diffusion_overhang_poly = -1;
  int32_t diffusion_overhang_contact = -1;
  int32_t poly_overhang_diffusion = -1;
  int32_t poly_space_contact = -1;
  int32_t contact_width = -1;
  int32_t m1_overhang_contact = -1;
  int32_t delta_w = -1;
  int32_t folding_grid = -1;
  int32_t gate_feedthru_threshold = -1;
  bool reserve_strapping_space = false;
  bool operator==(const device_rules_typ&) const = default;
};

// The record, made on first use.
device_rules_typ& device_rules();
bool device_rules_made();
void reset_device_rules();
