// Via models: each via's footprint per layer reduced to a few numbers (a
// pad radius or a pad box per layer, the spacings that matter, the step
// between candidate points) so that the maze can test via candidates
// cheaply.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/box.h"

struct padstack_typ;
struct term_typ;

struct via_layer_model {
  bool route = false;      // a pad routing may use
  int32_t radius = 0;      // -1 when the pad is not circular
  int32_t max_half = 0;    // the largest pad half-diameter
  box_typ box;             // the pad box relative to the centre
  box_typ whole;           // the union of the pad shapes
  bool has_box = false;
};

struct via_model {
  term_typ* via = nullptr;  // the via definition, none for a bare padstack
  const padstack_typ* pad = nullptr;
  std::vector<via_layer_model> layers;  // zlo .. zhi
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
  int32_t radius = 0;
  int32_t via_step = 1;
  int32_t orig_z = 0;
  int32_t max_via_step = 5;
  int32_t big_shade = 0;
  int32_t pwr_radius = 0;
  int32_t bury_via_gap = -1;
  int32_t via_via_same = 0;
  int32_t drill_radius = 0;
  int32_t alike = 1;
  uint8_t zlo = 0, zhi = 0;

  // The entry of a layer of the span, or none.
  via_layer_model* layer(int z);
  const via_layer_model* layer(int z) const;
};

// Builds or refreshes the model of one via; none for a via without layers.
via_model* build_via_model(term_typ* via);
// The models of every via of the design's via list.
void build_all_via_models();
// The model kept for the via (built when missing).
via_model* via_model_of(term_typ* via);
// The model of the via definition that uses the padstack, or of the
// padstack alone when no definition does.
via_model* via_model_of_padstack(const padstack_typ* pad);
// Forgets every model (a new design).
void forget_via_models();
void print_via_model(const via_model* model);
