// The length limits of the connection being attempted, as the maze window
// reads them: per length kind, the shortfall to the minimum and the room to
// the maximum.
#pragma once

#include <climits>
#include <cstdint>

constexpr int kLengthKinds = 8;
// A shortfall or room that no rule sets.
constexpr int32_t kLengthUnset = INT_MIN;

struct shape_typ;

// A length rule of the connection: the two shapes between which the length
// is measured, the maximum and the target length (kLengthUnset when none),
// and the flag that swaps the end each side measures to.
struct connection_length_rule {
  shape_typ* end[2] = {nullptr, nullptr};
  int32_t maximum = kLengthUnset;
  int32_t target = kLengthUnset;
  bool swap_ends = false;
};

struct connection_length_state {
  int rule_count = 0;
  connection_length_rule rules[kLengthKinds];
  bool has_min = false;
  bool has_max = false;
  // The connection must become longer: the window set-up builds a barrier.
  bool length_fence = false;
  int32_t conn_min_short[kLengthKinds] = {kLengthUnset, kLengthUnset, kLengthUnset, kLengthUnset,
                                          kLengthUnset, kLengthUnset, kLengthUnset, kLengthUnset};
  int32_t net_min_short[kLengthKinds] = {kLengthUnset, kLengthUnset, kLengthUnset, kLengthUnset,
                                         kLengthUnset, kLengthUnset, kLengthUnset, kLengthUnset};
  int32_t conn_max_room[kLengthKinds] = {kLengthUnset, kLengthUnset, kLengthUnset, kLengthUnset,
                                         kLengthUnset, kLengthUnset, kLengthUnset, kLengthUnset};
};
// Stand-in until the length limits of routing are built: the preparation
// of an attempt fills this; until then no connection has a length limit.
extern connection_length_state connection_lengths;

// Whether a shortfall or room is set (neither unset marker).
inline bool length_value_set(int32_t v) { return v != kLengthUnset && v != INT_MAX; }
// The smallest and the largest factor of a length kind over the routing
// layers (0 when no layer gives one).
double layer_factor_min(int kind);
double layer_factor_max(int kind);
// Length conflicts counted by the last check.
extern int length_conflict_count;
