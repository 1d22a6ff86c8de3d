// The wire record, as far as the geometry kernel reads it.  The full record
// grows here with the design database.
#pragma once

#include <cstdint>

struct net_typ;
struct rule_typ;
struct shape_typ;
struct term_typ;

namespace wire_flags {
constexpr uint32_t kStateMask = 3u;        // 0 FRESH, 1 HIDDEN, 2 ATTEMPTED, 3 DELETED
constexpr uint32_t kFixedShapes = 1u << 16;  // read by the duplicate checks
}  // namespace wire_flags

struct wire_typ {
  shape_typ* shape = nullptr;  // first shape of the chain
  net_typ* net_ = nullptr;
  term_typ* from = nullptr;
  term_typ* to = nullptr;
  uint32_t kind = 0;  // state 0-1, shield kind 4-5, bit 16 fixed shapes
  int layer = 0;
  bool fixed_ = false;
  bool visited = false;
  int32_t width = 0;
  rule_typ* own_rule = nullptr;
  rule_typ* fromto_rule = nullptr;
  wire_typ* next_in_net = nullptr;

  net_typ* net() const { return net_; }
  bool isFixed() const { return fixed_; }
  term_typ* termFrom() const { return from; }
  term_typ* termTo() const { return to; }
  int shieldKind() const { return static_cast<int>((kind >> 4) & 3u); }
  rule_typ* fromtoRule() const { return fromto_rule; }
  shape_typ* lastShape() const;
  // Turns the wire round: its chain reversed, its ends exchanged.
  void invert();
};
