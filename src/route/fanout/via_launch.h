// The via expansion of maze probes: the vias that can leave a probe's
// layers are chosen, placed on the via grid inside the probe, turned into
// via probes on the layers they reach, priced, stacked and queued.  Also the
// spacing two vias must keep and the search for a legal via site.
#pragma once

#include <cstdint>

struct padstack_typ;
struct probe_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// Launches the vias that can leave the probe (whose parent is given) at the
// cost.  escape is set by the fanout and test-point searches: a via may
// then also stay on its own layer, and via probes are priced as escape via
// sites.  term: the pin the vias stand on, or none.
void into_via(probe_typ* probe, shape_typ* parent, int cost, bool escape, term_typ* term);
bool try_via(probe_typ* probe, shape_typ* parent, int from_layer, int cost, bool partial_cost, term_typ* term,
             term_typ* via, bool twin);
bool try_via_and_twin(probe_typ* probe, shape_typ* parent, int from_layer, int cost, bool partial_cost,
                      term_typ* term, term_typ* via, bool twin);
int via_cost(const probe_typ* via_probe, bool stacked, const term_typ* via);
bool via_backtracks(const probe_typ* probe, int layer, int direction);
void stack_vias(probe_typ* chain, bool breakout, int direction, term_typ* via);
void push_via_probes(probe_typ* chain, int cost);
// Expands a via probe onto the layers of its span other than its entry
// layer (checked against the via table), or onto all of them.
void launch_via_probe(probe_typ* via_probe);
void launch_via_probe_all_layers(probe_typ* via_probe);
// The centre distance two vias (or a via and one of its kind) must keep;
// negative when none.
int32_t via_spacing(const padstack_typ* a, const padstack_typ* b, bool stacked);
int stacked_via_allowed(const probe_typ* probe, int32_t x, int32_t y, const term_typ* via);
bool find_via_site(const wire_typ* wire, int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t x, int32_t y,
                   int32_t* out_x, int32_t* out_y, term_typ* via);

// What the via expansion reads of the connection being routed: the most
// vias a path may have, the layers of the connection's target, and whether
// a via's rotated twin is tried after it.
struct via_expansion_settings {
  int via_limit = 255;
  int target_zlo = 1, target_zhi = 255;
  bool twin_retry = false;
};
extern via_expansion_settings via_expansion;
