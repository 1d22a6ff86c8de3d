// Padstack reduction: a pin whose padstack offers smaller "reduced" shapes
// takes them on every layer where no wire leaves it, which frees routing
// room beside pins that only connect on a few layers.  The padstacks never
// change; only the pins' shapes are rebuilt.
#pragma once

#include <cstdint>
#include <vector>

struct net_typ;
struct padstack_typ;
struct shape_typ;
struct term_typ;

// The mode the route command's "reduce_padstack" word sets: 0 off, 1 auto
// (reduce once routing stops converging), 2 on (pins of each attempted net
// are reduced after its attempt).
constexpr int kPadReductionOff = 0;
constexpr int kPadReductionAuto = 1;
constexpr int kPadReductionOn = 2;

bool padstack_has_reduced_shapes(const padstack_typ* padstack);

// Rebuilds a pin's shapes from its padstack: with `restore` the full pads
// on every layer, otherwise reduced pads on its unconnected layers.
void reduce_pin_pads(term_typ* pin, bool restore);
// Reduces the pads of every PIN terminal of the net.
void reduce_net_pads(net_typ* net);
// Puts the full pads back on a pin that can carry reduced ones (the via and
// fanout code needs the whole pad before it marks a pin).
void restore_pin_pads(term_typ* terminal);
// Reduces every pin of the design (netless pins first), announces it and
// switches the mode on for the rest of the run.
void reduce_all_padstacks();

// The template list a pin is built from (exposed for its tests): copies of
// the padstack's shapes; `connected[L]` says whether padstack layer L
// carries a wire (index 0 unused).  The caller frees the chain.
shape_typ* reduced_template_list(const padstack_typ* padstack, const std::vector<bool>& connected);
shape_typ* full_template_list(const padstack_typ* padstack);

// The convergence test of a route pass's end while the mode is auto: the
// crossings plus clearances of the consecutive route passes recorded, oldest
// first.  True when routing has stalled, so that the pads are reduced.
bool pad_reduction_stalled(const std::vector<int>& conflicts_per_route_pass, double completion_percent,
                           int connections);
