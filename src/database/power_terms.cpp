/*
 * Works out which terminals of a net already reach its power plane and splits the net into
 * islands. The plane terminals are collected into the net's power record, which the small getters
 * build on first use. count_power_islands goes further: it classifies each terminal, floods
 * outward from those on the plane, then numbers what is left. Both paths share
 * term_on_flagged_layer as their first test for the plane.
 */
#include "database/power_terms.h"

#include <strings.h>

#include "database/breakup.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/net.h"
#include "database/power.h"
#include "database/term.h"
#include "database/power_sources.h"
#include "database/routing/islands.h"

namespace {

// A layer given to nets is a power layer.
bool power_layer(int z) {
  const layer_typ* l = layer_record(z);
  return l && l->nets;
}

// The on-plane flag of a terminal (its plane-connected mark is in its contact byte).
void set_on_plane(term_typ* t, bool on) {
  t->flags2 = on ? (t->flags2 | breakup_term::kReachesPlane) : (t->flags2 & ~breakup_term::kReachesPlane);
}

bool unused_pins_net(const net_typ* net) {
  return net && is_unused_pins_net_name(net->name);
}

// A plane layer of the design names the net.
bool plane_refers_to(const net_typ* net) {
  for (int i = 1; i <= plane_layer_count; ++i) {
    const layer_typ* plane = plane_layer(i);
    if (plane && (plane->plane_byte & kPlaneLayerKind) && net_in_list(plane->nets, net)) return true;
  }
  return false;
}

// Builds only while terms_built is unset; a later change to the terminals shows up only once that
// flag is cleared or build_power_net_record runs again.
power_record* built_record(net_typ* net) {
  power_record* r = power_record_of(net, true);
  if (r && !r->terms_built) build_power_net_record(net);
  return r;
}

}  // namespace

bool term_on_flagged_layer(const term_typ* t) {
  if (!t) return false;
  if (t->contact & power_contact::kPlaneConnected) return true;
  return t->node() == METAL && (t->zlo == 0 || power_layer(t->zlo));
}

link_typ* build_power_net_record(net_typ* net) {
  power_record* r = power_record_of(net, true);
  if (!r) return nullptr;
  free_links(r->plane_terms);
  r->plane_terms = nullptr;
  r->no_plane_terms = r->no_layer_terms = true;
  r->representative = nullptr;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (!term_on_flagged_layer(t)) continue;
    push_link(&r->plane_terms, t);
    r->no_plane_terms = false;
    // A terminal with layer 0 enters the list but leaves no_layer_terms true, so the two flags can
    // differ.
    if (t->zlo != 0) r->no_layer_terms = false;
  }
  // Pushed in reverse: turned back into the net's order.
  link_typ* reversed = nullptr;
  for (link_typ* l = r->plane_terms; l;) {
    link_typ* next = l->next;
    l->next = reversed;
    reversed = l;
    l = next;
  }
  r->plane_terms = reversed;
  // A plane layer that names the net counts as a plane even when the list is empty, which also
  // keeps a representative from being picked.
  if (!r->plane_terms && plane_refers_to(net)) r->no_plane_terms = false;
  if (r->no_plane_terms) r->representative = pick_central_terminal(net);
  r->terms_built = true;
  return r->plane_terms;
}

link_typ* power_net_term_list(net_typ* net) {
  power_record* r = built_record(net);
  return r ? r->plane_terms : nullptr;
}

term_typ* power_net_representative(net_typ* net) {
  power_record* r = built_record(net);
  return r ? r->representative : nullptr;
}

bool power_net_has_no_plane_terms(net_typ* net) {
  power_record* r = built_record(net);
  return r ? r->no_plane_terms : true;
}

bool power_net_no_layer_terms(net_typ* net) {
  power_record* r = built_record(net);
  return r ? r->no_layer_terms : true;
}

void classify_power_term(term_typ* t) {
  if (!t) return;
  // Cleared first, so that a mark from an earlier classification does not survive.
  set_on_plane(t, false);
  auto connect = [t] {
    set_on_plane(t, true);
    t->subnet = 1;
  };
  if (term_on_flagged_layer(t)) {
    connect();
    t->contact |= power_contact::kPlaneConnected;
    return;
  }
  const int node = t->node();
  t->subnet = -1;
  // A pin left out of the plane connection never joins it.
  if (node == PIN && (t->kind_word & (1u << 2))) return;
  if ((node == PIN || node == VIA) && unused_pins_net(t->net()) && t->pin_type == 1) {
    connect();
    return;
  }
  if (node != XYZ && node >= METAL && node <= AREA && power_term_on_plane(t)) connect();
}

int count_power_islands(net_typ* net) {
  if (!net) return 0;
  net->rebuildTermLinks();
  // Every terminal is classified before any flooding starts, since classify_power_term writes
  // subnet and would overwrite numbers a flood had spread.
  for (term_typ* t = net->first_term; t; t = t->pterm) classify_power_term(t);
  bool all_on_plane = true;
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->subnet == 1) flood_mark_island(t);
  for (term_typ* t = net->first_term; t; t = t->pterm)
    if (t->subnet != 1) all_on_plane = false;
  if (!net->first_term || all_on_plane) return 1;
  int highest = 1;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (t->subnet > 0) continue;
    t->subnet = ++highest;
    flood_mark_island(t);
  }
  // Number 1 is reserved for the plane. Two islands off it get 2 and 3, so the result is 3 when
  // the net has a plane and 2 when it has none.
  return power_net_has_no_plane_terms(net) ? highest - 1 : highest;
}
