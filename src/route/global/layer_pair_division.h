// Layer-pair division of connections: on boards of six layers or more the
// router can keep each connection on one pair of inner layers (2-3, 4-5,
// ...).  The first route pass of the run with the "layer_pairs" control
// above zero spreads the connections over the pairs, so that the wiring
// between two large components, and the wiring as a whole, is balanced
// among the pairs; every later attempt of a divided connection is then
// confined to its pair.
#pragma once

#include <cstdint>
#include <vector>

struct wire_typ;

// The number of inner layer pairs of the design: (layers - 2) / 2.
int layer_pair_count();

// Sets the division up once per run.  0 when the control is not above
// zero or the design has fewer than two pairs; 1 when the mode is on (at
// once when the division was already made).  attempts is the pass's
// sorted list of connections, chained through next_attempt.
int layer_pairs_setup(wire_typ* attempts);

// Whether the last set-up left the mode on.
bool layer_pair_mode_on();

// The routing pitch the wire needs on the layer (width plus wire-to-wire
// clearance by the rules that apply to it, on the layer's wire grid).
int32_t wire_pitch(const wire_typ* wire, int layer);

// Confines the routing layers to the wire's pair for as long as the
// record lives; the layers are as they were afterwards.  Nothing changes
// for a wire without a pair or while the mode is off.  A layer the user
// took out of routing stays out.
class layer_pair_restriction {
 public:
  explicit layer_pair_restriction(const wire_typ* wire);
  ~layer_pair_restriction();
  layer_pair_restriction(const layer_pair_restriction&) = delete;
  layer_pair_restriction& operator=(const layer_pair_restriction&) = delete;

 private:
  std::vector<bool> saved_;
  bool active_ = false;
};

// A cell of a pair's connection array.
struct connection_cell {
  double length = 0.0;  // user units
  int32_t count = 0;
};
// The cell [i][j] of pair's array (1-based pair; 0 .. N components), or
// none before the set-up or out of range.
const connection_cell* connection_array_cell(int pair, int i, int j);
// N: the number of components with an index.
int connection_component_count();

// Forgets the division (a new design starts without one).
void reset_layer_pair_division();
