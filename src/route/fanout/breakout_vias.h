// Breakout vias: while the fanout pass or test-point insertion searches for
// a good escape via near a pin (not for another pin), each via probe is
// priced as a possible via position and the best one is kept as the
// search's target.
#pragma once

#include <cstdint>

struct net_typ;
struct probe_typ;
struct term_typ;

// What the fanout pass and test-point insertion set for the search.
struct breakout_settings {
  bool fanout_mode = false;
  // The via box toward which escape vias are pushed, and what a via
  // outside it pays per unit of distance and per side.
  bool via_box_active = false;
  int32_t box_xlo = 0, box_ylo = 0, box_xhi = 0, box_yhi = 0;
  double per_unit_cost = 0.0;
  int32_t fixed_cost = 0;
  // The point the escape heads for, and the pin being escaped.
  int32_t target_x = 0, target_y = 0;
  term_typ* fanout_pin = nullptr;
  // Wires that must fit between neighbouring vias (0 off, 1 or 2).
  int wires_between = 0;
  // The longest escape; -1 when unset.
  int32_t max_length = -1;
  // The best target's layer span and distance value, kept with the
  // search's best target.
  int best_layer = 0;
  int32_t best_distance = 0;
  int32_t best_x = 0, best_y = 0;
};
extern breakout_settings breakout;

void breakout_via_probes(probe_typ* chain, int32_t spacing, const term_typ* via);
bool probe_outside_targets(const probe_typ* probe);
// Whether a via of the template standing at (x, y) takes the power net's
// supply there: the net's planes serve the spot and a plane of the net has
// copper that the via's copper reaches on a layer the via spans.
bool power_via_site(net_typ* net, term_typ* via, int32_t x, int32_t y);
void set_fanout_via_limit(int32_t length);
void clear_fanout_via_limit();
int breakout_too_long(const probe_typ* probe, int32_t x, int32_t y);
int via_site_conflicts(const term_typ* via, int32_t x, int32_t y);
void fanout_distance_cost(probe_typ* probe, int32_t x, int32_t y);
void crowding_cost(probe_typ* probe, int32_t x, int32_t y);
int smd_pins_near(int layer, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi);
// The tie-break between two equal escape targets (a fair coin, seeded).
void seed_breakout_ties(unsigned seed);
