// The terminal record (pins, vias, metal, points, areas), as far as the
// geometry kernel reads it.  The full family of terminal classes grows here.
#pragma once

#include <cstdint>

struct link_typ;
struct net_typ;
struct rule_typ;
struct shape_typ;

enum node_kind_code : uint8_t { METAL = 1, PIN = 2, XYZ = 3, VIA = 4, SMD = 5, AREA = 6 };

namespace term_flags {
constexpr uint32_t kPickHidden = 1u << 14;  // skipped by point picks
constexpr uint32_t kPickAnywhere = 1u << 24;
}  // namespace term_flags

struct term_typ {
  uint8_t node_kind = METAL;
  int32_t x = 0, y = 0;
  uint8_t zlo = 0, zhi = 0;
  shape_typ* shape = nullptr;  // first shape of the chain
  net_typ* net_ = nullptr;
  bool fixed_ = false;
  bool protect = false;
  uint8_t type_byte = 0;
  uint32_t flags = 0;
  int subnet = 0;
  // Cached state that writing the check marks of its shape clears.
  bool cached_state = false;
  bool virtual_point = false;
  // The wires linked at the terminal (items are wire_typ).
  link_typ* wires = nullptr;
  // The rule of its padstack (pins, vias and SMD pads).
  rule_typ* padstack_rule = nullptr;
  term_typ* next_in_net = nullptr;

  net_typ* net() const { return net_; }
  bool isFixed() const { return fixed_; }
  bool isPinOrSmd() const { return node_kind == PIN || node_kind == SMD; }
  bool isVia() const { return node_kind == VIA; }
};

// True when a pick must hit the terminal's own location: false only in IC
// mode for METAL, PIN and SMD terminals and for terminals with flag bit 24.
bool term_pick_needs_centre(const term_typ* t);
