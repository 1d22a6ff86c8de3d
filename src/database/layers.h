// Layer records as far as the geometry kernel reads them: the number of
// layers, each layer's routing direction and link flags, its layer rule, and
// the named layer references that a shape may carry in place of a layer.
#pragma once

#include <cstdint>

struct rule_typ;

// Routing direction codes of a layer.
enum layer_direction_code : uint8_t {
  LAYER_VERTICAL = 1,
  LAYER_HORIZONTAL = 2,
  LAYER_ORTHOGONAL = 3,
  LAYER_DIAGONAL = 4,
  LAYER_POSITIVE_DIAGONAL = 5,
  LAYER_NEGATIVE_DIAGONAL = 6,
};

struct layer_typ {
  int number = 0;
  const char* name = nullptr;
  uint8_t direction = LAYER_ORTHOGONAL;
  bool link_below = false;
  bool link_above = false;
  // The layer flag that virtual points look for when they move to a layer.
  bool layer_flag = false;
  rule_typ* layer_rule = nullptr;
};

// Program-wide count of layers of the design.
extern int design_layer_count;
// A one-byte copy that routers and reports loop over; the first use of the
// zone indexes writes it.
extern uint8_t layer_count_byte;
// Below 2 while the design is being read.
extern int load_phase;

// The record of layer n (1-based), or none.
layer_typ* layer_record(int n);
// Makes count fresh layer records named "L1", "L2", ...; the named layer
// references are kept.
void set_design_layers(int count);

// A named layer reference: a shape whose zlo is 0 refers to entry zhi - 2.
struct layer_reference {
  int layer = 0;           // the layer it names, 0 when it names none
  const char* name = nullptr;
  int mirror_layer = 0;    // the layer whose mirror image it stands for, 0 when none
  bool layer_mark = false;
};
// Adds a reference and returns its number (from 2).
int add_layer_reference(const char* name, int layer, int mirror_layer, bool layer_mark);
// The reference of that number, or none.
const layer_reference* find_layer_reference(int number);
void clear_layer_references();
